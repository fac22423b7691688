// The builders' services as far as the suggestion sources stand. The word before a node, the
// completion of a secondary dictionary (its completions, the context predictions among them and
// the completions themselves), the next-word predictions with their n-gram classification, the
// phrase score of a CJK text and the text and stored case of a word come from the prediction
// core's own sources; the phrase search after a word goes to the set given at construction (the
// built-in set by default).
//
// The completion state (the per-dictionary word ranges and the user words of the last collection,
// with the typed text) lives here from collectLanguageCompletions to releaseCompletions, so one
// object serves one core at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/context/ContextStore.h"
#include "engine/core/CandidateBuilders.h"
#include "engine/core/PredictionCore.h"
#include "engine/dictionary/DictionaryManager.h"

struct ContextFilter;

class SourceBuilderServices : public CandidateBuilders {
 public:
  explicit SourceBuilderServices(CandidateBuilders& rest = builtInCandidateBuilders())
      : rest_(rest) {}
  SourceBuilderServices(const SourceBuilderServices&) = delete;
  SourceBuilderServices& operator=(const SourceBuilderServices&) = delete;

  EngineResult fillCandidateText(PredictionCore& core, SuggestionWord* word) override;
  // The language's words in the context caches with their counts, best first: in best-words
  // mode the caches' best words, else the words the args' completion filter (a ContextFilter,
  // null: none) lists. 1 also when none is found.
  EngineResult collectCacheCandidates(PredictionCore& core, const CacheCollectionArgs& args,
                                      uint8_t languageId, uint32_t mode, CacheCandidate* table,
                                      uint64_t capacity, uint64_t* count) override;
  // The context predictions after the two words, best first, at most 60 and at most capacity;
  // each entry's count is its rounded score. 1 also when none is found.
  EngineResult collectNextWordsIntoCacheTable(PredictionCore& core, WordId previous,
                                              WordId beforePrevious, CacheCandidate* table,
                                              uint64_t capacity, uint64_t* count) override;
  EngineResult searchFollowingWord(PredictionCore& core, const SuggestionPassRequest& request,
                                   RankedSuggestion* candidate) override {
    return rest_.searchFollowingWord(core, request, candidate);
  }
  // The text's usage count as a phrase of the language's converter (the sentence converter's
  // phraseScoreOfText).
  EngineResult phraseScoreOfText(PredictionCore& core, const char16_t* text, uint8_t languageId,
                                 double* score) override;

  // The first length units of text (at most a word's) in the word's stored case.
  EngineResult applyStoredCase(PredictionCore& core, WordId word, const char16_t* text,
                               uint64_t length, char16_t* out) override;
  // The context predictions after the two words, best first, at most 60 and at most the query's
  // capacity; 1 also when none is found.
  EngineResult collectNextWords(PredictionCore& core, const NextWordQuery& query, uint8_t unordered,
                                BestNList* best, NextWordPrediction* entries,
                                uint16_t* count) override;
  // The n-gram evidence for the record's word after its previous word (the n-gram key); the
  // record names no word before that one.
  EngineResult classifyByNgram(PredictionCore& core, const NextWordPrediction* entries,
                               uint64_t count, WordFrequencyRecord* record) override;
  // The nearest context word before the node (not the node itself): 1 with WordId 0 and no node
  // when there is none.
  EngineResult findWordBefore(PredictionCore& core, TokenNode* node, WordId* word,
                              TokenNode** found) override;
  // Replaces the completion state by the completions of the text for the secondary dictionary
  // (that dictionary, English and the user's words): 79 without a dictionary manager, else the
  // manager's result.
  EngineResult collectLanguageCompletions(PredictionCore& core,
                                          const SecondaryCompletion& completion) override;
  // The context predictions among the collected completions, into the working candidates.
  EngineResult addContextPredictions(PredictionCore& core, WordId previous, WordId beforePrevious,
                                     uint16_t wanted, uint16_t* filled) override;
  // The collected completions of the language (in dictionary order), then the user's, into the
  // working candidates after the ones there, each word once.
  EngineResult addDictionaryCompletions(PredictionCore& core, uint8_t language, uint16_t wanted,
                                        uint16_t* filled) override;
  void releaseCompletions(PredictionCore& core) override;

 private:
  ContextFilter completionFilter() const;

  CandidateBuilders& rest_;
  std::u16string typed_;
  RangeLists lists_;
  WordIdRangeTable ranges_;        // lists_ as the context caches take them
  std::vector<uint32_t> userIds_;  // ascending
};
