// Reads and maps arbitrary bytes as a trie image (with and without header) and runs every kind
// of search on whatever loads. A damaged image must be refused or searched safely.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "trie/SuccinctTrie.h"

namespace {

constexpr uint64_t kMaxIds = 64;
constexpr int kMaxResults = 64;

void search(const SuccinctTrie& trie) {
  TrieCursor cursor;
  std::vector<std::string> keys = {"", "a", "ab", "\xe4\xb8\x80", std::string("\0x", 2)};
  for (uint64_t id = 0; id < trie.numKeys() && id < kMaxIds; ++id) {
    cursor.setQueryId(static_cast<int32_t>(id));
    if (trie.reverseLookup(cursor)) {
      keys.emplace_back(cursor.key().bytes(), cursor.key().length());
    }
  }
  cursor.setQueryId(static_cast<int32_t>(trie.numKeys() & 0x7FFFFFFF));
  trie.reverseLookup(cursor);
  for (const std::string& key : keys) {
    for (const std::string& query : {key, key + "z", key.substr(0, key.size() / 2)}) {
      cursor.setQuery(query.data(), query.size());
      trie.lookup(cursor);
      for (int n = 0; n < kMaxResults && trie.commonPrefixSearch(cursor); ++n) {
      }
      cursor.setQuery(query.data(), query.size());
      for (int n = 0; n < kMaxResults && trie.predictiveSearch(cursor); ++n) {
      }
    }
  }
}

void readAndSearch(const uint8_t* data, size_t size, int32_t headerless) {
  if (size == 0) return;
  FILE* stream = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (stream == nullptr) return;
  SuccinctTrie trie;
  if (trie.read(stream, headerless) == kTrieSuccess) search(trie);
  std::fclose(stream);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Mapping needs 8-byte alignment, which the fuzzer's buffer may not have.
  std::vector<uint64_t> aligned(size / 8 + 1);
  if (size > 0) std::memcpy(aligned.data(), data, size);
  SuccinctTrie mapped;
  if (mapped.mapMemory(aligned.data(), size) == kTrieSuccess) search(mapped);
  readAndSearch(data, size, 0);
  readAndSearch(data, size, 1);
  return 0;
}
