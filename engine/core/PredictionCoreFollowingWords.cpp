// Following-word queries of the correction and trace decoding: the context's next-word
// predictions sorted by WordId, the binary search over them, the frequency class of a word and
// the scoring of the trace decoder's matches.
#include <algorithm>
#include <cmath>

#include "EngineStatus.h"
#include "engine/core/CoreResults.h"
#include "engine/core/NextWordSearch.h"
#include "engine/core/PredictionCore.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/keyboard/TraceServices.h"

namespace {

constexpr auto reported = reportedBy<kStatusModulePredictionCore>;

// The CJK languages whose counts are the phrase scores of the converters.
bool countsByPhraseScore(uint8_t id) { return id == 67 || id == 68 || id == 69 || id == 195; }

// score + 0.5 as a count; scores outside the count's range are clamped, never converted as
// they are.
constexpr uint16_t kPairKind = 2;
constexpr uint16_t kTripleKind = 3;

// The entry of the word among trace predictions sorted by WordId, or null.
const TracePrediction* findTracePrediction(const TracePrediction* predictions, uint16_t count,
                                           WordId word) {
  // The predictions must be sorted by WordId in ascending order.
  if (predictions == nullptr || count == 0) return nullptr;
  const TracePrediction* end = predictions + count;
  const TracePrediction* found = std::lower_bound(
      predictions, end, word, [](const TracePrediction& p, WordId w) { return p.wordId < w; });
  // lower_bound yields the first entry that is not below the word, which may be a different word
  // or the end, so both are checked, the end first.
  return found != end && found->wordId == word ? found : nullptr;
}

// Rounds to the nearest count: 2.4 gives 2 and 2.5 gives 3. The negated test also sends a NaN to
// 0, and the upper test is needed because converting a double outside the range of uint32_t is
// undefined.
uint32_t roundedCount(double score) {
  const double rounded = score + 0.5;
  if (!(rounded > 0.0)) return 0;
  if (rounded >= 4294967295.0) return UINT32_MAX;
  return static_cast<uint32_t>(rounded);
}

}  // namespace

// predictFollowingWords sorts by this order and findNextWordPrediction searches by it, so the two
// must change together.
int compareNextWordsByWordId(const NextWordPrediction& a, const NextWordPrediction& b) {
  return a.wordId < b.wordId ? -1 : (a.wordId > b.wordId ? 1 : 0);
}

// The range includes last, so callers pass count - 1, and the entries must be sorted by WordId.
// *index is written only when the word is found.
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
      // With lo + hi below 2, mid is 0 and no entry lies before it.
      if (lo + hi < 2) return 0;
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  return 0;
}

// The entries can be searched by findNextWordPrediction only if sort was set and the call
// succeeded; otherwise they stay in the order of the collection. The entries array must have room
// for query.capacity predictions.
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

// Class 1 is a word the context predicts, 2 a frequent, 3 a middling and 4 a rare one. The entries
// must be sorted by WordId. A record with an ngramKey is classified entirely by the candidate
// builders. If a count cannot be read, the error is returned and the record's class stays as it
// was.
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
  // An empty list has to be excluded before count - 1, which would wrap, and the upper bound keeps
  // the cast to a signed index valid.
  if (count != 0 && count <= INT64_MAX &&
      findNextWordPrediction(entries, 0, static_cast<int64_t>(count - 1), record->wordId, &index) ==
          1) {
    record->score = static_cast<float>(entries[index].score);
    found = 1;
  } else {
    uint32_t wordCount = 0;
    if (countsByPhraseScore(languageId)) {
      double score = 0.0;
      const EngineResult scored =
          candidateBuilders_->phraseScoreOfText(*this, typed, languageId, &score);
      if (scored != kResultSuccess) return scored;
      wordCount = roundedCount(score);
    } else {
      if (dictionaryManager() == nullptr) return kResultNoDictionaryManager;
      const EngineResult counted = dictionaryManager()->getWordCount(record->wordId, &wordCount);
      if (counted != kResultSuccess) return counted;
    }
    // With frequent 1000 and rare 10, a count of 1000 gives 2, 500 gives 3 and 10 gives 4. The
    // frequent test comes first and wins if the thresholds overlap.
    found = wordCount >= frequent ? 2 : (wordCount <= rare ? 4 : 3);
  }
  record->wordClass = found;
  if (wordClass != nullptr) *wordClass = found;
  return kResultSuccess;
}

// Sorts a match into a group, 1 being the one the context supports, and stores the predicted value
// or a count for it. The predictions must be sorted by WordId. The thresholds are the frequent
// limit followed by the rare one.
EngineResult PredictionCore::scoreTraceMatch(const TracePrediction* predictions, uint16_t count,
                                             WordId previous, WordId, TraceMatch* match,
                                             const char16_t* text, uint8_t dictionaryId,
                                             const uint32_t thresholds[2]) {
  if (match == nullptr || thresholds == nullptr) return kResultMissingObject;
  const TracePrediction* predicted = findTracePrediction(predictions, count, match->wordId);
  if (match->prefixWordId != 0) {
    // Both counts start at 0 and the results of the lookups are not examined, so a failed lookup
    // counts as a combination that was never seen.
    uint16_t pair = 0, triple = 0;
    if (dictionaryManager() != nullptr) {
      dictionaryManager()->getPairCount(match->prefixWordId, match->wordId, 0, kPairKind, 1, &pair);
      dictionaryManager()->getTripleCount(previous, match->prefixWordId, match->wordId, 0,
                                          kTripleKind, 1, &triple);
    }
    // After a prefix word the prediction alone is not enough: the pair and the triple must both
    // have a count. Otherwise the pair count decides between group 2 and group 3.
    if (predicted != nullptr && pair != 0 && triple != 0) {
      match->contextValue = static_cast<float>(predicted->value);
      match->group = 1;
    } else {
      match->frequency = pair;
      match->group = pair != 0 ? 2 : 3;
    }
    return kResultSuccess;
  }
  if (predicted != nullptr) {
    match->contextValue = static_cast<float>(predicted->value);
    match->group = 1;
    return kResultSuccess;
  }
  uint32_t frequency = 0;
  if (countsByPhraseScore(dictionaryId)) {
    double score = 0.0;
    // Unlike classifyWordFrequency, a failed phrase score is no error here; the frequency stays 0.
    if (candidateBuilders_->phraseScoreOfText(*this, text, dictionaryId, &score) ==
        kResultSuccess) {
      frequency = roundedCount(score);
    }
  } else if (dictionaryManager() != nullptr) {
    // A word without a count (3) or no count store (0) is a rare word, not a failed decode.
    dictionaryManager()->getWordCount(match->wordId, &frequency);
  }
  match->frequency = frequency;
  // With thresholds 1000 and 10, a frequency of 1000 gives group 2, 11 gives 3 and 10 gives 4, the
  // same borders as in classifyWordFrequency.
  match->group = frequency >= thresholds[0] ? 2 : (frequency > thresholds[1] ? 3 : 4);
  return kResultSuccess;
}
