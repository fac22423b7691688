/*
 * Links new nodes behind tail_ and frees them from head_, so an entry's address stays the same
 * until it is popped; an empty queue has both pointers null.
 */
#include "EngineStatusQueue.h"

#include "EngineAllocation.h"

EngineStatusEntry* EngineStatusQueue::emplaceBack() {
  Node* node = new (kEngineAlloc) Node;
  if (node == nullptr) return nullptr;
  if (tail_ != nullptr) {
    tail_->next = node;
  } else {
    head_ = node;
  }
  tail_ = node;
  ++size_;
  return &node->entry;
}

void EngineStatusQueue::popFront() {
  Node* node = head_;
  if (node == nullptr) return;
  head_ = node->next;
  if (head_ == nullptr) tail_ = nullptr;
  --size_;
  delete node;
}

void EngineStatusQueue::clear() {
  while (head_ != nullptr) popFront();
}
