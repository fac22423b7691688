// The first-in first-out queue of status reports, oldest first, without a size limit. Its nodes
// come from the engine's allocation form, so a full heap makes emplaceBack return null rather
// than throw.
#pragma once

#include <cstdint>

#include "EngineStatus.h"

class EngineStatusQueue {
 public:
  EngineStatusQueue() = default;
  ~EngineStatusQueue() { clear(); }
  EngineStatusQueue(const EngineStatusQueue&) = delete;
  EngineStatusQueue& operator=(const EngineStatusQueue&) = delete;

  // A new empty entry at the back; null when memory runs out.
  EngineStatusEntry* emplaceBack();
  // The oldest entry; null when the queue is empty.
  EngineStatusEntry* front() { return head_ != nullptr ? &head_->entry : nullptr; }
  void popFront();
  void clear();
  uint64_t size() const { return size_; }

 private:
  struct Node {
    EngineStatusEntry entry{};
    Node* next = nullptr;
  };
  Node* head_ = nullptr;
  Node* tail_ = nullptr;
  uint64_t size_ = 0;
};
