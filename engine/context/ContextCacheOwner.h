// ContextCacheOwner: what a context cache asks of the dictionary manager that owns it. The
// manager lives above this library and implements it; tests give the caches fakes.
#pragma once

#include <cstdint>

#include "WordId.h"

class ContextCacheOwner {
 public:
  virtual ~ContextCacheOwner() = default;

  // True when the dictionary of the id is enabled in the manager's dictionary state table.
  virtual bool isDictionaryEnabled(uint8_t id) const = 0;
  // The word's length as its dictionary reports it (the user dictionary for id byte 0xFF); 0
  // when the dictionary or the word is not found. The best-word list orders by it.
  virtual int32_t wordOrderKey(WordId id) = 0;
};
