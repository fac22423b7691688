// WordTokenizer: the tokenizer the intents model, the rule parser and the sentiment reader split
// texts with. It is a Tokenizer and adds nothing but its own destructor, so that a text is split
// into the same simple runs wherever it is read.
#pragma once

#include <string>

#include "input/Tokenizer.h"

class WordTokenizer : public Tokenizer {
 public:
  WordTokenizer() = default;
  ~WordTokenizer() override;
};

// Scans on to the next word (a simple run of kind 1: neither line break nor space or control
// character) and gives it lower-cased; false at the end of the text.
bool nextLowerCaseWord(WordTokenizer& tokenizer, std::u16string* word);
