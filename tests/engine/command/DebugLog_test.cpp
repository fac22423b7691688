/*
 * Drives the debug log through its command entry point and a few direct calls, and checks the
 * returned status, the exact bytes on standard output or in a file, and what a registered callback
 * receives. Format flags, filter, targets, indent depth and callback stay set from one call to the
 * next, so the fixture resets them around each test and pins the clock to one instant. An entry
 * must share a bit with the filter and have a target or a callback waiting before its format is
 * checked, and that check comes before any output. Records are built on the stack and passed as
 * integer addresses, so each must live until its call returns.
 */
#include "engine/command/DebugLog.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdio>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "EngineStatus.h"
#include "TraceOutput.h"
#include "engine/api/ZOMEngine.h"
#include "support/TempDir.h"

namespace {

constexpr CommandStatus kNull = 0xC1010005;
constexpr CommandStatus kInvalid = 0xC10D0005;
constexpr CommandStatus kAlreadySet = 0xC10D0007;
constexpr CommandStatus kCannotOpen = 0xC10D0001;
// The log file begins with these three bytes even when no line was ever written to it, so each
// expected file content starts with them.
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// Thursday 2024-03-07 at 09:04:05 and 120 ms, UTC.
ZOMStatus fixedClock(ZOMDateTime* time) {
  *time = {kZOMDateTimeValid | kZOMDateTimeUtc, 2024, 3, 4, 7, 9, 4, 5, 120};
  return ZOM_SUCCESS;
}

// Leaves the time untouched and returns a failing status, which makes the log drop date and time
// instead of printing whatever the structure holds.
ZOMStatus failingClock(ZOMDateTime*) { return static_cast<ZOMStatus>(0xC0060022); }

// What a callback saw, copied out of the record while it was valid.
struct SeenEntry {
  // The time and message pointers inside this copy may dangle once the callback has returned;
  // tests read the separate copies below instead.
  ZOMLogCallbackRecord record{};
  bool hasTime = false;
  ZOMLogDateTime time{};
  std::string message;
  void* data = nullptr;
};

// Passed to the callback as its data pointer, so it must outlive every write made while the
// callback is registered. Setting the result lets a test choose what the callback returns.
struct CallbackLog {
  std::vector<SeenEntry> entries;
  CommandStatus result = 0;
};

CommandStatus recordingCallback(const ZOMLogCallbackRecord* record, void* data) {
  auto* log = static_cast<CallbackLog*>(data);
  SeenEntry seen;
  seen.record = *record;
  // The time pointer is null when the clock failed, so it is tested before it is followed.
  seen.hasTime = record->time != nullptr;
  if (seen.hasTime) seen.time = *record->time;
  seen.message = record->message;
  seen.data = data;
  log->entries.push_back(seen);
  return log->result;
}

class DebugLogTest : public testing::Test {
 protected:
  void SetUp() override {
    // The log state is shared by the whole process, so a target or callback left from another test
    // would change this one's output. The clock is set separately because a reset leaves it alone.
    resetDebugLogState();
    setDebugLogClock(fixedClock);
  }
  void TearDown() override {
    resetDebugLogState();
    // A null clock brings back the real one, as the test with the real clock relies on.
    setDebugLogClock(nullptr);
  }

  // Both arguments are pointer-sized integers whose meaning depends on the opcode: a plain value
  // such as format flags, or the address of a record or of a result.
  static CommandStatus call(uint32_t opcode, uintptr_t first = 0, uintptr_t second = 0) {
    return debugLogCommand(opcode, first, second);
  }
  static uintptr_t address(const void* object) { return reinterpret_cast<uintptr_t>(object); }

  // Each argument fills one 64-bit slot whatever its type: integers as they are, strings as
  // addresses, doubles as their bit pattern. Slots not given stay zero.
  static CommandStatus write(uint32_t firstCode, const char* format,
                             std::array<uint64_t, 4> arguments = {}, uint32_t newline = 0,
                             uint32_t secondCode = 0) {
    ZOMLogEntry entry{firstCode, secondCode, format, {}, newline, 0};
    for (size_t i = 0; i < 4; ++i) entry.arguments[i] = arguments[i];
    return call(ZOM_CMD_WRITE_LOG, address(&entry));
  }

  // A null path means that none is given, in which case the file target falls back on the path
  // stored by an earlier open. An empty string is not the same: it counts as a path and cannot be
  // opened.
  static CommandStatus openTarget(uint32_t target, const char* path = nullptr) {
    const ZOMLogTarget record{target, 0, path};
    return call(ZOM_CMD_OPEN_LOG_TARGET, address(&record));
  }

  // Standard output while `action` runs.
  static std::string captureOutput(const std::function<void()>& action) {
    testing::internal::CaptureStdout();
    action();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
  }

  // Target 1, every category, the given line format.
  static void logToOutput(uint32_t formatFlags) {
    ASSERT_EQ(call(ZOM_CMD_SET_LOG_FORMAT, formatFlags), 0u);
    ASSERT_EQ(call(ZOM_CMD_SET_LOG_FILTER, 0xFFFFFFFF), 0u);
    ASSERT_EQ(openTarget(kZOMLogTargetStandardOutput), 0u);
  }

  // The callback record is a local that ends with this helper, so later writes rely on the log
  // having kept the function and data pointer. The number stays 0 if the registration was refused.
  static uint32_t registerCallback(CallbackLog* log) {
    const ZOMLogCallback callback{recordingCallback, log};
    uint32_t number = 0;
    EXPECT_EQ(call(ZOM_CMD_SET_LOG_CALLBACK, address(&callback), address(&number)), 0u);
    return number;
  }
};

TEST_F(DebugLogTest, TheDocumentedLineWithAFixedTime) {
  // 0x43 is 0x40 for the first code, 0x02 for the date and 0x01 for the time. Each prefix ends in
  // a tab, and the message is followed by one space.
  logToOutput(0x43);
  const std::string line = captureOutput([] { EXPECT_EQ(write(1, "%d", {5}), 0u); });
  EXPECT_EQ(line, "2024-03-07\t09:04:05\t0X00000001\t5 ");
}

TEST_F(DebugLogTest, TheDocumentedLineWithTheRealClock) {
  setDebugLogClock(nullptr);
  logToOutput(0x43);
  const std::string line = captureOutput([] { EXPECT_EQ(write(1, "%d", {5}), 0u); });
  // The real time changes from run to run, so only the shape of date and time is compared, while
  // the code and message must match exactly.
  EXPECT_TRUE(
      std::regex_match(line, std::regex(R"(\d{4}-\d\d-\d\d\t\d\d:\d\d:\d\d\t0X00000001\t5 )")))
      << line;
}

TEST_F(DebugLogTest, LineLayoutFollowsTheFormatFlags) {
  struct Case {
    const char* name;
    uint32_t flags;
    const char* format;
    uint32_t newline;
    const char* expected;
  };
  // Each flag is tried alone before they are combined. Whatever the flags, the order is date,
  // time, first code, second code, message, space, line ends. 0x5F joins 0x01, 0x02, 0x04, 0x08,
  // 0x10 and 0x40, the full set of accepted bits.
  const Case cases[] = {
      {"nothing but the message", 0x00, "text", 0, "text "},
      {"date alone", 0x02, "m", 0, "2024-03-07\tm "},
      {"time alone", 0x01, "m", 0, "09:04:05\tm "},
      {"second code alone", 0x04, "m", 0, "0X0000ABCD\tm "},
      {"first code before second", 0x44, "m", 0, "0X00000003\t0X0000ABCD\tm "},
      {"an empty message has no space", 0x40, "", 0, "0X00000003\t"},
      {"the entry's line end", 0x00, "m", 1, "m \n"},
      {"the extra line end alone", 0x08, "m", 0, "m \n"},
      {"both line ends", 0x08, "m", 1, "m \n\n"},
      {"flushing changes no text", 0x10, "m", 1, "m \n"},
      {"everything", 0x5F, "%s", 1, "2024-03-07\t09:04:05\t0X00000003\t0X0000ABCD\tall \n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this reset the second case would fail in its setup, because the output target would
    // still be on. The fixed clock survives the reset, as the expected times show.
    resetDebugLogState();
    logToOutput(c.flags);
    const std::string line = captureOutput(
        [&] { EXPECT_EQ(write(3, c.format, {address("all")}, c.newline, 0xABCD), 0u); });
    EXPECT_EQ(line, c.expected);
  }
}

TEST_F(DebugLogTest, BothStandardOutputSwitchesWriteEveryPieceTwice) {
  logToOutput(0x40);
  ASSERT_EQ(openTarget(kZOMLogTargetStandardOutputSecond), 0u);
  // The doubling is per piece, not per line: the prefix twice, then "m" twice, the space twice and
  // the line end twice. Writing the whole line twice would give a different text.
  EXPECT_EQ(captureOutput([] { write(1, "m", {}, 1); }), "0X00000001\t0X00000001\tmm  \n\n");

  ASSERT_EQ(call(ZOM_CMD_CLOSE_LOG_TARGET, kZOMLogTargetStandardOutput), 0u);
  EXPECT_EQ(captureOutput([] { write(1, "m"); }), "0X00000001\tm ");
  ASSERT_EQ(call(ZOM_CMD_CLOSE_LOG_TARGET, kZOMLogTargetStandardOutputSecond), 0u);
  // With both switches off the write still succeeds; it just has nowhere to go.
  EXPECT_EQ(captureOutput([] { EXPECT_EQ(write(1, "m"), 0u); }), "");
}

TEST_F(DebugLogTest, IndentAddsTabsAndNeverGoesBelowZero) {
  logToOutput(0);
  const auto line = [] { return captureOutput([] { write(1, "x"); }); };
  EXPECT_EQ(call(ZOM_CMD_LOG_INDENT, 0), 0u) << "at depth 0";
  EXPECT_EQ(line(), "x ");
  call(ZOM_CMD_LOG_INDENT, 1);
  // Any nonzero value goes one step deeper, so 1 followed by 7 gives two tabs, not eight.
  call(ZOM_CMD_LOG_INDENT, 7);
  EXPECT_EQ(line(), "\t\tx ");
  call(ZOM_CMD_LOG_INDENT, 0);
  EXPECT_EQ(line(), "\tx ");
  call(ZOM_CMD_LOG_INDENT, 0);
  // From depth 1 the first step back reaches 0 and the second is dropped, so the step forward
  // after it gives depth 1. Had the depth gone to -1, it would now be 0 and the line would have no
  // tab.
  call(ZOM_CMD_LOG_INDENT, 0);
  call(ZOM_CMD_LOG_INDENT, 1);
  EXPECT_EQ(line(), "\tx ") << "the extra step back at depth 0 was not counted";

  // Depth 1 plus 39 steps makes 40, which checks that the tabs are not cut at some smaller depth.
  for (int i = 0; i < 39; ++i) call(ZOM_CMD_LOG_INDENT, 1);
  EXPECT_EQ(line(), std::string(40, '\t') + "x ");
}

TEST_F(DebugLogTest, FormatAndFilterSettings) {
  uint32_t value = 99;
  EXPECT_EQ(call(ZOM_CMD_GET_LOG_FORMAT), kNull);
  EXPECT_EQ(call(ZOM_CMD_GET_LOG_FILTER), kNull);

  EXPECT_EQ(call(ZOM_CMD_SET_LOG_FORMAT, 0x43, address(&value)), 0u);
  EXPECT_EQ(value, 0u) << "the previous flags";
  // The second argument receives the old flags before the new ones are judged, so the value is
  // filled in even though 0x20 is refused.
  EXPECT_EQ(call(ZOM_CMD_SET_LOG_FORMAT, 0x20, address(&value)), kInvalid);
  EXPECT_EQ(value, 0x43u) << "a refused change still reports the previous flags";
  EXPECT_EQ(call(ZOM_CMD_SET_LOG_FORMAT, 0x80), kInvalid);
  EXPECT_EQ(call(ZOM_CMD_GET_LOG_FORMAT, address(&value)), 0u);
  EXPECT_EQ(value, 0x43u) << "refused flags change nothing";
  EXPECT_EQ(call(ZOM_CMD_SET_LOG_FORMAT, 0x5F), 0u);
  EXPECT_EQ(call(ZOM_CMD_GET_LOG_FORMAT, address(&value)), 0u);
  EXPECT_EQ(value, 0x5Fu);

  EXPECT_EQ(call(ZOM_CMD_SET_LOG_FILTER, 0x80000001, address(&value)), 0u);
  EXPECT_EQ(value, 0u);
  // A new filter replaces the old one: after 0x80000001 the value read back is 6, not the two
  // combined. The address for the previous value may be left out.
  EXPECT_EQ(call(ZOM_CMD_SET_LOG_FILTER, 6), 0u);
  EXPECT_EQ(call(ZOM_CMD_GET_LOG_FILTER, address(&value)), 0u);
  EXPECT_EQ(value, 6u);
}

TEST_F(DebugLogTest, TheFilterAndTheTargetsDecideWhetherAnEntryIsWritten) {
  ASSERT_EQ(openTarget(kZOMLogTargetStandardOutput), 0u);
  EXPECT_EQ(captureOutput([] { EXPECT_EQ(write(1, "m"), 0u); }), "") << "filter 0";
  // A null format would be refused if it were looked at, so the success shows that the filter is
  // consulted first.
  EXPECT_EQ(captureOutput([] { EXPECT_EQ(write(1, nullptr), 0u); }), "")
      << "a filtered entry is not checked";
  call(ZOM_CMD_SET_LOG_FILTER, 0x0C);
  // 0x13 & 0x0C is 0, so the entry is dropped; 0x14 & 0x0C is 4, and one shared bit is enough.
  EXPECT_EQ(captureOutput([] { EXPECT_EQ(write(0x13, "m"), 0u); }), "") << "no common bit";
  EXPECT_EQ(captureOutput([] { EXPECT_EQ(write(0x14, "m"), 0u); }), "m ");
  EXPECT_EQ(write(4, nullptr), kInvalid);
  EXPECT_EQ(call(ZOM_CMD_WRITE_LOG, 0), kNull);

  ASSERT_EQ(call(ZOM_CMD_CLOSE_LOG_TARGET, kZOMLogTargetStandardOutput), 0u);
  EXPECT_EQ(write(4, nullptr), 0u) << "with no target and no callback nothing is checked";
}

TEST_F(DebugLogTest, RefusedFormatsWriteNothingAnywhere) {
  test::TempDir dir;
  const std::string path = (dir.path() / "log.txt").string();
  // All prefixes, the indent, a file and a callback are switched on, so that any piece written
  // before the refusal would show up somewhere.
  logToOutput(0x5F);
  ASSERT_EQ(openTarget(kZOMLogTargetFile, path.c_str()), 0u);
  call(ZOM_CMD_LOG_INDENT, 1);
  CallbackLog callbacks;
  registerCallback(&callbacks);

  // Covers stored counts, widths and precisions taken from arguments, more than four conversions,
  // wide strings, long doubles, numbered arguments, an unknown letter and a lone percent sign. In
  // the sixth format "%%" uses no slot, yet five conversions remain.
  const char* refused[] = {"%n",  "count%n", "%*d",  "%.*f", "%d%d%d%d%d", "%d %s %x %c %%%u",
                           "%ls", "%Lf",     "%1$d", "%q",   "%",          "tail %"};
  for (const char* format : refused) {
    SCOPED_TRACE(format);
    uint64_t counted = 0;
    const std::string output = captureOutput([&] {
      // The first slot holds the address of the counter, so an executed "count%n" would store 5
      // there. The second slot is 1, which "%s" would follow as an address, so the refusal has to
      // come before any formatting.
      EXPECT_EQ(write(1, format, {address(&counted), 1, 2, 3}, 1), kInvalid);
    });
    EXPECT_EQ(output, "");
    EXPECT_EQ(counted, 0u);
  }
  EXPECT_TRUE(callbacks.entries.empty());
  EXPECT_EQ(call(ZOM_CMD_CLOSE_LOG_TARGET, kZOMLogTargetFile), 0u);
  // The byte order mark alone is left: neither a prefix nor the indent tab got into the file.
  EXPECT_EQ(test::readFile(path), kByteOrderMark);
}

TEST_F(DebugLogTest, FourConversionsOfDifferentTypes) {
  logToOutput(0);
  const std::string output = captureOutput([] {
    // "%d" takes the low 32 bits of its slot, so 0xFFFFFFFF prints as -1, while "%llx" uses all
    // 64. 2.25 is exact in binary and lies halfway, and rounding half to even gives 2.2. "%%"
    // needs no slot, so four conversions stay within the limit.
    EXPECT_EQ(write(1, "%d|%s|%llx|%.1f%%",
                    {0xFFFFFFFF, address("text"), 0x123456789AB, std::bit_cast<uint64_t>(2.25)}),
              0u);
  });
  EXPECT_EQ(output, "-1|text|123456789ab|2.2% ");
}

TEST_F(DebugLogTest, StatusTextIsWrittenLiterallyAndCut) {
  logToOutput(0x04);
  // Flag 0x04 prints the status as the second code. The text never acts as a format, so its
  // percent signs come out unchanged and need no arguments.
  EXPECT_EQ(captureOutput([] { EXPECT_EQ(writeDebugLogText(1, 0xC1010005, "100% %s %n"), 0u); }),
            "0XC1010005\t100% %s %n ");
  EXPECT_EQ(writeDebugLogText(1, 0, nullptr), kInvalid);

  const std::string longText(5000, 'a');
  EXPECT_EQ(captureOutput([&] { writeDebugLogText(1, 0, longText.c_str()); }),
            "0X00000000\t" + std::string(1023, 'a') + " ");
  // The 5000 characters already exceed the limit, so the "b" is lost. The limit covers the message
  // alone; the prefix and the closing space come on top of it.
  EXPECT_EQ(captureOutput([&] {
              write(1, "%s%s", {address(longText.c_str()), address("b")});
            }),
            "0X00000000\t" + std::string(1023, 'a') + " ")
      << "a formatted message is cut at 1023 bytes as well";
}

TEST_F(DebugLogTest, OpenAndCloseTargetArguments) {
  test::TempDir dir;
  std::string longest = (dir.path() / "").string();
  // Pads the folder path, separator included, to exactly 259 characters. The subtraction is
  // unsigned, so the temporary folder's own path must be shorter than that.
  longest += std::string(259 - longest.size(), 'n');
  const std::string tooLong = longest + "n";
  const std::string nameTooLong(256, 'n');  // one name longer than the file system takes

  EXPECT_EQ(call(ZOM_CMD_OPEN_LOG_TARGET, 0), kNull);
  EXPECT_EQ(openTarget(0), kInvalid);
  // 1 turns on standard output, but 3 is refused, so the target is one known value and not a free
  // mix of bits.
  EXPECT_EQ(openTarget(3), kInvalid);
  EXPECT_EQ(openTarget(8), kInvalid);
  EXPECT_EQ(openTarget(kZOMLogTargetFile), kInvalid) << "no path given or stored";
  EXPECT_EQ(openTarget(kZOMLogTargetFile, tooLong.c_str()), kInvalid);
  EXPECT_EQ(openTarget(kZOMLogTargetFile, ""), kCannotOpen);
  // 256 characters pass the 259 limit, so this reaches the file system and fails there, with a
  // different status from a path that is too long.
  EXPECT_EQ(openTarget(kZOMLogTargetFile, nameTooLong.c_str()), kCannotOpen);
  EXPECT_EQ(openTarget(kZOMLogTargetFile), kCannotOpen) << "the failed path was stored";
  EXPECT_EQ(openTarget(kZOMLogTargetFile, longest.c_str()), 0u) << "259 characters";
  EXPECT_EQ(openTarget(kZOMLogTargetFile, longest.c_str()), kAlreadySet);

  EXPECT_EQ(openTarget(kZOMLogTargetStandardOutput), 0u);
  EXPECT_EQ(openTarget(kZOMLogTargetStandardOutput), kAlreadySet);
  EXPECT_EQ(openTarget(kZOMLogTargetStandardOutputSecond), 0u);
  EXPECT_EQ(openTarget(kZOMLogTargetStandardOutputSecond), kAlreadySet);

  // Closing takes the target itself as its argument, so 0 is reported as a null argument. Opening
  // takes a record, and a 0 inside it is an invalid target instead.
  EXPECT_EQ(call(ZOM_CMD_CLOSE_LOG_TARGET, 0), kNull);
  EXPECT_EQ(call(ZOM_CMD_CLOSE_LOG_TARGET, 3), kInvalid);
  EXPECT_EQ(call(ZOM_CMD_CLOSE_LOG_TARGET, kZOMLogTargetFile), 0u);
  EXPECT_EQ(call(ZOM_CMD_CLOSE_LOG_TARGET, kZOMLogTargetFile), 0u) << "closing a closed file";
  EXPECT_EQ(call(ZOM_CMD_CLOSE_LOG_TARGET, kZOMLogTargetStandardOutput), 0u);
  EXPECT_EQ(call(ZOM_CMD_CLOSE_LOG_TARGET, kZOMLogTargetStandardOutput), 0u);
}

TEST_F(DebugLogTest, TheFileHoldsTheLinesOnceClosed) {
  test::TempDir dir;
  const std::string path = (dir.path() / "debug.log").string();
  // 0x49 is 0x40 for the first code, 0x08 for the extra line end and 0x01 for the time. Without
  // 0x04 the status passed to the text call below does not appear in the file.
  call(ZOM_CMD_SET_LOG_FORMAT, 0x49);
  call(ZOM_CMD_SET_LOG_FILTER, 1);
  ASSERT_EQ(openTarget(kZOMLogTargetFile, path.c_str()), 0u);
  call(ZOM_CMD_LOG_INDENT, 1);
  EXPECT_EQ(write(1, "first %u", {7}), 0u);
  call(ZOM_CMD_LOG_INDENT, 0);
  EXPECT_EQ(writeDebugLogText(1, 0xC1010005, "status 100%"), 0u);
  EXPECT_EQ(captureOutput([] { write(1, "file only"); }), "");
  EXPECT_EQ(call(ZOM_CMD_CLOSE_LOG_TARGET, kZOMLogTargetFile), 0u);
  // The indent tab stands before the time, so it shifts the whole line and not just the message.
  EXPECT_EQ(test::readFile(path), std::string(kByteOrderMark) +
                                      "\t09:04:05\t0X00000001\tfirst 7 \n"
                                      "09:04:05\t0X00000001\tstatus 100% \n"
                                      "09:04:05\t0X00000001\tfile only \n");

  // Reopening without a path empties the file at the stored one.
  ASSERT_EQ(openTarget(kZOMLogTargetFile), 0u);
  EXPECT_EQ(write(1, "again"), 0u);
  EXPECT_EQ(closeDebugLogFile(), 0u);
  EXPECT_EQ(test::readFile(path), std::string(kByteOrderMark) + "09:04:05\t0X00000001\tagain \n");
  EXPECT_EQ(captureOutput([] { EXPECT_EQ(write(1, "after close"), 0u); }), "");
  // A target still marked as on would answer that it is already set.
  EXPECT_EQ(openTarget(kZOMLogTargetFile), 0u) << "closing switched the file target off";
}

TEST_F(DebugLogTest, AFileThatCannotBeKeptReportsItsCloseStatus) {
  test::TempDir dir;
  const std::string path = (dir.path() / "missing" / "debug.log").string();
  call(ZOM_CMD_SET_LOG_FILTER, 1);
  // The folder does not exist, yet opening and writing both succeed, because the file is created
  // at the close. The close status is therefore the one place where the loss shows.
  ASSERT_EQ(openTarget(kZOMLogTargetFile, path.c_str()), 0u) << "written only when closed";
  EXPECT_EQ(write(1, "lost"), 0u);
  const CommandStatus closed = call(ZOM_CMD_CLOSE_LOG_TARGET, kZOMLogTargetFile);
  // Only the upper 16 bits are compared; the lower half of the status is left open.
  EXPECT_EQ(closed & 0xFFFF0000u, 0xC0180000u) << "the text file's own status";
  EXPECT_EQ(openTarget(kZOMLogTargetFile, (dir.path() / "debug.log").string().c_str()), 0u)
      << "the failed file is gone and the target off";
}

TEST_F(DebugLogTest, ResettingKeepsWhatAnOpenFileHolds) {
  test::TempDir dir;
  const std::string path = (dir.path() / "debug.log").string();
  call(ZOM_CMD_SET_LOG_FILTER, 1);
  ASSERT_EQ(openTarget(kZOMLogTargetFile, path.c_str()), 0u);
  EXPECT_EQ(write(1, "kept", {}, 1), 0u);
  // No close command is sent: the reset itself has to write out the held line before it forgets
  // the target and the path.
  resetDebugLogState();
  EXPECT_EQ(test::readFile(path), std::string(kByteOrderMark) + "kept \n");
  EXPECT_EQ(openTarget(kZOMLogTargetFile), kInvalid) << "the path is forgotten";
}

TEST_F(DebugLogTest, TheCallbackReceivesTheEntry) {
  CallbackLog callbacks;
  callbacks.result = 0x81AB0001;
  EXPECT_EQ(registerCallback(&callbacks), 1u);
  call(ZOM_CMD_SET_LOG_FORMAT, 0x41);
  call(ZOM_CMD_SET_LOG_FILTER, 2);
  call(ZOM_CMD_LOG_INDENT, 1);

  // First code 3 shares bit 2 with the filter, and a callback alone is enough for the entry to be
  // processed although no target is on.
  EXPECT_EQ(captureOutput([] { EXPECT_EQ(write(3, "n=%d", {5}, 1, 0xBEEF), 0x81AB0001u); }), "")
      << "the callback's result is the command's; no target is on";
  ASSERT_EQ(callbacks.entries.size(), 1u);
  const SeenEntry& seen = callbacks.entries[0];
  // The flags set were 0x41; the entry asked for a line end, which adds 0x08 and gives 0x49. The
  // message itself comes without indent, closing space or line end.
  EXPECT_EQ(seen.record.formatFlags, 0x49u) << "the entry's line end shows as 0x08";
  EXPECT_EQ(seen.record.secondCode, 0xBEEFu);
  EXPECT_EQ(seen.record.firstCode, 3u);
  EXPECT_EQ(seen.record.depth, 1);
  EXPECT_EQ(seen.message, "n=5");
  EXPECT_EQ(seen.data, &callbacks);
  ASSERT_TRUE(seen.hasTime);
  EXPECT_EQ(seen.time.flags, 3u);
  EXPECT_EQ(seen.time.year, 2024);
  EXPECT_EQ(seen.time.month, 3);
  EXPECT_EQ(seen.time.dayOfWeek, 4);
  EXPECT_EQ(seen.time.day, 7);
  EXPECT_EQ(seen.time.hour, 9);
  EXPECT_EQ(seen.time.minute, 4);
  EXPECT_EQ(seen.time.second, 5);
  EXPECT_EQ(seen.time.millisecond, 120);

  callbacks.result = 0;
  // 1 & 2 is 0, so the filter keeps entries from the callback just as it keeps them from the
  // targets.
  EXPECT_EQ(write(1, "filtered"), 0u);
  EXPECT_EQ(callbacks.entries.size(), 1u);
  EXPECT_EQ(writeDebugLogText(2, 7, "plain %d"), 0u);
  ASSERT_EQ(callbacks.entries.size(), 2u);
  EXPECT_EQ(callbacks.entries[1].record.formatFlags, 0x41u);
  EXPECT_EQ(callbacks.entries[1].message, "plain %d");
}

TEST_F(DebugLogTest, WithoutAClockTheLineAndTheCallbackGoWithoutTime) {
  setDebugLogClock(failingClock);
  logToOutput(0x43);
  CallbackLog callbacks;
  registerCallback(&callbacks);
  // Flags 0x43 ask for date and time, but both vanish together with their tabs, and the write
  // still succeeds.
  EXPECT_EQ(captureOutput([] { EXPECT_EQ(write(1, "%d", {5}), 0u); }), "0X00000001\t5 ");
  ASSERT_EQ(callbacks.entries.size(), 1u);
  EXPECT_FALSE(callbacks.entries[0].hasTime);
}

TEST_F(DebugLogTest, CallbackRegistrationNumbers) {
  CallbackLog callbacks;
  const ZOMLogCallback noFunction{nullptr, &callbacks};
  EXPECT_EQ(call(ZOM_CMD_SET_LOG_CALLBACK, 0), kNull);
  EXPECT_EQ(call(ZOM_CMD_SET_LOG_CALLBACK, address(&noFunction)), kInvalid);
  EXPECT_EQ(call(ZOM_CMD_CLEAR_LOG_CALLBACK, 0), kNull);

  const uint32_t first = registerCallback(&callbacks);
  EXPECT_EQ(first, 1u);
  const ZOMLogCallback another{recordingCallback, nullptr};
  // One callback can be registered at a time. The refused attempt takes no number, so the next
  // successful registration gets 2.
  EXPECT_EQ(call(ZOM_CMD_SET_LOG_CALLBACK, address(&another)), kAlreadySet);
  EXPECT_EQ(call(ZOM_CMD_CLEAR_LOG_CALLBACK, first), 0u);

  // A registration that does not ask for its number still gets a new one, so the first number is
  // stale and removes nothing.
  const ZOMLogCallback unnumbered{recordingCallback, &callbacks};
  EXPECT_EQ(call(ZOM_CMD_SET_LOG_CALLBACK, address(&unnumbered)), 0u);
  EXPECT_EQ(call(ZOM_CMD_CLEAR_LOG_CALLBACK, first), kInvalid);
  call(ZOM_CMD_SET_LOG_FILTER, 1);
  EXPECT_EQ(write(1, "still called"), 0u);
  EXPECT_EQ(callbacks.entries.size(), 1u) << "a stale number keeps the callback";
  EXPECT_EQ(call(ZOM_CMD_CLEAR_LOG_CALLBACK, 2), 0u);
  EXPECT_EQ(write(1, "not called"), 0u);
  EXPECT_EQ(callbacks.entries.size(), 1u);

  // Numbers are not reused after a callback is cleared, which is what makes an old number
  // recognisable as stale.
  EXPECT_EQ(registerCallback(&callbacks), 3u);
}

TEST_F(DebugLogTest, DiagnosticCommands) {
  EXPECT_EQ(call(ZOM_CMD_SELECT_TRACE_SINK, kTraceSinkDiscard), 0u);
  EXPECT_EQ(call(ZOM_CMD_SELECT_TRACE_SINK, 9), kInvalid);
  EXPECT_EQ(call(ZOM_CMD_SELECT_TRACE_SINK, kTraceSinkNone), 0u);
  EXPECT_EQ(hasTracePrinter(), 0);
  EXPECT_EQ(call(ZOM_CMD_SELECT_TRACE_SINK, kTraceSinkOutput), 0u);
  EXPECT_EQ(hasTracePrinter(), 1);

  EXPECT_EQ(call(ZOM_CMD_SLEEP, 0, 100000), 0u);
  EXPECT_EQ(call(ZOM_CMD_SLEEP, 2, 1), 0u);

  uint64_t size = 99;
  EXPECT_EQ(call(ZOM_CMD_GET_STATUS_QUEUE_SIZE), kNull);
  // Reports left by earlier work in the same process would be counted too, so the queue is emptied
  // before the two reports are made.
  clearStatusQueue();
  reportEngineStatus(12, kStatusModuleEngineCore, 10);
  reportEngineStatus(13, kStatusModuleEngineCore, 11);
  EXPECT_EQ(call(ZOM_CMD_GET_STATUS_QUEUE_SIZE, address(&size)), 0u);
  EXPECT_EQ(size, 2u);
  clearStatusQueue();

  EXPECT_EQ(call(ZOM_CMD_DUMP_DEBUG_STATE), 0xC1010002u) << "served by the dispatcher";
}

}  // namespace
