// The words associated with a word over a real user dictionary and its caches: word pairs kept as
// associations, the first association, and the candidate records that carry associations.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "LearningFixture.h"

// Pairs of words are learned through core_.associations() into the fixture's user dictionary and
// read back in two forms: as plain lists from core_.words(), and as suggestion records that the
// association helpers rewrite in place. A pair belongs to its first word, and a later pair of the
// same word gets a higher use count, which is why the records show the latest one first. The order
// in which words and pairs are added therefore decides what the tests expect.
class WordAssociationsTest : public learningtest::LearningFixture {
 protected:
  std::vector<WordAssociation> associationsOf(const char16_t* word) {
    std::vector<WordAssociation> list;
    // A word without an id gives an empty list and is not asked for. The result code is dropped,
    // so a failing call shows up only through the list.
    if (id(word) != 0) core_.words().collectAssociations(id(word), &list);
    return list;
  }
};

// Associations are told apart by the entry index of their text, so the texts are known words.
TEST_F(WordAssociationsTest, WordPairsAreKeptOnceWithRisingUseCounts) {
  WordId id = 0;
  ASSERT_EQ(user_->addWordText(u"cup", &id, 0), kResultSuccess);
  ASSERT_EQ(user_->addWordText(u"bean", &id, 0), kResultSuccess);
  ASSERT_EQ(core_.associations().learnWordPair(u"coffee", u"cup"), kResultSuccess);
  ASSERT_EQ(core_.associations().learnWordPair(u"coffee", u"cup"), kResultSuccess);
  std::vector<WordAssociation> list = associationsOf(u"coffee");
  ASSERT_EQ(list.size(), 1u) << "the same pair is kept once";
  // Taken after the pair was learned twice and used as a base below, so the test does not depend
  // on how much a repetition adds.
  const int16_t first = list[0].useCount;
  ASSERT_EQ(core_.associations().learnWordPair(u"coffee", u"bean"), kResultSuccess);
  list = associationsOf(u"coffee");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].useCount, first + 1) << "one use above the most used association";
  EXPECT_EQ(core_.associations().learnWordPair(nullptr, u"x"), kResultMissingObject);
}

TEST_F(WordAssociationsTest, TheFirstAssociationOnlyWhileTheSwitchIsOn) {
  // The word pot is not added to the dictionary in this test, so the association has a text but no
  // word of its own.
  ASSERT_EQ(core_.associations().learnWordPair(u"tea", u"pot"), kResultSuccess);
  WordId tea = 0;
  ASSERT_EQ(user_->findWord(u"tea", &tea), kResultSuccess);
  WordId out = 77;
  char16_t text[kWordTextUnits] = {};
  // With the switch off the call still succeeds, so callers have to look at the word id, which is
  // reset from 77 to 0, and not only at the result.
  EXPECT_EQ(core_.associations().firstAssociation(tea, &out, text), kResultSuccess);
  EXPECT_EQ(out, 0u) << "the switch is off";
  EXPECT_EQ(text[0], 0);
  core_.requestState().associationSwitch = 1;
  // The text is filled in even though the result is kResultNotFound; only the word id could not be
  // found.
  EXPECT_EQ(core_.associations().firstAssociation(tea, &out, text), kResultNotFound)
      << "the associated text is no word of any dictionary";
  EXPECT_EQ(std::u16string(text), u"pot");
}

// Candidate records of the association helpers, over the user words coffee and tea with their
// associations (each later pair one use above the word's earlier ones).
class AssociationRecordsTest : public WordAssociationsTest {
 protected:
  AssociationRecordsTest() {
    WordId id = 0;
    for (const char16_t* word : {u"cup", u"bean", u"pot", u"coffee", u"tea"})
      EXPECT_EQ(user_->addWordText(word, &id, 0), kResultSuccess);
    // For coffee, cup gets the use count 1 and bean 2, so bean ranks first. For tea, cup comes
    // after pot and ranks first there. Both words share cup, which the tests for repeats rely on.
    for (auto [first, second] : {std::pair{u"coffee", u"cup"}, std::pair{u"coffee", u"bean"},
                                 std::pair{u"tea", u"pot"}, std::pair{u"tea", u"cup"}}) {
      EXPECT_EQ(core_.associations().learnWordPair(first, second), kResultSuccess);
    }
  }
  // Records of the words (a user word's WordId, or none), with their texts.
  RankedSuggestion** records(const std::vector<const char16_t*>& words) {
    // The records of the previous call are destroyed here, so an array obtained earlier must not
    // be used any more.
    owned_.clear();
    pointers_.clear();
    for (const char16_t* word : words) {
      // Each record has its own allocation, so its address stays the same while owned_ grows.
      owned_.push_back(std::make_unique<RankedSuggestion>());
      owned_.back()->word.wordId = id(word);
      EXPECT_TRUE(owned_.back()->word.text.assign(word));
      pointers_.push_back(owned_.back().get());
    }
    // Taken after the last push_back, because growing the vector may move the array.
    return pointers_.data();
  }
  static std::u16string text(const WideString& s) { return {s.data(), s.length()}; }

  // owned_ keeps the records alive, and pointers_ is the array of pointers that the helpers take
  // and may rearrange.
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
    // Coffee brings bean and cup, tea brings cup and pot; the second cup is dropped, which leaves
    // three. The array therefore needs a third record, x, although only two are passed as filled.
    RankedSuggestion** array = records({u"coffee", u"tea", u"x"});
    array[2]->word.companionId = 5;
    // Goes in as the number of filled records and comes back as the number of associations: 3 with
    // the limit 10, 2 with the limit 2.
    uint16_t count = 2;
    ASSERT_EQ(core_.associations().expandAssociations(array, &count, c.limit), kResultSuccess);
    // This has to be an ASSERT, since the loop indexes the expected texts by count.
    ASSERT_EQ(count, c.texts.size());
    for (uint16_t i = 0; i < count; ++i) {
      EXPECT_EQ(text(array[i]->word.text), c.texts[i]) << i;
      EXPECT_EQ(array[i]->word.byteA, 1) << "kept inline";
    }
    EXPECT_EQ(array[0]->word.valueA, 2u) << "the use count";
    EXPECT_EQ(array[2]->word.companionId, count > 2 ? -1 : 5) << "a record beyond the old count";
  }
  uint16_t count = 1;
  EXPECT_EQ(core_.associations().expandAssociations(nullptr, &count, 1), kResultBadArgument);
}

TEST_F(AssociationRecordsTest, TheFirstTwoRecordsCarryDifferentAssociations) {
  // The third record repeats coffee, which does have associations, so its empty text shows that
  // the helper stops after two records.
  RankedSuggestion** array = records({u"coffee", u"tea", u"coffee"});
  ASSERT_EQ(core_.associations().attachAssociations(array, 3), kResultSuccess);
  // The texts are joined by a space, the most used first, and valueB holds their number.
  EXPECT_EQ(text(array[0]->word.companionText), u"bean cup");
  EXPECT_EQ(array[0]->word.valueB, 2u);
  EXPECT_EQ(text(array[1]->word.companionText), u"pot") << "cup is the first record's";
  EXPECT_EQ(array[1]->word.valueB, 1u);
  EXPECT_EQ(text(array[2]->word.companionText), u"") << "only the first two";

  // New records, so nothing is left over from the call above.
  array = records({u"coffee", u"tea"});
  array[0]->word.flags = 0x40;
  ASSERT_EQ(core_.associations().attachAssociations(array, 2), kResultSuccess);
  EXPECT_EQ(array[0]->word.valueB, 0u) << "a flagged record carries none";
  // The flagged first record carries nothing, so cup is free again for the second one.
  EXPECT_EQ(text(array[1]->word.companionText), u"cup pot");

  // The associations come from the id that is passed and not from the record's own word: a coffee
  // record receives those of tea, even though its flag is still set.
  ASSERT_EQ(core_.associations().joinAssociations(array[0], id(u"tea")), kResultSuccess);
  EXPECT_EQ(text(array[0]->word.companionText), u"cup pot");
  EXPECT_EQ(array[0]->word.valueB, 2u);
  // The old text is replaced, not extended, so a word without associations empties the record.
  ASSERT_EQ(core_.associations().joinAssociations(array[0], id(u"pot")), kResultSuccess);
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
    // Setting valueB is enough to make the record count as one with associations. It is kept, and
    // the two records looked at are then the next ones: in the last case the tea at index 2 goes
    // and the one at index 0 stays.
    if (c.associated != 9) array[c.associated]->word.valueB = 1;
    auto count = static_cast<uint16_t>(c.words.size());
    ASSERT_EQ(core_.associations().dropTypedDuplicates(array, u"tea", u"tea", 3, &count),
              kResultSuccess);
    std::vector<std::u16string> kept;
    // Only the first count pointers are read, as those behind them no longer belong to the result.
    for (uint16_t i = 0; i < count; ++i) kept.push_back(text(array[i]->word.text));
    EXPECT_EQ(kept, c.kept);
  }
}
