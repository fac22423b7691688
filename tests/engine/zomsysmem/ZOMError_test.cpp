/*
 * Checks how error setters, the error stack and the layout of status codes work together. A setter
 * returns the code it was given whether or not anything records it, so callers can return its
 * result directly. With a recording context installed, the fields also reach that context's stack,
 * where they can be counted, popped and cleared; without a stack those operations fail with a
 * status of their own. The last test pins the bit layout that the codes in the other tests rely
 * on.
 */
#include "zomsysmem/zomerror.h"

#include <gtest/gtest.h>

#include "support/ZOMTestContext.h"

namespace {

// The last test compares ZOM_SOURCE_FILE with this same literal, so both must change together.
const char* const kFile = "../../../source/zomsystem/zomstrings.c";

TEST(ZOMError, SettersReturnTheirCodeWithoutContextOrStack) {
  // The test depends on no earlier test having left a context installed.
  ASSERT_EQ(ZOMSystem_GetContext(), nullptr);
  EXPECT_EQ(ZOMError_SetAt(0xC016000F, 58, kFile), 0xC016000Fu);
  EXPECT_EQ(ZOMError_SetTextsAt(0x80190023, "a", "b", 1, kFile), 0x80190023u);
  zomtest::ScopedSystemContext context;  // a context without a stack records nothing either
  EXPECT_EQ(ZOMError_SetAt(0xC016000F, 58, kFile), 0xC016000Fu);
  EXPECT_EQ(ZOMError_SetExtraAt(0xC0190022, 2, 9, kFile), 0xC0190022u);
}

TEST(ZOMError, StackOperationsWithoutStack) {
  // The odd start value shows that a failing GetCount still writes 0, whereas SetEnabled below
  // leaves its output at 5.
  uint64_t count = 7;
  EXPECT_EQ(ZOMError_GetCount(&count), 0xC005001Fu);
  EXPECT_EQ(count, 0u);
  // There is no stack here either, so reason 0x0F instead of 0x1F shows that the argument is
  // checked before the stack.
  EXPECT_EQ(ZOMError_GetCount(nullptr), 0xC005000Fu);
  EXPECT_EQ(ZOMError_IsEnabled(), 0u);
  EXPECT_EQ(ZOMError_Clear(), 0xC005001Fu);
  uint32_t previous = 5;
  EXPECT_EQ(ZOMError_SetEnabled(0, &previous), 0xC005001Fu);
  EXPECT_EQ(previous, 5u);
  ZOMErrorRecord record{};
  EXPECT_EQ(ZOMError_Pop(&record), 0xC005001Fu);
  EXPECT_EQ(ZOMError_Pop(nullptr), 0xC005000Fu);
  // A zeroed record that no Pop has filled is refused with the same code as a null pointer.
  EXPECT_EQ(ZOMError_FreeRecord(&record), 0xC005000Fu);
  EXPECT_EQ(ZOMError_FreeRecord(nullptr), 0xC005000Fu);
}

TEST(ZOMError, EverySetterHandsItsFieldsToTheStack) {
  zomtest::RecordingContext context;
  struct Case {
    const char* name;
    ZOMStatus (*call)();
    zomtest::RecordedError expected;
  };
  // The line numbers differ from case to case, and extra differs from line, so swapped arguments
  // show up. Fields that a setter does not take are expected as 0 or empty, including the source
  // file for the setters without At.
  const Case cases[] = {
      {"Set", [] { return ZOMError_Set(0xC0090005, 11); }, {0xC0090005, 0, "", "", "", 11}},
      {"SetExtra",
       [] { return ZOMError_SetExtra(0xC0190022, 13, 12); },
       {0xC0190022, 13, "", "", "", 12}},
      {"SetText",
       [] { return ZOMError_SetText(0xC0210002, "/p", 13); },
       {0xC0210002, 0, "/p", "", "", 13}},
      {"SetTexts",
       [] { return ZOMError_SetTexts(0xC0210010, "/p", "/q", 14); },
       {0xC0210010, 0, "/p", "/q", "", 14}},
      {"SetAt",
       [] { return ZOMError_SetAt(0xC016000F, 58, kFile); },
       {0xC016000F, 0, "", "", kFile, 58}},
      {"SetExtraAt",
       [] { return ZOMError_SetExtraAt(0xC0190022, 28, 59, kFile); },
       {0xC0190022, 28, "", "", kFile, 59}},
      {"SetTextAt",
       [] { return ZOMError_SetTextAt(0xC0210002, "/d", 60, kFile); },
       {0xC0210002, 0, "/d", "", kFile, 60}},
      {"SetTextsAt",
       [] { return ZOMError_SetTextsAt(0xC0210010, "/d", "/e", 61, kFile); },
       {0xC0210010, 0, "/d", "/e", kFile, 61}},
  };
  for (const Case& c : cases) {
    context.errors().clear();
    EXPECT_EQ(c.call(), c.expected.code) << c.name;
    // This must be fatal, because the next line reads element 0.
    ASSERT_EQ(context.errors().entries().size(), 1u) << c.name;
    const zomtest::RecordedError& got = context.errors().entries()[0];
    EXPECT_EQ(got.code, c.expected.code) << c.name;
    EXPECT_EQ(got.extra, c.expected.extra) << c.name;
    EXPECT_EQ(got.text, c.expected.text) << c.name;
    EXPECT_EQ(got.text2, c.expected.text2) << c.name;
    EXPECT_EQ(got.sourceFile, c.expected.sourceFile) << c.name;
    EXPECT_EQ(got.line, c.expected.line) << c.name;
  }
}

TEST(ZOMError, StackOperationsReachTheInstalledStack) {
  zomtest::RecordingContext context;
  ZOMError_SetAt(0xC0090003, 1, kFile);
  ZOMError_SetAt(0xC009000A, 2, kFile);
  uint64_t count = 0;
  EXPECT_EQ(ZOMError_GetCount(&count), ZOM_SUCCESS);
  EXPECT_EQ(count, 2u);
  uint32_t previous = 0;
  EXPECT_EQ(ZOMError_SetEnabled(0, &previous), ZOM_SUCCESS);
  EXPECT_EQ(previous, 1u);
  EXPECT_EQ(ZOMError_IsEnabled(), 0u);
  // While recording is off the setter still returns its code, but the stack stays at two entries.
  EXPECT_EQ(ZOMError_SetAt(0xC0090005, 3, kFile), 0xC0090005u);
  EXPECT_EQ(context.errors().entries().size(), 2u);
  // A null second argument is allowed when the former state is not wanted.
  ZOMError_SetEnabled(1, nullptr);

  ZOMErrorRecord record{};
  EXPECT_EQ(ZOMError_Pop(&record), ZOM_SUCCESS);
  // The newest error comes off first: 0xC009000A was set after 0xC0090003. One entry remains, so
  // Clear below has something to remove.
  EXPECT_EQ(record.code, 0xC009000Au);
  EXPECT_EQ(ZOMError_FreeRecord(&record), ZOM_SUCCESS);
  EXPECT_EQ(ZOMError_Clear(), ZOM_SUCCESS);
  EXPECT_EQ(ZOMError_GetCount(&count), ZOM_SUCCESS);
  EXPECT_EQ(count, 0u);
}

TEST(ZOMStatus, LayoutAndRetagging) {
  // The top two bits hold the severity, 3 for an error and 2 for a warning; the module starts at
  // bit 16 and the reason sits in the low bits. 0xC0160011 is thus severity 3, module 0x16, reason
  // 0x11.
  static_assert(ZOM_STATUS_ERROR(kZOMModuleStrings, kZOMReasonBufferTooSmall) == 0xC0160011u);
  static_assert(ZOM_STATUS_WARNING(kZOMModuleSystem, kZOMReasonAlreadyOpen) == 0x8002001Cu);
  struct Case {
    ZOMStatus from;
    uint32_t module;
    ZOMStatus to;
  };
  // Retagging keeps the reason, replaces the module and sets error severity: 0x80190023 keeps 0x23
  // and becomes 0xC0180023.
  const Case cases[] = {
      {0x80190023, kZOMModuleTextFile, 0xC0180023},  // a warning becomes an error
      {0xC0190020, kZOMModuleTextFile, 0xC0180020},
      {0xC0150011, kZOMModuleStrings, 0xC0160011},
      {0xC0010005, kZOMModuleList, 0xC0090005},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ZOM_STATUS_RETAG(c.from, c.module), c.to) << std::hex << c.from;
  // A warning counts as failed too, not just an error.
  EXPECT_TRUE(ZOM_STATUS_FAILED(0x8002001Cu));
  EXPECT_TRUE(ZOM_STATUS_FAILED(0xC0160011u));
  EXPECT_FALSE(ZOM_STATUS_FAILED(ZOM_SUCCESS));
  EXPECT_EQ(ZOM_STATUS_MODULE(0xC0160011u), 0x16u);
  EXPECT_EQ(ZOM_STATUS_REASON(0xC0160011u), 0x11u);
  EXPECT_EQ(ZOM_STATUS_SEVERITY(0x80160011u), 2u);
  EXPECT_STREQ(ZOM_SOURCE_FILE("zomsystem/zomstrings"), kFile);
}

}  // namespace
