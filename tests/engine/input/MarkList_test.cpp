#include "input/MarkList.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "input/TokenList.h"

namespace {

// A list of one-unit tokens of the given kinds, to put marks on.
class MarkListTest : public ::testing::Test {
 protected:
  void build(const std::vector<uint8_t>& kinds) {
    for (uint8_t kind : kinds) {
      auto* token = new Token;
      token->assign(kind, kind == kTokenSpace ? u" " : u"w", 1);
      list_.appendToken(token);
    }
  }
  TokenNode* node(uint64_t index) { return list_.nodeAt(index); }
  // A text owned by the test unless a mark takes it over.
  WideString* text() { return texts_.emplace_back(std::make_unique<WideString>(u"t")).get(); }
  WideString* ownedText() { return new WideString(u"owned"); }

  TokenList list_;
  std::vector<std::unique_ptr<WideString>> texts_;
  MarkList marks_;
};

TEST_F(MarkListTest, AddRefusesMissingArgumentsAndFindGivesTheFirstMark) {
  build({kTokenWord, kTokenWord});
  EXPECT_EQ(marks_.add(nullptr, text(), 0), kResultMissingObject);
  EXPECT_EQ(marks_.add(node(0), nullptr, 0), kResultMissingObject);
  ASSERT_EQ(marks_.add(node(1), text(), kMarkGrouped), kResultSuccess);
  ASSERT_EQ(marks_.add(node(0), text(), 0), kResultSuccess);
  ASSERT_EQ(marks_.add(node(0), text(), kMarkSkipOnce), kResultSuccess);
  size_t position = 99;
  EXPECT_TRUE(marks_.find(node(0), &position));
  EXPECT_EQ(position, 1u);
  Mark* mark = nullptr;
  EXPECT_TRUE(marks_.lookup(node(1), &mark));
  EXPECT_EQ(mark->flags, kMarkGrouped);
  EXPECT_FALSE(marks_.lookup(nullptr, &mark));
}

// What consume does by the mark's flags and the one-shot bytes.
TEST_F(MarkListTest, ConsumeRules) {
  struct Case {
    const char* name;
    uint32_t flags;
    uint8_t keepCurrent;
    uint8_t quietOnce;
    bool result;
    size_t marksLeft;
    bool becomesCurrent;
    uint8_t groupRemoved, currentGrouped, groupStarted;
  };
  const std::vector<Case> cases = {
      {"skip once", kMarkSkipOnce | kMarkGrouped, 0, 0, false, 1, false, 0, 0, 0},
      {"owning, kept in place", kMarkOwnsText, 1, 0, false, 1, false, 0, 0, 0},
      {"owning becomes current", kMarkOwnsText, 0, 0, false, 0, true, 0, 0, 0},
      {"grouped leader", kMarkOwnsText | kMarkGrouped, 0, 0, true, 0, true, 0, 1, 1},
      {"grouped leader, quietly", kMarkOwnsText | kMarkGrouped, 0, 1, true, 0, true, 0, 1, 0},
      {"plain, dropped", 0, 0, 0, false, 0, false, 0, 0, 0},
      {"grouped member, dropped", kMarkGrouped, 0, 0, true, 0, false, 1, 0, 0},
  };
  build({kTokenWord});
  for (const Case& c : cases) {
    MarkList marks;
    const bool owns = (c.flags & kMarkOwnsText) != 0;
    ASSERT_EQ(marks.add(node(0), owns ? ownedText() : text(), c.flags), kResultSuccess);
    marks.keepCurrent = c.keepCurrent;
    marks.quietOnce = c.quietOnce;
    marks.groupStarted = 1;
    EXPECT_EQ(marks.consume(node(0)), c.result) << c.name;
    EXPECT_EQ(marks.size(), c.marksLeft) << c.name;
    EXPECT_EQ(marks.current() != nullptr, c.becomesCurrent) << c.name;
    EXPECT_EQ(marks.groupRemoved, c.groupRemoved) << c.name;
    EXPECT_EQ(marks.currentGrouped, c.currentGrouped) << c.name;
    EXPECT_EQ(marks.groupStarted, c.groupStarted) << c.name;
    EXPECT_EQ(marks.keepCurrent, 0) << c.name;
    EXPECT_EQ(marks.quietOnce, 0) << c.name;
  }
}

TEST_F(MarkListTest, SkipOnceIsUsedUpAndTheMarkKeepsItsOtherBits) {
  build({kTokenWord});
  ASSERT_EQ(marks_.add(node(0), text(), kMarkSkipOnce | kMarkGrouped), kResultSuccess);
  EXPECT_FALSE(marks_.consume(node(0)));
  ASSERT_EQ(marks_.size(), 1u);
  EXPECT_EQ(marks_.at(0)->flags, kMarkGrouped);
  EXPECT_TRUE(marks_.consume(node(0)));
  EXPECT_EQ(marks_.size(), 0u);
  EXPECT_FALSE(marks_.consume(node(0))) << "no mark left";
}

// Owned texts (0x01, 0x08) are freed with their mark (the leak checker watches); others stay the
// caller's and remain usable.
TEST_F(MarkListTest, MarksFreeOnlyTheTextsTheyOwn) {
  build({kTokenWord, kTokenWord, kTokenWord});
  WideString* borrowed = text();
  ASSERT_EQ(marks_.add(node(0), borrowed, kMarkGrouped), kResultSuccess);
  ASSERT_EQ(marks_.add(node(1), ownedText(), kMarkOwnsTextAlt), kResultSuccess);
  ASSERT_EQ(marks_.add(node(2), ownedText(), kMarkOwnsText), kResultSuccess);
  EXPECT_FALSE(marks_.consume(node(2)));
  ASSERT_NE(marks_.current(), nullptr);
  marks_.forgetNode(node(2));
  ASSERT_NE(marks_.current(), nullptr) << "the current mark keeps its text";
  EXPECT_EQ(marks_.current()->node, nullptr);
  marks_.forgetNode(node(1));
  EXPECT_EQ(marks_.size(), 1u);
  EXPECT_EQ(marks_.clear(), kResultSuccess);
  EXPECT_EQ(marks_.size(), 0u);
  EXPECT_EQ(marks_.current(), nullptr);
  EXPECT_EQ(borrowed->length(), 1u);
}

// Marks on: word(0) space(1) word(2) space(3) punct(4) word(5); a group led by the mark of 0.
TEST_F(MarkListTest, CountSpacesAroundCountsTheBlanksOfTheGroup) {
  build({kTokenWord, kTokenSpace, kTokenWord, kTokenSpace, kTokenPunctuation, kTokenWord});
  ASSERT_EQ(marks_.add(node(0), ownedText(), kMarkOwnsText | kMarkGrouped), kResultSuccess);
  ASSERT_EQ(marks_.add(node(1), text(), kMarkGrouped), kResultSuccess);
  ASSERT_EQ(marks_.add(node(2), text(), kMarkGrouped), kResultSuccess);
  ASSERT_EQ(marks_.add(node(3), text(), kMarkGrouped), kResultSuccess);
  struct Case {
    uint64_t node;
    uint32_t before, after;
  };
  // From the leader: the blanks after it. From a member: itself on both sides when it is blank,
  // the blanks after it and those before it back to the leader, where the count ends.
  // Punctuation steps back to the node before it first.
  const std::vector<Case> cases = {{0, 0, 2}, {1, 1, 2}, {2, 1, 1},
                                   {3, 2, 1}, {4, 2, 1}, {5, 0, 0}};
  for (const Case& c : cases) {
    uint32_t before = 10;
    uint32_t after = 20;
    marks_.countSpacesAround(node(c.node), &before, &after);
    EXPECT_EQ(before - 10, c.before) << c.node;
    EXPECT_EQ(after - 20, c.after) << c.node;
  }
}

TEST_F(MarkListTest, AMarkOutsideTheGroupEndsTheLeadersCount) {
  build({kTokenWord, kTokenSpace, kTokenSpace});
  ASSERT_EQ(marks_.add(node(0), ownedText(), kMarkOwnsText | kMarkGrouped), kResultSuccess);
  ASSERT_EQ(marks_.add(node(1), text(), kMarkGrouped), kResultSuccess);
  ASSERT_EQ(marks_.add(node(2), text(), 0), kResultSuccess);
  uint32_t before = 0;
  uint32_t after = 0;
  marks_.countSpacesAround(node(0), &before, &after);
  EXPECT_EQ(before, 0u);
  EXPECT_EQ(after, 1u);
}

}  // namespace
