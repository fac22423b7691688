// The entries the engine session itself puts into candidate lists.
#pragma once

#include <cstddef>
#include <cstdint>

#include "EngineAllocation.h"
#include "input/SuggestionEntry.h"

// A new entry through the construction-failure protocol, marked as the session's (entry flag 1)
// and carrying the request's flags; null when memory runs out.
inline SuggestionEntry* newSessionEntry(int32_t kind, const char16_t* text, size_t length,
                                        int32_t value, uint32_t inputFlags) {
  gConstructionFailed = 0;
  auto* entry = new (kEngineAlloc) SuggestionEntry(kind, text, length, value);
  if (entry != nullptr && gConstructionFailed != 0) {
    delete entry;
    return nullptr;
  }
  if (entry != nullptr) {
    entry->inputFlags = inputFlags;
    entry->entryFlag = 1;
  }
  return entry;
}
