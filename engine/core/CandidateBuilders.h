// The candidate builders and context-word helpers the prediction core's build request, learning
// and word operations hand their work to. The core decides which builder runs and with what; the
// builders (alphabetic and Hangul suggestions, navigation words, Chinese and Japanese conversion,
// the sentence lattice, the trace decoder) fill the request's output list.
//
// pendingCandidateBuilders() is the built-in set until the builders stand: it builds nothing and
// finds no context word (3), reads the input type from the core's CJK bridge (1 without one) and
// answers the token-kind sets themselves.
#pragma once

#include <cstdint>

#include "EngineResult.h"
#include "WordId.h"
#include "engine/core/CandidateRequest.h"
#include "input/session/SessionRecords.h"

class PredictionCore;
class Token;
class TokenNode;

// What one build call hands the builder it chose: the two context words (nodes and WordIds; null
// and 0 when absent), the node of the word being typed (null when none), the context language
// and the WordId of the word after the cursor.
struct BuildContext {
  TokenNode* earlier = nullptr;
  WordId earlierId = 0;
  TokenNode* previous = nullptr;
  WordId previousId = 0;
  TokenNode* current = nullptr;
  uint8_t contextLanguage = 0;
  WordId following = 0;
  uint8_t option = 0;  // the core's suggestion option
  CandidateRequest* request = nullptr;
  InputRecord* input = nullptr;
};

class CandidateBuilders {
 public:
  virtual ~CandidateBuilders() = default;

  virtual uint32_t inputType(PredictionCore& core) = 0;

  // Context-word helpers. findPreviousWord walks back from node to the nearest context word: its
  // WordId, dictionary id and node; 3 when there is none.
  virtual EngineResult findPreviousWord(PredictionCore& core, TokenNode* node, WordId* word,
                                        uint8_t* id, TokenNode** found) = 0;
  // The language of the text before node; 3 (id 0) when none is known.
  virtual EngineResult findContextLanguage(PredictionCore& core, TokenNode* node, uint8_t* id) = 0;
  // Kinds 1 and 3 to 10 (3, 5 and 6 not when strict); false for null.
  virtual bool isContextToken(const Token* token, bool strict);
  // Kinds 1, 4, 8, 9 and 10, and 3, 5 and 6 unless strict.
  virtual bool isWordTokenKind(uint8_t kind, bool strict);

  // The builder families.
  virtual EngineResult generateSuggestions(PredictionCore& core, const BuildContext& context) = 0;
  virtual EngineResult buildNaviWordCandidates(PredictionCore& core,
                                               const BuildContext& context) = 0;
  virtual EngineResult buildJapaneseConversion(PredictionCore& core,
                                               const BuildContext& context) = 0;
  virtual EngineResult buildCjkConversion(PredictionCore& core, const BuildContext& context) = 0;
  // Decodes the request's trace into its output list.
  virtual EngineResult decodeTrace(PredictionCore& core, const BuildContext& context) = 0;
  virtual EngineResult transliterateCandidates(PredictionCore& core, CandidateRequest* request) = 0;

  // Conversion-path steps: the whole-sentence lattice into sentences, the typed keys converted
  // again into the input record's sentence list, the segmentation reset and the paging state.
  virtual EngineResult convertSentenceLattice(PredictionCore& core, InputRecord* input,
                                              SentenceCandidateList* sentences) = 0;
  virtual EngineResult reconvertSentence(PredictionCore& core, InputRecord* input) = 0;
  virtual EngineResult resetSegmentation(PredictionCore& core, InputRecord* input,
                                         uint32_t hold) = 0;
  virtual void resetPaging(PredictionCore& core) = 0;
  // The builders' page counter after a build.
  virtual int64_t pageCounter(PredictionCore& core) = 0;

  // Suggestions for a word already in the text, and for a word given by its token chain.
  virtual EngineResult buildWordContextSuggestions(PredictionCore& core,
                                                   const BuildContext& context,
                                                   const char16_t* text) = 0;
  virtual EngineResult buildWordSuggestionList(PredictionCore& core, const BuildContext& context,
                                               KeySuggestionRequest* request) = 0;
  // Normalises the typed keys of the input record for the input type.
  virtual EngineResult prepareInputKeys(PredictionCore& core, InputRecord* input,
                                        uint32_t inputType) = 0;
};

CandidateBuilders& pendingCandidateBuilders();
