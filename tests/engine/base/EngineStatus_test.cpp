/*
 * Exercises a process-wide status reporter: the tests set a current result, queue reports, and
 * check what the queue, the listener and the trace file then hold. That state is shared by the
 * whole process, so the fixture restores it before and after each test. A report is classified by
 * the result current when it is queued, so a test that cares about the classification sets the
 * result first. What the listener hears is copied into the fixture, where it can be compared with
 * the queue.
 */
#include "EngineStatus.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "EngineCallbacks.h"
#include "support/TempDir.h"
#include "support/ZOMTestAllocator.h"
#include "support/ZOMTestContext.h"

namespace {

// Owns copies of both texts, so they can be checked after the callback has returned, whatever the
// record itself refers to.
struct Heard {
  int event;
  EngineStatusRecord record;
  std::string text1;
  std::string text2;
};

// Resets the process-wide reporter around each test and records what the listener hears.
class EngineStatusTest : public ::testing::Test {
 protected:
  EngineStatusTest() { reset(); }
  ~EngineStatusTest() override { reset(); }

  // The listener is detached first because setting a result notifies it: the closing
  // setEngineResult(1) would otherwise reach a fixture that is being destroyed.
  static void reset() {
    setStatusListener(nullptr, nullptr);
    setStatusReportingEnabled(true);
    setStatusTraceFile(nullptr);
    clearStatusQueue();
    clearStatusDetails();
    setEngineResult(1);
  }

  void listen(int answer = 1) {
    answer_ = answer;
    // The callback is static, so the fixture passes itself as the context and onEvent casts it
    // back.
    setStatusListener(&EngineStatusTest::onEvent, this);
  }

  static int onEvent(int event, const void* data, void* context) {
    auto* self = static_cast<EngineStatusTest*>(context);
    const auto* record = static_cast<const EngineStatusRecord*>(data);
    // Building a std::string needs a non-null text. Even with nothing queued this holds, as the
    // default record carries two empty strings.
    self->heard_.push_back({event, *record, record->text1, record->text2});
    return self->answer_;
  }

  static EngineStatusRecord peek() {
    EngineStatusRecord record{};
    // A peek leaves the report in the queue, and 1 is expected for an empty queue too.
    EXPECT_EQ(peekStatusReport(&record), 1);
    return record;
  }

  std::vector<Heard> heard_;
  int answer_ = 1;
};

// An empty queue is not a failure. The record is filled with result and status 1, so the return
// value cannot tell it from a queued report.
TEST_F(EngineStatusTest, EmptyQueueGivesTheDefaultRecord) {
  const EngineStatusRecord record = peek();
  EXPECT_EQ(record.resultCode, 1u);
  EXPECT_EQ(record.statusCode, 1u);
  EXPECT_EQ(record.category, 0u);
  EXPECT_EQ(record.flags, 0u);
  EXPECT_STREQ(record.text1, "");
  EXPECT_STREQ(record.text2, "");
}

TEST_F(EngineStatusTest, ClassifiesByTheResultCurrentWhenQueued) {
  // Flags and category follow from the result, not from the reported status 42. Result 53 gives
  // flags 3 without the error argument, result 11 gives 5 with it, and code 2, which the table
  // lacks, gets flags 0 and category 105.
  const struct {
    const char* name;
    int result;
    bool error;
    uint32_t flags;
    uint32_t category;
  } cases[] = {
      {"out of memory as an error", 16, true, 4, 101},
      {"row with flag bits 3", 53, false, 3, 134},
      {"code outside the table", 2, false, 0, 105},
      {"success", 1, false, 0, 0},
      {"last row", 103, false, 0, 155},
      {"read failure", 11, true, 5, 102},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A peek shows the oldest report, so without this each later case would read the record of the
    // first one.
    clearStatusQueue();
    setEngineResultEx(c.result, c.error);
    reportEngineStatus(42, kStatusModuleEngineCore, 7);
    setEngineResult(1);  // later results do not change what was queued
    const EngineStatusRecord record = peek();
    EXPECT_EQ(record.flags, c.flags);
    EXPECT_EQ(record.category, c.category);
    EXPECT_EQ(record.resultCode, static_cast<uint32_t>(c.result));
    EXPECT_EQ(record.statusCode, 42u);
    EXPECT_EQ(record.moduleId, 900u);
    EXPECT_EQ(record.line, 7u);
  }
}

TEST_F(EngineStatusTest, StatusTableHoldsEveryCodeOnce) {
  for (size_t i = 0; i < kEngineStatusTableSize; ++i) {
    // Starting behind i compares each pair once. Two rows with the same code would make the
    // classification of that code ambiguous.
    for (size_t j = i + 1; j < kEngineStatusTableSize; ++j) {
      EXPECT_NE(kEngineStatusTable[i].resultCode, kEngineStatusTable[j].resultCode) << i << j;
    }
  }
}

TEST_F(EngineStatusTest, ListenerAlwaysGetsTheOldestReport) {
  listen();
  reportEngineStatus(10, kStatusModuleInputManager, 1);
  reportEngineStatus(20, kStatusModuleDataInstaller, 2);
  EXPECT_EQ(statusQueueSize(), 2u);
  ASSERT_EQ(heard_.size(), 2u);
  for (const Heard& h : heard_) {
    EXPECT_EQ(h.event, 300);
    EXPECT_EQ(h.record.statusCode, 10u) << "the first report, both times";
    EXPECT_EQ(h.record.moduleId, 2000u);
  }
  popStatusReport();
  // Setting a result notifies the listener as well, with event 200 instead of 300. It passes the
  // oldest report still queued, which after the pop is the one with status 20.
  setEngineResult(5);
  ASSERT_EQ(heard_.size(), 3u);
  EXPECT_EQ(heard_[2].event, 200);
  EXPECT_EQ(heard_[2].record.statusCode, 20u);
  popStatusReport();
  popStatusReport();  // popping an empty queue does nothing
  EXPECT_EQ(statusQueueSize(), 0u);
}

TEST_F(EngineStatusTest, ReportReturnsTheListenersAnswer) {
  EXPECT_EQ(reportEngineStatus(3, kStatusModuleEngineCore, 1), 1) << "no listener";
  listen(77);
  EXPECT_EQ(reportEngineStatus(3, kStatusModuleEngineCore, 1), 77);
  // The answer also travels back through setEngineError, so a listener decides what the caller of
  // either function sees.
  EXPECT_EQ(setEngineError(16), 77);
}

TEST_F(EngineStatusTest, DisabledReportingChangesNothing) {
  setStatusReportingEnabled(false);
  listen();
  // A dropped report returns the same 1 as a report without a listener, so the caller cannot see
  // that nothing was queued.
  EXPECT_EQ(reportEngineStatus(9, kStatusModuleEngineCore, 1), 1);
  const char* texts[] = {"a"};
  EXPECT_EQ(reportEngineStatusWithDetails(9, kStatusModuleEngineCore, 1, texts, 1), 1);
  EXPECT_EQ(statusQueueSize(), 0u);
  EXPECT_TRUE(heard_.empty());
  setEngineResult(4);
  EXPECT_EQ(heard_.size(), 1u) << "results are still set and told";
}

TEST_F(EngineStatusTest, DetailsKeepTheFirstThreeTexts) {
  listen();
  const char* texts[] = {"first", nullptr, "third", "fourth"};
  setEngineResult(53);
  reportEngineStatusWithDetails(53, kStatusModuleInstallData, 12, texts, 4);
  // The first event comes from setEngineResult(53), the second from the report, which is why the
  // texts are read at index 1.
  ASSERT_EQ(heard_.size(), 2u);
  EXPECT_EQ(heard_[1].text1, "first");
  EXPECT_EQ(heard_[1].text2, "") << "a null pointer leaves that detail empty";

  NarrowString strings[3];
  // Four texts meet an array of three strings: the fourth has to be ignored, or the copy would
  // write past the end.
  EXPECT_EQ(copyStatusDetails(texts, 4, strings), 1);
  EXPECT_STREQ(strings[0].cStr(), "first");
  EXPECT_EQ(strings[1].cStr(), nullptr);
  EXPECT_STREQ(strings[2].cStr(), "third");
  // The same strings are reused on purpose: with a count of 1, the "third" left from the previous
  // call has to disappear.
  EXPECT_EQ(copyStatusDetails(texts, 1, strings), 1);
  EXPECT_EQ(strings[2].cStr(), nullptr) << "texts beyond the count release their string";
}

TEST_F(EngineStatusTest, ReportWithTextCarriesOneDetail) {
  setEngineResult(12);
  reportEngineStatusWithText(12, kStatusModuleContextFiles, 3, "/data/Context/User_0.vqc");
  const EngineStatusRecord record = peek();
  EXPECT_STREQ(record.text1, "/data/Context/User_0.vqc");
  EXPECT_STREQ(record.text2, "");
}

TEST_F(EngineStatusTest, FinishCallResult) {
  // The flag matters for code 98, which comes back as 99 with it and as 98 without. Code 70 is
  // turned into 1 and leaves the current result at 1, while 16 is returned and recorded unchanged.
  const struct {
    int code;
    bool flag;
    int returned;
    uint32_t recorded;  // the result code current afterwards; 1 when nothing was recorded
  } cases[] = {
      {1, false, 1, 1},    {70, false, 1, 1},  {98, true, 99, 99},
      {98, false, 98, 98}, {16, true, 16, 16},
  };
  for (const auto& c : cases) {
    // Starting from 1 makes an untouched result recognizable afterwards.
    setEngineResult(1);
    clearStatusQueue();
    EXPECT_EQ(finishCallResult(c.code, c.flag), c.returned) << c.code;
    // The current result is read indirectly: a report queued now takes it over, and the peek shows
    // it.
    reportEngineStatus(1, kStatusModuleEngineCore, 1);
    EXPECT_EQ(peek().resultCode, c.recorded) << c.code;
  }
}

TEST_F(EngineStatusTest, TraceFileGetsOneLinePerReport) {
  test::TempDir dir;
  const std::string path = (dir.path() / "status.txt").string();
  EXPECT_EQ(getStatusTraceFile(), nullptr);
  setStatusTraceFile(path.c_str());
  EXPECT_STREQ(getStatusTraceFile(), path.c_str());
  reportEngineStatus(16, kStatusModulePredictionCore, 321);
  const char* texts[] = {"one", "two", "three"};
  reportEngineStatusWithDetails(53, kStatusModuleDataInstaller, 9, texts, 3);
  const std::string content = test::readFile(path);
  // A line has eight tab-separated fields: date, time, status code, module, line and three
  // details. Without details the last three are empty but keep their tabs, so the columns stay in
  // place.
  const std::regex line(R"(\d\d/\d\d/\d{4}\t\d\d:\d\d:\d\d\t16\t1300\t321\t\t\t\r\n)"
                        R"(\d\d/\d\d/\d{4}\t\d\d:\d\d:\d\d\t53\t1700\t9\tone\ttwo\tthree\r\n)");
  EXPECT_TRUE(std::regex_match(content, line)) << content;
  EXPECT_EQ(statusQueueSize(), 2u);
}

TEST_F(EngineStatusTest, TraceLinesFollowTheEncodingOfAnExistingFile) {
  test::TempDir dir;
  // FF FE is the UTF-16 little-endian byte order mark, so the appended line is expected as
  // two-byte units, low byte first.
  const std::string path = dir.write("status16.txt", std::string("\xFF\xFE", 2)).string();
  setStatusTraceFile(path.c_str());
  reportEngineStatusWithText(23, kStatusModuleLinkFiles, 5, "bad");
  const std::string content = test::readFile(path);
  ASSERT_GT(content.size(), 2u);
  ASSERT_EQ(content.size() % 2, 0u) << "UTF-16 units after the mark";
  std::string narrowed;
  for (size_t i = 2; i + 1 < content.size(); i += 2) {
    // The line is plain ASCII, so each high byte is 0 and the low bytes alone give text the regex
    // can match.
    EXPECT_EQ(content[i + 1], 0);
    narrowed += content[i];
  }
  const std::regex line(R"(\d\d/\d\d/\d{4}\t\d\d:\d\d:\d\d\t23\t1200\t5\tbad\t\t\r\n)");
  EXPECT_TRUE(std::regex_match(narrowed, line)) << narrowed;
}

// Each allocation of writing a trace line is refused in turn (through the system layer's
// allocator, which the trace file and the joined details come from): every run that met a
// refusal reports a failure and leaves no line or one whole line; the run whose refusal hit the
// details writes the line with its detail fields empty.
TEST_F(EngineStatusTest, TraceLineStaysWholeWhenMemoryRunsOut) {
  zomtest::ScopedSystemContext context;
  ASSERT_EQ(context.attachStatus(), ZOM_SUCCESS);
  zomtest::CountingAllocator allocator;
  context.get()->allocator = allocator.get();
  const char* texts[] = {"one", "two", "three"};
  // No trace file is set yet, so this call only queues the report. The runs below write it by
  // calling appendStatusTraceLine() directly.
  reportEngineStatusWithDetails(53, kStatusModuleDataInstaller, 9, texts, 3);
  const std::regex whole(R"(\d\d/\d\d/\d{4}\t\d\d:\d\d:\d\d\t53\t1700\t9\tone\ttwo\tthree\r\n)");
  const std::regex withoutDetails(R"(\d\d/\d\d/\d{4}\t\d\d:\d\d:\d\d\t53\t1700\t9\t\t\t\r\n)");
  test::TempDir dir;

  auto append = [&](uint64_t allowed, std::string* content) {
    // Each run gets a file named after its allowance, so a line left by an earlier run cannot pass
    // as this one's.
    const std::string path = (dir.path() / ("status" + std::to_string(allowed))).string();
    setStatusTraceFile(path.c_str());
    // The allowance starts after the path is set, so the refusal falls into the writing of the
    // line.
    allocator.refuseAfter(allowed);
    const int32_t status = appendStatusTraceLine();
    *content = test::readFile(path);
    return status;
  };
  const uint64_t before = allocator.allocations;
  std::string content;
  ASSERT_EQ(append(UINT64_MAX, &content), ZOM_SUCCESS);
  ASSERT_TRUE(std::regex_match(content, whole)) << content;
  // The unrestricted run tells how many allocations one line takes. If it were 5, the loop would
  // allow 0 to 4 and so refuse each of the five once.
  const uint64_t needed = allocator.allocations - before;
  ASSERT_GT(needed, 0u);

  int linesWithoutDetails = 0;
  for (uint64_t allowed = 0; allowed < needed; ++allowed) {
    SCOPED_TRACE(allowed);
    EXPECT_LT(append(allowed, &content), 0) << "the refusal is reported";
    if (std::regex_match(content, withoutDetails)) {
      ++linesWithoutDetails;
    } else if (!content.empty()) {
      EXPECT_TRUE(std::regex_match(content, whole)) << content;
    }
  }
  EXPECT_EQ(linesWithoutDetails, 1);
  // Failed runs have to give back what they had already allocated.
  EXPECT_EQ(allocator.live(), 0u);
}

TEST_F(EngineStatusTest, UnwritableTraceFileStillQueuesTheReport) {
  setStatusTraceFile("/nonexistent-folder/status.txt");
  // The direct call returns the failure, whereas reportEngineStatus below still queues its report
  // and tells the listener.
  EXPECT_LT(appendStatusTraceLine(), 0);
  listen();
  reportEngineStatus(12, kStatusModuleEngineCore, 1);
  EXPECT_EQ(statusQueueSize(), 1u);
  EXPECT_EQ(heard_.size(), 1u);
  // An empty path turns tracing off just as null does, and appending then returns 0 because there
  // is nothing to write.
  setStatusTraceFile("");
  EXPECT_EQ(getStatusTraceFile(), nullptr);
  EXPECT_EQ(appendStatusTraceLine(), 0);
}

}  // namespace
