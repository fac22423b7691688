// Next-word candidates of a conversion page: when the reading is empty or the conversion lists
// run short, the page is filled with the words that follow the context words (context
// predictions first, then the caches' own candidates of the dictionary slot), ranked as the
// suggestion pass ranks them, with their texts. Each is recorded for replay: a word of a CJK
// dictionary by its entry index, any other word by its WordId split in two halves.
#include <algorithm>
#include <vector>

#include "EngineStatus.h"
#include "engine/candidates/ConversionContextPredictions.h"
#include "engine/candidates/ConversionPages.h"
#include "engine/candidates/SuggestionSources.h"
#include "engine/core/CandidateBuilders.h"
#include "engine/core/RankedSuggestion.h"
#include "engine/core/WordLookup.h"
#include "engine/dictionary/DictionaryManager.h"

namespace {

constexpr uint8_t kPredictedOrigin = 1;

bool isChineseId(uint8_t id) { return isNonCjkDictionaryId(id) == 0 && id != 67; }

bool acceptable(EngineResult result) {
  return result == kResultSuccess || result == kResultNotFound;
}

}  // namespace

EngineResult ConversionContextPredictions::addNextWordCandidates(
    const NextWordCollection& collection) {
  if (collection.candidates == nullptr || collection.count == nullptr) {
    return kResultMissingObject;
  }
  ConversionCandidateState& state = state_.conversion;
  RankedSuggestion** candidates = collection.candidates;
  uint16_t& count = *collection.count;
  // The working array holds candidateCapacity() records; no more are ever addressed.
  const uint16_t wanted = std::min(collection.wanted, candidateCapacity());
  uint8_t dictionaryId = collection.dictionaryId;

  // Context words of another language predict nothing in this one, unless the context is only
  // the sentence start, which every language shares (Chinese excepted).
  bool predict = true;
  const uint8_t language = services_.words.currentLanguageId();
  const uint8_t contextLanguage = collection.contextWords != nullptr && collection.contextCount != 0
                                      ? wordIdSlotByte(collection.contextWords[0])
                                      : 0;
  if (language != 0 && language != contextLanguage &&
      ((services_.atSentenceStart != 1 && services_.oneContextWord != 1) ||
       isChineseId(language))) {
    predict = false;
    dictionaryId = language;
  }

  uint16_t predicted = 0;
  if (predict) {
    // The option asks for the typed lookup, which without a typed text admits no follower: the
    // lists already hold the predictions then, and only the cache's words are wanted.
    const EngineResult filled =
        fillContextPredictions(collection.contextWords, collection.contextCount, 1, candidates,
                               wanted, &count, nullptr, collection.option);
    if (filled != kResultSuccess) return filled;
    predicted = count;
    for (uint16_t i = 0; i < predicted; ++i) candidates[i]->word.valueB = kPredictedOrigin;
  }
  if (count < wanted && services_.inputTypeOption == 0) {
    CacheCandidateRequest cache;
    cache.noInput = 1;  // the reading is empty: the caches' best words
    cache.limit = static_cast<uint16_t>(wanted - predicted);
    cache.languageId = collection.dictionarySlot;
    const EngineResult added = steps_.addCacheCandidates(cache, candidates, wanted, &count);
    if (added != kResultSuccess) return added;
  }
  const auto cached = static_cast<uint16_t>(count - predicted);

  SuggestionPassRequest preparation;
  preparation.contextNode = collection.contextNode;
  if (count >= 2) {
    EngineResult ranked =
        steps_.rerankByLength(state_.pass.typedSettings, 0, count, candidates, predicted, cached);
    if (ranked == kResultSuccess) {
      ranked = steps_.avoidRepeatedContinuation(collection.contextNode, count, candidates);
    }
    if (ranked != kResultSuccess) {
      count = 0;
      return ranked;
    }
    EngineResult prepared = steps_.prepareCandidate(preparation, candidates[0]);
    if (!acceptable(prepared)) return prepared;
    prepared = steps_.compactCandidates(preparation, candidates, &count, wanted);
    if (prepared != kResultSuccess) return prepared;
  }
  uint16_t kept = std::min(count, wanted);
  const EngineResult unique =
      steps_.removeDuplicateSuggestions(preparation, candidates, collection.capacity, &count, kept);
  if (!acceptable(unique)) return unique;
  kept = std::min(count, wanted);
  const EngineResult top =
      steps_.prepareTopCandidates(preparation, candidates, collection.capacity, kept, nullptr);
  if (!acceptable(top)) {
    count = 0;
    return top;
  }
  count = kept;
  const EngineResult texts = steps_.fillTextsFromWordIds(candidates, count);
  if (texts != kResultSuccess) return texts;

  CandidatePages& pages = state_.sources.candidatePages;
  const bool intoPage = collection.recordIntoPage != 0 && collection.pageIndex < pages.size();
  std::vector<CandidateWithText> taken;
  DictionaryManager* manager = services_.words.dictionaryManager();
  uint16_t found = 0;
  try {
    for (uint16_t i = 0; i < kept; ++i) {
      const SuggestionWord& word = candidates[i]->word;
      const uint8_t slot = wordIdSlotByte(word.wordId);
      CandidateWithText record;
      record.init();
      if (isNonCjkDictionaryId(slot) != 0) {
        ConversionPages::storeSplitWordId(&record, word.wordId, 0);
      } else {
        record.candidate.unitIds[0] = wordIdIndex(word.wordId);
        record.candidate.unitCount = 1;
        record.kind = 0;
      }
      record.candidate.dictionaryId = slot;
      if (word.textLength == 1 && manager != nullptr &&
          manager->cacheHoldsWord(word.wordId, dictionaryId) == 1) {
        ++found;
      }
      (intoPage ? pages[collection.pageIndex] : taken).push_back(record);
    }
    if (!taken.empty()) {
      pages.push_back(std::move(taken));
      ++state_.sources.candidatePageCount;
    }
  } catch (...) {
    return kResultOutOfMemory;
  }

  if (cached == 0) {
    state.pendingPredictions = static_cast<int16_t>(state.pendingPredictions - found);
  } else if (kept >= predicted) {
    state.pendingPredictions = static_cast<int16_t>(state.pendingPredictions - (kept - predicted));
  }
  return kResultSuccess;
}
