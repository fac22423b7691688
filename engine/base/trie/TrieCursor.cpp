/*
 * Holds a query, the last key and a search state that is allocated on first use, so that a search
 * can go on over several calls. An accepted query sets an existing state back to kReady, while a
 * refused one leaves the running search untouched.
 */
#include "trie/TrieCursor.h"

#include <cstring>
#include <new>
#include <utility>

TrieCursor::~TrieCursor() { delete state_; }

void TrieCursor::restartSearch() {
  if (state_ != nullptr) state_->status = TrieCursorState::kReady;
}

bool TrieCursor::setQuery(const char* text) {
  if (text == nullptr) return false;
  return setQuery(text, std::strlen(text));
}

bool TrieCursor::setQuery(const char* text, uint64_t length) {
  if (text == nullptr && length != 0) return false;
  query_.text = text;
  query_.length = length;
  restartSearch();
  return true;
}

void TrieCursor::setQueryId(int32_t id) {
  if (id < 0) return;
  query_.id = static_cast<uint64_t>(id);
  restartSearch();
}

void TrieCursor::clear() {
  // The old state passes to fresh and is deleted as fresh leaves scope.
  TrieCursor fresh;
  swap(fresh);
}

void TrieCursor::swap(TrieCursor& other) {
  std::swap(query_, other.query_);
  std::swap(key_, other.key_);
  std::swap(state_, other.state_);
}

TrieCursorState* TrieCursor::ensureState() {
  if (state_ == nullptr) state_ = new (std::nothrow) TrieCursorState;
  return state_;
}
