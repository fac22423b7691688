/*
 * Turns the calls of the builder interface into calls on the core's generation, conversion and
 * segmentation helpers, unpacking the build context into the arguments these take. The methods
 * here keep no state in the set: results travel through the request, the input record, the
 * caller's output places or the core's own lists. Some steps add work of their own, such as moving
 * navigation words into the request and counting them, or dropping sentences that do not fit the
 * keys. The install function at the end has to run before the cores that are to own such a set are
 * created.
 */
#include "engine/corebuilders/SuggestionBuilders.h"

#include <algorithm>

#include "EngineAllocation.h"
#include "engine/core/PredictionCore.h"
#include "engine/core/SuggestionOutputList.h"
#include "engine/corebuilders/CoreCandidateForms.h"
#include "engine/corebuilders/CoreChineseCandidateBuilder.h"
#include "engine/corebuilders/CoreConversionContextPredictions.h"
#include "engine/corebuilders/CoreConversionPages.h"
#include "engine/corebuilders/CoreKanaCandidateBuilder.h"
#include "engine/corebuilders/CoreSentenceConverter.h"
#include "engine/corebuilders/CoreSuggestionGeneration.h"
#include "engine/corebuilders/CoreSuggestionServices.h"
#include "input/Token.h"
#include "input/TokenNode.h"

namespace {

// The build's context language as a dictionary id: the open-context marker names none.
uint8_t languageOf(const BuildContext& context) {
  constexpr uint8_t kOpenContext = 65;
  // A context language of 65 thus becomes 0, while 9, for instance, stays 9.
  return context.contextLanguage == kOpenContext ? 0 : context.contextLanguage;
}

}  // namespace

EngineResult SuggestionBuilders::generateSuggestions(PredictionCore& core,
                                                     const BuildContext& context) {
  return CoreSuggestionGeneration(core).generateSuggestions(
      context.earlier, context.previous, context.current, languageOf(context), context.request,
      core.autoTextEnabled(), context.following);
}

EngineResult SuggestionBuilders::buildNaviWordCandidates(PredictionCore& core,
                                                         const BuildContext& context) {
  // Both pointers are checked up front, since the wanted count is read through the request and the
  // words found end up in its candidates.
  if (context.request == nullptr || context.request->candidates == nullptr)
    return kResultMissingObject;
  SuggestionOutputList found(context.request->wantedCount);
  // The result is held until the end: words found before a failure are still moved over and
  // counted, and the caller receives the failure code as well.
  const EngineResult result = core.navigation().buildNaviCandidates(
      context.earlier, context.previous, context.current, &found, context.following);
  // The entries change owner: the request's list holds them from here on.
  SuggestionEntryList& output = *context.request->candidates;
  output.insert(output.end(), found.entries.begin(), found.entries.end());
  // The size has to be read before the clear below. Three words found for a list of five make it
  // eight and raise producedCount by three.
  core.requestState().producedCount += found.entries.size();
  // After the insert both lists hold the same entries; emptying the local one leaves the request's
  // list as their only holder when found goes out of scope.
  found.entries.clear();
  return result;
}

EngineResult SuggestionBuilders::buildCjkConversion(PredictionCore& core,
                                                    const BuildContext& context) {
  // Null goes down in the place where the Japanese conversion passes the current node; the keys
  // come from the input record.
  return CoreChineseCandidateBuilder(core).buildChineseCandidates(
      context.earlier, context.previous, nullptr, context.input, languageOf(context),
      context.request);
}

EngineResult SuggestionBuilders::buildJapaneseConversion(PredictionCore& core,
                                                         const BuildContext& context) {
  // Only the value 1 counts as enabled here and anything else goes down as 0, whereas
  // generateSuggestions passes the setting on as it stands.
  return CoreKanaCandidateBuilder(core).buildKanaCandidates(
      context.earlier, context.previous, context.current, context.input, languageOf(context),
      context.request, core.autoTextEnabled() == 1 ? 1 : 0);
}

// The keys before the cursor split into the converter's segments, as a conversion does.
EngineResult SuggestionBuilders::prepareInputKeys(PredictionCore& core, InputRecord* input,
                                                  uint32_t inputType) {
  return coreInputKeyPreparation(core).prepareInputKeys(input, nullptr,
                                                        static_cast<int32_t>(inputType));
}

EngineResult SuggestionBuilders::convertSentenceLattice(PredictionCore& core, InputRecord* input,
                                                        SentenceCandidateList* sentences) {
  return CoreSentenceConverter(core).extendSentenceLattice(input, sentences);
}

// The sentences whose first syllable group spells the converted keys; a best sentence shorter
// than the keys is dropped.
EngineResult SuggestionBuilders::reconvertSentence(PredictionCore& core, InputRecord* input) {
  if (input == nullptr) return kResultMissingObject;
  SentenceCandidateList& sentences = core.sentenceList();
  // The smaller of the two lengths keeps the reading within the keys held: a reading length of 8
  // with 6 keys gives 6.
  const uint64_t length = std::min<uint64_t>(input->sentenceReadingLength, input->keyCount);
  const EngineResult result = CoreSentenceConverter(core).collectSentencesForReading(
      input, &sentences, input->keyBuffer, length, input->segments.segmentCount, 0, 1);
  // Only the first sentence is measured, but a mismatch empties the whole list. The measure is the
  // full key count, not the shortened length above, so with 6 keys a first text of 4 units clears
  // the list, and so does one of 7.
  if (!sentences.empty() && sentences.front() != nullptr &&
      sentences.front()->text.length() != input->keyCount) {
    clearSentenceList(&sentences);
  }
  // Dropping the sentences does not change the result, so a success can come with an empty list;
  // callers have to look at the list itself.
  return result;
}

EngineResult SuggestionBuilders::convertReadingToSentence(PredictionCore& core, InputRecord* input,
                                                          const char16_t* reading,
                                                          char16_t* sentence, uint8_t apply) {
  // No capacity goes down with the output pointer, so the caller's buffer must have room for the
  // sentence.
  return CoreSentenceConverter(core).convertReadingToSentence(input, reading, sentence, apply);
}

EngineResult SuggestionBuilders::transliterateCandidates(PredictionCore& core,
                                                         CandidateRequest* request) {
  return core.appendTransliterations(request);
}

EngineResult SuggestionBuilders::resetSegmentation(PredictionCore& core, InputRecord* input,
                                                   uint32_t hold) {
  // The hold is looked at before the input, so a hold of 5 is answered as 5 even when input is
  // null.
  if (hold != 0) return static_cast<EngineResult>(hold);
  if (input == nullptr) return kResultMissingObject;
  coreInputKeyPreparation(core).resetSegmentation(&input->segments, 0);
  return kResultSuccess;
}

void SuggestionBuilders::resetPaging(PredictionCore& core) {
  CoreConversionPages(core).updateLastPageMarker();
}

int64_t SuggestionBuilders::pageCounter(PredictionCore& core) {
  return core.sourceState().candidatePageCount;
}

EngineResult SuggestionBuilders::buildWordContextSuggestions(PredictionCore& core,
                                                             const BuildContext& context,
                                                             const char16_t* text) {
  // The request is dereferenced in the call below, so it must exist; its candidates pointer is
  // handed on unchecked.
  if (context.request == nullptr) return kResultMissingObject;
  // Without a previous node, or with a node that carries no token, the phrases are looked up for
  // WordId 0.
  const WordId word = context.previous != nullptr && context.previous->token() != nullptr
                          ? context.previous->token()->wordId()
                          : 0;
  return CoreSuggestionGeneration(core).predictWordListPhrases(
      context.earlier, context.previous, nullptr, text, word, languageOf(context),
      context.request->candidates, *context.request);
}

EngineResult SuggestionBuilders::buildWordSuggestionList(PredictionCore& core,
                                                         const BuildContext& context,
                                                         KeySuggestionRequest* request) {
  return CoreSuggestionGeneration(core).buildWordSuggestionList(
      context.earlier, context.previous, context.current, languageOf(context), request);
}

EngineResult SuggestionBuilders::searchFollowingWord(PredictionCore& core,
                                                     const SuggestionPassRequest& request,
                                                     RankedSuggestion* candidate) {
  // Replaces the inherited forwarding to the set given at construction, so the completion runs on
  // this core's reranking helper.
  return CoreCandidateReranking(core).completePhrase(request, candidate);
}

EngineResult SuggestionBuilders::addNextWordCandidates(PredictionCore& core,
                                                       const NextWordFill& fill, uint16_t* count) {
  // The count is the only way to learn how many candidates were added, so a null one is refused
  // before anything is collected.
  if (count == nullptr) return kResultMissingObject;
  *count = 0;
  // The fill is translated field by field. The collection carries the caller's count pointer, so
  // the number is written straight to it, and the candidates go to the core's working list because
  // the fill names no list.
  NextWordCollection collection;
  collection.contextNode = fill.node;
  collection.candidates = core.workingCandidates();
  collection.contextWords = fill.context;
  collection.contextCount = fill.contextCount;
  collection.capacity = fill.capacity;
  collection.wanted = fill.wanted;
  collection.dictionaryId = fill.dictionaryId;
  collection.dictionarySlot = fill.slot;
  collection.count = count;
  collection.pageIndex = fill.pageIndex;
  collection.recordIntoPage = fill.continuation;
  collection.option = fill.fromPredictionLists;
  return CoreConversionContextPredictions(core).addNextWordCandidates(collection);
}

EngineResult SuggestionBuilders::addLetterPredictions(PredictionCore& core, InputRecord* input,
                                                      uint8_t spellToken, uint8_t dictionaryId,
                                                      CandidateRequest* request) {
  return coreLetterPredictions(core).addLetterPredictions(input, spellToken, dictionaryId, request);
}

namespace {

CandidateBuilders* makeSuggestionBuilders() { return new (kEngineAlloc) SuggestionBuilders(); }

}  // namespace

// What is registered is the maker, not an object: each core gets its own set and with it its own
// completion state, which can serve only one core at a time.
void installCandidateBuilders() { installCandidateBuildersMaker(makeSuggestionBuilders); }
