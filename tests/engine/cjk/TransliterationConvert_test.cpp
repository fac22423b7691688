/*
 * Writes small rule tables to disk, loads them and checks which candidates a typed text converts
 * into. The tests spell out the rules with rule(), wrap them in a Table and pass it to convert(),
 * which loads a fresh TransliterationTable and returns the outputs in candidate order. The full
 * candidates of the latest call stay in candidates_ for checks of consumed text, state, steps and
 * kind. Most tests pin one rule of the conversion: when conditions are tested, which key wins, how
 * lists are cut and which syllables pass.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TrnFixtures.h"
#include "engine/cjk/TransliterationTable.h"

namespace {

using trntest::TableFolder;

// The fields are filled without a terminator, so it is the zeroing by r{} that ends each text. The
// copies have no bound either: a text must be shorter than its field. With the defaults a rule
// passes in the first pass and in the extension, so tests that are not about conditions can leave
// them out.
TrnRule rule(const std::u16string& key, const std::u16string& first, const std::u16string& second,
             uint32_t condition = 4, uint32_t startState = 5) {
  TrnRule r{};
  std::copy(key.begin(), key.end(), r.key);
  std::copy(first.begin(), first.end(), r.first);
  std::copy(second.begin(), second.end(), r.second);
  r.condition = condition;
  r.startState = startState;
  r.reserved = 2;
  return r;
}

// Gives distinct one-unit outputs from consecutive code points, so letter(0) is U+0915 and
// letter(6) is U+091B.
std::u16string letter(int i) { return std::u16string(1, static_cast<char16_t>(u'\u0915' + i)); }

struct Table {
  trnfile::TrnDescription d;
  Table(std::vector<TrnRule> consonants, std::vector<TrnRule> vowels,
        std::vector<std::u16string> syllables, uint8_t language = 52) {
    d.languageId = language;
    d.joiner = u'\u094D';
    d.consonants = std::move(consonants);
    d.vowels = std::move(vowels);
    // Without syllables the section is left out of the file altogether, which is not the same as
    // an empty list of syllables.
    d.syllableSection = !syllables.empty();
    for (const std::u16string& s : syllables) d.syllables.emplace_back(s, 1);
    d.targets.push_back(u"x");
  }
};

class ConvertTest : public ::testing::Test {
 protected:
  // Each call writes and loads the table anew, so nothing carries over between conversions.
  // candidates_ is emptied first so that the returned count can be compared with its size; it
  // describes only the latest call.
  std::vector<std::u16string> convert(const Table& t, const std::u16string& text) {
    TransliterationTable table;
    trntest::loadTable(folder_, table, t.d);
    candidates_.clear();
    const size_t count = table.convert(text, &candidates_);
    EXPECT_EQ(count, candidates_.size());
    std::vector<std::u16string> out;
    for (const TrnCandidate& c : candidates_) out.push_back(c.output);
    return out;
  }
  using Texts = std::vector<std::u16string>;

  TableFolder folder_;
  std::vector<TrnCandidate> candidates_;
};

// Two rows tell the two functions apart. Code 4 at p 0 in state 0 holds only in the first, and
// code 6 at p 2 in state 1 only in the alternative one. A next unit of 0 stands for the end of the
// text.
TEST(TransliterationConditionTest, CodesForBothPassPairs) {
  struct Case {
    uint32_t code;
    size_t p;
    char16_t next;
    uint32_t state;
    bool holds;
    bool holdsAlt;
  };
  const Case cases[] = {
      {0, 0, 0, 0, true, true},
      {0, 0, u'a', 0, false, false},
      {0, 0, 0, 1, false, false},
      {1, 3, u'a', 1, true, true},
      {1, 3, u'a', 0, false, false},
      {2, 1, 0, 7, true, true},
      {2, 1, u'a', 7, false, false},
      {3, 0, u'a', 0, true, true},
      {3, 2, u'a', 0, false, false},
      {4, 0, u'a', 0, true, false},
      {4, 0, u'a', 1, true, true},
      {4, 1, u'a', 0, true, true},
      {5, 1, u'a', 0, true, true},
      {5, 0, u'a', 0, false, false},
      {5, 1, 0, 0, false, false},
      {6, 0, u'a', 1, false, false},
      {6, 2, u'a', 1, false, true},
      {7, 2, u'a', 1, false, false},
      {0xFFFFFFFF, 2, 0, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "code " << c.code << " p " << c.p << " state " << c.state
                                      << (c.next == 0 ? " at the end" : ""));
    EXPECT_EQ(trnRuleConditionHolds(c.code, c.p, c.next, c.state), c.holds);
    EXPECT_EQ(trnRuleConditionHoldsAlt(c.code, c.p, c.next, c.state), c.holdsAlt);
  }
}

// The state a rule is tested with in the first pass is its own startState, here the default 5,
// while the extension uses the state the candidate has reached. That is why g with code 1 fails
// alone but follows a.
TEST_F(ConvertTest, TheFirstPassAndTheExtensionTestConditionsApart) {
  const Table t({rule(u"k", u"क", u"क", 3), rule(u"g", u"ग", u"ग", 1)}, {rule(u"a", u"अ", u"आ")},
                {u"क", u"ग", u"अ", u"आ"});
  EXPECT_EQ(convert(t, u"k"), Texts{u"क"}) << "code 3: p is 0 in the first pass";
  EXPECT_EQ(convert(t, u"kk"), Texts{}) << "and the units left in the extension";
  EXPECT_EQ(convert(t, u"g"), Texts{}) << "the first pass tests state 5";
  EXPECT_EQ(convert(t, u"ag"), (Texts{u"आग", u"अग"}))
      << "after a vowel: state 1, the consonant's second form; the vowel before a consonant "
         "gives its second form first";
  // Both candidates took one rule for a and one for g, hence two steps, and the closing consonant
  // leaves state 0.
  for (const TrnCandidate& c : candidates_) {
    EXPECT_EQ(c.consumed, u"ag");
    EXPECT_EQ(c.state, 0u);
    EXPECT_EQ(c.steps, 2);
    EXPECT_EQ(c.kind, kTrnConverted);
  }
}

// For "kh" the candidate started by k is extended by h into कह, while kh has already consumed the
// whole text. The extended candidate is listed before the finished one.
TEST_F(ConvertTest, TheLongestMatchingKeyExtendsACandidate) {
  const Table t({rule(u"k", u"क", u"क"), rule(u"kh", u"ख", u"ख"), rule(u"h", u"ह", u"ह")},
                {rule(u"a", u"अ", u"")}, {u"क", u"ख", u"ह", u"अ"});
  EXPECT_EQ(convert(t, u"akh"), Texts{u"अख"}) << "k is a prefix of kh: only kh extends";
  EXPECT_EQ(convert(t, u"kh"), (Texts{u"कह", u"ख"})) << "the first pass starts both";
}

// Both forms of the vowel are the same, so "ak" reaches अक by two ways and must still be listed
// once.
TEST_F(ConvertTest, AnEqualCandidateIsMergedNotAdded) {
  const Table t({rule(u"k", u"क", u"क")}, {rule(u"a", u"अ", u"अ")}, {u"क", u"अ"});
  EXPECT_EQ(convert(t, u"ak"), Texts{u"अक"});
}

// After n the form with the space adds nothing to the output, yet the candidate's consumed text
// grows from "n" to "nt".
TEST_F(ConvertTest, AFormBeginningWithASpaceConsumesItsKeyOnly) {
  const Table t({rule(u"n", u"न", u"न"), rule(u"t", u" त", u"त")}, {}, {u"न", u"त"});
  EXPECT_EQ(convert(t, u"nt"), Texts{u"न"});
  ASSERT_EQ(candidates_.size(), 1u);
  EXPECT_EQ(candidates_[0].consumed, u"nt");
  EXPECT_EQ(convert(t, u"t"), Texts{}) << "the first pass takes the form, which no syllable has";
}

TEST_F(ConvertTest, ATextOfFiftyNineUnitsOrMoreGivesNothing) {
  const Table t({rule(u"k", u"क", u"क"), rule(u"g", u"ग", u"ग")}, {}, {u"क", u"ग"});
  std::u16string typed;
  std::u16string expected;
  // Each key gives exactly one letter, so the first 58 units of typed must convert into the first
  // 58 letters of expected. The syllable list holds only the two single letters, so the check must
  // accept an output made up of several syllables.
  for (size_t i = 0; i < 60; ++i) {
    typed += i % 2 == 0 ? u'k' : u'g';
    expected += i % 2 == 0 ? u'क' : u'ग';
  }
  EXPECT_EQ(convert(t, typed.substr(0, 58)), Texts{expected.substr(0, 58)});
  ASSERT_EQ(candidates_.size(), 1u);
  EXPECT_EQ(candidates_[0].consumed, typed.substr(0, 58));
  EXPECT_EQ(convert(t, typed.substr(0, 59)), Texts{}) << "its whole text could not be recorded";
  EXPECT_EQ(convert(t, typed), Texts{});
  EXPECT_EQ(convert(t, u""), Texts{});
}

TEST_F(ConvertTest, TheCheckStopsAfterTheFourthValidCandidate) {
  std::vector<TrnRule> consonants;
  // Letters 5 and 6 are in no syllable. Letter 5 comes second, before four valid candidates are
  // found, and is dropped. Letter 6 comes after letters 0, 1, 2 and 3 have passed and is no longer
  // looked at.
  for (int i : {0, 5, 1, 2, 3, 6}) consonants.push_back(rule(u"b", letter(i), letter(i)));
  const Table t(consonants, {}, {letter(0), letter(1), letter(2), letter(3)});
  EXPECT_EQ(convert(t, u"b"), (Texts{letter(0), letter(1), letter(2), letter(3), letter(6)}))
      << "one unit: the first pass only; the unknown syllable behind the fourth survives";
}

// The consonant a leaves b to be extended by 25 rules, letters 6 to 30, of which letters 6 to 25
// are kept. The five vowel rules for "ab" finish in the first pass; only letter 1 still fits as
// the 21st candidate, and letters 2 to 5 are lost.
TEST_F(ConvertTest, AnExtensionKeepsTwentyAndAStepTwentyOne) {
  std::vector<TrnRule> consonants = {rule(u"a", letter(0), letter(0))};
  std::vector<TrnRule> vowels;
  std::vector<std::u16string> syllables = {letter(0)};
  for (int i = 1; i <= 5; ++i) {
    vowels.push_back(rule(u"ab", letter(i), letter(i)));
    syllables.push_back(letter(i));
  }
  for (int i = 6; i < 31; ++i) {
    consonants.push_back(rule(u"b", letter(i), letter(i)));
    syllables.push_back(letter(i));
  }
  const Table t(consonants, vowels, syllables);
  Texts expected;
  for (int i = 6; i < 26; ++i) expected.push_back(letter(0) + letter(i));
  expected.push_back(letter(1));
  EXPECT_EQ(convert(t, u"ab"), expected)
      << "25 extensions cut to 20, then the finished candidates up to 21";
}

// A vowel's first form leaves state 1 and its second form state 2, and the consonant extends only
// state 1. So "kak" continues from कअ and not from कआ. Rule e has start state 0 because code 4 at
// p 0 in state 0 fails only in the alternative conditions, which shows that this language uses
// them.
TEST_F(ConvertTest, Language158HasItsOwnPassesAndNoSyllableCheck) {
  const std::vector<TrnRule> consonants = {rule(u"k", u"क", u"ख", 4, 1)};
  const std::vector<TrnRule> vowels = {rule(u"a", u"अ", u"आ", 4, 5), rule(u"e", u"ए", u"ऐ", 4, 0)};
  const Table alt(consonants, vowels, {}, 158);
  EXPECT_EQ(convert(alt, u"ka"), (Texts{u"कअ", u"कआ"}));
  EXPECT_EQ(candidates_[0].state, 1u);
  EXPECT_EQ(candidates_[1].state, 2u);
  EXPECT_EQ(convert(alt, u"kak"), (Texts{u"कअख"}))
      << "a consonant follows only a vowel's first form, with its second form";
  EXPECT_EQ(convert(alt, u"e"), Texts{}) << "start state 0 at p 0: code 4 does not hold";
  const Table checked(consonants, vowels, {}, 52);
  EXPECT_EQ(convert(checked, u"ka"), Texts{}) << "another language drops unknown syllables";
}

TEST_F(ConvertTest, TheFixtureWritesWords) {
  Table fixture({}, {}, {});
  // Replaces the whole description, including the language, joiner and target the constructor has
  // set.
  fixture.d = trntest::devanagari();
  EXPECT_EQ(convert(fixture, u"kamal"), Texts{u"कमल"});
  EXPECT_EQ(convert(fixture, u"k"), Texts{u"क"});
  EXPECT_EQ(convert(fixture, u"nasta"), Texts{u"नस्त"}) << "the virama joins the cluster";
  EXPECT_EQ(convert(fixture, u"bharata"), Texts{u"भरत"});
}

}  // namespace
