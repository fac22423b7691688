/*
 * Steps a tokenizer on to its next kind 1 token and replaces the caller's word with the
 * lower-cased text.
 */
#include "intents/WordTokenizer.h"

#include "WideString.h"

WordTokenizer::~WordTokenizer() = default;

bool nextLowerCaseWord(WordTokenizer& tokenizer, std::u16string* word) {
  while (tokenizer.nextSimpleToken()) {
    const char16_t* start = nullptr;
    size_t length = 0;
    uint8_t kind = 0;
    if (!tokenizer.currentToken(&start, &length, &kind) || kind != 1) continue;
    WideString lowered;
    lowered.assignLower(start, length);
    // Assigning from a null pointer is not allowed, hence the empty literal.
    word->assign(lowered.data() != nullptr ? lowered.data() : u"", lowered.length());
    return true;
  }
  return false;
}
