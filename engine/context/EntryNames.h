// Finding a named entry (a context file set, a link file) in a manager's list by name, ignoring
// the case of ASCII letters.
#pragma once

#include <cstddef>

#include "EngineResult.h"
#include "zomsystem/zomstrings.h"

// The index of the first entry whose name equals the name: 1; `absent` when none has it; 18 for
// a null name, and for an entry without name, which ends the search. Entries hold their name as
// a NarrowString `name`.
template <typename Entries>
EngineResult findEntryByName(const Entries& entries, const char* name, EngineResult absent,
                             size_t* index) {
  if (name == nullptr) return kResultMissingObject;
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto& entryName = entries[i]->name;
    if (entryName.isEmpty()) return kResultMissingObject;
    int32_t difference = 1;
    if (ZOMStrings_CompareNoCase8(entryName.cStr(), name, &difference) == 0 && difference == 0) {
      *index = i;
      return kResultSuccess;
    }
  }
  return absent;
}
