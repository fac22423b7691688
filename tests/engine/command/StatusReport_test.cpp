// A status report as a caller reads it: the status code from the reporting module and result, and
// the report's text, whole or cut to the caller's buffer.
#include "engine/command/StatusReport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The text defaults to an empty string, not null, because a null text makes a text request fail
// with kStatusReportNoText.
EngineStatusRecord report(uint32_t statusCode, uint32_t moduleId, const char* text = "") {
  EngineStatusRecord record{};
  record.statusCode = statusCode;
  record.moduleId = moduleId;
  record.text1 = text;
  record.text2 = "";
  return record;
}

TEST(StatusReportTest, CodeJoinsTheModuleNumberAndTheResultsReason) {
  struct Case {
    const char* name;
    uint32_t statusCode;
    uint32_t moduleId;
    uint32_t expected;
  };
  // In these rows a numbered module gives 0xC100 plus its number in the high half and the reason
  // in the low half: module id 900 has number 1, so out of memory becomes 0xC101 and 0x000A. Id
  // 2400 has number 10, hence 0xC10A. Ids without a number leave 0xC000 in the high half, and
  // success is plain 0 with no module in it.
  const Case cases[] = {
      {"core out of memory", 16, 900, 0xC101000A},
      {"profiles bad argument", 13, 1000, 0xC1040005},
      {"a module without number", 18, 1300, 0xC000000F},
      {"an unknown module id", 18, 901, 0xC000000F},
      {"the last module of the table", 15, 2400, 0xC10A0007},
      {"success has no reason", 1, 900, 0},
      {"a result beyond the table gets the generic reason", 500, 900, 0xC1010001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A request for the code alone needs no buffer, so a null pointer with size 0 is accepted.
    StatusReportQuery query{kStatusReportCode, 0, 0, nullptr, 0};
    EXPECT_EQ(fillStatusReportQuery(&query, report(c.statusCode, c.moduleId)), kCommandSuccess);
    EXPECT_EQ(query.status, c.expected);
  }
}

TEST(StatusReportTest, WholeTextThatDoesNotFitAsksForItsSize) {
  char buffer[4] = {'x', 'x', 'x', 'x'};
  // The last field works both ways: it carries the buffer size in and, when the text does not fit,
  // the size needed out. Ten characters and the NUL make 11, and the buffer itself stays
  // untouched.
  StatusReportQuery query{kStatusReportWholeText, 0, 0, buffer, sizeof buffer};
  EXPECT_EQ(fillStatusReportQuery(&query, report(16, 900, "0123456789")), kStatusReportTextTooLong);
  EXPECT_EQ(query.textSize, 11u);
  EXPECT_EQ(std::memcmp(buffer, "xxxx", 4), 0);

  // Exactly the size asked for above, so a caller that allocates textSize bytes and repeats the
  // query must succeed.
  char wide[11];
  query = {kStatusReportWholeText, 0, 0, wide, sizeof wide};
  EXPECT_EQ(fillStatusReportQuery(&query, report(16, 900, "0123456789")), kCommandSuccess);
  EXPECT_STREQ(wide, "0123456789");
}

TEST(StatusReportTest, TruncatedTextKeepsWhatFitsWithItsNul) {
  // Room for three characters and the NUL. Cutting the text counts as success, unlike the
  // whole-text request.
  char buffer[4];
  StatusReportQuery query{kStatusReportTruncatedText | kStatusReportCode, 0, 0, buffer,
                          sizeof buffer};
  EXPECT_EQ(fillStatusReportQuery(&query, report(16, 900, "0123456789")), kCommandSuccess);
  EXPECT_STREQ(buffer, "012");
  EXPECT_EQ(query.status, 0xC101000Au);
}

TEST(StatusReportTest, TextRequestsNeedABufferAndAText) {
  char buffer[8];
  for (const uint32_t mask : {kStatusReportWholeText, kStatusReportTruncatedText}) {
    SCOPED_TRACE(mask);
    StatusReportQuery noBuffer{mask, 0, 0, nullptr, 8};
    EXPECT_EQ(fillStatusReportQuery(&noBuffer, report(16, 900, "text")), kStatusReportBadBuffer);
    StatusReportQuery noRoom{mask, 0, 0, buffer, 0};
    EXPECT_EQ(fillStatusReportQuery(&noRoom, report(16, 900, "text")), kStatusReportBadBuffer);
    StatusReportQuery noText{mask, 0, 0, buffer, sizeof buffer};
    EXPECT_EQ(fillStatusReportQuery(&noText, report(16, 900, nullptr)), kStatusReportNoText);
  }
}

}  // namespace

// ---- The status report commands over the engine's report queue.

class StatusReportCommandTest : public ::testing::Test {
 protected:
  // The queue outlives a single test, so it is emptied on both sides: no earlier report is read
  // here and none is left behind.
  void SetUp() override { clearStatusQueue(); }
  void TearDown() override { clearStatusQueue(); }
  static CommandStatus getReport(StatusReportQuery* query) {
    return statusReportCommand(nullptr, kOpGetStatusReport, reinterpret_cast<uintptr_t>(query), 0);
  }
};

TEST_F(StatusReportCommandTest, AnEmptyQueueLeavesTheQueryUntouched) {
  char buffer[4] = {'x', 'x', 'x', 'x'};
  // The 77 and the x characters are markers: any write to the status or buffer without a report
  // would show.
  StatusReportQuery query{kStatusReportCode | kStatusReportWholeText, 0, 77, buffer, sizeof buffer};
  EXPECT_EQ(getReport(&query), kStatusReportQueueEmpty);
  EXPECT_EQ(query.status, 77u);
  EXPECT_EQ(query.textSize, 4u);
  EXPECT_EQ(std::memcmp(buffer, "xxxx", 4), 0);
  // The queue is empty here too, so this result shows that the null query is refused ahead of the
  // queue check.
  EXPECT_EQ(getReport(nullptr), kStatusReportBadBuffer);
}

// Reports are read oldest first; a report stays queued until a query takes it whole.
TEST_F(StatusReportCommandTest, ReportsLeaveTheQueueOnlyWhenReadWhole) {
  reportEngineStatusWithText(kResultOutOfMemory, kStatusModuleEngineCore, __LINE__, "0123456789");
  // Module id 4321 has no number, so this report's code is expected below as 0xC000 with reason 5.
  reportEngineStatusWithText(kResultBadArgument, 4321, __LINE__, "unknown module");
  ASSERT_EQ(statusQueueSize(), 2u);

  char small[4];
  StatusReportQuery whole{kStatusReportCode | kStatusReportWholeText, 0, 0, small, sizeof small};
  EXPECT_EQ(getReport(&whole), kStatusReportTextTooLong);
  EXPECT_EQ(whole.textSize, 11u);
  // The code is filled in even though the text did not fit, and the report stays queued for
  // another try with 11 bytes.
  EXPECT_EQ(whole.status, 0xC101000Au);
  EXPECT_EQ(statusQueueSize(), 2u);

  // A cut read takes the report off the queue, so the characters after "012" cannot be fetched
  // afterwards.
  StatusReportQuery cut{kStatusReportTruncatedText, 0, 0, small, sizeof small};
  EXPECT_EQ(getReport(&cut), kCommandSuccess);
  EXPECT_STREQ(small, "012");
  EXPECT_EQ(statusQueueSize(), 1u);

  char room[32];
  StatusReportQuery next{kStatusReportCode | kStatusReportWholeText, 0, 0, room, sizeof room};
  EXPECT_EQ(getReport(&next), kCommandSuccess);
  EXPECT_EQ(next.status, 0xC0000005u);
  EXPECT_STREQ(room, "unknown module");
  EXPECT_EQ(getReport(&next), kStatusReportQueueEmpty);
}

TEST_F(StatusReportCommandTest, ClearingEmptiesTheQueue) {
  reportEngineStatusWithText(kResultOutOfMemory, kStatusModuleEngineCore, __LINE__, "a");
  reportEngineStatusWithText(kResultOutOfMemory, kStatusModuleEngineCore, __LINE__, "b");
  EXPECT_EQ(statusReportCommand(nullptr, kOpClearStatusReports, 0, 0), kCommandSuccess);
  StatusReportQuery query{kStatusReportCode, 0, 0, nullptr, 0};
  EXPECT_EQ(getReport(&query), kStatusReportQueueEmpty);
}
