// The arguments of one suggestion pass: the context, the array it fills and how it ranks.
#pragma once

#include <cstdint>

#include "engine/core/SuggestionPassState.h"

class TokenNode;
struct RankedSuggestion;

struct SuggestionPassArgs {
  TokenNode* earlier = nullptr;  // two words back
  TokenNode* previous = nullptr;
  TokenNode* current = nullptr;  // the word being typed
  uint16_t resultLimit = 0;      // candidates kept after ranking
  RankedSuggestion** candidates = nullptr;
  uint16_t capacity = 0;  // records the array may receive; also the pass limit
  uint8_t skipCache = 0;  // 1: no cache candidates; the preparation's option byte
  uint8_t allowFollowing = 0;
  uint8_t languageId = 0;  // 0: the current language
  uint8_t cacheOnly = 0;  // 1: only cache candidates after the dictionary lookup
  uint8_t completionOption = 1;
};

// Before a correction search of the lowered input: the buffers it continues from and searches
// into, and its state byte reset when the first three units changed. A nested pass keeps them.
void prepareSearchBuffers(SuggestionPassState& state, const char16_t* lowered, uint64_t length);
// After the search: the buffers rotate and the input is remembered.
void rotateSearchBuffers(SuggestionPassState& state, const char16_t* lowered, uint64_t length);

// The context of a request whose current word joins the following word (kind 4): that word
// becomes the previous one and nothing is being typed. Answers whether a candidate may take a
// following word: always after such a shift, else not for a word typed after a joining word.
bool shiftPastJoiningWord(TokenNode** earlier, TokenNode** previous, TokenNode** current);
