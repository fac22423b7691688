/*
 * Packs suffixes into one byte string, then walks it forwards from a position to compare a suffix
 * with a query or restore it into a key. build() sorts the entries from their last byte, finds
 * shared endings between neighbours and hands out the positions that the walks take. The walks
 * have no bounds check of their own: they rely on a terminator or end flag lying ahead, which
 * build() lays down and checkShape() tests. Loading does not run that test itself.
 */
#include "trie/TrieTailStore.h"

#include <algorithm>

#include "trie/TrieKeySort.h"

bool TrieTailStore::build(TrieVector<TrieTailEntry>& entries, TrieVector<uint32_t>& offsets,
                          uint32_t mode) {
  if (mode == kTextMode) {
    for (uint64_t i = 0; i < entries.size() && mode == kTextMode; ++i) {
      const TrieTailEntry& entry = entries[i];
      for (uint32_t j = 0; j < entry.length(); ++j) {
        if (entry.byte(j) == 0) {
          mode = kBinaryMode;
          break;
        }
      }
    }
  }
  // Sorting moves the entries, so each first records its index; positions[current.id] then follows
  // the caller's order.
  for (uint64_t i = 0; i < entries.size(); ++i) entries[i].id = static_cast<uint32_t>(i);
  if (!entries.empty()) {
    trieKeySort(entries.mutableData(), entries.mutableData() + entries.size(), 0);
  }

  TrieTailStore fresh;
  TrieVector<uint32_t> positions;
  if (!positions.resize(entries.size(), 0)) return false;
  const TrieTailEntry* previous = nullptr;
  // Only the entry just visited is compared, and only a suffix wholly contained in it can reuse
  // its bytes, so the longer one has to be visited first.
  for (uint64_t i = entries.size(); i-- > 0;) {
    const TrieTailEntry& current = entries[i];
    uint32_t shared = 0;
    if (previous != nullptr) {
      while (shared < current.length() && shared < previous->length() &&
             current.byte(shared) == previous->byte(shared)) {
        ++shared;
      }
    }
    if (previous != nullptr && shared == current.length() && previous->length() != 0) {
      // With "ation" at 10, "tion" gets 10 + 5 - 4 = 11, and "on" after it gets 11 + 4 - 2 = 13,
      // although "tion" was never stored itself. A duplicate gets the same position.
      positions[current.id] = positions[previous->id] + previous->length() - current.length();
    } else {
      // A tail position is a link, and a link whose high part is all ones would read as none.
      if (fresh.bytes_.size() + current.length() >= 0xFFFFFF00u) return false;
      positions[current.id] = static_cast<uint32_t>(fresh.bytes_.size());
      const char* start = current.start();
      for (uint32_t j = 0; j < current.length(); ++j) {
        if (!fresh.bytes_.pushBack(start[j])) return false;
      }
      if (mode == kTextMode) {
        if (!fresh.bytes_.pushBack('\0')) return false;
      } else if (current.length() > 0) {
        // "abc" adds the flags 0, 0, 1. An empty suffix adds neither byte nor flag, which keeps
        // one flag per byte.
        for (uint32_t j = 1; j < current.length(); ++j) {
          if (!fresh.endFlags_.pushBack(false)) return false;
        }
        if (!fresh.endFlags_.pushBack(true)) return false;
      }
    }
    previous = &current;
  }
  if (!fresh.bytes_.shrink()) return false;
  // Until this swap a failure leaves the store and offsets untouched, though the entries stay
  // sorted.
  swap(fresh);
  offsets.swap(positions);
  return true;
}

bool TrieTailStore::appendRest(TrieCursorState& state, uint64_t offset) const {
  if (mode() == kTextMode) {
    for (; bytes_[offset] != '\0'; ++offset) {
      if (!state.keyBuffer.pushBack(bytes_[offset])) return false;
    }
    return true;
  }
  // The flagged byte belongs to the suffix, so it is appended before the test; the text loop tests
  // first to leave the terminator out.
  for (;; ++offset) {
    if (!state.keyBuffer.pushBack(bytes_[offset])) return false;
    if (endFlags_.get(offset)) return true;
  }
}

bool TrieTailStore::restore(TrieCursorState& state, uint32_t offset) const {
  return appendRest(state, offset);
}

bool TrieTailStore::match(const TrieQuery& query, TrieCursorState& state, uint32_t offset) const {
  const char* text = query.text;
  uint64_t pos = offset;
  if (mode() == kTextMode) {
    for (;;) {
      if (bytes_[pos] != text[state.queryPos]) return false;
      ++state.queryPos;
      ++pos;
      // The end is tested before the query length, so a query that stops exactly with the suffix
      // matches. For suffix "ing" and remaining query "in" the result is false, with queryPos
      // already moved on by two.
      if (bytes_[pos] == '\0') return true;
      if (state.queryPos >= query.length) return false;
    }
  }
  for (;;) {
    if (bytes_[pos] != text[state.queryPos]) return false;
    ++state.queryPos;
    if (endFlags_.get(pos)) return true;
    ++pos;
    if (state.queryPos >= query.length) return false;
  }
}

bool TrieTailStore::prefixMatch(const TrieQuery& query, TrieCursorState& state,
                                uint32_t offset) const {
  const char* text = query.text;
  uint64_t pos = offset;
  const bool textMode = mode() == kTextMode;
  for (;;) {
    if (bytes_[pos] != text[state.queryPos]) return false;
    if (!state.keyBuffer.pushBack(bytes_[pos])) return false;
    ++state.queryPos;
    if (textMode ? bytes_[pos + 1] == '\0' : endFlags_.get(pos)) return true;
    ++pos;
    // pos is already past the last matched byte, so for "ing" and query "in" only "g" is still
    // appended.
    if (state.queryPos >= query.length) return appendRest(state, pos);
  }
}

TrieStatus TrieTailStore::write(TrieFileWriter& writer) const {
  const TrieStatus status = bytes_.write(writer);
  return status == kTrieSuccess ? endFlags_.write(writer) : status;
}

template <typename Source>
TrieStatus TrieTailStore::loadFrom(Source& source) {
  TrieTailStore fresh;
  TrieStatus status = fresh.bytes_.load(source);
  if (status == kTrieSuccess) status = fresh.endFlags_.load(source);
  if (status == kTrieSuccess) swap(fresh);
  return status;
}

TrieStatus TrieTailStore::read(TrieFileReader& reader) { return loadFrom(reader); }

TrieStatus TrieTailStore::map(TrieFileMapper& mapper) { return loadFrom(mapper); }

TrieStatus TrieTailStore::checkShape() const {
  if (endFlags_.checkIndex(false, false, false) != kTrieSuccess) return kTrieBadImage;
  // Keeps every position within 32 bits, as collectEnds() narrows them.
  if (bytes_.size() >= UINT32_MAX) return kTrieBadImage;
  if (mode() == kTextMode) {
    // A final terminator, or a final flag in binary mode, stops a walk from any position inside
    // the store.
    return bytes_.empty() || bytes_.back() == '\0' ? kTrieSuccess : kTrieBadImage;
  }
  return endFlags_.size() == bytes_.size() && endFlags_.get(endFlags_.size() - 1) ? kTrieSuccess
                                                                                  : kTrieBadImage;
}

bool TrieTailStore::collectEnds(TrieVector<uint32_t>& ends) const {
  const bool textMode = mode() == kTextMode;
  for (uint64_t i = 0; i < bytes_.size(); ++i) {
    if ((textMode ? bytes_[i] == '\0' : endFlags_.get(i)) &&
        !ends.pushBack(static_cast<uint32_t>(i))) {
      return false;
    }
  }
  return true;
}

uint64_t TrieTailStore::suffixLength(const TrieVector<uint32_t>& ends, uint64_t offset) const {
  if (offset >= bytes_.size()) return 0;
  const uint32_t* first = ends.data();
  const uint32_t* last = first + ends.size();
  // The first end at or after offset closes the suffix. For "ation" at 0, offset 1 gives 5 - 1 = 4
  // in text mode (terminator at 5) and 4 - 1 + 1 = 4 in binary mode (flag at 4).
  const uint32_t* end = std::lower_bound(first, last, offset);
  if (end == last) return 0;
  return mode() == kTextMode ? *end - offset : *end - offset + 1;
}

void TrieTailStore::clear() {
  TrieTailStore empty;
  swap(empty);
}

void TrieTailStore::swap(TrieTailStore& other) {
  bytes_.swap(other.bytes_);
  endFlags_.swap(other.endFlags_);
}
