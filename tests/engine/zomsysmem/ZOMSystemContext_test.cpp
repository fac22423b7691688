/*
 * Checks the context that the accessors read, and the bounded text formatting beside it. A context
 * record is attached, read through the accessors and detached again. While none is attached the
 * getters give null or 0 and the setter fails. The tests share that attached state, so each one
 * must leave nothing attached for the next.
 */
#include "zomsysmem/zomsystemcontext.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "support/ZOMTestContext.h"

// The function is compiled as C, so it needs C linkage here for the linker to find it.
extern "C" int zomsysmemHeadersWorkFromC(void);

namespace {

TEST(PublicHeaders, WorkFromC) { EXPECT_EQ(zomsysmemHeadersWorkFromC(), 1); }

TEST(ZOMSystemContext, AccessorsGiveNoneWithoutContext) {
  // A context left attached by an earlier test stops this one here, since the checks below hold
  // only without one.
  ASSERT_EQ(ZOMSystem_GetContext(), nullptr);
  EXPECT_EQ(ZOMSystem_GetAllocator(), nullptr);
  EXPECT_EQ(ZOMSystem_GetErrorStack(), nullptr);
  EXPECT_EQ(ZOMSystem_GetOutput(), nullptr);
  EXPECT_EQ(ZOMSystem_GetSwapFlag(), 0u);
  EXPECT_EQ(ZOMSystem_GetNewline(), nullptr);
  EXPECT_EQ(ZOMSystem_GetWorkingDirectory(), nullptr);
  ZOMErrorStack* previous = nullptr;
  EXPECT_EQ(ZOMSystem_SetErrorStack(nullptr, &previous), 0xC0020007u);
}

TEST(ZOMSystemContext, AttachRefusesNullAndSecondContext) {
  EXPECT_EQ(ZOMSystem_Attach(nullptr), 0xC002000Fu);
  zomtest::ScopedSystemContext first;
  ASSERT_EQ(first.attachStatus(), ZOM_SUCCESS);
  // The refused attach must leave the first record current, not replace it.
  ZOMSystemContext other{};
  EXPECT_EQ(ZOMSystem_Attach(&other), 0x8002001Cu);
  EXPECT_EQ(ZOMSystem_GetContext(), first.get());
}

TEST(ZOMSystemContext, DetachHandsTheRecordBack) {
  // The record belongs to the caller, so it must be detached before this local goes out of scope.
  ZOMSystemContext context{};
  ASSERT_EQ(ZOMSystem_Attach(&context), ZOM_SUCCESS);
  EXPECT_EQ(ZOMSystem_Detach(), &context);
  EXPECT_EQ(ZOMSystem_GetContext(), nullptr);
  EXPECT_EQ(ZOMSystem_Detach(), nullptr);
}

TEST(ZOMSystemContext, AccessorsReadTheRecord) {
  zomtest::ScopedSystemContext scoped;
  ZOMSystemContext* context = scoped.get();
  EXPECT_EQ(ZOMSystem_GetSwapFlag(), 1u);
  EXPECT_STREQ(ZOMSystem_GetNewline(), "\n");
  EXPECT_EQ(context->newline.text16[0], 0x000A);  // also read as UTF-16 text
  EXPECT_EQ(context->newline.text16[1], 0x0000);
  // The accessor gives null until a path is written into the record; later writes show up without
  // attaching again.
  EXPECT_EQ(ZOMSystem_GetWorkingDirectory(), nullptr);
  std::snprintf(context->workingDirectory, sizeof context->workingDirectory, "/data/ime");
  std::snprintf(context->tempDirectory, sizeof context->tempDirectory, "/tmp/ime");
  EXPECT_STREQ(ZOMSystem_GetWorkingDirectory(), "/data/ime");
  EXPECT_STREQ(ZOMSystem_GetTempDirectory(), "/tmp/ime");
}

TEST(ZOMSystemContext, ExchangeKeepsPreviousOrRefusesWithoutOut) {
  zomtest::ScopedSystemContext scoped;
  // These addresses are markers to compare, with no objects behind them.
  auto* first = reinterpret_cast<ZOMErrorStack*>(0x1000);
  auto* second = reinterpret_cast<ZOMErrorStack*>(0x2000);
  // Starts out non-null, so the null found later proves that the call wrote it.
  ZOMErrorStack* previous = second;
  EXPECT_EQ(ZOMSystem_SetErrorStack(first, &previous), ZOM_SUCCESS);
  EXPECT_EQ(previous, nullptr);
  // Without a place for the previous pointer the exchange is refused, and the first one stays
  // installed.
  EXPECT_EQ(ZOMSystem_SetErrorStack(second, nullptr), 0x80020005u);
  EXPECT_EQ(ZOMSystem_GetErrorStack(), first);
  scoped.get()->errorStack = nullptr;

  auto* output = reinterpret_cast<ZOMOutput*>(0x3000);
  ZOMOutput* previousOutput = output;
  EXPECT_EQ(ZOMSystem_SetOutput(output, &previousOutput), ZOM_SUCCESS);
  EXPECT_EQ(previousOutput, nullptr);
  EXPECT_EQ(ZOMSystem_GetOutput(), output);
  EXPECT_EQ(ZOMSystem_SetOutput(nullptr, nullptr), 0x80020005u);
  EXPECT_EQ(ZOMSystem_GetOutput(), output);
}

struct FormatCase {
  const char* name;
  uint64_t size;
  int value;
  uint64_t kept;
  const char* text;
};

// The size counts the NUL: nine digits need ten, so size 9 keeps eight digits and returns 8.
TEST(ZOMSystemFormat, KeepsWhatFitsAndAlwaysTerminates) {
  const FormatCase cases[] = {
      {"nine digits into eight", 8, 123456789, 7, "1234567"},
      {"exactly fits", 10, 123456789, 9, "123456789"},
      {"length equal to size is cut", 9, 123456789, 8, "12345678"},
      {"size one keeps only the NUL", 1, 42, 0, ""},
  };
  for (const FormatCase& c : cases) {
    char buffer[16];
    // The fill makes a write past the size visible. The largest size is 10, so the byte looked at
    // stays inside the buffer.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(ZOMSystem_Format8(buffer, c.size, "%d", c.value), c.kept) << c.name;
    EXPECT_STREQ(buffer, c.text) << c.name;
    EXPECT_EQ(buffer[c.size], 'x') << c.name << ": wrote past the size";
  }
}

TEST(ZOMSystemFormat, SizeZeroOrNullFormatWritesNothing) {
  char buffer[4] = {'a', 'b', 'c', '\0'};
  EXPECT_EQ(ZOMSystem_Format8(buffer, 0, "%d", 5), 0u);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(ZOMSystem_Format8(buffer, sizeof buffer, nullptr), 0u);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(ZOMSystem_Format8(nullptr, 8, "%d", 5), 0u);
}

// Sizes count wide characters, not bytes: 4 holds three digits and the NUL.
TEST(ZOMSystemFormat, WideFormKeepsWhatFits) {
  wchar_t buffer[8];
  EXPECT_EQ(ZOMSystem_FormatW(buffer, 8, L"%ls-%d", L"ab", 7), 4u);
  EXPECT_EQ(std::wstring(buffer), L"ab-7");
  EXPECT_EQ(ZOMSystem_FormatW(buffer, 4, L"%d", 123456), 3u);
  EXPECT_EQ(buffer[3], L'\0');
  EXPECT_EQ(std::wstring(buffer), L"123");
  EXPECT_EQ(ZOMSystem_FormatW(buffer, 0, L"%d", 1), 0u);
}

}  // namespace
