/*
 * Forwards each builder request to the matching prediction core method, unpacking the BuildContext
 * into that method's arguments on the way. The object holds no data of its own here, so one static
 * instance serves all cores, and the results travel through the lists and requests the caller
 * passes in. Sentence reconversion and word-context suggestions add small checks of their own
 * before or after the core call. installCandidateBuilders has to run before a core is created for
 * that core to start with this set.
 */
#include "engine/candidates/SuggestionBuilders.h"

#include <algorithm>

#include "engine/core/PredictionCore.h"
#include "input/Token.h"
#include "input/TokenNode.h"

namespace {

// The build's context language as a dictionary id: the open-context marker names none.
uint8_t languageOf(const BuildContext& context) {
  constexpr uint8_t kOpenContext = 65;
  return context.contextLanguage == kOpenContext ? 0 : context.contextLanguage;
}

}  // namespace

EngineResult SuggestionBuilders::generateSuggestions(PredictionCore& core,
                                                     const BuildContext& context) {
  // The context's following word goes last, where the core's suggestion generation takes the id of
  // the typed word.
  return core.generateSuggestions(context.earlier, context.previous, context.current,
                                  languageOf(context), context.request, core.autoTextEnabled(),
                                  context.following);
}

EngineResult SuggestionBuilders::buildCjkConversion(PredictionCore& core,
                                                    const BuildContext& context) {
  return core.buildChineseCandidates(context.earlier, context.previous, nullptr, context.input,
                                     languageOf(context), context.request);
}

EngineResult SuggestionBuilders::convertSentenceLattice(PredictionCore& core, InputRecord* input,
                                                        SentenceCandidateList* sentences) {
  return core.extendSentenceLattice(input, sentences);
}

// The sentences whose first syllable group spells the converted keys; a best sentence shorter
// than the keys is dropped.
EngineResult SuggestionBuilders::reconvertSentence(PredictionCore& core, InputRecord* input) {
  // The record is dereferenced for its key buffer and lengths right below.
  if (input == nullptr) return kResultMissingObject;
  SentenceCandidateList& sentences = core.sentenceList();
  // The reading length is capped by the key count, so the search never takes more units of
  // keyBuffer than there are keys: a reading of 7 with 5 keys gives 5.
  const uint64_t length = std::min<uint64_t>(input->sentenceReadingLength, input->keyCount);
  const EngineResult result = core.collectSentencesForReading(
      input, &sentences, input->keyBuffer, length, input->segments.segmentCount, 0, 1);
  // Only the front sentence is measured, but a mismatch empties the whole list. The status of the
  // search is returned unchanged, so a caller can see success together with an empty list.
  if (!sentences.empty() && sentences.front() != nullptr &&
      sentences.front()->text.length() != input->keyCount) {
    PredictionCore::clearSentenceList(&sentences);
  }
  return result;
}

EngineResult SuggestionBuilders::convertReadingToSentence(PredictionCore& core, InputRecord* input,
                                                          const char16_t* reading,
                                                          char16_t* sentence, uint8_t apply) {
  return core.convertReadingToSentence(input, reading, sentence, apply);
}

EngineResult SuggestionBuilders::buildWordContextSuggestions(PredictionCore& core,
                                                             const BuildContext& context,
                                                             const char16_t* text) {
  // Both the request and its candidate list are read through this pointer below.
  if (context.request == nullptr) return kResultMissingObject;
  // Without a previous token the word id is 0, and the prediction then has only the text and the
  // nodes to go by.
  const WordId word = context.previous != nullptr && context.previous->token() != nullptr
                          ? context.previous->token()->wordId()
                          : 0;
  return core.predictWordListPhrases(context.earlier, context.previous, nullptr, text, word,
                                     languageOf(context), context.request->candidates,
                                     *context.request);
}

EngineResult SuggestionBuilders::buildWordSuggestionList(PredictionCore& core,
                                                         const BuildContext& context,
                                                         KeySuggestionRequest* request) {
  return core.buildWordSuggestionList(context.earlier, context.previous, context.current,
                                      languageOf(context), request);
}

EngineResult SuggestionBuilders::searchFollowingWord(PredictionCore& core,
                                                     const SuggestionPassRequest& request,
                                                     RankedSuggestion* candidate) {
  return core.completePhrase(request, candidate);
}

CandidateBuilders& engineCandidateBuilders() {
  // Built on the first call and kept until the program ends, so the address handed to
  // setDefaultCandidateBuilders stays valid for the cores that use it.
  static SuggestionBuilders builders;
  return builders;
}

void installCandidateBuilders() { setDefaultCandidateBuilders(&engineCandidateBuilders()); }
