// The key and query records of the succinct trie.
#pragma once

#include <cstdint>

#include "trie/TrieRecords.h"

// A key: its bytes (not NUL-terminated, not owned), its length, and one word that holds the key
// id after a search and the key's weight while it waits in a TrieKeyBatch.
class TrieKey {
 public:
  const char* bytes() const { return bytes_; }
  uint32_t length() const { return length_; }
  uint32_t id() const { return word_; }
  float weight() const { return trieBitsFloat(word_); }
  // The id/weight word as it lies, whatever it holds.
  uint32_t word() const { return word_; }

  void set(const char* bytes, uint32_t length) {
    bytes_ = bytes;
    length_ = length;
  }
  void setId(uint32_t id) { word_ = id; }
  void setWeight(float weight) { word_ = trieFloatBits(weight); }
  void setWord(uint32_t word) { word_ = word; }

 private:
  const char* bytes_ = nullptr;
  uint32_t length_ = 0;
  uint32_t word_ = 0;
};

// What a search looks for: the text (not owned) and its length for lookup, common-prefix and
// predictive search; the id for reverse lookup.
struct TrieQuery {
  const char* text = nullptr;
  uint64_t length = 0;
  uint64_t id = 0;
};
