// WordTokenizer: the tokenizer the intents model, the rule parser and the sentiment reader split
// texts with. It is a Tokenizer and adds nothing but its own destructor, so that a text is split
// into the same simple runs wherever it is read.
#pragma once

#include "input/Tokenizer.h"

class WordTokenizer : public Tokenizer {
 public:
  WordTokenizer() = default;
  ~WordTokenizer() override;
};
