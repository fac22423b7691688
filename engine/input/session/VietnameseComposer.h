// VietnameseComposer: the tone and diacritic composer the engine session keeps for Vietnamese
// typing. The session creates one with mode 1 and pending state 0, hands it the mode the command
// interface sets, asks it to recompose the word at the cursor and drops its tables when another
// language is typed.
//
// createVietnameseComposer makes the engine's composer; until the Vietnamese tables are built it
// is a composer that never recomposes a word.
#pragma once

#include <cstddef>
#include <cstdint>

class VietnameseComposer {
 public:
  virtual ~VietnameseComposer() = default;

  // 1, 2, 4 or 8; storing a mode rebuilds the tables.
  virtual uint32_t mode() const = 0;
  virtual void setMode(uint32_t mode) = 0;
  virtual uint32_t pendingState() const = 0;
  virtual void setPendingState(uint32_t state) = 0;
  virtual bool tablesBuilt() const = 0;
  virtual void invalidateTables() = 0;
  // Recomposes word (wordLength units, room for 255) given its first prefixLength units typed:
  // true when it did, with the new word in word; else false and word holds the prefix.
  virtual bool compose(const char16_t* prefix, size_t prefixLength, size_t wordLength,
                       char16_t* word) = 0;
};

// Through the construction-failure protocol; null when memory runs out.
VietnameseComposer* createVietnameseComposer();
