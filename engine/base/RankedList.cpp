/*
 * Keeps candidates in key order by relinking and refilling a fixed chain of nodes. create builds
 * the chain, insert recycles its tail node, and remove sends a node back to the tail. Everything
 * relies on the entries being the first count nodes from head, so a change to the links has to
 * keep count and frozenCount in step.
 */
#include "RankedList.h"

#include <new>
#include <utility>

namespace {

// Moves head or tail along when the node was at an end, and leaves the node with null links, ready
// for either link function.
void unlink(RankedList& list, RankedListNode* node) {
  if (node->prev != nullptr) node->prev->next = node->next;
  if (node->next != nullptr) node->next->prev = node->prev;
  if (list.head == node) list.head = node->next;
  if (list.tail == node) list.tail = node->prev;
  node->prev = node->next = nullptr;
}

void linkBefore(RankedList& list, RankedListNode* node, RankedListNode* before) {
  node->next = before;
  node->prev = before->prev;
  if (before->prev != nullptr) before->prev->next = node;
  before->prev = node;
  if (list.head == before) list.head = node;
}

void linkAsTail(RankedList& list, RankedListNode* node) {
  node->prev = list.tail;
  node->next = nullptr;
  if (list.tail != nullptr) list.tail->next = node;
  list.tail = node;
  if (list.head == nullptr) list.head = node;
}

// Whether an entry with keys (p, s) belongs before the node.
bool goesBefore(const RankedListNode* node, uint64_t p, uint64_t s) {
  return node->primaryKey > p || (node->primaryKey == p && node->secondaryKey < s);
}

void setPayload(RankedListNode* node, int32_t item, uint64_t p, uint64_t s) {
  node->item = item;
  node->primaryKey = p;
  node->secondaryKey = s;
}

void swapPayloads(RankedListNode* a, RankedListNode* b) {
  std::swap(a->item, b->item);
  std::swap(a->primaryKey, b->primaryKey);
  std::swap(a->secondaryKey, b->secondaryKey);
  // score and flag travel with the entry, because the owner's values belong to the item and not to
  // the node.
  std::swap(a->score, b->score);
  std::swap(a->flag, b->flag);
}

}  // namespace

EngineResult RankedList::create(uint16_t newCapacity) {
  destroy();
  if (newCapacity == 0) return kResultBadArgument;
  for (uint16_t i = 0; i < newCapacity; ++i) {
    auto* node = new (std::nothrow) RankedListNode{};
    if (node == nullptr) {
      destroy();
      return kResultOutOfMemory;
    }
    linkAsTail(*this, node);
    // Raised node by node, so capacity matches the chain at every step.
    capacity = static_cast<uint16_t>(i + 1);
  }
  return kResultSuccess;
}

EngineResult RankedList::destroy() {
  for (RankedListNode* node = head; node != nullptr;) {
    RankedListNode* next = node->next;
    delete node;
    node = next;
  }
  head = tail = nullptr;
  count = capacity = 0;
  frozenCount = 0;
  return kResultSuccess;
}

EngineResult RankedList::clear() {
  RankedListNode* node = head;
  for (uint16_t i = 0; i < count && node != nullptr; ++i, node = node->next) {
    setPayload(node, 0, 0, 0);
    node->score = 0;
    node->flag = 0;
  }
  count = 0;
  frozenCount = 0;
  return kResultSuccess;
}

// With capacity 3 and entries (3,5), (7,2) as (primary, secondary), inserting (3,1) passes (3,5),
// stops at (7,2) and puts the free tail node before it. Inserting (5,0) into the now full list
// stops at (7,2) again, which is itself the tail, so it is overwritten where it stands. score and
// flag are not written: a recycled node keeps its old ones until the owner sets them.
EngineResult RankedList::insert(int32_t item, uint32_t primaryKey, uint32_t secondaryKey) {
  if (head == nullptr) return kResultSuccess;
  RankedListNode* found = nullptr;
  RankedListNode* node = head;
  uint32_t index = 0;
  for (; index < count; ++index, node = node->next) {
    // Frozen entries are stepped over without comparing keys, so a better key still lands behind
    // them.
    if (index >= frozenCount && goesBefore(node, primaryKey, secondaryKey)) {
      found = node;
      break;
    }
  }
  if (found == nullptr) {
    // The entry comes last: into the first free node, when there is one.
    if (count == capacity) return kResultSuccess;
    // The loop has walked past all count entries, so node is the first free one.
    setPayload(node, item, primaryKey, secondaryKey);
    ++count;
    return kResultSuccess;
  }
  RankedListNode* taken = tail;
  if (taken != found) {
    unlink(*this, taken);
    linkBefore(*this, taken, found);
  }
  setPayload(taken, item, primaryKey, secondaryKey);
  if (count < capacity) ++count;
  return kResultSuccess;
}

// Changes links only. For an entry, count must be corrected as well, which remove does.
void RankedList::moveToTail(RankedListNode* node) {
  if (node == nullptr || node == tail) return;
  unlink(*this, node);
  linkAsTail(*this, node);
}

void RankedList::remove(RankedListNode* node) {
  if (node == nullptr) return;
  // The position has to be found before the move, since afterwards the node is at the tail and no
  // longer tells whether it was an entry or frozen.
  uint32_t position = 0;
  for (RankedListNode* at = head; at != nullptr && at != node; at = at->next) ++position;
  moveToTail(node);
  if (position >= count) return;
  --count;
  if (position < frozenCount) --frozenCount;
}

EngineResult RankedList::sortFrozenByScore() {
  // The owner sets frozenCount directly, so it is capped here to keep the sort off the free nodes.
  const uint32_t frozen = frozenCount < count ? frozenCount : count;
  if (frozen <= 1) return kResultSuccess;
  RankedListNode* position = head;
  // Selection sort: each round brings the highest remaining score to position. A node pointer held
  // across the call may therefore show a different entry afterwards.
  for (uint32_t i = 0; i + 1 < frozen; ++i, position = position->next) {
    RankedListNode* best = position;
    RankedListNode* candidate = position->next;
    for (uint32_t j = i + 1; j < frozen; ++j, candidate = candidate->next) {
      if (candidate->score > best->score) best = candidate;
    }
    if (best != position) swapPayloads(best, position);
  }
  return kResultSuccess;
}
