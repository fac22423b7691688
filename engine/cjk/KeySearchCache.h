// The decoded keys of recent searches of the converter's key tries. In the Zhuyin types every
// reading that one keystroke scores is searched by its first segment, and those readings mostly
// begin alike, so without the cache the same thousands of keys would be enumerated and decoded
// again for each of them. The least recently used searches are dropped to keep what they hold
// within a fixed room; the owner clears the cache whenever its tries change.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class KeySearchCache {
 public:
  // What the phrase table says of a found key, read once when the key is found rather than for
  // every reading the search serves: whether the trie's table holds the key, and its entry's
  // syllable lengths and extra link; and, of the key's text, the unit where its second syllable
  // begins (0 when that lies past the text) and how many of its units are tone marks.
  struct KeyHeader {
    bool held = false;
    uint8_t syllables[6] = {};
    uint8_t toneMarks = 0;
    uint16_t extraIndex = 0xFFFF;
    char16_t second = 0;
  };

  // What one search found: the trie it stopped in and its keys in search order, as ids, decoded
  // texts and entry headers. A search whose keys did not all decode keeps the keys before the
  // first failure.
  struct Found {
    bool found = false;
    int32_t trie = -1;
    uint64_t batchSize = 0;  // keys the search gave, decoded or not
    bool complete = true;
    std::vector<uint32_t> ids;
    std::vector<uint32_t> ends;  // where each key's text ends in the pool
    std::vector<KeyHeader> headers;
    std::u16string pool;

    uint64_t size() const { return ids.size(); }
    const char16_t* text(uint64_t k) const { return pool.data() + begin(k); }
    uint64_t length(uint64_t k) const { return ends[k] - begin(k); }
    const KeyHeader& header(uint64_t k) const { return headers[k]; }
    // False when the key cannot be kept (no memory).
    bool add(uint32_t id, const char16_t* text, uint64_t length, const KeyHeader& header);
    bool add(uint32_t id, const char16_t* text, uint64_t length) {
      return add(id, text, length, KeyHeader());
    }
    void clear();

   private:
    uint64_t begin(uint64_t k) const { return k == 0 ? 0 : ends[k - 1]; }
  };

  // Bytes the kept searches take at most: their texts, ids, text ends and key headers. A key of
  // the Zhuyin tries takes some 38 bytes with its header, so the room holds about 55,000 keys.
  static constexpr uint64_t kRoomBytes = 2 * 1024 * 1024;
  // Searches kept at most. One keystroke of Zhuyin phrase input asks for some twenty searches (each
  // window of the reading by its first segment and length) and the keystrokes after it ask for
  // most of them again, as do the next readings that share syllables; with fewer kept than that
  // the least recent was always the one wanted next. The room, not the count, bounds the memory.
  static constexpr uint64_t kSearches = 128;

  // The search of the text with these options, or null. What find and store return stays valid
  // until the next store or clear. A nonzero variant names a subset of the search's keys that a
  // caller keeps for a purpose of its own (and reads with the same variant); it never answers
  // another search.
  const Found* find(const char16_t* text, uint64_t length, uint8_t exactOnly, int32_t startLength,
                    uint32_t variant = 0);
  // What a search of `text` that stops in `firstTrie` finds, worked out from a kept search of a
  // shorter text (or of the same text, predictive) that stopped in that trie with all its keys:
  // the kept keys that begin with the text, in the kept order, which is the order in which the
  // trie gives them. With exactOnly, a key equal to the text is the only key. False, with `out`
  // cleared, when no kept search covers the text or none of its keys begins with it.
  bool narrow(const char16_t* text, uint64_t length, uint8_t exactOnly, int32_t startLength,
              int32_t firstTrie, Found* out);
  // Keeps what a search found, taken from `found`, and returns the kept copy; null, with `found`
  // left as it was, when it does not fit the room or there is no memory.
  const Found* store(const char16_t* text, uint64_t length, uint8_t exactOnly, int32_t startLength,
                     Found* found, uint32_t variant = 0);
  void clear();

 private:
  struct Entry {
    std::u16string text;
    uint8_t exactOnly = 0;
    int32_t startLength = 0;
    uint32_t variant = 0;
    uint64_t lastUse = 0;
    Found found;
  };
  static uint64_t bytesOf(const Found& found) {
    return found.pool.size() * sizeof(char16_t) +
           found.size() * (sizeof(uint32_t) * 2 + sizeof(KeyHeader));
  }
  void dropLeastRecent();

  std::vector<Entry> entries_;
  uint64_t clock_ = 0;
  uint64_t bytes_ = 0;
};
