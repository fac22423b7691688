// Next-phrase prediction of the Japanese converter over the small data set: the phrase keys that
// continue the reading of the committed words offer the words that follow them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JapaneseConverterFixtures.h"
#include "WordId.h"
#include "engine/cjk/JapaneseConverter.h"
#include "engine/input/session/SessionRecords.h"

namespace {

using japanesetest::DataSet;

// gtest builds a new fixture object for each test, so no lookup or list carries over between them.
// The helpers translate readable text into the ids the converter works with: keyOf for phrase
// keys, wordId for history entries.
class JapanesePrediction : public testing::Test {
 protected:
  // A failed load is fatal here, and gtest then skips the test body, so the bodies may take a
  // loaded converter for granted.
  void SetUp() override { ASSERT_EQ(data_.load(converter_, kInputTypeJapanese), kResultSuccess); }

  // Checks which trie the reading was found in and returns its key id, made unsigned because key
  // lists hold uint64_t. EXPECT is used since the ASSERT macros need a function that returns void.
  uint64_t keyOf(const std::u16string& reading, int32_t trieNumber) {
    uint8_t flag = 0;
    int64_t id = -1;
    int32_t number = -1;
    EXPECT_EQ(converter_.lookupPhrase(reading.data(), reading.size(), &flag, &id, &number), 1);
    EXPECT_EQ(number, trieNumber);
    return static_cast<uint64_t>(id);
  }

  // A history entry combines the word's dictionary index with its language. The committed word
  // itself is passed to buildPhraseCandidates as the bare index, so the two must not be swapped.
  uint32_t wordId(const std::u16string& word) {
    return makeWordId(data_.indexOf(word), kLanguageJapanese);
  }

  std::vector<std::u16string> texts(const WordCandidateList& list) {
    return japanesetest::texts(data_, list);
  }

  // Declared before the converter, so it is destroyed after it.
  DataSet data_;
  JapaneseConverter converter_;
};

TEST_F(JapanesePrediction, CommittedWordsAreContinuedFromThePhraseKeys) {
  struct Case {
    const char* what;
    std::u16string key;  // the reading the last committed word was read under
    int32_t trieNumber;
    std::u16string word;  // the last committed word: one of the key's words
    std::vector<std::u16string> history;
    uint32_t checkHistory;
    EngineResult result;
    std::vector<std::u16string> next, longer;
  };
  // The trie number equals the number of words in the phrase: 東京 alone is found in 1, 東京 with 都 in
  // 2. A history that does not match still gives kResultSuccess with empty lists, while a key that
  // nothing continues gives kResultNotFound. The same 島 history offers 都 once checkHistory is 0.
  const Case cases[] = {
      {"one word", u"とうきょう", 1, u"東京", {u"東京"}, 1, kResultSuccess, {u"都"}, {}},
      {"two words", u"とうきょうと", 2, u"都", {u"東京", u"都"}, 1, kResultSuccess, {u"地"}, {}},
      {"a history the phrase does not start with",
       u"とうきょう",
       1,
       u"東京",
       {u"島"},
       1,
       kResultSuccess,
       {},
       {}},
      {"the history unchecked", u"とうきょう", 1, u"東京", {u"島"}, 0, kResultSuccess, {u"都"}, {}},
      {"a reading no phrase continues",
       u"きょう",
       1,
       u"今日",
       {u"今日"},
       1,
       kResultNotFound,
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint64_t> keys = {keyOf(c.key, c.trieNumber)};
    std::vector<uint32_t> history;
    for (const std::u16string& word : c.history) history.push_back(wordId(word));
    InputRecord record;
    // The history goes in as a bare pointer, so this count is what tells the converter its length.
    record.contextWordCount = history.size();
    WordCandidateList next, longer;
    EXPECT_EQ(
        converter_.buildPhraseCandidates(&keys, history.data(), &record, &next, &longer,
                                         data_.indexOf(c.word), kLanguageJapanese, c.checkHistory),
        c.result);
    EXPECT_EQ(texts(next), c.next);
    EXPECT_EQ(texts(longer), c.longer);
    for (const WordCandidate& candidate : next) {
      EXPECT_EQ(candidate.dictionaryId, kLanguageJapanese);
      EXPECT_EQ(candidate.unitCount, 1);
    }
  }
}

TEST_F(JapanesePrediction, RefusesWhatItCannotServe) {
  const std::vector<uint64_t> keys = {keyOf(u"とうきょう", 1)};
  const uint32_t history[] = {wordId(u"東京")};
  WordCandidateList next, longer;
  // A leftover candidate is put in first; otherwise an empty list after the refusal would prove
  // nothing.
  next.append(WordCandidate{});
  InputRecord record;
  // The history array holds a single id, so a count of 20 has to be refused before the history is
  // read.
  for (uint64_t count : {0u, 20u}) {
    record.contextWordCount = count;
    EXPECT_EQ(converter_.buildPhraseCandidates(&keys, history, &record, &next, &longer, 0,
                                               kLanguageJapanese, 1),
              kResultNotServed);
    EXPECT_TRUE(next.empty()) << "the lists are emptied first";
  }
  EXPECT_EQ(converter_.buildPhraseCandidates(&keys, history, nullptr, &next, &longer, 0,
                                             kLanguageJapanese, 1),
            kResultNotServed);
  // A key id the trie does not have ends the loop with its lookup's answer: nothing found.
  record.contextWordCount = 1;
  const std::vector<uint64_t> missing = {0xFFFFFFFFFFFFFFFFull};
  EXPECT_EQ(converter_.buildPhraseCandidates(&missing, history, &record, &next, &longer, 0,
                                             kLanguageJapanese, 1),
            kResultNotFound);
}

TEST_F(JapanesePrediction, KeyTextForACodeCountsAWordTheKeyDoesNotHold) {
  struct Case {
    const char* what;
    std::u16string word;
    uint64_t counter;
  };
  const uint64_t key = keyOf(u"きょう", 1);
  // The counter is both input and output. It starts at 1: 今日 belongs to きょう and leaves it at 1, 東京
  // does not and raises it to 2.
  for (const Case& c : {Case{"one of its words", u"今日", 1}, Case{"another word", u"東京", 2}}) {
    SCOPED_TRACE(c.what);
    char16_t text[kPhraseTextCapacity] = {};
    uint64_t length = 0;
    uint64_t counter = 1;
    ASSERT_EQ(converter_.keyTextForCode(static_cast<int64_t>(key), 0, 0, text, kPhraseTextCapacity,
                                        &length, data_.indexOf(c.word), &counter),
              kResultSuccess);
    EXPECT_EQ(std::u16string(text, length), u"きょう");
    EXPECT_EQ(counter, c.counter);
  }
  // From the trie: the counter becomes the word count of the key's entry.
  const uint64_t phrase = keyOf(u"とうきょうとち", 3);
  char16_t text[kPhraseTextCapacity] = {};
  uint64_t length = 0;
  // Starts at 2 so that the 3 expected below cannot be a leftover. The phrase was found in trie
  // number 3 and is addressed here as 2, so this argument counts from 0.
  uint64_t counter = 2;
  ASSERT_EQ(converter_.keyTextForCode(static_cast<int64_t>(phrase), 1, 2, text, kPhraseTextCapacity,
                                      &length, 0, &counter),
            kResultSuccess);
  EXPECT_EQ(counter, 3u);
  EXPECT_EQ(converter_.keyTextForCode(-1, 1, 2, text, kPhraseTextCapacity, &length, 0, &counter),
            kResultNotFound);
  EXPECT_EQ(converter_.keyTextForCode(0, 1, 5, text, kPhraseTextCapacity, &length, 0, &counter),
            kResultNotInitialised);
}

// The key text may count one committed word more than the history holds; rows are then never
// compared past the history's end.
TEST(JapanesePredictionHistory, AWordCountBeyondTheHistoryMatchesNothing) {
  DataSet data;
  data.writeKana({{"きょう", {u"今日"}, 10}, {"きょうとう", {u"今日", u"島", u"都"}, 5}});
  JapaneseConverter converter;
  ASSERT_EQ(data.load(converter, kInputTypeJapanese), kResultSuccess);
  uint8_t flag = 0;
  int64_t key = -1;
  ASSERT_EQ(converter.lookupPhrase(u"きょう", 3, &flag, &key, nullptr), 1);
  const std::vector<uint64_t> keys = {static_cast<uint64_t>(key)};
  // 京 is not a word of きょう, so by the rule of the key text test the word count becomes 2 while the
  // history holds one id.
  const std::vector<uint32_t> history = {makeWordId(data.indexOf(u"京"), kLanguageJapanese)};
  InputRecord record;
  record.contextWordCount = 1;
  WordCandidateList next, longer;
  EXPECT_EQ(converter.buildPhraseCandidates(&keys, history.data(), &record, &next, &longer,
                                            data.indexOf(u"京"), kLanguageJapanese, 1),
            kResultSuccess);
  EXPECT_TRUE(next.empty());
  EXPECT_TRUE(longer.empty());
}

}  // namespace
