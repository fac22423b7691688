// The working state of the prediction core's suggestion sources: what the candidate builders
// keep between the calls of one request (page cache, typed-text variants, cache-candidate limit,
// request flags, group filter) and the context and scoring settings they read. The candidate
// building code in engine/candidates owns the meaning of every field; the core only holds them so
// that one request's builders share them.
#pragma once

#include <cstdint>
#include <vector>

#include "WideString.h"
#include "WordId.h"
#include "engine/context/CandidateWithText.h"
#include "engine/context/ContextStore.h"
#include "engine/dictionary/WordIdRange.h"

class KeyMapIndex;

// Units of a candidate text buffer, its NUL included.
inline constexpr uint64_t kCandidateTextUnits = 255;
// The typed text and its five case and width variants.
inline constexpr int kTypedVariantCount = 6;
// The most cache candidates one request takes unless the caller's capacity is smaller.
inline constexpr int16_t kDefaultCacheCandidateLimit = 60;

// Bits of SuggestionSourceState::requestFlags.
inline constexpr uint32_t kRequestUserWordsExhausted = 0x1;

struct TypedVariant {
  char16_t text[kCandidateTextUnits] = {};
  uint8_t used = 0;
};

struct SuggestionSourceState {
  // Conversion page cache: one list of records per delivered page.
  CandidatePages candidatePages;
  uint32_t candidatePageCount = 0;

  TypedVariant typedVariants[kTypedVariantCount];
  int16_t cacheCandidateLimit = kDefaultCacheCandidateLimit;
  uint32_t requestFlags = 0;

  // WordId ranges per dictionary id (id n at index n - 1) that rank cache candidates when asked.
  std::vector<WordIdRange> languageCandidateLists[255];
  // Auto-text WordIds (slot 125) met among the cache predictions of the request.
  std::vector<uint32_t> autoTextIds;
  std::vector<WordId> recentWords;
  // User words found for the input and not delivered yet; a later page takes them first.
  std::vector<uint32_t> pendingUserWords;

  // Autocorrect list search: the group whose texts the candidates carry, and the groups searched
  // (all when empty): the id list of the last build request.
  uint32_t autoCorrectGroup = 0;
  std::vector<uint32_t> groupFilter;

  // The reset of a new input: the page cache, the deliveries remembered and the user words still
  // to deliver go, and the cache-candidate limit is back to its default. The request state is
  // reset when the typed input changes, not by each request, so that the pages of one input can
  // be asked for again.
  void resetForNewInput() {
    candidatePages.clear();
    candidatePageCount = 0;
    cacheCandidateLimit = kDefaultCacheCandidateLimit;
    requestFlags = 0;
    pendingUserWords.clear();
    autoTextIds.clear();
  }

  // Context scoring.
  uint8_t boostExistingPredictions = 1;
  uint8_t noContextWords = 0;
  double languageScoreFactor = 0.25;
  uint8_t languageSwitchPending = 0;

  // The key-map index of the layout (not owned) and the per-position data of the last keyed
  // locale-string search.
  const KeyMapIndex* keyMapIndex = nullptr;
  std::vector<int32_t> localeKeyCodes;
  std::vector<int32_t> localeBoundaries;
  WideString loweredTyped;
};
