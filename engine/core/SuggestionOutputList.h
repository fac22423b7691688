// The list a candidate builder fills for the engine session: owned SuggestionEntry records in the
// order they are shown, and the most the list may hold. Entries are appended at the end or put at
// the front; the list deletes what it still holds when it goes.
#pragma once

#include <cstdint>
#include <vector>

#include "input/SuggestionEntry.h"

struct SuggestionOutputList {
  SuggestionOutputList() = default;
  explicit SuggestionOutputList(uint64_t capacity) : capacity(capacity) {}
  ~SuggestionOutputList() { clear(); }
  SuggestionOutputList(const SuggestionOutputList&) = delete;
  SuggestionOutputList& operator=(const SuggestionOutputList&) = delete;

  uint64_t count() const { return entries.size(); }
  bool full() const { return entries.size() >= capacity; }
  void clear() {
    for (SuggestionEntry* entry : entries) delete entry;
    entries.clear();
  }

  std::vector<SuggestionEntry*> entries;
  uint64_t capacity = 0;
};
