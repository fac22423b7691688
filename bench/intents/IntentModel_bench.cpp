// The intents model: compiling the default rules (english_in.rules) against the intents
// dictionary engIN.vqd, loading the compiled english_in.qvr, and compiling the default rules with
// 10,000 more entity words that the dictionary does not know, each of which the model's word
// index registers.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/dictionary/UserDictionary.h"
#include "engine/intents/IntentModel.h"
#include "intents/IntentsRulesText.h"
#include "zomsysmem/zomsystemcontext.h"

namespace {

constexpr int kUnknownWords = 10000;

// The dictionaries are declared before the manager that is handed pointers to them, so on
// destruction the manager goes first. The context is a member because its address is passed to
// ZOMSystem_Attach, and the destructor body detaches before any member is destroyed.
struct Setup {
  ZOMSystemContext context{};
  CompressedDictionary reference;
  std::unique_ptr<UserDictionary> user{UserDictionary::create()};
  DictionaryManager manager{nullptr, 150};
  std::filesystem::path folder;
  std::string unknownWordsRules;

  Setup() {
    context.swapFlag = 1;
    ZOMSystem_Attach(&context);
    reference.open(IME_INTENTS_DICTIONARY_FILE);
    manager.addDictionary(&reference);
    manager.addDictionary(user.get());
    // The process id in the folder name keeps two runs at the same time from sharing, or deleting,
    // each other's rules file.
    folder = std::filesystem::temp_directory_path() /
             ("intents_bench." + std::to_string(static_cast<long>(getpid())));
    std::filesystem::create_directories(folder);
    unknownWordsRules = (folder / "unknown.rules").string();
    writeUnknownWordsRules();
  }
  ~Setup() {
    std::error_code ignored;
    // The error_code overload reports a failed removal through its argument instead of throwing
    // out of a destructor.
    std::filesystem::remove_all(folder, ignored);
    ZOMSystem_Detach();
  }

  // The default rules with kUnknownWords made-up city names.
  void writeUnknownWordsRules() const {
    std::ifstream in(IME_INTENTS_RULES_SOURCE, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string words;
    for (int i = 0; i < kUnknownWords; ++i) {
      char word[16];
      // Five padded digits cover 0 to 9999, so no two words are equal: 42 gives "zq00042x". With
      // its newline and terminating null that takes 10 of the 16 bytes.
      std::snprintf(word, sizeof word, "zq%05dx\n", i);
      words += word;
    }
    const std::string anchor = "#type city\n";
    // The insertion point is just past the header's newline, so the made-up words become the first
    // lines under it, ahead of the default entries.
    text.insert(text.find(anchor) + anchor.size(), words);
    std::vector<uint8_t> bytes;
    std::string error;
    intentsrules::engineRulesText(text, &bytes, &error);
    // The stream is a temporary, closed at the end of this statement, so its buffer is flushed
    // before a benchmark opens the file.
    std::ofstream(unknownWordsRules, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
};

// Built on the first call and shared by the benchmarks after that. They first call it outside
// their timed loops, so the cost of opening the dictionary and writing the rules stays out of the
// figures.
Setup& setup() {
  static Setup instance;
  return instance;
}

// One model serves all iterations of a run, so every compile after the first starts on a model
// that has already been through one.
void compileRules(benchmark::State& state, const std::string& path) {
  IntentModel model;
  model.setDictionaries(&setup().manager);
  for (auto _ : state) {
    if (model.compileRules(path.c_str(), nullptr, nullptr) != kResultSuccess) {
      state.SkipWithError("the rules do not compile");
      // SkipWithError only marks the run as failed; the loop has to be left explicitly.
      break;
    }
  }
}

void BM_CompileDefaultRules(benchmark::State& state) {
  compileRules(state, IME_INTENTS_RULES_FILE);
}
BENCHMARK(BM_CompileDefaultRules)->Unit(benchmark::kMillisecond);

void BM_CompileRulesWithUnknownWords(benchmark::State& state) {
  compileRules(state, setup().unknownWordsRules);
}
BENCHMARK(BM_CompileRulesWithUnknownWords)->Unit(benchmark::kMillisecond);

void BM_LoadCompiledModel(benchmark::State& state) {
  IntentModel model;
  model.setDictionaries(&setup().manager);
  for (auto _ : state) {
    if (model.load(IME_INTENTS_MODEL_FILE, nullptr, nullptr) != kResultSuccess) {
      state.SkipWithError("the compiled model does not load");
      break;
    }
  }
}
BENCHMARK(BM_LoadCompiledModel)->Unit(benchmark::kMillisecond);

}  // namespace
