// The characters the core proposes after a few words, from what the context model learned of
// committed text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LearningFixture.h"
#include "engine/core/ContextCharacterLimits.h"
#include "engine/core/EngineInterface.h"

namespace {

using ContextCharactersTest = learningtest::LearningFixture;

// The proposal after the words, given the last word first as the command gathers them.
std::u16string proposed(PredictionCore& core, const std::vector<std::u16string>& lastFirst,
                        EngineResult* result = nullptr) {
  std::vector<NameEntry> entries;
  // The entries point into the caller's strings and copy nothing, so the words must stay alive and
  // unchanged until the call below returns.
  for (const std::u16string& word : lastFirst) entries.push_back({word.data(), word.size()});
  // The output starts with old text. A case that expects an empty proposal passes only if the core
  // clears the output itself.
  WideString units(u"stale");
  const EngineResult answered = core.addNameEntries(entries.data(), entries.size(), &units);
  if (result != nullptr) *result = answered;
  return std::u16string(units.data() != nullptr ? units.data() : u"", units.length());
}

TEST_F(ContextCharactersTest, TheWordsLearnedAfterAWordGiveTheirFirstCharactersStrongestFirst) {
  // "alpha" is followed by "gamma" three times, "beta" twice and "bravo" once: one character
  // each, the stronger first, "b" only once.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(commit({{1, u"alpha"}, {2, u" "}, {1, u"gamma"}}), 1);
  for (int i = 0; i < 2; ++i) ASSERT_EQ(commit({{1, u"alpha"}, {2, u" "}, {1, u"beta"}}), 1);
  ASSERT_EQ(commit({{1, u"alpha"}, {2, u" "}, {1, u"bravo"}}), 1);
  // This makes "delta" a known word that nothing has followed, which is a different case from
  // "zzzz", a word no dictionary has. It also gives "omega" a proposal of its own.
  ASSERT_EQ(commit({{1, u"omega"}, {2, u" "}, {1, u"delta"}}), 1);

  // The words are listed last first, so {alpha, omega} means "omega alpha". No commit contained
  // these two in a row, so the pairs of "alpha" decide and give "gb". Having nothing to propose is
  // a success with an empty text.
  struct Case {
    const char* name;
    std::vector<std::u16string> words;
    std::u16string expected;
  } cases[] = {
      {"one word", {u"alpha"}, u"gb"},
      {"the case of the typed word does not matter", {u"Alpha"}, u"gb"},
      {"only the last word counts without a learned triple", {u"alpha", u"omega"}, u"gb"},
      {"another word, another proposal", {u"omega"}, u"d"},
      {"a word never followed by anything", {u"delta"}, u""},
      {"a word no dictionary knows", {u"zzzz"}, u""},
      {"an unknown last word ends the context", {u"zzzz", u"alpha"}, u""},
      {"no words", {}, u""},
  };
  for (const Case& c : cases) {
    EngineResult result = 0;
    EXPECT_EQ(proposed(core_, c.words, &result), c.expected) << c.name;
    EXPECT_EQ(result, kResultSuccess) << c.name;
  }
}

TEST_F(ContextCharactersTest, ALearnedTripleLeadsBeforeThePairsOfTheLastWord) {
  for (int i = 0; i < 3; ++i) ASSERT_EQ(commit({{1, u"alpha"}, {2, u" "}, {1, u"gamma"}}), 1);
  // This one commit teaches the triple omega, alpha, zeta and also the pair alpha, zeta. The pair
  // was used once against three times for gamma, so "z" leads only when "omega" comes before
  // "alpha".
  ASSERT_EQ(commit({{1, u"omega"}, {2, u" "}, {1, u"alpha"}, {2, u" "}, {1, u"zeta"}}), 1);
  EXPECT_EQ(proposed(core_, {u"alpha", u"omega"}), u"zg") << "after omega alpha, zeta first";
  EXPECT_EQ(proposed(core_, {u"alpha"}), u"gz") << "after alpha alone, gamma is stronger";
}

TEST_F(ContextCharactersTest, TheProposalIsBoundedAndLearnsNothing) {
  // Twelve next words with twelve different first letters, each committed once, give more
  // characters than a proposal may hold. None is stronger than another, so the test checks the
  // size and the origin of the characters but not their order.
  const std::u16string letters = u"abcdefghijkl";
  for (char16_t letter : letters) {
    const std::u16string next = std::u16string(1, letter) + u"word";
    ASSERT_EQ(commit({{1, u"alpha"}, {2, u" "}, {1, next}}), 1);
  }
  // The count is taken after all commits, so a later difference could come only from asking for
  // the proposal.
  const uint32_t before = count(u"alpha");
  const std::u16string units = proposed(core_, {u"alpha"});
  EXPECT_EQ(units.size(), kContextCharacterLimit);
  for (char16_t unit : units) EXPECT_NE(letters.find(unit), std::u16string::npos);
  EXPECT_EQ(count(u"alpha"), before) << "asking learns nothing";
  // An id of 0 means the word is not in the dictionary. Checking it before the request as well
  // shows that the second check is not met by accident.
  EXPECT_EQ(id(u"zzzz"), 0u);
  proposed(core_, {u"zzzz"});
  EXPECT_EQ(id(u"zzzz"), 0u) << "an unknown word is not added to the user dictionary";
}

TEST_F(ContextCharactersTest, MissingArgumentsAreRefused) {
  const NameEntry word{u"alpha", 5};
  EXPECT_EQ(core_.addNameEntries(&word, 1, nullptr), kResultMissingObject);
  WideString units;
  EXPECT_EQ(core_.addNameEntries(nullptr, 1, &units), kResultMissingObject);
  // Null entries are refused only when the count says there are some. With a count of 0 they are
  // simply an empty list.
  EXPECT_EQ(core_.addNameEntries(nullptr, 0, &units), kResultSuccess);
  clearStatusQueue();
}

}  // namespace
