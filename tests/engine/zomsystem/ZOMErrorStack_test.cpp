/*
 * Checks a bounded stack of error records: pushing, popping, overflow, disabling, tracing and the
 * ownership of texts. A push takes a code with optional texts, extra value and source position,
 * numbers it, and on a stack with the trace flag also writes a line to an output stream. A popped
 * record owns its texts until it is freed, which has to happen before the record is reused. Later
 * tests reach the stack through the context, as the ZOMError functions do, and the last one shares
 * a locked stack between threads.
 */
#include "zomsystem/zomerrorstack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/ZOMTestAllocator.h"
#include "support/ZOMTestContext.h"
#include "zomsysmem/zomout.h"

namespace zomerrorstacktest {
namespace {

// The status of a pop when no record is left; the loop in popAll relies on it to end normally.
constexpr ZOMStatus kEmpty = 0xC0050002;
// A null argument, as opposed to kNoStack for a null stack. Destroying shows the difference: a
// null address gives kNull, the address of a null pointer gives kNoStack.
constexpr ZOMStatus kNull = 0xC005000F;
constexpr ZOMStatus kNoStack = 0xC005001F;
// One pointer shared by all tests, since the record keeps the pointer and one test compares
// addresses, not characters.
const char* const kSource = "../../../source/zomsystem/zomstrings.c";

// Destroy wants the address of a pointer and gets that of the local parameter. A unique_ptr never
// calls its deleter for null, so an empty StackPtr is fine.
struct StackDeleter {
  void operator()(ZOMErrorStack* stack) const { ZOMErrorStack_Destroy(&stack); }
};
using StackPtr = std::unique_ptr<ZOMErrorStack, StackDeleter>;

StackPtr makeStack(uint32_t capacity, uint32_t flags = 0, ZOMOutput* output = nullptr,
                   ZOMAllocator* allocator = nullptr) {
  ZOMErrorStack* stack = nullptr;
  EXPECT_EQ(ZOMErrorStack_Create(&stack, allocator, output, capacity, flags), ZOM_SUCCESS);
  return StackPtr(stack);
}

uint64_t countOf(ZOMErrorStack* stack) {
  // Starts above the largest capacity, 64, so a count that was never written stands out.
  uint64_t count = 99;
  EXPECT_EQ(ZOMErrorStack_GetCount(stack, &count), ZOM_SUCCESS);
  return count;
}

// The sequence numbers popped until the stack is empty, newest first.
std::vector<uint32_t> popAll(ZOMErrorStack* stack) {
  std::vector<uint32_t> sequences;
  ZOMErrorRecord record{};
  ZOMStatus status;
  while ((status = ZOMErrorStack_Pop(stack, &record)) == ZOM_SUCCESS) {
    sequences.push_back(record.sequence);
    EXPECT_EQ(ZOMErrorStack_FreeRecord(&record), ZOM_SUCCESS);
  }
  EXPECT_EQ(status, kEmpty);
  return sequences;
}

// A stream whose one sink keeps each line with its level and code.
struct CapturedLine {
  std::string text;
  uint32_t level;
  uint32_t code;
};
// Registers its own address as the sink's context, so it must stay in place while the stream
// lives. Tests declare it before the stack that writes to it, so that the stack is destroyed
// first. The vector has no lock of its own; when several threads push, the stream must be created
// with kZOMOutLocked.
struct Capture {
  std::vector<CapturedLine> lines;
  ZOMOutput* stream = nullptr;

  explicit Capture(uint32_t flags = 0) {
    EXPECT_EQ(ZOMOut_Create(&stream, nullptr, flags, 1024), ZOM_SUCCESS);
    uint32_t id = 0;
    EXPECT_EQ(ZOMOut_AddSink(stream, kZOMOutSinkCallback, keep, this, &id), ZOM_SUCCESS);
  }
  ~Capture() { ZOMOut_Destroy(&stream); }
  // Static, because the sink is a plain function pointer; the Capture comes back through the
  // context argument.
  static ZOMStatus keep(const ZOMOutMessage* m, void* context) {
    static_cast<Capture*>(context)->lines.push_back({m->text, m->level, m->code});
    return ZOM_SUCCESS;
  }
};

// Pushes 70 errors, more than any capacity here, so each stack overflows. The oldest survivor has
// number 70 - held + 1: a request of 100 is held to 64 and leaves 7 to 70, a request of 0 is
// raised to 1 and leaves only 70.
TEST(ZOMErrorStack, CapacityIsClampedToOneAndSixtyFour) {
  const struct {
    uint32_t requested;
    uint64_t held;
  } cases[] = {{0, 1}, {1, 1}, {64, 64}, {100, 64}};
  for (const auto& c : cases) {
    StackPtr stack = makeStack(c.requested);
    for (int i = 0; i < 70; ++i) ZOMErrorStack_Set(stack.get(), 0xC0090005, i);
    EXPECT_EQ(countOf(stack.get()), c.held) << c.requested;
    const std::vector<uint32_t> popped = popAll(stack.get());
    ASSERT_EQ(popped.size(), c.held);
    EXPECT_EQ(popped.front(), 70u) << "the newest is kept";
    EXPECT_EQ(popped.back(), 70u - c.held + 1);
  }
}

// Five pushes into three places drop numbers 1 and 2, leaving 5, 4 and 3 to pop. Dropping a record
// does not renumber the others. The push returns the code it was given, so a caller can record and
// return an error in one statement.
TEST(ZOMErrorStack, OverflowKeepsTheNewestAndPopsNewestFirst) {
  StackPtr stack = makeStack(3);
  for (uint32_t line = 1; line <= 5; ++line) {
    EXPECT_EQ(
        ZOMErrorStack_SetAt(stack.get(), 0xC0160000 | line, static_cast<int32_t>(line), kSource),
        0xC0160000 | line);
  }
  ZOMErrorRecord record{};
  for (uint32_t expected = 5; expected >= 3; --expected) {
    ASSERT_EQ(ZOMErrorStack_Pop(stack.get(), &record), ZOM_SUCCESS);
    EXPECT_EQ(record.sequence, expected);
    EXPECT_EQ(record.code, 0xC0160000 | expected);
    EXPECT_EQ(record.line, expected);
    // The record points back to the stack it came from, and freeing it depends on that pointer.
    EXPECT_EQ(record.stack, stack.get());
    EXPECT_EQ(ZOMErrorStack_FreeRecord(&record), ZOM_SUCCESS);
  }
  EXPECT_EQ(ZOMErrorStack_Pop(stack.get(), &record), kEmpty);
}

TEST(ZOMErrorStack, TextsAreCopiedAndTheSourceFileIsNot) {
  zomtest::CountingAllocator allocator;
  {
    StackPtr stack = makeStack(4, 0, nullptr, allocator.get());
    char text[] = "/data/path";
    char text2[] = "second";
    ZOMErrorStack_SetTextsAt(stack.get(), 0xC0210010, text, text2, 12, kSource);
    ZOMErrorStack_SetExtra(stack.get(), 0xC0190022, 28, 13);
    // Overwrites the caller's buffers after the push; the record must still hold the old texts.
    // Both replacements are exactly as long as the originals and fit with their terminating zero.
    std::snprintf(text, sizeof text, "/changed!!");
    std::snprintf(text2, sizeof text2, "later!");
    // The second push has no text and adds no allocation, so the entries themselves take no blocks
    // of their own.
    EXPECT_EQ(allocator.live(), 3u) << "the stack and two texts";

    ZOMErrorRecord record{};
    ASSERT_EQ(ZOMErrorStack_Pop(stack.get(), &record), ZOM_SUCCESS);
    EXPECT_EQ(record.extra, 28u);
    // This is the newer push, made without texts or source file, so these fields are null and not
    // empty strings.
    EXPECT_EQ(record.text, nullptr);
    EXPECT_EQ(record.sourceFile, nullptr);
    ASSERT_EQ(ZOMErrorStack_FreeRecord(&record), ZOM_SUCCESS);
    ASSERT_EQ(ZOMErrorStack_Pop(stack.get(), &record), ZOM_SUCCESS);
    EXPECT_STREQ(record.text, "/data/path");
    EXPECT_STREQ(record.text2, "second");
    // Compares pointers: the file name is not copied, so it must outlive the record, as a string
    // literal does.
    EXPECT_EQ(record.sourceFile, kSource);
    ASSERT_EQ(ZOMErrorStack_FreeRecord(&record), ZOM_SUCCESS);
    EXPECT_EQ(record.text, nullptr);
    EXPECT_EQ(record.stack, nullptr);
    // Popping alone would leave both copies alive; freeing the record releases them and leaves
    // only the stack.
    EXPECT_EQ(allocator.live(), 1u);

    ZOMErrorStack_SetText(stack.get(), 0xC0210002, "kept", 1);
    ZOMErrorStack_SetText(stack.get(), 0xC0210002, "cleared", 2);
    EXPECT_EQ(ZOMErrorStack_Clear(stack.get()), ZOM_SUCCESS);
    EXPECT_EQ(countOf(stack.get()), 0u);
    EXPECT_EQ(allocator.live(), 1u);
    // Left on the stack on purpose: the end of the block destroys the stack, and the count after
    // it shows that this text went too.
    ZOMErrorStack_SetText(stack.get(), 0xC0210002, "left for destroy", 3);
  }
  EXPECT_EQ(allocator.live(), 0u);
}

TEST(ZOMErrorStack, OverflowFreesTheDroppedTexts) {
  zomtest::CountingAllocator allocator;
  StackPtr stack = makeStack(2, 0, nullptr, allocator.get());
  for (int i = 0; i < 10; ++i) ZOMErrorStack_SetTexts(stack.get(), 0xC0210010, "a", "b", i);
  // Ten pushes copy 20 texts, but only two records stay, so the stack and 2 * 2 texts are alive: 5
  // blocks. Without freeing the dropped ones it would be 21.
  EXPECT_EQ(allocator.live(), 1u + 2 * 2);
}

TEST(ZOMErrorStack, ADisabledStackRecordsNothing) {
  StackPtr stack = makeStack(8);
  ZOMErrorStack_Set(stack.get(), 0xC0090005, 1);
  // Starts as neither 0 nor 1, so that an unwritten result cannot pass for a flag.
  uint32_t previous = 9;
  EXPECT_EQ(ZOMErrorStack_SetEnabled(stack.get(), 0, &previous), ZOM_SUCCESS);
  EXPECT_EQ(previous, 1u);
  // The code still comes back while disabled, so callers' return values do not depend on
  // recording.
  EXPECT_EQ(ZOMErrorStack_Set(stack.get(), 0xC0090003, 2), 0xC0090003u);
  EXPECT_EQ(countOf(stack.get()), 1u);
  uint32_t enabled = 9;
  EXPECT_EQ(ZOMErrorStack_GetEnabled(stack.get(), &enabled), ZOM_SUCCESS);
  EXPECT_EQ(enabled, 0u);
  EXPECT_EQ(ZOMErrorStack_SetEnabled(stack.get(), 1, nullptr), ZOM_SUCCESS);
  ZOMErrorStack_Set(stack.get(), 0xC0090003, 3);
  EXPECT_EQ(popAll(stack.get()), (std::vector<uint32_t>{2, 1}))
      << "a push while disabled takes no sequence number";
}

// A failed count sets its result to 0, whereas the failed enabled calls leave theirs at 5.
// Recording on a null stack still returns the error code, so code that reports errors works
// without a stack.
TEST(ZOMErrorStack, NullStackAndNullArguments) {
  uint64_t count = 5;
  EXPECT_EQ(ZOMErrorStack_GetCount(nullptr, &count), kNoStack);
  EXPECT_EQ(count, 0u);
  uint32_t enabled = 5;
  EXPECT_EQ(ZOMErrorStack_GetEnabled(nullptr, &enabled), kNoStack);
  EXPECT_EQ(ZOMErrorStack_SetEnabled(nullptr, 1, &enabled), kNoStack);
  EXPECT_EQ(enabled, 5u);
  EXPECT_EQ(ZOMErrorStack_Clear(nullptr), kNoStack);
  ZOMErrorRecord record{};
  EXPECT_EQ(ZOMErrorStack_Pop(nullptr, &record), kNoStack);
  EXPECT_EQ(ZOMErrorStack_SetAt(nullptr, 0xC016000F, 58, kSource), 0xC016000Fu);
  ZOMErrorStack* none = nullptr;
  EXPECT_EQ(ZOMErrorStack_Destroy(&none), kNoStack);
  EXPECT_EQ(ZOMErrorStack_Destroy(nullptr), kNull);
  EXPECT_EQ(ZOMErrorStack_Create(nullptr, nullptr, nullptr, 4, 0), kNull);

  StackPtr stack = makeStack(2);
  EXPECT_EQ(ZOMErrorStack_GetCount(stack.get(), nullptr), kNull);
  EXPECT_EQ(ZOMErrorStack_GetEnabled(stack.get(), nullptr), kNull);
  EXPECT_EQ(ZOMErrorStack_Pop(stack.get(), nullptr), kNull);
  EXPECT_EQ(ZOMErrorStack_Push(stack.get(), nullptr), kNull);
}

// An unlocked stack fails on its first allocation. A locked one needs a second, and when that is
// refused the first block must be given back, which the live count of 0 confirms.
TEST(ZOMErrorStack, CreationWithoutMemoryLeavesNothing) {
  zomtest::CountingAllocator allocator;
  allocator.refuseAfter(0);
  ZOMErrorStack* stack = nullptr;
  EXPECT_EQ(ZOMErrorStack_Create(&stack, allocator.get(), nullptr, 4, 0), 0xC005000Au);
  EXPECT_EQ(stack, nullptr);

  zomtest::CountingAllocator tight;
  tight.refuseAfter(1);  // the stack, but not its critical section
  EXPECT_EQ(ZOMErrorStack_Create(&stack, tight.get(), nullptr, 4, kZOMErrorStackLocked),
            0xC005000Au);
  EXPECT_EQ(stack, nullptr);
  EXPECT_EQ(tight.live(), 0u);
}

TEST(ZOMErrorStack, TheTraceLine) {
  Capture capture;
  ZOMErrorEntry entry{};
  entry.code = 0xC0160011;
  entry.sequence = 7;
  entry.sourceFile = "../../../source/zomsystem/zomstrings.c";
  entry.line = 207;
  ASSERT_EQ(ZOMErrorStack_Trace(capture.stream, &entry), ZOM_SUCCESS);
  ASSERT_EQ(capture.lines.size(), 1u);
  // Tabs separate the code, extra value, sequence number, two texts, source file and line. Null
  // texts become empty fields, so the 7 is followed by three tabs in a row and the columns stay in
  // place.
  EXPECT_EQ(capture.lines[0].text,
            "ES\t0xC0160011\t0x00000000\t7\t\t\t../../../source/zomsystem/zomstrings.c\t207");
  EXPECT_EQ(capture.lines[0].level, 1u);
  EXPECT_EQ(capture.lines[0].code, 0xC0160011u);

  // These codes differ only in their top two bits, which decide the level: 00 gives 4, 01 gives 8,
  // 10 gives 2 and 11 gives 1.
  const struct {
    ZOMStatus code;
    uint32_t level;
  } severities[] = {{0x00160001, 4}, {0x40160001, 8}, {0x80160001, 2}, {0xC0160001, 1}};
  for (const auto& s : severities) {
    capture.lines.clear();
    entry.code = s.code;
    entry.extra = 2;
    // The entry's texts are not const, hence the casts. The literals are never freed, because this
    // entry is filled by hand and does not go onto a stack.
    entry.text = const_cast<char*>("t1");
    entry.text2 = const_cast<char*>("t2");
    ASSERT_EQ(ZOMErrorStack_Trace(capture.stream, &entry), ZOM_SUCCESS);
    ASSERT_EQ(capture.lines.size(), 1u);
    EXPECT_EQ(capture.lines[0].level, s.level) << std::hex << s.code;
  }
  char expected[128];
  snprintf(expected, sizeof expected, "ES\t0xC0160001\t0x00000002\t7\tt1\tt2\t%s\t207",
           entry.sourceFile);
  // Looks at the line of the last pass, code 0xC0160001, as lines is cleared at the start of each
  // pass.
  EXPECT_EQ(capture.lines[0].text, expected);
  EXPECT_EQ(ZOMErrorStack_Trace(nullptr, &entry), 0xC007001Fu);
}

TEST(ZOMErrorStack, TracingEveryPushGoesToTheStacksStreamOrTheContexts) {
  Capture own;
  StackPtr traced = makeStack(4, kZOMErrorStackTrace, own.stream);
  ZOMErrorStack_SetTextAt(traced.get(), 0xC0210002, "/p", 9, kSource);
  ASSERT_EQ(own.lines.size(), 1u);
  EXPECT_EQ(own.lines[0].text,
            std::string("ES\t0xC0210002\t0x00000000\t1\t/p\t\t") + kSource + "\t9");

  // Has a stream but no flag, the reverse of the stack after it, which has the flag but no stream.
  StackPtr quiet = makeStack(4, 0, own.stream);
  ZOMErrorStack_Set(quiet.get(), 0xC0210002, 9);
  EXPECT_EQ(own.lines.size(), 1u) << "no trace without the flag";

  StackPtr orphan = makeStack(4, kZOMErrorStackTrace);
  ZOMErrorStack_Set(orphan.get(), 0xC0210002, 9);  // neither stream: no trace, still recorded
  EXPECT_EQ(countOf(orphan.get()), 1u);

  // orphan was created before this context and its output existed, so the fallback stream must be
  // looked up at each push and not kept from creation.
  zomtest::ScopedSystemContext context;
  Capture shared;
  context.get()->output = shared.stream;
  ZOMErrorStack_Set(orphan.get(), 0x80210002, 10);
  ASSERT_EQ(shared.lines.size(), 1u);
  EXPECT_EQ(shared.lines[0].level, 2u);
  // shared is destroyed before context, so the context must let go of the stream first.
  context.get()->output = nullptr;
}

// ---- The error API reaching the stack ---------------------------------------------------------

class ContextStackTest : public ::testing::Test {
 protected:
  // Makes a stack of eight the context's own, so that the ZOMError calls, which take no stack
  // argument, reach it.
  void SetUp() override {
    ASSERT_EQ(ZOMErrorStack_Create(&stack_, nullptr, nullptr, 8, 0), ZOM_SUCCESS);
    ZOMErrorStack* previous = nullptr;
    ASSERT_EQ(ZOMSystem_SetErrorStack(stack_, &previous), ZOM_SUCCESS);
  }
  void TearDown() override {
    // Null when the test has already destroyed the stack. This runs before the members are
    // destroyed, so the context still exists when its stack goes.
    if (stack_ != nullptr) ZOMErrorStack_Destroy(&stack_);
  }
  zomtest::ScopedSystemContext context_;
  ZOMErrorStack* stack_ = nullptr;
};

TEST_F(ContextStackTest, ErrorApiPushesOntoTheContextsStack) {
  EXPECT_EQ(ZOMError_SetTextAt(0xC0210002, "/missing", 40, kSource), 0xC0210002u);
  EXPECT_EQ(ZOMError_SetExtraAt(0xC0190022, 13, 41, kSource), 0xC0190022u);
  uint64_t count = 0;
  EXPECT_EQ(ZOMError_GetCount(&count), ZOM_SUCCESS);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(ZOMError_IsEnabled(), 1u);

  ZOMErrorRecord record{};
  ASSERT_EQ(ZOMError_Pop(&record), ZOM_SUCCESS);
  EXPECT_EQ(record.code, 0xC0190022u);
  EXPECT_EQ(record.extra, 13u);
  EXPECT_EQ(record.line, 41u);
  EXPECT_EQ(ZOMError_FreeRecord(&record), ZOM_SUCCESS);
  ASSERT_EQ(ZOMError_Pop(&record), ZOM_SUCCESS);
  EXPECT_STREQ(record.text, "/missing");
  // The older push is number 1, though it is popped second.
  EXPECT_EQ(record.sequence, 1u);
  EXPECT_EQ(ZOMError_FreeRecord(&record), ZOM_SUCCESS);

  uint32_t previous = 0;
  EXPECT_EQ(ZOMError_SetEnabled(0, &previous), ZOM_SUCCESS);
  EXPECT_EQ(previous, 1u);
  EXPECT_EQ(ZOMError_IsEnabled(), 0u);
  // Dropped, as recording is off. Both earlier records were popped, so only the push after
  // enabling counts.
  ZOMError_Set(0xC0090005, 1);
  EXPECT_EQ(ZOMError_SetEnabled(1, nullptr), ZOM_SUCCESS);
  ZOMError_Set(0xC0090005, 2);
  EXPECT_EQ(ZOMError_GetCount(&count), ZOM_SUCCESS);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(ZOMError_Clear(), ZOM_SUCCESS);
  EXPECT_EQ(ZOMError_GetCount(&count), ZOM_SUCCESS);
  EXPECT_EQ(count, 0u);
}

// A zeroed record has no stack to report to, so the failure goes to the context's stack instead.
// The popped report names the stack's own source file, not the caller's.
TEST_F(ContextStackTest, FreeingARecordWithoutItsStackIsRecorded) {
  ZOMErrorRecord orphan{};
  EXPECT_EQ(ZOMErrorStack_FreeRecord(&orphan), kNull);
  EXPECT_EQ(ZOMErrorStack_FreeRecord(nullptr), kNull);
  ZOMErrorRecord record{};
  ASSERT_EQ(ZOMErrorStack_Pop(stack_, &record), ZOM_SUCCESS);
  EXPECT_EQ(record.code, kNull);
  EXPECT_STREQ(record.sourceFile, "../../../source/zomsystem/zomerrorstack.c");
  EXPECT_EQ(ZOMErrorStack_FreeRecord(&record), ZOM_SUCCESS);
}

// Destroying must also clear the context's pointer, or the next reported error would reach freed
// memory.
TEST_F(ContextStackTest, DestroyingTheContextsStackLeavesTheContextWithoutOne) {
  EXPECT_EQ(ZOMErrorStack_Destroy(&stack_), ZOM_SUCCESS);
  EXPECT_EQ(stack_, nullptr);
  EXPECT_EQ(ZOMSystem_GetErrorStack(), nullptr);
  EXPECT_EQ(ZOMError_SetAt(0xC016000F, 58, kSource), 0xC016000Fu);
}

// An allocator whose text copies fail and report the failure through the error API, as a heap
// of the memory layer would.
class ReportingAllocator : public zomtest::CountingAllocator {
 public:
  // Replaces only the text copy, so creating the stack still works and the failure comes in the
  // middle of a push.
  ReportingAllocator() {
    get()->CopyText = [](ZOMAllocator*, const char*, uint64_t) -> char* {
      ZOMError_SetAt(0xC001000A, 1, "../../../source/zomsysmem/zombinheap.c");
      return nullptr;
    };
  }
};

// The parameter holds the stack's creation flags, so the same test runs with and without the lock.
class RecursionTest : public ::testing::TestWithParam<uint32_t> {};

// One push causes two further reports to the same stack: the failed text copy and the failing
// sink. Both must be dropped while the push is under way. If the sink's report were recorded and
// traced, it would call the sink again, which would report again without end.
TEST_P(RecursionTest, FailuresInsideAPushAreNotRecorded) {
  zomtest::ScopedSystemContext context;
  ReportingAllocator allocator;
  Capture capture(GetParam() & kZOMErrorStackLocked ? kZOMOutLocked : 0);
  // The trace's own sink reports a failure too.
  uint32_t id = 0;
  ZOMOutSinkFn failing = [](const ZOMOutMessage*, void*) -> ZOMStatus {
    return ZOMError_SetAt(0xC0070001, 2, "../../../source/zomsystem/zomout.c");
  };
  // Joins the capturing sink already on the stream, so the line is still kept although this sink
  // fails.
  ASSERT_EQ(ZOMOut_AddSink(capture.stream, kZOMOutSinkCallback, failing, nullptr, &id), 0u);
  ZOMErrorStack* stack = nullptr;
  ASSERT_EQ(ZOMErrorStack_Create(&stack, allocator.get(), capture.stream, 8,
                                 GetParam() | kZOMErrorStackTrace),
            ZOM_SUCCESS);
  ZOMErrorStack* previous = nullptr;
  ASSERT_EQ(ZOMSystem_SetErrorStack(stack, &previous), ZOM_SUCCESS);

  EXPECT_EQ(ZOMError_SetTextAt(0xC0210002, "/p", 3, kSource), 0xC0210002u);
  uint64_t count = 0;
  EXPECT_EQ(ZOMError_GetCount(&count), ZOM_SUCCESS);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(ZOMError_IsEnabled(), 1u) << "enabled again after the push";
  ZOMErrorRecord record{};
  ASSERT_EQ(ZOMError_Pop(&record), ZOM_SUCCESS);
  EXPECT_EQ(record.code, 0xC0210002u);
  // The record has no text but the trace shows "/p", so the trace uses the caller's text and not
  // the copy.
  EXPECT_EQ(record.text, nullptr) << "a failed copy leaves the text absent";
  EXPECT_EQ(ZOMError_FreeRecord(&record), ZOM_SUCCESS);
  ASSERT_EQ(capture.lines.size(), 1u);
  EXPECT_EQ(capture.lines[0].text,
            std::string("ES\t0xC0210002\t0x00000000\t1\t/p\t\t") + kSource + "\t3")
      << "the trace shows the text even when the copy failed";
  // Destroyed by hand while the allocator, stream and context it uses are all still alive.
  ZOMErrorStack_Destroy(&stack);
}

INSTANTIATE_TEST_SUITE_P(ZOMErrorStack, RecursionTest,
                         ::testing::Values(0u, uint32_t{kZOMErrorStackLocked}),
                         [](const auto& info) { return info.param ? "Locked" : "Unlocked"; });

// ---- A locked stack shared between threads ----------------------------------------------------

TEST(ZOMErrorStackLocked, ThreadsPushPopAndTraceTogether) {
  Capture capture(kZOMOutLocked);
  // The system allocator: the counting one is for one thread only. The leak checker sees to it
  // that every text is freed.
  StackPtr stack = makeStack(16, kZOMErrorStackLocked | kZOMErrorStackTrace, capture.stream);
  zomtest::ScopedSystemContext context;
  ZOMErrorStack* previous = nullptr;
  ASSERT_EQ(ZOMSystem_SetErrorStack(stack.get(), &previous), ZOM_SUCCESS);

  // 3 * 400 = 1200 pushes go into 16 places, so overflow, popping and freeing overlap.
  constexpr int kPushers = 3;
  constexpr int kPushes = 400;
  std::vector<std::thread> threads;
  for (int t = 0; t < kPushers; ++t) {
    // Takes t by value, since the loop changes it while the thread runs. The text dies with its
    // thread, but records may outlive it because they hold copies.
    threads.emplace_back([t] {
      const std::string text = "thread " + std::to_string(t);
      for (int i = 0; i < kPushes; ++i) ZOMError_SetTextAt(0xC0210002, text.c_str(), i, kSource);
    });
  }
  std::atomic<bool> pushing{true};
  long popped = 0;
  std::thread popper([&] {
    ZOMErrorRecord record{};
    while (pushing) {
      // An empty stack is normal here and simply leads to another try.
      if (ZOMErrorStack_Pop(stack.get(), &record) == ZOM_SUCCESS) {
        // rfind with position 0 tests the prefix, so a text freed or mixed up by another thread
        // would show.
        EXPECT_EQ(std::string(record.text).rfind("thread ", 0), 0u);
        ZOMErrorStack_FreeRecord(&record);
        ++popped;
      }
      uint32_t enabled = 0;
      // The result is not checked; the call only adds a reader that competes with the pushes.
      ZOMErrorStack_GetEnabled(stack.get(), &enabled);
    }
  });
  // The pushers are joined before the flag is cleared, so the popper keeps running until the last
  // push is done.
  for (std::thread& thread : threads) thread.join();
  pushing = false;
  popper.join();

  // Every push was recorded and traced once, under its own sequence number.
  std::vector<int> traced(kPushers * kPushes + 1, 0);
  for (const CapturedLine& line : capture.lines) {
    // "ES\t0xC0210002\t0x00000000\t" comes before the sequence number.
    const uint32_t sequence = static_cast<uint32_t>(std::stoul(line.text.substr(25)));
    ASSERT_GE(sequence, 1u);
    ASSERT_LT(sequence, traced.size());
    ++traced[sequence];
  }
  // Slot 0 is unused, as numbers start at 1. Exactly 1200 slots with the value 1 mean no number is
  // missing or repeated, so the guard that drops reports made inside a push must not drop pushes
  // from other threads.
  EXPECT_EQ(std::count(traced.begin() + 1, traced.end(), 1), kPushers * kPushes);
  uint64_t left = 0;
  EXPECT_EQ(ZOMErrorStack_GetCount(stack.get(), &left), ZOM_SUCCESS);
  EXPECT_LE(left, 16u);
  const std::vector<uint32_t> sequences = popAll(stack.get());
  // Gaps are allowed, since the popper may have taken records in between, but the order must stay
  // strictly newest first.
  for (size_t i = 1; i < sequences.size(); ++i) EXPECT_GT(sequences[i - 1], sequences[i]);
  // Takes the local stack out of the context before either of them is destroyed.
  ZOMSystem_SetErrorStack(previous, &previous);
}

}  // namespace
}  // namespace zomerrorstacktest
