// RankedList: a bounded list of candidates kept in key order, with a protected prefix.
//
// All nodes are allocated at creation and always stay chained from head to tail: the first
// count nodes hold entries, the others are free and sit at the tail end. Inserting takes the
// tail node (a free one, or the last entry when the list is full, which is thereby dropped), so
// filling the list never allocates.
//
// Order of the entries after the frozen prefix: ascending primaryKey; among equal primary keys,
// descending secondaryKey; entries equal in both keep their insertion order. The first
// frozenCount entries are never displaced by an insertion; the owner sets frozenCount directly
// (to the count after a first pass, or back to 0). score and flag belong to the owner.
//
// Not thread-safe. The owner reads the nodes directly, from head, count of them.
#pragma once

#include <cstdint>

#include "EngineResult.h"

struct RankedListNode {
  RankedListNode* prev;
  RankedListNode* next;
  int32_t item;  // the owner's candidate handle
  uint64_t primaryKey;
  uint64_t secondaryKey;
  double score;
  uint8_t flag;
};

struct RankedList {
  RankedList() = default;
  ~RankedList() { destroy(); }
  RankedList(const RankedList&) = delete;
  RankedList& operator=(const RankedList&) = delete;

  // capacity nodes, all fields zeroed. 13 for capacity 0; 16 when a node cannot be allocated
  // (then nothing stays allocated and the list is empty). A list created before is destroyed
  // first.
  EngineResult create(uint16_t capacity);
  // Frees every node and zeroes the record; 1.
  EngineResult destroy();
  // Zeroes the entries' payloads, count and frozenCount; the nodes stay; 1.
  EngineResult clear();
  // Places the entry by the order above. A full list drops its last entry for it, or drops the
  // new entry when it would come last. Always 1.
  EngineResult insert(int32_t item, uint32_t primaryKey, uint32_t secondaryKey);
  // Relinks the node as the tail.
  void moveToTail(RankedListNode* node);
  // Takes an entry out: its node goes to the tail as a free node; count drops by one, and
  // frozenCount too when the entry was in the frozen prefix. A free node changes nothing.
  void remove(RankedListNode* node);
  // Orders the frozen entries by descending score (the first of equal scores stays first) by
  // exchanging payloads; links do not change. 1.
  EngineResult sortFrozenByScore();

  RankedListNode* head = nullptr;
  RankedListNode* tail = nullptr;
  uint16_t count = 0;
  uint16_t capacity = 0;
  uint32_t frozenCount = 0;
};
