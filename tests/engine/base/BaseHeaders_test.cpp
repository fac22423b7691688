/*
 * Runs the C-compiled check that splits a Hangul syllable into jamo.
 */
#include <gtest/gtest.h>

extern "C" int baseHeadersWorkFromC(void);

namespace {

TEST(BaseHeaders, HangulHeaderWorksFromC) { EXPECT_EQ(baseHeadersWorkFromC(), 1); }

}  // namespace
