// The candidate builders and context-word helpers the prediction core's build request, learning,
// word operations, set-up and ranking hand their work to. The core decides which builder runs and
// with what; the builders (alphabetic and Hangul suggestions, navigation words, Chinese and
// Japanese conversion, the sentence lattice, the trace decoder) fill the request's output list,
// and their services fill a word's text from its WordId, collect cache and next-word candidates,
// search a phrase candidate's following word and give the stored case of a word.
//
// Every operation has a built-in answer, the one of a core without builders: it builds nothing
// (1), finds nothing (3, nothing filled), reads the input type from the core's CJK bridge (1
// without one) and answers the token-kind sets itself. builtInCandidateBuilders() is that set; a
// builder set overrides what it builds.
#pragma once

#include <cstdint>

#include "EngineResult.h"
#include "WordId.h"
#include "engine/core/CandidateRequest.h"
#include "input/session/SessionRecords.h"

class PredictionCore;
class Token;
class TokenNode;

struct BestNList;
struct RankedSuggestion;
struct SuggestionWord;

// The fields of the suggestion pass's request that the core's array operations read.
struct SuggestionPassRequest {
  TokenNode* contextNode = nullptr;
  uint8_t firstOption = 0;
  uint8_t secondOption = 0;
  uint8_t phraseCompletion = 0;  // 1: phrase candidates look for their following word
  TokenNode* typedToken = nullptr;
};

// One record of the cache-candidate table.
struct CacheCandidate {
  uint32_t wordId;
  uint32_t count;
};

// One prediction of the next word: its WordId, a value of the collection, its score, a second
// score and its text (not owned).
struct NextWordPrediction {
  uint32_t wordId;
  int32_t value;
  double score;
  double secondScore;
  const char16_t* text;
  uint64_t spare;
};
static_assert(sizeof(NextWordPrediction) == 40);

// What the following-word collection is asked: the two previous words, a third context value,
// the context and output records of the caller, an option and the most entries to fill.
struct NextWordQuery {
  WordId previous = 0;
  WordId beforePrevious = 0;
  uint32_t third = 0;
  const void* context = nullptr;
  void* output = nullptr;
  uint32_t option = 0;
  uint32_t capacity = 0;
};

// A word whose frequency the correction and trace decoding ask for, with the class the answer
// writes: 1 predicted by the context, 2 frequent, 3 ordinary, 4 rare.
struct WordFrequencyRecord {
  uint32_t wordId = 0;
  float score = 0.0f;
  uint32_t count = 0;
  uint32_t ngramKey = 0;
  uint8_t reserved[8] = {};
  uint32_t wordClass = 0;
};

// The text, context and list of a completion in a secondary dictionary.
struct SecondaryCompletion {
  const char16_t* text = nullptr;
  uint64_t length = 0;
  uint8_t languageId = 0;  // the secondary dictionary's id
  uint8_t lineBreak = 0;   // the previous token is a line break
};

// The arguments of a cache collection that the suggestion pass hands through the core.
struct CacheCollectionArgs {
  const char16_t* text = nullptr;
  uint64_t length = 0;
  uint8_t firstOption = 0;
  uint8_t secondOption = 0;
  uint16_t limit = 0;
  const void* context = nullptr;
  void* output = nullptr;
};

// Collection modes of collectCacheCandidates.
inline constexpr uint32_t kCollectCacheWords = 0;
inline constexpr uint32_t kCollectBestWords = 1;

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

// What the Chinese builder asks of the next-word top-up: the walk node, the context words and
// their count, the wanted count, the language and the nearest word's dictionary slot, the page
// index, whether the collection adds to the page already recorded and whether the conversion
// lists held next-word predictions.
struct NextWordFill {
  TokenNode* node = nullptr;
  const WordId* context = nullptr;
  uint16_t contextCount = 0;
  uint16_t capacity = 0;
  uint16_t wanted = 0;
  uint8_t dictionaryId = 0;
  uint8_t slot = 0;
  uint16_t pageIndex = 0;
  uint8_t continuation = 0;
  uint8_t fromPredictionLists = 0;
};

class CandidateBuilders {
 public:
  virtual ~CandidateBuilders() = default;

  virtual uint32_t inputType(PredictionCore& core);

  // Context-word helpers. findPreviousWord walks back from node to the nearest context word: its
  // WordId, dictionary id (id may be null) and node; 3 when there is none.
  virtual EngineResult findPreviousWord(PredictionCore& core, TokenNode* node, WordId* word,
                                        uint8_t* id, TokenNode** found);
  // The language of the text before node; 3 (id 0) when none is known.
  virtual EngineResult findContextLanguage(PredictionCore& core, TokenNode* node, uint8_t* id);
  // Kinds 1 and 3 to 10 (3, 5 and 6 not when strict); false for null.
  virtual bool isContextToken(const Token* token, bool strict);
  // Kinds 1, 4, 8, 9 and 10, and 3, 5 and 6 unless strict.
  virtual bool isWordTokenKind(uint8_t kind, bool strict);

  // The builder families.
  virtual EngineResult generateSuggestions(PredictionCore&, const BuildContext&) {
    return kResultSuccess;
  }
  virtual EngineResult buildNaviWordCandidates(PredictionCore&, const BuildContext&) {
    return kResultSuccess;
  }
  virtual EngineResult buildJapaneseConversion(PredictionCore&, const BuildContext&) {
    return kResultSuccess;
  }
  virtual EngineResult buildCjkConversion(PredictionCore&, const BuildContext&) {
    return kResultSuccess;
  }
  // Decodes the request's trace into its output list: the prediction core's own trace decoder.
  virtual EngineResult decodeTrace(PredictionCore& core, const BuildContext& context);
  virtual EngineResult transliterateCandidates(PredictionCore&, CandidateRequest*) {
    return kResultSuccess;
  }

  // Conversion-path steps: the whole-sentence lattice into sentences, the typed keys converted
  // again into the input record's sentence list, the segmentation reset and the paging state.
  virtual EngineResult convertSentenceLattice(PredictionCore&, InputRecord*,
                                              SentenceCandidateList*) {
    return kResultSuccess;
  }
  virtual EngineResult reconvertSentence(PredictionCore&, InputRecord*) { return kResultSuccess; }
  // A reading converted into one segmented sentence (PredictionCore::convertReadingToSentence);
  // without a sentence converter 18.
  virtual EngineResult convertReadingToSentence(PredictionCore&, InputRecord*, const char16_t*,
                                                char16_t*, uint8_t /*apply*/) {
    return kResultMissingObject;
  }
  virtual EngineResult resetSegmentation(PredictionCore&, InputRecord*, uint32_t /*hold*/) {
    return kResultSuccess;
  }
  virtual void resetPaging(PredictionCore&) {}
  // The builders' page counter after a build.
  virtual int64_t pageCounter(PredictionCore&) { return -1; }

  // Suggestions for a word already in the text, and for a word given by its token chain.
  virtual EngineResult buildWordContextSuggestions(PredictionCore&, const BuildContext&,
                                                   const char16_t* /*text*/) {
    return kResultSuccess;
  }
  virtual EngineResult buildWordSuggestionList(PredictionCore&, const BuildContext&,
                                               KeySuggestionRequest*) {
    return kResultSuccess;
  }
  // Normalises the typed keys of the input record for the input type.
  virtual EngineResult prepareInputKeys(PredictionCore&, InputRecord*, uint32_t /*inputType*/) {
    return kResultSuccess;
  }

  // Services of the core's set-up and ranking.
  // Text, text length and attribute byte of the word from its WordId.
  virtual EngineResult fillCandidateText(PredictionCore&, SuggestionWord*) {
    return kResultNotFound;
  }
  // Fills at most capacity records of the table for the language; *count the number filled.
  virtual EngineResult collectCacheCandidates(PredictionCore&, const CacheCollectionArgs&,
                                              uint8_t /*languageId*/, uint32_t /*mode*/,
                                              CacheCandidate*, uint64_t /*capacity*/,
                                              uint64_t* count) {
    if (count != nullptr) *count = 0;
    return kResultNotFound;
  }
  // The words predicted after the two previous words, best first.
  virtual EngineResult collectNextWordsIntoCacheTable(PredictionCore&, WordId /*previous*/,
                                                      WordId /*beforePrevious*/, CacheCandidate*,
                                                      uint64_t /*capacity*/, uint64_t* count) {
    if (count != nullptr) *count = 0;
    return kResultNotFound;
  }
  virtual EngineResult searchFollowingWord(PredictionCore&, const SuggestionPassRequest&,
                                           RankedSuggestion*) {
    return kResultNotFound;
  }
  // The word's text in its stored mixed case, into out (255 units).
  virtual EngineResult applyStoredCase(PredictionCore&, WordId, const char16_t* /*text*/,
                                       uint64_t /*length*/, char16_t* /*out*/) {
    return kResultNotFound;
  }
  // The words the context predicts next, at most query.capacity of them, into entries; ordered
  // by score unless unordered is set.
  virtual EngineResult collectNextWords(PredictionCore&, const NextWordQuery&,
                                        uint8_t /*unordered*/, BestNList*, NextWordPrediction*,
                                        uint16_t* count) {
    *count = 0;
    return kResultNotFound;
  }
  // The class of a word that has an n-gram key (its previous word), written into the record;
  // entries are the context's predictions sorted by WordId.
  virtual EngineResult classifyByNgram(PredictionCore&, const NextWordPrediction* /*entries*/,
                                       uint64_t /*count*/, WordFrequencyRecord*) {
    return kResultNotFound;
  }
  // The nearest context word before node (not node itself) and its node.
  virtual EngineResult findWordBefore(PredictionCore&, TokenNode*, WordId* word,
                                      TokenNode** found) {
    *word = 0;
    *found = nullptr;
    return kResultNotFound;
  }
  // The score of a CJK text as a phrase of the converters of the language.
  virtual EngineResult phraseScoreOfText(PredictionCore&, const char16_t* /*text*/,
                                         uint8_t /*languageId*/, double* score) {
    *score = 0.0;
    return kResultNotFound;
  }
  // Prepares the secondary dictionary's completion state when it is not set up and collects the
  // completions of the text into it.
  virtual EngineResult collectLanguageCompletions(PredictionCore&, const SecondaryCompletion&) {
    return kResultNotFound;
  }
  // Fill the working candidates from *filled up to wanted: context predictions after the two
  // previous words, and completions collected for the language.
  virtual EngineResult addContextPredictions(PredictionCore&, WordId, WordId, uint16_t, uint16_t*) {
    return kResultNotFound;
  }
  virtual EngineResult addDictionaryCompletions(PredictionCore&, uint8_t, uint16_t, uint16_t*) {
    return kResultNotFound;
  }
  virtual void releaseCompletions(PredictionCore&) {}
  // Next-word candidates into the core's working candidates; *count the number put.
  virtual EngineResult addNextWordCandidates(PredictionCore&, const NextWordFill&,
                                             uint16_t* count) {
    *count = 0;
    return kResultSuccess;
  }
  // Word predictions for one typed Pinyin letter into the request's list; the Chinese builder does
  // not use the answer.
  virtual EngineResult addLetterPredictions(PredictionCore&, InputRecord*, uint8_t /*spellToken*/,
                                            uint8_t /*dictionaryId*/, CandidateRequest*) {
    return kResultFalse;
  }
};

// The built-in answers: a core without builders.
CandidateBuilders& builtInCandidateBuilders();
// Makes the builder set that a new prediction core owns, or null when memory runs out. A program
// installs its maker once, before it creates an engine; without one a core answers with the
// built-in set. Each core owns its own set, so no two engines share a builder's working state.
using CandidateBuildersMaker = CandidateBuilders* (*)();
void installCandidateBuildersMaker(CandidateBuildersMaker maker);
CandidateBuildersMaker candidateBuildersMaker();
