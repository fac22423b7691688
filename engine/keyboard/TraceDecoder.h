// TraceDecoder: one continuous finger trace over the keyboard (swipe input) into ranked words.
//
// A decode analyses the trace's shape (TraceShape), gathers candidate words from the dictionary
// by where the trace starts (word-start index, user words, CJK phrases, words after elided
// prefixes), aligns each word's key path with the trace's anchors by dynamic time warping
// (DtwMatrix; lower cost is better), ranks the matches by group and by their cost relative to
// the best, and appends the best to the request's output list. In an alphabetic dictionary the
// words the context does not predict form one group, ordered by their relative cost with their
// count weighed in (more so the looser the best match fits) and, for a whole-trace word, how much
// shorter its key path is than the trace, across the three levels.
//
// Three modes: whole trace (every candidate spans the trace), first-then-rest and
// first-two-then-rest (the first candidates span the trace, the rest may cover only its start).
// Matches are kept in two passes (0: whole trace, 1: part of it) and three levels by relative
// cost: below 0.1, up to 0.31 (0.21 for a two-anchor trace on one key row), up to 0.51.
//
// Costs compare against fixed thresholds (0.1, 0.21, 0.31, 0.51, 1.001), so these sources are
// built without floating-point contraction: a fused multiply-add would move a word across a
// threshold on one processor and not on another.
//
// The engine core creates one decoder, attaches it once and decodes under the engine lock; the
// decoder has no lock of its own. Every decode starts and ends with the request state reset.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "DtwMatrix.h"
#include "EngineResult.h"
#include "KeyboardGeometry.h"
#include "TraceServices.h"
#include "TraceShape.h"

// One run of letters on one key of a word's key path.
struct KeyPathEntry {
  const KeyRect* key;
  int32_t letterIndex;  // the first letter of the run
  float coreLength;     // path length over the entries that are not optional
  float fullLength;     // path length over all entries
  uint8_t breakFlag;    // the entry may end a partial word
  uint8_t optional;     // a punctuation letter on its key: may be skipped
  uint8_t cached;
  float cachedScore;  // the alignment score of the word cut after this entry
};

struct OptionalLetterMark {
  int32_t reducedIndex;
  float bestLocalCost;
};

struct ScoredText {
  std::u16string text;
  float score;
};

// The ordering of matches within a ranked set.
struct TraceMatchOrder {
  bool operator()(const TraceMatch& a, const TraceMatch& b) const;
};

class TraceDecoder {
 public:
  static constexpr uint64_t kPathReserve = 255;
  static constexpr uint64_t kMatchReserve = 100;
  static constexpr uint32_t kPredictionCapacity = 600;
  static constexpr uint32_t kPredictionLimit = 60;
  static constexpr float kDefaultTolerance = 3.0f;
  static constexpr int32_t kDefaultBand = 5;
  static constexpr float kKoreanTolerance = 1.001f;
  static constexpr int32_t kKoreanBand = 3;

  TraceDecoder();
  virtual ~TraceDecoder();
  TraceDecoder(const TraceDecoder&) = delete;
  TraceDecoder& operator=(const TraceDecoder&) = delete;

  // Stores the four pointers and gives the geometry to the trace shape; 1.
  EngineResult attach(KeyboardGeometry* geometry, TraceDictionaries* dictionaries,
                      TracePredictor* predictor, TraceLocales* locales);
  // The tokens are the prediction core's, handed back to it unchanged: beforePrevious is kept
  // for the call only, context (the token before the cursor) decides the sentence start.
  EngineResult decode(const void* beforePreviousToken, const void* contextToken, WordId previous,
                      WordId beforePrevious, uint8_t dictionaryId, const TraceInput* input);
  void resetRequest();
  EngineResult status() const { return status_; }

  // The steps of a decode, public for tests.
  EngineResult runSearch();
  EngineResult evaluateWord(WordId id, const char16_t* text, TraceLexicon* dictionary,
                            uint32_t phraseFlag, int32_t trieIndex, WordId prefixId);
  EngineResult buildWordPath(const char16_t* text, uint64_t length, TraceLexicon* dictionary,
                             bool* accepted);
  EngineResult buildWordPathWithBreaks(const char16_t* text, uint64_t length,
                                       TraceLexicon* dictionary, bool* matched, bool* complete,
                                       bool* partial, std::vector<int32_t>* breakPoints);
  EngineResult buildShortPath(const char16_t* text, uint64_t length, TraceLexicon* dictionary);
  // Aligns the scored path (mode 0 whole word, 1 against a prefix of the trace). In mode 1
  // bestColumn gets the anchor at which the word ends best, -1 when no total of the last row
  // lies below the border value.
  EngineResult scoreWord(float* score, TraceLexicon* dictionary, int mode, int32_t* bestColumn);

  TraceShape& shape() { return shape_; }
  DtwMatrix& matrix() { return matrix_; }
  std::vector<KeyPathEntry>& scoredPath() { return scoredPath_; }
  std::vector<KeyPathEntry>& letterPath() { return letterPath_; }
  const std::vector<KeyPathEntry>& reducedPath() const { return reducedPath_; }
  std::u16string& currentWord() { return currentWord_; }
  const std::vector<TraceMatch>& passMatches(int pass) const { return passes_[pass]; }
  const std::set<TraceMatch, TraceMatchOrder>& rankedSet(int pass, int level) const {
    return ranked_[pass][level];
  }
  // For tests that drive the ranking and scoring without a decode.
  void setTolerance(float tolerance, int32_t band) {
    tolerance_ = tolerance;
    band_ = band;
  }
  void setKorean(bool korean) { korean_ = korean ? 1 : 0; }
  float tolerance() const { return tolerance_; }
  int32_t band() const { return band_; }
  // Stores a scored word in a pass with the length of the key path it was scored on; a score
  // above the tolerance is dropped.
  EngineResult storeMatch(int pass, WordId id, WordId prefixId, uint32_t phraseFlag,
                          int32_t trieIndex, float rawScore, float pathLength,
                          const char16_t* text);
  void setModeFlags(bool whole, bool firstThenRest, bool firstTwoThenRest);
  void setQuotas(uint64_t pass0, uint64_t pass1, uint64_t rest);
  void setBestRawScore(int pass, float score) { bestRaw_[pass] = score; }
  // Ranks one match of a pass into the levels (the decoder's ranking step for one match).
  void rankMatch(int pass, const TraceMatch& match);
  // Whether level-2 match b goes before level-1 match a when the two levels are merged.
  bool prefersLevelTwo(const TraceMatch& a, const TraceMatch& b) const;
  // The scored text list of first-then-rest mode, and its partial sort.
  std::vector<ScoredText*>& scoredTexts() { return scoredTexts_; }
  static void partialSortScoredTexts(std::vector<ScoredText*>* list, int64_t lo, int64_t hi,
                                     int64_t limit);

 private:
  // Search (TraceDecoderSearch.cpp).
  EngineResult selectStartCandidates();
  EngineResult selectKoreanStartCandidates();
  // Whether a two-letter start's first letter fits the trace's first key (or its second run's);
  // secondWeight gets the weight between the second letter's key and the second anchor (the
  // same-key weight for a punctuation letter).
  // The one-letter words of the first anchor's characters: phrase records for Chinese and Japanese
  // dictionaries (phrases not null), else ranges of the current dictionary.
  void addFirstKeyWords(std::vector<TraceKeyRecord>* phrases);
  bool startLettersFit(const TraceWordStart& start, float* secondWeight, const KeyRect** second);
  EngineResult collectUserStartWords();
  EngineResult evaluateCandidates();
  EngineResult evaluateElidedPrefixWords();
  void evaluateAfterPrefix(const std::u16string& written, WordId prefixId, bool cjk);
  // The start test of the rest modes: the path's first key is the trace's first key (or its
  // second when the first was left at once).
  bool startFits(const KeyPathEntry& first) const;
  EngineResult collectSingleKeyCompletions();
  EngineResult evaluateWholeWord(WordId id, const char16_t* text, TraceLexicon* dictionary,
                                 uint32_t phraseFlag, int32_t trieIndex, WordId prefixId);
  EngineResult evaluateWithBreaks(WordId id, const char16_t* text, TraceLexicon* dictionary,
                                  uint32_t phraseFlag, int32_t trieIndex, WordId prefixId);
  EngineResult storeBreakMatches(WordId id, const char16_t* text, TraceLexicon* dictionary,
                                 uint32_t phraseFlag, int32_t trieIndex, WordId prefixId,
                                 bool completeStored);
  bool endsWhereTraceEnds(const char16_t* text, uint64_t length) const;
  // The longest key path a word may have to fit the whole trace.
  float wholeUpperBound() const;
  const KeyRect* keyOfLetter(char16_t letter, TraceLexicon* dictionary, uint8_t* punctuation);
  // The shared part of the path builders: keeps the entries of the common prefix with the
  // current word, makes text the current word and returns the letter to continue from.
  uint64_t reusePathPrefix(const char16_t* text, uint64_t length, TraceLexicon* dictionary);
  // Adds letter next of text to the letter path; false when it made no new entry (a repeated
  // letter, a letter without a key, or one on the last entry's key).
  bool appendLetter(const char16_t* text, uint64_t next, TraceLexicon* dictionary);
  float weightBetween(const KeyRect* a, const KeyRect* b) const;
  EngineResult lowerCased(char16_t character, TraceLexicon* dictionary, char16_t* out);
  std::vector<TraceWordRange>& currentRanges();

  // Scoring (TraceDecoderScoring.cpp).
  void reduceScoredPath();
  EngineResult align(float* score, int mode, int32_t* bestColumn);
  uint64_t fill(uint64_t startRow, int mode, float* result, int32_t* bestColumn);
  void cellCost(uint64_t c, uint64_t r, int mode, double* cost, int32_t* kind) const;
  double adjustCost(uint64_t c, uint64_t r, int32_t kind, double cost) const;
  float anchorCost(int64_t anchor, int64_t entry) const;
  bool passedJustBefore(int64_t anchor, const KeyRect* key) const;
  float betweenAnchorsCost(const KeyRect* key, int64_t from, int64_t to) const;
  static bool liesBetween(const KeyRect* k, const KeyRect* w, const KeyRect* v);
  void rescoreWithoutOptional(float* score, int mode, int32_t bestColumn);

  // Ranking and emission (TraceDecoder.cpp).
  void rankPass(int pass, uint64_t quota);
  EngineResult emitPass(int pass, uint8_t kind, uint64_t limit);
  // Whether matches of the decode's dictionary are ordered by their cost with their count
  // weighed in (alphabetic dictionaries), not by count group first.
  bool weighsCounts() const;
  float countPenalty(int pass, uint32_t frequency) const;
  float shortPathPenalty(int pass, float pathLength) const;
  // Emits the three levels of a pass merged in match order, until added reaches limit.
  template <typename Emit>
  EngineResult emitMerged(int pass, Emit& emit, uint64_t limit, const uint64_t* added);
  EngineResult emitMatch(const TraceMatch& match, uint8_t kind, bool* added);
  EngineResult emitText(const char16_t* text, uint64_t length, uint8_t kind, bool* added);
  EngineResult matchText(const TraceMatch& match, WordId id, char16_t text[255], uint8_t* attribute,
                         uint8_t* kind);
  EngineResult emitCandidates();
  EngineResult emitSingleKeyResults();
  EngineResult emitScoredTexts();
  uint64_t limitFor(uint64_t quota) const;
  uint64_t outputCount() const;

  KeyboardGeometry* geometry_ = nullptr;
  DtwMatrix matrix_;
  TraceShape shape_;
  std::u16string currentWord_;
  std::vector<KeyPathEntry> letterPath_;
  std::u16string previousWord_;
  std::vector<KeyPathEntry> previousReduced_;
  std::vector<KeyPathEntry> reducedPath_;
  std::vector<KeyPathEntry> scoredPath_;
  std::vector<OptionalLetterMark> marks_;
  TraceLexicon* dictionary_ = nullptr;
  TraceLexicon* userDictionary_ = nullptr;
  TraceLocales* locales_ = nullptr;
  std::vector<TraceWordRange> ranges_[255];
  std::vector<TraceKeyRecord> phraseRanges_[4];
  std::vector<WordId> userCandidates_;
  std::vector<ScoredText*> scoredTexts_;
  TracePredictor* predictor_ = nullptr;
  TraceDictionaries* dictionaries_ = nullptr;
  const TraceInput* input_ = nullptr;
  const void* beforePreviousToken_ = nullptr;
  const void* contextToken_ = nullptr;
  WordId previousId_ = 0;
  WordId beforePreviousId_ = 0;
  uint8_t dictionaryId_ = 0;
  uint64_t quota0_ = 0;
  uint64_t quota1_ = 0;
  uint64_t restQuota_ = 0;
  uint16_t predictionCount_ = 0;
  std::set<TraceMatch, TraceMatchOrder> ranked_[2][4];
  uint8_t skipNumeric_ = 1;
  int32_t wholeTrace_ = 0;
  int32_t firstThenRest_ = 0;
  int32_t firstTwoThenRest_ = 0;
  float bestRaw_[2] = {3.0f, 3.0f};
  std::vector<TraceMatch> passes_[2];
  uint32_t thresholds_[2] = {0, 0};
  TracePrediction* predictions_ = nullptr;
  EngineResult status_ = kResultSuccess;
  std::vector<int32_t> breakPoints_;
  uint64_t reducedLength_ = 0;
  bool pathConsumedAll_ = false;  // the last path built with breaks reached the word's end
  uint8_t korean_ = 0;
  float tolerance_ = kDefaultTolerance;
  int32_t band_ = kDefaultBand;
};
