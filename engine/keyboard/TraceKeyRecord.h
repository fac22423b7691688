// TraceKeyRecord: a phrase key as the trace decoder's candidate lists hold it. The CJK
// converters fill the ids, the flag word, the text and the trie index when they enumerate the
// keys that continue a trace's letters; the decoder fills the score afterwards.
#pragma once

#include <cstdint>

struct TraceKeyRecord {
  uint32_t firstId;
  uint32_t lastId;  // the ids form an inclusive range; a converter's key gives firstId twice
  uint32_t flags;   // 1 for a key of a trie other than the one-syllable trie, where so marked
  uint32_t reserved;
  char16_t text[256];  // NUL-terminated
  uint64_t textLength;
  uint32_t trieIndex;
  double score;
};

// Orders trace key records: the longer key text first, then the lower score.
inline bool comparePhraseMatchItems(const TraceKeyRecord& a, const TraceKeyRecord& b) {
  if (a.textLength != b.textLength) return a.textLength > b.textLength;
  return a.score < b.score;
}
