/*
 * Checks the state that ImeDataClass holds: its starting values, the shared instance, the log
 * lines of its accessors and the copying of its candidate list. Apart from the test of the shared
 * instance, the tests build objects of their own, so a value set in one does not reach another.
 * The logging tests open a test::LogCapture before the calls and compare the lines it collected.
 * The full-text switch of imelog belongs to no object, so the test that turns it on also turns it
 * off at its end.
 */
#include "ime_common/ImeDataClass.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "LogText.h"
#include "support/LogCapture.h"
#include "support/ServiceLogLine.h"

namespace {

TEST(ImeDataClassTest, StartsZeroAndEmpty) {
  const ImeDataClass data;
  EXPECT_EQ(data.getLanguage(), 0);
  EXPECT_EQ(data.getSelectIndex(), 0) << "no initialize request yet";
  EXPECT_EQ(data.getCurrentText(), "");
  EXPECT_FALSE(data.getConvertIsComplete());
  EXPECT_FALSE(data.getFirstSpeller());
  EXPECT_EQ(data.getInputMode(), 0);
  EXPECT_FALSE(data.getNameInput());
  EXPECT_EQ(data.getType(), 0);
  EXPECT_TRUE(data.getCandidateList().empty());
}

TEST(ImeDataClassTest, OneInstanceServesTheProcess) {
  ImeDataClass& first = ImeDataClass::getInstance();
  // Nothing resets this 42, so it stays in the shared instance after the test. A test that needs
  // starting values has to construct its own object.
  first.setType(42);
  EXPECT_EQ(&ImeDataClass::getInstance(), &first);
  EXPECT_EQ(ImeDataClass::getInstance().getType(), 42);
}

TEST(ImeDataClassTest, EachAccessorLogsUnderItsOwnName) {
  imelog::setFullTextEnabled(true);
  ImeDataClass data;
  // The rows run in order on one object, so a getter's row expects the value stored by the
  // setter's row above it: setSelectIndex(-1) is why getSelectIndex logs -1. Moving a row changes
  // what the later ones must expect. The tildes belong to the compared text, and the tail of
  // getConvertIsComplete is shorter than the others.
  const struct {
    const char* function;
    std::function<void()> call;
    const char* text;
  } cases[] = {
      {"setSelectIndex", [&] { data.setSelectIndex(-1); }, "[IME-ASIA]setSelectIndex -1"},
      {"getSelectIndex", [&] { data.getSelectIndex(); }, "[IME-ASIA][IME-CALL]getSelectIndex -1"},
      {"setCurrentText", [&] { data.setCurrentText("ab"); }, "[IME-ASIA]setCurrentText ab"},
      {"getCurrentText", [&] { data.getCurrentText(); }, "[IME-ASIA][IME-CALL]getCurrentText ab"},
      {"setConvertIsComplete", [&] { data.setConvertIsComplete(true); },
       "[IME-ASIA]setConvertIsComplete 1~~~~~~~~~~~~~~~~~~"},
      {"getConvertIsComplete", [&] { data.getConvertIsComplete(); },
       "[IME-ASIA][IME-CALL]getConvertIsComplete 1~~~~~~~~~~~~~~~~"},
      {"setFirstSpeller", [&] { data.setFirstSpeller(true); },
       "[IME-ASIA]setFirstSpeller 1~~~~~~~~~~~~~~~~~~"},
      {"getFirstSpeller", [&] { data.getFirstSpeller(); },
       "[IME-ASIA][IME-CALL]getFirstSpeller 1~~~~~~~~~~~~~~~~~~"},
      {"setInputMode", [&] { data.setInputMode(9); }, "[IME-ASIA]setInputMode 9~~~~~~~~~~~~~~~~~~"},
      {"getInputMode", [&] { data.getInputMode(); },
       "[IME-ASIA][IME-CALL]getInputMode 9~~~~~~~~~~~~~~~~~~"},
      {"setNameInput", [&] { data.setNameInput(false); },
       "[IME-ASIA]setNameInput 0~~~~~~~~~~~~~~~~~~"},
      {"getNameInput", [&] { data.getNameInput(); },
       "[IME-ASIA][IME-CALL]getNameInput 0~~~~~~~~~~~~~~~~~~"},
      {"setType", [&] { data.setType(4); }, "[IME-ASIA]setType 4~~~~~~~~~~~~~~~~~~"},
      {"getType", [&] { data.getType(); }, "[IME-ASIA][IME-CALL]getType 4~~~~~~~~~~~~~~~~~~"},
  };
  for (const auto& c : cases) {
    // A new capture for each row keeps the count of one line below about this call alone.
    test::LogCapture log;
    c.call();
    const std::vector<test::LogLine> lines = log.lines();
    // Asserted, not just expected, because lines[0] is read next and does not exist when nothing
    // was logged.
    ASSERT_EQ(lines.size(), 1u) << c.function;
    EXPECT_EQ(lines[0].text, c.text);
    test::expectServiceLine(lines[0], "ime_common/ImeDataClass", c.function, QO_LOG_DEBUG);
  }
  imelog::setFullTextEnabled(false);
}

TEST(ImeDataClassTest, TypedTextIsLoggedAsItsLengthByDefault) {
  ImeDataClass data;
  test::LogCapture log;
  data.setCurrentText("secret");
  // With full text off, the value gives way to its length: "secret" has six characters, hence <len
  // 6>.
  EXPECT_EQ(log.texts(), std::vector<std::string>{"[IME-ASIA]setCurrentText <len 6>"});
}

TEST(ImeDataClassTest, LanguageAndCandidateListAreNotLogged) {
  ImeDataClass data;
  // Opened before the setters, so the check at the end covers both setters and both getters.
  test::LogCapture log;
  data.setLanguage(2);
  data.setCandidateList({"a"});
  EXPECT_EQ(data.getLanguage(), 2);
  EXPECT_EQ(data.getCandidateList().size(), 1u);
  EXPECT_TRUE(log.lines().empty());
}

TEST(ImeDataClassTest, TheCandidateListIsStoredAndHandedOutAsACopy) {
  ImeDataClass data;
  std::vector<std::string> given{"b", "a", "c"};
  data.setCandidateList(given);
  // Changes the caller's vector after the call; the stored list must still have three entries.
  given.push_back("d");
  EXPECT_EQ(data.getCandidateList(), (std::vector<std::string>{"b", "a", "c"}));

  std::vector<std::string> taken = data.getCandidateList();
  taken.clear();
  EXPECT_EQ(data.getCandidateList().size(), 3u);

  // An empty list replaces the stored one; it is not taken as "no change".
  data.setCandidateList({});
  EXPECT_TRUE(data.getCandidateList().empty());
}

}  // namespace
