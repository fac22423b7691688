// The pair and three-word models and their learning: collecting pair predictions from a list of
// 300 followers; collecting three-word predictions from the default key trie (engUS_2.vqc), over
// the first two words of its rows, with the median and 99th percentile of one call as counters;
// committing a 50-word text (its words resolved in the default English dictionary through the
// committed-word tree, then weighed and counted into pair and three-word caches); and converting
// a 50-word SMS text through a link file of 50,000 pairs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BestNList.h"
#include "context/LinkFileWriter.h"
#include "dictionary/DictionaryWriter.h"
#include "engine/context/ContextCache.h"
#include "engine/context/LinkFileManager.h"
#include "engine/context/NgramWeightTree.h"
#include "engine/core/PredictionCore.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/UserDictionary.h"
#include "input/SuggestionEntry.h"
#include "input/TokenList.h"
#include "zomsysmem/zomsystemcontext.h"

namespace {

constexpr uint32_t kTextWords = 50;
// Number of words in each generated dictionary as well as of links between them, since word i of
// one is paired with word i of the other.
constexpr uint32_t kLinkPairs = 50000;

struct CacheDeleter {
  void operator()(ContextCache* cache) const { delete cache; }
};
using CachePtr = std::unique_ptr<ContextCache, CacheDeleter>;

// The median and 99th percentile of the sampled call times, as counters.
void reportPercentiles(benchmark::State& state, std::vector<double>& samples) {
  if (samples.empty()) return;
  std::sort(samples.begin(), samples.end());
  // The samples are sorted by now, so a percentile is just an index: 1,000 samples give entry 500
  // for the median and entry 990 for the 99th percentile. With an even number of samples the upper
  // of the two middle values is taken.
  state.counters["p50_ns"] = samples[samples.size() / 2];
  state.counters["p99_ns"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
}

// Runs call once per iteration with a running index from 0, so that a caller can vary its input.
// Each call gets its own pair of clock readings because the benchmark itself reports only a mean.
// Storing the sample falls outside those readings but inside the benchmark's own time, so the
// percentiles are the cleaner figures.
template <typename Call>
void timeCalls(benchmark::State& state, Call call) {
  std::vector<double> samples;
  size_t i = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    call(i++);
    const auto end = std::chrono::steady_clock::now();
    samples.push_back(std::chrono::duration<double, std::nano>(end - start).count());
  }
  reportPercentiles(state, samples);
}

// A set of the conversion's three dictionaries, all open.
class BenchDictionarySet : public LinkDictionarySet {
 public:
  // The address of a Record is handed out as a DictionaryInfo pointer by byName and cast back in
  // dictionaryOf. The pointer is only a handle here: reading it as a real DictionaryInfo would be
  // wrong, and resizing records would leave it dangling.
  struct Record {
    std::string name;
    DictionaryBase* dictionary;
  };
  std::vector<Record> records;  // ids 3, 2, 11

  EngineResult findDictionaryInfo(uint8_t id, const char** name, uint8_t, uint8_t) override {
    return byId(id, name);
  }
  EngineResult findTranslationDictionaryInfo(uint8_t id, const char** name, uint8_t) override {
    return byId(id, name);
  }
  EngineResult findDictionaryByName(const char* name, DictionaryInfo** record) override {
    return byName(name, record);
  }
  EngineResult findTranslationDictionaryByName(const char* name, DictionaryInfo** record) override {
    return byName(name, record);
  }
  // The benchmark opens its dictionaries before it fills the set, so the open and close requests
  // have nothing to do and just report success.
  EngineResult openDictionaryByName(const char*) override { return kResultSuccess; }
  EngineResult openTranslationDictionaryByName(const char*) override { return kResultSuccess; }
  EngineResult closeAllTranslationDictionaries() override { return kResultSuccess; }
  DictionaryBase* dictionaryOf(DictionaryInfo* record) override {
    return reinterpret_cast<Record*>(record)->dictionary;
  }
  // Lists ids 3 and 2 only; the record of id 11 is still found by id or by name.
  EngineResult listDictionaryIds(std::vector<uint8_t>* ids) override {
    *ids = {3, 2};
    return kResultSuccess;
  }

 private:
  // Maps an id to a position in records: 3 to 0, 2 to 1 and any other id to 2. It never reports an
  // unknown id, and it needs all three records in that order.
  EngineResult byId(uint8_t id, const char** name) {
    const size_t index = id == 3 ? 0 : id == 2 ? 1 : 2;
    *name = records[index].name.c_str();
    return kResultSuccess;
  }
  // Compares names exactly. When none matches, the caller's record pointer is left as it was.
  EngineResult byName(const char* name, DictionaryInfo** record) {
    for (Record& entry : records) {
      if (entry.name == name) {
        *record = reinterpret_cast<DictionaryInfo*>(&entry);
        return kResultSuccess;
      }
    }
    return kResultNameNotFound;
  }
};

// State shared by the benchmarks: the attached system context, a temporary folder and the English
// dictionary. The process id in the folder's name keeps simultaneous runs apart, and the Links
// subfolder has to exist before the conversion benchmark writes its link file there.
struct Setup {
  ZOMSystemContext context{};
  std::filesystem::path folder;
  CompressedDictionary english;

  Setup() {
    context.swapFlag = 1;
    ZOMSystem_Attach(&context);
    folder = std::filesystem::temp_directory_path() /
             ("ngram_bench." + std::to_string(static_cast<long>(getpid())));
    std::filesystem::create_directories(folder / "Links");
    english.open(IME_ENGLISH_DICTIONARY_FILE);
  }
  ~Setup() {
    // The overload with an error code reports a failed removal through it rather than by a
    // filesystem exception, which must not leave a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

// Built on the first call, which each benchmark makes ahead of its timed loop, so opening the
// dictionary is not measured.
Setup& setup() {
  static Setup instance;
  return instance;
}

WordId englishWord(uint32_t index) { return makeWordId(index, 2); }

// Gives word 5000 as many followers as kMaxFollowers allows, all distinct because their indices go
// up in steps of 7 (6000, 6007, 6014 and so on). The fourth argument cycles from 1 to 40, so
// followers i and i + 40 get the same value and the collection meets many ties.
void BM_CollectPairPredictions300Followers(benchmark::State& state) {
  CachePtr pairs(ContextCache::create(nullptr, 2, 0, kContextKindPairs));
  pairs->initFollowerStore(&setup().english, 0);
  for (uint32_t i = 0; i < kMaxFollowers; ++i)
    pairs->learnPair(englishWord(5000), englishWord(6000 + 7 * i), 1, 1 + i % 40, 1);
  // One list of ten places serves all calls, which keeps its setup out of the measurement. It is
  // reset before each call so that results do not carry over, and that reset is part of the
  // sampled time.
  BestNList list{};
  list.init(10);
  timeCalls(state, [&](size_t) {
    list.reset(0);
    benchmark::DoNotOptimize(
        pairs->collectPairPredictions(englishWord(5000), 1, &list, nullptr, 1));
  });
  list.release();
}
BENCHMARK(BM_CollectPairPredictions300Followers);

void BM_CollectTriplePredictionsDefaultKeyTrie(benchmark::State& state) {
  ContextCache triples(nullptr, 0, 0, 0);
  uint16_t kind = 0;
  if (triples.load(IME_ENGLISH_TRIPLES_FILE, IME_ENGLISH_TRIPLES_FILE, &setup().english, &kind) !=
      kResultSuccess) {
    state.SkipWithError("cannot load engUS_2.vqc");
    return;
  }
  // Only the first two columns of a row are read, as word indices in dictionary 2; the rest of the
  // row is ignored. At most 4,096 rows are kept, and the calls cycle through them.
  std::vector<std::pair<WordId, WordId>> prefixes;
  std::ifstream table(IME_ENGLISH_TRIPLES_TABLE);
  std::string line;
  while (std::getline(table, line) && prefixes.size() < 4096) {
    std::istringstream fields(line);
    uint32_t a = 0;
    uint32_t b = 0;
    fields >> a >> b;
    prefixes.emplace_back(englishWord(a), englishWord(b));
  }
  BestNList list{};
  list.init(10);
  timeCalls(state, [&](size_t i) {
    const auto& [first, second] = prefixes[i % prefixes.size()];
    list.reset(0);
    benchmark::DoNotOptimize(triples.collectTriplePredictions(first, second, 1, &list));
  });
  list.release();
}
BENCHMARK(BM_CollectTriplePredictionsDefaultKeyTrie);

// Counts into the pair and three-word caches as the dictionary manager would.
class CacheTarget : public NgramCommitTarget {
 public:
  // Borrows both caches, which must outlive the target.
  CacheTarget(ContextCache* pairs, ContextCache* triples) : pairs_(pairs), triples_(triples) {}
  // Single words are accepted but counted nowhere, so the benchmark covers pairs and triples only.
  EngineResult learnWord(WordId, uint32_t, uint32_t) override { return kResultSuccess; }
  EngineResult updatePairCount(WordId first, WordId next, uint32_t context, uint16_t,
                               uint32_t amount, uint8_t force) override {
    return pairs_->addPairCount(first, next, context, amount, force);
  }
  EngineResult updateTripleCount(WordId first, WordId second, WordId third, uint32_t context,
                                 uint16_t, uint32_t amount, uint8_t force) override {
    return triples_->addTripleCount(first, second, third, context, amount, force);
  }

 private:
  ContextCache* pairs_;
  ContextCache* triples_;
};

void BM_Commit50Words(benchmark::State& state) {
  Setup& s = setup();
  std::unique_ptr<PredictionCore> core(PredictionCore::create());
  UserDictionary user;
  user.openUserFiles((s.folder / "User.vqu").c_str(), (s.folder / "User.iv").c_str(),
                     (s.folder / "User.imv").c_str());
  core->attachUserDictionary(&user);
  DictionaryBase* dictionaries[] = {&s.english};
  const uint8_t ids[] = {2};
  core->setLanguageModules(dictionaries, ids, 1);
  CachePtr pairs(ContextCache::create(nullptr, 2, 0, kContextKindPairs));
  CachePtr triples(ContextCache::create(nullptr, 2, 0, kContextKindTriples));
  // Both caches are made once, outside the loop, and keep their counts between iterations: later
  // iterations mostly add to entries that the first one created.
  pairs->initFollowerStore(&s.english, 0);
  triples->initFollowerStore(&s.english, 0);
  CacheTarget target(pairs.get(), triples.get());

  static const char16_t* const kWords[] = {u"the",  u"quick",  u"brown", u"fox",  u"jumps", u"over",
                                           u"a",    u"lazy",   u"dog",   u"and",  u"then",  u"runs",
                                           u"into", u"forest", u"near",  u"river"};
  // Builds 50 word tokens with 49 spaces between them. The 16 words repeat in order, so "river" is
  // followed by "the" and the same pairs and triples come up several times.
  TokenList text;
  for (uint32_t i = 0; i < kTextWords; ++i) {
    const std::u16string word = kWords[i % std::size(kWords)];
    auto* token = new Token;
    token->assign(kTokenWord, word.data(), word.size());
    text.appendToken(token);
    if (i + 1 < kTextWords) {
      auto* space = new Token;
      space->assign(kTokenSpace, u" ", 1);
      text.appendToken(space);
    }
  }
  for (auto _ : state) {
    // Drops the tree of the previous iteration so that each one resolves the words afresh.
    core->committedWords().deleteWordTree();
    uint64_t added = 0;
    core->committedWords().buildWordTree(text.firstNode(), &added);
    NgramWeightTree weights;
    // The two words before the current one, the older first; 0 means there is none yet. For words
    // A, B, C the loop adds no pair at A, the pair A B at B, then the pair B C and the triple A B
    // C at C. With every word resolved, 50 words give 49 pairs and 48 triples.
    WordId previous[2] = {0, 0};
    for (TokenNode* node = text.firstNode(); node != nullptr; node = node->next()) {
      // Spaces are skipped without touching previous, so words on either side of one still count
      // as neighbours.
      if (node->kind() != kTokenWord) continue;
      WordId word = 0;
      // Set again for each word because the lookup receives their addresses and may change them.
      uint8_t id = 2;
      uint8_t mayAdd = 1;
      core->committedWords().lookupCommittedWord(node->token()->text(), &word, &id, &mayAdd,
                                                 nullptr, 0, 0);
      weights.addWord(word, 1);
      if (previous[1] != 0) weights.addPair(previous[1], word, 1);
      if (previous[0] != 0) weights.addTriple(previous[0], previous[1], word, 1);
      previous[0] = previous[1];
      previous[1] = word;
    }
    // The gathered weights reach the caches only here, through the callbacks of CacheTarget.
    benchmark::DoNotOptimize(weights.commit(&target, 1));
  }
}
BENCHMARK(BM_Commit50Words);

// Writes a dictionary of the id with the words and opens it.
std::unique_ptr<CompressedDictionary> writeDictionary(uint8_t id,
                                                      const std::vector<std::u16string>& words,
                                                      std::vector<std::u16string>* order) {
  dictionaryfile::DictionaryHeader header;
  header.dictionaryId = id;
  header.displayName = u"bench";
  header.languageCode = u"engUS";
  dictionaryfile::DictionaryWriter writer(header, {});
  for (const std::u16string& word : words) writer.addWord(word, 0);
  std::vector<uint8_t> image;
  writer.finish(&image);
  // Read after finish, so the caller gets the words in the writer's own order, which need not be
  // the order they were added in.
  for (const auto& entry : writer.entries()) order->push_back(entry.text);
  const std::string path = setup().folder / ("d" + std::to_string(id) + ".vqd");
  std::string error;
  dictionaryfile::writeDictionaryFile(path, image, 0, &error);
  auto dictionary = std::make_unique<CompressedDictionary>();
  dictionary->open(path.c_str());
  return dictionary;
}

// Appends the decimal digits of i as letters, 0 as a up to 9 as j: prefix s with 407 gives "seah".
// Different numbers give different words, and the words hold no digits.
std::u16string numbered(const char16_t* prefix, uint32_t i) {
  std::u16string word = prefix;
  for (char c : std::to_string(i)) word += static_cast<char16_t>(u'a' + (c - '0'));
  return word;
}

void BM_Transform50WordsOver50000Pairs(benchmark::State& state) {
  Setup& s = setup();
  std::vector<std::u16string> smsWords;
  std::vector<std::u16string> generalWords;
  for (uint32_t i = 0; i < kLinkPairs; ++i) {
    smsWords.push_back(numbered(u"s", i));
    generalWords.push_back(numbered(u"g", i));
  }
  std::vector<std::u16string> smsOrder;
  std::vector<std::u16string> generalOrder;
  std::vector<std::u16string> phraseOrder;
  auto sms = writeDictionary(3, smsWords, &smsOrder);
  auto general = writeDictionary(2, generalWords, &generalOrder);
  auto phrases = writeDictionary(11, {u"laughing out loud"}, &phraseOrder);
  // Entry i of one dictionary links to entry i of the other.
  linkfile::LinkFileContents contents;
  for (uint32_t i = 1; i <= kLinkPairs; ++i)
    contents.pairs.push_back({makeWordId(i, 3), makeWordId(i, 2)});
  const std::vector<uint8_t> image = linkfile::writeLinkImage(contents);
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the manager opens the folder.
  std::ofstream(s.folder / "Links/LinkFile_US.vql", std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()),
             static_cast<std::streamsize>(image.size()));

  BenchDictionarySet set;
  // The order must be the one byId expects: ids 3, 2, 11. The set borrows the dictionaries, which
  // are declared earlier and so outlive it.
  set.records = {{"sms", sms.get()}, {"general", general.get()}, {"phrases", phrases.get()}};
  LinkFileManager manager;
  if (manager.open(nullptr, &set, s.folder.c_str(), 0, 1) != kResultSuccess) {
    state.SkipWithError("cannot list the link files");
    return;
  }
  TokenList text;
  for (uint32_t i = 0; i < kTextWords; ++i) {
    // The stride of 977 spreads the words over the dictionary: the last index is 49 * 977 =
    // 47,873, below 50,000, so no word repeats.
    const std::u16string& word = smsOrder[(i * 977) % smsOrder.size()];
    auto* token = new Token;
    token->assign(kTokenWord, word.data(), word.size());
    text.appendToken(token);
    // A space follows every word, the last one too, so the span passed to transformSpan ends on a
    // space token.
    auto* space = new Token;
    space->assign(kTokenSpace, u" ", 1);
    text.appendToken(space);
  }
  for (auto _ : state) {
    SuggestionEntry* entry = nullptr;
    benchmark::DoNotOptimize(
        manager.transformSpan(text.firstNode(), 0, text.lastNode(), 1, 1, 1204, &entry));
    // Each iteration owns the entry it receives and frees it within the timed loop; if none was
    // set, deleting the null pointer does nothing.
    delete entry;
  }
}
BENCHMARK(BM_Transform50WordsOver50000Pairs);

}  // namespace
