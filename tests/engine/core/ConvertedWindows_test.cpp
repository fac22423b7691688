// The kept window conversions: found under their keys, forgotten together when the owner or the
// user dictionary's revision changes, and when they would hold too many candidates.
#include "engine/core/ConvertedWindows.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds windows of a chosen size and drives a ConvertedWindows store through keeping, finding and
// forgetting. Each test first names an owner and revision with keepOnlyFor, then keeps windows
// made here and checks both the lookup and the candidate total, which adds exact matches and
// completions together. Exact candidates carry 0, 1, 2 and so on as their first unit id, so a test
// can tell them apart; the completions repeat the last candidate built.
ConvertedWindow windowOf(size_t exact, size_t completions, EngineResult result = kResultSuccess) {
  ConvertedWindow window;
  window.result = result;
  WordCandidate candidate;
  candidate.init();
  for (size_t i = 0; i < exact; ++i) {
    candidate.unitIds[0] = static_cast<uint32_t>(i);
    EXPECT_TRUE(window.exact.append(candidate));
  }
  for (size_t i = 0; i < completions; ++i) EXPECT_TRUE(window.completions.append(candidate));
  window.phraseFlag = 1;
  window.moreFlag = -1;
  return window;
}

TEST(ConvertedWindowsTest, AKeptWindowIsFoundUnderItsKeyWithEverythingTheConverterGave) {
  ConvertedWindows windows;
  windows.keepOnlyFor(u"owner", 7);
  EXPECT_EQ(windows.find(u"a"), nullptr);
  const ConvertedWindow* kept = windows.keep(u"a", windowOf(2, 3, kResultNotFound));
  ASSERT_NE(kept, nullptr);
  windows.keep(u"b", windowOf(1, 0));
  const ConvertedWindow* found = windows.find(u"a");
  // The pointer keep returned is still the one find gives after b was added, so keeping another
  // key must not move a window already held.
  ASSERT_EQ(found, kept);
  EXPECT_EQ(found->result, kResultNotFound);
  EXPECT_EQ(found->exact.count(), 2u);
  EXPECT_EQ(found->exact[1].unitIds[0], 1u);
  EXPECT_EQ(found->completions.count(), 3u);
  EXPECT_EQ(found->phraseFlag, 1);
  EXPECT_EQ(found->moreFlag, -1);
  EXPECT_EQ(windows.find(u"ab"), nullptr);
  EXPECT_EQ(windows.windowCount(), 2u);
  // Window a holds 2 + 3 candidates and b holds 1, which makes 6. Replacing a with 1 + 1 below
  // leaves 2 + 1 = 3.
  EXPECT_EQ(windows.candidateCount(), 6u);
  // Kept again under the same key, a window replaces the one before and counts once.
  windows.keep(u"a", windowOf(1, 1));
  EXPECT_EQ(windows.find(u"a")->exact.count(), 1u);
  EXPECT_EQ(windows.candidateCount(), 3u);
}

TEST(ConvertedWindowsTest, AnotherOwnerOrRevisionForgetsEveryWindow) {
  struct Case {
    const char* what;
    std::u16string owner;
    uint64_t revision;
    bool kept;
  };
  const Case cases[] = {
      {"the same owner and revision", u"owner", 7, true},
      {"another owner", u"other", 7, false},
      {"another revision of the user dictionary", u"owner", 8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConvertedWindows windows;
    windows.keepOnlyFor(u"owner", 7);
    windows.keep(u"a", windowOf(1, 1));
    windows.keepOnlyFor(c.owner, c.revision);
    EXPECT_EQ(windows.find(u"a") != nullptr, c.kept);
    EXPECT_EQ(windows.candidateCount(), c.kept ? 2u : 0u);
  }
}

TEST(ConvertedWindowsTest, TooManyCandidatesForgetTheWindowsKeptBefore) {
  ConvertedWindows windows;
  windows.keepOnlyFor(u"owner", 1);
  // Two halves land exactly on the limit only while kCandidatesKept is even; with an odd one the
  // equality below would be one short.
  const size_t half = ConvertedWindows::kCandidatesKept / 2;
  windows.keep(u"a", windowOf(half, 0));
  windows.keep(u"b", windowOf(0, half));
  EXPECT_EQ(windows.candidateCount(), ConvertedWindows::kCandidatesKept);
  ASSERT_NE(windows.find(u"a"), nullptr);
  // One candidate past a full store drops a and b together, yet the new window itself is kept, so
  // the total restarts at 1.
  windows.keep(u"c", windowOf(1, 0));
  EXPECT_EQ(windows.find(u"a"), nullptr);
  EXPECT_EQ(windows.find(u"b"), nullptr);
  ASSERT_NE(windows.find(u"c"), nullptr);
  EXPECT_EQ(windows.candidateCount(), 1u);
}

}  // namespace
