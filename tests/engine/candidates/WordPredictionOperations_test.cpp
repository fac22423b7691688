// The further word-prediction operations: one split record revised at a time, the parts and
// tokens of a record, the locale's break characters and the four recent-input slots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WordSplitFixtures.h"
#include "engine/candidates/WordSplitScoring.h"
#include "engine/corebuilders/CoreWordPredictionOperations.h"
#include "engine/corebuilders/CoreWordSplitPrediction.h"

namespace wordpredictionoperationstest {
namespace {

using splittest::SplitWorld;

// Drives the split-word operations one at a time over a core built from this vocabulary. A typical
// test fills a SplitRecord with a previous and a current part, calls one operation and checks what
// it wrote back. Many expected numbers derive from the counts here, such as the 4 times that "his"
// followed "to". The slot test works on the core's split state instead, and the completion test on
// its correction list; in both, earlier calls decide what later ones find.
splittest::Vocabulary vocabulary() {
  return {.words = {{u"to", 10},
                    {u"hi", 5},
                    {u"his", 8},
                    {u"a", 45},
                    {u"i", 40},
                    {u"houses", 20},
                    {u"l'", 5},
                    {u"homme", 4}},
          .pairs = {{u"to", u"his", 4}, {u"l'", u"homme", 3}},
          .joining = {u"l'"},
          .characters = {{u'.', 0x4}, {u',', 0x1}}};
}

// Each test gets a new SplitWorld, so slots, lists and counts do not carry over from one test to
// the next. Error correction is switched on for the request, since some tests expect a mistyped
// word to be revised.
class WordPredictionOperationsTest : public testing::Test {
 protected:
  WordPredictionOperationsTest() : world_(vocabulary()) { world_.allowCorrection(true); }

  PredictionCore& core() { return world_.core(); }
  // A new operations object is made for each call, so whatever lasts between calls, such as the
  // recent-input slots, has to live in the core.
  CoreWordPredictionOperations operations() { return CoreWordPredictionOperations(core()); }

  // A part for the typed units and the word (empty: no word).
  SplitWordPart part(const std::u16string& typed, const std::u16string& word, uint64_t cost = 0) {
    // Zeroing the part ends the copied texts with a null unit, which the tests rely on when they
    // read them back as strings. The texts must be shorter than the part's arrays.
    SplitWordPart p{};
    std::copy(typed.begin(), typed.end(), p.typed);
    p.typedLength = static_cast<int64_t>(typed.size());
    // Without a word the id, count and completed length stay 0. With one, the word must be in the
    // vocabulary, or id() reports a failure. The count comes from the core, 8 for "his", but the
    // pair count stays 0 and a test that needs one sets it.
    if (!word.empty()) {
      std::copy(word.begin(), word.end(), p.completed);
      p.completedLength = static_cast<int64_t>(word.size());
      p.wordId = world_.id(word);
      EXPECT_EQ(CoreWordSplitPrediction(core()).splitWordCount(p.wordId, &p.count), kResultSuccess);
    }
    p.cost = cost;
    return p;
  }

  SplitWorld world_;
};

TEST(SplitCostBoundTest, ARevisionMayCostOneEditPerThreeTypedUnits) {
  struct Case {
    uint64_t cost, typed;
    bool within;
  };
  // One edit costs 1000 and the allowance rounds up: 3 units allow 1000, 4 to 6 allow 2000 and 7
  // allow 3000. The limit itself is still within, so 2000 passes for 4 units while 2001 fails for
  // 6.
  const Case cases[] = {{1000, 1, true}, {1000, 3, true},  {1001, 3, false},
                        {2000, 4, true}, {2001, 6, false}, {3000, 7, true}};
  for (const Case& c : cases)
    EXPECT_EQ(withinCorrectionBound(c.cost, c.typed), c.within) << c.cost << " for " << c.typed;
}

TEST_F(WordPredictionOperationsTest, ASeenPairKeepsTheCurrentWord) {
  SplitRecord record{};
  record.slot.previous = part(u"to", u"to");
  record.slot.current = part(u"his", u"his");
  record.slot.current.pairCount = 4;
  // Starting from 9 shows that the operation writes the flag even when it changes nothing.
  uint8_t changed = 9;
  // The 5 equals the typed units of both parts together, 2 for "to" and 3 for "his".
  EXPECT_EQ(operations().predictSplitRecord(nullptr, &record, 5, &changed), kResultSuccess);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(record.slot.current.wordId, world_.id(u"his"));
}

TEST_F(WordPredictionOperationsTest, AMistypedCurrentWordIsRevisedWithinTheCostBound) {
  SplitRecord record{};
  record.slot.previous = part(u"to", u"to");
  // "hix" is no vocabulary word, so the part starts without an id. The revision finds "his", one
  // letter away and known to follow "to", and fills in the stored pair count of 4.
  record.slot.current = part(u"hix", u"");
  uint8_t changed = 0;
  EXPECT_EQ(operations().predictSplitRecord(nullptr, &record, 5, &changed), kResultSuccess);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(std::u16string(record.slot.current.completed), u"his");
  EXPECT_EQ(record.slot.current.pairCount, 4);
  // Five typed units allow two edits, a cost of up to 2000.
  EXPECT_TRUE(withinCorrectionBound(record.slot.current.cost, 5));
}

TEST_F(WordPredictionOperationsTest, APartIsFilledFromACountedWordAndKnowsWhenItIsFrequent) {
  struct Case {
    const char* name;
    std::u16string typed, word;
    WordId context;
    bool found, frequent;
    uint16_t pair;
  };
  const WordId to = world_.id(u"to");
  // The count needed to be frequent falls as the word grows: 8 misses the 50 for three units,
  // while 20 passes the 15 for six. With a context word the pair must have been seen as well, so
  // "hi" after "to" is not found although "hi" has a count of its own. The pair "to his", stored
  // as 4, is reported as 2.
  const Case cases[] = {
      {"count 8 below 50 for three units", u"his", u"his", 0, true, false, 0},
      {"count 20 reaches 15 for six units", u"houses", u"houses", 0, true, true, 0},
      {"a context word's pair count is halved", u"his", u"his", to, true, false, 2},
      {"a context word never seen before it", u"hi", u"hi", to, false, false, 0},
      {"no word", u"hx", u"hx", 0, false, false, 0},
  };
  for (const Case& c : cases) {
    // The part starts with the text "zz", so a lookup that finds nothing can be seen to leave it
    // alone. The call still succeeds then, and both flags must be written.
    SplitWordPart filled = part(u"zz", u"");
    uint8_t found = 9, frequent = 9;
    EXPECT_EQ(operations().fillSplitWordPart(c.typed.c_str(), c.typed.size(), c.word.c_str(),
                                             &filled, 0, c.context, 300, &found, &frequent),
              kResultSuccess)
        << c.name;
    EXPECT_EQ(found, c.found ? 1 : 0) << c.name;
    EXPECT_EQ(frequent, c.frequent ? 1 : 0) << c.name;
    if (!c.found) {
      EXPECT_EQ(std::u16string(filled.typed), u"zz") << c.name << ": untouched";
      continue;
    }
    EXPECT_EQ(std::u16string(filled.completed), c.word) << c.name;
    EXPECT_EQ(filled.cost, 300u) << c.name;
    EXPECT_EQ(filled.pairCount, c.pair) << c.name;
  }
}

TEST_F(WordPredictionOperationsTest, OneWordScoresLowerOnlyWhenTheSplitHasMoreEvidence) {
  SplitRecord record{};
  record.slot.previous = part(u"to", u"to");
  record.slot.current = part(u"his", u"his");
  record.slot.current.pairCount = 4;
  struct Case {
    uint32_t count;
    uint16_t pair;
    uint8_t lower;
  };
  // The split "to his" has word counts of 10 and 8 and a pair count of 4. A single word with count
  // 100 but no pair scores lower than that; count 1000 with pair count 10 does not.
  const Case cases[] = {{100, 0, 1}, {1000, 10, 0}};
  for (const Case& c : cases) {
    // "tohis" is not in the vocabulary, so the part is made without a word and its counts are set
    // by hand.
    SplitWordPart one = part(u"tohis", u"");
    one.count = c.count;
    one.pairCount = c.pair;
    uint8_t lower = 9;
    EXPECT_EQ(operations().compareSplitScores(record, one, 5, &lower), kResultSuccess);
    EXPECT_EQ(lower, c.lower) << c.count;
  }
}

TEST_F(WordPredictionOperationsTest, RecordTokensJoinAfterAnElidedWord) {
  SplitRecord record{};
  // The typed "l" was completed to "l'", which the vocabulary marks as joining the next word. That
  // gives its node a different kind from the node of "homme", which is linked behind it.
  record.slot.previous = part(u"l", u"l'");
  record.slot.current = part(u"homme", u"homme");
  TokenNode *earlier = nullptr, *previous = nullptr, *current = nullptr;
  ASSERT_EQ(operations().splitRecordTokens(record, &earlier, &previous, &current), kResultSuccess);
  // The record's earlier part is empty, so no node is made for it.
  EXPECT_EQ(earlier, nullptr);
  ASSERT_NE(previous, nullptr);
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(previous->kind(), 4);
  EXPECT_EQ(current->kind(), 1);
  EXPECT_EQ(current->previous(), previous);
  EXPECT_EQ(current->token()->wordId(), world_.id(u"homme"));
  // The caller releases the nodes. The function takes the addresses of the pointers so that it can
  // set them to null.
  WordPredictionOperations::releaseSplitNodes(&earlier, &previous, &current);
  EXPECT_EQ(previous, nullptr);
  EXPECT_EQ(current, nullptr);
}

TEST_F(WordPredictionOperationsTest, CharactersAndPredictionsFillOneUnitWords) {
  SplitWordPart filled{};
  uint8_t frequent = 9;
  EXPECT_EQ(operations().lookupCharacterWithCounts(u'a', 0, &filled, &frequent), kResultSuccess);
  EXPECT_EQ(frequent, 1) << "45 is above 40";
  // The flag still holds 1 from the call before, so the 0 expected next has to be written by this
  // one.
  EXPECT_EQ(operations().lookupCharacterWithCounts(u'i', 0, &filled, &frequent), kResultSuccess);
  EXPECT_EQ(frequent, 0) << "40 is not";

  const WordId to = world_.id(u"to");
  // The key matches without regard to case, but the typed text keeps the capital as entered. The
  // stored pair count of 4 is doubled here, whereas fillSplitWordPart halves it.
  ASSERT_EQ(operations().findPredictionByKey(to, u'H', &filled), kResultSuccess);
  EXPECT_EQ(std::u16string(filled.completed), u"his");
  EXPECT_EQ(std::u16string(filled.typed), u"H");
  EXPECT_EQ(filled.pairCount, 8) << "twice the prediction's count";
  // The dictionary does hold filler words in "z", so the miss shows that only predictions after
  // "to" are searched.
  EXPECT_EQ(operations().findPredictionByKey(to, u'z', &filled), kResultNotFound);

  SplitRecord record{};
  record.slot.previous = part(u"to", u"to");
  // "hi" is a word itself, yet the prediction "his" that begins with it is taken. "ho" below
  // begins "houses" and "homme", but neither was seen after "to".
  record.slot.current = part(u"hi", u"");
  ASSERT_EQ(operations().matchPredictionToTyped(&record), kResultSuccess);
  EXPECT_EQ(std::u16string(record.slot.current.completed), u"his");
  record.slot.current = part(u"ho", u"");
  EXPECT_EQ(operations().matchPredictionToTyped(&record), kResultNotFound);
}

TEST_F(WordPredictionOperationsTest, ACorrectedPreviousWordSeenBeforeTheCurrentOneIsTypedBack) {
  SplitRecord record{};
  // The typed "to" had been corrected to "hi" at a cost of 1000. "to his" is a seen pair and "hi
  // his" is not, so the typed word comes back with no cost and its own count of 10 in place of the
  // 5 of "hi".
  record.slot.previous = part(u"to", u"hi", 1000);
  record.slot.current = part(u"his", u"his");
  ASSERT_EQ(operations().reviseSplitPart(&record), kResultSuccess);
  EXPECT_EQ(std::u16string(record.slot.previous.completed), u"to");
  EXPECT_EQ(record.slot.previous.cost, 0u);
  EXPECT_EQ(record.slot.previous.count, 10u);
}

TEST_F(WordPredictionOperationsTest, TheLocaleBreakCharacterIsPunctuationWithProperty4) {
  struct Case {
    std::u16string text;
    uint8_t flag;
  };
  // The vocabulary gives the full stop property 0x4 and the comma only 0x1, so being punctuation
  // is not enough.
  const Case cases[] = {{u"ab.c", 1}, {u"ab,c", 0}, {u"abc", 0}};
  for (const Case& c : cases) {
    uint8_t flag = 9;
    EXPECT_EQ(operations().findLocaleBreak(c.text.c_str(), c.text.size(), &flag), kResultSuccess);
    EXPECT_EQ(flag, c.flag) << splittest::utf8(c.text);
  }
  // Slot 3 is the last valid index; 4 is refused with 108.
  EXPECT_EQ(operations().clearSplitSlot(4), 108);
  EXPECT_EQ(operations().clearSplitSlot(3), kResultSuccess);
}

TEST_F(WordPredictionOperationsTest, RecentInputSlotsAgeAsTextsAreClaimedAndReleased) {
  const auto ages = [&] {
    std::vector<int> out;
    for (const RecentInputSlot& slot : core().wordSplitState().recentInputs)
      out.push_back(slot.age);
    return out;
  };
  struct Claim {
    std::u16string text;
    uint64_t slot;
    std::vector<int> ages;
  };
  // The claimed slot gets age 4 and slots that were newer than it drop by one; 0 means free. "new"
  // finds no free slot and takes slot 0, whose age of 1 is the oldest. Claiming "abcde" again
  // keeps slot 2: its age goes from 2 to 4, ages 4 and 3 become 3 and 2, and the 1 stays.
  const Claim claims[] = {
      {u"abc", 0, {4, 0, 0, 0}}, {u"abcd", 1, {3, 4, 0, 0}}, {u"abcde", 2, {2, 3, 4, 0}},
      {u"xyz", 3, {1, 2, 3, 4}}, {u"new", 0, {4, 1, 2, 3}},  {u"abcde", 2, {3, 1, 4, 2}},
  };
  for (const Claim& c : claims) {
    uint64_t slot = 9;
    EXPECT_EQ(operations().claimRecentInputSlot(c.text.c_str(), c.text.size(), &slot),
              kResultSuccess);
    EXPECT_EQ(slot, c.slot) << splittest::utf8(c.text);
    EXPECT_EQ(ages(), c.ages) << splittest::utf8(c.text);
  }
  uint64_t slot = 9;
  // A two-unit text gets no slot, though a longer one could have displaced the oldest. The
  // three-unit texts above were accepted.
  EXPECT_EQ(operations().claimRecentInputSlot(u"ab", 2, &slot), kResultNotFound);
  // Restoring finds a held text without making it newer, as the ages after the release below show.
  EXPECT_EQ(operations().restoreCachedCompletions(u"xyz", 3), kResultSuccess);
  EXPECT_EQ(operations().restoreCachedCompletions(u"abc", 3), kResultNotFound)
      << "taken by \"new\"";
  EXPECT_EQ(operations().releaseRecentInputSlot(u"abcde"), kResultSuccess);
  // Slot 2 had age 4 and is now free. The others move up by one, so the newest text left has age 4
  // again.
  EXPECT_EQ(ages(), (std::vector<int>{4, 2, 0, 3}));
  operations().clearRecentInputSlots();
  EXPECT_EQ(ages(), (std::vector<int>{0, 0, 0, 0}));
}

// The completion list after "to": "his" follows "to" in the pair counts. Its key rises, every
// entry's score gains its share of the keys, and the list is ordered by score again (the keys
// were ascending, so the order turns round).
TEST_F(WordPredictionOperationsTest, ContextPredictionsRaiseTheirCompletionsAndReorderTheList) {
  RankedList& completions = core().correctionList();
  completions.clear();
  // The keys rise in the order of insertion, with "his" lowest, so its place in the result depends
  // on the boost.
  const std::pair<const char16_t*, uint32_t> entries[] = {
      {u"his", 10}, {u"hi", 12}, {u"houses", 14}};
  for (const auto& [word, key] : entries)
    completions.insert(static_cast<int32_t>(world_.id(word)), key, 0);
  completions.frozenCount = completions.count;  // as the completion search leaves it
  // Emptied first, so that the boost works only with predictions it gathers itself.
  core().contextList().clear();
  ASSERT_EQ(operations().boostContextCompletions(world_.id(u"to"), 0), kResultSuccess);

  // "his" is raised in place and not added a second time, so there are still three entries. The
  // loops below follow exactly this many links, which is why a wrong count ends the test here.
  ASSERT_EQ(completions.count, 3u);
  // The total is taken over the raised keys and must be complete before any score can be checked,
  // hence two walks over the list.
  uint64_t total = 0;
  const RankedListNode* n = completions.head;
  for (size_t i = 0; i < completions.count; ++i, n = n->next) {
    total += n->primaryKey;
    const WordId word = static_cast<WordId>(n->item);
    for (const auto& [text, key] : entries) {
      if (word != world_.id(text)) continue;
      if (std::u16string(text) == u"his") {
        EXPECT_GT(n->primaryKey, key) << "a prediction after \"to\"";
      } else {
        EXPECT_EQ(n->primaryKey, key) << splittest::utf8(text);
      }
    }
  }
  // Scores cannot exceed 0.1, so the first entry passes against 1.0.
  double previous = 1.0;
  n = completions.head;
  for (size_t i = 0; i < completions.count; ++i, n = n->next) {
    // If "his" rose to 24, say, the total would be 24 + 12 + 14 = 50 and its score 0.1 * 24 / 50 =
    // 0.048. The comparison is exact, so the order of multiplication and division matters: another
    // order could differ in the last bit.
    EXPECT_EQ(n->score, 0.1 * static_cast<double>(n->primaryKey) / static_cast<double>(total));
    EXPECT_LE(n->score, previous) << "descending scores at " << i;
    previous = n->score;
  }
}

}  // namespace
}  // namespace wordpredictionoperationstest
