// The narrower requests of the prediction core over a real user dictionary and its caches: word
// pairs kept as associations, the first association, the association dictionary's word list, the
// texts before a token and the emoji replacement.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "LearningFixture.h"

namespace {

class ContextWordsTest : public learningtest::LearningFixture {
 protected:
  ~ContextWordsTest() override {
    for (SuggestionEntry* entry : output_) delete entry;
  }
  std::vector<WordAssociation> associationsOf(const char16_t* word) {
    std::vector<WordAssociation> list;
    if (id(word) != 0) core_.words().collectAssociations(id(word), &list);
    return list;
  }

  SuggestionEntryList output_;
};

// Associations are told apart by the entry index of their text, so the texts are known words.
TEST_F(ContextWordsTest, WordPairsAreKeptOnceWithRisingUseCounts) {
  WordId id = 0;
  ASSERT_EQ(user_->addWordText(u"cup", &id, 0), kResultSuccess);
  ASSERT_EQ(user_->addWordText(u"bean", &id, 0), kResultSuccess);
  ASSERT_EQ(core_.learnWordPair(u"coffee", u"cup"), kResultSuccess);
  ASSERT_EQ(core_.learnWordPair(u"coffee", u"cup"), kResultSuccess);
  std::vector<WordAssociation> list = associationsOf(u"coffee");
  ASSERT_EQ(list.size(), 1u) << "the same pair is kept once";
  const int16_t first = list[0].useCount;
  ASSERT_EQ(core_.learnWordPair(u"coffee", u"bean"), kResultSuccess);
  list = associationsOf(u"coffee");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].useCount, first + 1) << "one use above the most used association";
  EXPECT_EQ(core_.learnWordPair(nullptr, u"x"), kResultMissingObject);
}

TEST_F(ContextWordsTest, TheFirstAssociationOnlyWhileTheSwitchIsOn) {
  ASSERT_EQ(core_.learnWordPair(u"tea", u"pot"), kResultSuccess);
  WordId tea = 0;
  ASSERT_EQ(user_->findWord(u"tea", &tea), kResultSuccess);
  WordId out = 77;
  char16_t text[kWordTextUnits] = {};
  EXPECT_EQ(core_.firstAssociation(tea, &out, text), kResultSuccess);
  EXPECT_EQ(out, 0u) << "the switch is off";
  EXPECT_EQ(text[0], 0);
  core_.requestState().associationSwitch = 1;
  EXPECT_EQ(core_.firstAssociation(tea, &out, text), kResultNotFound)
      << "the associated text is no word of any dictionary";
  EXPECT_EQ(std::u16string(text), u"pot");
}

TEST_F(ContextWordsTest, NoWordsOfTheAssociationDictionaryLeaveTheListEmpty) {
  ASSERT_EQ(core_.createCandidateTables(), kResultSuccess);
  WordListRequest request;
  request.candidates = &output_;
  EXPECT_EQ(core_.fillWordList(&request), kResultFalse);
  EXPECT_TRUE(output_.empty());
  EXPECT_EQ(core_.fillWordList(nullptr), kResultMissingObject);
}

// The association dictionary's caches give no best words of their own, so the list is filled
// here as they would fill it.
TEST_F(ContextWordsTest, TheWordListHoldsTheWordsUsedMoreThanOnceBestFirst) {
  ASSERT_EQ(core_.createCandidateTables(), kResultSuccess);
  BestNList& best = core_.bestWords();
  best.reset(0);
  for (auto [word, score] : {std::pair{u"ea", 3u}, std::pair{u"eb", 1u}, std::pair{u"ec", 2u}}) {
    WordId id = 0;
    ASSERT_EQ(english_->findWord(word, &id), kResultSuccess);
    best.insert(id, score, 0);
  }
  WordListRequest request;
  request.candidates = &output_;
  ASSERT_EQ(core_.appendBestWords(&request, kResultSuccess), kResultSuccess);
  std::vector<std::u16string> texts;
  for (const SuggestionEntry* entry : output_)
    texts.emplace_back(entry->text.data(), entry->text.length());
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"ea", u"ec"})) << "eb was used once";
}

TEST_F(ContextWordsTest, ContextWordsAndTheEmojiReplacement) {
  chain({{1, u"big"}, {2, u" "}, {9, u"\u2764"}});
  ContextWordList words;
  ASSERT_EQ(core_.collectContextWords(nodes_[2].get(), &words, 0), kResultSuccess);
  EXPECT_TRUE(words.words.empty()) << "an emoji run gives no context words";
  ASSERT_EQ(core_.collectContextWords(nodes_[0].get(), &words, 0), kResultSuccess);
  ASSERT_EQ(words.words.size(), 1u);
  EXPECT_EQ(std::u16string(words.words[0].data(), words.words[0].length()), u"big");

  WordId love = 0;
  ASSERT_EQ(user_->addWordText(u"love", &love, 0), kResultSuccess);
  ASSERT_EQ(manager_->setReplacementText(WideString(u"\u2764"), WideString(u"love")),
            kResultSuccess);
  ASSERT_EQ(core_.replaceEmojiToken(nodes_[2].get(), 0), kResultSuccess);
  EXPECT_EQ(nodes_[2]->kind(), kTokenWord) << "the emoji run became a word";
  EXPECT_EQ(nodes_[2]->embedded().wordId(), love);
}

}  // namespace

// Candidate records of the association helpers, over the user words coffee and tea with their
// associations (each later pair one use above the word's earlier ones).
class AssociationRecordsTest : public ContextWordsTest {
 protected:
  AssociationRecordsTest() {
    WordId id = 0;
    for (const char16_t* word : {u"cup", u"bean", u"pot", u"coffee", u"tea"})
      EXPECT_EQ(user_->addWordText(word, &id, 0), kResultSuccess);
    for (auto [first, second] : {std::pair{u"coffee", u"cup"}, std::pair{u"coffee", u"bean"},
                                 std::pair{u"tea", u"pot"}, std::pair{u"tea", u"cup"}}) {
      EXPECT_EQ(core_.learnWordPair(first, second), kResultSuccess);
    }
  }
  // Records of the words (a user word's WordId, or none), with their texts.
  RankedSuggestion** records(const std::vector<const char16_t*>& words) {
    owned_.clear();
    pointers_.clear();
    for (const char16_t* word : words) {
      owned_.push_back(std::make_unique<RankedSuggestion>());
      owned_.back()->word.wordId = id(word);
      EXPECT_TRUE(owned_.back()->word.text.assign(word));
      pointers_.push_back(owned_.back().get());
    }
    return pointers_.data();
  }
  static std::u16string text(const WideString& s) { return {s.data(), s.length()}; }

  std::vector<std::unique_ptr<RankedSuggestion>> owned_;
  std::vector<RankedSuggestion*> pointers_;
};

TEST_F(AssociationRecordsTest, RecordsBecomeTheirWordsAssociationsEachOnce) {
  struct Case {
    uint16_t limit;
    std::vector<std::u16string> texts;
  } cases[] = {{10, {u"bean", u"cup", u"pot"}}, {2, {u"bean", u"cup"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    RankedSuggestion** array = records({u"coffee", u"tea", u"x"});
    array[2]->word.companionId = 5;
    uint16_t count = 2;
    ASSERT_EQ(core_.expandAssociations(array, &count, c.limit), kResultSuccess);
    ASSERT_EQ(count, c.texts.size());
    for (uint16_t i = 0; i < count; ++i) {
      EXPECT_EQ(text(array[i]->word.text), c.texts[i]) << i;
      EXPECT_EQ(array[i]->word.byteA, 1) << "kept inline";
    }
    EXPECT_EQ(array[0]->word.valueA, 2u) << "the use count";
    EXPECT_EQ(array[2]->word.companionId, count > 2 ? -1 : 5) << "a record beyond the old count";
  }
  uint16_t count = 1;
  EXPECT_EQ(core_.expandAssociations(nullptr, &count, 1), kResultBadArgument);
}

TEST_F(AssociationRecordsTest, TheFirstTwoRecordsCarryDifferentAssociations) {
  RankedSuggestion** array = records({u"coffee", u"tea", u"coffee"});
  ASSERT_EQ(core_.attachAssociations(array, 3), kResultSuccess);
  EXPECT_EQ(text(array[0]->word.companionText), u"bean cup");
  EXPECT_EQ(array[0]->word.valueB, 2u);
  EXPECT_EQ(text(array[1]->word.companionText), u"pot") << "cup is the first record's";
  EXPECT_EQ(array[1]->word.valueB, 1u);
  EXPECT_EQ(text(array[2]->word.companionText), u"") << "only the first two";

  array = records({u"coffee", u"tea"});
  array[0]->word.flags = 0x40;
  ASSERT_EQ(core_.attachAssociations(array, 2), kResultSuccess);
  EXPECT_EQ(array[0]->word.valueB, 0u) << "a flagged record carries none";
  EXPECT_EQ(text(array[1]->word.companionText), u"cup pot");

  ASSERT_EQ(core_.joinAssociations(array[0], id(u"tea")), kResultSuccess);
  EXPECT_EQ(text(array[0]->word.companionText), u"cup pot");
  EXPECT_EQ(array[0]->word.valueB, 2u);
  ASSERT_EQ(core_.joinAssociations(array[0], id(u"pot")), kResultSuccess);
  EXPECT_EQ(text(array[0]->word.companionText), u"") << "a word without associations";
  EXPECT_EQ(array[0]->word.valueB, 0u);
}

TEST_F(AssociationRecordsTest, TheTypedTextLeavesTheFirstTwoRecordsWithoutAssociations) {
  struct Case {
    const char* name;
    std::vector<const char16_t*> words;
    uint32_t associated;  // the index of a record with associations; 9 none
    std::vector<std::u16string> kept;
  } cases[] = {
      {"in other case, twice", {u"Tea", u"tea", u"cup"}, 9, {u"cup"}},
      {"only among the first two", {u"cup", u"pot", u"tea"}, 9, {u"cup", u"pot", u"tea"}},
      {"another length", {u"teas", u"cup"}, 9, {u"teas", u"cup"}},
      {"past a record with associations", {u"tea", u"cup", u"tea"}, 0, {u"tea", u"cup"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RankedSuggestion** array = records(c.words);
    if (c.associated != 9) array[c.associated]->word.valueB = 1;
    auto count = static_cast<uint16_t>(c.words.size());
    ASSERT_EQ(core_.dropTypedDuplicates(array, u"tea", u"tea", 3, &count), kResultSuccess);
    std::vector<std::u16string> kept;
    for (uint16_t i = 0; i < count; ++i) kept.push_back(text(array[i]->word.text));
    EXPECT_EQ(kept, c.kept);
  }
}
