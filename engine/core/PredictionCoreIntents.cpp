// The prediction core's three learning paths into the intents analyser: the whole committed text,
// the text being typed and the sentiment alone. Each collects the last words before the cursor
// (at most six, in reading order) and hands them with the current language's dictionary to the
// intents engine.
#include <algorithm>

#include "EngineStatus.h"
#include "engine/core/CoreResults.h"
#include "engine/core/CoreServices.h"
#include "engine/core/PredictionCore.h"
#include "input/Token.h"

namespace {

constexpr auto reported = reportedBy<kStatusModulePredictionLearning>;

// Words collected before the starting token.
constexpr size_t kEarlierIntentWords = 5;
// Second argument of matchAttributePhrase: the committed path passes 1 with a last argument of 0,
// the typed path passes 0 with its own option.
constexpr uint32_t kMatchCommitted = 1;
constexpr uint32_t kMatchTyped = 0;
constexpr uint32_t kAttributePhrasesOn = 1;

// A space is not an end of sentence here, which is why collectIntentTokens looks one node behind a
// space before it decides.
bool endsSentence(uint8_t kind) { return kind == kTokenBoundary || kind == kTokenSentenceEnd; }

}  // namespace

// Fills intentTokens_ and, when asked, tells whether the cursor stands at a sentence end. Success
// with an empty list also covers an absent engine, an unloaded model and a word still being typed,
// so the callers test for the engine themselves before using it.
EngineResult PredictionCore::collectIntentTokens(TokenNode* node, uint8_t force,
                                                 uint8_t* sentenceEnd) {
  // Cleared ahead of the early returns, so words of an earlier call are not handed to the engine
  // again.
  intentTokens_.clear();
  if (sentenceEnd != nullptr) *sentenceEnd = 0;
  if (intentEngine_ == nullptr || !intentEngine_->isModelLoaded()) return kResultSuccess;
  if (node == nullptr || node->token() == nullptr) return reported(kResultMissingObject, __LINE__);
  const uint8_t kind = node->token()->kind();
  // In the middle of a word nothing is collected unless the caller forces it.
  if (!closesWord(kind) && force == 0) return kResultSuccess;
  TokenNode* start = node;
  bool ended = endsSentence(kind);
  // After "Done. " the cursor is on the space. The start moves back onto the mark, so the sentence
  // counts as ended and the walk begins before the mark.
  if (kind == kTokenSpace && node->previous() != nullptr && node->previous()->token() != nullptr &&
      endsSentence(node->previous()->token()->kind())) {
    ended = true;
    start = node->previous();
  }
  if (sentenceEnd != nullptr) *sentenceEnd = ended ? 1 : 0;
  CandidateBuilders& builders = candidateBuilders();
  // A forced call may start on the word itself, which then takes the first of the six places.
  if (builders.isWordTokenKind(start->token()->kind(), true))
    intentTokens_.push_back(start->token());

  TokenNode* at = start->previous();
  // With the limit at 5 the loop still runs at five tokens and can add a sixth, then stops at six.
  while (at != nullptr && intentTokens_.size() <= kEarlierIntentWords) {
    WordId word = 0;
    uint8_t id = 0;
    TokenNode* found = nullptr;
    const EngineResult result = builders.findPreviousWord(*this, at, &word, &id, &found);
    // Running out of words is the normal end and keeps what was gathered, so it is tested before
    // real failures.
    if (result == kResultNotFound || found == nullptr) break;
    if (result != kResultSuccess) return result;
    const uint8_t foundKind = found->token()->kind();
    // A token that closes a word is stepped over without using a place; one that neither closes a
    // word nor is one ends the walk.
    if (!closesWord(foundKind)) {
      if (!builders.isWordTokenKind(foundKind, true)) break;
      intentTokens_.push_back(found->token());
    }
    at = found->previous();
  }
  // The walk went backwards, nearest word first.
  std::reverse(intentTokens_.begin(), intentTokens_.end());
  return kResultSuccess;
}

// Forces collection, so a last word without a closing token is analysed too.
EngineResult PredictionCore::learnForIntentsA(TokenNode* node) {
  const EngineResult result = collectIntentTokens(node, 1, nullptr);
  if (result != kResultSuccess || intentEngine_ == nullptr) return result;
  if (intentEngine_->intentsValue() == kAttributePhrasesOn) {
    intentEngine_->clearRecentAttributePhrases();
    // Phrases are matched from the last node towards the start. The first result other than
    // success ends the matching but not the call: the analysis below still runs.
    for (TokenNode* at = node; at != nullptr; at = at->previous()) {
      if (intentEngine_->matchAttributePhrase(at, kMatchCommitted, 0) != kResultSuccess) break;
    }
  }
  return intentEngine_->analyseCommittedText(intentTokens_, words_.currentLanguageDictionary());
}

// option doubles as the force flag of the collection and is passed on to the engine. Unlike the
// committed path, a failed phrase match ends the call here.
EngineResult PredictionCore::learnForIntentsB(TokenNode* node, uint8_t option) {
  uint8_t sentenceEnd = 0;
  EngineResult result = collectIntentTokens(node, option, &sentenceEnd);
  if (result != kResultSuccess || intentEngine_ == nullptr) return result;
  if (intentEngine_->intentsValue() == kAttributePhrasesOn) {
    result = intentEngine_->matchAttributePhrase(node, kMatchTyped, option);
    if (result != kResultSuccess) return result;
  }
  return intentEngine_->analyseTypedText(intentTokens_, words_.currentLanguageDictionary(),
                                         sentenceEnd, option);
}

// Collection is not forced, so in mid-word the engine is asked to score an empty list. Without an
// engine the call succeeds and leaves *sentiment as the caller set it.
EngineResult PredictionCore::learnForIntentsC(TokenNode* node, double* sentiment) {
  if (sentiment == nullptr) return kResultNullText;
  const EngineResult result = collectIntentTokens(node, 0, nullptr);
  if (result != kResultSuccess || intentEngine_ == nullptr) return result;
  return intentEngine_->scoreSentiment(intentTokens_, sentiment,
                                       words_.currentLanguageDictionary());
}
