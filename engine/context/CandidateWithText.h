// CandidateWithText: a candidate as the candidate pages record it: the candidate itself, its
// display text, the English word a CJK candidate stands for, the candidate's kind and the length
// of input it answers. A best-word export leaves out the words that recorded pages already offer.
#pragma once

#include <cstdint>

#include "WideString.h"
#include "engine/dictionary/WordCandidate.h"

struct CandidateWithText {
  WordCandidate candidate;
  WideString text;
  uint32_t englishWordId = 0;
  uint16_t kind = 0;
  uint16_t inputLength = 0;

  // The candidate cleared (WordId none), an empty text, the three numbers 0.
  void init();
};
