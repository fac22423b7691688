// What the sentence lattice's phrase matching leaves in the prediction core between calls: one
// list of phrase key records per CJK language (filled by the dictionaries' key-sequence lookup
// and by the core's own additions, then scored and read), the match counter of the last lookup,
// whether the matches of a one-key reading are scored, and the Chinese candidates of whole
// sentence readings that the reading scorer keeps for the candidate building, with their flags.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/dictionary/WordCandidate.h"
#include "engine/keyboard/TraceKeyRecord.h"

// Bits of SentenceMatchState::resultFlags.
inline constexpr uint16_t kCjkResultPhrase = 0x01;
inline constexpr uint16_t kCjkResultExtra = 0x02;
inline constexpr uint16_t kCjkResultSegmented = 0x04;
inline constexpr uint16_t kCjkResultWhole = 0x08;
inline constexpr uint16_t kCjkResultSeparated = 0x10;
inline constexpr uint16_t kCjkResultSixth = 0x20;

// One list per CJK language index (cjkLanguageIndex: Simplified, Traditional, Hong Kong, Japanese).
inline constexpr size_t kSentenceMatchLists = 4;

struct SentenceMatchState {
  std::array<std::vector<TraceKeyRecord>, kSentenceMatchLists> lists;
  uint16_t counter = 0;
  uint8_t scoreSingleKeys = 0;
  WordCandidateList exact;
  WordCandidateList completions;
  uint16_t resultFlags = 0;
};
