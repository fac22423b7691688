// Written dates and times: relative date words against a fixed clock, and the forms of typed
// digits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../cjk/JapaneseConverterFixtures.h"
#include "../core/CoreCandidates.h"
#include "engine/cjk/CjkBridge.h"
#include "engine/cjk/JapaneseConverter.h"
#include "engine/core/CoreResults.h"
#include "engine/corebuilders/CoreCandidateForms.h"
#include "input/session/SessionRecords.h"

namespace {

// The moment the engine takes as now. A plain function has no object to read from, so relative()
// hands the wanted time to fixedClock through this variable, and results don't depend on the day
// the tests run.
ZOMDateTime gNow{};
ZOMStatus fixedClock(ZOMDateTime* record) {
  *record = gNow;
  return 0;
}

// Copies each text by pointer and length, so the returned strings stay valid after the entries are
// deleted.
std::vector<std::u16string> textsOf(const SuggestionEntryList& list) {
  std::vector<std::u16string> out;
  for (const SuggestionEntry* entry : list)
    out.emplace_back(entry->text.data(), entry->text.length());
  return out;
}

// Runs the relative date words with a word table filled by hand, so no dictionary data has to be
// loaded. The fixture owns the entries in list_ and frees them between runs and at the end.
class DateFormsTest : public testing::Test {
 protected:
  DateFormsTest() : core_(coretest::coreWithTables()) {
    core_->passState().clock = fixedClock;
    EXPECT_EQ(bridge_.selectConverter(256), kResultSuccess);
    // A word's code is its position in the array, and the code decides which date is written:
    // "kinou" gets 1, "sensengetsu" gets 15. Reordering the words would therefore change the date
    // each one gives.
    auto& table = bridge_.japaneseConverter()->dateWordMap();
    const char16_t* words[16] = {u"kyou",     u"kinou",      u"ototoi",   u"ashita",
                                 u"asatte",   u"ima",        u"kotoshi",  u"rainen",
                                 u"sarainen", u"kyonen",     u"ototoshi", u"kongetsu",
                                 u"raigetsu", u"saraigetsu", u"sengetsu", u"sensengetsu"};
    for (uint32_t code = 0; code < 16; ++code) table[words[code]] = code;
    core_->setCjkBridge(&bridge_);
  }
  ~DateFormsTest() override {
    for (SuggestionEntry* entry : list_) delete entry;
  }
  // Sets the clock, asks for one word on an empty list and returns the texts in the order they
  // were added. Success is expected even for a word that adds nothing.
  std::vector<std::u16string> relative(const char16_t* word, int year, int month, int day,
                                       int hour = 0, int minute = 0) {
    // The list holds bare pointers, so the entries must be deleted before clear() drops them.
    for (SuggestionEntry* entry : list_) delete entry;
    list_.clear();
    // Starts from a zeroed record, so nothing set by an earlier case carries over into the fields
    // not assigned below.
    gNow = ZOMDateTime{};
    gNow.year = static_cast<uint16_t>(year);
    gNow.month = static_cast<uint16_t>(month);
    gNow.day = static_cast<uint16_t>(day);
    gNow.hour = static_cast<uint16_t>(hour);
    gNow.minute = static_cast<uint16_t>(minute);
    InputRecord input;
    input.keyText.assign(word);
    EXPECT_EQ(CoreDateExpressions(*core_).addRelativeDateCandidates(&input, &list_, 1),
              kResultSuccess);
    return textsOf(list_);
  }

  std::unique_ptr<PredictionCore> core_;
  CjkBridge bridge_;
  SuggestionEntryList list_;
};

// Builds the four texts expected for one day, in the order the engine adds them. The date is given
// unpadded: "2024-2-29" also yields "2024/2/29" and the form with year, month and day signs.
std::vector<std::u16string> dateForms(const std::u16string& ymd, const std::u16string& weekday) {
  // y年m月d日, y-m-d, y/m/d, weekday
  std::u16string y, m, d;
  // The date must hold two hyphens. In "2024-2-29" they are at 4 and 6, so the month is the 6 - 4
  // - 1 = 1 unit from 5 on, and the day starts at 7.
  size_t a = ymd.find(u'-'), b = ymd.rfind(u'-');
  y = ymd.substr(0, a);
  m = ymd.substr(a + 1, b - a - 1);
  d = ymd.substr(b + 1);
  return {y + u"\u5E74" + m + u"\u6708" + d + u"\u65E5", ymd, y + u"/" + m + u"/" + d, weekday};
}

// Day words give four forms, month and year words a single one. Whole lists are compared, so a
// missing, extra or misplaced form fails too.
TEST_F(DateFormsTest, RelativeDatesFollowTheCalendar) {
  const std::u16string sunday = u"\u65E5\u66DC\u65E5", monday = u"\u6708\u66DC\u65E5",
                       tuesday = u"\u706B\u66DC\u65E5", wednesday = u"\u6C34\u66DC\u65E5",
                       thursday = u"\u6728\u66DC\u65E5", friday = u"\u91D1\u66DC\u65E5",
                       saturday = u"\u571F\u66DC\u65E5";
  // The date is the clock's; the expected texts are for the day, month or year reached from it.
  struct Case {
    const char* name;
    const char16_t* word;
    int year, month, day;
    std::vector<std::u16string> expected;
  };
  // The weekday belongs to the day reached: 1 March 2024 is a Friday, so its yesterday is a
  // Thursday. Months wrap without showing a year: January gives 1 - 2 = -1, written as 11,
  // February gives 0, written as 12, and November gives 13, written as 1.
  const Case cases[] = {
      {"yesterday of 1 March, leap year", u"kinou", 2024, 3, 1, dateForms(u"2024-2-29", thursday)},
      {"yesterday of 1 March, other year", u"kinou", 2023, 3, 1, dateForms(u"2023-2-28", tuesday)},
      {"yesterday of 1 January", u"kinou", 2025, 1, 1, dateForms(u"2024-12-31", tuesday)},
      {"two days before 1 March", u"ototoi", 2024, 3, 1, dateForms(u"2024-2-28", wednesday)},
      {"two days after 31 December", u"asatte", 2024, 12, 31, dateForms(u"2025-1-2", thursday)},
      {"two days after 28 February, leap", u"asatte", 2024, 2, 28, dateForms(u"2024-3-1", friday)},
      {"two days after 28 February", u"asatte", 2023, 2, 28, dateForms(u"2023-3-2", thursday)},
      {"tomorrow of 31 December", u"ashita", 2023, 12, 31, dateForms(u"2024-1-1", monday)},
      {"today", u"kyou", 2026, 12, 13, dateForms(u"2026-12-13", sunday)},
      {"a Saturday", u"kyou", 2026, 12, 12, dateForms(u"2026-12-12", saturday)},
      {"month before last in January", u"sensengetsu", 2025, 1, 5, {u"11\u6708"}},
      {"month before last in February", u"sensengetsu", 2025, 2, 5, {u"12\u6708"}},
      {"month after next in November", u"saraigetsu", 2025, 11, 5, {u"1\u6708"}},
      {"month after next in December", u"saraigetsu", 2025, 12, 5, {u"2\u6708"}},
      {"year before last", u"ototoshi", 2025, 6, 1, {u"2023\u5E74"}},
      {"a word not in the table", u"nanika", 2025, 6, 1, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(relative(c.word, c.year, c.month, c.day), c.expected) << c.name;
}

// The colon form pads the minutes but not the hour, and the forms with hour and minute signs pad
// neither. The third form uses a twelve-hour clock after its morning or afternoon word: 13 becomes
// 1, while 0 stays 0 and 12 stays 12.
TEST_F(DateFormsTest, NowIsWrittenInThreeTimeForms) {
  struct Case {
    int hour, minute;
    std::vector<std::u16string> expected;
  };
  const Case cases[] = {
      {0, 5, {u"0:05", u"0\u66425\u5206", u"\u5348\u524D0\u66425\u5206"}},
      {12, 0, {u"12:00", u"12\u66420\u5206", u"\u5348\u5F8C12\u66420\u5206"}},
      {13, 30, {u"13:30", u"13\u664230\u5206", u"\u5348\u5F8C1\u664230\u5206"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(relative(u"ima", 2025, 6, 1, c.hour, c.minute), c.expected) << c.hour;
}

// The word has 16 units; the longest one in the table, "sensengetsu", has 11. The overlong word
// leaves the list empty, and a null input is answered with an error code of its own.
TEST_F(DateFormsTest, AWordTooLongForTheBufferAddsNothing) {
  InputRecord input;
  input.keyText.assign(u"abcdefghijklmnop");
  EXPECT_EQ(CoreDateExpressions(*core_).addRelativeDateCandidates(&input, &list_, 1), 0);
  EXPECT_TRUE(list_.empty());
  EXPECT_EQ(CoreDateExpressions(*core_).addRelativeDateCandidates(nullptr, &list_, 1),
            kResultMissingObject);
}

// Digits typed in alphabetic input (no bridge), read day first as the suggestions read them.
class DigitFormsTest : public testing::Test {
 protected:
  DigitFormsTest() : core_(coretest::coreWithTables()) {}
  ~DigitFormsTest() override {
    for (SuggestionEntry* entry : list_) delete entry;
  }
  // Works in two steps: the digits are first read into date records with a parallel list of zero
  // flags, then both lists are written out as texts. Order 1 reads the day first, 0 the month
  // first. The texts are appended to what list_ already holds.
  std::vector<std::u16string> forms(const std::u16string& digits, int order, uint16_t limit = 20) {
    std::vector<LeadingZeroFlags> flags;
    const std::vector<ZOMDateTime> records =
        coreNumberExpressions(*core_).addNumberTimeDateCandidates(digits.c_str(), &flags, order);
    // Digits with no reading end here with an empty result, whatever list_ holds.
    if (records.empty()) return {};
    EXPECT_EQ(CoreDateExpressions(*core_).addDigitTimeDateCandidates(
                  records, flags, digits.c_str(), digits.size(), &list_, order, limit, 0),
              kResultSuccess);
    return textsOf(list_);
  }
  struct Case {
    const char* name;
    std::u16string digits;
    int order;
    std::vector<std::u16string> expected;
  };
  // Each case on an empty list.
  void expectForms(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      // forms() doesn't empty the list itself, because the full-list test needs entries already in
      // it.
      for (SuggestionEntry* entry : list_) delete entry;
      list_.clear();
      EXPECT_EQ(forms(c.digits, c.order), c.expected) << c.name;
    }
  }
  std::unique_ptr<PredictionCore> core_;
  SuggestionEntryList list_;
};

// With the day first, "123" can't be 1/23, as there is no month 23, so the date is split as 12 and
// 3. Where a date is possible it follows the time, first in digits and then with the month's name.
TEST_F(DigitFormsTest, DigitsBecomeTimesThenDates) {
  expectForms({
      {"1200 is the plain time", u"1200", 1, {u"12:00"}},
      {"0930 keeps its leading zero", u"0930", 1, {u"09:30"}},
      {"120030: plain time with seconds, then 1 February 30",
       u"120030",
       1,
       {u"12:00:30", u"1/2/30", u"1 February, 30"}},
      {"120000: no date after two zero digits 5 and 6", u"120000", 1, {u"12:00:00"}},
      {"1230 month first: time before date", u"1230", 0, {u"12:30", u"12/30", u"December 30"}},
      {"123 day first: month 23 is no date", u"123", 1, {u"1:23", u"12/3", u"12 March"}},
  });
}

// With a Japanese bridge the forms with Japanese signs replace the English month names. They keep
// the typed order, so "0105" read day first puts the day sign before the month sign.
TEST_F(DigitFormsTest, JapaneseInputAddsHourMinuteAndMonthDayForms) {
  japanesetest::DataSet data;
  CjkBridge bridge;
  ASSERT_EQ(bridge.selectConverter(256), kResultSuccess);
  ASSERT_EQ(bridge.setUp(256, NarrowString(data.folder().c_str()), kLanguageJapanese),
            kResultSuccess);
  core_->setCjkBridge(&bridge);
  expectForms({
      {"1230 month first",
       u"1230",
       0,
       {u"12:30", u"12\u664230\u5206", u"12/30", u"12\u670830\u65E5"}},
      {"1230 day first: month 30 is no date", u"1230", 1, {u"12:30", u"12\u664230\u5206"}},
      {"0105 day first keeps the typed zeros",
       u"0105",
       1,
       {u"01:05", u"01\u664205\u5206", u"01/05", u"01\u65E505\u6708"}},
      {"more than four digits give nothing", u"12345", 1, {}},
  });
  // The bridge is local and dies before the fixture's core, so the core must let go of it here.
  core_->setCjkBridge(nullptr);
}

// The limit of 2 is already reached by "a" and "b". "1200" has only its plain time, which is still
// added as a third entry; "1230" month first has a time and a date, and neither is added.
TEST_F(DigitFormsTest, AFullListTakesOnlyThePlainTime) {
  for (const char16_t* text : {u"a", u"b"}) {
    ASSERT_EQ(CoreCandidateAdding(*core_).addCandidate(text, &list_, nullptr, 1, 1, 0, 0),
              kResultSuccess);
  }
  EXPECT_EQ(forms(u"1200", 1, 2), (std::vector<std::u16string>{u"a", u"b", u"12:00"}));
  // The first half left three entries, so the list is built anew to start at the limit again.
  for (SuggestionEntry* entry : list_) delete entry;
  list_.clear();
  for (const char16_t* text : {u"a", u"b"}) {
    ASSERT_EQ(CoreCandidateAdding(*core_).addCandidate(text, &list_, nullptr, 1, 1, 0, 0),
              kResultSuccess);
  }
  EXPECT_EQ(forms(u"1230", 0, 2), (std::vector<std::u16string>{u"a", u"b"}));
}

// Records and flags are read in parallel, so two records with one flag set are refused. The second
// call keeps that mismatch but passes null digits, and gets the other code: the null check comes
// first.
TEST_F(DigitFormsTest, MismatchedListsAreRefused) {
  std::vector<ZOMDateTime> records(2);
  std::vector<LeadingZeroFlags> flags(1);
  EXPECT_EQ(CoreDateExpressions(*core_).addDigitTimeDateCandidates(records, flags, u"12", 2, &list_,
                                                                   1, 10, 0),
            kResultNullText);
  EXPECT_EQ(CoreDateExpressions(*core_).addDigitTimeDateCandidates(records, flags, nullptr, 2,
                                                                   &list_, 1, 10, 0),
            kResultMissingObject);
}

}  // namespace
