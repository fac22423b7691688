/*
 * Sets up and tears down suggestion entries and resets the key-result record, leaving most
 * defaults to the member initialisers.
 */
#include "input/SuggestionEntry.h"

#include "EngineAllocation.h"

SuggestionEntry::SuggestionEntry() : entryFlag(1) {}

SuggestionEntry::SuggestionEntry(int32_t kind, const char16_t* text, size_t length, int32_t wordId)
    : wordId(wordId), kind(kind) {
  // A constructor has no result to return, so a failed copy raises the flag. The parameter hides
  // the member, hence this->.
  if (length > 0 && !this->text.assign(text, length)) gConstructionFailed = 1;
}

SuggestionEntry::~SuggestionEntry() {
  attributes.release();
  companionText.release();
  text.release();
}

ExtendedSuggestionEntry::ExtendedSuggestionEntry() { kind = kSuggestionExtended; }

void KeyInputResult::init() {
  entry = nullptr;
  commitFlags = 0;
  limit = 0;
  deleteAfter = 0;
  deleteBefore = 0;
  compositionValue = 0;
  consumed = 0;
  compositionEnd = 0;
  compositionState = kCompositionInitial;
  commonPrefix = 0;
  text.clear();
}

void KeyInputResult::release() { text.release(); }
