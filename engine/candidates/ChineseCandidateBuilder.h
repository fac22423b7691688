// The Chinese conversion builder: Pinyin, Zhuyin, Cangjie, stroke and sentence input become the
// converter's two lists of WordCandidates, ranked by the words before the cursor and handed out
// page by page; an empty reading gives next-word predictions. ChineseCandidateBuilder.cpp takes
// the request, prepares and converts the input; ChinesePageDelivery.cpp fills the page;
// ChinesePhraseSegmentation.cpp makes the phrase-by-phrase candidate; ChineseFirstPhrase.cpp puts
// the first phrase of the best segmentation first; ChineseWindowConversion.cpp converts the
// windows of a reading that the last two search.
//
// A builder works over the builders' shared state (BuilderState) with the services of the moment
// (ConversionBuildServices) and the steps of the other builders it hands work to
// (ChineseBuildSteps); it reaches nothing else. Make one for each request: its services are read
// when it is made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "EngineResult.h"
#include "WordId.h"
#include "engine/candidates/ConversionBuildSteps.h"
#include "engine/core/BuilderState.h"
#include "engine/core/CandidateRequest.h"

struct ChineseBuildRequest;

// One piece of a Zhuyin reading: the keys [begin, end), a run of syllables or of marks.
struct MarkedPiece {
  uint64_t begin = 0;
  uint64_t end = 0;
  bool mark = false;
};

// The reading's keys as runs of syllables and runs of marks, in order (ChineseMarkedReading.cpp).
std::vector<MarkedPiece> splitAtMarks(const char16_t* keys, uint64_t length);

// The operations that only the Chinese builder hands work to, as their owners answer them.
class ChineseBuildSteps : public ConversionBuildSteps {
 public:
  // Whether the request asks for associations (the request flag 0x8000000).
  virtual void setAssociationSwitch(uint8_t on) = 0;
  // True for the dictionary that makes no suggestions (161), and for 0 while it is the current
  // language.
  virtual bool suppressesSuggestions(uint8_t dictionaryId) = 0;
  // The builder set's language of the context before the node.
  virtual EngineResult findContextLanguage(TokenNode* node, uint8_t* id) = 0;
  // The sentence converter's answers (engine/cjk/SentenceConverter.h).
  virtual EngineResult convertReadingToSentence(InputRecord* input, const char16_t* reading,
                                                char16_t* sentence, uint8_t apply) = 0;
  virtual EngineResult convertSegmentPrefix(WordCandidateList* exact,
                                            WordCandidateList* completions, InputRecord* input,
                                            uint8_t dictionaryId, uint8_t* phraseFlag,
                                            uint8_t* segmentedFlag, uint8_t* extraFlag,
                                            uint8_t* length) = 0;
};

class ChineseCandidateBuilder : private ConversionBuilderBase<ChineseBuildSteps> {
 public:
  ChineseCandidateBuilder(BuilderState& state, const ConversionBuildServices& services,
                          ChineseBuildSteps& steps)
      : ConversionBuilderBase(state, services, steps) {}

  // The page of the request from the converter's two lists, a recorded page replayed, or
  // next-word predictions for an empty reading. 1 also when nothing was built; 3 nothing to
  // convert or a page beyond the cache; 13 lower-casing failed; 18 no request or output list; 119
  // more than 15 segments; else the first failing step's status. The context node's next link is
  // as the caller left it on every return.
  EngineResult buildChineseCandidates(TokenNode* beforeContext, TokenNode* contextNode,
                                      TokenNode* current, InputRecord* input, uint8_t dictionaryId,
                                      CandidateRequest* request);

  // Chinese phrase segmentation: one candidate of kind 11, the best path of phrases through the
  // input's first 20 segments. 1 added; 3 no path covers the input; 0 an empty path or no usable
  // dictionary; 16; a window's failure.
  EngineResult buildSegmentationCandidate(InputRecord* input, uint8_t dictionaryId,
                                          SuggestionEntryList* output);
  // Up to five conversions of the segments [start, end): 1; 3 an open window without an
  // apostrophe; 23 a conversion of more than five characters; the converter's failure.
  EngineResult matchChineseWindow(SegmentArray* segments, uint64_t start, uint64_t end,
                                  PhraseMatch* matches, uint8_t dictionaryId, uint8_t* wholeInput,
                                  uint64_t* matchCount, double normaliser);
  // The converter's answer for the segments [start, end) with these keys as a reading of their
  // own, kept for the windows asked for again: 1 with *converted the conversion (its result 1 or
  // 3), valid until the next window is converted; else the converter's failure or 16.
  EngineResult convertChineseWindow(const SegmentArray& segments, uint64_t start, uint64_t end,
                                    const char16_t* keys, uint64_t length, uint8_t dictionaryId,
                                    const ConvertedWindow** converted);

 private:
  // Entry, preparation and conversion (ChineseCandidateBuilder.cpp). buildReading builds the
  // keys before the input's key cursor; with `pieces`, the pieces of the `reading` keys typed,
  // of which those in view are the first run or the leading marks.
  EngineResult buildReading(TokenNode* beforeContext, TokenNode* contextNode, TokenNode* current,
                            InputRecord* input, uint8_t dictionaryId, CandidateRequest* request,
                            const std::vector<MarkedPiece>* pieces, uint64_t reading);
  EngineResult prepareChineseInput(ChineseBuildRequest& r);
  EngineResult convertChineseInput(ChineseBuildRequest& r);
  EngineResult deliverEnglishWordsOnly(ChineseBuildRequest& r);
  void endChineseRequest(ChineseBuildRequest& r);

  // The page (ChinesePageDelivery.cpp).
  EngineResult deliverCachedChinesePage(ChineseBuildRequest& r);
  EngineResult deliverChinesePage(ChineseBuildRequest& r);
  EngineResult drainChineseList(ChineseBuildRequest& r, int which, bool phrasePass);
  EngineResult deliverNextWordCandidates(ChineseBuildRequest& r, uint16_t wanted,
                                         uint8_t fromLists);
  // Up to *count English words from the front of words as entries of the kind, recorded for the
  // page; 1 or 16.
  EngineResult addEnglishWordCandidates(std::vector<uint32_t>* words, uint16_t* count, int32_t kind,
                                        uint8_t inputLength, SuggestionEntryList* output,
                                        uint16_t pageIndex);
  // Phrase input (Zhuyin, Pinyin): page 0, delivered into the request's output from `pageStart`
  // on with its conversions from `first` on, begins with the best first phrase, as
  // putBestFirstPhraseFirst places it. 1, or a conversion's failure.
  EngineResult headWithBestFirstPhrase(ChineseBuildRequest& r, size_t pageStart, size_t first);

  // The first phrase of a phrase-by-phrase conversion (ChineseFirstPhrase.cpp): the first phrase
  // of the best segmentation of the whole reading, after `previous`, the character before the
  // cursor (0: none, or not one of this dictionary's). bestFirstPhrase: 1 found, with the text of
  // the whole best path in `path`; 3 no closed segment, a single one without a character before,
  // or no phrase at the start; a conversion's failure.
  // putBestFirstPhraseFirst moves that phrase's entry, among the output's entries from `first` on,
  // to the front, and its record to the front of the recorded first page; when the page that
  // begins at `pageStart` begins with a segmentation candidate that converts otherwise than the
  // best path, the entry goes ahead of it, to `pageStart`. 1 moved; 3 not there.
  // windowPhrases: the best phrases of one character per segment of the segments [start, end),
  // whose keys are the input's keyText [keysBegin, keysEnd), with their context scores; with a
  // typed key, only phrases whose characters from `typedFrom` on stand under that key.
  // PathEnd::kClosed: the input's last syllable ends where its keys end (a mark follows it),
  // in any tone when it has no mark, and one syllable is a path of its own.
  enum class PathEnd { kOpen, kClosed };
  EngineResult bestFirstPhrase(const InputRecord& input, uint8_t dictionaryId, WordId previous,
                               std::u16string* phrase, std::u16string* path,
                               PathEnd pathEnd = PathEnd::kOpen);
  EngineResult putBestFirstPhraseFirst(const InputRecord& input, uint8_t dictionaryId,
                                       WordId previous, SuggestionEntryList* output,
                                       size_t pageStart, size_t first);
  EngineResult windowPhrases(const InputRecord& input, uint64_t keysBegin, uint64_t keysEnd,
                             uint64_t start, uint64_t end, uint8_t dictionaryId,
                             const TypedKey* typed, std::vector<WindowPhrase>* phrases);

  // Phrase segmentation steps (ChinesePhraseSegmentation.cpp): the matches of [start, end) added
  // to the paths of the slot of end - 1.
  EngineResult extendSlot(const SegmentArray& segments, uint64_t start, uint64_t end,
                          const PhraseMatch* matches, uint64_t count);

  // Readings with marks (ChineseMarkedReading.cpp). convertMarkedRun: the text of the best path
  // of phrases through the Zhuyin keys [begin, end) of the input as a reading of their own, after
  // `previous`; 1, or 3 when the path leaves a key out. markedReadingText: every run so converted
  // and every mark as typed; 1, or 3 when a run does not convert whole. deliverLeadingMarks: page
  // 0 of a reading of `reading` keys that starts with marks. headWithMarkedReading: the page of
  // the first run, from pageStart on, headed on page 0 by the whole reading; 1, or 16.
  EngineResult convertMarkedRun(const InputRecord& input, uint64_t begin, uint64_t end,
                                uint8_t dictionaryId, WordId previous, std::u16string* text);
  EngineResult markedReadingText(const InputRecord& input, const std::vector<MarkedPiece>& pieces,
                                 uint8_t dictionaryId, WordId previous, std::u16string* text);
  EngineResult markedRunsText(const InputRecord& input, const std::vector<MarkedPiece>& pieces,
                              uint8_t dictionaryId, WordId previous, std::u16string* text);
  EngineResult addMarkedEntry(const std::u16string& text, uint64_t readingLength,
                              SuggestionEntryList* output, size_t at);
  EngineResult deliverLeadingMarks(ChineseBuildRequest& r, const std::vector<MarkedPiece>& pieces,
                                   uint64_t reading);
  EngineResult headWithMarkedReading(ChineseBuildRequest& r, const std::vector<MarkedPiece>& pieces,
                                     uint64_t reading, size_t pageStart);

  // Windows (ChineseWindowConversion.cpp). The window record made the input of the segments
  // [start, end) with these keys: 1, or 16 when memory runs out.
  EngineResult chineseWindowRecord(const SegmentArray& segments, uint64_t start, uint64_t end,
                                   const char16_t* keys, uint64_t length, InputRecord** window);
  // What a window's conversion depends on besides its own segments and keys: the dictionary,
  // input method, fuzzy Pinyin set, the converter's data load and the reading's first segment;
  // *revision the user dictionary's, whose words the converter adds.
  std::u16string chineseWindowOwner(const SegmentArray& segments, uint8_t dictionaryId,
                                    uint64_t* revision);

  // While the runs of a reading with marks are converted, the reading's first segment, which
  // owns the windows of every run in place of the run's own first segment: the kept windows of
  // one run are not forgotten for the next, nor between keystrokes.
  std::optional<std::u16string> markedOwner_;
};
