// The two services the user dictionary asks of the objects above it, as small interfaces those
// objects implement: the dictionary manager takes a word out of every context cache before the
// user dictionary forgets it, and the user's word store (the context cache of dictionary 255 that
// counts how often each user word was used) learns the words it does not know yet.
#pragma once

#include <cstdint>

#include "EngineResult.h"
#include "WordId.h"

// Context store kinds.
inline constexpr uint16_t kContextKindWords = 1;
inline constexpr uint16_t kContextKindPairs = 2;
inline constexpr uint16_t kContextKindTriples = 3;

class WordCacheRemover {
 public:
  virtual ~WordCacheRemover() = default;
  // Removes the word from every context cache: 1 also when no cache held it, else the first
  // failure of a cache.
  virtual EngineResult removeWordFromCaches(WordId id) = 0;
};

class ContextWordStore {
 public:
  virtual ~ContextWordStore() = default;
  virtual uint8_t dictionaryId() const = 0;
  virtual uint16_t kind() const = 0;
  // Words of a word store, pairs or triples of the other kinds.
  virtual uint32_t itemCount() const = 0;
  // 1 with the word's count; 3 when the store does not know the word, 15 when it is not loaded.
  virtual EngineResult wordCount(WordId id, uint32_t* count) = 0;
  // Sets the word's count, entering a new word in WordId order: 1.
  virtual EngineResult setWordCount(WordId id, uint32_t count) = 0;
};
