// CountedWordList: words with an occurrence count each, in insertion order.
//
// Filled from a word file (one word per line, any encoding TextFileReader knows) or word by word
// while text is scanned for learning. A word is found by its whole text ignoring case: "app"
// never finds an earlier "Apple". Lookups keep no state outside the call, so any number of lists
// may be searched at once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "EngineResult.h"
#include "WideString.h"

struct CountedWord {
  uint64_t count;   // 1 when made, one more for each repeated add
  uint64_t length;  // units of text
  char16_t* text;   // NUL-terminated copy, owned
};

class CountedWordList {
 public:
  // A line of a word file holds at most this many units; a longer line gives more entries.
  static constexpr size_t kLineCapacity = 255;

  CountedWordList();
  ~CountedWordList();
  CountedWordList(const CountedWordList&) = delete;
  CountedWordList& operator=(const CountedWordList&) = delete;

  // Appends every line of the file, empty ones included, as a new entry with count 1, without
  // looking for repeats. 11 when the file cannot be read (the list unchanged); 13 or 16 when an
  // entry cannot be made (the entries added so far stay); else 1.
  EngineResult loadFromFile(const char* path);

  bool contains(const WideString& word) const;
  // As contains, and the index of the first matching entry (size() when there is none).
  bool find(const WideString& word, size_t* position) const;
  // Counts the word once more, or appends it with count 1. 16 when it cannot be appended.
  EngineResult addOrCount(const WideString& word);

  size_t size() const { return count_; }
  // Copies the entry's text and count. 13 for an index past the end or a null output; 16 when
  // the text cannot be copied.
  EngineResult getEntry(size_t index, WideString* word, uint64_t* count) const;

  // A new entry with a copy of the NUL-terminated text and count 1. 13 for a null out pointer or
  // text; 16 without memory (nothing stays allocated).
  static EngineResult newEntry(CountedWord** entry, const char16_t* text);
  static void freeEntry(CountedWord* entry);

 private:
  EngineResult append(CountedWord* entry);

  CountedWord** entries_ = nullptr;
  size_t count_ = 0;
  size_t capacity_ = 0;
};
