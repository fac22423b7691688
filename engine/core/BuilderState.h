// The working state the candidate builders share across the calls of one input: the candidate
// tables with their correction and context lists, the phrase candidates and pairs, the conversion
// pages and phrase slots of the segments, the windows converted lately, the sentence candidates and
// lattice, and the state of the suggestion sources, the suggestion pass and the word split with
// their paging marks. The prediction core owns one, creates and releases its arrays, and hands it
// to the builders; nothing in it outlives the core.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "WordId.h"
#include "engine/cjk/KanaLattice.h"
#include "engine/cjk/LearnedKanaWords.h"
#include "engine/core/CandidateTables.h"
#include "engine/core/ChinesePhraseWindows.h"
#include "engine/core/ConversionCandidates.h"
#include "engine/core/ConversionState.h"
#include "engine/core/ConvertedWindows.h"
#include "engine/core/SentenceMatchState.h"
#include "engine/core/SuggestionPassState.h"
#include "engine/core/SuggestionSourceState.h"
#include "engine/core/WordSplitState.h"

struct PhraseCompletionPair;
struct RankedSuggestion;

// What the kana lattice's words weigh the context caches' counts by (KanaLatticeCandidates.cpp):
// the lattice goes on from its last build only while these stay.
struct KanaWordsSource {
  uint32_t context = 0;  // the counts' context (the application's category)
  uint8_t dictionary = 0;
  double normaliser = 0.0;  // what the counts are shared out of
  bool operator==(const KanaWordsSource&) const = default;
};

// The words a Korean eojeol without enough pairs of its own is followed as (ContextPredictions):
// worked out once for the eojeol before the cursor, not again at every key typed after it.
struct KoreanBackoffWords {
  static constexpr size_t kMostStems = 8;
  WordId eojeol = 0;
  uint8_t language = 0;
  WordId stems[kMostStems] = {};  // longest first; the longer ones when there are more
  size_t stemCount = 0;
  WordId ending = 0;  // its ending class's word
  WordId start = 0;   // the sentence-start word
};

struct BuilderState {
  BuilderState() = default;
  BuilderState(const BuilderState&) = delete;
  BuilderState& operator=(const BuilderState&) = delete;

  // Candidate arrays, sized by the tables' capacity.
  CandidateTables tables;
  RankedSuggestion** phraseCandidates = nullptr;
  PhraseCompletionPair* phrasePairs = nullptr;
  uint64_t phrasePairCount = 0;
  uint64_t phrasePairsKept = 0;

  // Conversion: the phrase slots of the segments, the candidates and sentences of the pages.
  PhraseSlot* chinesePhraseSlots = nullptr;
  PhraseSlot* japanesePhraseSlots = nullptr;
  uint64_t phraseSlotCount = 0;
  // The phrases of the windows of the readings converted lately (ChineseFirstPhrase.cpp), by the
  // window's keys and the key after them; emptied when the windows' owner or the user
  // dictionary's revision changes (chineseWindowOwner), and by learning (forgetScoredConversions).
  std::map<std::u16string, std::vector<WindowPhrase>> windowPhrases;
  std::u16string windowPhrasesOwner;
  uint64_t windowPhrasesRevision = 0;
  // The data set's words of each kana span the kana lattice looked up lately
  // (KanaLatticeCandidates.cpp), by the span's reading, at their table costs before the caches'
  // counts: typing on looks the same spans up again. Emptied when the cost table they were read
  // from is another mapping (kanaSpanWordsOwner: a new data set) and when it grows past a bound.
  std::unordered_map<std::u16string, std::vector<KanaLatticeWord>> kanaSpanWords;
  uint64_t kanaSpanWordsOwner = 0;
  // The kana lattice, made at its first build and kept: it keeps the cost table's joins it has
  // looked up for the next keystroke's build, and goes on from its last build while the revision
  // of its words stays (KanaLattice.h). The revision is a new one whenever what the words answer
  // may have changed: another source (kanaWordsSource), the user's picks read again, and
  // learning or forgetting, which change the counts (PredictionCore::forgetScoredConversions).
  std::unique_ptr<KanaLattice> kanaLattice;
  uint64_t kanaWordsRevision = 1;
  KanaWordsSource kanaWordsSource;
  // The lattice's conversions of the reading converted last (kanaLatticeReading), cheapest first,
  // for its first page: more than the page takes, since the page may already hold some of them.
  std::vector<std::u16string> kanaLatticeConversions;
  std::u16string kanaLatticeReading;
  // Whether the conversion lists of the kana reading converted last are in the lattice's order,
  // all in the primary list (KanaLatticeCandidates.cpp): the page then takes them as they stand.
  bool kanaListsCosted = false;
  // The words and pairs of the user's picked kana conversions, as the lattice costs them; read
  // again from the user dictionary when its revision changes (LearnedKanaWords.h).
  LearnedKanaWords kanaLearned;
  // The windows the phrase segmentation and the first-phrase search converted lately.
  ConvertedWindows convertedWindows;
  RankedSuggestion** conversionCandidates = nullptr;
  RankedSuggestion** sentenceCandidates = nullptr;
  uint16_t sentenceCandidatesCapacity = 0;
  uint16_t sentenceCandidateCount = 0;
  SentenceLattice* sentenceLattice = nullptr;
  ConversionInput conversionInput;
  ConversionCandidateState conversion;
  SentenceMatchState sentenceMatches;
  // The best Japanese conversion of the last kana build.
  uint32_t topJapaneseCount = 0;
  WordId topJapaneseWordId = 0;

  // Suggestions: the sources, the pass and the word split.
  SuggestionSourceState sources;
  SuggestionPassState pass;
  WordSplitState split;
  uint16_t contextPassCount = 0;  // the keyed token's suggestion pass, kept for later pages
  KoreanBackoffWords koreanBackoff;
  // Whether the last next-word pass withheld the list after a Korean eojeol (ContextPredictions::
  // backOffKorean): the user's most used words do not stand in for it either.
  bool nextWordsWithheld = false;
};
