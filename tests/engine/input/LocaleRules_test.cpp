/*
 * Tests how locale rules rewrite a word into two result strings. A table of cases gives rule
 * lines, a word and both expected results; expectRules loads the rules and runs them the way a
 * caller does, with a blank after the word that the length leaves out. Rules are grouped by
 * character, and at each position the first rule whose conditions hold supplies the output and the
 * step to the next position. The remaining tests cover null arguments and outputs that fail, where
 * both results must end up empty.
 */
#include "input/LocaleRules.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/input/LocaleFixtures.h"

namespace {

using localetest::describe;
using localetest::Record;

// The language mapping of the tests: á and à stand for a.
class AccentMapping final : public LocaleCharacterMapping {
 public:
  // Returns false and leaves substitute untouched for other characters, so the rest of the table
  // behaves as it would without a mapping.
  bool mapCharacter(char16_t character, char16_t* substitute) const override {
    if (character != u'á' && character != u'à') return false;
    *substitute = u'a';
    return true;
  }
};

// Keeps one byte per character, which is enough because the expected results are plain ASCII.
std::string narrow(const WideString& text) {
  std::string out;
  for (size_t i = 0; i < text.length(); ++i) out += static_cast<char>(text.data()[i]);
  return out;
}

struct RuleCase {
  const char* name;
  const char* rules;  // rule lines of a locale description
  const char16_t* word;
  const char* first;
  const char* second;
  size_t length = SIZE_MAX;  // the word's length unless given
};

// The caller's form: the word with one blank appended, passed with the word's length. The input
// sits in a buffer of exactly its size, so that a read past its terminator is caught.
void expectRules(const RuleCase& c, const LocaleCharacterMapping* mapping) {
  // The record has to outlive the call, since the rule groups are passed as a pointer into it.
  Record record;
  ASSERT_EQ(record.load(describe(std::string("version 6\nlanguage eng\nregion US\n") + c.rules)),
            kResultSuccess)
      << c.name;
  const std::u16string input = std::u16string(c.word) + u" ";
  // The extra unit is the terminator: "aa" becomes 'a', 'a', blank, 0, which is 4 units.
  auto buffer = std::make_unique<char16_t[]>(input.size() + 1);
  std::char_traits<char16_t>::copy(buffer.get(), input.c_str(), input.size() + 1);
  // Leaves the appended blank out of the length, so position -1 means the word's last letter while
  // conditions can still look at the blank.
  const size_t length = c.length != SIZE_MAX ? c.length : input.size() - 1;
  // Both results start with old text, so a case that expects nothing also proves that they are
  // cleared.
  WideString first(u"stale");
  WideString second(u"stale");
  EXPECT_EQ(applyLocaleRules(&record->ruleGroups, buffer.get(), length, &first, &second, mapping),
            kResultSuccess)
      << c.name;
  EXPECT_EQ(narrow(first), c.first) << c.name;
  EXPECT_EQ(narrow(second), c.second) << c.name;
}

TEST(LocaleRulesTest, RuleTable) {
  // In "abcb" the rule for a has advance 2, so after index 0 the next is 0 + 2 + 1 = 3: c is
  // skipped and the last b gives "AB". In "cats" kind 2 with value -1 looks at 4 - 1 = 3, the s,
  // whatever the current position. An unknown kind empties both results only when it is reached:
  // after kind 4 with value 5 has failed, kind 9 is not looked at and the next rule gives Y.
  const RuleCase cases[] = {
      {"a rule without conditions at any position rewrites every key character in both results",
       "rule a first=x\n", u"banana", "xxx", "xxx"},
      {"characters without a rule that holds produce nothing", "rule n first=N\n", u"banana", "NN",
       "NN"},
      {"position -1 fires on the last counted character, not on the appended blank",
       "rule a position=-1 first=L\nrule \\s position=-1 first=B\n", u"aa", "L", "L"},
      {"position 0 or more fires at that index only", "rule a position=1 first=P\n", u"aaa", "P",
       "P"},
      {"the first rule that holds wins", "rule a first=1 when kind=4 value=0\nrule a first=2\n",
       u"aa", "21", "21"},
      {"advance 2 makes the next position i + 3",
       "rule a first=A advance=2\nrule b first=B\nrule c first=C\n", u"abcb", "AB", "AB"},
      {"a first output beginning with a blank leaves the first result alone",
       "rule a first=\\sx second=y\n", u"a", "", "y"},
      {"the second result takes the first output when the second does not count",
       "rule a first=x second=\\sy\n", u"a", "x", "x"},
      {"both outputs that do not count add nothing", "rule a first=\\sx\n", u"a", "", ""},
      {"kind 1 compares at i + value", "rule a first=X when kind=1 value=1 texts=b\n", u"abac", "X",
       "X"},
      {"kind 1 with value -1 at i = 0 does not hold",
       "rule a position=0 first=X "
       "when kind=1 value=-1 texts=q\n",
       u"ab", "", ""},
      {"kind 1 with value -1 at i = 0 holds when negated",
       "rule a position=0 first=X when kind=1 value=-1 texts=q flags=negate\n", u"ab", "X", "X"},
      {"kind 2 compares at length + value", "rule a first=S when kind=2 value=-1 texts=s\n",
       u"cats", "S", "S"},
      {"kind 2 may look at the appended blank", "rule s first=E when kind=2 value=0 texts=\\s\n",
       u"ss", "EE", "EE"},
      {"kind 3 compares at the fixed offset", "rule a first=U when kind=3 value=0 texts=un\n",
       u"unable", "U", "U"},
      {"kind 3 with value 1001 searches the whole input",
       "rule a first=Z when kind=3 value=1001 texts=zz\n", u"pizza", "Z", "Z"},
      {"kind 3 with value 1001 and no occurrence",
       "rule a first=Z when kind=3 value=1001 texts=zzz\n", u"pizza", "", ""},
      {"kind 4 holds when i > value", "rule a first=A when kind=4 value=1\n", u"aaaa", "AA", "AA"},
      {"kind 5 holds when i < value", "rule a first=A when kind=5 value=1\n", u"aaaa", "A", "A"},
      {"without flags some text must match", "rule a first=X when kind=1 value=1 texts=q,b\n",
       u"ab", "X", "X"},
      {"flag all: every text must match",
       "rule a first=X when kind=1 value=1 texts=b,bc "
       "flags=all\n",
       u"abd", "", ""},
      {"flag all with every text matching",
       "rule a first=X when kind=1 value=1 texts=b,bd "
       "flags=all\n",
       u"abd", "X", "X"},
      {"negate alone: the first text decides, a later match does not count",
       "rule a position=0 first=X when kind=1 value=1 texts=a,b flags=negate\n", u"ab", "X", "X"},
      {"negate alone: a match of the first text fails",
       "rule a position=0 first=X when kind=1 value=1 texts=a,b flags=negate\n", u"aa", "", ""},
      {"negate and all: holds when no text matches",
       "rule a first=X when kind=1 value=1 texts=q,r flags=negate+all\n", u"ab", "X", "X"},
      {"negate and all: fails when a later text matches",
       "rule a first=X when kind=1 value=1 texts=q,b flags=negate+all\n", u"ab", "", ""},
      {"a condition without texts does not hold", "rule a first=X when kind=1 value=0\n", u"a", "",
       ""},
      {"conditions stop at the first that fails",
       "rule a first=X when kind=4 value=5 when kind=9\nrule a first=Y\n", u"a", "Y", "Y"},
      {"a condition of an unknown kind empties both results",
       "rule a first=A\nrule b first=B when kind=6\n", u"aab", "", ""},
      {"a text reaching past the terminator does not match",
       "rule a first=X when kind=1 value=1 texts=\\sb\n", u"a", "", ""},
      {"an offset past the terminator does not match",
       "rule a first=X when kind=3 value=300 texts=a\n", u"a", "", ""},
      {"an offset past the terminator holds when negated",
       "rule a first=X when kind=1 value=40 texts=a flags=negate\n", u"a", "X", "X"},
      {"a length beyond the text covers only the text", "rule a first=X\n", u"aa", "XX", "XX", 40},
      {"the language's mapping finds the group of a substitute", "rule a first=A\n", u"áxà", "AA",
       "AA"},
  };
  // Passed to every case, though it matters only for "áxà": both accented letters lead to the
  // group of a, and x has no rule, which gives "AA".
  const AccentMapping mapping;
  for (const RuleCase& c : cases) expectRules(c, &mapping);
}

// Null groups or a null text mean that there is nothing to rewrite, which is a success with both
// results cleared. A null result has nowhere to write to and is a bad argument.
TEST(LocaleRulesTest, NothingToDoGivesEmptyResults) {
  WideString first(u"stale");
  WideString second(u"stale");
  EXPECT_EQ(applyLocaleRules(nullptr, u"a ", 1, &first, &second, nullptr), kResultSuccess);
  EXPECT_TRUE(first.isEmpty());
  EXPECT_TRUE(second.isEmpty());
  Record record;
  ASSERT_EQ(record.load(describe("language eng\nregion US\nrule a first=x\n")), kResultSuccess);
  EXPECT_EQ(applyLocaleRules(&record->ruleGroups, nullptr, 1, &first, &second, nullptr),
            kResultSuccess);
  EXPECT_EQ(applyLocaleRules(&record->ruleGroups, u"a ", 1, nullptr, &second, nullptr),
            kResultBadArgument);
  EXPECT_EQ(findRuleGroup(nullptr, u'a'), nullptr);
}

// An output that refuses its nth append, as a string whose memory runs out.
class FailingOutput final : public LocaleRuleOutput {
 public:
  explicit FailingOutput(int failAt) : failAt_(failAt) {}
  // Empties the text but does not reset the number of appends, so clearing at the start or after a
  // failure does not shift the append that fails.
  void clear() override { text_.clear(); }
  bool append(const char16_t* text, size_t count) override {
    // Counts before comparing, so the first append is number 1 and a failAt of 0 never fails. The
    // refused text is not added.
    if (++appends_ == failAt_) return false;
    text_.append(text, count);
    return true;
  }
  const std::u16string& text() const { return text_; }

 private:
  int failAt_;
  int appends_ = 0;
  std::u16string text_;
};

TEST(LocaleRulesTest, AFailedAppendIsReportedAndLeavesBothResultsEmpty) {
  Record record;
  ASSERT_EQ(record.load(describe("language eng\nregion US\nrule a first=x second=y\n")),
            kResultSuccess);
  // "aa" needs two appends on each output. With 1 the failure comes before anything is stored;
  // with 2 there is already output from the first a, which must be removed again.
  for (int failAt : {1, 2}) {
    FailingOutput first(failAt);
    FailingOutput second(failAt);
    EXPECT_EQ(applyLocaleRulesTo(&record->ruleGroups, u"aa ", 2, first, second, nullptr),
              kResultOutOfMemory)
        << failAt;
    EXPECT_TRUE(first.text().empty()) << failAt;
    EXPECT_TRUE(second.text().empty()) << failAt;
  }
  // The same rules and word without a failure, to show that the empty results above come from the
  // refused append.
  FailingOutput first(0);
  FailingOutput second(0);
  EXPECT_EQ(applyLocaleRulesTo(&record->ruleGroups, u"aa ", 2, first, second, nullptr),
            kResultSuccess);
  EXPECT_EQ(first.text(), u"xx");
  EXPECT_EQ(second.text(), u"yy");
}

}  // namespace
