// getPhoneBookData against a recording organiser library: this file defines the library's
// functions, so the stand-in's object stays out of the link.
#include "ime_common/phonedb.h"

#include <gtest/gtest.h>
#include <organiser.h>

#include <optional>
#include <string>
#include <vector>

#include "LogText.h"
#include "support/LogCapture.h"
#include "support/ServiceLogLine.h"

namespace {

// State shared by the tests and the library functions defined below. A test fills in the profile
// and its entries, getPhoneBookData calls the functions, and the test then reads the calls to
// check their order. Name lookups are not recorded, so the expected call lists hold only active,
// load, count and release.
struct FakeOrganiser {
  int activeIndex = 0;
  // Set apart from the entries so that a test can make the library claim too few, too many or a
  // negative number of them.
  std::optional<int> count;  // the entries' number when not set
  // Null texts stand for absent names.
  std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> entries;
  std::vector<std::string> calls;
  // True between load and release. Outside that span text() answers null, so names read too early
  // or too late come out as absent.
  bool loaded = false;
};

FakeOrganiser gFake;

// Common body of the two name functions. The pointer leads into the string held in gFake.entries,
// so it is valid only while that entry exists.
const char* text(int profileIndex, int entryIndex, bool first) {
  // The range test has to come before the indexing below, since a test may claim more entries than
  // there are.
  if (!gFake.loaded || profileIndex != gFake.activeIndex || entryIndex < 0 ||
      entryIndex >= static_cast<int>(gFake.entries.size())) {
    return nullptr;
  }
  const auto& name = first ? gFake.entries[entryIndex].first : gFake.entries[entryIndex].second;
  return name ? name->c_str() : nullptr;
}

}  // namespace

extern "C" {
int get_profile_actived_index() {
  gFake.calls.push_back("active");
  return gFake.activeIndex;
}
int load_profile_from_file() {
  gFake.calls.push_back("load");
  gFake.loaded = true;
  return 0;
}
int get_phonebook_count(int profileIndex) {
  gFake.calls.push_back("count(" + std::to_string(profileIndex) + ")");
  // Answers whether or not the profile is loaded; a count asked too early shows only in the
  // recorded order.
  return gFake.count.value_or(static_cast<int>(gFake.entries.size()));
}
const char* get_first_name(int profileIndex, int entryIndex) {
  return text(profileIndex, entryIndex, true);
}
const char* get_last_name(int profileIndex, int entryIndex) {
  return text(profileIndex, entryIndex, false);
}
// Names handed out before stay readable only until here: the texts are destroyed.
void release_data_profile() {
  gFake.calls.push_back("release");
  gFake.loaded = false;
  gFake.entries.clear();
}
}

namespace {

class PhoneBookTest : public ::testing::Test {
 protected:
  void SetUp() override { gFake = FakeOrganiser{}; }

  // Reduces a list to its contact ids, which show both which entries were kept and in what order.
  std::vector<int32_t> ids(const std::vector<PhoneBookEntry>& list) {
    std::vector<int32_t> result;
    for (const auto& entry : list) result.push_back(entry.contactId);
    return result;
  }
};

TEST_F(PhoneBookTest, AnInactiveProfileIsNeitherLoadedNorReleased) {
  // The usable profiles are 0 to 3, so 4 and -1 lie just outside on either side.
  for (const int index : {4, -1, 5, -10000}) {
    // SetUp runs once per test, not once per round, so without this the calls of earlier rounds
    // would pile up.
    gFake = FakeOrganiser{};
    gFake.activeIndex = index;
    gFake.entries = {{"a", "b"}};
    std::vector<PhoneBookEntry> list;
    EXPECT_EQ(getPhoneBookData(list), 0) << index;
    EXPECT_TRUE(list.empty()) << index;
    EXPECT_EQ(gFake.calls, std::vector<std::string>{"active"}) << index;
  }
}

TEST_F(PhoneBookTest, EntriesWithTwoEmptyNamesAreSkippedButCounted) {
  gFake.activeIndex = 2;
  gFake.entries = {{"Min", "Kim"}, {"", ""}, {std::nullopt, "Lee"}, {std::nullopt, std::nullopt}};
  std::vector<PhoneBookEntry> list;
  EXPECT_EQ(getPhoneBookData(list), 4);
  // An id follows the entry's place in the phone book, not in the list. Profile 2 starts at 30000;
  // entry 1 is skipped but keeps its number, so Lee at place 2 gets 30002. The return value 4
  // counts the skipped entries too.
  EXPECT_EQ(ids(list), (std::vector<int32_t>{30000, 30002}));
  EXPECT_EQ(list[1].firstName, "") << "a null name counts as empty";
  EXPECT_EQ(list[1].lastName, "Lee");
  EXPECT_EQ(gFake.calls, (std::vector<std::string>{"active", "load", "count(2)", "release"}));
}

TEST_F(PhoneBookTest, ContactIdsNameTheProfile) {
  for (const int index : {0, 1, 2, 3}) {
    gFake = FakeOrganiser{};
    gFake.activeIndex = index;
    gFake.entries = {{"A", ""}, {"B", ""}};
    std::vector<PhoneBookEntry> list;
    EXPECT_EQ(getPhoneBookData(list), 2);
    // Each profile has a block of 10000 ids: profile 0 starts at 10000 and profile 3 at 40000.
    const int32_t base = (index + 1) * 10000;
    EXPECT_EQ(ids(list), (std::vector<int32_t>{base, base + 1})) << index;
  }
}

TEST_F(PhoneBookTest, AnEmptyProfileStillLoadsAndReleasesOnce) {
  // A negative count must act like zero, and the release must still follow the load.
  for (const int count : {0, -3}) {
    gFake = FakeOrganiser{};
    gFake.count = count;
    std::vector<PhoneBookEntry> list;
    EXPECT_EQ(getPhoneBookData(list), 0) << count;
    // The 0 in count(0) is the active profile's index, not the number of entries.
    EXPECT_EQ(gFake.calls, (std::vector<std::string>{"active", "load", "count(0)", "release"}));
  }
}

TEST_F(PhoneBookTest, EntriesAreAppendedToTheCallersList) {
  gFake.entries = {{"Ann", "Ray"}};
  std::vector<PhoneBookEntry> list{{1, "kept", ""}};
  // The result counts what the library holds, not the length of the list, which already had one
  // entry and now has two.
  EXPECT_EQ(getPhoneBookData(list), 1);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].firstName, "kept");
  EXPECT_EQ(list[1].firstName, "Ann");
  EXPECT_EQ(list[1].lastName, "Ray");
}

TEST_F(PhoneBookTest, NamesAreReadOnlyUpToTheCountTheLibraryGave) {
  gFake.entries = {{"A", ""}, {"B", ""}, {"C", ""}};
  gFake.count = 2;
  std::vector<PhoneBookEntry> list;
  EXPECT_EQ(getPhoneBookData(list), 2);
  // The third entry has a name but lies beyond the count, so it must not appear.
  EXPECT_EQ(ids(list), (std::vector<int32_t>{10000, 10001}));

  gFake = FakeOrganiser{};
  gFake.entries = {{"A", ""}};
  gFake.count = 3;  // more than the library can name: the rest reads as absent
  list.clear();
  EXPECT_EQ(getPhoneBookData(list), 3);
  EXPECT_EQ(ids(list), (std::vector<int32_t>{10000}));
}

TEST_F(PhoneBookTest, AProfileCannotSpillIntoTheNextProfilesIds) {
  gFake.activeIndex = 0;
  // Profile 0 owns the ids 10000 to 19999. The entry at place 10000 would get 20000, the first id
  // of profile 1, so it is left out of the list though the returned count still includes it.
  gFake.entries.assign(10001, {"N", ""});
  std::vector<PhoneBookEntry> list;
  EXPECT_EQ(getPhoneBookData(list), 10001);
  ASSERT_EQ(list.size(), 10000u);
  EXPECT_EQ(list.back().contactId, 19999);
}

TEST_F(PhoneBookTest, LogsTheProfileTheCountAndEachFirstName) {
  imelog::setFullTextEnabled(true);
  gFake.activeIndex = 1;
  gFake.entries = {{"Min", "Kim"}, {std::nullopt, "Lee"}};
  test::LogCapture log;
  std::vector<PhoneBookEntry> list;
  getPhoneBookData(list);
  // Turned off right after the call, because the next test relies on the default form.
  imelog::setFullTextEnabled(false);
  // Only first names are logged. The second entry has none, so its line ends after the colon
  // although the entry itself is kept for its last name.
  EXPECT_EQ(log.texts(), (std::vector<std::string>{
                             "[IME-ASIA][IME-CALL]profileIndex = 1",
                             "[IME-ASIA][IME-CALL]phonebook_count = 2",
                             "[IME-ASIA][IME-CALL] FirstName : Min",
                             "[IME-ASIA][IME-CALL] FirstName : ",
                         }));
  for (const test::LogLine& line : log.lines()) {
    test::expectServiceLine(line, "ime_common/phonedb", "getPhoneBookData", QO_LOG_DEBUG);
  }
}

TEST_F(PhoneBookTest, NamesAreLoggedAsTheirLengthByDefault) {
  gFake.entries = {{"Min", "Kim"}};
  test::LogCapture log;
  std::vector<PhoneBookEntry> list;
  getPhoneBookData(list);
  EXPECT_EQ(log.count("[IME-ASIA][IME-CALL] FirstName : <len 3>"), 1u);
}

}  // namespace
