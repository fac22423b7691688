// WordMapTransformer: the link conversion of mode 1, from English SMS words to general English.
// Each word of the span's middle that the source (SMS) dictionary holds and a link file maps is
// replaced by the text of its first mapped WordId, read from the phrase target dictionaries
// before the target dictionaries; every other token (unknown words, numbers, punctuation,
// spaces) is copied unchanged, as is a mapped word whose target no dictionary holds. With case
// services, the first token after a sentence start takes the case they give it.
//
// Results as LinkTextTransformer's; failures of the conversion are reported with this class's
// module id.
#pragma once

#include "engine/context/LinkTextTransformer.h"

class Token;

class WordMapTransformer : public LinkTextTransformer {
 public:
  // Null when memory runs out.
  static WordMapTransformer* create();

  WordMapTransformer() = default;
  ~WordMapTransformer() override = default;

  EngineResult transform(TokenNode* first, uint32_t startOffset, TokenNode* last,
                         uint32_t endOffset, uint32_t mode, uint32_t value,
                         SuggestionEntry** entry) override;

 private:
  // The word buffer's text for one token of the middle.
  EngineResult convertToken(const TokenNode* node, WideString* word, uint8_t* attribute);
  EngineResult mapWord(const Token& token, WideString* word, uint8_t* attribute);
};
