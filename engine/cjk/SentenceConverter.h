// The whole-sentence conversion of the Pinyin (64) and Zhuyin (128) sentence input types: the
// lattice extended key by key (SentenceLattice.cpp), the sentences read out of it
// (SentenceExtraction.cpp), a reading converted into one segmented sentence and the confirmed
// segments converted again (SentenceConversion.cpp), and the phrase readings and scores the
// lattice is built from (SentenceMatches.cpp).
//
// A converter is a view: the prediction core owns the lattice, the match lists and the conversion
// state it works on and hands them over with the services of the moment (the CJK bridge, the
// dictionaries, the context ranking of the candidate builders, the input type and the language).
// It creates, resets and frees nothing of the lattice but its columns' paths.
#pragma once

#include <cstdint>
#include <vector>

#include "EngineResult.h"
#include "engine/cjk/SentenceWords.h"
#include "engine/core/ConversionCandidates.h"
#include "engine/core/ConversionState.h"
#include "engine/core/SentenceMatchState.h"

class CjkBridge;
class ContextCache;
class DictionaryManager;

// How the candidates of a sentence reading are ranked by the learned context counts (no context
// words: the reading starts the sentence).
class ReadingRanking {
 public:
  virtual ~ReadingRanking() = default;
  // Scores by the pair counts of each candidate's words.
  virtual EngineResult scoreCandidatesWithContext(WordCandidateList* list, uint8_t languageId) = 0;
  // Scores a phrase conversion's candidates by their context pairs.
  virtual EngineResult rankCandidatesByContextPairs(WordCandidateList* list,
                                                    uint8_t languageId) = 0;
};

// What the converter reads around it; fixed for the converter's lifetime.
struct SentenceServices {
  ReadingRanking& ranking;
  CjkBridge* bridge;
  DictionaryManager* dictionaries;
  uint32_t inputType;
  uint8_t languageId;  // the word lookup's current language
};

// What the converter works on; owned by the prediction core.
struct SentenceState {
  SentenceLattice* lattice;  // null unless created for a sentence input type
  SentenceMatchState& matches;
  ConversionCandidateState& conversion;
};

class SentenceConverter : private SentenceWordSource {
 public:
  SentenceConverter(const SentenceState& state, const SentenceServices& services)
      : state_(state), services_(services) {}

  // Whole-sentence conversion (SentenceConversion.cpp). The reading prefix as the lattice's best
  // sentence that spells it (else the reading itself), then the rest of the keys phrase by phrase,
  // longest span first, into sentence (255 units, NUL-terminated). With apply the result also
  // becomes the record's segments and the only entry of the sentence list. 110 null reading,
  // record or out buffer; 0 an unmeasurable reading or a sentence longer than the input; 13 the
  // reading cannot be lower-cased; 16; else 1.
  EngineResult convertReadingToSentence(InputRecord* input, const char16_t* reading,
                                        char16_t* sentence, uint8_t apply);
  EngineResult convertReadingToSentence(InputRecord* input, const char16_t* reading,
                                        char16_t* sentence, uint8_t apply,
                                        SentenceWordSource& source);
  // The confirmed segments of the record (its segments' flag byte less one) converted into the
  // two vectors through the sentence conversion; the flag byte counts down by one on every call.
  // 3 when none are confirmed; else the converter's answer (18 without a bridge).
  EngineResult convertSegmentPrefix(WordCandidateList* exact, WordCandidateList* completions,
                                    InputRecord* input, uint8_t dictionaryId, uint8_t* phraseFlag,
                                    uint8_t* segmentedFlag, uint8_t* extraFlag, uint8_t* length);

  // The lattice (SentenceLattice.cpp and SentenceExtraction.cpp). Change detection: 1 with
  // *position the first column whose key changed (or the tone-mark column to rebuild), 0 with
  // *position the first new column.
  uint8_t findLatticeChange(InputRecord* input, uint64_t* position);
  // Brings the lattice up to the input's last key, reads its sentences and writes the best one
  // back into the keys: 1; 3 no lattice, input or list, or a lone "'"; 16; 18 no path to continue.
  EngineResult extendSentenceLattice(InputRecord* input, SentenceCandidateList* list);
  EngineResult extendSentenceLattice(InputRecord* input, SentenceCandidateList* list,
                                     SentenceWordSource& source);
  // Builds column end - 1 from every start, first building every empty column before it.
  EngineResult fillLatticeColumns(SentenceWordSource& source, const InputRecord& work,
                                  uint64_t firstStart, uint64_t end);
  // The column's path of highest score (the first of equal ones); null without a path array.
  static LatticePath* bestLatticePath(LatticeColumn* columns, uint64_t column);
  // Whole sentences of the columns [first, end) into sentences, first phrases into firstPhrases.
  EngineResult collectLatticeSentences(uint64_t first, uint64_t end,
                                       SentenceCandidateList* firstPhrases,
                                       SentenceCandidateList* sentences, uint8_t trailingSeparator);
  // The paths whose first syllable group spells the reading; 13 when it cannot be lower-cased.
  EngineResult collectSentencesForReading(InputRecord* input, SentenceCandidateList* sentences,
                                          const char16_t* reading, uint64_t length,
                                          uint64_t syllables, uint8_t countMode,
                                          uint8_t fullLength);
  // Whether the list holds the sentence already: with a prefix length n, an entry whose first
  // syllable is n units long and whose first n units are the text's; with n 0, an entry of the
  // same syllable string (null: none) and the same text. The scan stops at the first null slot.
  static bool isDuplicateSentence(const SentenceCandidateList& list, const uint8_t* syllables,
                                  const char16_t* text, uint64_t length, uint64_t prefix);

  // The phrase readings and their scores (SentenceMatches.cpp).
  // The readings from the record's word start to its end, scored, into matches: 1; 18 without a
  // dictionary manager or keys; 0 when the reading cannot be held; a lookup failure unchanged.
  EngineResult findSentenceWords(InputRecord* input, uint64_t maximum, SentenceMatchArray* matches,
                                 uint8_t first);
  // Scores the list's records, orders them (longer reading first, then lower score) and copies up
  // to maximum of them into matches; *count the records visited. 110 no language.
  EngineResult collectSentenceWords(std::vector<TraceKeyRecord>* list, uint64_t maximum,
                                    uint16_t* count, SentenceMatchArray* matches, uint8_t first);
  // Scores each record with the reading scorer, its phrase entry's syllables as segments.
  EngineResult scoreFirstSentenceWords(std::vector<TraceKeyRecord>* list, uint8_t first);
  // With first: the reading scorer (keeping the candidates); else the highest usage count of the
  // reading's phrase entries (exact: the reading's own key, else every key it begins). 18 without
  // a reading or a loaded word and pair cache of the language.
  EngineResult scoreSentenceWord(const char16_t* reading, uint64_t length, uint8_t languageId,
                                 uint8_t first, uint8_t exact, ReadingScore* out);
  // One phrase's usage count as a score: one word by the word cache, two by the pair cache, more
  // by the converter's phrase counts under the usage index (codes: the phrase's entry indexes, of
  // which only the first two are read). Always 1.
  EngineResult phraseUsageCount(uint32_t wordCount, const uint32_t* codes, uint8_t languageId,
                                double* score, ContextCache* cache, uint16_t usageIndex);
  // The score of a text as a phrase of the language's converter, the count that the frequency
  // class of a CJK word is read from: the highest usage count of the phrase entries under the
  // text's own key (0 when the text is no key). 18 without a text or the language's caches; 3 for
  // a language other than Chinese and Japanese.
  EngineResult phraseScoreOfText(const char16_t* text, uint64_t length, uint8_t languageId,
                                 double* score);
  // phraseScoreOfText over the Japanese converter's phrase entries; 18 when the bridge serves
  // another converter.
  EngineResult japanesePhraseScore(const char16_t* text, uint64_t length, double* score);
  // Runs the Chinese converter on a reading (one segment, or the given segments) and scores its
  // best candidate by the context ranking; with keep the candidates of a complete conversion
  // join the core's kept CJK candidates. 18 no reading; the converter's or ranking's failure.
  EngineResult scoreSentenceReading(const char16_t* reading, uint64_t length, uint8_t languageId,
                                    const SegmentArray* segments, uint8_t keep, uint8_t force,
                                    ReadingScore* out);

 private:
  // The converter's own phrase readings and scores, for the lattice and the conversion.
  EngineResult findWords(InputRecord* work, uint64_t maximum, SentenceMatchArray* matches,
                         uint8_t first) override;
  EngineResult scoreReading(const char16_t* reading, uint64_t length, uint8_t languageId,
                            const SegmentArray* segments, uint8_t keep, ReadingScore* out) override;
  const uint8_t* phraseAttributes(const SentencePhraseMatch& match) override;

  EngineResult addLatticePaths(SentenceWordSource& source, InputRecord* work, uint64_t start,
                               uint64_t last, const SentenceMatchArray& matches, uint8_t* first,
                               bool extension);
  EngineResult writeLatticeSentenceBack(InputRecord* input);

  SentenceState state_;
  SentenceServices services_;
};
