// CandidateSettings: the plain settings the candidate builders read, written by the engine's
// option dispatch (the option number in brackets) or by the engine core, none of them acting on
// anything else when it changes. The prediction core owns one.
#pragma once

#include <cstdint>
#include <utility>

#include "engine/core/ScoringParameters.h"

struct CandidateSettings {
  // Each answers the previous value.
  uint8_t setCompletionOptionA(uint8_t value) { return std::exchange(completionOptionA, value); }
  uint8_t setCompletionOptionB(uint8_t value) { return std::exchange(completionOptionB, value); }
  uint8_t setUseContextCandidates(uint8_t value) {
    return std::exchange(useContextCandidates, value);
  }
  uint8_t setUseShortInputCacheWords(uint8_t value) {
    return std::exchange(useShortInputCacheWords, value);
  }
  void setOption240Flag(uint8_t value) { option240 = value; }
  void setLanguageOptionValue(uint32_t value) { languageOptionValue = value; }
  void setReplacementVariant(uint32_t variant) { replacementVariant = variant; }

  ScoringParameters scoringParameters;  // (99 to 110)
  uint8_t useShortInputCacheWords = 1;  // (111)
  uint8_t useContextCandidates = 1;     // (112)
  TypedWordParameters typedWordParameters;  // (130, 131)
  int32_t correctionParameters = 0;     // (140) 0: no correction search and no elided prefix split
  uint8_t completionOptionA = 1;        // (115) non-zero: flat language scaling of cache words
  uint8_t completionOptionB = 1;        // (116)
  uint8_t option240 = 1;                // (240)
  uint8_t scoringFlag = 1;              // (260) the flag the suggestion scoring reads
  // (220) The item the suggestion scorer looks up in the replacement-pair table.
  uint32_t replacementVariant = 0;
  // The engine's language option (1: transliteration on); non-zero: the typed word is never an
  // exact word of the correction lists.
  uint32_t languageOptionValue = 0;
  // Not 0: a kana page ends after the conversions and letter predictions, and its next words come
  // from the predictions alone.
  uint32_t inputTypeOption = 0;
  // Whether the first page of a romaji reading of one plain word looks the reading up when the
  // converter finds nothing.
  uint8_t singleReadingOption = 0;
  // The context rescoring and the word predictions count the pairs of every application context.
  uint8_t allContexts = 1;
};
