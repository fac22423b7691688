// Collects the keys a SuccinctTrie is built from.
//
// Key bytes are copied into shared 4096-byte blocks (a key longer than 1024 bytes gets a block
// of its own) and the key records into blocks of 256, so a push costs no allocation in the
// common case. Keys are never removed one by one: the batch is reset (memory kept for refilling)
// or cleared (memory freed) as a whole.
//
// A push that cannot be stored (memory runs out, or the key is longer than kTrieMaxKeyLength)
// returns false and marks the batch as failed; a trie refuses to build from a failed batch, so a
// lost key can never go unnoticed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "trie/TrieKey.h"

class TrieKeyBatch {
 public:
  static constexpr uint64_t kBaseBlockSize = 4096;
  static constexpr uint64_t kLongKeyLength = 1024;  // longer keys get an extra block
  static constexpr uint64_t kKeysPerBlock = 256;

  TrieKeyBatch() = default;
  ~TrieKeyBatch();
  TrieKeyBatch(const TrieKeyBatch&) = delete;
  TrieKeyBatch& operator=(const TrieKeyBatch&) = delete;

  bool push(const char* text, size_t length, float weight);
  // The zero-ended text with weight 1.0.
  bool push(const char* text);
  // The key's bytes and its id/weight word.
  bool push(const TrieKey& key);
  // The key's bytes followed by endByte in storage; the key keeps its own length.
  bool push(const TrieKey& key, char endByte);

  TrieKey& operator[](uint64_t i) { return keyInBlock(i); }
  const TrieKey& operator[](uint64_t i) const { return keyBlocks_[i >> 8][i & 0xFF]; }
  uint64_t size() const { return size_; }
  uint64_t totalLength() const { return totalLength_; }
  // True once a push could not be stored; cleared by reset() and clear().
  bool failed() const { return failed_; }

  // The record block slot of key i, and the record itself.
  TrieKey*& keyBlockSlot(uint64_t i) { return keyBlocks_[i >> 8]; }
  TrieKey& keyInBlock(uint64_t i) { return keyBlocks_[i >> 8][i & 0xFF]; }

  // Forgets every key but keeps the blocks for the next pushes.
  void reset();
  // Frees everything.
  void clear();
  void swap(TrieKeyBatch& other);

 private:
  // Storage for n more bytes and room for one more record; false when memory runs out.
  bool allocateBytes(uint64_t n, char*& bytes);
  bool addBaseBlock();
  bool addExtraBlock(uint64_t n);
  bool addKeyBlock();
  bool store(const char* text, uint64_t length, uint32_t word, const char* endByte);

  // Grows a table of block pointers to twice its capacity (1 when empty).
  template <typename Block>
  static bool growTable(Block**& table, uint64_t& capacity);

  char** baseBlocks_ = nullptr;
  uint64_t baseBlockCount_ = 0;
  uint64_t baseBlockCapacity_ = 0;
  char** extraBlocks_ = nullptr;
  uint64_t extraBlockCount_ = 0;
  uint64_t extraBlockCapacity_ = 0;
  TrieKey** keyBlocks_ = nullptr;
  uint64_t keyBlockCount_ = 0;
  uint64_t keyBlockCapacity_ = 0;
  char* freePointer_ = nullptr;
  uint64_t bytesLeft_ = 0;
  uint64_t size_ = 0;
  uint64_t totalLength_ = 0;
  bool failed_ = false;
};
