// The per-request values of the Chinese conversion builder: what one build call was given, the
// context words it found before the cursor, and the page it is filling. They live from the entry
// of ChineseCandidateBuilder::buildChineseCandidates to its common end and never outlast the
// request.
#pragma once

#include <cstdint>

#include "EngineResult.h"
#include "WordId.h"
#include "engine/candidates/ConversionContext.h"
#include "engine/dictionary/WordCandidate.h"

class TokenNode;
struct CandidateRequest;
struct InputRecord;

struct ChineseBuildRequest {
  TokenNode* beforeContext = nullptr;  // the node before the context word
  TokenNode* contextNode = nullptr;    // the nearest context word's node
  TokenNode* current = nullptr;        // the current word's node (only its kind is read)
  InputRecord* input = nullptr;
  uint8_t dictionaryId = 0;
  CandidateRequest* request = nullptr;

  // The converted prefix's temporary nodes and where the context walk starts.
  TokenNode* prefixFirst = nullptr;
  TokenNode* prefixSecond = nullptr;
  TokenNode* walkStart = nullptr;
  TokenNode* savedNext = nullptr;

  WordId context[kConversionContextRoom] = {};
  uint16_t contextCount = 0;
  WordId nearest = 0;
  uint8_t nearestSlot = 0;

  uint16_t pageSize = 0;
  uint16_t selectionLimit = 0;  // one less once a segmentation candidate is delivered
  uint16_t room = 0;
  uint16_t delivered = 0;
  uint16_t firstCount = 0;    // 1 when the page starts with the segmentation candidate
  bool continuation = false;  // later collections add to the page already recorded
  int32_t kind = 1;
  uint8_t inputLength = 0;

  bool emptyReading = false;
  bool predictionLists = false;  // the conversion lists hold next-word predictions
  // The converter's result flags 0x01, 0x04 and 0x02.
  uint8_t firstFlag = 0;
  uint8_t secondFlag = 0;
  uint8_t thirdFlag = 0;

  EngineResult result = kResultSuccess;
};

// The three orders of the conversion lists: by score (first, then second, higher first); by
// components (fewer first, then the component WordIds in turn, the larger first; two marked
// candidates are equal); by first component (the larger first, only between candidates that have
// one). Stable: equal candidates keep their order.
enum class ChineseListOrder { kScore, kComponents, kFirstComponent };
void orderChineseList(WordCandidateList* list, ChineseListOrder order);
