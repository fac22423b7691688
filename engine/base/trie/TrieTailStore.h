// The tail store of a trie's last layer: every remaining suffix stored once in one byte string,
// a suffix that ends another stored suffix sharing its bytes.
//
// Text mode (kTrieTextTail): each stored suffix is followed by a 0 byte and endFlags is empty.
// Binary mode (kTrieBinaryTail): no terminator; endFlags holds one bit per byte, 1 on the last
// byte of each stored suffix. A build asked for text mode switches to binary when a suffix
// holds a 0 byte.
//
// Serialised form: bytes (vector of u8), then endFlags (bit vector, empty in text mode).
#pragma once

#include <cstdint>

#include "trie/TrieBitVector.h"
#include "trie/TrieConfig.h"
#include "trie/TrieCursor.h"
#include "trie/TrieRecords.h"
#include "trie/TrieVector.h"

class TrieTailStore {
 public:
  TrieTailStore() = default;
  TrieTailStore(const TrieTailStore&) = delete;
  TrieTailStore& operator=(const TrieTailStore&) = delete;

  // Stores the entries' suffixes; offsets receives each entry's position, in the order given.
  // The entries are sorted in place. false when memory runs out (the store is then as it was).
  [[nodiscard]] bool build(TrieVector<TrieTailEntry>& entries, TrieVector<uint32_t>& offsets,
                           uint32_t mode);

  // Appends the suffix at offset to the cursor's key buffer; false when memory runs out.
  bool restore(TrieCursorState& state, uint32_t offset) const;
  // Compares the suffix at offset with the query from state.queryPos on, advancing queryPos
  // over every matched byte; true when the whole suffix matched. queryPos must be below the
  // query's length.
  bool match(const TrieQuery& query, TrieCursorState& state, uint32_t offset) const;
  // As match(), but the query may end inside the suffix; matched bytes and the rest of the
  // suffix go to the key buffer. false also when memory runs out.
  bool prefixMatch(const TrieQuery& query, TrieCursorState& state, uint32_t offset) const;

  uint32_t mode() const { return endFlags_.empty() ? kTextMode : kBinaryMode; }
  bool empty() const { return bytes_.empty(); }
  uint64_t size() const { return bytes_.size(); }
  const TrieVector<char>& bytes() const { return bytes_; }
  const TrieBitVector& endFlags() const { return endFlags_; }

  uint64_t totalSize() const { return bytes_.totalSize() + endFlags_.totalSize(); }
  uint64_t ioSize() const { return bytes_.ioSize() + endFlags_.ioSize(); }

  TrieStatus write(TrieFileWriter& writer) const;
  TrieStatus read(TrieFileReader& reader);
  TrieStatus map(TrieFileMapper& mapper);
  TrieStatus load(TrieFileReader& reader) { return read(reader); }
  TrieStatus load(TrieFileMapper& mapper) { return map(mapper); }

  // For a store that came from an image: every suffix ends inside the store.
  TrieStatus checkShape() const;
  // The positions where stored suffixes end (terminators or flagged bytes), ascending. With
  // them, suffixLength() answers without walking the suffix.
  [[nodiscard]] bool collectEnds(TrieVector<uint32_t>& ends) const;
  // The length of the suffix at offset, 0 when offset is no valid suffix start (beyond the store
  // or, in text mode, on a terminator).
  uint64_t suffixLength(const TrieVector<uint32_t>& ends, uint64_t offset) const;

  void clear();
  void swap(TrieTailStore& other);

 private:
  static constexpr uint32_t kTextMode = kTrieTextTail;
  static constexpr uint32_t kBinaryMode = kTrieBinaryTail;

  bool appendRest(TrieCursorState& state, uint64_t offset) const;
  template <typename Source>
  TrieStatus loadFrom(Source& source);

  TrieVector<char> bytes_;
  TrieBitVector endFlags_;
};
