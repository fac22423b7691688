// The candidate build request as a decision table over a recording set of builders: the token
// chain, cursor, input type and request flags go in; which builder ran, with which context words,
// context language and word being typed, the caller's node pointer and the result come out.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CoreCandidates.h"
#include "CoreFakes.h"
#include "EngineStatus.h"
#include "engine/core/PredictionCore.h"
#include "engine/core/SuggestionOutputList.h"
#include "support/MemoryDictionary.h"

namespace predictioncorebuildtest {
namespace {

using coretest::TestDictionaryManager;
using test::MemoryLanguageDictionary;
using test::MemoryUserDictionary;

// Runs the candidate build of PredictionCore with its builders replaced by recorders, so that the
// choice of builder can be checked without real predictions. A test adds words to the in-memory
// dictionaries, sets the languages, links a token chain and then calls the build with a pointer to
// the current node. The recorders note the context they were handed and feed back the few values
// the core acts on, such as produced counts, decoded words and sentences. Words must be added
// before the chain is built, because the chain looks up their ids. Output entries are raw pointers
// that the fixture deletes.
constexpr uint8_t kEnglish = 2;
constexpr uint8_t kKorean = 66;

// Keeps the low byte of each unit, so only ASCII text comes through intact; null gives an empty
// string. The text must end with a zero unit.
std::string narrow(const char16_t* text) {
  std::string out;
  for (; text != nullptr && *text != 0; ++text) out.push_back(static_cast<char>(*text));
  return out;
}

// A dash stands for no node or no token, which keeps a missing context word apart from one with
// empty text.
std::string textOf(const TokenNode* node) {
  return node != nullptr && node->token() != nullptr ? narrow(node->token()->text().data()) : "-";
}

// Records every builder call; the context-word helpers walk back to the nearest word token.
class RecordingBuilders final : public CandidateBuilders {
 public:
  // Holds copies of the texts and not node pointers, so a call can still be examined after its
  // nodes have changed or been freed.
  struct Call {
    std::string builder, earlier, previous, current;
    WordId previousId = 0;
    uint8_t language = 0;
  };

  // What inputType() reports to the core; tests set it directly instead of deriving it from a
  // language.
  uint32_t type = 1;
  uint8_t contextLanguage = 0;  // 0: none found
  // Passed to the core as the produced count of the navigation builder, which decides whether the
  // general suggestions run as well.
  uint64_t naviProduces = 0;
  std::u16string decodedWord;
  std::u16string sentence;
  std::vector<uint8_t> syllables;
  std::u16string wordContextText;  // the text the word-context builder was given
  std::vector<Call> calls;

  // Joins the names in call order, so one string comparison checks which builders ran, how often
  // and in what sequence; no calls give an empty string.
  std::string builders() const {
    std::string out;
    for (const Call& call : calls) out += (out.empty() ? "" : ",") + call.builder;
    return out;
  }

  uint32_t inputType(PredictionCore&) override { return type; }
  // The search begins at the given node itself, so a word there is its own result. Nodes without a
  // token and tokens of other kinds, such as spaces, are stepped over. When nothing is found only
  // the node pointer is set, and the word and language id keep the caller's values.
  EngineResult findPreviousWord(PredictionCore&, TokenNode* node, WordId* word, uint8_t* id,
                                TokenNode** found) override {
    for (; node != nullptr; node = node->previous()) {
      if (node->token() == nullptr || !isWordTokenKind(node->kind(), true)) continue;
      *word = node->token()->wordId();
      *id = wordIdSlotByte(*word);
      *found = node;
      return kResultSuccess;
    }
    *found = nullptr;
    return kResultNotFound;
  }
  EngineResult findContextLanguage(PredictionCore&, TokenNode*, uint8_t* id) override {
    *id = contextLanguage;
    return contextLanguage != 0 ? kResultSuccess : kResultNotFound;
  }
  EngineResult generateSuggestions(PredictionCore&, const BuildContext& c) override {
    return record("suggestions", c);
  }
  EngineResult buildNaviWordCandidates(PredictionCore& core, const BuildContext& c) override {
    // The count goes into the request state, where the core can read it once this builder returns.
    core.requestState().producedCount = naviProduces;
    return record("navi", c);
  }
  // Adds one real entry, because the core marks the last entry of a Japanese list and needs one to
  // mark. The list takes the raw pointer, and the fixture deletes it.
  EngineResult buildJapaneseConversion(PredictionCore&, const BuildContext& c) override {
    c.request->candidates->push_back(new SuggestionEntry(1, u"kana", 4, 0));
    return record("japanese", c);
  }
  EngineResult buildCjkConversion(PredictionCore&, const BuildContext& c) override {
    return record("cjk", c);
  }
  // The decoded word is delivered as a candidate, which is where the core finds it when it turns
  // the word into typed keys.
  EngineResult decodeTrace(PredictionCore&, const BuildContext& c) override {
    c.request->candidates->push_back(
        new SuggestionEntry(1, decodedWord.data(), decodedWord.size(), 0));
    return record("trace", c);
  }
  EngineResult transliterateCandidates(PredictionCore&, CandidateRequest*) override {
    return kResultSuccess;
  }
  EngineResult convertSentenceLattice(PredictionCore&, InputRecord*,
                                      SentenceCandidateList*) override {
    return kResultSuccess;
  }
  // The sentence the typed keys convert into again: its reading and syllable lengths.
  EngineResult reconvertSentence(PredictionCore&, InputRecord* input) override {
    // Without a sentence no candidate is added, so the tests that don't set one leave the typed
    // keys alone.
    if (sentence.empty()) return kResultSuccess;
    auto* candidate = new SentenceCandidate;
    candidate->text.assign(sentence.data(), sentence.size());
    // Copies without a bound, so a test must not give more syllables than the array in the
    // candidate has room for.
    std::copy(syllables.begin(), syllables.end(), candidate->syllableLengths);
    input->sentenceCandidates.push_back(candidate);
    return kResultSuccess;
  }
  EngineResult resetSegmentation(PredictionCore&, InputRecord*, uint32_t) override {
    return kResultSuccess;
  }
  void resetPaging(PredictionCore&) override {}
  int64_t pageCounter(PredictionCore&) override { return -1; }
  EngineResult buildWordContextSuggestions(PredictionCore&, const BuildContext& c,
                                           const char16_t* text) override {
    // Copies the text, because the pointer need not outlive the call.
    wordContextText = text;
    return record("wordContext", c);
  }
  EngineResult buildWordSuggestionList(PredictionCore&, const BuildContext& c,
                                       KeySuggestionRequest*) override {
    return record("wordList", c);
  }
  EngineResult prepareInputKeys(PredictionCore&, InputRecord*, uint32_t) override {
    return kResultSuccess;
  }

 private:
  // The one place where calls are logged; it reports success in each case, so no recorded builder
  // ends a build by failing.
  EngineResult record(const char* name, const BuildContext& c) {
    calls.push_back({name, textOf(c.earlier), textOf(c.previous), textOf(c.current), c.previousId,
                     c.contextLanguage});
    return kResultSuccess;
  }
};

// Describes one token of a chain. In the cases below kind 1 is a word, 2 a space, 3 a comma, 4 an
// abbreviation, 6 a full stop, 9 an emoji and 10 kana.
struct TokenShape {
  uint8_t kind;
  std::u16string text;
  uint32_t state = 0;
  uint32_t flag = 1;
};

// Each test gets a new core with both dictionaries held by the manager, but no language is active
// until languages() is called.
class BuildRequestTest : public testing::Test {
 protected:
  void SetUp() override {
    core_.reset(PredictionCore::create());
    ASSERT_NE(core_, nullptr);
    core_->attachDictionaryManager(&manager_);
    ASSERT_EQ(core_->attachUserDictionary(&user_), kResultSuccess);
    manager_.hold(&english_);
    manager_.hold(&korean_);
    core_->setCandidateBuilders(&builders_);
    request_.candidates = &output_;
    // The navigation cases depend on this number: 2 words are fewer than wanted, 5 are enough.
    request_.wantedCount = 5;
    clearStatusQueue();
  }
  void TearDown() override {
    clearOutput();
    // A test may have set a bridge that was local to its body and is gone by now, so the core must
    // let go of that pointer.
    core_->setCjkBridge(nullptr);
    clearStatusQueue();
  }
  // The core is handed pointers into these vectors, so they are moved into members that live on
  // after the call. Both must have the same length, as the count is taken from the ids alone.
  void languages(std::vector<DictionaryBase*> dictionaries, std::vector<uint8_t> ids) {
    dictionaries_ = std::move(dictionaries);
    ids_ = std::move(ids);
    ASSERT_EQ(core_->setLanguageModules(dictionaries_.data(), ids_.data(),
                                        static_cast<uint16_t>(ids_.size())),
              kResultSuccess);
  }
  // The chain of tokens, linked in order; words known to English get their WordIds.
  void chain(const std::vector<TokenShape>& shapes) {
    // Frees the nodes of the previous chain, so a pointer taken from node() is invalid after the
    // next call and must be fetched again.
    nodes_.clear();
    for (const TokenShape& shape : shapes) {
      auto node = std::make_unique<PooledTokenNode>();
      node->setHeapFlag(0);
      node->embedded().assign(shape.kind, shape.text.data(), shape.text.size());
      WordId id = 0;
      // A word missing from the English dictionary gets no id; the partly typed "ca" relies on
      // that.
      if (english_.findWord(shape.text.c_str(), &id) == kResultSuccess)
        node->embedded().setWordId(id);
      node->setState(shape.state);
      node->setFlag(shape.flag);
      nodes_.push_back(std::move(node));
    }
    // Linking needs a second pass, since the address of a following node isn't known until that
    // node has been created. The outer ends get null.
    for (size_t i = 0; i < nodes_.size(); ++i) {
      nodes_[i]->linkAside(i > 0 ? nodes_[i - 1].get() : nullptr,
                           i + 1 < nodes_.size() ? nodes_[i + 1].get() : nullptr);
    }
  }
  TokenNode* node(size_t i) { return nodes_[i].get(); }
  // The list doesn't own its entries, so they are deleted before it is emptied; clearing it alone
  // would leak them.
  void clearOutput() {
    for (SuggestionEntry* entry : output_) delete entry;
    output_.clear();
  }

  std::unique_ptr<PredictionCore> core_;
  TestDictionaryManager manager_;
  MemoryLanguageDictionary english_{kEnglish};
  MemoryLanguageDictionary korean_{kKorean};
  MemoryUserDictionary user_{kDictionaryUser};
  std::vector<DictionaryBase*> dictionaries_;
  std::vector<uint8_t> ids_;
  RecordingBuilders builders_;
  CandidateRequest request_;
  SuggestionEntryList output_;
  InputRecord input_;
  std::vector<std::unique_ptr<PooledTokenNode>> nodes_;
};

// Each row gives only what differs from the defaults: alphabetic type 1, no flags, success and no
// builder. The rows come in pairs around a limit where there is one: offset 254 is handled and 255
// ignored, 29 kana segments are built and 30 give 119.
TEST_F(BuildRequestTest, DecisionTable) {
  english_.add(u"the");
  english_.add(u"cat");
  english_.add(u"hello");
  struct Case {
    const char* name = "";
    std::vector<TokenShape> tokens = {};
    // The index is turned into a node only after the chain exists, since the table is written
    // before any node is created.
    int current = -1;  // index of the current token, -1 none
    int32_t offset = 0;
    uint32_t type = 1;
    uint32_t flags = 0;
    uint8_t contextLanguage = 0;
    uint64_t segments = 0;
    EngineResult result = kResultSuccess;
    std::string builders = "";  // builders run, in order
    // The typed text is the current token cut at the offset: "hello" at offset 3 gives "hel". An
    // offset past the end, such as 254 on "ca", gives the whole token.
    std::string earlier = "-", previous = "-", typed = "-";
    uint8_t language = kEnglish;
    // Set where a finished word moves into the context: "cat" becomes the previous word, "the"
    // moves to the earlier one, and the caller's pointer is set to null because nothing is being
    // typed any more.
    bool nodeCleared = false;
  } cases[] = {
      {.name = "offset 255 does nothing",
       .tokens = {{1, u"the"}, {2, u" "}, {1, u"ca"}},
       .current = 2,
       .offset = 255},
      {.name = "offset 254 is processed",
       .tokens = {{1, u"the"}, {2, u" "}, {1, u"ca"}},
       .current = 2,
       .offset = 254,
       .builders = "suggestions",
       .previous = "the",
       .typed = "ca"},
      {.name = "an emoji run without conversion",
       .tokens = {{1, u"the"}, {9, u"x"}},
       .current = 1,
       .offset = 1},
      {.name = "a kana sentence of 29 syllables is built",
       .tokens = {{10, u"a"}, {10, u"b"}, {10, u"cd"}},
       .current = 2,
       .offset = 2,
       .type = 256,
       .segments = 29,
       .builders = "suggestions",
       .earlier = "a",
       .previous = "b",
       .typed = "cd"},
      {.name = "more than 29 kana segments",
       .tokens = {{1, u"ca"}},
       .current = 0,
       .offset = 2,
       .type = 256,
       .segments = 30,
       .result = 119},
      {.name = "a Chinese reading of more than 15 segments goes on to its builder",
       .tokens = {},
       .type = 4,
       .flags = kRequestConversion,
       .segments = 16,
       .builders = "cjk"},
      {.name = "the partly typed word and its context",
       .tokens = {{1, u"the"}, {2, u" "}, {1, u"hello"}},
       .current = 2,
       .offset = 3,
       .builders = "suggestions",
       .previous = "the",
       .typed = "hel"},
      {.name = "a complete word becomes the previous word",
       .tokens = {{1, u"the"}, {2, u" "}, {1, u"cat", kWordStateLeft}},
       .current = 2,
       .offset = 3,
       .builders = "suggestions",
       .earlier = "the",
       .previous = "cat",
       .language = 65,
       .nodeCleared = true},
      {.name = "a Chinese context word is dropped for alphabetic input",
       .tokens = {{1, u"the"}, {2, u" "}, {1, u"ca"}},
       .current = 2,
       .offset = 2,
       .contextLanguage = 69,
       .builders = "suggestions",
       .typed = "ca"},
      {.name = "the Japanese neighbours",
       .tokens = {{10, u"a"}, {10, u"b"}, {10, u"cd"}},
       .current = 2,
       .offset = 2,
       .type = 256,
       .builders = "suggestions",
       .earlier = "a",
       .previous = "b",
       .typed = "cd"},
      {.name = "at offset 0 without a token only the suggestions run",
       .tokens = {{1, u"the"}, {2, u" "}},
       .current = -1,
       .offset = 0,
       .builders = "suggestions"},
  };
  languages({&english_}, {kEnglish});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    builders_.calls.clear();
    builders_.type = c.type;
    builders_.contextLanguage = c.contextLanguage;
    chain(c.tokens);
    input_.segments.segmentCount = c.segments;
    request_.flags = c.flags;
    // A copy of the pointer is passed by address, so the build can clear it without touching the
    // chain.
    TokenNode* current = c.current >= 0 ? node(static_cast<size_t>(c.current)) : nullptr;
    EXPECT_EQ(core_->buildCandidates(&input_, &current, c.offset, &request_), c.result);
    EXPECT_EQ(builders_.builders(), c.builders);
    // Null is right in two cases only, when there was no current token to begin with or when the
    // build took it away; in each other row the pointer must survive.
    EXPECT_EQ(current == nullptr, c.current < 0 || c.nodeCleared);
    // Rows that expect no builder end here, as there is no last call to look at.
    if (builders_.calls.empty()) continue;
    const RecordingBuilders::Call& call = builders_.calls.back();
    EXPECT_EQ(call.earlier, c.earlier);
    EXPECT_EQ(call.previous, c.previous);
    EXPECT_EQ(call.current, c.typed);
    EXPECT_EQ(call.language, c.language);
  }
}

// The marker is the id of the word XXY in the active dictionary, and 0 if the dictionary doesn't
// have it. Being at a sentence's start is recorded either way, so the flag and the id have to be
// checked separately.
TEST_F(BuildRequestTest, SentenceStartMarker) {
  english_.add(u"the");
  languages({&english_}, {kEnglish});
  chain({{1, u"ca"}});
  TokenNode* current = node(0);
  ASSERT_EQ(core_->buildCandidates(&input_, &current, 2, &request_), kResultSuccess);
  EXPECT_EQ(core_->atSentenceStart(), 1);
  EXPECT_EQ(core_->sentenceStartWordId(), 0u) << "the dictionary lacks XXY";

  // Added between two builds of the same request, which shows that the marker is looked up again
  // and not kept from the first build.
  const WordId marker = english_.add(u"XXY");
  ASSERT_EQ(core_->buildCandidates(&input_, &current, 2, &request_), kResultSuccess);
  EXPECT_EQ(core_->sentenceStartWordId(), marker);

  // Now exactly one word, "the", stands before the typed one; the flag for that case is a separate
  // one from the flag for a sentence's start.
  chain({{1, u"the"}, {2, u" "}, {1, u"ca"}});
  current = node(2);
  ASSERT_EQ(core_->buildCandidates(&input_, &current, 2, &request_), kResultSuccess);
  EXPECT_EQ(core_->oneContextWord(), 1);
  EXPECT_EQ(core_->sentenceStartWordId(), marker) << "one context word keeps the marker";

  // A full stop before a space ends the sentence: the next word starts one, as at the text's start.
  chain({{1, u"the"}, {1, u"ca"}, {6, u"."}});
  // Called directly with the closing mark first and the token before it second, the same order as
  // in the comma test.
  ASSERT_EQ(core_->updateSentenceStartContext(node(2), node(1)), kResultSuccess);
  EXPECT_EQ(core_->atSentenceStart(), 1);
  // The build before this had set the flag to 1, so 0 proves that it is worked out anew.
  EXPECT_EQ(core_->oneContextWord(), 0);
  EXPECT_EQ(core_->sentenceStartWordId(), marker);
}

// A Korean comma opens a clause that is predicted as a sentence's start, where nothing would
// follow the mark; an English one keeps the words before it as context.
TEST_F(BuildRequestTest, AKoreanWordAfterACommaStartsASentence) {
  const struct {
    const char* what;
    uint8_t language;
    uint8_t atStart;
  } cases[] = {{"Korean", kKorean, 1}, {"English", kEnglish, 0}};
  // Korean runs first and leaves the core at a sentence's start, so the English case also shows
  // that both values are reset.
  for (const auto& c : cases) {
    MemoryLanguageDictionary& dictionary = c.language == kKorean ? korean_ : english_;
    // Both dictionaries know the marker, so the 0 expected for English comes from the comma rule
    // and not from a missing word.
    const WordId marker = dictionary.add(u"XXY");
    languages({&dictionary}, {c.language});
    chain({{1, u"네"}, {3, u","}});
    ASSERT_EQ(core_->updateSentenceStartContext(node(1), node(0)), kResultSuccess);
    EXPECT_EQ(core_->atSentenceStart(), c.atStart) << c.what;
    EXPECT_EQ(core_->sentenceStartWordId(), c.atStart != 0 ? marker : 0u) << c.what;
  }
}

// The same trace takes two paths. Alphabetic input keeps the decoded words as its candidates and
// stops; Zhuyin input with the conversion flag copies the decoded word into the key buffer and
// converts it. A decoded word that is too long ends the build before conversion.
TEST_F(BuildRequestTest, TraceForAlphabeticAndForZhuyinInput) {
  languages({&english_}, {kEnglish});
  CjkBridge bridge;
  core_->setCjkBridge(&bridge);
  TraceInput* trace = reinterpret_cast<TraceInput*>(&input_);  // only tested for null
  request_.trace = trace;
  builders_.decodedWord = u"word";

  request_.flags = 0x200000;
  TokenNode* current = nullptr;
  EXPECT_EQ(core_->buildCandidates(&input_, &current, 0, &request_), kResultSuccess);
  EXPECT_EQ(builders_.builders(), "trace") << "alphabetic input stops after the decoder";

  builders_.calls.clear();
  // The entry from the first decoding is still in the list and would otherwise be taken along into
  // this build.
  clearOutput();
  builders_.type = 4;
  request_.flags = 0x200000 | kRequestConversion;
  EXPECT_EQ(core_->buildCandidates(&input_, &current, 0, &request_), kResultSuccess);
  EXPECT_EQ(builders_.builders(), "trace,cjk") << "Zhuyin input goes on into conversion";
  EXPECT_EQ(narrow(input_.keyBuffer), "word") << "the decoded word became the typed keys";

  builders_.calls.clear();
  clearOutput();
  // 30 units are refused with 119, the same result that 30 kana segments give, and the missing
  // "cjk" shows that the build ended there.
  builders_.decodedWord = std::u16string(30, u'w');
  EXPECT_EQ(core_->buildCandidates(&input_, &current, 0, &request_), 119);
  EXPECT_EQ(builders_.builders(), "trace");
}

// The builder is chosen by input type and conversion flag together: type 256 goes to the Japanese
// builder, type 4 to the one for Chinese, and type 4 without the flag falls back to the general
// suggestions.
TEST_F(BuildRequestTest, ConversionBuildersAndTheFinalPage) {
  MemoryLanguageDictionary japanese{67};
  languages({&japanese}, {67});
  TokenNode* current = nullptr;
  builders_.type = 256;
  request_.flags = kRequestConversion;
  // The recorder adds one entry, and 1 is fewer than 5, so that entry is marked as the last of the
  // list.
  request_.listLimit = 5;
  EXPECT_EQ(core_->buildCandidates(&input_, &current, 0, &request_), kResultSuccess);
  EXPECT_EQ(builders_.builders(), "japanese");
  ASSERT_EQ(output_.size(), 1u);
  EXPECT_EQ(output_.back()->entryFlag, 1) << "a Japanese list shorter than the limit ends";

  clearOutput();
  builders_.calls.clear();
  // One entry now fills the limit, so the list isn't known to have ended and the mark stays 0.
  request_.listLimit = 1;
  EXPECT_EQ(core_->buildCandidates(&input_, &current, 0, &request_), kResultSuccess);
  EXPECT_EQ(output_.back()->entryFlag, 0);

  builders_.calls.clear();
  // English is the only active language here, so it is the input type that selects the Chinese
  // conversion.
  languages({&english_}, {kEnglish});
  builders_.type = 4;
  EXPECT_EQ(core_->buildCandidates(&input_, &current, 0, &request_), kResultSuccess);
  EXPECT_EQ(builders_.builders(), "cjk") << "Chinese input converts";
  builders_.calls.clear();
  request_.flags = 0;
  EXPECT_EQ(core_->buildCandidates(&input_, &current, 0, &request_), kResultSuccess);
  EXPECT_EQ(builders_.builders(), "suggestions") << "without the conversion bit";
}

// In the navigation search the navigation words come first; the general suggestions follow only
// for a word being typed (its own text among them) while the navigation words are fewer than
// wanted. Before a key the navigation list gives the next words alone, or none.
TEST_F(BuildRequestTest, KoreanNavigationWordsFirst) {
  languages({&korean_}, {kKorean});
  // Turns the search on directly, without a navigation database, since the recorder takes the
  // place of the real navigation builder.
  core_->navigation().setNaviSearchActive(1);
  const struct {
    const char* what;
    bool typing;
    uint64_t navigationWords;
    const char* builders;
  } cases[] = {
      {"typing, fewer than wanted", true, 2, "navi,suggestions"},
      {"typing, as many as wanted", true, 5, "navi"},
      {"before a key, fewer than wanted", false, 2, "navi"},
      {"before a key, none", false, 0, "navi"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    builders_.calls.clear();
    builders_.naviProduces = c.navigationWords;
    chain({{1, u"부산"}});
    // A null node at offset 0 is the state before a key; otherwise the offset is 2, right after
    // the two syllables of the word.
    TokenNode* current = c.typing ? node(0) : nullptr;
    EXPECT_EQ(core_->buildCandidates(&input_, &current, c.typing ? 2 : 0, &request_),
              kResultSuccess);
    EXPECT_EQ(builders_.builders(), c.builders);
  }
}

// Once the navigation search is over, the general suggestions owe nothing to the words an earlier
// navigation build found.
TEST_F(BuildRequestTest, ABuildWithoutNavigationWordsCountsNone) {
  languages({&korean_}, {kKorean});
  coretest::FakeNaviWordDatabase database;
  // The database, the enabled switch and the loaded switch are all set so that the real navigation
  // code finds a word. The search itself isn't made active, so the build below takes the general
  // path.
  core_->navigation().attachNaviWordDatabase(&database);
  core_->navigation().setNaviEnabled(1);
  core_->navigation().setNaviDatabaseLoaded(1);
  const auto typed = coretest::nodeOf(u"\uAC00");
  SuggestionOutputList found(5);
  ASSERT_EQ(core_->navigation().buildNaviCandidates(nullptr, nullptr, typed.get(), &found, 0),
            kResultSuccess);
  // Makes sure there is an old count to clear; without it the 0 expected at the end would prove
  // nothing.
  ASSERT_EQ(core_->navigation().naviResultCount(), 1u);
  TokenNode* current = nullptr;
  EXPECT_EQ(core_->buildCandidates(&input_, &current, 0, &request_), kResultSuccess);
  EXPECT_EQ(builders_.builders(), "suggestions");
  EXPECT_EQ(core_->navigation().naviResultCount(), 0u);
  // The database is local and ends with this test body, while the core lives on until the fixture
  // is destroyed, so the pointer has to be taken back.
  core_->navigation().attachNaviWordDatabase(nullptr);
}

// The filter is rebuilt on each request and ends at whichever comes first, the caller's count or
// an id whose low 16 bits are 0.
TEST_F(BuildRequestTest, RestrictingIdsAreReadWithinTheCallersCount) {
  languages({&english_}, {kEnglish});
  const uint32_t ids[] = {2, 5, 9};
  request_.restrictIds = ids;
  // One fewer than the array holds: 9 must not appear in the filter, which shows that the count
  // sets the end.
  request_.restrictIdCount = 2;
  TokenNode* current = nullptr;
  ASSERT_EQ(core_->buildCandidates(&input_, &current, 0, &request_), kResultSuccess);
  EXPECT_EQ(core_->sourceState().groupFilter, (std::vector<uint32_t>{2, 5}));
  // 0x10000 is not zero as a whole, but its low 16 bits are, so reading stops there and the 9
  // after it is dropped although the count covers it.
  const uint32_t ended[] = {2, 0x10000, 9};
  request_.restrictIds = ended;
  request_.restrictIdCount = 3;
  ASSERT_EQ(core_->buildCandidates(&input_, &current, 0, &request_), kResultSuccess);
  EXPECT_EQ(core_->sourceState().groupFilter, (std::vector<uint32_t>{2}))
      << "an id whose low 16 bits are 0 ends the list";
  // The pointer still refers to the array, so it is the count of 0 that means no restriction, and
  // the filter of the request before is removed.
  request_.restrictIdCount = 0;
  ASSERT_EQ(core_->buildCandidates(&input_, &current, 0, &request_), kResultSuccess);
  EXPECT_TRUE(core_->sourceState().groupFilter.empty()) << "no list: every group is searched";
}

// A request is one page of its input: what the builders keep for the input's later pages stays,
// what belongs to the request goes. The reset of a new input clears the rest.
TEST_F(BuildRequestTest, PagesOfAnInputOutliveTheRequestUntilTheInputIsReset) {
  languages({&english_}, {kEnglish});
  // A reference and not a copy, so the checks further down see what the build and the reset did to
  // the core's own state.
  SuggestionSourceState& state = core_->sourceState();
  state.candidatePages.resize(2);
  state.candidatePageCount = 2;
  state.requestFlags = kRequestUserWordsExhausted | 0x40;
  state.pendingUserWords = {makeWordId(4, kDictionaryUser)};
  state.cacheCandidateLimit = 10;
  // The one field set here that belongs to a single request; it must be gone after the next build,
  // while the others stay.
  state.autoTextIds = {makeWordId(1, 125)};
  TokenNode* current = nullptr;
  // Asks for a later page of the same input, the case in which losing the kept pages and pending
  // words would matter.
  request_.page = 1;
  ASSERT_EQ(core_->buildCandidates(&input_, &current, 0, &request_), kResultSuccess);
  EXPECT_TRUE(state.autoTextIds.empty());
  EXPECT_EQ(state.candidatePageCount, 2u);
  EXPECT_EQ(state.candidatePages.size(), 2u);
  EXPECT_EQ(state.requestFlags, kRequestUserWordsExhausted | 0x40);
  EXPECT_EQ(state.pendingUserWords.size(), 1u);
  EXPECT_EQ(state.cacheCandidateLimit, 10);

  ASSERT_EQ(core_->conversionWorkingState().resetConversionState(), kResultSuccess);
  EXPECT_EQ(state.candidatePageCount, 0u);
  EXPECT_TRUE(state.candidatePages.empty());
  EXPECT_EQ(state.requestFlags, 0u);
  EXPECT_TRUE(state.pendingUserWords.empty());
  EXPECT_EQ(state.cacheCandidateLimit, kDefaultCacheCandidateLimit);
}

// The null current node is not what fails here, as other tests build with one. The build needs a
// request and an attached user dictionary; once the dictionary is detached, even the request that
// is otherwise complete is refused.
TEST_F(BuildRequestTest, MissingObjects) {
  TokenNode* current = nullptr;
  EXPECT_EQ(core_->buildCandidates(&input_, &current, 0, nullptr), kResultMissingObject);
  core_->detachUserDictionary();
  EXPECT_EQ(core_->buildCandidates(&input_, &current, 0, &request_), kResultMissingObject);
}

// A sentence converted again replaces the typed keys before the cursor; a Pinyin sentence shows
// its syllables by their capitals.
TEST_F(BuildRequestTest, TheSentenceIsWrittenBackIntoTheTypedKeys) {
  MemoryLanguageDictionary chinese{68};
  languages({&chinese}, {68});
  const std::u16string longSentence(250, u'a');
  struct Case {
    const char* name;
    uint32_t type;
    std::u16string keys;
    uint64_t cursor;
    std::u16string sentence;
    // Each length counts letters and gives the start of the next capital: {2, 3} on "nihao" puts
    // capitals at 0 and 2, giving "NiHao". An apostrophe isn't counted, so {2, 2} on "xi'an"
    // passes over it to position 3. Starts beyond the text are ignored.
    std::vector<uint8_t> syllables;
    EngineResult result;
    // The whole buffer afterwards. Keys behind the cursor stay as typed, such as the "ma" after
    // "NiHao", and a sentence whose length differs from the cursor, 4 against 5, changes nothing.
    std::u16string written;
  } cases[] = {
      {"Pinyin syllables", 64, u"nihaoma", 5, u"nihao", {2, 3}, 1, u"NiHaoma"},
      {"past an apostrophe", 64, u"xi'anren", 5, u"xi'an", {2, 2}, 1, u"Xi'Anren"},
      {"lengths beyond the text", 64, u"ni", 2, u"ni", {2, 3, 4}, 1, u"Ni"},
      {"Zhuyin keeps its case", 128, u"nihaoma", 5, u"nihao", {2, 3}, 1, u"nihaoma"},
      {"a sentence of another length", 64, u"nihaoma", 5, u"niha", {2, 2}, 1, u"nihaoma"},
      {"the longest keys",
       64,
       longSentence + u"abcd",
       250,
       longSentence,
       {1},
       1,
       u"A" + longSentence.substr(1) + u"abcd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearOutput();
    // The input still holds the sentence candidate and the rewritten keys of the case before, so
    // it is released and reset before new keys go in.
    input_.release();
    input_.reset();
    input_.compositionType = 6;
    std::copy(c.keys.begin(), c.keys.end(), input_.keyBuffer);
    // Ends the keys explicitly, since the copy above brings no terminator and the check at the end
    // reads up to the first zero unit. The longest case fills 254 units before it.
    input_.keyBuffer[c.keys.size()] = 0;
    input_.keyCount = c.keys.size();
    input_.keyCursor = c.cursor;
    builders_.type = c.type;
    builders_.sentence = c.sentence;
    builders_.syllables = c.syllables;
    request_.flags = kRequestConversion;
    TokenNode* current = nullptr;
    EXPECT_EQ(core_->buildCandidates(&input_, &current, 0, &request_), c.result);
    EXPECT_EQ(std::u16string(input_.keyBuffer), c.written);
  }
}

// The word-context text of a word already in the text: the abbreviation before it joins it only
// when both fit the 254 units of a word.
TEST_F(BuildRequestTest, TheEarlierAbbreviationJoinsTheWordOnlyWhenBothFit) {
  // 199 letters and the full stop make 200 units, which leaves 54 for the word: 200 + 54 = 254
  // just fits, and 200 + 55 = 255 doesn't.
  const std::u16string abbreviation = std::u16string(199, u'a') + u".";
  struct Case {
    const char* name;
    std::u16string word;
    std::u16string text;
  } cases[] = {
      {"both fit", std::u16string(54, u'w'), abbreviation + std::u16string(54, u'w')},
      {"one unit too many", std::u16string(55, u'w'), std::u16string(55, u'w')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The space between them is passed over and doesn't appear in the joined text, so it takes no
    // part in the sum.
    chain({{4, abbreviation}, {2, u" "}, {1, c.word}});
    builders_.wordContextText.clear();
    // Goes to the suggestions directly and not through the candidate build, and there is no cursor
    // offset, so the whole word of node 2 is used.
    ASSERT_EQ(core_->buildSuggestions(node(2), &request_), kResultSuccess);
    EXPECT_EQ(builders_.builders(), "wordContext");
    // When the two don't fit together the abbreviation is dropped completely and the word stays
    // whole; neither of them is shortened.
    EXPECT_EQ(builders_.wordContextText, c.text);
    builders_.calls.clear();
  }
}

}  // namespace
}  // namespace predictioncorebuildtest
