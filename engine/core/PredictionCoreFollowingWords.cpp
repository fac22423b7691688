// Following-word queries of the correction and trace decoding: the context's next-word
// predictions sorted by WordId, the binary search over them and the frequency class of a word.
#include <algorithm>
#include <cmath>

#include "EngineStatus.h"
#include "engine/core/PredictionCore.h"
#include "engine/dictionary/DictionaryManager.h"

namespace {

EngineResult reported(EngineResult code, uint32_t line) {
  reportEngineStatus(code, kStatusModulePredictionCore, line);
  return code;
}

// The CJK languages whose counts are the phrase scores of the converters.
bool countsByPhraseScore(uint8_t id) { return id == 67 || id == 68 || id == 69 || id == 195; }

// score + 0.5 as a count; scores outside the count's range are clamped, never converted as
// they are.
uint32_t roundedCount(double score) {
  const double rounded = score + 0.5;
  if (!(rounded > 0.0)) return 0;
  if (rounded >= 4294967295.0) return UINT32_MAX;
  return static_cast<uint32_t>(rounded);
}

}  // namespace

int compareNextWordsByWordId(const NextWordPrediction& a, const NextWordPrediction& b) {
  return a.wordId < b.wordId ? -1 : (a.wordId > b.wordId ? 1 : 0);
}

int findNextWordPrediction(const NextWordPrediction* entries, int64_t first, int64_t last,
                           WordId word, uint64_t* index) {
  if (entries == nullptr) return 0;
  int64_t lo = first;
  int64_t hi = last;
  // Signed bounds: hi = mid - 1 at mid 0 ends the search instead of wrapping.
  while (lo <= hi) {
    const int64_t mid = lo + (hi - lo) / 2;
    if (entries[mid].wordId == word) {
      *index = static_cast<uint64_t>(mid);
      return 1;
    }
    if (word < entries[mid].wordId) {
      if (lo + hi < 2) return 0;
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  return 0;
}

EngineResult PredictionCore::predictFollowingWords(const NextWordQuery& query, uint16_t* count,
                                                   BestNList* best, NextWordPrediction* entries,
                                                   uint8_t sort) {
  if (count == nullptr || entries == nullptr) return reported(kResultMissingObject, __LINE__);
  *count = 0;
  const EngineResult result =
      candidateBuilders_->collectNextWords(*this, query, sort != 0 ? 0 : 1, best, entries, count);
  // The collection never claims more entries than it was given room for.
  *count = static_cast<uint16_t>(std::min<uint32_t>(*count, query.capacity));
  if (result == kResultSuccess && sort != 0) {
    std::sort(entries, entries + *count,
              [](const NextWordPrediction& a, const NextWordPrediction& b) {
                return compareNextWordsByWordId(a, b) < 0;
              });
  }
  return result;
}

EngineResult PredictionCore::classifyWordFrequency(const NextWordPrediction* entries,
                                                   uint64_t count, WordFrequencyRecord* record,
                                                   const char16_t* typed, uint8_t languageId,
                                                   uint32_t frequent, uint32_t rare,
                                                   uint32_t* wordClass) {
  if (record == nullptr) return reported(kResultMissingObject, __LINE__);
  if (record->ngramKey != 0) {
    const EngineResult result = candidateBuilders_->classifyByNgram(*this, entries, count, record);
    if (wordClass != nullptr) *wordClass = record->wordClass;
    return result;
  }
  uint64_t index = 0;
  uint32_t found = 0;
  if (count != 0 && count <= INT64_MAX &&
      findNextWordPrediction(entries, 0, static_cast<int64_t>(count - 1), record->wordId, &index) ==
          1) {
    record->score = static_cast<float>(entries[index].score);
    found = 1;
  } else {
    uint32_t wordCount = 0;
    if (countsByPhraseScore(languageId)) {
      double score = 0.0;
      const EngineResult scored = candidateBuilders_->phraseScoreOfText(*this, typed, &score);
      if (scored != kResultSuccess) return scored;
      wordCount = roundedCount(score);
    } else {
      if (dictionaryManager_ == nullptr) return kResultNoDictionaryManager;
      const EngineResult counted = dictionaryManager_->getWordCount(record->wordId, &wordCount);
      if (counted != kResultSuccess) return counted;
    }
    found = wordCount >= frequent ? 2 : (wordCount <= rare ? 4 : 3);
  }
  record->wordClass = found;
  if (wordClass != nullptr) *wordClass = found;
  return kResultSuccess;
}
