// The per-request values of the Japanese conversion builder: what one build call was given, the
// page arithmetic, the context words before the cursor and the running status. They live from the
// entry of KanaCandidateBuilder::buildKanaCandidates to its common end and never outlast the
// request.
#pragma once

#include <cstdint>
#include <string>

#include "EngineResult.h"
#include "WordId.h"
#include "engine/candidates/ConversionContext.h"

class TokenNode;
struct CandidateRequest;
struct InputRecord;

struct KanaBuildRequest {
  TokenNode* olderContext = nullptr;  // the word before the previous one
  TokenNode* contextNode = nullptr;   // the word before the cursor
  TokenNode* keyed = nullptr;         // the part of the current word before the cursor, or null
  InputRecord* input = nullptr;
  CandidateRequest* request = nullptr;
  uint8_t dictionaryId = 0;
  uint8_t autoText = 0;
  uint32_t inputType = 0;  // 256 or 512; the service's 1024 counts as 512

  // The converted prefix's temporary nodes, where the context walk starts and the link the
  // context node had on entry.
  TokenNode* prefixFirst = nullptr;
  TokenNode* prefixSecond = nullptr;
  TokenNode* walkStart = nullptr;
  TokenNode* savedNext = nullptr;
  bool linksTaken = false;  // the clean-up gives the context node its link back

  uint16_t pageSize = 0;
  uint16_t wordLimit = 0;
  int16_t naviCount = 0;
  uint16_t remaining = 0;
  uint16_t conversionTarget = 0;
  uint64_t added = 0;

  WordId context[kConversionContextRoom] = {};
  uint16_t contextCount = 0;
  uint8_t firstSlot = 0;

  bool phraseAllowed = true;
  bool emptyReading = false;
  bool contextPredicted = false;
  bool tooManySegments = false;
  bool singleReadingCheck = false;
  uint64_t readingLength = 0;
  // The converter's result flags 0x01, 0x02 and 0x04.
  uint8_t flag1 = 0;
  uint8_t flag2 = 0;
  uint8_t flag4 = 0;

  int32_t deliveryKind = 1;
  uint8_t lengthStamp = 0;
  // Kana input whose kana reading ends before the keys do (the syllable split stops at a key it
  // cannot read: an ASCII symbol, a Latin letter): the units of the reading, whose keys alone the
  // converter's words stand for; 0 when the reading covers the keys.
  uint64_t shortReading = 0;
  // The reading holds a mark, which the lattice keeps in place as a word of its own.
  bool marked = false;
  // The text of the user's own conversion of the whole reading that the lattice's costs cannot
  // carry (no path of its words spells it), which leads the page; empty: none.
  std::u16string userLead;
  WordId kanaReadingWordId = 0;
  WordId displayReadingWordId = 0;

  EngineResult status = kResultSuccess;
};

// The room a page leaves the conversions after the navigation words: remaining is the page size
// less the navigation count (0 when the navigation words alone fill or pass the page), the
// conversion target three quarters of it, at least 2. Without word costs the primary list alone
// fills the conversion target before the secondary list joins it; with them, the lists in the
// lattice's order take it as they stand, and it only says where the relative dates go.
struct KanaPageRoom {
  uint16_t remaining = 0;
  uint16_t conversionTarget = 0;
};
KanaPageRoom kanaPageRoom(uint16_t pageSize, int16_t naviCount);
