// SessionFileRecord: the file record that the engine session embeds and lends to the engine
// core, to keep one scrambled data file open through its own ScramblingFileAdapter.
//
// Only isOpen, file and path have a meaning here; the other fields belong to the session, which
// gives them their meaning (this record only sets their starting values and clears some of them
// on reset).
#pragma once

#include <cstdint>

#include "EngineResult.h"
#include "ScramblingFileAdapter.h"
#include "ZOMPal.h"

struct SessionFileRecord {
  SessionFileRecord() { init(); }
  explicit SessionFileRecord(const char* path) { initWithPath(path); }
  ~SessionFileRecord() { destroy(); }
  SessionFileRecord(const SessionFileRecord&) = delete;
  SessionFileRecord& operator=(const SessionFileRecord&) = delete;

  // The starting state: nothing open, the u8 and both u16 fields 0, both i32 fields -1, the
  // path empty. Does not close a file that is open (use reset for that).
  void init();
  // The same with the path copied; a path that does not fit leaves it empty.
  void initWithPath(const char* path);
  // Empties the path and clears flags and firstCount; when a file is open, closes it (scheme 0,
  // committed, released) and returns the close's result; else 1.
  EngineResult reset();
  // reset, for the end of the record's use.
  EngineResult destroy() { return reset(); }

  uint8_t isOpen = 0;
  ScramblingFileAdapter adapter;
  uint8_t flags = 0;
  ZOMPalFile* file = nullptr;  // the adapter's open file while isOpen
  uint16_t firstCount = 0;
  uint16_t secondCount = 0;
  int32_t firstIndex = -1;
  int32_t secondIndex = -1;
  char path[kZOMPalPathCapacity] = {};
};
