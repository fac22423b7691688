/*
 * Links, unlinks and finds nodes in a doubly linked list. The token calls wrap a token in a new
 * node and hand it to the two node insertions, which keep both ends and the count in step; removal
 * and clearing detach nodes before releasing them.
 */
#include "input/TokenList.h"

bool TokenList::appendNode(TokenNode* node) { return insertNodeAfter(last_, node); }

bool TokenList::prependNode(TokenNode* node) { return insertNodeBefore(first_, node); }

bool TokenList::insertNodeBefore(TokenNode* position, TokenNode* node) {
  if (node == nullptr) return false;
  // In an empty list last_ is null as well, so insertNodeAfter takes its null branch and sets both
  // ends.
  if (position == nullptr) return insertNodeAfter(last_, node);
  node->next_ = position;
  node->previous_ = position->previous_;
  if (position->previous_ != nullptr) {
    position->previous_->next_ = node;
  } else {
    first_ = node;
  }
  position->previous_ = node;
  ++count_;
  return true;
}

bool TokenList::insertNodeAfter(TokenNode* position, TokenNode* node) {
  if (node == nullptr) return false;
  if (position == nullptr) {
    node->previous_ = nullptr;
    node->next_ = first_;
    if (first_ != nullptr) first_->previous_ = node;
    first_ = node;
    if (last_ == nullptr) last_ = node;
    ++count_;
    return true;
  }
  node->previous_ = position;
  node->next_ = position->next_;
  if (position->next_ != nullptr) {
    position->next_->previous_ = node;
  } else {
    last_ = node;
  }
  position->next_ = node;
  ++count_;
  return true;
}

bool TokenList::appendToken(Token* token) { return insertTokenAfter(last_, token) != nullptr; }

bool TokenList::prependToken(Token* token) { return insertTokenBefore(first_, token) != nullptr; }

TokenNode* TokenList::insertTokenBefore(TokenNode* position, Token* token) {
  TokenNode* node = newTokenNode(token);
  if (node == nullptr) return nullptr;
  insertNodeBefore(position, node);
  return node;
}

TokenNode* TokenList::insertTokenAfter(TokenNode* position, Token* token) {
  TokenNode* node = newTokenNode(token);
  if (node == nullptr) return nullptr;
  insertNodeAfter(position, node);
  return node;
}

bool TokenList::removeNode(TokenNode* node) {
  if (node == nullptr || count_ == 0) return false;
  if (node->previous_ != nullptr) {
    node->previous_->next_ = node->next_;
  } else {
    first_ = node->next_;
  }
  if (node->next_ != nullptr) {
    node->next_->previous_ = node->previous_;
  } else {
    last_ = node->previous_;
  }
  // The links are cleared before release, after which the node may no longer exist.
  node->next_ = nullptr;
  node->previous_ = nullptr;
  --count_;
  node->release();
  return true;
}

// The list is already empty when the first node is released, and each next link is read before its
// node goes.
void TokenList::clear() {
  TokenNode* node = first_;
  first_ = nullptr;
  last_ = nullptr;
  count_ = 0;
  while (node != nullptr) {
    TokenNode* next = node->next_;
    node->next_ = nullptr;
    node->previous_ = nullptr;
    node->release();
    node = next;
  }
}

TokenNode* TokenList::nodeAt(uint64_t index) const {
  if (index >= count_) return nullptr;
  // With 5 nodes, index 2 is reached in two steps from the first (4 < 5), and index 3 in one step
  // from the last.
  if (2 * index < count_) {
    TokenNode* node = first_;
    for (uint64_t i = 0; i < index; ++i) node = node->next_;
    return node;
  }
  TokenNode* node = last_;
  for (uint64_t i = count_ - 1; i > index; --i) node = node->previous_;
  return node;
}
