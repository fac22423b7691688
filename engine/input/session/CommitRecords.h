// What a candidate commit and the learning of text exchange with their callers: the commit flags
// the suggestion component sets on a KeyInputResult, the Japanese commit history that lives while
// a Japanese composition is committed piece by piece, and the learning flags and progress record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "EngineResult.h"
#include "WideString.h"

class SuggestionEntry;
using SuggestionEntryList = std::vector<SuggestionEntry*>;

// No text to learn from.
inline constexpr EngineResult kResultEmptyText = 5;

// Commit flags (KeyInputResult::commitFlags).
inline constexpr uint32_t kCommitCaseFromPrevious = 0x01;  // upper case follows the unit before
inline constexpr uint32_t kCommitNoLearning = 0x02;
inline constexpr uint32_t kCommitAppendSpace = 0x04;
inline constexpr uint32_t kCommitCutToLimit = 0x08;
inline constexpr uint32_t kCommitCorrection = 0x10;     // replaces the word before the cursor
inline constexpr uint32_t kCommitCompletesWord = 0x20;  // completes the word at the cursor
inline constexpr uint32_t kCommitComposition = 0x40;    // a composition exists
inline constexpr uint32_t kCommitJapaneseWhole = 0x80;  // the whole Japanese composition
inline constexpr uint32_t kCommitKeepAfter = 0x100;     // nothing after the cursor is deleted
inline constexpr uint32_t kCommitEmojiTokens = 0x400;
inline constexpr uint32_t kCommitUpToKeyCursor = 0x800;  // an entry of kind 28

// Kinds of CommitRecord.
inline constexpr int32_t kCommitRecordTypedKeys = 1;
inline constexpr int32_t kCommitRecordSegment = 5;
inline constexpr int32_t kCommitRecordSyllables = 7;

// Key lengths a composition records at most: one entry of the 20 is always left free, so that
// the entry after the last can be cleared.
inline constexpr size_t kMaxKeyLengths = 19;

// The selections of a Japanese composition committed piece by piece, whose readings are learned
// together when the composition ends. A composition with more than kEntries selections, or more
// key counts than kEntries, overflows: its readings are not learned.
struct JapaneseCommitHistory {
  static constexpr size_t kEntries = 121;
  uint32_t count = 0;
  int64_t values[kEntries] = {};
  uint64_t readingCounts[kEntries] = {};  // key counts recorded for each value
  uint32_t keyCountCount = 0;
  uint8_t keyCounts[kEntries] = {};
  bool overflowed = false;

  bool empty() const { return count == 0 && !overflowed; }
  void clear() { *this = JapaneseCommitHistory(); }
};

// The last conversion of a whole kana reading the session learned, kept for the pair it makes
// with the conversion committed right after it (EngineSession::learnKanaPair).
struct LearnedKanaConversion {
  static constexpr size_t kKeyLengths = 20;
  WideString reading;
  WideString text;
  uint8_t keyLengths[kKeyLengths + 1] = {};  // one a kana, ended by 0
};

// Learning flags (EngineSession::learnText and the learning of scanned text).
inline constexpr uint32_t kLearnEndBefore = 0x01;
inline constexpr uint32_t kLearnEndAfter = 0x02;
inline constexpr uint32_t kLearnEndOnly = 0x04;
inline constexpr uint32_t kLearnWordAtCursor = 0x08;
inline constexpr uint32_t kLearnWordBeforeCursor = 0x10;
inline constexpr uint32_t kLearnModeTwo = 0x20;
inline constexpr uint32_t kLearnModeFour = 0x80;
// The source value the session passes with its own text.
inline constexpr uint32_t kLearnSourceSession = 6;

// How far the learning of a text has come, handed to the progress callback.
struct LearningProgress {
  uint64_t total;     // units of the text
  uint64_t position;  // one past the start of the last chunk learned, or total
  uint64_t reserved[2];
};

// A value other than 1 stops the learning after the current chunk and becomes its result.
using LearningCallback = EngineResult (*)(const LearningProgress* progress, void* data);

// Punctuation candidates around the cursor: one entry per character.
inline constexpr uint32_t kPunctuationReplacesBefore = 0x01;  // the character before the cursor
inline constexpr uint32_t kPunctuationWithPrefix = 0x02;
inline constexpr uint32_t kPunctuationNoSpaceBefore = 0x04;
struct PunctuationRequest {
  WideString characters;
  uint32_t flags = 0;
  SuggestionEntryList* candidates = nullptr;
};

// The replacement of the word around the cursor by an entry, as a text with a space after it.
struct ReplacementTextRequest {
  const SuggestionEntry* entry = nullptr;
  char16_t* buffer = nullptr;
  uint64_t capacity = 0;  // units of buffer
  uint64_t length = 0;    // out: units written with the space and the terminator
  uint64_t deleteBefore = 0;
  uint64_t deleteAfter = 0;
};
