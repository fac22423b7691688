// Building the system context from options and taking it down, with the options the engine
// passes and with failures at each step; a failed initialisation never leaves a context.
#include "zomsystem/zomsysteminit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/ZOMTempDir.h"
#include "support/ZOMTestAllocator.h"
#include "support/ZOMTestContext.h"
#include "support/ZOMUnicodeTables.h"
#include "zomsysmem/zomerror.h"
#include "zomsysmem/zomout.h"
#include "zomsysmem/zomsystemcontext.h"
#include "zomunicodemanager/zomunicode.h"

namespace {

constexpr ZOMStatus kAlreadyInitialised = 0x8002001C;
constexpr ZOMStatus kNoContextOrOptions = 0x8002000F;

// The directory, not the file: initialisation puts the data file's name after it.
std::string dataDirectory() {
  return std::filesystem::path(zomtest::generatedUnicodeDataFile()).parent_path();
}

// What the engine passes when it is created: an output stream with a standard-output sink and
// level mask 12, no error stack (flag 2 unset), no heap, the data directory as working and
// temporary directory.
ZOMSystemOptions engineOptions(const std::string& directory) {
  // Value-initialised, so the heap options and the log file path, which are not set here, stay
  // null until a test sets them.
  ZOMSystemOptions options{};
  options.flags = kZOMSystemOutput | kZOMSystemStdoutSink;
  options.outputFlags = 0;
  options.levelMask = 12;
  options.errorStackFlags = 6;
  options.outputBufferLength = 1024;
  options.errorStackCapacity = 0;
  options.workingDirectory = directory.c_str();
  options.tempDirectory = directory.c_str();
  return options;
}

// Terminates a context a test left behind, so that one failure does not spill into the next.
class SystemInitTest : public ::testing::Test {
 protected:
  // Runs after the locals of the test body are gone. It asks for the context first because
  // Terminate without one returns a warning status.
  ~SystemInitTest() override {
    if (ZOMSystem_GetContext() != nullptr) ZOMSystem_Terminate();
  }
  const std::string directory_ = dataDirectory();
};

TEST_F(SystemInitTest, EngineOptionsBuildTheContext) {
  const ZOMSystemOptions options = engineOptions(directory_);
  ASSERT_EQ(ZOMSystem_Initialize(&options), ZOM_SUCCESS);
  ZOMSystemContext* context = ZOMSystem_GetContext();
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(context->initialised, 1u);
  EXPECT_EQ(ZOMSystem_GetSwapFlag(), 1u);
  EXPECT_EQ(ZOMSystem_GetReservedFlag(), 0u);
  // Null is the expected answer here: these options ask for neither a heap nor an error stack.
  EXPECT_EQ(ZOMSystem_GetAllocator(), nullptr);
  EXPECT_EQ(ZOMSystem_GetErrorStack(), nullptr);
  EXPECT_STREQ(ZOMSystem_GetNewline(), "\n");
  EXPECT_EQ(ZOMSystem_GetWorkingDirectory(), directory_);
  EXPECT_EQ(ZOMSystem_GetTempDirectory(), directory_);
  ASSERT_NE(ZOMSystem_GetUnicodeData(), nullptr);
  EXPECT_EQ(ZOMUnicode_ToLowerChar('A', 0), 'a');

  ZOMOutput* output = ZOMSystem_GetOutput();
  ASSERT_NE(output, nullptr);
  uint32_t mask = 0;
  EXPECT_EQ(ZOMOut_GetLevelMask(output, &mask), ZOM_SUCCESS);
  EXPECT_EQ(mask, 12u);
  uint64_t filters = 9, sinks = 9;
  EXPECT_EQ(ZOMOut_GetSinkCounts(output, &filters, nullptr, &sinks, nullptr), ZOM_SUCCESS);
  EXPECT_EQ(filters, 0u);
  EXPECT_EQ(sinks, 1u);
  // Mask 12 is 4 + 8, so the lines of levels 4 and 8 pass and that of level 1 is dropped. The
  // capture has to start before the first write, and the flush hands over what the C library still
  // buffers.
  testing::internal::CaptureStdout();
  ZOMOut_WriteLine(output, 4, 0, "level four");
  ZOMOut_WriteLine(output, 1, 0, "level one");
  ZOMOut_WriteLine(output, 8, 0, "level eight");
  fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "level four\nlevel eight\n");

  EXPECT_EQ(ZOMSystem_Terminate(), ZOM_SUCCESS);
  EXPECT_EQ(ZOMSystem_GetContext(), nullptr);
}

TEST_F(SystemInitTest, SecondInitialisationWarnsAndChangesNothing) {
  const ZOMSystemOptions options = engineOptions(directory_);
  ASSERT_EQ(ZOMSystem_Initialize(&options), ZOM_SUCCESS);
  ZOMSystemContext* first = ZOMSystem_GetContext();
  ZOMUnicodeData* data = ZOMSystem_GetUnicodeData();
  const ZOMSystemOptions other = engineOptions("/nonexistent");
  EXPECT_EQ(ZOMSystem_Initialize(&other), kAlreadyInitialised);
  EXPECT_EQ(ZOMSystem_GetContext(), first);
  EXPECT_EQ(ZOMSystem_GetUnicodeData(), data);
  EXPECT_EQ(ZOMSystem_GetWorkingDirectory(), directory_);
  // Null options get the same answer as valid ones, so an existing context is looked for before
  // the options are. Without a context, null options give 0x8002000F, as the next test shows.
  EXPECT_EQ(ZOMSystem_Initialize(nullptr), kAlreadyInitialised);
}

TEST_F(SystemInitTest, TerminateWithoutContextWarns) {
  // One code covers both cases, no context to take down and no options to build one from.
  EXPECT_EQ(ZOMSystem_Terminate(), kNoContextOrOptions);
  EXPECT_EQ(ZOMSystem_Initialize(nullptr), kNoContextOrOptions);
  EXPECT_EQ(ZOMSystem_GetContext(), nullptr);
}

TEST_F(SystemInitTest, FailedStepLeavesNoContext) {
  zomtest::TempDir empty;
  // The options hold only pointers, so the long names are variables that outlive the table.
  const std::string tooLong(4096, 'd');
  const std::string long4094(4094, 'd');
  // Apart from the kind its fields stay zero, and creating the heap from them fails with
  // 0xC0010004.
  ZOMHeapOptions binnedHeap{};
  binnedHeap.heapKind = kZOMHeapBinned;
  struct Case {
    const char* what;
    ZOMSystemOptions options;
    ZOMStatus status;
  } cases[] = {
      {"working directory of 4096 bytes", engineOptions(tooLong), 0xC0160011},
      // Accepted by the copy; the data file's name then does not fit after it.
      {"working directory of 4094 bytes", engineOptions(long4094), 0xC00E0003},
      {"no data file", engineOptions(empty.path()), 0xC0190002},
      {"no working directory", engineOptions(directory_), 0xC00E000F},
      {"temporary directory of 4096 bytes", engineOptions(directory_), 0xC0160011},
      {"log file that cannot be opened", engineOptions(directory_), 0xC007001A},
      {"binned heap too small to create", engineOptions(directory_), 0xC0010004},
  };
  // Rows 3 to 6 start from the engine's options and are changed here by position, so a row
  // inserted above them would shift these indices.
  cases[3].options.workingDirectory = nullptr;
  cases[4].options.tempDirectory = tooLong.c_str();
  cases[5].options.flags |= kZOMSystemFileSink;
  cases[5].options.logFilePath = "/nonexistent/ime.log";
  cases[6].options.heapOptions = &binnedHeap;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ZOMSystem_Initialize(&c.options), c.status);
    // This also keeps the rows apart: a context left by one row would make the next return
    // kAlreadyInitialised.
    EXPECT_EQ(ZOMSystem_GetContext(), nullptr);
  }
}

TEST_F(SystemInitTest, ErrorStackAndFileSinkWhenAskedFor) {
  zomtest::TempDir logs;
  const std::string log = logs / "system.log";
  ZOMSystemOptions options = engineOptions(directory_);
  // Sets the flags afresh instead of adding to them, which drops the standard-output sink.
  options.flags = kZOMSystemOutput | kZOMSystemErrorStack | kZOMSystemFileSink;
  options.errorStackCapacity = 1000;
  options.logFilePath = log.c_str();
  ASSERT_EQ(ZOMSystem_Initialize(&options), ZOM_SUCCESS);
  ASSERT_NE(ZOMSystem_GetErrorStack(), nullptr);
  ZOMError_SetAt(0xC016000F, 12, "test");
  uint64_t count = 0;
  EXPECT_EQ(ZOMError_GetCount(&count), ZOM_SUCCESS);
  EXPECT_EQ(count, 1u);
  ZOMOut_WriteLine(ZOMSystem_GetOutput(), 8, 0, "into the log");
  EXPECT_EQ(ZOMSystem_Terminate(), ZOM_SUCCESS);
  // Read after Terminate, which takes the output stream down, so the whole line has to be in the
  // file by then.
  EXPECT_EQ(zomtest::readFile(log), "into the log\n");
}

TEST_F(SystemInitTest, StreamAndStackComeFromTheHeapOptionsParent) {
  // Has to live until after Terminate, which gives the stream and the stack back to it; the live
  // count of 0 at the end proves that.
  zomtest::CountingAllocator parent;
  // With its heap kind left at zero no heap is made, which is why the system allocator is null
  // below; the parent allocator is used all the same.
  ZOMHeapOptions noHeap{};
  noHeap.parentAllocator = parent.get();
  ZOMSystemOptions options = engineOptions(directory_);
  options.flags |= kZOMSystemErrorStack;
  options.heapOptions = &noHeap;
  ASSERT_EQ(ZOMSystem_Initialize(&options), ZOM_SUCCESS);
  EXPECT_EQ(ZOMSystem_GetAllocator(), nullptr);
  EXPECT_GE(parent.allocations, 2u);  // at least the stream and the stack
  EXPECT_EQ(ZOMSystem_Terminate(), ZOM_SUCCESS);
  EXPECT_EQ(parent.live(), 0u);
}

TEST_F(SystemInitTest, TerminateEmptiesAnAttachedContextAndLeavesItsRecord) {
  // Attaches a context that Initialize did not build, which is enough for the next Initialize to
  // be refused.
  zomtest::ScopedSystemContext attached;
  ASSERT_EQ(attached.attachStatus(), ZOM_SUCCESS);
  const ZOMSystemOptions options = engineOptions(directory_);
  EXPECT_EQ(ZOMSystem_Initialize(&options), kAlreadyInitialised);
  // Fails with the same status as the row without a working directory above, and leaves the
  // Unicode data null.
  ASSERT_EQ(ZOMSystem_LoadUnicodeData(), 0xC00E000Fu);  // the attached context has no directory
  EXPECT_EQ(ZOMSystem_GetUnicodeData(), nullptr);
  EXPECT_EQ(ZOMSystem_Terminate(), ZOM_SUCCESS);
  EXPECT_EQ(ZOMSystem_GetContext(), nullptr);
  // Terminate detaches the context, but the record belongs to the scoped object, so its fields can
  // still be read and the swap flag is still 1.
  EXPECT_EQ(attached.get()->swapFlag, 1u);
}

}  // namespace
