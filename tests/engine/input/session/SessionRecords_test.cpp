/*
 * Checks how an input record starts out and how its two ways of emptying differ in ownership:
 * after a reset the sentences belong to whoever still holds their pointers, while release frees
 * them itself.
 */
#include "input/session/SessionRecords.h"

#include <gtest/gtest.h>

namespace {

SentenceCandidate* newCandidate(const char16_t* text) {
  auto* candidate = new SentenceCandidate;
  candidate->text.assign(text);
  return candidate;
}

// Reset empties the sentence list without deleting what it held; release deletes. ASan's leak
// check would catch either going wrong.
TEST(InputRecordTest, ResetEmptiesAndReleaseDeletesTheSentences) {
  InputRecord record;
  EXPECT_EQ(record.compositionState, kCompositionReset);
  EXPECT_EQ(record.selectedSegment, -1);
  EXPECT_EQ(record.compositionType, 1);

  SentenceCandidate* kept = newCandidate(u"kept");
  // The reset drops this pointer from the list, so kept is the one way left to free the sentence.
  record.sentenceCandidates = {kept, nullptr};
  record.keyCount = 3;
  record.keyBuffer[0] = u'a';
  record.segments.segmentCount = 2;
  ASSERT_TRUE(record.segments.segment[4].text.assign(u"seg"));
  record.reset();
  EXPECT_TRUE(record.sentenceCandidates.empty());
  EXPECT_EQ(record.keyCount, 0u);
  EXPECT_EQ(record.keyBuffer[0], 0);
  EXPECT_EQ(record.segments.segmentCount, 0u);
  EXPECT_TRUE(record.segments.segment[4].text.isEmpty());
  EXPECT_EQ(std::u16string(kept->text.data(), kept->text.length()), u"kept") << "not deleted";
  delete kept;

  // The null between two sentences checks that release passes over an empty entry and still
  // reaches the last.
  record.sentenceCandidates = {newCandidate(u"a"), nullptr, newCandidate(u"b")};
  record.release();
  EXPECT_TRUE(record.sentenceCandidates.empty());
}

}  // namespace
