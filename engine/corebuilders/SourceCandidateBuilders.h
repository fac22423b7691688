// The candidate builders as far as the suggestion sources stand: the input type is the prediction
// core's, the context-word helpers and the token-kind sets those of ContextWords, the services
// those of SourceBuilderServices; every builder family, and every service the sources do not give,
// is handed to the set given at construction (the built-in set by default).
#pragma once

#include "engine/corebuilders/SourceBuilderServices.h"

class SourceCandidateBuilders : public SourceBuilderServices {
 public:
  explicit SourceCandidateBuilders(CandidateBuilders& families = builtInCandidateBuilders())
      : SourceBuilderServices(families), families_(families) {}
  SourceCandidateBuilders(const SourceCandidateBuilders&) = delete;
  SourceCandidateBuilders& operator=(const SourceCandidateBuilders&) = delete;

  uint32_t inputType(PredictionCore& core) override;
  // Walking back from no node finds nothing: 1 with WordId 0 and no node, as from a list start.
  EngineResult findPreviousWord(PredictionCore& core, TokenNode* node, WordId* word, uint8_t* id,
                                TokenNode** found) override;
  EngineResult findContextLanguage(PredictionCore& core, TokenNode* node, uint8_t* id) override;
  bool isContextToken(const Token* token, bool strict) override;
  bool isWordTokenKind(uint8_t kind, bool strict) override;

  EngineResult generateSuggestions(PredictionCore& core, const BuildContext& context) override {
    return families_.generateSuggestions(core, context);
  }
  EngineResult buildNaviWordCandidates(PredictionCore& core, const BuildContext& context) override {
    return families_.buildNaviWordCandidates(core, context);
  }
  EngineResult buildJapaneseConversion(PredictionCore& core, const BuildContext& context) override {
    return families_.buildJapaneseConversion(core, context);
  }
  EngineResult buildCjkConversion(PredictionCore& core, const BuildContext& context) override {
    return families_.buildCjkConversion(core, context);
  }
  EngineResult decodeTrace(PredictionCore& core, const BuildContext& context) override {
    return families_.decodeTrace(core, context);
  }
  EngineResult transliterateCandidates(PredictionCore& core, CandidateRequest* request) override {
    return families_.transliterateCandidates(core, request);
  }
  EngineResult convertSentenceLattice(PredictionCore& core, InputRecord* input,
                                      SentenceCandidateList* sentences) override {
    return families_.convertSentenceLattice(core, input, sentences);
  }
  EngineResult reconvertSentence(PredictionCore& core, InputRecord* input) override {
    return families_.reconvertSentence(core, input);
  }
  EngineResult resetSegmentation(PredictionCore& core, InputRecord* input, uint32_t hold) override {
    return families_.resetSegmentation(core, input, hold);
  }
  void resetPaging(PredictionCore& core) override { families_.resetPaging(core); }
  int64_t pageCounter(PredictionCore& core) override { return families_.pageCounter(core); }
  EngineResult buildWordContextSuggestions(PredictionCore& core, const BuildContext& context,
                                           const char16_t* text) override {
    return families_.buildWordContextSuggestions(core, context, text);
  }
  EngineResult buildWordSuggestionList(PredictionCore& core, const BuildContext& context,
                                       KeySuggestionRequest* request) override {
    return families_.buildWordSuggestionList(core, context, request);
  }
  EngineResult prepareInputKeys(PredictionCore& core, InputRecord* input,
                                uint32_t inputType) override {
    return families_.prepareInputKeys(core, input, inputType);
  }

 private:
  CandidateBuilders& families_;
};
