/*
 * Supplies the words before a reading to a conversion and undoes the temporary changes afterwards.
 * Up to two characters at the end of the converted prefix become nodes linked after the context
 * node, so the backward walk meets them before the real text. The walk then collects at most two
 * WordIds. endConversionRequest must follow once the nodes are no longer needed, as it restores
 * the context node's link and frees them.
 */
#include "engine/candidates/ConversionContext.h"

#include <algorithm>

#include "EngineAllocation.h"
#include "EngineStatus.h"
#include "engine/cjk/CjkBridge.h"
#include "engine/core/CandidateBuilders.h"
#include "engine/core/ConversionCandidates.h"
#include "engine/core/SuggestionSourceState.h"
#include "engine/core/TurkishCasing.h"
#include "engine/core/WordLookup.h"
#include "input/Token.h"
#include "input/TokenNode.h"
#include "input/session/SessionRecords.h"

namespace {

// ContextWords counts both kinds as words, even in its strict sets, so the temporary nodes can
// serve as context words.
constexpr uint8_t kPrefixTokenKind = 8;
constexpr uint8_t kJapanesePrefixTokenKind = 10;

constexpr auto reported = reportedBy<kStatusModulePredictionCore>;

// Releases a temporary node with its token, once.
void releaseNode(TokenNode** node) {
  if (*node != nullptr) (*node)->release();
  *node = nullptr;
}

}  // namespace

EngineResult addPrefixContextNodes(WordLookup& words, uint32_t inputType, InputRecord* input,
                                   TokenNode* contextNode, TokenNode** first, TokenNode** second,
                                   uint16_t* nodeCount, uint16_t prefixLength) {
  if (input == nullptr || first == nullptr || second == nullptr || nodeCount == nullptr)
    return reported(kResultMissingObject, __LINE__);
  *first = *second = nullptr;
  // The prefix is cut to the text that is there: prefixLength 5 with 3 units of composition text
  // gives 3, so nodes are made for units 2 and 1 and unit 0 gets none.
  const uint64_t length =
      std::min<uint64_t>({prefixLength, input->compositionText.length(), kCandidateTextUnits - 1});
  if (length == 0) return kResultSuccess;
  const char16_t* text = input->compositionText.data();
  const uint8_t kind = isJapaneseInputType(inputType) ? kJapanesePrefixTokenKind : kPrefixTokenKind;

  // A node holding one character and its WordId.
  auto makeNode = [&](char16_t character, TokenNode** out) -> EngineResult {
    WordId word = 0;
    EngineResult looked = words.lookupWordId(&character, 1, &word);
    // Success with WordId 0 is treated as not found, so it also reaches the second lookup. That
    // one takes no length, hence the terminating 0 after the character. If it fails too, no node
    // is made and its status is returned.
    if (looked == kResultSuccess && word == 0) looked = kResultNotFound;
    if (looked != kResultSuccess) {
      if ((looked != kResultNotFound && looked != 4) || word != 0) return looked;
      const char16_t single[2] = {character, 0};
      uint8_t id = 0;
      looked = words.lookupWordIdInDictionary(single, &word, &id);
      if (looked != kResultSuccess) return looked;
    }
    Token* token = createEngineObject<Token>();
    if (token == nullptr || !token->assignCharacter(kind, character)) {
      delete token;
      return reported(kResultOutOfMemory, __LINE__);
    }
    token->setWordId(word);
    *out = newTokenNode(token);
    // Until the node exists the token belongs to this function and has to be deleted here;
    // afterwards releasing the node releases the token as well.
    if (*out == nullptr) {
      delete token;
      return reported(kResultOutOfMemory, __LINE__);
    }
    // The count is added to, not reset, so the caller sets its starting value.
    ++*nodeCount;
    return kResultSuccess;
  };

  TokenNode* last = nullptr;
  EngineResult result = makeNode(text[length - 1], &last);
  if (result != kResultSuccess) return result;
  if (length == 1) {
    last->linkAside(contextNode, nullptr);
    if (contextNode != nullptr) contextNode->linkAside(contextNode->previous(), last);
    *first = last;
    return kResultSuccess;
  }
  TokenNode* before = nullptr;
  result = makeNode(text[length - 2], &before);
  // Linking waits until both nodes exist, so a failure here only has to release the first node and
  // take back its count; the context node has not been touched.
  if (result != kResultSuccess) {
    releaseNode(&last);
    --*nodeCount;
    return result;
  }
  // Going back from *first leads to *second and then to the context node, which is the reading
  // order reversed.
  before->linkAside(contextNode, last);
  last->linkAside(before, nullptr);
  *first = last;
  *second = before;
  return kResultSuccess;
}

EngineResult findConversionContextWords(CandidateBuilders& builders, PredictionCore& core,
                                        TokenNode* walkStart, uint8_t* dictionaryId,
                                        ConversionContextWords* found) {
  TokenNode* node = walkStart;
  const Token* previousToken = nullptr;
  EngineResult result = kResultSuccess;
  // The start token must already carry its WordId, as nothing looks it up here;
  // addPrefixContextNodes sets it for its nodes. Later tokens get theirs from findPreviousWord.
  for (int step = 0; step < 2 && node != nullptr; ++step) {
    const Token* token = node->token();
    if (token != nullptr && builders.isWordTokenKind(token->kind(), false)) {
      if (step == 0) {
        found->context[0] = token->wordId();
        found->nearest = token->wordId();
        found->nearestSlot = wordIdSlot(token->wordId());
        // The second word counts only if the token of the first step was a context token;
        // otherwise the two do not adjoin.
        ++found->contextCount;
      } else if (builders.isContextToken(previousToken, false)) {
        found->context[1] = token->wordId();
        ++found->contextCount;
      }
    }
    previousToken = token;
    if (node->previous() == nullptr) break;
    WordId word = 0;
    TokenNode* previous = nullptr;
    // This also runs after the second step, where the node found is no longer read but
    // *dictionaryId and the returned status can still change. When no earlier context token
    // exists, previous stays null and the loop ends.
    result = builders.findPreviousWord(core, node->previous(), &word, dictionaryId, &previous);
    if (result != kResultSuccess) break;
    node = previous;
  }
  return result;
}

void endConversionRequest(TokenNode* contextNode, TokenNode* savedNext, TokenNode** prefixFirst,
                          TokenNode** prefixSecond) {
  // The link is restored before the releases, so the context node never points to a freed node. A
  // null context node or null temporary nodes are accepted.
  if (contextNode != nullptr) contextNode->linkAside(contextNode->previous(), savedNext);
  releaseNode(prefixFirst);
  releaseNode(prefixSecond);
  resetTurkishCasing();
}

void storeResultFlags(uint16_t* flags, uint8_t first, uint8_t second, uint8_t third) {
  // All six marks are cleared but only three can be set again, so the kana, romaji and predictions
  // marks end up off, while bits outside the mask survive. Any nonzero input counts: 1, 0, 2 sets
  // the first and third marks.
  constexpr uint16_t kReplaced = kConversionFlagFirst | kConversionFlagSecond |
                                 kConversionFlagThird | kConversionFlagKana |
                                 kConversionFlagRomaji | kConversionFlagPredictions;
  *flags = static_cast<uint16_t>((*flags & ~kReplaced) | (first != 0 ? kConversionFlagFirst : 0) |
                                 (second != 0 ? kConversionFlagSecond : 0) |
                                 (third != 0 ? kConversionFlagThird : 0));
}
