// A candidate text built from parts in a 255-unit buffer: it never holds more than 254 units and
// always ends in a NUL; a part that would pass that bound is refused whole.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

#include "engine/core/CandidateRequest.h"
#include "engine/core/WordLookupLimits.h"

struct InputRecord;
class SuggestionEntry;

// The entry takes the input record's segment lengths and its key codes (when they fit).
void copyInputKeys(const InputRecord& input, SuggestionEntry* entry);
// Hands entry to the list, which then owns it; false, with entry deleted, when the list cannot
// grow.
bool appendEntry(SuggestionEntryList* list, SuggestionEntry* entry);

// A work record of the core's conversion state, made on first use; false when memory runs out.
bool makeWorkRecord(std::unique_ptr<InputRecord, void (*)(InputRecord*)>* record);

struct CandidateText {
  char16_t text[kWordTextUnits] = {};
  uint64_t length = 0;
  bool append(const char16_t* part, uint64_t count) {
    if (length + count > kLookupMaxUnits) return false;
    std::copy_n(part, count, text + length);
    length += count;
    text[length] = 0;
    return true;
  }
};
