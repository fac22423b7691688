#include "engine/context/SpanTextTransformer.h"

#include <vector>

#include "EngineAllocation.h"
#include "EngineStatus.h"
#include "engine/context/LinkDataReader.h"
#include "engine/context/SentenceCaseServices.h"
#include "input/SuggestionEntry.h"
#include "input/TokenNode.h"

namespace {

// A phrase that has grown past this many words without a longer match ends.
constexpr uint16_t kMostPhraseWords = 11;
// Units of the phrase and piece buffers at the start.
constexpr size_t kPhraseUnits = 3073;

const char16_t kBlank = u' ';

constexpr auto reported = reportedBy<kStatusModuleSegmentJoinTransformer>;

bool isWord(const TokenNode* node) { return node->kind() == kTokenWord && node->length() != 0; }

// Tokens that end an open phrase: everything with text that is neither a word nor a blank.
bool isSeparator(const TokenNode* node) {
  return !isWord(node) && node->kind() != kTokenSpace && node->length() != 0;
}

}  // namespace

// The state of one walk. The longest phrase is the one of bestWords words ending at bestLast;
// bestId is its WordId in the phrase source dictionaries when bestIsPhrase, else unset.
struct SpanTextTransformer::Walk {
  WideString output;
  WideString phrase;
  WideString best;
  WideString piece;
  uint16_t words = 0;
  uint16_t bestWords = 0;
  bool bestIsPhrase = false;
  WordId bestId = 0;
  TokenNode* bestLast = nullptr;
  uint8_t capitalise = 0;
};

SpanTextTransformer* SpanTextTransformer::create() {
  return createEngineObject<SpanTextTransformer>();
}

EngineResult SpanTextTransformer::addWord(Walk* walk, TokenNode* node, bool* flushNow) {
  const Token& token = *node->token();
  ++walk->words;
  EngineResult result = kResultSuccess;
  if (walk->words > 1) result = appendText(&walk->phrase, &kBlank, 1, kPhraseUnits);
  if (result == kResultSuccess)
    result = appendText(&walk->phrase, token.textData(), token.textLength(), kPhraseUnits);
  if (result != kResultSuccess) return reported(result, __LINE__);

  WordId id = 0;
  result = findWordId(phraseSourceDictionaries(), walk->phrase.data(), walk->phrase.length(), &id);
  if (result == kResultSuccess) {
    walk->bestWords = walk->words;
    walk->bestIsPhrase = true;
    walk->bestId = id;
    walk->bestLast = node;
    return walk->best.assign(walk->phrase.data(), walk->phrase.length())
               ? kResultSuccess
               : reported(kResultOutOfMemory, __LINE__);
  }
  if (result != kResultWordNotLinked) return result;
  if (walk->words == 1) {
    walk->bestWords = 1;
    walk->bestIsPhrase = false;
    walk->bestLast = node;
    if (!walk->best.assign(token.textData(), token.textLength()))
      return reported(kResultOutOfMemory, __LINE__);
  }
  *flushNow = walk->words > kMostPhraseWords;
  return kResultSuccess;
}

EngineResult SpanTextTransformer::convertBest(Walk* walk, uint8_t* attribute) {
  WordId id = walk->bestId;
  bool linked = walk->bestIsPhrase;
  if (!linked) {
    const EngineResult result =
        findWordId(sourceDictionaries(), walk->best.data(), walk->best.length(), &id);
    if (result != kResultSuccess && result != kResultWordNotLinked) return result;
    linked = result == kResultSuccess;
  }
  if (linked) {
    std::vector<WordId> keys;
    EngineResult result = kResultSuccess;
    try {
      result = readers_->lookupReverse(id, &keys);
    } catch (const std::bad_alloc&) {
      return reported(kResultOutOfMemory, __LINE__);
    }
    if (result != kResultSuccess && result != kResultNotFound) return reported(result, __LINE__);
    // An answer without ids is no link: the words stay rather than vanish.
    if (result == kResultSuccess && !keys.empty()) {
      result = getWordText(targetDictionaries(), keys.front(), &walk->piece, attribute);
      if (result == kResultSuccess && walk->piece.length() != 0) return kResultSuccess;
      if (result != kResultSuccess && result != kResultNotFound) return result;
      walk->piece.clear();
      *attribute = 0;
    }
  }
  return appendText(&walk->piece, walk->best.data(), walk->best.length(), kPhraseUnits) ==
                 kResultSuccess
             ? kResultSuccess
             : reported(kResultOutOfMemory, __LINE__);
}

EngineResult SpanTextTransformer::flush(Walk* walk, TokenNode* after, TokenNode** resume) {
  walk->piece.clear();
  uint8_t attribute = 0;
  EngineResult result = convertBest(walk, &attribute);
  if (result != kResultSuccess) return result;
  if (walk->capitalise != 0 && predictionCore_ != nullptr) {
    result = predictionCore_->applyCandidateCase(&walk->piece, attribute, walk->capitalise);
    if (result != kResultSuccess) return reported(result, __LINE__);
    walk->capitalise = 0;
  }
  result = appendText(&walk->output, walk->piece.data(), walk->piece.length(), kLinkOutputUnits);
  if (result != kResultSuccess) return reported(result, __LINE__);
  // Every flush consumes at least the first word of its phrase, so the walk always moves on;
  // without a longest phrase it goes on after the node that ended the phrase.
  *resume = walk->bestLast != nullptr ? walk->bestLast->next() : after;
  walk->phrase.clear();
  walk->best.clear();
  walk->words = 0;
  walk->bestWords = 0;
  walk->bestIsPhrase = false;
  walk->bestLast = nullptr;
  return kResultSuccess;
}

EngineResult SpanTextTransformer::transform(TokenNode* first, uint32_t startOffset, TokenNode* last,
                                            uint32_t endOffset, uint32_t, uint32_t,
                                            SuggestionEntry** entry) {
  Walk walk;
  LinkSpan span;
  EngineResult result = beginTransform(kStatusModuleSegmentJoinTransformer, first, startOffset,
                                       last, endOffset, entry, &walk.output, &span);
  if (result != kResultSuccess) return result;
  if (walk.phrase.reserve(kPhraseUnits) == nullptr || walk.best.reserve(kPhraseUnits) == nullptr ||
      walk.piece.reserve(kPhraseUnits) == nullptr)
    return reported(kResultOutOfMemory, __LINE__);
  walk.capitalise = span.sentenceStart;

  TokenNode* node = span.first;
  for (;;) {
    const bool atEnd = node == nullptr || node == span.end;
    if (atEnd && walk.words == 0) break;
    bool flushNow = atEnd;
    TokenNode* resume = node;
    if (!atEnd && isWord(node)) {
      result = addWord(&walk, node, &flushNow);
      if (result != kResultSuccess) return result;
      resume = node = node->next();
    } else if (!atEnd && walk.words != 0 && isSeparator(node)) {
      flushNow = true;
      resume = node->next();
    } else if (!atEnd) {
      // Inside a phrase a blank gives way to the linked text; outside a phrase every token is
      // copied in place.
      if (walk.words == 0) {
        result = appendTokenPart(node, 0, node->length(), &walk.output);
        if (result != kResultSuccess) return reported(result, __LINE__);
        if (node->kind() == kTokenSentenceEnd) walk.capitalise = 1;
      }
      node = node->next();
    }
    if (flushNow) {
      result = flush(&walk, resume, &node);
      if (result != kResultSuccess) return result;
    }
  }
  return finishTransform(kStatusModuleSegmentJoinTransformer, &span, walk.capitalise, &walk.output,
                         entry);
}
