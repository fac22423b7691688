// The intent engine on the English (India) data (engIN.vqd, english_in.qvr, english_in.asd):
// analysing typed text one committed word at a time with a full window of 13 words, and choosing
// the output results. Counters: p50_us and p99_us per call.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "WideString.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/dictionary/UserDictionary.h"
#include "engine/intents/IntentEngine.h"
#include "input/Token.h"
#include "zomsysmem/zomsystemcontext.h"

namespace {

// A driver's text that keeps matching rules, time phrases and plain words in turn.
constexpr const char16_t* kText[] = {
    u"remind", u"me",   u"about",  u"the",   u"meeting", u"tomorrow", u"and",    u"then",
    u"call",   u"my",   u"boss",   u"from",  u"the",     u"office",   u"later",  u"today",
    u"book",   u"a",    u"flight", u"to",    u"paris",   u"next",     u"week",   u"and",
    u"play",   u"some", u"jazz",   u"while", u"we",      u"drive",    u"to",     u"boston",
    u"order",  u"a",    u"pizza",  u"for",   u"dinner",  u"tonight",  u"please", u"thanks"};
constexpr size_t kWords = sizeof kText / sizeof kText[0];
// The longest list of tokens that window() passes to the engine in one call.
constexpr size_t kCoreTokens = 6;

// The manager and the engine hold pointers to the dictionaries declared above them, and reverse
// destruction ends these users first.
struct Setup {
  ZOMSystemContext context{};
  CompressedDictionary reference;
  std::unique_ptr<UserDictionary> user{UserDictionary::create()};
  DictionaryManager manager{nullptr, 150};
  std::filesystem::path folder;
  IntentEngine engine;
  std::vector<std::unique_ptr<Token>> tokens;
  bool ready = false;

  Setup() {
    context.swapFlag = 1;
    ZOMSystem_Attach(&context);
    reference.open(IME_INTENTS_DICTIONARY_FILE);
    manager.addDictionary(&reference);
    manager.addDictionary(user.get());
    // The process id in the name keeps two runs at the same time from sharing a folder.
    folder = std::filesystem::temp_directory_path() /
             ("intent_engine_bench." + std::to_string(static_cast<long>(getpid())));
    std::filesystem::create_directories(folder);
    // The engine is given just a folder, so the files are copied there under the names it looks
    // for, whatever the source files are called.
    std::filesystem::copy_file(IME_INTENTS_MODEL_FILE, folder / kIntentsModelFile);
    std::filesystem::copy_file(IME_INTENTS_SENTIMENT_FILE, folder / kSentimentCompiledFile);
    engine.setDataSources(&manager, folder.c_str(), nullptr);
    // Sentiment is loaded only if the model has loaded. If either fails, ready stays false and
    // both benchmarks skip with an error.
    ready = engine.load(nullptr, 0, nullptr, nullptr) == kResultSuccess &&
            engine.loadSentiment(nullptr, 0) == kResultSuccess;
    for (const char16_t* word : kText) {
      auto token = std::make_unique<Token>();
      token->assign(kTokenWord, word, std::char_traits<char16_t>::length(word));
      // The id starts at zero for each word, so none inherits the id of the word before it.
      WordId id = 0;
      reference.findWord(word, &id);
      token->setWordId(id);
      tokens.push_back(std::move(token));
    }
  }
  ~Setup() {
    // With an error code the removal reports a failure without throwing, which a destructor must
    // not do.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    ZOMSystem_Detach();
  }

  // The core's view after word i: the last words up to it, at most six.
  std::vector<Token*> window(size_t i) const {
    // The first word gives one token, and from the sixth on there are six. The number may run past
    // the text: 40 gives the words 35 to 39 and then the first one again. The pointers are
    // borrowed from tokens.
    std::vector<Token*> list;
    const size_t first = i + 1 >= kCoreTokens ? i + 1 - kCoreTokens : 0;
    for (size_t k = first; k <= i; ++k) list.push_back(tokens[k % kWords].get());
    return list;
  }
};

Setup& setup() {
  static Setup instance;
  return instance;
}

// The call is timed by hand, which leaves sorting and storing out but requires UseManualTime() on
// the benchmark. The percentiles rest on the first 100,000 calls, while the library's mean covers
// them all.
template <typename Call>
void timed(benchmark::State& state, Call call) {
  std::vector<double> micros;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    call();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count());
    if (micros.size() < 100000) micros.push_back(took.count() * 1e6);
  }
  std::sort(micros.begin(), micros.end());
  const auto percentile = [&](double p) {
    // The index is cut down to a whole number: with 100 samples the 99th percentile is at 98.01
    // and takes element 98.
    return micros.empty() ? 0.0 : micros[static_cast<size_t>(p * (micros.size() - 1))];
  };
  state.counters["p50_us"] = percentile(0.5);
  state.counters["p99_us"] = percentile(0.99);
}

void BM_AnalyseCommittedWordWithFullWindow(benchmark::State& state) {
  Setup& s = setup();
  if (!s.ready) {
    state.SkipWithError("the intents data does not load");
    return;
  }
  // The engine is shared by both benchmarks, so what the other one left has to be cleared first.
  s.engine.resetIntents();
  size_t next = 0;
  // Twenty words are more than the window of 13 holds, so it is full before timing starts. The
  // timed calls go on from word 20, so the text continues without a jump.
  for (; next < 20; ++next) s.engine.analyseTypedText(s.window(next), &s.reference, 0, 1);
  timed(state, [&] {
    s.engine.analyseTypedText(s.window(next), &s.reference, 0, 1);
    ++next;
  });
  state.counters["window"] = static_cast<double>(s.engine.window().size());
}
BENCHMARK(BM_AnalyseCommittedWordWithFullWindow)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_GetIntents(benchmark::State& state) {
  Setup& s = setup();
  if (!s.ready) {
    state.SkipWithError("the intents data does not load");
    return;
  }
  s.engine.resetIntents();
  s.engine.setIntentsValue(1);
  // Four rounds of the 40 words, 160 calls, build up the history before timing, since the timed
  // part analyses nothing more.
  for (size_t i = 0; i < 4 * kWords; ++i)
    s.engine.analyseTypedText(s.window(i), &s.reference, 0, 1);
  size_t results = 0;
  timed(state, [&] {
    // The list is new for each call, so the time includes its allocation.
    std::vector<IntentResult> out;
    s.engine.getIntents(&out, 10, true, false, false, true);
    results = out.size();
    benchmark::DoNotOptimize(out.data());
  });
  state.counters["results"] = static_cast<double>(results);
  state.counters["history"] = static_cast<double>(s.engine.history().size());
}
BENCHMARK(BM_GetIntents)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
