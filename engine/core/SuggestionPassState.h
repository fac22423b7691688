// What the suggestion pass and the suggestion generation keep in the prediction core between
// passes: the incremental state of the correction search (the lowered input of the last search,
// its state byte and three rotating work buffers), the request bits the generation copies, the
// flags the preferred-correction and split steps leave for the next request, the two length
// ranking records and the clock of the date and time forms.
//
// Buffer rotation: current and previous name two of the three buffers (0 first, 1 second, 2 the
// short-input buffer). A search continues from previous into current; afterwards previous takes
// current's place. A nested pass (the elision split) searches in the spare buffer with its own
// state byte.
#pragma once

#include <cstdint>

#include "WideString.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/keyboard/KeyPrefixTable.h"
#include "zomsysmem/zomtime.h"

// Steers the re-ranking of candidates against the typed length. Two groups are penalised each by
// p(d) = x2 d^2 + x1 d + x0 of the length difference d; sort modes: 0 by score, 1 by length, 2 and
// 3 (first-group field only) both groups together by score or by length.
struct LengthRankingSettings {
  int32_t smallest = 0;
  int32_t largest = 255;
  int32_t enabled = 1;
  int32_t firstMode = 0;
  double a2 = 0.0;
  double a1 = 0.0;
  double a0 = 0.0;
  int32_t secondMode = 0;
  double b2 = 0.0;
  double b1 = 1.0;
  double b0 = 100.0;
  double languageFactor = 0.25;
};

// Which parts of a date and time read from typed digits had a leading zero: year, month, day,
// hour, minute, second.
struct LeadingZeroFlags {
  uint8_t part[6] = {};
};

// The local date and time; a test fixes it.
using LocalClock = ZOMStatus (*)(ZOMDateTime* record);

inline constexpr int kCompletionBufferCount = 3;
inline constexpr int kShortInputBuffer = 2;
inline constexpr uint64_t kRememberedInputUnits = 255;

struct SuggestionPassState {
  PhraseKeyLists buffers[kCompletionBufferCount];
  PhraseKeyLists spareBuffer;
  int current = 0;
  int previous = kShortInputBuffer;
  char16_t lastInput[kRememberedInputUnits] = {};
  uint64_t lastLength = 0;
  uint8_t stateWord = 0;
  uint8_t spareState = 0;
  uint8_t nestedPass = 0;

  uint8_t requestFlag27 = 0;
  uint8_t requestFlag29 = 0;
  uint8_t preferredCorrectionMarked = 0;
  uint8_t splitCandidateAdded = 0;
  uint8_t noPreferredCorrection = 0;
  uint8_t flatLanguageFactor = 0;
  uint32_t transliterationMode = 0;
  // Cleared when the language list is rebuilt.
  uint32_t counters[2] = {0, 0};

  LengthRankingSettings typedSettings;
  LocalClock clock = ZOMTime_GetLocalTime;
};
