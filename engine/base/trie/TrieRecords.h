// Element records of the succinct trie's vectors, with their defaults.
#pragma once

#include <cstdint>
#include <cstring>

inline uint32_t trieFloatBits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

inline float trieBitsFloat(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// One transition of a layer's cache. While a layer is built the word holds the transition's
// weight; afterwards it is the link word of the child: low 8 bits the label byte (or the link's
// low byte), high 24 bits the link's high part, kNoLink when the child has no link. In the link
// word of a linked child the whole word is therefore the link itself.
struct TrieCacheEntry {
  static constexpr uint32_t kNoLink = 0xFFFFFF;
  static constexpr uint32_t kUnused = 0xFFFFFFFF;  // parent and child of an entry never filled

  uint32_t parent = 0;
  uint32_t child = 0;
  uint32_t word = 0x00800000;  // the smallest positive normal float: any real weight beats it

  uint8_t label() const { return static_cast<uint8_t>(word & 0xFF); }
  uint32_t highPart() const { return word >> 8; }
  bool hasLink() const { return highPart() != kNoLink; }
  uint32_t link() const { return word; }
  float weight() const { return trieBitsFloat(word); }
  void setWeight(float weight) { word = trieFloatBits(weight); }
};
static_assert(sizeof(TrieCacheEntry) == 12);

// Predictive search: the walk at one depth below the query's node.
struct TrieHistoryEntry {
  static constexpr uint32_t kUnknown = 0xFFFFFFFF;

  uint32_t nodeId = 0;
  uint32_t loudsPos = 0;
  uint32_t keyPos = 0;
  uint32_t linkId = kUnknown;
  uint32_t keyId = kUnknown;
};

// A key of the first layer's build, read from its first byte. The word holds the key's weight
// until the key's node is known, then that terminal node.
struct TrieBuildKey {
  const char* bytes = nullptr;
  uint32_t keyLength = 0;
  uint32_t word = 0;
  uint32_t index = 0;

  uint32_t length() const { return keyLength; }
  uint8_t byte(uint64_t i) const { return static_cast<uint8_t>(bytes[i]); }
  float weight() const { return trieBitsFloat(word); }
  void setWeight(float weight) { word = trieFloatBits(weight); }
  void set(const char* text, uint32_t length) {
    bytes = text;
    keyLength = length;
  }
  void substring(uint32_t pos, uint32_t length) {
    bytes += pos;
    keyLength = length;
  }
  const char* start() const { return bytes; }
};

// A key of a nested layer's build, read backwards: byte 0 is the text's last byte.
struct TrieBackwardKey {
  const char* last = reinterpret_cast<const char*>(~uintptr_t{0});
  uint32_t keyLength = 0;
  uint32_t word = 0;
  uint32_t index = 0;

  uint32_t length() const { return keyLength; }
  uint8_t byte(uint64_t i) const { return static_cast<uint8_t>(*(last - i)); }
  float weight() const { return trieBitsFloat(word); }
  void setWeight(float weight) { word = trieFloatBits(weight); }
  void set(const char* text, uint32_t length) {
    last = text + length - 1;
    keyLength = length;
  }
  void substring(uint32_t pos, uint32_t length) {
    last -= pos;
    keyLength = length;
  }
  const char* start() const { return last - keyLength + 1; }
};

// The keys of one node during the build, [begin, end) of the sorted keys, which share their
// first keyPos bytes.
struct TrieKeySpan {
  uint32_t begin = 0;
  uint32_t end = 0;
  uint32_t keyPos = 0;
};

struct TrieChildGroup {
  TrieKeySpan span;
  float weight = 0.0f;
};

// A suffix handed to the tail store, read backwards from its last byte.
struct TrieTailEntry {
  const char* last = reinterpret_cast<const char*>(~uintptr_t{0});
  uint32_t entryLength = 0;
  uint32_t id = 0;

  uint32_t length() const { return entryLength; }
  uint8_t byte(uint64_t i) const { return static_cast<uint8_t>(*(last - i)); }
  void set(const char* text, uint32_t length) {
    last = text + length - 1;
    entryLength = length;
  }
  const char* start() const { return last - entryLength + 1; }
};

// Maps a terminal node back to the batch entry whose key ends there.
struct TrieTerminalPair {
  uint32_t node = 0;
  uint32_t keyIndex = 0;

  bool operator<(const TrieTerminalPair& other) const {
    return node != other.node ? node < other.node : keyIndex < other.keyIndex;
  }
};
