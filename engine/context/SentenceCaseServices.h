// SentenceCaseServices: what a link conversion asks the prediction core about letter case. The
// prediction core implements it above this library; a conversion without it leaves every word's
// case as the link files give it.
#pragma once

#include <cstdint>

#include "EngineResult.h"
#include "WideString.h"
#include "WordId.h"

class TokenNode;

class SentenceCaseServices {
 public:
  virtual ~SentenceCaseServices() = default;

  // True when the node is null or its token ends a sentence for the language of the word.
  virtual bool isSentenceStart(TokenNode* node, WordId word) = 0;
  // Capitalises the text in place by the case options, the word's attribute byte and the
  // sentence-start flag: 1, or the failure.
  virtual EngineResult applyCandidateCase(WideString* text, uint8_t attribute,
                                          uint8_t sentenceStart) = 0;
};
