// The context-word helpers: which word precedes the input and which language the text before the
// cursor is written in. The walks go backwards over the token list from a given node, the node
// itself included. A WordId found by a lookup is written back into its token, whose every text
// edit clears it again, so a token is looked up at most once while it stays unchanged.
//
// The helpers look words up through the session's word lookup and keep the language-switch mark
// of a walk in the suggestion sources' state; make one wherever both are at hand.
#pragma once

#include <cstdint>

#include "EngineResult.h"
#include "WordId.h"

class Token;
class TokenNode;
class WordLookup;
struct SuggestionSourceState;

class ContextWords {
 public:
  ContextWords(WordLookup& words, SuggestionSourceState& sources)
      : words_(words), sources_(sources) {}

  // Token kind sets of the context walks.
  static bool isWordTokenKind(uint8_t kind, bool strict);
  static bool isContextToken(const Token* token, bool strict);
  static bool isContextTokenKind(uint8_t kind);
  static bool nodeHasContextToken(const TokenNode* node);
  static bool previousWordEquals(const TokenNode* node, const char16_t* text);

  // The nearest context word at or before node: *found its node, *word its WordId (0 when it is
  // no dictionary word), *dictionaryId its language unless the caller gave one. 18 for a null
  // argument; lookup failures are returned.
  EngineResult findPreviousWord(TokenNode* node, WordId* word, uint8_t* dictionaryId,
                                TokenNode** found);
  // The language of the words at and before node as a dictionary id byte.
  EngineResult findContextLanguage(TokenNode* node, uint8_t* dictionaryId);
  // Whether the token before a context word marks a change of language.
  EngineResult checkLanguageSwitch(TokenNode* previous, TokenNode* node, TokenNode* next,
                                   uint8_t dictionaryId, uint8_t* switched);

 private:
  WordLookup& words_;
  SuggestionSourceState& sources_;
};
