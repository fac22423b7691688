// ConversionWorkBuffer: the scratch storage a converter keeps from one conversion request to the
// next: one growable pool of UTF-16 text and four growable lists of ReadingMatch items, each item
// naming a piece of pool text by offset. Memory is allocated once (init) and only cleared per
// request (reset); the pool and the lists only grow, so an item's offset stays valid across
// growth.
//
// The Chinese builders use the lists, in order, for one-character completions, phrase
// completions, one-character exact matches and phrase exact matches.
#pragma once

#include <cstddef>
#include <cstdint>

#include "EngineResult.h"

struct ReadingMatch {
  uint64_t textOffset;  // start of the item's text in the pool
  uint16_t textLength;
  uint8_t kind;  // 0 when the list is created; neither reset nor growth touches it
  uint8_t syllableLengths[6];
  uint8_t length;  // characters of the phrases behind the key
  int64_t keyId;   // -1 none
  int32_t trieIndex;
  uint8_t toneComplete;  // Zhuyin: the key carries its tone mark at the matched position
  uint16_t extraIndex;   // the key's entry's extra link (0xFFFF none), as its header gives it
};

struct WorkItemList {
  ReadingMatch* items;
  uint64_t count;
  uint64_t capacity;
};

class ConversionWorkBuffer {
 public:
  static constexpr uint64_t kPoolStep = 4096;
  static constexpr uint64_t kListCapacity[4] = {1000, 1000, 5, 1000};
  enum ListIndex : uint32_t {
    kSingleCompletions = 0,
    kPhraseCompletions = 1,
    kSingleExact = 2,
    kPhraseExact = 3,
  };

  ConversionWorkBuffer() = default;
  ~ConversionWorkBuffer() { destroy(); }
  ConversionWorkBuffer(const ConversionWorkBuffer&) = delete;
  ConversionWorkBuffer& operator=(const ConversionWorkBuffer&) = delete;

  bool isReady() const { return pool != nullptr; }
  // Creates the lists and the pool: 16 at the first allocation that fails (what was made stays),
  // else 1.
  EngineResult init();
  void destroy();

  WorkItemList* resetList(WorkItemList* list);
  void reset();
  void clearPool();
  // The pool grows by 4096 units, content kept; 16 when memory is short (the pool stays).
  EngineResult growPool();
  EngineResult growList(WorkItemList* list, uint64_t extraItems);
  // Copies the n units to the end of the pool and points item `index` of the list at them. The
  // pool grows as often as needed until the text fits; 16 when it cannot, 13 for a null list or
  // text, or an index outside the list's capacity.
  EngineResult appendText(WorkItemList* list, const char16_t* text, uint64_t n, uint64_t index);

  const char16_t* textOf(const ReadingMatch& item) const { return pool + item.textOffset; }

  char16_t* pool = nullptr;
  uint64_t used = 0;
  uint64_t free = 0;
  WorkItemList* lists[4] = {};
};
