// CorrectionLists: the correction and context lists of the candidate tables scored against the
// typed text and merged into a candidate array, and the rule forms that tell two written forms of
// one word apart from two words. A typed text and a candidate "share a form" when one of their
// non-empty rule forms (the locale record's rules applied to the text) is equal.
//
// The lists read the tables, the request state, the candidate settings and the autocorrect list of
// the core that owns them, and ask it (CorrectionListSources) for the services of its candidate
// builders and for the objects attached to it at the moment.
//
// Single-threaded: every call arrives under the engine's command lock.
#pragma once

#include <cstdint>

#include "EngineResult.h"
#include "WideString.h"
#include "WordId.h"

class AutoCorrectList;
class DictionaryBase;
class DictionarySetManager;
class EditDistanceMatrix;
class LanguageTables;
class LocaleRegistry;
class WordLookup;
struct CacheCandidate;
struct CacheCollectionArgs;
struct CandidateRequestState;
struct CandidateSettings;
struct CandidateTables;
struct CorrectionFill;
struct CorrectionMergeRequest;
struct CorrectionTotals;
struct RankedListNode;
struct RankedSuggestion;
struct SuggestionWord;

// The objects attached to the owner as they are at a call.
struct CorrectionSettings {
  LocaleRegistry* localeRegistry = nullptr;  // null: no rule forms and no typed tails
  DictionarySetManager* dictionarySets = nullptr;
  EditDistanceMatrix* editDistance = nullptr;
};

// What the lists ask of their owner at each call.
class CorrectionListSources {
 public:
  virtual CorrectionSettings correctionSettings() = 0;
  // The candidate builders' services: a word's text from its WordId, its stored case, the cache
  // words of a language and the words predicted after the two previous ones.
  virtual EngineResult fillCandidateText(SuggestionWord* word) = 0;
  virtual EngineResult applyStoredCase(WordId word, const char16_t* text, uint64_t length,
                                       char16_t* out) = 0;
  virtual EngineResult collectCacheCandidates(const CacheCollectionArgs& args, uint8_t languageId,
                                              uint32_t mode, CacheCandidate* table,
                                              uint64_t capacity, uint64_t* count) = 0;
  virtual EngineResult collectNextWordsIntoCacheTable(WordId previous, WordId beforePrevious,
                                                      CacheCandidate* table, uint64_t capacity,
                                                      uint64_t* count) = 0;

 protected:
  ~CorrectionListSources() = default;
};

class CorrectionLists {
 public:
  // Every reference belongs to the core that owns this object and outlives it.
  CorrectionLists(WordLookup& words, LanguageTables& languages, CandidateTables& tables,
                  const CandidateRequestState& requests, const CandidateSettings& settings,
                  AutoCorrectList& autoCorrect, CorrectionListSources& sources)
      : words_(words),
        languages_(languages),
        tables_(tables),
        requests_(requests),
        candidateSettings_(settings),
        autoCorrect_(autoCorrect),
        sources_(sources) {}
  CorrectionLists(const CorrectionLists&) = delete;
  CorrectionLists& operator=(const CorrectionLists&) = delete;

  // The rule forms of the text into the two form strings; 1 (forms unchanged without a locale
  // record); 13 a null text or dictionary, or a text longer than a word.
  EngineResult transformText(const char16_t* text, uint64_t length, DictionaryBase* dictionary);
  // The rule forms of the text in the current language; the out texts stay the lists'.
  EngineResult correctionTextsFor(const char16_t* text, uint64_t length, const char16_t** first,
                                  const char16_t** second);
  // Classifies the pair's edit into *kind (2 when both share a form and the model's kind-2
  // probability beats the score); the result of the candidate's transform.
  EngineResult checkCorrectionPair(const char16_t* typed, uint64_t typedLength,
                                   const char16_t* candidate, uint64_t candidateLength,
                                   int32_t* kind, double* value);
  // Counts the kind of an accepted correction within the matrix tolerance.
  EngineResult learnCorrectionKind(const WideString& typed, const WideString& accepted, uint8_t id);
  EngineResult mergeCorrectionLists(const CorrectionMergeRequest& request, uint8_t* exactWord);
  // Appends list words to the candidates from *count up to the limit; a word already among the
  // candidates only passes its cost on.
  EngineResult fillFromCorrectionLists(const CorrectionFill& fill, RankedSuggestion** candidates,
                                       uint16_t* count);
  const WideString& ruleForm(int which) const { return ruleForms_[which != 0 ? 1 : 0]; }
  // 1: a typed word with associations is not an exact word.
  void setAssociationLookup(uint8_t value) { associationLookup_ = value; }

 private:
  EngineResult transform(const char16_t* text, uint64_t length, DictionaryBase* dictionary,
                         const LocaleRegistry* registry);
  EngineResult transformTyped(const char16_t* text, uint64_t length, DictionaryBase* dictionary,
                              const LocaleRegistry* registry);
  bool sharesTypedForm(EngineResult transformed) const;
  EngineResult isTypedWord(const CorrectionMergeRequest& request, RankedListNode* node,
                           bool* typedWord, bool* removed, uint8_t* exact);
  EngineResult markExactWords(const CorrectionMergeRequest& request, uint32_t languageOption,
                              uint8_t* exact, WordId* typedWord);
  bool skipsCacheLanguage(const CorrectionMergeRequest& request, const CorrectionSettings& settings,
                          uint8_t id);
  EngineResult addShortInputCacheWords(const CorrectionMergeRequest& request,
                                       const CorrectionSettings& settings, WordId typedWord);
  EngineResult scoreCorrectionNodes(const CorrectionMergeRequest& request,
                                    DictionaryBase* dictionary, const LocaleRegistry* registry,
                                    CorrectionTotals* totals);
  void scoreContextNodes(const EditDistanceMatrix* editDistance, CorrectionTotals* totals);
  EngineResult liftPredictedWords(const CorrectionMergeRequest& request, uint64_t largestCount);
  void combineScores(const CorrectionTotals& totals, int32_t promotionMode);
  bool tailUnitAppends(const LocaleRegistry* registry, WordId word, char16_t unit);
  void markCorrectionCandidate(const CorrectionFill& fill, const LocaleRegistry* registry,
                               const RankedListNode& node, SuggestionWord& word);

  WordLookup& words_;
  LanguageTables& languages_;
  CandidateTables& tables_;
  const CandidateRequestState& requests_;
  // languageOptionValue non-zero: the typed word is never an exact word; the typed-word
  // parameters' promotion mode: how context words rise (0 by the average, 1 and 2 the best score).
  const CandidateSettings& candidateSettings_;
  AutoCorrectList& autoCorrect_;
  CorrectionListSources& sources_;
  WideString ruleForms_[2];   // of the last transformed text
  WideString typedForms_[2];  // of the typed text
  uint8_t associationLookup_ = 0;
};
