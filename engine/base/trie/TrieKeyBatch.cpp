/*
 * Copies each pushed key into block storage and appends a record that points at the copy. A push
 * that passes its checks ends in store(), which has allocateBytes() find room for the record and
 * the bytes and then fills both. The three tables of block pointers grow by doubling, but the base
 * and key blocks never move, so earlier keys stay in place as more arrive. Counts tell how many
 * slots are in use and capacities how many exist; reset() relies on that difference to reuse
 * memory.
 */
#include "trie/TrieKeyBatch.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "trie/TrieStatus.h"

TrieKeyBatch::~TrieKeyBatch() {
  // Runs to the capacity, not the count, because blocks kept by reset() lie beyond the count.
  // Slots never filled are null, which free() ignores.
  for (uint64_t i = 0; i < keyBlockCapacity_; ++i) std::free(keyBlocks_[i]);
  std::free(keyBlocks_);
  for (uint64_t i = 0; i < extraBlockCapacity_; ++i) std::free(extraBlocks_[i]);
  std::free(extraBlocks_);
  for (uint64_t i = 0; i < baseBlockCapacity_; ++i) std::free(baseBlocks_[i]);
  std::free(baseBlocks_);
}

template <typename Block>
bool TrieKeyBatch::growTable(Block**& table, uint64_t& capacity) {
  const uint64_t next = capacity == 0 ? 1 : capacity * 2;
  // The zeroed slots matter: null marks a block not yet allocated, both for the add functions and
  // for the destructor.
  auto** grown = static_cast<Block**>(std::calloc(next, sizeof(Block*)));
  if (grown == nullptr) return false;
  if (capacity > 0) std::memcpy(grown, table, capacity * sizeof(Block*));
  std::free(table);
  table = grown;
  capacity = next;
  return true;
}

bool TrieKeyBatch::addBaseBlock() {
  if (baseBlockCount_ == baseBlockCapacity_ && !growTable(baseBlocks_, baseBlockCapacity_)) {
    return false;
  }
  // After a reset() the slot may still hold a block, which is reused since all base blocks have
  // the same size.
  if (baseBlocks_[baseBlockCount_] == nullptr) {
    baseBlocks_[baseBlockCount_] = static_cast<char*>(std::malloc(kBaseBlockSize));
    if (baseBlocks_[baseBlockCount_] == nullptr) return false;
  }
  freePointer_ = baseBlocks_[baseBlockCount_++];
  bytesLeft_ = kBaseBlockSize;
  return true;
}

bool TrieKeyBatch::addExtraBlock(uint64_t n) {
  if (extraBlockCount_ == extraBlockCapacity_ && !growTable(extraBlocks_, extraBlockCapacity_)) {
    return false;
  }
  // Extra blocks differ in size, so one left from before a reset() may be too small for n and is
  // replaced. If malloc fails, the slot is null and can still be freed later.
  std::free(extraBlocks_[extraBlockCount_]);
  extraBlocks_[extraBlockCount_] = static_cast<char*>(std::malloc(n));
  if (extraBlocks_[extraBlockCount_] == nullptr) return false;
  ++extraBlockCount_;
  return true;
}

bool TrieKeyBatch::addKeyBlock() {
  if (keyBlockCount_ == keyBlockCapacity_ && !growTable(keyBlocks_, keyBlockCapacity_)) {
    return false;
  }
  if (keyBlocks_[keyBlockCount_] == nullptr) {
    auto* block = static_cast<TrieKey*>(std::malloc(kKeysPerBlock * sizeof(TrieKey)));
    if (block == nullptr) return false;
    for (uint64_t i = 0; i < kKeysPerBlock; ++i) new (&block[i]) TrieKey();
    keyBlocks_[keyBlockCount_] = block;
  }
  ++keyBlockCount_;
  return true;
}

bool TrieKeyBatch::allocateBytes(uint64_t n, char*& bytes) {
  // A new record block is due when size_ reaches a multiple of 256: at 255 the shift gives 0 and
  // one block is enough, at 256 it gives 1 and equals the count. If the byte storage then fails,
  // the block stays and serves the next push.
  if ((size_ >> 8) == keyBlockCount_ && !addKeyBlock()) return false;
  // n includes the end byte, so a key of 1024 bytes pushed with one needs 1025 and gets its own
  // block.
  if (n > kLongKeyLength) {
    if (!addExtraBlock(n)) return false;
    bytes = extraBlocks_[extraBlockCount_ - 1];
    return true;
  }
  // The rest of the current block is given up when n does not fit: with 96 bytes left, a key of
  // 100 starts a new block.
  if (bytesLeft_ < n && !addBaseBlock()) return false;
  bytes = freePointer_;
  freePointer_ += n;
  bytesLeft_ -= n;
  return true;
}

bool TrieKeyBatch::store(const char* text, uint64_t length, uint32_t word, const char* endByte) {
  const uint64_t storage = length + (endByte != nullptr ? 1 : 0);
  char* bytes = nullptr;
  // The allocation comes last, so refused input uses up no storage. size_ and totalLength_ change
  // only once the key is fully stored.
  if ((text == nullptr && length != 0) || length > kTrieMaxKeyLength || size_ >= UINT32_MAX ||
      !allocateBytes(storage, bytes)) {
    failed_ = true;
    return false;
  }
  if (length > 0) std::memcpy(bytes, text, length);
  if (endByte != nullptr) bytes[length] = *endByte;
  TrieKey& key = keyInBlock(size_);
  key.set(bytes, static_cast<uint32_t>(length));
  key.setWord(word);
  ++size_;
  totalLength_ += length;
  return true;
}

bool TrieKeyBatch::push(const char* text, size_t length, float weight) {
  return store(text, length, trieFloatBits(weight), nullptr);
}

bool TrieKeyBatch::push(const char* text) {
  if (text == nullptr) {
    failed_ = true;
    return false;
  }
  return push(text, std::strlen(text), 1.0f);
}

bool TrieKeyBatch::push(const TrieKey& key) {
  return store(key.bytes(), key.length(), key.word(), nullptr);
}

bool TrieKeyBatch::push(const TrieKey& key, char endByte) {
  return store(key.bytes(), key.length(), key.word(), &endByte);
}

void TrieKeyBatch::reset() {
  baseBlockCount_ = 0;
  extraBlockCount_ = 0;
  keyBlockCount_ = 0;
  // Null with no bytes left sends the next short, nonempty key to addBaseBlock(), which starts
  // again at block 0 and overwrites the bytes of earlier keys.
  freePointer_ = nullptr;
  bytesLeft_ = 0;
  size_ = 0;
  totalLength_ = 0;
  failed_ = false;
}

void TrieKeyBatch::clear() {
  TrieKeyBatch empty;
  swap(empty);
}

void TrieKeyBatch::swap(TrieKeyBatch& other) {
  std::swap(baseBlocks_, other.baseBlocks_);
  std::swap(baseBlockCount_, other.baseBlockCount_);
  std::swap(baseBlockCapacity_, other.baseBlockCapacity_);
  std::swap(extraBlocks_, other.extraBlocks_);
  std::swap(extraBlockCount_, other.extraBlockCount_);
  std::swap(extraBlockCapacity_, other.extraBlockCapacity_);
  std::swap(keyBlocks_, other.keyBlocks_);
  std::swap(keyBlockCount_, other.keyBlockCount_);
  std::swap(keyBlockCapacity_, other.keyBlockCapacity_);
  std::swap(freePointer_, other.freePointer_);
  std::swap(bytesLeft_, other.bytesLeft_);
  std::swap(size_, other.size_);
  std::swap(totalLength_, other.totalLength_);
  std::swap(failed_, other.failed_);
}
