// Learning from committed text (PredictionCore::learnCommittedTokens) on the default English
// dictionary the build makes, with a user dictionary and the user's and the dictionary's context
// caches in a temporary folder: each iteration commits one sentence of ten dictionary words, and
// the counter us_per_word gives the time per committed word in microseconds (the counter is an
// inverted rate, so Google Benchmark prints it with an "s" suffix). The argument picks
// the learning mode: 0 counts each word, pair and triple at once, 1 gathers them in a learning
// batch first.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/context/ContextCache.h"
#include "engine/core/PredictionCore.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/dictionary/UserDictionary.h"
#include "zomsysmem/zomsystemcontext.h"

namespace {

constexpr uint8_t kEnglish = 2;
constexpr size_t kSentenceWords = 10;
constexpr size_t kSentences = 256;

struct Fixture {
  ZOMSystemContext context{};
  std::filesystem::path folder;
  CompressedDictionary english;
  std::unique_ptr<UserDictionary> user;
  std::unique_ptr<DictionaryManager> manager;
  PredictionCore core;
  DictionaryBase* modules[1] = {&english};
  uint8_t ids[1] = {kEnglish};
  std::vector<std::vector<std::unique_ptr<PooledTokenNode>>> sentences;
  bool ready = false;

  Fixture() {
    context.swapFlag = 1;
    ZOMSystem_Attach(&context);
    folder = std::filesystem::temp_directory_path() /
             ("commit_learning_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    if (english.open(IME_ENGLISH_DICTIONARY_FILE) != kResultSuccess) return;
    user = std::make_unique<UserDictionary>();
    if (user->openUserFiles(path("User.vqu").c_str(), path("User.iv").c_str(),
                            path("User.imv").c_str()) != kResultSuccess) {
      return;
    }
    manager.reset(DictionaryManager::create(nullptr));
    for (uint16_t kind = 1; kind <= 3; ++kind) {
      if (manager->addUserContextCache(kind,
                                       path("User_" + std::to_string(kind - 1) + ".vqc").c_str(),
                                       user.get()) != kResultSuccess ||
          (kind > 1 && !openEnglishCache(kind))) {
        return;
      }
    }
    ready = core.attachDictionaryManager(manager.get()) == kResultSuccess &&
            core.attachUserDictionary(user.get()) == kResultSuccess &&
            core.setLanguageModules(modules, ids, 1) == kResultSuccess && makeSentences();
  }
  ~Fixture() {
    manager.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  std::string path(const std::string& name) const { return (folder / name).string(); }

  bool openEnglishCache(uint16_t kind) {
    const std::string file = path("eng_" + std::to_string(kind - 1) + ".vqc");
    ContextCache cache(nullptr, kEnglish, 0, kind);
    if (cache.initFollowerStore(&english, 0) != kResultSuccess ||
        cache.saveAs(file.c_str(), 0) != kResultSuccess) {
      return false;
    }
    const uint8_t* first = nullptr;
    const uint8_t* third = nullptr;
    uint16_t second = 0;
    uint8_t status = 0;
    return manager->openContextFile(file.c_str(), &english, &first, &second, &third, &status) ==
           kResultSuccess;
  }

  // Sentences of dictionary words picked at random, each a chain of word and space tokens.
  bool makeSentences() {
    std::mt19937 random(5);
    std::uniform_int_distribution<uint32_t> index(1, 20000);
    for (size_t s = 0; s < kSentences; ++s) {
      std::vector<std::unique_ptr<PooledTokenNode>> nodes;
      for (size_t w = 0; w < kSentenceWords; ++w) {
        char16_t text[255] = {};
        uint8_t attribute = 0;
        if (english.getWord(makeWordId(index(random), kEnglish), text, &attribute) !=
            kResultSuccess) {
          continue;
        }
        for (const auto& [kind, word] : {std::pair<uint8_t, std::u16string>{1, text},
                                         std::pair<uint8_t, std::u16string>{2, u" "}}) {
          auto node = std::make_unique<PooledTokenNode>();
          node->setHeapFlag(0);
          node->embedded().assign(kind, word.data(), word.size());
          nodes.push_back(std::move(node));
        }
      }
      for (size_t i = 0; i < nodes.size(); ++i) {
        nodes[i]->linkAside(i > 0 ? nodes[i - 1].get() : nullptr,
                            i + 1 < nodes.size() ? nodes[i + 1].get() : nullptr);
      }
      if (nodes.empty()) return false;
      sentences.push_back(std::move(nodes));
    }
    return true;
  }
};

Fixture& fixture() {
  static Fixture instance;
  return instance;
}

void BM_LearnCommittedTokens(benchmark::State& state) {
  Fixture& f = fixture();
  if (!f.ready) {
    state.SkipWithError("the default English dictionary or the temporary folder is missing");
    return;
  }
  const uint32_t mode = static_cast<uint32_t>(state.range(0));
  size_t next = 0;
  uint64_t words = 0;
  for (auto _ : state) {
    auto& sentence = f.sentences[next++ % f.sentences.size()];
    benchmark::DoNotOptimize(f.core.learnCommittedTokens(sentence[0].get(), nullptr, mode, 0, 1));
    words += sentence.size() / 2;
  }
  state.counters["us_per_word"] = benchmark::Counter(
      static_cast<double>(words) / 1e6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LearnCommittedTokens)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
