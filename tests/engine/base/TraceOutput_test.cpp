/*
 * Checks where trace and debug text goes and in what form it arrives. Trace calls hand records to
 * one printer for the whole process, which selectTraceSink or setTracePrinter replaces; the
 * default printer writes to the output stream of the system context. The fixture listens at both
 * places: onOutput collects what reaches the stream, and onTrace collects the records themselves
 * once record() has been called. As the printer and the level are global, each test has to leave
 * them as it found them.
 */
#include "TraceOutput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ZOMTestContext.h"
#include "zomsysmem/zomout.h"

namespace {

// Holds its own copy of the text, so a record can be examined after the callback has returned.
struct Traced {
  std::string text;
  uint64_t length;
  uint32_t level;
};

// A system context whose output stream hands every message to this fixture, and a trace printer
// that records the records it is sent. Both are put back afterwards.
class TraceOutputTest : public ::testing::Test {
 protected:
  TraceOutputTest() {
    ZOMOut_Create(&stream_, nullptr, 0, 1024);
    uint32_t id = 0;
    // The sink gets this fixture as its context, which is how the static callback finds its way
    // back to the object.
    ZOMOut_AddSink(stream_, kZOMOutSinkCallback, &TraceOutputTest::onOutput, this, &id);
    context_.get()->output = stream_;
    setTraceLevel(0);
  }
  ~TraceOutputTest() override {
    // Goes first, because a printer set by record() still points to this fixture and would outlive
    // it.
    selectTraceSink(kTraceSinkOutput);
    setTraceLevel(0);
    // The context lets go of the stream before it is destroyed, so it never holds a pointer to a
    // dead stream.
    context_.get()->output = nullptr;
    ZOMOut_Destroy(&stream_);
  }

  // Takes the place of the default printer, so after this call traces end up in traced_ and no
  // longer in output_.
  void record() { setTracePrinter(&TraceOutputTest::onTrace, this); }

  static ZOMStatus onOutput(const ZOMOutMessage* message, void* context) {
    auto* self = static_cast<TraceOutputTest*>(context);
    self->output_ += message->text;
    self->levels_.push_back(message->level);
    return ZOM_SUCCESS;
  }

  static int onTrace(int event, const void* data, void* context) {
    auto* self = static_cast<TraceOutputTest*>(context);
    const auto* trace = static_cast<const TraceRecord*>(data);
    EXPECT_EQ(event, 300);
    // The text is taken by its length, without relying on a closing zero.
    self->traced_.push_back({std::string(trace->text, trace->length), trace->length, trace->level});
    return 1;
  }

  zomtest::ScopedSystemContext context_;
  ZOMOutput* stream_ = nullptr;
  std::string output_;
  std::vector<uint32_t> levels_;
  std::vector<Traced> traced_;
};

TEST_F(TraceOutputTest, DefaultPrinterWritesToTheSystemOutput) {
  EXPECT_EQ(hasTracePrinter(), 1);
  EXPECT_EQ(traceLine("hello", 5), 1);
  EXPECT_EQ(output_, "hello\n");
  // Two messages, one for the text and one for the line break.
  ASSERT_EQ(levels_.size(), 2u);
  EXPECT_EQ(levels_[0], 8u);
}

TEST_F(TraceOutputTest, SinkSelection) {
  EXPECT_EQ(selectTraceSink(1), 13);
  EXPECT_EQ(hasTracePrinter(), 1) << "an unknown kind keeps the printer";
  EXPECT_EQ(selectTraceSink(6), 13);
  // Discarding is a working printer that drops its text, so calls still return 1. With
  // kTraceSinkNone there is no printer at all, and the same calls fail with 19.
  EXPECT_EQ(selectTraceSink(kTraceSinkDiscard), 1);
  EXPECT_EQ(traceWrite("gone", 4), 1);
  EXPECT_EQ(traceFormat("%d", 5), 1);
  EXPECT_EQ(output_, "");
  EXPECT_EQ(selectTraceSink(kTraceSinkNone), 1);
  EXPECT_EQ(checkTracePrinter(), 19);
  EXPECT_EQ(traceWrite("gone", 4), 19);
  EXPECT_EQ(traceLine("gone", 4), 19);
  EXPECT_EQ(traceWide(u"gone", 4), 19);
  EXPECT_EQ(output_, "");
  EXPECT_EQ(selectTraceSink(kTraceSinkOutput), 1);
  EXPECT_EQ(checkTracePrinter(), 1);
}

TEST_F(TraceOutputTest, LineSendsTheTextThenABreakWithTheSameLevel) {
  record();
  setTraceLevel(6);
  EXPECT_EQ(traceLine("abc", 3), 1);
  ASSERT_EQ(traced_.size(), 2u);
  EXPECT_EQ(traced_[0].text, "abc");
  EXPECT_EQ(traced_[1].text, "\n");
  EXPECT_EQ(traced_[1].length, 1u);
  EXPECT_EQ(traced_[1].level, 6u);
}

TEST_F(TraceOutputTest, FormattedTracesAreCutTo254Characters) {
  record();
  // Far more than the limit, so the "-1" at the end of the format is lost with the rest.
  const std::string longText(400, 'x');
  EXPECT_EQ(traceLineFormat("%s-%d", longText.c_str(), 1), 1);
  ASSERT_EQ(traced_.size(), 2u);
  EXPECT_EQ(traced_[0].text, std::string(254, 'x'));
  EXPECT_EQ(traceFormat("n=%u", 12u), 1);
  EXPECT_EQ(traced_.back().text, "n=12");
}

TEST_F(TraceOutputTest, WideTextIsSentAsUtf8) {
  record();
  // The count is in UTF-16 units while the output is in bytes: 2 units become 6 bytes.
  EXPECT_EQ(traceWideLine(u"\u4E2D\u6587", 2), 1) << "CJK text of count units fits";
  ASSERT_EQ(traced_.size(), 2u);
  EXPECT_EQ(traced_[0].text, "\xE4\xB8\xAD\xE6\x96\x87");
  // Text longer than its count is refused as a whole, not cut.
  EXPECT_EQ(traceWide(u"abcd", 3), 89) << "longer than count";
  const char16_t lone[] = {0xDC00, 0};
  EXPECT_EQ(traceWide(lone, 1), 89);
  EXPECT_EQ(traceWide(nullptr, 1), 13);
  // Empty text is valid and does send a record, which is the third one counted below.
  EXPECT_EQ(traceWide(u"", 0), 1);
  EXPECT_EQ(traced_.size(), 3u) << "nothing was sent for the failures";
}

TEST_F(TraceOutputTest, FormatTextBounds) {
  // Filled with x, so any byte written beyond the given size can be seen.
  char buffer[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
  EXPECT_EQ(formatText(buffer, 0, "abc"), 0u);
  EXPECT_EQ(buffer[0], 'x') << "size 0 writes nothing";
  EXPECT_EQ(formatText(buffer, 1, "abc"), 0u);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(buffer[1], 'x');
  // Of 8 bytes, 6 hold characters and the seventh is the closing zero. The return value is the
  // number kept, not the 10 that were asked for.
  EXPECT_EQ(formatText(buffer, 8, "%s", "abcdefghij"), 6u) << "size - 2 characters kept";
  EXPECT_STREQ(buffer, "abcdef");
}

TEST_F(TraceOutputTest, DebugPrints) {
  debugPrint("plain ");
  debugPrintFormat("%d+%d ", 1, 2);
  // Without a format the error ends its line at once. With one, as in the next call, the text
  // follows the code and no break is added.
  debugPrintError(16, nullptr);
  debugPrintError(12, " open %s", "x.vqd");
  EXPECT_EQ(output_, "plain 1+2 *ERR [16:]\n*ERR [12:] open x.vqd");
}

TEST_F(TraceOutputTest, ConsolePrintsGoToStandardOutput) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(printTextToConsole("to console"), ZOM_SUCCESS);
  EXPECT_EQ(debugPrintToConsole(" %s", "formatted"), ZOM_SUCCESS);
  selectTraceSink(kTraceSinkConsole);
  traceWrite(" traced", 7);
  selectTraceSink(kTraceSinkConsoleAlt);
  traceWrite(" again", 6);
  // The C library may still hold the text in its buffer, and it has to be out before the capture
  // is read.
  fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "to console formatted traced again");
  // Console text goes around the system stream, so the fixture's sink sees none of it.
  EXPECT_EQ(output_, "");
}

}  // namespace
