// The searches that complete the user's typing: by prefix, by typed keys, and error-tolerant
// with the edit-distance matrix, whose remembered input answers as a search without it.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "EditDistanceMatrix.h"
#include "RankedList.h"
#include "UserDictionaryFixtures.h"
#include "input/KeyMapIndex.h"
#include "input/KeyedToken.h"
#include "support/KeyMapFiles.h"

namespace usertest {
namespace {

// Lets unique_ptr release the matrix through its own destroy function, which takes the address of
// a pointer; here that is the local parameter.
struct MatrixDeleter {
  void operator()(EditDistanceMatrix* matrix) const { EditDistanceMatrix::destroy(&matrix); }
};

// Every user word counts 1.
class UnitCounts : public WordCountSource {
 public:
  EngineResult getWordCount(WordId, uint32_t* count) override {
    *count = 1;
    return kResultSuccess;
  }
};

const char16_t* const kRows[] = {u"qwertyuiop", u"asdfghjkl", u"zxcvbnm"};

// Fixture for the completing searches. SetUp builds a three-row keyboard and an edit-distance
// matrix that uses it, load makes a dictionary from word lists, and the helpers run one search
// each and return texts, so that tests compare words and not ids.
class CompletionTest : public testing::Test {
 protected:
  void SetUp() override {
    std::vector<keymapfiles::Key> keys;
    int32_t id = 1;
    for (uint8_t row = 0; row < 3; ++row) {
      for (uint8_t column = 0; kRows[row][column] != 0; ++column) {
        keys.push_back({id++, row, column, std::u16string(1, kRows[row][column])});
      }
    }
    const std::string path = keymapfiles::writeKeyMapFile(files_.dir(), "keys.vqm", 1, keys);
    ASSERT_TRUE(keyMap_.load(path.c_str(), KeyMap::kLoadFull));
    ASSERT_EQ(keyMap_.buildIndexes(nullptr), kResultSuccess);
    EditDistanceMatrix* matrix = nullptr;
    ASSERT_EQ(EditDistanceMatrix::create(&matrix), kResultSuccess);
    matrix_.reset(matrix);
    matrix_->setKeyMap(&keyMap_);
  }

  // Ids follow the order of the lists, from 1 for the first set and from kUserWordFirstSecondSetId
  // for the second. A word without a flag entry gets 0x02. With rows set, e gets é as an
  // alternative. The key map is attached here because each load replaces the dictionary.
  void load(const std::vector<std::u16string>& words, std::vector<uint8_t> flags = {},
            std::vector<std::u16string> second = {}, bool rows = false) {
    Contents contents;
    if (rows) contents.rows = {{u'e', u"\u00E9"}};
    uint32_t id = 1;
    for (size_t i = 0; i < words.size(); ++i) {
      contents.first.push_back(
          {.id = id++, .text = words[i], .flags = i < flags.size() ? flags[i] : uint8_t{0x02}});
    }
    uint32_t secondId = kUserWordFirstSecondSetId;
    for (const std::u16string& word : second)
      contents.second.push_back({.id = secondId++, .text = word});
    contents.lastWordId = id - 1;
    contents.lastSecondWordId = secondId - 1;
    d_ = files_.load(contents);
    ASSERT_EQ(d_->attachKeyMap(&keyMap_), kResultSuccess);
  }

  // The set drops order and duplicates, so prefix checks the order of the ids, and byKeys their
  // uniqueness, before converting them.
  std::set<std::u16string> textsOf(const std::vector<uint32_t>& ids) {
    std::set<std::u16string> out;
    for (const uint32_t id : ids) out.insert(wordText(*d_, id));
    return out;
  }

  std::set<std::u16string> prefix(const std::u16string& typed, uint8_t variant = 0,
                                  uint8_t* exact = nullptr) {
    std::vector<uint32_t> list;
    d_->findWordsByPrefix(typed.c_str(), typed.size(), &list, 1, variant, 0, exact, 0);
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
    return textsOf(list);
  }

  std::set<std::u16string> byKeys(const std::u16string& typed, bool keyTyped, uint8_t completions) {
    KeyedToken token;
    ByteArray attributes;
    // One attribute per unit tells the search whether the unit stands for its key (1) or for the
    // typed character (0).
    for (size_t i = 0; i < typed.size(); ++i) attributes.append(keyTyped ? 0x01 : 0x00);
    EXPECT_TRUE(token.assignTail(kTokenComposition, WideString(typed.c_str()), 0, attributes, 0,
                                 KeyRecordPtrVector(typed.size(), nullptr), 0));
    std::vector<uint32_t> list;
    d_->findByKeySequence(&token, &list, completions, 0, 0);
    EXPECT_EQ(std::set<uint32_t>(list.begin(), list.end()).size(), list.size());
    return textsOf(list);
  }

  // Both ranked lists as (word, cost), whole words first.
  std::vector<std::pair<std::u16string, uint64_t>> correct(const std::u16string& typed,
                                                           EngineResult* result = nullptr) {
    RankedList whole;
    RankedList completions;
    whole.create(200);
    completions.create(200);
    std::vector<uint32_t> list;
    const EngineResult r = d_->findCorrections(typed.c_str(), typed.size(), 0, matrix_.get(), 0,
                                               &list, &whole, &completions, &counts_, 0);
    if (result != nullptr) *result = r;
    std::vector<std::pair<std::u16string, uint64_t>> out;
    for (const RankedList* ranked : {&whole, &completions}) {
      // The walk is bounded by the count and does not look for a null next. The cost is taken
      // along so that callers can compare the ranking as well as the words.
      const RankedListNode* node = ranked->head;
      for (uint16_t i = 0; i < ranked->count; ++i, node = node->next) {
        out.emplace_back(wordText(*d_, static_cast<WordId>(node->item)), node->primaryKey);
      }
    }
    return out;
  }

  // Members are destroyed from the last to the first, so the dictionary goes before the counts,
  // the matrix and the key map whose addresses it was given.
  UserFiles files_;
  KeyMapIndex keyMap_;
  std::unique_ptr<EditDistanceMatrix, MatrixDeleter> matrix_;
  UnitCounts counts_;
  std::unique_ptr<UserDictionary> d_;
};

TEST_F(CompletionTest, PrefixSearch) {
  load({u"hello", u"help", u"helm", u"world"},
       {kUserWordAllLower, kUserWordAllLower, kUserWordInitialCap, kUserWordAllLower});
  EXPECT_EQ(prefix(u"hel"), (std::set<std::u16string>{u"hello", u"help", u"helm"}));
  uint8_t exact = 0;
  // An all-lower exact word is not appended but reported; with the variant it is both.
  EXPECT_EQ(prefix(u"hello", 0, &exact), (std::set<std::u16string>{}));
  EXPECT_EQ(exact, 1);
  // Cleared before the next search, so a 1 left from the previous one cannot pass for a new
  // report.
  exact = 0;
  EXPECT_EQ(prefix(u"hello", 1, &exact), (std::set<std::u16string>{u"hello"}));
  EXPECT_EQ(exact, 1);
  exact = 0;
  // helm is flagged with an initial capital, so typing it in lower case lists the word but does
  // not report it as exact.
  EXPECT_EQ(prefix(u"helm", 0, &exact), (std::set<std::u16string>{u"helm"}));
  EXPECT_EQ(exact, 0);
  EXPECT_EQ(prefix(u"x"), (std::set<std::u16string>{}));

  // Switched off, both searches still succeed but append nothing.
  d_->setCompletionEnabled(0);
  std::vector<uint32_t> list;
  EXPECT_EQ(d_->findWordsByPrefix(u"hel", 3, &list, 1, 0, 0, nullptr, 0), kResultSuccess);
  EXPECT_EQ(d_->findCompletions(u"hel", &list, 1, 0, 0, nullptr, 0), kResultSuccess);
  EXPECT_TRUE(list.empty());
}

TEST_F(CompletionTest, NavigationWordsAndSpellingVariants) {
  load({u"eclair", u"\u00E9cole"}, {}, {u"echo"}, true);
  WordId id = 0;
  // ecru is added in navigation mode: it is the sole answer while the mode is on and is missing
  // once the mode is off.
  d_->setNavigationMode(1);
  ASSERT_EQ(d_->addWordText(u"ecru", &id, 0), kResultSuccess);
  EXPECT_EQ(prefix(u"ec"), (std::set<std::u16string>{u"ecru"}));
  d_->setNavigationMode(0);
  // The typed e stands for itself and for é; the second set where the first has no such word.
  EXPECT_EQ(prefix(u"ec"), (std::set<std::u16string>{u"eclair", u"\u00E9cole"}));
  EXPECT_EQ(prefix(u"ech"), (std::set<std::u16string>{u"echo"}));
}

TEST_F(CompletionTest, KoreanFallBacks) {
  // Rows make the variant search run; the Korean searches follow when it finds nothing.
  load({u"\u3131\u314F\u3134", u"\u3131\u314F\u3134\u314F", u"\u3131\u3153"},
       {kUserWordJamo, kUserWordJamo, kUserWordJamo}, {}, true);
  d_->setKoreanSearch(1);
  EXPECT_FALSE(prefix(u"\u3131\u318D").empty());
  // Initial consonants: only the word of two syllables.
  EXPECT_EQ(prefix(u"\u3131\u3134"), (std::set<std::u16string>{u"\uAC00\uB098"}));
  d_->setKoreanSearch(0);
  EXPECT_TRUE(prefix(u"\u3131\u3134").empty());
}

TEST_F(CompletionTest, KeySequenceSearch) {
  load({u"ab", u"abc", u"ax", u"\u00E9t", u"sz"}, {}, {}, true);
  // Without completions only words of the typed length match, so abc needs the flag. The typed e
  // reaches é through the row loaded with the words, and q finds nothing since no word begins with
  // it.
  struct Case {
    const char* name;
    std::u16string typed;
    bool keyTyped;
    uint8_t completions;
    std::set<std::u16string> words;
  } cases[] = {
      {"typed characters, exact length", u"ab", false, 0, {u"ab"}},
      {"typed characters with completions", u"ab", false, 1, {u"ab", u"abc"}},
      {"an alternative of the typed character", u"et", false, 0, {u"\u00E9t"}},
      {"keys stand for their characters", u"ab", true, 1, {u"ab", u"abc"}},
      {"nothing on the key", u"q", false, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(byKeys(c.typed, c.keyTyped, c.completions), c.words);
  }
}

TEST_F(CompletionTest, CorrectionsRankWholeWordsAndCompletions) {
  load({u"hello", u"help", u"jello", u"world"});
  EngineResult result = 0;
  // hrllo is one substitution away from hello, while world differs too much to be listed.
  const auto found = correct(u"hrllo", &result);
  EXPECT_EQ(result, kResultSuccess);
  std::set<std::u16string> words;
  for (const auto& [word, cost] : found) words.insert(word);
  EXPECT_TRUE(words.count(u"hello"));
  EXPECT_FALSE(words.count(u"world"));
  // One and two keys rank every word that begins like them.
  const auto one = correct(u"h");
  EXPECT_FALSE(one.empty());
  d_->setCompletionEnabled(0);
  EXPECT_TRUE(correct(u"hel").empty());
}

// Over many words and random keys, each keystroke's search answers as one that starts afresh.
TEST_F(CompletionTest, TheRememberedInputAnswersAsASearchWithoutIt) {
  // The fixed seed gives the same words and keys on each run.
  std::mt19937 random(28);
  const std::u16string letters = u"qwertyuiopasdfghjklzxcvbnm";
  std::set<std::u16string> unique;
  while (unique.size() < 10000) {
    std::u16string word;
    const size_t length = 2 + random() % 7;
    for (size_t i = 0; i < length; ++i) word += letters[random() % 9];  // a few keys, many overlaps
    unique.insert(word);
  }
  load({unique.begin(), unique.end()});
  for (int sequence = 0; sequence < 12; ++sequence) {
    std::u16string typed;
    for (int key = 0; key < 7; ++key) {
      typed += letters[random() % 9];
      SCOPED_TRACE(std::string(typed.begin(), typed.end()));
      const auto cached = correct(typed);
      // The search above could use what was remembered from earlier keys; dropping it for both
      // sets makes the next search start from nothing. The two must agree in words, costs and
      // order. From the second sequence on, the first key also follows a longer, unrelated input.
      d_->resetCorrectionCache(kUserFirstSetMask | kUserSecondSetMask);
      const auto fresh = correct(typed);
      ASSERT_EQ(cached, fresh);
    }
  }
}

}  // namespace
}  // namespace usertest
