// The completion queries across dictionaries over the default English dictionary, a user
// dictionary, small dictionaries of the project's writer and a fake CJK bridge.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "DictionaryFixtures.h"
#include "UserDictionaryFixtures.h"
#include "engine/dictionary/CjkBridgeInterface.h"
#include "engine/dictionary/DictionaryManager.h"
#include "input/KeyedToken.h"
#include "support/EnglishCorrection.h"
#include "support/MemoryDictionary.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"

namespace {

// The lists per language are indexed by dictionary id minus one, so the English ranges are found
// at position 1.
constexpr uint8_t kEnglish = 2;

// Lets a unique_ptr own the matrix although it is released by a static function. That function
// gets the address of the local parameter, not of the unique_ptr's own pointer.
struct MatrixDeleter {
  void operator()(EditDistanceMatrix* matrix) const { EditDistanceMatrix::destroy(&matrix); }
};

// One manager over the full English dictionary and a user dictionary with three invented words.
// Both dictionaries share one key map and both are registered before a test runs, so each query
// can draw on either source.
class CompletionsTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(setup_.open({IME_ENGLISH_DICTIONARY_FILE, IME_ENGLISH_PREFIX_INDEX_FILE,
                             IME_DEFAULT_DATA_DIR "/keymap_01.vqm", IME_ENGLISH_WORD_COUNTS_FILE,
                             dir_.path() + "/engUS.vqn"},
                            &error))
        << error;
    EditDistanceMatrix* matrix = nullptr;
    ASSERT_EQ(EditDistanceMatrix::create(&matrix), kResultSuccess);
    matrix_.reset(matrix);
    matrix_->setKeyMap(&setup_.keyMap());
    ASSERT_EQ(whole_.create(32), kResultSuccess);
    ASSERT_EQ(completions_.create(32), kResultSuccess);
    user_ = files_.open();
    user_->setKeyMap(&setup_.keyMap());
    // The words are chosen by their shared beginnings: helz begins two of them, hez only the third
    // and hel the first two. The counts expected in the tests follow from this.
    for (const char16_t* word : {u"helzor", u"helzorb", u"hezz"}) {
      WordId id = 0;
      ASSERT_EQ(user_->addWordText(word, &id, 1), kResultSuccess);
    }
    // The English dictionary is added before the user dictionary. The exact-word test depends on
    // that order, since there the later user dictionary must not cancel a match found earlier.
    ASSERT_EQ(manager_.addDictionary(&setup_.dictionary()), kResultSuccess);
    ASSERT_EQ(manager_.addDictionary(user_.get()), kResultSuccess);
  }
  void TearDown() override {
    whole_.destroy();
    completions_.destroy();
  }

  EngineResult complete(const std::u16string& text, ResultIdRecord* out,
                        uint8_t language = kEnglish) {
    // The state byte and the phrase lists start afresh on each call. The ranked lists are handed
    // over as they are, so the query has to empty them itself: the test below expects no ranked
    // user word for h right after helz has produced some.
    uint8_t state = 0;
    for (auto& list : lists_) list.clear();
    for (auto& list : second_) list.clear();
    return manager_.collectCompletions(text.c_str(), text.size(), 0, matrix_.get(), 0, language,
                                       &lists_, &second_, out, &whole_, &completions_, &state, 1,
                                       0);
  }
  // The user words among both ranked lists.
  size_t rankedUserWords() const {
    size_t n = 0;
    // A ranked item is a WordId stored as a signed number. Cast back, its slot tells which
    // dictionary it came from.
    for (const RankedList* list : {&whole_, &completions_}) {
      for (const RankedListNode* node = list->head; node != nullptr; node = node->next) {
        if (wordIdSlot(static_cast<WordId>(node->item)) == kDictionaryUser) ++n;
      }
    }
    return n;
  }

  zomtest::ScopedSystemContext context_;
  zomtest::TempDir dir_;
  englishcorrection::Setup setup_;
  std::unique_ptr<EditDistanceMatrix, MatrixDeleter> matrix_;
  RankedList whole_;
  RankedList completions_;
  usertest::UserFiles files_;
  std::unique_ptr<UserDictionary> user_;
  // Declared after the dictionaries it refers to, so it is destroyed before them. The user
  // dictionary is in turn declared after setup_, whose key map it uses.
  DictionaryManager manager_{nullptr, kDefaultCacheCapacity};
  PhraseKeyLists lists_;
  PhraseKeyLists second_;
  RangeLists ranges_;
};

TEST_F(CompletionsTest, ErrorTolerantCompletions) {
  struct Case {
    const char* name;
    std::u16string text;
    bool inRecord;  // user words reach the record
    bool userRanked;
  };
  // The record and the ranked lists are two separate ways out for user words. With three units the
  // user words appear in the ranked lists only, with four in both, and with one in neither.
  const Case cases[] = {
      {"3 units: user words only through the ranked lists", u"hel", false, true},
      {"4 units: the record lists them too", u"helz", true, true},
      {"1 unit: the user dictionary is not asked", u"h", false, false},
  };
  for (const Case& c : cases) {
    ResultIdRecord out;
    EXPECT_EQ(complete(c.text, &out), kResultSuccess) << c.name;
    // The result is success in all three cases, so a caller cannot tell from it whether the record
    // holds user words; the count has to be read.
    EXPECT_EQ(out.count != 0, c.inRecord) << c.name;
    EXPECT_EQ(rankedUserWords() != 0, c.userRanked) << c.name;
  }
}

TEST_F(CompletionsTest, DisabledDictionariesAndJapanese) {
  ResultIdRecord out;
  // Restricting English takes it out of the error-tolerant query. No user word begins with hous,
  // so nothing is left to find, and the English list must stay empty.
  manager_.stateTable()->setAndClear(kEnglish, kStateRestricted, 0);
  ASSERT_EQ(complete(u"hous", &out), kResultNotFound);  // no user word, English not asked
  EXPECT_TRUE(lists_[kEnglish - 1].empty());
  // The same text under the same restriction still finds English words here: naming the language
  // in this query is enough, whatever the state table says.
  EXPECT_EQ(manager_.collectCompletionsForLanguage(u"hous", 4, 0, 0, 0, &ranges_, &out, kEnglish,
                                                   nullptr, nullptr),
            kResultSuccess);
  EXPECT_FALSE(ranges_[kEnglish - 1].empty());
  // Lifts the restriction, so that the checks below fail or pass for their own reasons.
  manager_.stateTable()->reset();

  // Japanese: the user dictionary is never asked.
  ASSERT_EQ(complete(u"helz", &out, 67), kResultNotFound);
  // The same text ranks user words when the language is English, so zero here comes from the
  // language and not from a lack of matches.
  EXPECT_EQ(rankedUserWords(), 0u);
  // No input matrix.
  uint8_t state = 0;
  EXPECT_EQ(manager_.collectCompletions(u"helz", 4, 0, nullptr, 0, kEnglish, &lists_, &second_,
                                        &out, &whole_, &completions_, &state, 1, 0),
            kResultMissingObject);
}

// The two calls pass different flags, yet an empty text gives kResultNotFound with both. The
// matrix is present each time, so this is not the missing-object answer.
TEST_F(CompletionsTest, EmptyTextThatSearchedNothingIsNotFound) {
  ResultIdRecord out;
  uint8_t state = 0;
  EXPECT_EQ(manager_.collectCompletions(u"", 0, 0, matrix_.get(), 1, kEnglish, &lists_, &second_,
                                        &out, &whole_, &completions_, &state, 0, 0),
            kResultNotFound);
  EXPECT_EQ(manager_.collectCompletions(u"", 0, 0, matrix_.get(), 0, kEnglish, &lists_, &second_,
                                        &out, &whole_, &completions_, &state, 1, 0),
            kResultNotFound);
}

TEST_F(CompletionsTest, CompletionsForALanguageReuseTheResultBuffer) {
  ResultIdRecord first;
  ASSERT_EQ(manager_.collectCompletionsForLanguage(u"helz", 4, 0, 0, 0, &ranges_, &first, kEnglish,
                                                   nullptr, nullptr),
            kResultSuccess);
  EXPECT_EQ(first.count, 2u);
  // The record does not own its ids. They lie in a buffer that the manager keeps and fills again
  // on the next query.
  const int32_t* buffer = first.ids;
  ResultIdRecord second;
  ASSERT_EQ(manager_.collectCompletionsForLanguage(u"hez", 3, 0, 0, 0, &ranges_, &second, kEnglish,
                                                   nullptr, nullptr),
            kResultSuccess);
  // One id fits where two stood, so the pointer is the same. A caller who needs the ids after
  // another query must copy them first.
  EXPECT_EQ(second.ids, buffer);  // fits: no new buffer
  ASSERT_EQ(second.count, 1u);
  EXPECT_EQ(first.ids[0], second.ids[0]);  // the earlier record shows the new ids
  // An empty text lists no completions, not the whole dictionary.
  EXPECT_EQ(manager_.collectCompletionsForLanguage(u"", 0, 0, 0, 0, &ranges_, &second, kEnglish,
                                                   nullptr, nullptr),
            kResultNotFound);
}

// The exact-match byte tells whether the typed text is itself a word of the language or a user
// word; the user dictionary listed after the language's does not take back the language's word.
TEST_F(CompletionsTest, CompletionsForALanguageReportAnExactWord) {
  // The byte is about the whole typed text, not its completions: helzor is a user word and gives
  // 1, while helz merely begins two user words and gives 0.
  const struct {
    const char16_t* text;
    uint8_t exact;
  } cases[] = {{u"the", 1}, {u"thx", 0}, {u"helzor", 1}, {u"helz", 0}};
  for (const auto& c : cases) {
    const std::u16string text(c.text);
    ResultIdRecord out;
    uint8_t exact = 0;
    // The result is not checked, because this test is about the byte alone.
    manager_.collectCompletionsForLanguage(c.text, text.size(), 0, 1, 1, &ranges_, &out, kEnglish,
                                           &exact, nullptr);
    EXPECT_EQ(exact, c.exact) << std::string(text.begin(), text.end());
  }
}

// A reading's keys extend the text by one key each: the words found are those of the text and one
// of the keys, from the language dictionary and the user's words alike.
TEST_F(CompletionsTest, ReadingCompletionsExtendTheTextByEachKey) {
  // The key list has no length of its own; the zero at its end stops it.
  const int16_t keys[] = {u'l', u'p', 0};
  ResultIdRecord user;
  uint8_t status = 0;
  ASSERT_EQ(manager_.collectReadingCompletions(u"hel", keys, &ranges_, &user, &status),
            kResultSuccess);
  std::vector<std::u16string> prefixes;
  // A range includes its last id, hence the comparison with <= below. Cutting each word to four
  // units leaves the typed hel and one added unit, which is the part the keys decide.
  for (const WordIdRange& range : ranges_[kEnglish - 1]) {
    for (WordId id = range.first; id <= range.last; ++id) {
      const std::u16string word = setup_.word(id);
      // Stops the test if a word is too short to extend the text by a key.
      ASSERT_GE(word.size(), 4u);
      prefixes.push_back(word.substr(0, 4));
    }
  }
  // Checked both ways: each key must have found words, and then no word may lie outside the two
  // expected beginnings. Either check alone would accept a query that drops a key or one that
  // ignores the keys.
  for (const char16_t* prefix : {u"hell", u"help"}) {
    EXPECT_NE(std::find(prefixes.begin(), prefixes.end(), prefix), prefixes.end())
        << "words of hel and each key";
  }
  EXPECT_TRUE(std::all_of(prefixes.begin(), prefixes.end(), [](const std::u16string& p) {
    return p == u"hell" || p == u"help";
  })) << "no word of another key";
  // The user words come back in the record and not in the ranges. None of the three begins with
  // hell or help, so the record is empty although the query succeeded.
  EXPECT_EQ(user.count, 0u);

  // With z as the only key the beginning is helz, which two user words have.
  const int16_t userKey[] = {u'z', 0};
  ASSERT_EQ(manager_.collectReadingCompletions(u"hel", userKey, &ranges_, &user, &status),
            kResultSuccess);
  EXPECT_EQ(user.count, 2u) << "helzor and helzorb";
  // An empty text is reported as not found, a missing key list as a bad argument.
  EXPECT_EQ(manager_.collectReadingCompletions(u"", keys, &ranges_, &user, &status),
            kResultNotFound);
  EXPECT_EQ(manager_.collectReadingCompletions(u"hel", nullptr, &ranges_, &user, &status),
            kResultBadArgument);
}

// A bridge that answers each query with one candidate named after the text it was given.
class FakeBridge final : public CjkBridgeInterface {
 public:
  // The result given here decides how each candidate query ends, so one class serves for found,
  // not found and failure.
  explicit FakeBridge(EngineResult answer) : answer_(answer) {}
  // The operations that these tests do not drive return fixed answers and record nothing in asked.
  EngineResult collectAllWords(CjkWordList*, uint32_t) override { return kResultFalse; }
  void releaseWordList(CjkWordList*) override {}
  uint32_t inputType() const override { return 2; }
  EngineResult predictPhrases(const char16_t*, uint64_t, std::vector<PhraseKeyRecord>*,
                              uint32_t) override {
    return kResultNotFound;
  }
  EngineResult findPhraseId(const char16_t*, uint32_t*, uint32_t*, int32_t*, uint32_t) override {
    return kResultNotFound;
  }
  EngineResult collectCorrectedCompletions(const char16_t* text, uint64_t length, int32_t,
                                           EditDistanceMatrix*, uint8_t,
                                           std::vector<PhraseKeyRecord>* candidates,
                                           std::vector<PhraseKeyRecord>*, RankedList*, RankedList*,
                                           WordCountSource*, uint8_t*) override {
    // The text is built from pointer and length, so what is recorded is exactly what the manager
    // passed, including its letter case.
    return answer(std::u16string(text, length), candidates);
  }
  // The token form of the query ends in the same helper, so Chinese and Japanese questions share
  // one log in the order they were asked.
  EngineResult findPrefixCompletions(KeyedToken* token, std::vector<PhraseKeyRecord>* list, uint8_t,
                                     uint32_t, void*, uint8_t, uint8_t) override {
    return answer(std::u16string(token->textData(), token->textLength()), list);
  }
  EngineResult collectCorrectedPhrases(KeyedToken* token, std::vector<TraceKeyRecord>* list,
                                       uint8_t exactFlag, uint32_t, uint64_t wanted, uint8_t,
                                       uint8_t) override {
    // Records the question before looking at the answer, so a failing bridge still shows that it
    // was asked and with which length and flag.
    asked.push_back(std::u16string(token->textData(), token->textLength()));
    askedFor.push_back({wanted, exactFlag});
    // A record is added on success only; otherwise the caller's list is left as it came.
    if (answer_ == kResultSuccess) list->push_back(TraceKeyRecord{});
    return answer_;
  }

  std::vector<std::u16string> asked;
  // Filled by collectCorrectedPhrases alone, one pair for each question.
  std::vector<std::pair<uint64_t, uint8_t>> askedFor;  // (wanted length, exact flag)

 private:
  EngineResult answer(const std::u16string& text, std::vector<PhraseKeyRecord>* list) {
    asked.push_back(text);
    if (answer_ == kResultSuccess) {
      PhraseKeyRecord record{};
      // The record gets the running number of the question as both ids: the first question answers
      // with 1 to 1, the second with 2 to 2.
      record.firstId = record.lastId = static_cast<uint32_t>(asked.size());
      list->push_back(record);
    }
    return answer_;
  }
  EngineResult answer_;
};

// A small dictionary of the project's writer under the given id; with key rules it is made ready
// for key-sequence searches with the default key map.
class SmallDictionary {
 public:
  SmallDictionary(uint8_t id, const char16_t* language,
                  const std::vector<dictionarytest::Word>& words, bool keyRules) {
    dictionarytest::Source source{dictionarytest::header(id, language), words, {}, {}, {}};
    const dictionarytest::Bytes image = dictionarytest::buildImage(source).bytes;
    // Two ways to open the same image. Without key rules it is simply loaded. With them it goes
    // through the setup that also brings a key map, which the key-sequence tests need.
    if (!keyRules) {
      plain_ = files_.load(image);
      return;
    }
    std::string error;
    // The prefix index and the word counts point at paths that do not exist, and the setup is
    // still expected to open: a small dictionary does without both.
    EXPECT_TRUE(setup_.open(
        {files_.write(image), "/nonexistent/prefix.itn", IME_DEFAULT_DATA_DIR "/keymap_01.vqm",
         "/nonexistent/counts.tsv", files_.dir() / "small.vqn"},
        &error))
        << error;
  }
  // plain_ is set only in the branch without key rules, so it tells which of the two members holds
  // the dictionary.
  CompressedDictionary& dictionary() { return plain_ ? *plain_ : setup_.dictionary(); }

 private:
  // First among the members, so the folder with the dictionary file goes away after both possible
  // owners of the open dictionary.
  dictionarytest::DictionaryFiles files_;
  std::unique_ptr<CompressedDictionary> plain_;
  englishcorrection::Setup setup_;
};

TEST_F(CompletionsTest, ChineseAndJapaneseQueriesGoThroughTheBridge) {
  SmallDictionary taiwan(69, u"chiTW", {{u"ab", 0}, {u"abc", 0}}, false);
  SmallDictionary japanese(67, u"jpnJP", {{u"ka", 0}}, false);
  // A separate manager, so that the English and user dictionaries of the fixture cannot contribute
  // to the answers.
  DictionaryManager manager(nullptr, kDefaultCacheCapacity);
  ASSERT_EQ(manager.addDictionary(&taiwan.dictionary()), kResultSuccess);
  ASSERT_EQ(manager.addDictionary(&japanese.dictionary()), kResultSuccess);
  KeyedToken token;
  // The token is typed in capitals and the Japanese text below as Ka. The log of the bridge must
  // show both in lower case, so the folding happens before the bridge is asked.
  ASSERT_TRUE(token.assign(1, u"AB", 2));
  std::vector<PhraseKeyRecord> candidates[kCjkLanguageCount];
  ResultIdRecord out;
  uint8_t state = 0;
  auto complete = [&](uint8_t language) {
    return manager.collectCompletions(u"Ka", 2, 0, matrix_.get(), 0, language, &lists_, &second_,
                                      &out, &whole_, &completions_, &state, 1, 0);
  };
  // Without a bridge neither query can be answered.
  EXPECT_EQ(manager.collectChineseCompletions(&token, 0, candidates, &out, 69, nullptr, 0, 0),
            kResultMissingObject);
  EXPECT_EQ(complete(67), kResultMissingObject);

  struct Case {
    const char* name;
    EngineResult answer;
    EngineResult result;
    size_t candidates;
  };
  const Case cases[] = {
      {"found", kResultSuccess, kResultSuccess, 1},
      {"nothing found", kResultNotFound, kResultNotFound, 0},
      {"a failure ends the query", kResultOutOfMemory, kResultOutOfMemory, 0},
  };
  for (const Case& c : cases) {
    FakeBridge bridge(c.answer);
    taiwan.dictionary().setCjkBridge(&bridge);
    japanese.dictionary().setCjkBridge(&bridge);
    // The query has to empty this list itself. On success exactly one candidate is expected, not
    // two, and on failure none, so the old record must not survive in either case.
    candidates[1].push_back(PhraseKeyRecord{});  // left from an earlier query
    EXPECT_EQ(manager.collectChineseCompletions(&token, 0, candidates, &out, 69, nullptr, 0, 0),
              c.result)
        << c.name;
    EXPECT_EQ(candidates[1].size(), c.candidates) << c.name;
    // Cleared by the test, because the size check below is to count only what this round's
    // Japanese query added.
    for (auto& list : lists_) list.clear();
    EXPECT_EQ(complete(67), c.result) << c.name;
    EXPECT_EQ(lists_[67 - 1].size(), c.candidates) << c.name;
    // The order matters: the Chinese query ran first. Two entries in all also show that neither
    // query asked its bridge a second time after a miss or a failure.
    EXPECT_EQ(bridge.asked, (std::vector<std::u16string>{u"ab", u"ka"}))
        << c.name << ": each asked once, in lower case";
    EXPECT_EQ(manager.collectChineseCompletions(&token, 0, candidates, &out, 67, nullptr, 0, 0),
              kResultNotFound)
        << c.name << ": Japanese is not Chinese";
    // Still two, so the Chinese query for language 67 was turned away without reaching the
    // Japanese dictionary's bridge.
    EXPECT_EQ(bridge.asked.size(), 2u) << c.name;
    // The bridge is a local of the loop body and the dictionaries keep its address, so it has to
    // be taken off before the round ends.
    taiwan.dictionary().setCjkBridge(nullptr);
    japanese.dictionary().setCjkBridge(nullptr);
  }
  // A token to which nothing was assigned has no text to search for.
  KeyedToken empty;
  EXPECT_EQ(manager.collectChineseCompletions(&empty, 0, candidates, &out, 69, nullptr, 0, 0),
            kResultNotFound);
  // A language without a place among the CJK lists gives -1, which must not be used as an index.
  EXPECT_EQ(cjkLanguageIndex(kEnglish), -1);
}

// The sentence readings of a language: only its own Chinese dictionary is asked, with the wanted
// length and exact flag, and its list of the four is refilled.
TEST_F(CompletionsTest, SentenceKeySequenceRefillsTheLanguagesList) {
  SmallDictionary taiwan(69, u"chiTW", {{u"ab", 0}}, false);
  SmallDictionary simplified(68, u"chiCN", {{u"ab", 0}}, false);
  DictionaryManager manager(nullptr, kDefaultCacheCapacity);
  // Simplified Chinese is registered first, so a lookup that took the first Chinese dictionary
  // instead of the one for language 69 would be noticed.
  ASSERT_EQ(manager.addDictionary(&simplified.dictionary()), kResultSuccess);
  ASSERT_EQ(manager.addDictionary(&taiwan.dictionary()), kResultSuccess);
  KeyedToken token;
  ASSERT_TRUE(token.assign(1, u"ab", 2));
  std::vector<TraceKeyRecord> lists[kCjkLanguageCount];
  // Holds an old entry on purpose, to show that the array is emptied even when the query then
  // fails.
  std::vector<uint32_t> words{7};
  EXPECT_EQ(manager.collectKeySequenceWords(&token, 0, lists, &words, 69, 2, 0, 1),
            kResultDictionaryMissing)
      << "a Chinese dictionary without its bridge";
  EXPECT_TRUE(words.empty()) << "the word array is emptied first";
  // English has no list among the four, which is reported differently from a Chinese dictionary
  // that merely lacks its bridge.
  EXPECT_EQ(manager.collectKeySequenceWords(&token, 0, lists, &words, kEnglish, 2, 0, 1),
            kResultMissingObject)
      << "a language without a list";

  struct Case {
    const char* name;
    EngineResult answer;
    EngineResult result;
    size_t records;
  };
  const Case cases[] = {
      {"found", kResultSuccess, kResultSuccess, 1},
      {"nothing found", kResultNotFound, kResultNotFound, 0},
      {"no key-prefix tables", kResultBadArgument, kResultBadArgument, 0},
  };
  for (const Case& c : cases) {
    FakeBridge bridge(c.answer);
    // This bridge would answer with success, so a question sent to the wrong dictionary could not
    // go unnoticed: it would be logged.
    FakeBridge other(kResultSuccess);
    taiwan.dictionary().setCjkBridge(&bridge);
    simplified.dictionary().setCjkBridge(&other);
    // Three old records stand at the place of language 69. After success the list must hold one
    // record and not four; after either failure it must be empty.
    lists[1].assign(3, TraceKeyRecord{});  // left from an earlier lookup
    lists[0].clear();
    EXPECT_EQ(manager.collectKeySequenceWords(&token, 0, lists, &words, 69, 5, 1, 1), c.result)
        << c.name;
    EXPECT_EQ(lists[1].size(), c.records) << c.name;
    EXPECT_TRUE(lists[0].empty()) << c.name << ": another language's list stays";
    EXPECT_TRUE(other.asked.empty()) << c.name;
    // The wanted length 5 and the exact flag 1 of the call must reach the bridge unchanged, and
    // only once.
    EXPECT_EQ(bridge.askedFor, (std::vector<std::pair<uint64_t, uint8_t>>{{5, 1}})) << c.name;
    // Both bridges end with this round of the loop, so both dictionaries have to let go of them
    // here.
    taiwan.dictionary().setCjkBridge(nullptr);
    simplified.dictionary().setCjkBridge(nullptr);
  }
}

TEST_F(CompletionsTest, KeySequenceWordsOfAUserDictionaryWithItsKeyIndex) {
  // The setup has given the user dictionary the key map by setKeyMap only. Attaching it is the
  // extra step that this test takes before searching the user words by key sequence.
  ASSERT_EQ(user_->attachKeyMap(&setup_.keyMap()), kResultSuccess);
  struct Case {
    const char* name;
    const char16_t* typed;
    uint8_t completionsAllowed;
    std::vector<std::u16string> userWords;
  };
  // The flag decides whether longer words count: helz with completions finds two words, helzor
  // without them finds itself but not helzorb. Capitals find the word in lower case, as both use
  // the same keys.
  const Case cases[] = {
      {"completions of the typed keys", u"helz", 1, {u"helzor", u"helzorb"}},
      {"whole words only", u"helzor", 0, {u"helzor"}},
      {"typed in capitals", u"HEZZ", 0, {u"hezz"}},
      {"no user word", u"qqqq", 1, {}},
  };
  for (const Case& c : cases) {
    KeyedToken token;
    ASSERT_TRUE(token.assign(1, c.typed, std::u16string(c.typed).size()));
    ResultIdRecord out;
    const EngineResult result =
        manager_.collectKeySequenceWords(&token, c.completionsAllowed, 0, {}, &ranges_, &out, 0);
    // Both results are accepted, since they also depend on what the English dictionary has for
    // these keys. The check on the words below is what decides the case.
    ASSERT_TRUE(result == kResultSuccess || result == kResultNotFound) << c.name << " " << result;
    std::vector<std::u16string> words;
    // The record carries user words only, which is why each id can be read back from user_. The
    // finds of the language dictionary go to ranges_.
    for (uint64_t i = 0; i < out.count; ++i) {
      char16_t text[kWordBufferUnits] = {};
      uint8_t attribute = 0;
      ASSERT_EQ(user_->getWord(static_cast<WordId>(out.ids[i]), text, &attribute), kResultSuccess);
      words.push_back(text);
    }
    EXPECT_EQ(words, c.userWords) << c.name;
  }
}

TEST_F(CompletionsTest, OneLetterElisionStemIsLookedUpOnlyForATwoUnitToken) {
  constexpr uint8_t kFrench = 5;
  // Opened with key rules, as the key-sequence search needs them. The word l' is the elided form
  // that the stem l leads to; la and lac share its first letter without being elided forms.
  SmallDictionary french(kFrench, u"fraFR", {{u"l'", 0x10}, {u"la", 0}, {u"lac", 0}}, true);
  DictionaryManager manager(nullptr, kDefaultCacheCapacity);
  ASSERT_EQ(manager.addDictionary(&french.dictionary()), kResultSuccess);
  WordId elided = 0;
  // The id is looked up and not assumed, so the test does not depend on where the writer places
  // the word.
  ASSERT_EQ(french.dictionary().lookupWord(u"l'", 2, &elided), kResultSuccess);
  struct Case {
    const char* name;
    const char16_t* typed;
    uint8_t completionsAllowed;
    bool stemListed;
  };
  // With completions off, the one-letter stem counts only when the token is exactly two units
  // long, the stem and one more: lx lists it, while l and lxy do not. With completions on, lxy
  // lists it as well.
  const Case cases[] = {
      {"two units", u"lx", 0, true},
      {"three units", u"lxy", 0, false},
      {"one unit", u"l", 0, false},
      {"three units with completions", u"lxy", 1, true},
  };
  for (const Case& c : cases) {
    KeyedToken token;
    ASSERT_TRUE(token.assign(1, c.typed, std::u16string(c.typed).size()));
    ResultIdRecord out;
    EXPECT_EQ(
        manager.collectKeySequenceWords(&token, c.completionsAllowed, 0, {u"l"}, &ranges_, &out, 0),
        kResultSuccess)
        << c.name;
    const std::vector<WordIdRange>& list = ranges_[kFrench - 1];
    // The stem's form must stand as a range of its own, from the id to the same id. A wider range
    // that happens to contain the word, such as one for all words on l, would not count.
    const bool listed = std::any_of(list.begin(), list.end(), [&](const WordIdRange& range) {
      return range.first == elided && range.last == elided;
    });
    EXPECT_EQ(listed, c.stemListed) << c.name;
  }
}

TEST_F(CompletionsTest, ElisionStemsEndInSuccess) {
  // After the stems the query answers 1, whether a stem form was found or not; a stem of 255
  // units or more is passed over.
  const std::u16string longStem(300, u'l');
  // A second manager with English alone, so the user words cannot be the reason for a successful
  // result.
  DictionaryManager english(nullptr, kDefaultCacheCapacity);
  ASSERT_EQ(english.addDictionary(&setup_.dictionary()), kResultSuccess);
  // The two lengths fall on either side of the rule for one-letter stems: the stem form is looked
  // up for lx and not for lxy, and the query ends in success both times.
  for (const std::u16string& typed : {std::u16string(u"lx"), std::u16string(u"lxy")}) {
    KeyedToken token;
    ASSERT_TRUE(token.assign(1, typed.c_str(), typed.size()));
    ResultIdRecord out;
    // The second stem has 300 units, beyond the 254 a word may have. It must be skipped without
    // turning the result of the whole query into an error.
    EXPECT_EQ(english.collectKeySequenceWords(&token, 0, 0, {u"l", longStem}, &ranges_, &out, 0),
              kResultSuccess);
  }
}

}  // namespace
