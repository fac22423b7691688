/*
 * Tests an output stream that passes each message through a level mask, then its filters, then its
 * sinks. Callbacks that record what they receive show the order of calls and the contents of a
 * message, while file and standard output sinks show the finished line with its prefix. Further
 * tests cover refused arguments, failed creation, writes from inside a sink and a stream shared by
 * threads. A stream holds raw pointers to its callback contexts, so recorders and logs must live
 * as long as the stream can still write.
 */
#include "zomsysmem/zomout.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/ZOMTempDir.h"
#include "support/ZOMTestAllocator.h"
#include "support/ZOMTestContext.h"

extern "C" int zomsysmemSyncHeadersWorkFromC(void);

namespace {

TEST(PublicHeaders, SyncHeadersWorkFromC) { EXPECT_EQ(zomsysmemSyncHeadersWorkFromC(), 1); }

// The two null codes are distinct: kNullStream means the stream itself is missing, kNull a missing
// text, result or pointer variable. The top bit is set in each of these, so they are negative when
// read as signed, which is how failures are told from successes.
constexpr ZOMStatus kInvalid = 0xC0070005;
constexpr ZOMStatus kNull = 0xC007000F;
constexpr ZOMStatus kNullStream = 0xC007001F;
constexpr ZOMStatus kTableFull = 0xC0070012;

// What a callback sink or filter saw of one message.
struct Seen {
  std::string sink;
  std::string text;  // "(null)" while the text is absent
  uint32_t flags;
  uint32_t code;
  uint32_t level;
  bool hasTime;
};

// A named callback that records every message into a shared log and answers with result.
struct Recorder {
  // result is read at the time of the call, so a test can change the answer after the recorder has
  // been attached. call is static because a sink takes a plain function and a context pointer; the
  // context brings the object back.
  std::string name;
  std::vector<Seen>* log;
  ZOMStatus result = ZOM_SUCCESS;

  static ZOMStatus call(const ZOMOutMessage* m, void* context) {
    auto* self = static_cast<Recorder*>(context);
    self->log->push_back({self->name, m->text != nullptr ? m->text : "(null)", m->flags, m->code,
                          m->level, m->time != nullptr});
    return self->result;
  }
};

struct StreamDeleter {
  void operator()(ZOMOutput* stream) const { ZOMOut_Destroy(&stream); }
};
using StreamPtr = std::unique_ptr<ZOMOutput, StreamDeleter>;

StreamPtr makeStream(uint32_t flags = 0, uint64_t bufferLength = 1024) {
  ZOMOutput* stream = nullptr;
  EXPECT_EQ(ZOMOut_Create(&stream, nullptr, flags, bufferLength), ZOM_SUCCESS);
  return StreamPtr(stream);
}

class OutTest : public ::testing::Test {
 protected:
  // The stream keeps the returned pointer as a context. Each recorder is allocated separately, so
  // it stays in place when the vector grows. They share log_, which is what makes the order of
  // calls across sinks and filters visible.
  Recorder* recorder(const std::string& name) {
    recorders_.push_back(std::make_unique<Recorder>(Recorder{name, &log_}));
    return recorders_.back().get();
  }
  uint32_t addCallback(ZOMOutput* stream, Recorder* r, uint32_t kind = kZOMOutSinkCallback) {
    uint32_t id = 0;
    EXPECT_EQ(ZOMOut_AddSink(stream, kind, Recorder::call, r, &id), ZOM_SUCCESS);
    return id;
  }
  std::vector<std::string> order() const {
    std::vector<std::string> names;
    for (const Seen& s : log_) names.push_back(s.sink);
    return names;
  }

  std::vector<Seen> log_;
  std::vector<std::unique_ptr<Recorder>> recorders_;
};

using zomtest::readFile;
using zomtest::TempDir;

// The length is held between 512 and 4096 and includes the terminator, so 100 keeps 511 characters
// and 10000 keeps 4095. The text of 5000 characters is longer than the largest buffer and gets cut
// in each case without an error.
TEST_F(OutTest, BufferLengthIsClampedAndFormattedTextCutToIt) {
  const struct {
    uint64_t requested;
    size_t kept;
  } cases[] = {{0, 511}, {100, 511}, {512, 511}, {1000, 999}, {4096, 4095}, {10000, 4095}};
  const std::string longText(5000, 'x');
  for (const auto& c : cases) {
    log_.clear();
    StreamPtr stream = makeStream(0, c.requested);
    addCallback(stream.get(), recorder("sink"));
    EXPECT_EQ(ZOMOut_WriteFormat(stream.get(), 1, 0, "%s", longText.c_str()), ZOM_SUCCESS);
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_EQ(log_[0].text, longText.substr(0, c.kept)) << c.requested;
  }
}

// One shared bit is enough to pass the mask. With mask 12 (8 + 4), levels 2 and 1 | 2 share none
// and are dropped, while 4 | 1 passes through its 4. A dropped message still returns success, so
// the log is what tells the difference.
TEST_F(OutTest, LevelMaskAndMissingSinksStopMessagesBeforeTheFilters) {
  StreamPtr stream = makeStream();
  Recorder* filter = recorder("filter");
  addCallback(stream.get(), filter, kZOMOutSinkFilter);
  EXPECT_EQ(ZOMOut_Write(stream.get(), 8, 0, "no sink"), ZOM_SUCCESS);
  EXPECT_TRUE(log_.empty()) << "without a sink the filters are not called";

  addCallback(stream.get(), recorder("sink"));
  ASSERT_EQ(ZOMOut_SetLevelMask(stream.get(), 12), ZOM_SUCCESS);
  uint32_t mask = 0;
  EXPECT_EQ(ZOMOut_GetLevelMask(stream.get(), &mask), ZOM_SUCCESS);
  EXPECT_EQ(mask, 12u);
  EXPECT_EQ(ZOMOut_Write(stream.get(), 2, 0, "masked"), ZOM_SUCCESS);
  EXPECT_EQ(ZOMOut_WriteFormatLine(stream.get(), 1 | 2, 0, "masked %d", 1), ZOM_SUCCESS);
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(ZOMOut_Write(stream.get(), 4 | 1, 0, "passes"), ZOM_SUCCESS);
  EXPECT_EQ(order(), (std::vector<std::string>{"filter", "sink"}));
}

TEST_F(OutTest, NewStreamPassesEveryLevel) {
  StreamPtr stream = makeStream();
  uint32_t mask = 0;
  EXPECT_EQ(ZOMOut_GetLevelMask(stream.get(), &mask), ZOM_SUCCESS);
  EXPECT_EQ(mask, 0xFFFFFFFFu);
  int32_t depth = -1;
  EXPECT_EQ(ZOMOut_GetDepth(stream.get(), &depth), ZOM_SUCCESS);
  EXPECT_EQ(depth, 0);
}

// An id is the base of its kind plus the lowest free number, so 1000 comes back although 1001 is
// still taken. The write reaches the filter first and then the sinks from newest to oldest. The
// standard output sink is removed beforehand so that the test prints nothing.
TEST_F(OutTest, SinkIdsAreReusedAndTheLatestSinkIsCalledFirst) {
  StreamPtr stream = makeStream();
  uint32_t first = 0, second = 0, third = 0;
  ASSERT_EQ(ZOMOut_AddSink(stream.get(), kZOMOutSinkConsole, nullptr, nullptr, &first), 0u);
  ASSERT_EQ(ZOMOut_AddSink(stream.get(), kZOMOutSinkConsole, nullptr, nullptr, &second), 0u);
  EXPECT_EQ(first, 1000u);
  EXPECT_EQ(second, 1001u);
  ASSERT_EQ(ZOMOut_RemoveSink(stream.get(), 1000), ZOM_SUCCESS);
  ASSERT_EQ(ZOMOut_AddSink(stream.get(), kZOMOutSinkConsole, nullptr, nullptr, &third), 0u);
  EXPECT_EQ(third, 1000u);
  ASSERT_EQ(ZOMOut_RemoveSink(stream.get(), ZOM_OUT_ALL_SINKS), ZOM_SUCCESS);

  EXPECT_EQ(addCallback(stream.get(), recorder("a")), 4000u);
  EXPECT_EQ(addCallback(stream.get(), recorder("b")), 4001u);
  EXPECT_EQ(addCallback(stream.get(), recorder("f"), kZOMOutSinkFilter), 5000u);
  uint32_t stdoutId = 0;
  ASSERT_EQ(ZOMOut_AddSink(stream.get(), kZOMOutSinkStdout, nullptr, nullptr, &stdoutId), 0u);
  EXPECT_EQ(stdoutId, 2000u);
  ASSERT_EQ(ZOMOut_RemoveSink(stream.get(), stdoutId), ZOM_SUCCESS);
  ASSERT_EQ(ZOMOut_Write(stream.get(), 1, 0, "x"), ZOM_SUCCESS);
  EXPECT_EQ(order(), (std::vector<std::string>{"f", "b", "a"}));
}

// Filters have a table of their own, so ten of them still fit after the sinks are full. A refused
// sink leaves the id variable at 77. Removing with ZOM_OUT_ALL_SINKS empties both tables, and
// GetSinkCounts accepts null for counts the caller does not want.
TEST_F(OutTest, TablesHoldTenEntriesEach) {
  zomtest::RecordingContext context;
  StreamPtr stream = makeStream();
  Recorder* r = recorder("r");
  for (int i = 0; i < 10; ++i) addCallback(stream.get(), r);
  uint32_t id = 77;
  EXPECT_EQ(ZOMOut_AddSink(stream.get(), kZOMOutSinkCallback, Recorder::call, r, &id), kTableFull);
  EXPECT_EQ(id, 77u);
  EXPECT_EQ(context.errors().onlyCode(), kTableFull);
  for (int i = 0; i < 10; ++i) addCallback(stream.get(), r, kZOMOutSinkFilter);
  EXPECT_EQ(ZOMOut_AddSink(stream.get(), kZOMOutSinkFilter, Recorder::call, r, &id), kTableFull);

  uint64_t filters = 0, filterCapacity = 0, sinks = 0, sinkCapacity = 0;
  EXPECT_EQ(ZOMOut_GetSinkCounts(stream.get(), &filters, &filterCapacity, &sinks, &sinkCapacity),
            ZOM_SUCCESS);
  EXPECT_EQ(filters, 10u);
  EXPECT_EQ(filterCapacity, 10u);
  EXPECT_EQ(sinks, 10u);
  EXPECT_EQ(sinkCapacity, 10u);
  EXPECT_EQ(ZOMOut_GetSinkCounts(stream.get(), nullptr, nullptr, nullptr, nullptr), ZOM_SUCCESS);

  ASSERT_EQ(ZOMOut_RemoveSink(stream.get(), ZOM_OUT_ALL_SINKS), ZOM_SUCCESS);
  EXPECT_EQ(ZOMOut_GetSinkCounts(stream.get(), &filters, nullptr, &sinks, nullptr), ZOM_SUCCESS);
  EXPECT_EQ(filters + sinks, 0u);
}

// Removing all sinks succeeds even when there are none, but a single unknown id returns
// 0xC0070002. Neither that nor a null stream is recorded in the context, unlike a refused AddSink.
TEST_F(OutTest, RemovingAnUnknownIdFailsQuietly) {
  zomtest::RecordingContext context;
  StreamPtr stream = makeStream();
  EXPECT_EQ(ZOMOut_RemoveSink(stream.get(), ZOM_OUT_ALL_SINKS), ZOM_SUCCESS);
  EXPECT_EQ(ZOMOut_RemoveSink(stream.get(), 4000), 0xC0070002u);
  addCallback(stream.get(), recorder("r"));
  EXPECT_EQ(ZOMOut_RemoveSink(stream.get(), 4001), 0xC0070002u);
  EXPECT_EQ(ZOMOut_RemoveSink(nullptr, 4000), kNullStream);
  EXPECT_TRUE(context.errors().entries().empty());
  EXPECT_EQ(ZOMOut_RemoveSink(stream.get(), 4000), ZOM_SUCCESS);
}

// The last argument of a sink is a path for files and a context for callbacks, so each kind
// accepts its own combination. The path lies in a temporary directory so that the test can prove
// that a refused file sink is turned down before a file is created.
TEST_F(OutTest, AddSinkRefusesWrongCombinations) {
  zomtest::RecordingContext context;
  StreamPtr stream = makeStream();
  Recorder* r = recorder("r");
  TempDir dir;
  const std::string unused = dir / "unused";
  const char* path = unused.c_str();
  const struct {
    const char* name;
    uint32_t kind;
    ZOMOutSinkFn callback;
    const void* pathOrContext;
  } cases[] = {
      {"console with callback", kZOMOutSinkConsole, Recorder::call, nullptr},
      {"console with path", kZOMOutSinkConsole, nullptr, path},
      {"stdout with callback", kZOMOutSinkStdout, Recorder::call, nullptr},
      {"stdout with path", kZOMOutSinkStdout, nullptr, path},
      {"file without path", kZOMOutSinkFile, nullptr, nullptr},
      {"file with callback", kZOMOutSinkFile, Recorder::call, path},
      {"callback without callback", kZOMOutSinkCallback, nullptr, r},
      {"filter without callback", kZOMOutSinkFilter, nullptr, r},
      {"kind 0", 0, Recorder::call, r},
      {"kind 6", 6, Recorder::call, r},
  };
  for (const auto& c : cases) {
    context.errors().clear();
    uint32_t id = 0;
    EXPECT_EQ(ZOMOut_AddSink(stream.get(), c.kind, c.callback, c.pathOrContext, &id), kInvalid)
        << c.name;
    EXPECT_EQ(context.errors().onlyCode(), kInvalid) << c.name;
  }
  context.errors().clear();
  EXPECT_EQ(ZOMOut_AddSink(stream.get(), kZOMOutSinkConsole, nullptr, nullptr, nullptr), kInvalid);
  EXPECT_EQ(context.errors().onlyCode(), kInvalid);
  uint32_t id = 0;
  context.errors().clear();
  EXPECT_EQ(ZOMOut_AddSink(nullptr, kZOMOutSinkConsole, nullptr, nullptr, &id), kNullStream);
  EXPECT_TRUE(context.errors().entries().empty());
  EXPECT_EQ(std::filesystem::exists(path), false) << "no refused file sink creates its file";
}

// Filters run from newest to oldest, so the one added first is called last and the veto keeps the
// message from it. The write returns the status of the veto.
TEST_F(OutTest, AFilterVetoStopsTheMessage) {
  StreamPtr stream = makeStream();
  addCallback(stream.get(), recorder("sink"));
  Recorder* veto = recorder("veto");
  veto->result = 0xC0990001;
  addCallback(stream.get(), recorder("late filter"), kZOMOutSinkFilter);
  addCallback(stream.get(), veto, kZOMOutSinkFilter);
  addCallback(stream.get(), recorder("first filter"), kZOMOutSinkFilter);
  EXPECT_EQ(ZOMOut_WriteLine(stream.get(), 1, 5, "text"), 0xC0990001u);
  EXPECT_EQ(order(), (std::vector<std::string>{"first filter", "veto"}));
  EXPECT_EQ(log_[0].text, "text");

  log_.clear();
  // Just negative values stop a message, and a positive one does not become the result either: the
  // write returns success. Formatting happens after the filters have agreed, which is why they get
  // a null text that the recorder logs as (null).
  veto->result = 0x00000001;  // not negative: the message goes on
  EXPECT_EQ(ZOMOut_WriteFormat(stream.get(), 1, 5, "n=%d", 3), ZOM_SUCCESS);
  EXPECT_EQ(order(), (std::vector<std::string>{"first filter", "veto", "late filter", "sink"}));
  EXPECT_EQ(log_[0].text, "(null)") << "filters of a formatted write see no text";
  EXPECT_EQ(log_[3].text, "n=3");
}

// The calls run c, b, a. The failure of c does not keep b and a from being called, and since a
// fails later than c, its 0xC0990001 is returned rather than 0x80990002.
TEST_F(OutTest, EverySinkIsCalledAndTheLastFailureIsReturned) {
  StreamPtr stream = makeStream();
  Recorder* a = recorder("a");
  Recorder* b = recorder("b");
  Recorder* c = recorder("c");
  a->result = 0xC0990001;
  c->result = 0x80990002;
  addCallback(stream.get(), a);
  addCallback(stream.get(), b);
  addCallback(stream.get(), c);
  EXPECT_EQ(ZOMOut_Write(stream.get(), 1, 0, "x"), 0xC0990001u);
  EXPECT_EQ(order(), (std::vector<std::string>{"c", "b", "a"}));
}

// WriteLine adds the newline flag to its own message and leaves the stream's flags alone. SetFlags
// replaces the flags for later messages, so the third one carries a time. The code and level
// fields are filled whether or not a flag asks for them to be printed.
TEST_F(OutTest, MessagesCarryFlagsCodeLevelAndTimeOnlyWhenAskedFor) {
  StreamPtr stream = makeStream(kZOMOutCode);
  addCallback(stream.get(), recorder("r"));
  ASSERT_EQ(ZOMOut_Write(stream.get(), 2, 0xAB, "plain"), ZOM_SUCCESS);
  ASSERT_EQ(ZOMOut_WriteLine(stream.get(), 2, 0xAB, "line"), ZOM_SUCCESS);
  ASSERT_EQ(ZOMOut_SetFlags(stream.get(), kZOMOutTime), ZOM_SUCCESS);
  ASSERT_EQ(ZOMOut_Write(stream.get(), 4, 1, "timed"), ZOM_SUCCESS);
  ASSERT_EQ(log_.size(), 3u);
  EXPECT_EQ(log_[0].flags, uint32_t{kZOMOutCode});
  EXPECT_EQ(log_[1].flags, uint32_t{kZOMOutCode | kZOMOutNewline});
  EXPECT_EQ(log_[0].code, 0xABu);
  EXPECT_EQ(log_[0].level, 2u);
  EXPECT_FALSE(log_[0].hasTime);
  EXPECT_TRUE(log_[2].hasTime);
}

// The text is checked before the stream, so a call that lacks both returns kNull. These failures
// are returned but not recorded, in contrast to those of the accessors.
TEST_F(OutTest, WritesRefuseNullTextsAndStreamsWithoutRecording) {
  zomtest::RecordingContext context;
  StreamPtr stream = makeStream();
  EXPECT_EQ(ZOMOut_Write(stream.get(), 1, 0, nullptr), kNull);
  EXPECT_EQ(ZOMOut_WriteLine(nullptr, 1, 0, nullptr), kNull);
  EXPECT_EQ(ZOMOut_WriteFormat(stream.get(), 1, 0, nullptr), kNull);
  EXPECT_EQ(ZOMOut_WriteFormatLine(stream.get(), 1, 0, nullptr), kNull);
  EXPECT_EQ(ZOMOut_Write(nullptr, 1, 0, "x"), kNullStream);
  EXPECT_EQ(ZOMOut_WriteFormatLine(nullptr, 1, 0, "%d", 1), kNullStream);
  EXPECT_TRUE(context.errors().entries().empty());
}

// The calls run while the array is being initialised, and a braced list is evaluated from left to
// right. The recorded errors therefore stand in the order of the rows and can be compared by
// index, once the check of the count has made sure that the index is valid.
TEST(ZOMOut, AccessorsRecordNullArguments) {
  zomtest::RecordingContext context;
  StreamPtr stream = makeStream();
  uint32_t u = 0;
  int32_t i = 0;
  const struct {
    const char* name;
    ZOMStatus status;
    ZOMStatus expected;
  } cases[] = {
      {"get flags, null stream", ZOMOut_GetFlags(nullptr, &u), kNullStream},
      {"get flags, null out", ZOMOut_GetFlags(stream.get(), nullptr), kNull},
      {"set flags", ZOMOut_SetFlags(nullptr, 0), kNullStream},
      {"get mask, null out", ZOMOut_GetLevelMask(stream.get(), nullptr), kNull},
      {"set mask", ZOMOut_SetLevelMask(nullptr, 0), kNullStream},
      {"get depth, null stream", ZOMOut_GetDepth(nullptr, &i), kNullStream},
      {"get depth, null out", ZOMOut_GetDepth(stream.get(), nullptr), kNull},
      {"set depth", ZOMOut_SetDepth(nullptr, 1), kNullStream},
      {"increase", ZOMOut_IncreaseDepth(nullptr), kNullStream},
      {"decrease", ZOMOut_DecreaseDepth(nullptr), kNullStream},
      {"counts", ZOMOut_GetSinkCounts(nullptr, nullptr, nullptr, nullptr, nullptr), kNullStream},
  };
  ASSERT_EQ(context.errors().entries().size(), std::size(cases));
  for (size_t n = 0; n < std::size(cases); ++n) {
    EXPECT_EQ(cases[n].status, cases[n].expected) << cases[n].name;
    EXPECT_EQ(context.errors().entries()[n].code, cases[n].expected) << cases[n].name;
  }
}

// A decrease at depth 0 fails with a recorded error and changes nothing. Two steps up and one down
// leave 1, so one more decrease succeeds and the next is refused again.
TEST(ZOMOut, DepthRisesAndFallsButNotBelowZero) {
  zomtest::RecordingContext context;
  StreamPtr stream = makeStream();
  EXPECT_EQ(ZOMOut_DecreaseDepth(stream.get()), 0xC0070007u);
  EXPECT_EQ(context.errors().onlyCode(), 0xC0070007u);
  ASSERT_EQ(ZOMOut_IncreaseDepth(stream.get()), ZOM_SUCCESS);
  ASSERT_EQ(ZOMOut_IncreaseDepth(stream.get()), ZOM_SUCCESS);
  ASSERT_EQ(ZOMOut_DecreaseDepth(stream.get()), ZOM_SUCCESS);
  int32_t depth = -1;
  EXPECT_EQ(ZOMOut_GetDepth(stream.get(), &depth), ZOM_SUCCESS);
  EXPECT_EQ(depth, 1);
  ASSERT_EQ(ZOMOut_DecreaseDepth(stream.get()), ZOM_SUCCESS);
  EXPECT_EQ(ZOMOut_DecreaseDepth(stream.get()), 0xC0070007u);
  EXPECT_EQ(ZOMOut_GetDepth(stream.get(), &depth), ZOM_SUCCESS);
  EXPECT_EQ(depth, 0);
}

// The pointer starts as 0x1 to show that a failed creation writes null. That null then serves the
// next call: Destroy answers kNull for a missing variable and kNullStream for a variable that
// holds no stream. Each of these four failures is recorded.
TEST(ZOMOut, CreateAndDestroyFailures) {
  zomtest::RecordingContext context;
  EXPECT_EQ(ZOMOut_Create(nullptr, nullptr, 0, 512), kNull);
  EXPECT_EQ(ZOMOut_Destroy(nullptr), kNull);
  ZOMOutput* stream = reinterpret_cast<ZOMOutput*>(0x1);
  zomtest::CountingAllocator allocator;
  allocator.refuseAfter(0);
  EXPECT_EQ(ZOMOut_Create(&stream, allocator.get(), 0, 512), 0xC007000Au);
  EXPECT_EQ(stream, nullptr);
  EXPECT_EQ(ZOMOut_Destroy(&stream), kNullStream);
  EXPECT_EQ(context.errors().entries().size(), 4u);

  // The stream fits, its critical section does not: nothing is left behind.
  zomtest::CountingAllocator tight;
  tight.refuseAfter(1);
  stream = reinterpret_cast<ZOMOutput*>(0x1);
  EXPECT_EQ(ZOMOut_Create(&stream, tight.get(), kZOMOutLocked, 512), 0xC007000Au);
  EXPECT_EQ(stream, nullptr);
  EXPECT_EQ(tight.live(), 0u);

  // A locked stream takes two allocations, itself and its critical section, which is why a limit
  // of 1 above stopped creation halfway. Destroy gives both back and clears the caller's pointer.
  zomtest::CountingAllocator counted;
  ASSERT_EQ(ZOMOut_Create(&stream, counted.get(), kZOMOutLocked, 512), ZOM_SUCCESS);
  EXPECT_EQ(counted.live(), 2u);
  EXPECT_EQ(ZOMOut_Destroy(&stream), ZOM_SUCCESS);
  EXPECT_EQ(stream, nullptr);
  EXPECT_EQ(counted.live(), 0u);
}

// ---- Built-in sinks and the line prefix -------------------------------------------------------

// A stream with one file sink, read back after the sink is removed.
std::string writeThroughFile(uint32_t flags, int32_t depth,
                             const std::function<void(ZOMOutput*)>& write) {
  // The directory is declared first so that it outlives the stream that writes into it. Removing
  // the sink closes the file, so the text is complete when it is read, even without the flush
  // flag.
  TempDir dir;
  const std::string path = dir / "out.txt";
  StreamPtr stream = makeStream(flags);
  EXPECT_EQ(ZOMOut_SetDepth(stream.get(), depth), ZOM_SUCCESS);
  uint32_t id = 0;
  EXPECT_EQ(ZOMOut_AddSink(stream.get(), kZOMOutSinkFile, nullptr, path.c_str(), &id), ZOM_SUCCESS);
  EXPECT_EQ(id, 3000u);
  write(stream.get());
  EXPECT_EQ(ZOMOut_RemoveSink(stream.get(), id), ZOM_SUCCESS);
  return readFile(path);
}

// The date is taken before and after the write because midnight may fall in between; either one is
// accepted. The time is checked for its form alone, six digits, a dot and three digits for
// milliseconds.
TEST(ZOMOutPrefix, DateAndTimeAreUtc) {
  ZOMDateTime before{};
  ASSERT_EQ(ZOMTime_GetUtcTime(&before), ZOM_SUCCESS);
  const std::string written =
      writeThroughFile(kZOMOutDate | kZOMOutTime | kZOMOutNewline, 0,
                       [](ZOMOutput* s) { EXPECT_EQ(ZOMOut_Write(s, 1, 0, "hello"), 0u); });
  ZOMDateTime after{};
  ASSERT_EQ(ZOMTime_GetUtcTime(&after), ZOM_SUCCESS);
  std::smatch match;
  ASSERT_TRUE(
      std::regex_match(written, match, std::regex("(\\d{8})\\t(\\d{6})\\.(\\d{3})\\thello\\n")))
      << written;
  char dateBefore[16], dateAfter[16];
  snprintf(dateBefore, sizeof dateBefore, "%04u%02u%02u", unsigned{before.year},
           unsigned{before.month}, unsigned{before.day});
  snprintf(dateAfter, sizeof dateAfter, "%04u%02u%02u", unsigned{after.year}, unsigned{after.month},
           unsigned{after.day});
  EXPECT_TRUE(match[1] == dateBefore || match[1] == dateAfter) << match[1];
}

// The prefix has room for 63 characters and a terminator. Depth adds one tab per level until that
// room is used up, so 100 gives 63 tabs, or 54 after a code, which takes 8 digits and a tab. A
// negative depth also fills the prefix. The text itself is not shortened.
TEST(ZOMOutPrefix, PiecesInOrder) {
  const struct {
    const char* name;
    uint32_t flags;
    int32_t depth;
    bool line;
    std::string expected;
  } cases[] = {
      {"bare", 0, 0, false, "text"},
      {"line", 0, 0, true, "text\n"},
      {"stream newline flag", kZOMOutNewline, 0, false, "text\n"},
      {"code", kZOMOutCode, 0, false, "0000ABCD\ttext"},
      {"level", kZOMOutLevel, 0, false, "00000002\ttext"},
      {"code, level, depth", kZOMOutCode | kZOMOutLevel, 2, true, "0000ABCD\t00000002\t\t\ttext\n"},
      {"deep", 0, 100, false, std::string(63, '\t') + "text"},
      {"negative depth", 0, -1, false, std::string(63, '\t') + "text"},
      {"code and deep", kZOMOutCode, 100, false, "0000ABCD\t" + std::string(54, '\t') + "text"},
  };
  for (const auto& c : cases) {
    const std::string written = writeThroughFile(c.flags, c.depth, [&](ZOMOutput* s) {
      if (c.line) {
        EXPECT_EQ(ZOMOut_WriteLine(s, 2, 0xABCD, "text"), 0u);
      } else {
        EXPECT_EQ(ZOMOut_Write(s, 2, 0xABCD, "text"), 0u);
      }
    });
    EXPECT_EQ(written, c.expected) << c.name;
  }
}

// Date and tab take 9 characters, time and tab 11, code and level 9 each, 38 in all. That leaves
// 63 - 38 = 25 of the 100 tabs, and the text follows at index 63, for a total of 64. The last line
// compares the final 24 tabs.
TEST(ZOMOutPrefix, ACrowdedPrefixStopsAtItsBuffer) {
  const std::string written =
      writeThroughFile(kZOMOutDate | kZOMOutTime | kZOMOutCode | kZOMOutLevel, 100,
                       [](ZOMOutput* s) { EXPECT_EQ(ZOMOut_Write(s, 1, 1, "t"), 0u); });
  ASSERT_EQ(written.size(), 64u);
  EXPECT_EQ(written.back(), 't');
  EXPECT_EQ(written.substr(39, 24), std::string(24, '\t'));
}

// Attaching the sink empties an existing file at once, before a message is written. The flush flag
// is what lets the test read the lines while the sink still has the file open.
TEST(ZOMOutFileSink, TruncatesAtAttachmentAndKeepsWhatWasWritten) {
  TempDir dir;
  const std::string path = dir / "log.txt";
  { std::ofstream(path) << "old content\n"; }
  StreamPtr stream = makeStream(kZOMOutFlush);
  uint32_t id = 0;
  ASSERT_EQ(ZOMOut_AddSink(stream.get(), kZOMOutSinkFile, nullptr, path.c_str(), &id), 0u);
  EXPECT_EQ(readFile(path), "");
  ASSERT_EQ(ZOMOut_WriteLine(stream.get(), 1, 0, "one"), ZOM_SUCCESS);
  ASSERT_EQ(ZOMOut_WriteFormatLine(stream.get(), 1, 0, "%s %d", "two", 2), ZOM_SUCCESS);
  EXPECT_EQ(readFile(path), "one\ntwo 2\n") << "flushed after each message";
  stream.reset();  // destroying the stream closes the file
  EXPECT_EQ(readFile(path), "one\ntwo 2\n");
}

// The sink does not create missing directories, so opening fails. The recorded error carries the
// path as its text, and the failed sink takes no place in the table: the count goes from the
// preset 9 to 0.
TEST(ZOMOutFileSink, AFileThatCannotBeOpenedIsRecordedWithItsPath) {
  zomtest::RecordingContext context;
  TempDir dir;
  const std::string path = dir / "missing/log.txt";
  StreamPtr stream = makeStream();
  uint32_t id = 0;
  EXPECT_EQ(ZOMOut_AddSink(stream.get(), kZOMOutSinkFile, nullptr, path.c_str(), &id), 0xC007001Au);
  ASSERT_EQ(context.errors().onlyCode(), 0xC007001Au);
  EXPECT_EQ(context.errors().entries()[0].text, path);
  EXPECT_EQ(context.errors().entries()[0].sourceFile,
            "../../../source/zomsystem/android/zomout_linux.c");
  uint64_t sinks = 9;
  EXPECT_EQ(ZOMOut_GetSinkCounts(stream.get(), nullptr, nullptr, &sinks, nullptr), 0u);
  EXPECT_EQ(sinks, 0u);
}

// Sinks of different kinds share one table, so ten console sinks leave no place for a file. The
// table must be checked before the file is opened, because opening would already have erased its
// contents.
TEST(ZOMOutFileSink, AFullTableLeavesTheFileAlone) {
  TempDir dir;
  const std::string path = dir / "keep.txt";
  { std::ofstream(path) << "keep me\n"; }
  StreamPtr stream = makeStream();
  uint32_t id = 0;
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(ZOMOut_AddSink(stream.get(), kZOMOutSinkConsole, nullptr, nullptr, &id), 0u);
  }
  EXPECT_EQ(ZOMOut_AddSink(stream.get(), kZOMOutSinkFile, nullptr, path.c_str(), &id), kTableFull);
  EXPECT_EQ(readFile(path), "keep me\n");
}

// Standard output is buffered, so it is flushed before the captured text is fetched. The console
// sink is removed before the other is added; otherwise both would write the second message.
// WriteFormat adds no newline, which the second expectation shows.
TEST(ZOMOutStdout, ConsoleAndStandardOutputSinksWriteTheirLines) {
  StreamPtr stream = makeStream(kZOMOutCode);
  uint32_t id = 0;
  ASSERT_EQ(ZOMOut_AddSink(stream.get(), kZOMOutSinkConsole, nullptr, nullptr, &id), 0u);
  testing::internal::CaptureStdout();
  ZOMOut_WriteLine(stream.get(), 1, 0x10, "console");
  fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "00000010\tconsole\n");
  ASSERT_EQ(ZOMOut_RemoveSink(stream.get(), id), 0u);

  ASSERT_EQ(ZOMOut_AddSink(stream.get(), kZOMOutSinkStdout, nullptr, nullptr, &id), 0u);
  testing::internal::CaptureStdout();
  ZOMOut_WriteFormat(stream.get(), 1, 0x11, "%s", "stdout");
  fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "00000011\tstdout");
}

// ---- Writing again from inside a sink ---------------------------------------------------------

struct Reentrant {
  ZOMOutput* stream;
  std::vector<std::string>* seen;
  // Set before the nested write, because that write calls this same sink again; without the flag
  // the calls would recurse without end.
  bool nested = false;
  static ZOMStatus call(const ZOMOutMessage* m, void* context) {
    auto* self = static_cast<Reentrant*>(context);
    self->seen->push_back(std::string("first:") + m->text);
    if (!self->nested) {
      self->nested = true;
      ZOMOut_WriteFormat(self->stream, 1, 0, "inner %d", 2);
    }
    return ZOM_SUCCESS;
  }
  static ZOMStatus second(const ZOMOutMessage* m, void* context) {
    static_cast<Reentrant*>(context)->seen->push_back(std::string("second:") + m->text);
    return ZOM_SUCCESS;
  }
};

// The sink that writes again was added last and is called first, so the inner message passes
// through both sinks before the outer one reaches the second. If the inner text were formatted
// over the outer one, the last entry would read inner 2. With the locked flag, the same thread
// must also be able to enter the stream twice.
TEST(ZOMOutReentry, ANestedFormattedWriteLeavesTheOuterTextIntact) {
  for (uint32_t flags : {0u, uint32_t{kZOMOutLocked}}) {
    StreamPtr stream = makeStream(flags);
    std::vector<std::string> seen;
    Reentrant reentrant{stream.get(), &seen};
    uint32_t id = 0;
    ASSERT_EQ(ZOMOut_AddSink(stream.get(), kZOMOutSinkCallback, Reentrant::second, &reentrant, &id),
              0u);
    ASSERT_EQ(ZOMOut_AddSink(stream.get(), kZOMOutSinkCallback, Reentrant::call, &reentrant, &id),
              0u);
    ASSERT_EQ(ZOMOut_WriteFormat(stream.get(), 1, 0, "outer %d", 1), ZOM_SUCCESS);
    EXPECT_EQ(seen, (std::vector<std::string>{"first:outer 1", "first:inner 2", "second:inner 2",
                                              "second:outer 1"}))
        << "flags " << flags;
  }
}

// ---- A locked stream shared between threads ---------------------------------------------------

TEST(ZOMOutLocked, ThreadsShareALockedStream) {
  StreamPtr stream = makeStream(kZOMOutLocked | kZOMOutCode);
  struct Tally {
    long messages = 0;
    long damaged = 0;
  } tally;
  uint32_t id = 0;
  // A lambda without captures converts to the plain function pointer a sink needs, so the tally
  // travels as the context. The code carries the thread's number: a message with code 1 must read
  // thread 1, and other text means that two threads mixed their formatting.
  ZOMOutSinkFn count = [](const ZOMOutMessage* m, void* context) -> ZOMStatus {
    auto* t = static_cast<Tally*>(context);
    ++t->messages;  // guarded by the stream's section
    if (std::string(m->text) != "thread " + std::to_string(m->code)) ++t->damaged;
    return ZOM_SUCCESS;
  };
  ASSERT_EQ(ZOMOut_AddSink(stream.get(), kZOMOutSinkCallback, count, &tally, &id), 0u);
  constexpr int kThreads = 4;
  constexpr int kMessages = 300;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop changes it while the threads run. A thread raises
    // the depth before it lowers it, so the shared depth cannot fall below zero.
    threads.emplace_back([&, t] {
      for (int i = 0; i < kMessages; ++i) {
        ZOMOut_WriteFormat(stream.get(), 1, static_cast<uint32_t>(t), "thread %d", t);
        ZOMOut_IncreaseDepth(stream.get());
        ZOMOut_DecreaseDepth(stream.get());
      }
    });
  }
  // The tally is an ordinary variable, so it may be read once the threads have ended. A lost call
  // would leave the count below 4 * 300 = 1200.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(tally.messages, long{kThreads} * kMessages);
  EXPECT_EQ(tally.damaged, 0);
}

}  // namespace
