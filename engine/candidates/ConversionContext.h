// The words before the reading that the Chinese and Japanese conversion builders rank by, and the
// steps both builders take around them: the converted characters in front of the reading become
// temporary context nodes behind the context node, the walk back from there finds at most two
// context words, and the common end of a request gives the context node its link back and
// releases the temporary nodes. The converter's three result flags become the conversion state's
// list marks the same way for both.
#pragma once

#include <cstdint>

#include "EngineResult.h"
#include "WordId.h"

class CandidateBuilders;
class PredictionCore;
class TokenNode;
class WordLookup;
struct InputRecord;

// Room for three context words, at most two of which are filled.
inline constexpr int kConversionContextRoom = 3;

struct ConversionContextWords {
  WordId context[kConversionContextRoom] = {};
  uint16_t contextCount = 0;
  WordId nearest = 0;
  uint8_t nearestSlot = 0;
};

// One temporary node for the last converted character before the reading, a second one for the
// character before it when the prefix is longer; linked behind the context node. Their tokens are
// of the prefix kind of the input type (Japanese or not). 1; 16 (all released, nothing linked); a
// lookup's status.
EngineResult addPrefixContextNodes(WordLookup& words, uint32_t inputType, InputRecord* input,
                                   TokenNode* contextNode, TokenNode** first, TokenNode** second,
                                   uint16_t* nodeCount, uint16_t prefixLength);

// At most two context words back from the walk start: the first word token (the nearest, with its
// dictionary slot) and the word before it when the token between them is a context token. Each
// step back goes through the builders' findPreviousWord, which writes *dictionaryId; the walk stops
// at the first step that answers other than 1, with that answer (the words found stay).
EngineResult findConversionContextWords(CandidateBuilders& builders, PredictionCore& core,
                                        TokenNode* walkStart, uint8_t* dictionaryId,
                                        ConversionContextWords* found);

// The common end of a conversion request: the context node's next link as it was on entry, both
// temporary nodes released (and nulled) and Turkish casing off.
void endConversionRequest(TokenNode* contextNode, TokenNode* savedNext, TokenNode** prefixFirst,
                          TokenNode** prefixSecond);

// The converter's three result flags replace the list marks of the last conversion.
void storeResultFlags(uint16_t* flags, uint8_t first, uint8_t second, uint8_t third);
