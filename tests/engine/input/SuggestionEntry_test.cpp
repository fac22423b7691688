/*
 * Checks the starting values of suggestion entries and the reset of a key input result. An entry
 * gets its defaults from one of two constructors, whose entry flags differ, and the factory hands
 * its arguments on to the one that takes a text. The tests share no state: each builds its own
 * objects and reads their fields directly.
 */
#include "input/SuggestionEntry.h"

#include <gtest/gtest.h>

#include <memory>

#include "EngineAllocation.h"

namespace {

TEST(SuggestionEntryTest, ConstructedEntryHoldsItsTextAndDefaults) {
  const char16_t text[] = u"abcdef";
  // The length 3 cuts the six-letter array, so the entry holds abc. Line by line the checks then
  // cover the fields the constructor is not given.
  SuggestionEntry entry(kSuggestionContextEntry, text, 3, 0x02000010);
  EXPECT_EQ(entry.text.length(), 3u);
  EXPECT_EQ(std::u16string(entry.text.data()), u"abc");
  EXPECT_EQ(entry.wordId, 0x02000010);
  EXPECT_EQ(entry.kind, kSuggestionContextEntry);
  EXPECT_EQ(entry.selectionValue, -1);
  EXPECT_EQ(entry.companionId, -1);
  EXPECT_EQ(entry.readingLength, 0);
  EXPECT_EQ(entry.reading[0], 0);
  EXPECT_EQ(entry.readingKeyCounts[0], 0);
  EXPECT_EQ(entry.attributes.length(), 0u);
  EXPECT_EQ(entry.companionText.length(), 0u);
  EXPECT_EQ(entry.entryFlag, 0);
  EXPECT_EQ(entry.flags, 0u);
  EXPECT_EQ(entry.replaceEnd, 0u);
  EXPECT_EQ(entry.predictionFlag, 0u);
}

TEST(SuggestionEntryTest, DefaultEntryIsEmptyWithEntryFlagSet) {
  SuggestionEntry entry;
  EXPECT_EQ(entry.kind, kSuggestionUnset);
  EXPECT_EQ(entry.wordId, 0);
  // The flag starts at 1 here but at 0 in an entry constructed with a text.
  EXPECT_EQ(entry.entryFlag, 1);
  EXPECT_EQ(entry.text.length(), 0u);
  EXPECT_EQ(entry.selectionValue, -1);
}

TEST(SuggestionEntryTest, FactoryBuildsEntries) {
  const char16_t text[] = u"word";
  std::unique_ptr<SuggestionEntry> entry(
      createEngineObject<SuggestionEntry>(kSuggestionDictionaryWord, text, size_t{4}, 7));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(std::u16string(entry->text.data()), u"word");
}

// Deleting through the base pointer must free the texts and attributes of the derived entry; the
// leak checker of the test build fails the test otherwise.
TEST(SuggestionEntryTest, ExtendedEntryIsFreedThroughBasePointer) {
  std::unique_ptr<SuggestionEntry> entry(new ExtendedSuggestionEntry);
  EXPECT_EQ(entry->kind, kSuggestionExtended);
  EXPECT_EQ(entry->entryFlag, 1);
  auto* extended = static_cast<ExtendedSuggestionEntry*>(entry.get());
  EXPECT_EQ(extended->commonPrefix, 0u);
  EXPECT_EQ(extended->deleteBefore, 0u);
  EXPECT_EQ(extended->deleteAfter, 0u);
  // Give the three members contents, so that the destructor has something to free.
  ASSERT_TRUE(entry->text.assign(u"text", 4));
  ASSERT_TRUE(entry->companionText.assign(u"companion", 9));
  ASSERT_TRUE(entry->attributes.append(reinterpret_cast<const uint8_t*>("abcd"), 4));
}

TEST(KeyInputResultTest, InitResetsEveryField) {
  KeyInputResult result;
  SuggestionEntry entry;
  // The entry lives on the stack, so init must drop the pointer without deleting what it points
  // to.
  result.entry = &entry;
  result.commitFlags = 4;
  result.limit = result.deleteAfter = result.deleteBefore = 9;
  result.compositionValue = result.consumed = result.compositionEnd = result.commonPrefix = 9;
  result.compositionState = kCompositionFinished;
  ASSERT_TRUE(result.text.assign(u"abc", 3));
  result.init();
  EXPECT_EQ(result.entry, nullptr);
  EXPECT_EQ(result.commitFlags, 0u);
  // One sum covers three fields: a single field left at 9 would make it nonzero.
  EXPECT_EQ(result.limit + result.deleteAfter + result.deleteBefore, 0u);
  EXPECT_EQ(result.compositionValue + result.consumed + result.compositionEnd, 0u);
  EXPECT_EQ(result.commonPrefix, 0u);
  EXPECT_EQ(result.compositionState, kCompositionInitial);
  EXPECT_EQ(result.text.length(), 0u);
  result.release();
}

}  // namespace
