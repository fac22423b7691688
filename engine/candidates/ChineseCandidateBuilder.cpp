// The Chinese conversion builder's entry, context words, preparation and conversion of a new input
// and the common end of every request. Pinyin, Zhuyin, Cangjie, stroke and sentence input become
// the converter's two lists of WordCandidates, ranked by the words before the cursor and handed
// out page by page (ChinesePageDelivery.cpp); an empty reading gives next-word predictions.
//
// Invariants of a request: once the converted prefix's temporary nodes exist, every return passes
// through endChineseRequest, so the caller's context node never keeps a link to a node that is
// gone; the running status (r.result) is overwritten by each step and returned at the end.
#include "engine/candidates/ChineseCandidateBuilder.h"

#include <algorithm>
#include <cstring>

#include "EngineStatus.h"
#include "engine/candidates/ChineseBuildRequest.h"
#include "engine/candidates/ConversionContext.h"
#include "engine/candidates/ConversionScoring.h"
#include "engine/cjk/CjkBridge.h"
#include "engine/cjk/CjkTypes.h"
#include "engine/cjk/NaviWordDatabase.h"
#include "engine/core/NaviWords.h"
#include "engine/core/WordLookup.h"
#include "input/TokenNode.h"
#include "zomsystem/zomstrings_case.h"

namespace {

// Without this bit a request ends successfully with no conversion; the association bit only sets a
// switch.
constexpr uint32_t kRequestBuildConversion = 0x10000;
constexpr uint32_t kRequestAssociation = 0x8000000;
// One conversion takes at most this many segments; a longer reading converts its first ones.
constexpr uint64_t kMaxSegments = 15;
// A sentence candidate lends the segmentation at most this many segments.
constexpr uint64_t kSentenceSegmentRoom = 20;
// The reading handed to the whole-sentence conversion: at most six keys and its NUL.
constexpr uint64_t kSentenceReadingRoom = 7;
// Stands between segments in the keys and in a sentence text; it belongs to no segment.
constexpr char16_t kSeparator = u'\'';
constexpr int32_t kEnglishWordKind = 25;

bool sentenceType(uint32_t type) {
  return type == kInputTypePinyinSentence || type == kInputTypeZhuyinSentence;
}

constexpr auto reported = reportedBy<kStatusModulePredictionCore>;

// Offering the segmentation candidate needs 2 to 14 segments and nothing converted yet.
bool segmentationWorthOffering(uint64_t segmentCount, const ConversionCandidateState& state) {
  return segmentCount >= 2 && segmentCount <= 14 && state.lists[0].empty() &&
         state.lists[1].empty();
}

}  // namespace

// Checks the request, cuts a marked reading and hands the work to buildReading. The old selections
// are cleared first, even when the request then turns out to be unusable.
EngineResult ChineseCandidateBuilder::buildChineseCandidates(TokenNode* beforeContext,
                                                             TokenNode* contextNode,
                                                             TokenNode* current, InputRecord* input,
                                                             uint8_t dictionaryId,
                                                             CandidateRequest* request) {
  if (services_.navigation.database() != nullptr) {
    services_.navigation.database()->clearSelection();
    services_.navigation.database()->clearSelections();
  }
  if (request == nullptr || request->candidates == nullptr)
    return reported(kResultMissingObject, __LINE__);
  // Set before the early returns below, so the switch follows this request's flag even if nothing
  // is built.
  steps_.setAssociationSwitch((request->flags & kRequestAssociation) != 0 ? 1 : 0);
  if (steps_.suppressesSuggestions(dictionaryId)) return kResultSuccess;
  if ((request->flags & kRequestBuildConversion) == 0) return kResultSuccess;
  if (input == nullptr) return reported(kResultMissingObject, __LINE__);

  // A Zhuyin reading with marks is converted as its first run of syllables, the marks and the
  // rest in the keys but out of view, or as its leading marks (ChineseMarkedReading.cpp).
  const uint64_t reading = input->keyCursor;
  std::vector<MarkedPiece> pieces;
  if (services_.inputType == kInputTypeZhuyin && reading != 0)
    pieces = splitAtMarks(input->keyBuffer, std::min<uint64_t>(reading, kInputBufferUnits - 1));
  // A single piece without a mark is an ordinary reading and goes on without pieces.
  const bool marked = pieces.size() > 1 || (pieces.size() == 1 && pieces.front().mark);
  // Later steps take the reading's length from keyCursor, so shortening it hides the rest: of five
  // keys whose first piece ends at 3, only three are converted. Leading marks keep the full
  // cursor.
  if (marked && !pieces.front().mark) input->keyCursor = pieces.front().end;
  const EngineResult built = buildReading(beforeContext, contextNode, current, input, dictionaryId,
                                          request, marked ? &pieces : nullptr, reading);
  // Restored whatever the result, because the caller's record must show the full reading again.
  input->keyCursor = reading;
  return built;
}

EngineResult ChineseCandidateBuilder::buildReading(TokenNode* beforeContext, TokenNode* contextNode,
                                                   TokenNode* current, InputRecord* input,
                                                   uint8_t dictionaryId, CandidateRequest* request,
                                                   const std::vector<MarkedPiece>* pieces,
                                                   uint64_t reading) {
  ChineseBuildRequest r;
  r.beforeContext = beforeContext;
  r.contextNode = contextNode;
  r.current = current;
  r.input = input;
  r.dictionaryId = dictionaryId;
  r.request = request;
  r.pageSize = static_cast<uint16_t>(request->listLimit);
  r.selectionLimit = r.room = r.pageSize;
  // The tables must hold a whole page before anything is collected. No temporary node exists yet,
  // so a failure can return directly.
  if (r.pageSize > state_.tables.capacity) {
    const EngineResult resized = steps_.resizeCandidateTables(r.pageSize);
    if (resized != kResultSuccess) return resized;
  }

  // The part of the composition that the keys no longer cover: a composition length of 7 with 5
  // keys leaves a prefix of 2.
  const auto prefix = static_cast<uint16_t>(input->compositionLength - input->keyCount);
  // Read before the prefix nodes are added, since endChineseRequest needs the link as it was.
  r.savedNext = contextNode != nullptr ? contextNode->next() : nullptr;
  if (prefix > 0) {
    uint16_t nodes = 0;
    const EngineResult made =
        addPrefixContextNodes(services_.words, services_.inputType, input, contextNode,
                              &r.prefixFirst, &r.prefixSecond, &nodes, prefix);
    if (made != kResultSuccess) return made;
  }
  // Starting at the prefix makes text already converted in this composition count as the nearest
  // context.
  r.walkStart = r.prefixFirst != nullptr ? r.prefixFirst : contextNode;
  // A failing walk keeps the context words found so far; its status stands unless a later step
  // overwrites it.
  ConversionContextWords found;
  // The dictionary id is passed by address, so the zero test below sees the value the walk left
  // there.
  r.result = steps_.findContextWords(r.walkStart, &r.dictionaryId, &found);
  std::copy(std::begin(found.context), std::end(found.context), std::begin(r.context));
  r.contextCount = found.contextCount;
  r.nearest = found.nearest;
  r.nearestSlot = found.nearestSlot;
  // With no id so far, the language is looked for further back, before beforeContext. Finding none
  // is normal and falls back to the current language; another failure ends the request.
  if (r.dictionaryId == 0) {
    uint8_t id = 0;
    TokenNode* earlier = beforeContext != nullptr ? beforeContext->previous() : nullptr;
    const EngineResult found = steps_.findContextLanguage(earlier, &id);
    if (found != kResultSuccess && found != kResultNotFound) {
      r.result = found;
      endChineseRequest(r);
      return r.result;
    }
    r.dictionaryId = id != 0 ? id : services_.words.currentLanguageId();
  }
  steps_.clearContextCaches();
  r.emptyReading = input->keyCursor == 0;
  // Typed keys always use the current language, so an id found from the context matters only for
  // next-word predictions.
  if (!r.emptyReading) r.dictionaryId = services_.words.currentLanguageId();
  // A reading that starts with marks is delivered as those marks, with no conversion.
  if (pieces != nullptr && pieces->front().mark) {
    r.result = deliverLeadingMarks(r, *pieces, reading);
    endChineseRequest(r);
    return r.result;
  }
  // The caller's list may already hold candidates; this position separates them from the ones
  // added here.
  const size_t pageStart = request->candidates->size();

  bool deliver = true;
  // Once pages are recorded, the request is served from them and neither preparation nor
  // conversion runs again.
  if (state_.sources.candidatePageCount == 0) {
    bool convert = true;
    // Only the first page prepares the keys. Later pages rely on the segments already in the input
    // record.
    if (request->page == 0) {
      const EngineResult prepared = prepareChineseInput(r);
      if (prepared != kResultSuccess) {
        r.result = prepared;
        // Keys that form no Chinese segment may still be English words.
        if (prepared == kResultNotFound && services_.bridge != nullptr &&
            services_.bridge->isEnglishMixActive() != 0 && !r.emptyReading &&
            input->segments.segmentCount == 0) {
          // Sets r.result itself, so the not-found status stored above is replaced by the outcome
          // of the English words.
          deliverEnglishWordsOnly(r);
        }
        convert = deliver = false;
      }
    }
    if (convert) {
      const EngineResult converted = convertChineseInput(r);
      if (converted != kResultSuccess) {
        r.result = converted;
        deliver = false;
      }
    }
  }
  if (deliver) {
    r.result =
        state_.sources.candidatePageCount > 0 ? deliverCachedChinesePage(r) : deliverChinesePage(r);
  }
  // A conversion that found nothing may still be headed by the marked reading. If the list has
  // grown since pageStart, the request counts as successful even though the conversion did not.
  if (pieces != nullptr && (r.result == kResultSuccess || r.result == kResultNotFound)) {
    const EngineResult headed = headWithMarkedReading(r, *pieces, reading, pageStart);
    if (headed != kResultSuccess) {
      r.result = headed;
    } else if (request->candidates->size() > pageStart) {
      r.result = kResultSuccess;
    }
  }
  endChineseRequest(r);
  return r.result;
}

// Brings the segments in line with the keys in one of four ways: keep them, take them from the
// best sentence candidate, convert the whole sentence, or split the keys. A sentence list whose
// best text differs in length from the reading is not used and the keys are split instead. Also
// decides whether the segmentation itself is offered as a candidate.
EngineResult ChineseCandidateBuilder::prepareChineseInput(ChineseBuildRequest& r) {
  InputRecord& input = *r.input;
  ConversionCandidateState& state = state_.conversion;
  const uint32_t type = services_.inputType;
  const bool sentence = sentenceType(type);
  SegmentArray& segments = input.segments;
  const SentenceCandidateList& sentences = state.sentenceList;
  const SentenceCandidate* best = !sentences.empty() ? sentences.front() : nullptr;

  if (sentence && input.keepSegmentation == 1) {
    // The segmentation in place stays.
  } else if (sentence && best != nullptr && best->text.length() == input.keyCursor) {
    // The lengths are bytes ended by a zero, so counting them like a string gives the number of
    // segments; the bound covers an array with no zero in it.
    const auto count = static_cast<uint64_t>(
        strnlen(reinterpret_cast<const char*>(best->syllableLengths), kSentenceSegmentRoom));
    segments.segmentCount = count;
    segments.secondCount = 0;
    // One unit is held back so that the zero fill below always leaves a terminating NUL.
    const uint64_t textLength = std::min<uint64_t>(best->text.length(), kSegmentCapacity - 1);
    std::fill(std::begin(segments.text), std::end(segments.text), u'\0');
    std::copy_n(best->text.data(), textLength, segments.text);
    uint64_t position = 0;
    for (uint64_t k = 0; k < count; ++k) {
      // A segment never reaches past the sentence text.
      const uint64_t length =
          std::min<uint64_t>(best->syllableLengths[k], textLength - std::min(position, textLength));
      Segment& segment = segments.segment[k];
      if (!segment.text.assign(best->text.data() + position, length))
        return reported(kResultOutOfMemory, __LINE__);
      segment.value = 0;  // a new segmentation: nothing of it is converted yet
      segments.index[k] = length;
      int32_t initial = 0;
      if (length == 2 && services_.bridge != nullptr)
        services_.bridge->isTwoLetterInitial(segment.text.data(), &initial);
      // Flag 0 marks a segment that is only an initial: "h", or "zh" when the bridge confirms it.
      // "ni" gets 1, and without a bridge so does every two-letter segment.
      segment.flag = length == 1 || initial == 1 ? 0 : 1;
      position += length;
      // Steps over the separator, which the lengths don't count: in "ni'hao" with lengths 2 and 3,
      // position goes from 2 to 3, so the second segment is "hao".
      if (position < textLength && best->text.data()[position] == kSeparator) ++position;
    }
    state.offerSegmentation = segmentationWorthOffering(count, state) ? 1 : 0;
  } else if (sentence && !r.emptyReading && sentences.empty()) {
    char16_t reading[kSentenceReadingRoom] = {};
    const uint64_t length = input.sentenceReadingLength;
    // A reading of six units still leaves room for the NUL; a longer one is not copied and the
    // buffer stays empty.
    if (length < kSentenceReadingRoom) std::copy_n(input.keyBuffer, length, reading);
    char16_t converted[kCandidateTextUnits] = {};
    const EngineResult result = steps_.convertReadingToSentence(&input, reading, converted, 1);
    // The caller answers kResultNotFound by trying English words, so a failed conversion is
    // reported the same way as one without segments.
    if (result != kResultSuccess || segments.segmentCount == 0) return kResultNotFound;
    if (segmentationWorthOffering(segments.segmentCount, state)) state.offerSegmentation = 1;
  } else if (!r.emptyReading) {
    // An empty reading has no keys to prepare.
    const EngineResult result = steps_.prepareInputKeys(&input, &state.offerSegmentation, 1);
    if (result != kResultSuccess) return result;
  }
  // Overrides whatever the branches above decided: this input type gets no segmentation candidate.
  if (type == kInputTypeZhuyinSentence) state.offerSegmentation = 0;
  // An empty reading passes without segments because predictions don't need any.
  if (segments.segmentCount == 0 && !r.emptyReading) return kResultNotFound;
  return kResultSuccess;
}

// Offers English words for the composition text in place of a conversion. The status is returned
// and also left in r.result, which is what buildReading reads.
EngineResult ChineseCandidateBuilder::deliverEnglishWordsOnly(ChineseBuildRequest& r) {
  ConversionCandidateState& state = state_.conversion;
  InputRecord& input = *r.input;
  char16_t lowered[kCandidateTextUnits] = {};
  const uint64_t length = input.compositionText.length();
  // Equal length is refused too, because the buffer needs a unit for the NUL.
  if (length >= kCandidateTextUnits ||
      ZOMStrings_ToLower16(lowered, kCandidateTextUnits, input.compositionText.data(), 1) != 0) {
    r.result = kResultBadArgument;
    return r.result;
  }
  // The cursor may lie beyond the composition text, and the prediction must not be told of more
  // units than were lowered.
  const uint64_t reading = std::min<uint64_t>(input.keyCursor, length);
  // Cleared first, so a failed prediction leaves the list empty and ends in kResultNotFound
  // instead of showing old words.
  state.englishWords.clear();
  if (services_.bridge->predictEnglishWords(lowered, reading, &state.englishWords) ==
      kResultSuccess) {
    // With a page of 20 and 8 words this is 8; with 50 words it is 20.
    state.englishWordsPerPage =
        static_cast<uint16_t>(std::min<uint64_t>(r.pageSize, state.englishWords.size()));
    state.englishWordsReady = 1;
  }
  if (state.englishWords.empty() || r.pageSize == 0) {
    r.result = kResultNotFound;
    return r.result;
  }
  // The words form one page, which is recorded at once as the last.
  state.lastPageReached = 1;
  state.lastPageNumber = 1;
  // A copy is passed by address below, so a changed count does not reach the stored page size.
  uint16_t count = state.englishWordsPerPage;
  r.result = addEnglishWordCandidates(&state.englishWords, &count, kEnglishWordKind, 0,
                                      r.request->candidates, r.request->page);
  steps_.resetCandidates();
  state.pendingPredictions = 0;
  return r.result;
}

// Fills the primary and secondary lists for the page delivery that follows. An empty reading gives
// predictions, unchanged keys keep the lists as they are, and other keys go through the sentence
// or the segment conversion. A conversion that finds nothing is an error only for a single key;
// longer readings go on, since a shorter part may still convert.
EngineResult ChineseCandidateBuilder::convertChineseInput(ChineseBuildRequest& r) {
  InputRecord& input = *r.input;
  ConversionCandidateState& state = state_.conversion;
  WordCandidateList& primary = state.primary();
  WordCandidateList& secondary = state.secondary();

  if (r.emptyReading) {
    // The tests run from left to right, so the prediction is requested only with a context word at
    // hand and no node after the start of the walk. If a test fails, plain next-word candidates
    // are delivered below.
    if (r.contextCount >= 1 && r.walkStart != nullptr && r.walkStart->next() == nullptr &&
        steps_.predictFromContextWord(r.contextNode, &input, &primary, &secondary, r.nearest,
                                      r.dictionaryId) == kResultSuccess) {
      // Each prediction list is ordered, cleaned of duplicates and ranked by the context words.
      using Rank =
          EngineResult (ConversionScoring::*)(uint16_t, const WordId*, WordCandidateList*, uint8_t);
      // Pairs each list with its own order, ranking and counter, so that one loop handles both.
      // The rank entry is a member function pointer, called on the scoring object below.
      const struct {
        WordCandidateList* list;
        ChineseListOrder order;
        Rank rank;
        uint16_t* remaining;
      } passes[] = {{&primary, ChineseListOrder::kFirstComponent,
                     &ConversionScoring::rankCandidatesByContextPairs, &state.primaryRemaining},
                    {&secondary, ChineseListOrder::kComponents,
                     &ConversionScoring::rankCandidatesBySequence, &state.secondaryRemaining}};
      ConversionScoring scoring = conversionScoring();
      for (const auto& pass : passes) {
        // An empty list is skipped entirely, so its remaining counter keeps its former value.
        if (pass.list->empty()) continue;
        orderChineseList(pass.list, pass.order);
        removeDuplicateCandidates(pass.list, nullptr);
        const EngineResult ranked = (scoring.*pass.rank)(
            static_cast<uint16_t>(input.contextWordCount), r.context, pass.list, r.dictionaryId);
        if (ranked != kResultSuccess) return ranked;
        *pass.remaining = static_cast<uint16_t>(pass.list->count());
      }
      r.predictionLists = true;
      state.conversionFlags = kConversionFlagPredictions;
      return kResultSuccess;
    }
    return deliverNextWordCandidates(r, r.pageSize, 0);
  }

  const uint64_t reading = std::min<uint64_t>(input.keyCursor, kInputBufferUnits - 1);
  // The tones are separated in this copy only; keyBuffer stays raw, and the comparison below
  // depends on that.
  if (!input.keyText.assign(input.keyBuffer, reading))
    return reported(kResultOutOfMemory, __LINE__);
  if (isZhuyinInputType(services_.inputType)) separateFirstTones(input.keyText.text(), reading);
  // The same keys as last time mean that the lists still fit, so a later page can draw on them
  // without a new conversion. Empty stored keys never match.
  if (state.lastConvertedKeys.length() != 0 && state.lastConvertedKeys.length() == reading &&
      std::equal(input.keyBuffer, input.keyBuffer + reading, state.lastConvertedKeys.data())) {
    return kResultSuccess;
  }

  const uint32_t type = services_.inputType;
  // The lattice's extension marks a record whose sentence list holds a conversion of this input.
  const bool sentencePath = sentenceType(type) && !state.sentenceList.empty() &&
                            (input.sentenceSegmentation == 1 || input.latticeMarker == 1);
  EngineResult converted = kResultSuccess;
  uint8_t first = 0;
  uint8_t second = 0;
  uint8_t third = 0;
  // A reading of more segments than one conversion takes is not converted whole: the page delivery
  // starts at the conversion of its first kMaxSegments segments and goes on with shorter ones.
  const bool tooLong = input.segments.segmentCount > kMaxSegments;
  if (sentencePath && tooLong) {
    converted = kResultNotFound;
    clearSentenceList(&state.sentenceList);
    storeResultFlags(&state.conversionFlags, 0, 0, 0);
  } else if (sentencePath) {
    // If either list already holds candidates they are kept, and converted stays at success.
    if (primary.empty() && secondary.empty()) {
      uint8_t fullReading = 1;
      SentenceConversionArgs args;
      args.sentences = &state.sentenceList;
      args.completions = &secondary;
      args.exact = &primary;
      args.dictionaryId = r.dictionaryId;
      args.phraseFlag = &first;
      args.keepReading = 1;
      args.segmentedFlag = &second;
      args.exactReading = state.exactReading;
      args.extraFlag = &third;
      args.record = &input;
      args.fullReadingFlag = &fullReading;
      converted = services_.bridge != nullptr ? services_.bridge->buildSentenceCandidates(args)
                                              : kResultMissingObject;
      // A single key has no shorter part to fall back on, so nothing found is final.
      if (converted == kResultNotFound) {
        clearSentenceList(&state.sentenceList);
        if (reading == 1) return kResultNotFound;
      }
      // The segmentation is offered only when the conversion left both lists empty.
      state.offerSegmentation = primary.empty() && secondary.empty() ? 1 : 0;
      // The sentences have been used up by this conversion; an empty list also keeps a later one
      // off the sentence path.
      clearSentenceList(&state.sentenceList);
      storeResultFlags(&state.conversionFlags, first, second, third);
    } else {
      state.offerSegmentation = 0;
    }
  } else {
    const SegmentArray& segments = input.segments;
    // Looks at the segments before the last, at most six: for 4 segments 0 to 2, for 9 segments 0
    // to 5. With no segments the subtraction wraps and gives 6, but the loop's first test still
    // prevents any access.
    const uint64_t before = std::min<uint64_t>(segments.segmentCount - 1, 6);
    for (uint64_t k = 0; k + 1 < segments.segmentCount && k < before; ++k) {
      // One earlier segment that is incomplete or already has a value is enough to set the flag,
      // so the loop stops there.
      if (segments.segment[k].flag != 1 || segments.segment[k].value != 0) {
        second = 1;
        input.converterFlag = 1;
        break;
      }
    }
    state.duplicateKeyTable.clear();
    int32_t more = 0;
    if (tooLong) {
      converted = kResultNotFound;
    } else {
      converted = services_.bridge != nullptr ? services_.bridge->buildChineseCandidates(
                                                    &input, &secondary, &primary, &first, 1,
                                                    &second, r.dictionaryId, 0, &third, &more, 0)
                                              : kResultMissingObject;
    }
    if (converted == kResultNotFound && reading == 1) return kResultNotFound;
    // Words from earlier keys are dropped before the new prediction, whose status is not checked.
    // The ready flag stays 0 here, unlike in deliverEnglishWordsOnly.
    if (services_.bridge != nullptr && services_.bridge->isEnglishMixActive() != 0) {
      state.englishWordsPerPage = 0;
      state.englishWordsReady = 0;
      char16_t lowered[kCandidateTextUnits] = {};
      if (ZOMStrings_ToLower16(lowered, kCandidateTextUnits, input.keyText.data(), 1) != 0)
        return kResultBadArgument;
      state.englishWords.clear();
      services_.bridge->predictEnglishWords(lowered, reading, &state.englishWords);
    }
    // A first flag set by the converter withdraws the segmentation candidate that the preparation
    // may have offered.
    if (first != 0) state.offerSegmentation = 0;
    if (input.converterFlag == 0 && second != 0) input.converterFlag = 1;
    storeResultFlags(&state.conversionFlags, first, second, third);
  }
  // The segmentation candidate is for readings one conversion takes whole.
  if (tooLong) state.offerSegmentation = 0;
  SegmentArray& segments = input.segments;
  const bool separatorLast = reading != 0 && input.keyBuffer[reading - 1] == kSeparator;
  // One above the segment count when the whole reading found nothing or ends in a separator: 3
  // segments give 3 after a conversion and 4 otherwise. A reading that is too long always gives
  // 16.
  const uint64_t pending =
      tooLong ? kMaxSegments + 1
              : segments.segmentCount + (converted == kResultNotFound || separatorLast ? 1 : 0);
  // The field is one byte, so larger values are capped at 255 instead of wrapping to a small
  // number.
  segments.flag = static_cast<uint8_t>(std::min<uint64_t>(pending, 0xFF));
  state.conversionExhausted = 0;
  if (!state.conversionInput.assign(input.keyBuffer, reading) ||
      !state.conversionInputAlt.assign(input.keyBuffer, reading))
    return reported(kResultOutOfMemory, __LINE__);
  state.pendingPredictions = 0;
  state.conversionInputLength = static_cast<uint8_t>(
      sentencePath && input.compositionType == 6 ? input.sentenceReadingLength : reading);
  // Copied only after a new conversion; when the keys were unchanged, the request's flags stay 0.
  r.firstFlag = first;
  r.secondFlag = second;
  r.thirdFlag = third;
  return kResultSuccess;
}

// Hands over the link saved before the prefix nodes were added, and both node pointers by address.
// It leaves r.result alone, so callers can return it afterwards.
void ChineseCandidateBuilder::endChineseRequest(ChineseBuildRequest& r) {
  endConversionRequest(r.contextNode, r.savedNext, &r.prefixFirst, &r.prefixSecond);
}
