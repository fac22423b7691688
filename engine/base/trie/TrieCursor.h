// The query object of the succinct trie: the query, the key found last, and the state of a
// search that goes on over several calls.
//
// A cursor belongs to one thread at a time and to one search family at a time; any number of
// cursors may search one trie at once. The key a search finds may point into the cursor's own
// buffer, so it stays valid until the next search with the same cursor.
#pragma once

#include <cstdint>

#include "trie/TrieKey.h"
#include "trie/TrieRecords.h"
#include "trie/TrieVector.h"

struct TrieCursorState {
  enum Status : uint32_t {
    kReady = 0,
    kCommonPrefixSearch = 1,
    kPredictiveSearch = 2,
    kCommonPrefixEnded = 3,
    kPredictiveEnded = 4,
  };

  TrieVector<char> keyBuffer;            // the key text being restored or collected
  TrieVector<TrieHistoryEntry> history;  // predictive search: one entry per depth
  uint32_t nodeId = 0;
  uint32_t queryPos = 0;  // query bytes matched so far
  uint32_t historyPos = 0;
  uint32_t status = kReady;
};

class TrieCursor {
 public:
  TrieCursor() = default;
  ~TrieCursor();
  TrieCursor(const TrieCursor&) = delete;
  TrieCursor& operator=(const TrieCursor&) = delete;

  // The zero-ended text; false for null (nothing changes).
  bool setQuery(const char* text);
  // The text and its length in bytes; false for a null text with a nonzero length.
  bool setQuery(const char* text, uint64_t length);
  // The id for a reverse lookup; a negative id is ignored.
  void setQueryId(int32_t id);

  const TrieQuery& query() const { return query_; }
  // The key of the last successful search.
  const TrieKey& key() const { return key_; }

  // Back to the constructed state; the search state is freed.
  void clear();
  void swap(TrieCursor& other);

  // For the searches: the state, created on first use; null when it cannot be allocated.
  TrieCursorState* ensureState();
  TrieCursorState* state() { return state_; }
  TrieKey& mutableKey() { return key_; }

 private:
  void restartSearch();

  TrieQuery query_;
  TrieKey key_;
  TrieCursorState* state_ = nullptr;  // owned
};
