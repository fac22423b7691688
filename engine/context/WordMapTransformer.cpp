/*
 * Rewrites a span token by token through one reused word buffer. Each token's text is either
 * looked up (source dictionary, forward link, target text) or copied, then appended to the output.
 * While the sentence-start flag is set and case services are present, the buffer passes through
 * them before it is appended. A failure inside the loop returns before finishTransform, and the
 * output gathered so far goes with the local buffer.
 */
#include "engine/context/WordMapTransformer.h"

#include <vector>

#include "EngineAllocation.h"
#include "EngineStatus.h"
#include "engine/context/LinkDataReader.h"
#include "engine/context/SentenceCaseServices.h"
#include "input/SuggestionEntry.h"
#include "input/TokenNode.h"

namespace {

constexpr auto reported = reportedBy<kStatusModuleWordMapTransformer>;

}  // namespace

WordMapTransformer* WordMapTransformer::create() {
  return createEngineObject<WordMapTransformer>();
}

// Three lookups in a row: text to source WordId, that id to its linked ids, the first of these to
// text. A miss at any of them falls back to the token's own text and counts as success.
EngineResult WordMapTransformer::mapWord(const Token& token, WideString* word, uint8_t* attribute) {
  // assign replaces the whole buffer, so the fallback does not depend on what an earlier
  // getWordText left in it.
  const auto copyToken = [&] {
    return word->assign(token.textData(), token.textLength())
               ? kResultSuccess
               : reported(kResultOutOfMemory, __LINE__);
  };
  WordId source = 0;
  EngineResult result =
      findWordId(sourceDictionaries(), token.textData(), token.textLength(), &source);
  if (result == kResultWordNotLinked) return copyToken();
  if (result != kResultSuccess) return result;
  std::vector<WordId> values;
  // Growing the vector can throw; the exception is turned into a result code here so that it does
  // not leave the conversion.
  try {
    result = readers_->lookupForward(source, &values);
  } catch (const std::bad_alloc&) {
    return reported(kResultOutOfMemory, __LINE__);
  }
  if (result == kResultNotFound || values.empty()) return copyToken();
  if (result != kResultSuccess) return reported(result, __LINE__);
  uint8_t read = 0;
  // Only the first linked id is tried. When neither dictionary set holds it, the typed word stays,
  // even if later ids in the list would have text.
  result = getWordText(phraseTargetDictionaries(), values.front(), word, &read);
  if (result == kResultNotFound)
    result = getWordText(targetDictionaries(), values.front(), word, &read);
  // A link to a word no dictionary holds must not take the user's word away.
  if (result == kResultNotFound) return copyToken();
  if (result != kResultSuccess) return result;
  *attribute = read;
  return kResultSuccess;
}

EngineResult WordMapTransformer::convertToken(const TokenNode* node, WideString* word,
                                              uint8_t* attribute) {
  const Token& token = *node->token();
  // Words longer than kLinkWordMaxUnits skip the lookup and are copied by the assign at the end.
  if (token.kind() == kTokenWord && token.textLength() >= 1 &&
      token.textLength() <= kLinkWordMaxUnits)
    return mapWord(token, word, attribute);
  if (!token.hasText()) return kResultSuccess;
  // This appends where the other paths assign, so it relies on the caller having cleared the
  // buffer; otherwise the previous token's text would be repeated.
  if (token.kind() == kTokenSentenceEnd) return appendTokenPart(node, 0, token.textLength(), word);
  return word->assign(token.textData(), token.textLength())
             ? kResultSuccess
             : reported(kResultOutOfMemory, __LINE__);
}

EngineResult WordMapTransformer::transform(TokenNode* first, uint32_t startOffset, TokenNode* last,
                                           uint32_t endOffset, uint32_t, uint32_t,
                                           SuggestionEntry** entry) {
  WideString output;
  LinkSpan span;
  EngineResult result = beginTransform(kStatusModuleWordMapTransformer, first, startOffset, last,
                                       endOffset, entry, &output, &span);
  if (result != kResultSuccess) return result;

  WideString word;
  if (word.reserve(kLinkWordUnits) == nullptr) return reported(kResultOutOfMemory, __LINE__);
  uint8_t attribute = 0;
  // span.end is exclusive: its token is not converted in this loop. A null node ends the walk too.
  for (TokenNode* node = span.first; node != nullptr && node != span.end; node = node->next()) {
    // convertToken dereferences the token without a check, so nodes without one must be passed
    // over first.
    if (node->token() == nullptr) continue;
    word.clear();
    result = convertToken(node, &word, &attribute);
    if (result != kResultSuccess) return result;
    if (node->kind() == kTokenSentenceEnd) span.sentenceStart = 1;
    if (span.sentenceStart != 0 && predictionCore_ != nullptr) {
      result = predictionCore_->applyCandidateCase(&word, attribute, span.sentenceStart);
      if (result != kResultSuccess) return reported(result, __LINE__);
      span.sentenceStart = 0;
    }
    result = appendText(&output, word.data(), word.length(), kLinkOutputUnits);
    if (result != kResultSuccess) return reported(result, __LINE__);
  }
  return finishTransform(kStatusModuleWordMapTransformer, &span, span.sentenceStart, &output,
                         entry);
}
