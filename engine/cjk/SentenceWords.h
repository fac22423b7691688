// What the sentence lattice asks for each start position and each candidate path: the phrase
// readings that span the input from a start to its end, and the score of a whole sentence reading.
// The sentence converter's own source answers from the dictionaries, the converter's tries and
// the context caches (SentenceMatches.cpp); the lattice only reads the records below.
#pragma once

#include <cstddef>
#include <cstdint>

#include "EngineResult.h"

struct InputRecord;
struct SegmentArray;

inline constexpr size_t kSentenceMatchRoom = 50;
inline constexpr size_t kSentenceMatchTextUnits = 32;  // 31 units and NUL
inline constexpr uint64_t kNoPhraseKey = 0xFFFFFFFFu;

// One phrase reading of a start position.
struct SentencePhraseMatch {
  double score;
  uint64_t length;  // reading length in keys
  uint64_t id;      // phrase key id; kNoPhraseKey when none
  char16_t text[kSentenceMatchTextUnits];
  int32_t trieIndex;
  int32_t userFlag;
  uint8_t hasEntry;  // 1: the phrase entry's attribute bytes can be fetched
};

struct SentenceMatchArray {
  SentencePhraseMatch match[kSentenceMatchRoom];
  int32_t count;
  void clear();
  // Appends a match of the text (cut at 31 units); false when the array is full.
  bool append(const char16_t* text, uint64_t length, double score, uint64_t id);
};

// What the reading scorer reports of a sentence reading.
struct ReadingScore {
  double score = 0.0;
  int32_t kind = 0;           // 1 whole, 2 partial, 4 separated
  int32_t moreFlag = 0;       // the converter held a longer phrase back
  int32_t phraseMode = 0;     // scored as a phrase
  int32_t candidateFlag = 0;  // the best candidate's flag
};

class SentenceWordSource {
 public:
  virtual ~SentenceWordSource() = default;
  // The phrase readings from the work record's word start to its end, at most maximum, scored.
  virtual EngineResult findWords(InputRecord* work, uint64_t maximum, SentenceMatchArray* matches,
                                 uint8_t first) = 0;
  // The score of a sentence reading split into the given segments; keep asks for the Chinese
  // converter's candidates of the whole reading to be kept.
  virtual EngineResult scoreReading(const char16_t* reading, uint64_t length, uint8_t languageId,
                                    const SegmentArray* segments, uint8_t keep,
                                    ReadingScore* out) = 0;
  // The syllable lengths of a match's phrase entry (NUL-terminated), or null.
  virtual const uint8_t* phraseAttributes(const SentencePhraseMatch& match) = 0;
};
