// PredictionCore: trace decoding and the scoring of the decoder's matches.
#include <algorithm>

#include "EngineStatus.h"
#include "engine/core/CandidateBuilders.h"
#include "engine/core/CandidateRequest.h"
#include "engine/core/PredictionCore.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/keyboard/TraceDecoder.h"

namespace {

constexpr uint16_t kPairKind = 2;
constexpr uint16_t kTripleKind = 3;

// The CJK languages whose counts are the phrase scores of the converters.
bool countsByPhraseScore(uint8_t id) { return id == 67 || id == 68 || id == 69 || id == 195; }

// The entry of the word among predictions sorted by WordId, or null.
const TracePrediction* findPrediction(const TracePrediction* predictions, uint16_t count,
                                      WordId word) {
  if (predictions == nullptr || count == 0) return nullptr;
  const TracePrediction* end = predictions + count;
  const TracePrediction* found = std::lower_bound(
      predictions, end, word, [](const TracePrediction& p, WordId w) { return p.wordId < w; });
  return found != end && found->wordId == word ? found : nullptr;
}

uint32_t roundedCount(double score) {
  const double rounded = score + 0.5;
  if (!(rounded > 0.0)) return 0;
  if (rounded >= 4294967295.0) return UINT32_MAX;
  return static_cast<uint32_t>(rounded);
}

}  // namespace

EngineResult PredictionCore::decodeTrace(const BuildContext& context) {
  CandidateRequest* request = context.request;
  if (traceDecoder_ == nullptr || request == nullptr || request->trace == nullptr) {
    return kResultMissingObject;
  }
  TraceInput input = *request->trace;
  input.wanted = request->wantedCount;
  input.flags = request->flags;
  input.candidates = request->candidates;
  if (input.cjkLimit == 0)
    input.cjkLimit = static_cast<uint16_t>(std::min<uint64_t>(request->wantedCount, UINT16_MAX));
  return traceDecoder_->decode(context.earlier, context.previous, context.previousId,
                               context.earlierId, context.contextLanguage, &input);
}

EngineResult PredictionCore::scoreTraceMatch(const TracePrediction* predictions, uint16_t count,
                                             WordId previous, WordId, TraceMatch* match,
                                             const char16_t* text, uint8_t dictionaryId,
                                             const uint32_t thresholds[2]) {
  if (match == nullptr || thresholds == nullptr) return kResultMissingObject;
  const TracePrediction* predicted = findPrediction(predictions, count, match->wordId);
  if (match->prefixWordId != 0) {
    uint16_t pair = 0, triple = 0;
    if (dictionaryManager_ != nullptr) {
      dictionaryManager_->getPairCount(match->prefixWordId, match->wordId, 0, kPairKind, 1, &pair);
      dictionaryManager_->getTripleCount(previous, match->prefixWordId, match->wordId, 0,
                                         kTripleKind, 1, &triple);
    }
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
    if (builderServices_->phraseScoreOfText(*this, text, &score) == kResultSuccess) {
      frequency = roundedCount(score);
    }
  } else if (dictionaryManager_ != nullptr) {
    // A word without a count (3) or no count store (0) is a rare word, not a failed decode.
    dictionaryManager_->getWordCount(match->wordId, &frequency);
  }
  match->frequency = frequency;
  match->group = frequency >= thresholds[0] ? 2 : (frequency > thresholds[1] ? 3 : 4);
  return kResultSuccess;
}
