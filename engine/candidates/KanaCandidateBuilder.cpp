// The Japanese conversion builder's entry, page arithmetic, navigation words, context words, kana
// reading and the conversion of a new input. Kana and romaji input become the Japanese converter's
// lists of WordCandidates (primary, secondary and leading), ranked by the words before the cursor;
// KanaListFilling.cpp turns them and a row of further sources into the page.
//
// Invariants of a request: once the context node's link is taken, every return passes through
// endKanaRequest, so the caller's context node never keeps a link to a temporary node that is gone;
// the running status (r.status) is overwritten by each step and returned at the end.
#include "engine/candidates/KanaCandidateBuilder.h"

#include <algorithm>
#include <cstring>

#include "CharClass.h"
#include "EngineStatus.h"
#include "UnicodeText.h"
#include "engine/candidates/CandidateText.h"
#include "engine/candidates/ChineseBuildRequest.h"
#include "engine/candidates/ConversionContext.h"
#include "engine/candidates/ConversionScoring.h"
#include "engine/candidates/SuggestionPass.h"
#include "engine/candidates/UserReadingWords.h"
#include "engine/cjk/CjkBridge.h"
#include "engine/cjk/CjkTypes.h"
#include "engine/cjk/NaviWordDatabase.h"
#include "engine/core/CandidateBuilders.h"
#include "engine/core/NaviWords.h"
#include "engine/core/WordLookup.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/dictionary/UserDictionary.h"
#include "input/Token.h"
#include "input/TokenNode.h"
#include "zomsystem/zomstrings_case.h"

namespace {

constexpr uint32_t kRequestBuildConversion = 0x10000;
constexpr uint8_t kJapanese = 67;
constexpr uint32_t kKanaType = 256;
constexpr uint32_t kRomajiType = 512;
constexpr uint32_t kServiceRomajiType = 1024;
constexpr uint16_t kSearchPageLimit = 30;
// The navigation words leave the last of 48 places to the typed reading.
constexpr size_t kNaviListLimit = kNaviMaxCandidates;
constexpr uint16_t kMinConversionTarget = 2;
constexpr uint64_t kMostPlainSegments = 5;
constexpr uint64_t kMostSegmentsForSingleCheck = 3;
constexpr uint64_t kMostSegmentsForSegmentation = 29;
constexpr uint32_t kUserWordsDone = 0x01;
constexpr uint32_t kKeyedPassDone = 0x20;
constexpr char16_t kApostrophe = u'\'';

constexpr auto reported = reportedBy<kStatusModulePredictionCore>;

uint64_t unitsOf(const char16_t* text, uint64_t capacity) {
  return std::char_traits<char16_t>::length(text) < capacity
             ? std::char_traits<char16_t>::length(text)
             : capacity;
}

// The text of a node's token into a 255-unit buffer, empty without one.
void copyNodeText(const TokenNode* node, char16_t (&out)[kInputBufferUnits]) {
  out[0] = 0;
  const Token* token = node != nullptr ? node->token() : nullptr;
  if (token == nullptr || token->text().data() == nullptr) return;
  const uint64_t length = std::min<uint64_t>(token->textLength(), kInputBufferUnits - 1);
  std::copy_n(token->text().data(), length, out);
  out[length] = 0;
}

// Lists placed by cost gather in whichever array has the room (WordCandidateList::takeAfter),
// so the primary list may leave a conversion holding the larger array. Before the lists are filled
// again, each takes back the array its role needs: the secondary list, which the longer readings
// fill and the counted delivery joins both lists into, the larger. Otherwise the secondary list
// would grow an array of its own beside it at the next reading.
void giveListsTheirArrays(ConversionCandidateState& state) {
  if (state.primary().capacity() <= state.secondary().capacity()) return;
  state.primary().clear();
  state.secondary().clear();
  state.primary().swap(state.secondary());
}

bool equalIgnoringCase(const char16_t* a, uint64_t aLength, const char16_t* b, uint64_t bLength) {
  if (aLength != bLength) return false;
  int32_t difference = 1;
  return ZOMStrings_CompareNoCaseN16(a, b, aLength, 1, &difference) == 0 && difference == 0;
}

}  // namespace

KanaPageRoom kanaPageRoom(uint16_t pageSize, int16_t naviCount) {
  // Navigation words beyond the page leave no room rather than a wrapped count.
  const auto navi = static_cast<uint16_t>(std::max<int16_t>(naviCount, 0));
  KanaPageRoom room;
  room.remaining = pageSize > navi ? static_cast<uint16_t>(pageSize - navi) : 0;
  room.conversionTarget =
      std::max<uint16_t>(static_cast<uint16_t>(room.remaining * 3 / 4), kMinConversionTarget);
  return room;
}

EngineResult KanaCandidateBuilder::buildKanaCandidates(TokenNode* olderContext,
                                                       TokenNode* contextNode, TokenNode* keyed,
                                                       InputRecord* input, uint8_t dictionaryId,
                                                       CandidateRequest* request,
                                                       uint8_t autoText) {
  if (request == nullptr || request->candidates == nullptr)
    return reported(kResultMissingObject, __LINE__);
  KanaBuildRequest r;
  r.olderContext = olderContext;
  r.contextNode = contextNode;
  r.keyed = keyed;
  r.input = input;
  r.request = request;
  r.dictionaryId = dictionaryId;
  r.autoText = autoText;
  r.pageSize = static_cast<uint16_t>(std::min<uint32_t>(request->listLimit, UINT16_MAX));
  r.wordLimit = static_cast<uint16_t>(request->wantedCount & 0xFFFF);
  if (services_.searchMode != 0) {
    r.pageSize = std::min(r.pageSize, kSearchPageLimit);
    r.wordLimit = std::min(r.wordLimit, kSearchPageLimit);
  }
  if ((request->flags & kRequestBuildConversion) == 0) return kResultSuccess;

  const EngineResult setUp = setUpKanaBuild(r);
  if (!r.linksTaken) return r.status;
  bool fill = false;
  if (setUp == kResultSuccess) {
    const EngineResult routed = state_.sources.candidatePageCount == 0
                                    ? convertKanaInput(r, &fill)
                                    : deliverStoredKanaPage(r, &fill);
    if (routed != kResultSuccess) fill = false;
  }
  if (fill) {
    fillKanaPage(r);
    // A conversion the user committed for this very reading that no path of the lattice spells
    // leads; every other the learned costs carry (convertKanaInput clears the lead).
    putFirst(r.request->candidates, r.userLead);
    preferNavigationPlaces(r);
  }
  endKanaRequest(r);
  return r.status;
}

// Steps up to the reading WordIds. Answers 1 to go on; any other answer ends the build with
// r.status (the context node's link is given back when it was taken).
EngineResult KanaCandidateBuilder::setUpKanaBuild(KanaBuildRequest& r) {
  InputRecord* input = r.input;
  if (r.request->page == 0 && input != nullptr) {
    input->kanaReading[0] = input->displayReading[0] = input->mappedReading[0] = 0;
    if (input->keyCount == 0 && services_.bridge != nullptr) {
      if (auto* cache = services_.bridge->readingChunkCache()) cache->clear();
    }
  }
  r.status = kResultSuccess;
  uint32_t type = services_.inputType;
  if (type == kServiceRomajiType) type = kRomajiType;
  if ((type != kRomajiType && type != kKanaType) || input == nullptr) {
    r.status = kResultFalse;
    return kResultFalse;
  }
  r.inputType = type;
  r.dictionaryId = kJapanese;

  const bool navigation = services_.navigation.naviEnabled() != 0 &&
                          services_.navigation.naviDatabaseLoaded() != 0 &&
                          services_.navigation.database() != nullptr;
  if (navigation) {
    const EngineResult navi = addKanaNaviWords(r);
    if (navi != kResultSuccess) {
      r.status = navi;
      return navi;
    }
    // Before a key the next words of a destination are the navigation list's alone: the
    // conversion's next words after a place name are the general text's (大阪: の, を, ます).
    if (input->keyCount == 0) return kResultFalse;
  } else if (input->keyCount != 0 && services_.navigation.database() != nullptr) {
    services_.navigation.database()->clearSelection();
    services_.navigation.database()->clearSelections();
  }

  const KanaPageRoom room = kanaPageRoom(r.pageSize, r.naviCount);
  r.remaining = room.remaining;
  r.conversionTarget = room.conversionTarget;
  checkKanaSegments(r, false);
  if (state_.tables.capacity < r.remaining) {
    const EngineResult resized = steps_.resizeCandidateTables(r.remaining);
    if (resized != kResultSuccess) {
      r.status = resized;
      return resized;
    }
  }

  r.savedNext = r.contextNode != nullptr ? r.contextNode->next() : nullptr;
  r.linksTaken = true;
  const auto prefix = static_cast<int16_t>(input->compositionLength - input->keyCount);
  if (prefix > 0) {
    uint16_t nodes = 0;
    const EngineResult made = addPrefixContextNodes(services_.words, services_.inputType, input,
                                                    r.contextNode, &r.prefixFirst, &r.prefixSecond,
                                                    &nodes, static_cast<uint16_t>(prefix));
    if (made != kResultSuccess) {
      r.status = made;
      return made;
    }
  }
  r.walkStart = r.prefixFirst != nullptr ? r.prefixFirst : r.contextNode;

  steps_.updateSentenceStartContext(r.contextNode, r.olderContext);
  // A failing walk keeps the context words found so far; its status stands until a later step.
  const EngineResult walked = findKanaContextWords(r);
  if (walked != kResultSuccess) r.status = walked;
  state_.tables.bestWords.reservedA = 0;
  state_.tables.bestWords.reservedB = 255;
  steps_.clearContextCaches();

  r.emptyReading = input->keyCursor == 0;
  if (input->segments.segmentCount != 0 && r.request->page == 0 && !r.emptyReading &&
      services_.bridge != nullptr) {
    r.status = services_.bridge->buildKanaReading(input, 1, true);
  }
  r.readingLength = unitsOf(input->displayReading, kInputBufferUnits - 1);
  if (navigation && r.readingLength != 0 && r.naviCount != 0) {
    const EngineResult entry = addKanaReadingEntry(r);
    if (entry != kResultSuccess) {
      r.status = entry;
      return entry;
    }
    if (r.request->candidates->size() >= r.pageSize) return kResultFalse;
  }

  r.kanaReadingWordId = r.displayReadingWordId = 0;
  if (input->keyCount != 0) {
    struct Lookup {
      const char16_t* reading;
      WordId* out;
    } lookups[] = {{input->displayReading, &r.displayReadingWordId},
                   {input->kanaReading, &r.kanaReadingWordId}};
    for (const Lookup& lookup : lookups) {
      if (lookup.reading[0] == 0) continue;
      uint8_t id = r.dictionaryId;
      services_.words.lookupWordIdInDictionary(lookup.reading, lookup.out, &id);
      if (id != kJapanese) *lookup.out = 0;
    }
  }
  return kResultSuccess;
}

EngineResult KanaCandidateBuilder::addKanaNaviWords(KanaBuildRequest& r) {
  InputRecord& input = *r.input;
  SuggestionEntryList* output = r.request->candidates;
  char16_t older[kInputBufferUnits];
  char16_t previous[kInputBufferUnits];
  copyNodeText(r.olderContext, older);
  copyNodeText(r.contextNode, previous);
  input.keyText.clear();
  if (input.keyCount != 0) {
    char16_t reading[kInputBufferUnits] = {};
    const uint64_t keys = std::min<uint64_t>(input.keyCursor, kInputBufferUnits - 1);
    std::copy_n(input.keyBuffer, keys, reading);
    const EngineResult found =
        services_.navigation.database()->findJapanese(older, previous, reading, output);
    if (found != kResultSuccess && found != kResultFalse) return found;
    services_.navigation.database()->clearSelection();
    if (!input.keyText.assign(input.keyBuffer, keys)) return reported(kResultOutOfMemory, __LINE__);
  } else if (r.contextNode != nullptr && r.contextNode->token() != nullptr) {
    const uint64_t previousLength = unitsOf(previous, kInputBufferUnits - 1);
    int32_t id = services_.navigation.database()->selectedIndex();
    if (id == -1) {
      std::vector<NaviSelectionEntry> selections;
      const EngineResult copied = services_.navigation.database()->copySelections(&selections);
      if (copied != kResultSuccess) return copied;
      if (!selections.empty() && selections.back().id != -1 &&
          selections.back().length == previousLength) {
        const NaviSelectionEntry& last = selections.back();
        // The entry names the previous word only when its text is that word; else nothing follows.
        if (previousLength > kNaviTextUnits ||
            !std::equal(last.text, last.text + last.length, previous)) {
          r.naviCount = 0;
          return kResultSuccess;
        }
        id = last.id;
      } else {
        std::vector<uint32_t> longer;
        const EngineResult looked =
            services_.navigation.database()->japaneseReadingIds(previous, &id, &longer, true);
        if (looked != kResultSuccess) id = -1;
      }
    }
    if (id != -1) {
      const EngineResult followed =
          services_.navigation.database()->predictJapaneseNextWords(older, previous, id, output);
      if (followed != kResultSuccess) return followed;
    }
  }
  const size_t size = output->size();
  r.naviCount = static_cast<int16_t>(std::min<size_t>(size, INT16_MAX));
  if (r.naviCount >= 1 && r.naviCount < static_cast<int16_t>(kNaviListLimit)) ++r.naviCount;
  return kResultSuccess;
}

// The single reading check and the count of segments that are not plain. With firstConversion the
// check also needs nothing converted in front of the reading.
void KanaCandidateBuilder::checkKanaSegments(KanaBuildRequest& r, bool firstConversion) {
  const InputRecord& input = *r.input;
  const SegmentArray& segments = input.segments;
  const uint64_t count = std::min<uint64_t>(segments.segmentCount, kSegmentCapacity);
  r.singleReadingCheck = false;
  if (r.inputType == kRomajiType && state_.conversion.letterPredictionEnabled != 0 &&
      input.compositionType == 1 && count >= 2 && count <= 10) {
    const WideString& last = segments.segment[count - 1].text;
    const bool punctuation = last.length() == 1 && (unicodeCharClass(last.data()[0]) & 0x400) != 0;
    if (!punctuation) {
      r.singleReadingCheck = r.request->page == 0 && services_.singleReadingOption != 0 &&
                             input.keyCursor == input.keyCount;
      if (firstConversion && input.compositionLength != input.keyCount)
        r.singleReadingCheck = false;
    }
  }
  uint64_t notPlain = 0;
  for (uint64_t i = 0; i < count; ++i) {
    if (segments.segment[i].flag != 1) ++notPlain;
  }
  if (notPlain > kMostPlainSegments) {
    notPlain = 0;
    r.tooManySegments = true;
  }
  if (notPlain > kMostSegmentsForSingleCheck) r.singleReadingCheck = false;
}

// The same walk as the Chinese builder's, keeping the request's dictionary.
EngineResult KanaCandidateBuilder::findKanaContextWords(KanaBuildRequest& r) {
  ConversionContextWords found;
  // The dictionary id the walk writes is not the build's.
  uint8_t walked = r.dictionaryId;
  const EngineResult result = steps_.findContextWords(r.walkStart, &walked, &found);
  std::copy(std::begin(found.context), std::end(found.context), std::begin(r.context));
  r.contextCount = found.contextCount;
  r.firstSlot = found.nearestSlot;
  return result;
}

// The display reading after the navigation words, unless an entry already spells it; a full list
// of 48 gives up its last entry for it.
EngineResult KanaCandidateBuilder::addKanaReadingEntry(KanaBuildRequest& r) {
  SuggestionEntryList* output = r.request->candidates;
  const char16_t* reading = r.input->displayReading;
  for (const SuggestionEntry* entry : *output) {
    if (entry != nullptr &&
        equalIgnoringCase(entry->text.data(), entry->text.length(), reading, r.readingLength))
      return kResultSuccess;
  }
  auto* entry = createEngineObject<SuggestionEntry>(0, reading, r.readingLength, -1);
  if (entry == nullptr) return reported(kResultOutOfMemory, __LINE__);
  if (output->size() == kNaviListLimit) {
    delete output->back();
    output->pop_back();
  }
  if (!appendEntry(output, entry)) return reported(kResultOutOfMemory, __LINE__);
  return kResultSuccess;
}

void KanaCandidateBuilder::preferNavigationPlaces(KanaBuildRequest& r) {
  NaviWordDatabase* navi = services_.navigation.database();
  if (services_.navigation.naviEnabled() == 0 || services_.navigation.naviDatabaseLoaded() == 0 ||
      navi == nullptr || r.readingLength == 0) {
    return;
  }
  // A destination of one character (津) would take nearly every conversion along.
  constexpr size_t kShortestPlace = 2;
  const auto beginsWithPlace = [navi](const SuggestionEntry* entry) {
    if (entry == nullptr) return false;
    char16_t prefix[kNaviTextUnits];
    for (size_t n = std::min<size_t>(entry->text.length(), kNaviTextUnits - 1); n >= kShortestPlace;
         --n) {
      std::copy_n(entry->text.data(), n, prefix);
      prefix[n] = 0;
      int32_t id = -1;
      if (navi->japaneseWrittenId(prefix, &id) == kResultSuccess && id != -1) return true;
    }
    return false;
  };
  SuggestionEntryList& output = *r.request->candidates;
  const size_t navigationWords = std::min<size_t>(std::max<int16_t>(r.naviCount, 0), output.size());
  std::stable_partition(output.begin() + static_cast<std::ptrdiff_t>(navigationWords), output.end(),
                        beginsWithPlace);
}

EngineResult KanaCandidateBuilder::addKanaNextWords(KanaBuildRequest& r, uint16_t wanted,
                                                    uint16_t capacity, uint8_t continuation,
                                                    bool withInput) {
  NextWordFill fill;
  fill.node = r.walkStart;
  fill.context = r.context;
  fill.contextCount = r.contextCount;
  fill.capacity = capacity;
  fill.wanted = wanted;
  fill.dictionaryId = r.dictionaryId;
  fill.slot = r.firstSlot;
  fill.pageIndex = r.request->page;
  fill.continuation = continuation;
  fill.fromPredictionLists = r.contextPredicted ? 1 : 0;
  uint16_t count = 0;
  r.status = steps_.addNextWordCandidates(fill, &count);
  count = std::min(count, std::min(wanted, state_.tables.capacity));
  r.added += count;
  const EngineResult appended =
      steps_.appendSuggestionEntries(state_.tables.working, count, 1, r.lengthStamp,
                                     r.request->candidates, withInput ? r.input : nullptr);
  if (r.status == kResultSuccess) r.status = appended;
  steps_.resetCandidates();
  return r.status;
}

// Steps of a new input (no page recorded yet). *fill tells whether the page filling follows.
EngineResult KanaCandidateBuilder::convertKanaInput(KanaBuildRequest& r, bool* fill) {
  InputRecord& input = *r.input;
  ConversionCandidateState& state = state_.conversion;
  const uint16_t page = r.request->page;
  if (page == 0) {
    r.status = steps_.prepareInputKeys(&input, &state.offerSegmentation, kRomajiType);
    if (input.segments.segmentCount == 0 && !r.emptyReading) {
      SuggestionEntryList* output = r.request->candidates;
      if (output->size() < r.request->listLimit &&
          (state_.sources.requestFlags & kUserWordsDone) == 0) {
        uint64_t count = 0;
        steps_.addUserWordCompletions(output, &input, &count, 3, 0);
        r.added += count;
      }
      r.status = kResultNotFound;
      return kResultNotFound;
    }
    checkKanaSegments(r, true);
  }

  // The keyed token's own suggestions, once per input: a later page of the same input has them
  // on the page they were delivered with.
  if (r.keyed != nullptr && input.keyCount == 0 &&
      (state_.sources.requestFlags & kKeyedPassDone) == 0) {
    steps_.resetCandidates();
    SuggestionPassArgs args;
    args.previous = r.walkStart;
    args.current = r.keyed;
    args.resultLimit = r.wordLimit;
    args.candidates = state_.tables.working;
    args.capacity = r.remaining;
    args.languageId = r.dictionaryId;
    uint16_t count = 0;
    r.status = steps_.runSuggestionPass(args, &count);
    count = std::min(count, r.remaining);
    steps_.fillTextsFromWordIds(state_.tables.working, count);
    state_.contextPassCount = count;
    steps_.appendSuggestionEntries(state_.tables.working, count, 1, 0, r.request->candidates,
                                   r.input);
    steps_.resetCandidates();
    state_.sources.requestFlags |= kKeyedPassDone;
  }

  if (r.emptyReading) {
    state_.kanaListsCosted = false;
    learnPickedKanaWords(r);
    if (r.contextCount != 0 && r.walkStart != nullptr && r.walkStart->next() == nullptr) {
      r.status = steps_.predictFromContextWord(r.contextNode, &input, &state.primary(),
                                               &state.secondary(), r.context[0], r.dictionaryId);
      if (r.status == kResultSuccess) {
        using Rank = EngineResult (ConversionScoring::*)(uint16_t, const WordId*,
                                                         WordCandidateList*, uint8_t);
        const struct {
          WordCandidateList* list;
          ChineseListOrder order;
          Rank rank;
        } passes[] = {{&state.primary(), ChineseListOrder::kFirstComponent,
                       &ConversionScoring::rankCandidatesByContextPairs},
                      {&state.secondary(), ChineseListOrder::kComponents,
                       &ConversionScoring::rankCandidatesBySequence}};
        ConversionScoring scoring = conversionScoring();
        for (const auto& pass : passes) {
          if (pass.list->empty()) continue;
          orderChineseList(pass.list, pass.order);
          removeDuplicateCandidates(pass.list, nullptr);
          r.contextPredicted = true;
          state.conversionFlags = kConversionFlagPredictions;
          r.status = (scoring.*pass.rank)(static_cast<uint16_t>(input.contextWordCount & 0xFFFF),
                                          r.context, pass.list, r.dictionaryId);
          if (r.status != kResultSuccess) return r.status;
        }
      } else {
        addKanaNextWords(r, r.remaining, state_.tables.capacity, 0, false);
      }
    } else {
      addKanaNextWords(r, r.remaining, state_.tables.capacity, 0, true);
    }
    *fill = true;
    return kResultSuccess;
  }

  const uint64_t reading = std::min<uint64_t>(input.keyCursor, kInputBufferUnits - 1);
  if (!input.keyText.assign(input.keyBuffer, reading))
    return r.status = reported(kResultOutOfMemory, __LINE__);
  // The same keys again keep their lists: no second conversion.
  if (state.lastConvertedKeys.length() != 0 && state.lastConvertedKeys.length() == reading &&
      std::equal(input.keyBuffer, input.keyBuffer + reading, state.lastConvertedKeys.data())) {
    *fill = true;
    return kResultSuccess;
  }
  state.duplicateKeyTable.clear();
  SegmentArray& segments = input.segments;
  segments.flag = static_cast<uint8_t>(segments.segmentCount & 0xFF);
  input.converterFlag = 0;
  EngineResult converted = kResultMissingObject;
  if (services_.bridge != nullptr) {
    giveListsTheirArrays(state);
    converted = services_.bridge->buildJapaneseCandidates(
        &input, &state.secondary(), &state.primary(), &state.leading(), &r.flag1, 1, 0,
        r.dictionaryId, input.keyCursor < input.keyCount ? 1 : 0, &r.flag2, 1, 0, 1, 1, 1, 250);
  }
  r.status = converted;
  if (converted == kResultNotFound || (reading != 0 && input.keyBuffer[reading - 1] == kApostrophe))
    segments.flag = static_cast<uint8_t>(segments.flag + 1);
  if (r.singleReadingCheck && state.primary().empty() && state.secondary().empty() &&
      services_.bridge->isWideSymbolText(input.keyText.data()) != kResultSuccess &&
      services_.words.dictionaryManager() != nullptr) {
    if (DictionaryBase* dictionary = services_.words.dictionaryManager()->findDictionary(
            services_.words.currentLanguageId())) {
      WordId found = 0;
      dictionary->findWord(input.kanaReading, &found);
      r.status = dictionary->findWord(input.displayReading, &found);
    }
  }
  const EngineResult ordered = orderKanaLists(r);
  if (ordered != kResultSuccess) return r.status = ordered;
  auto* user = static_cast<UserDictionary*>(services_.words.userDictionary());
  for (WordCandidateList* list : {&state.leading(), &state.primary(), &state.secondary()})
    dropUserWordsOfMarkedReadings(list, user);
  // With word costs the lattice's conversions of the reading go before the other conversions
  // (which it orders by the same cost) unless a user's word leads them.
  bool pathsFirst = state.primary().empty();
  state_.kanaListsCosted = false;
  const bool costed = services_.bridge != nullptr && services_.bridge->japaneseCosts() != nullptr;
  if (costed) pathsFirst = costKanaReading(r) || pathsFirst;
  keepUserWordsOfReading(&state.leading(), &state.secondary(), user, services_.words,
                         r.dictionaryId, input.kanaReading, &r.userLead);
  // The user's conversion of the whole reading is learned as a path of the lattice's words, whose
  // learned costs carry it to the head of the lattice's conversions: the page keeps the lattice's
  // order. Only a conversion no path spells leads as the user's word.
  if (costed && !r.userLead.empty() &&
      state_.kanaLearned.spells(std::u16string(input.kanaReading), r.userLead)) {
    r.userLead.clear();
    pathsFirst = true;
  }
  noteTopKanaCandidate(r);

  state.offerSegmentation =
      r.tooManySegments || segments.segmentCount > kMostSegmentsForSegmentation
          ? 0
          : static_cast<uint8_t>((state.offerSegmentation != 0 || r.marked) && pathsFirst ? 1 : 0);
  state.conversionExhausted = 0;
  if (!state.conversionInput.assign(input.keyBuffer, reading) ||
      !state.conversionInputAlt.assign(input.keyBuffer, reading))
    return r.status = reported(kResultOutOfMemory, __LINE__);
  state.pendingPredictions = 0;
  if (input.converterFlag == 0 && r.flag4 != 0) input.converterFlag = 1;
  storeResultFlags(&state.conversionFlags, r.flag1, r.flag4, r.flag2);
  state.conversionInputLength = static_cast<uint8_t>(input.keyCursor & 0xFF);
  *fill = true;
  return kResultSuccess;
}

// The conversion lists in their delivery order: scored with the context words (converter flag 1
// clear) or without them, duplicates removed, and with flag 1 and without word costs the two best
// secondary entries merged into the first primary places by score.
EngineResult KanaCandidateBuilder::orderKanaLists(KanaBuildRequest& r) {
  ConversionCandidateState& state = state_.conversion;
  WordCandidateList& primary = state.primary();
  WordCandidateList& secondary = state.secondary();
  KeySequenceTable* table = &state.duplicateKeyTable;
  EngineResult scored = kResultSuccess;
  auto score = [&](WordCandidateList* list, bool withContext) {
    r.status = withContext ? conversionScoring().scoreCandidatesWithContext(
                                 r.contextCount, r.context, list, r.dictionaryId)
                           : conversionScoring().scoreCandidatesWithoutContext(
                                 r.contextCount, r.context, list, r.dictionaryId);
    return r.status;
  };
  if (r.flag1 == 0) {
    if (!primary.empty()) {
      orderChineseList(&primary, ChineseListOrder::kFirstComponent);
      removeDuplicateCandidates(&primary, table);
      if ((scored = score(&primary, true)) != kResultSuccess) return scored;
    }
    if (secondary.empty()) {
      orderChineseList(&primary, ChineseListOrder::kScore);
    } else {
      orderChineseList(&secondary, ChineseListOrder::kFirstComponent);
      removeDuplicateCandidates(&secondary, table);
      if (!primary.empty()) {
        orderChineseList(&primary, ChineseListOrder::kComponents);
        if ((scored = score(&primary, true)) != kResultSuccess) return scored;
        orderChineseList(&primary, ChineseListOrder::kScore);
      }
      if ((scored = score(&secondary, true)) != kResultSuccess) return scored;
    }
    return kResultSuccess;
  }

  if (!primary.empty()) {
    if ((scored = score(&primary, false)) != kResultSuccess) return scored;
    if (secondary.empty()) {
      orderChineseList(&primary, ChineseListOrder::kComponents);
      removeDuplicateCandidates(&primary, table);
      orderChineseList(&primary, ChineseListOrder::kScore);
    }
  }
  if (!secondary.empty()) {
    orderChineseList(&secondary, ChineseListOrder::kComponents);
    removeDuplicateCandidates(&secondary, table);
    if (!primary.empty()) {
      orderChineseList(&primary, ChineseListOrder::kComponents);
      removeDuplicateCandidates(&primary, table);
      orderChineseList(&primary, ChineseListOrder::kScore);
    }
    if ((scored = score(&secondary, false)) != kResultSuccess) return scored;
    orderChineseList(&secondary, ChineseListOrder::kScore);
  }

  // With word costs the lattice places both lists as one (KanaLatticeCandidates.cpp), the counted
  // order keeping only the user's words' places and the order of equal costs; only the counted
  // search moves the best longer words among the first whole-reading words.
  if (services_.bridge != nullptr && services_.bridge->japaneseCosts() != nullptr)
    return kResultSuccess;
  // Places of the first two secondary entries among the first five primary ones.
  constexpr size_t kMerged = 2;
  constexpr size_t kPrimaryWalk = 5;
  size_t positions[kMerged] = {};
  size_t found = 0;
  size_t i = 0;
  for (size_t j = 0; j < kMerged && j < secondary.count(); ++j) {
    bool placed = false;
    for (; i < std::min(kPrimaryWalk, primary.count()); ++i) {
      if (primary[i].score < secondary[j].score) {
        positions[found++] = i + 1;
        placed = true;
        break;
      }
    }
    if (!placed) break;
  }
  // Each position counts in the primary list as it stands after the earlier moves.
  size_t last = SIZE_MAX;
  for (size_t k = 0; k < found && !secondary.empty(); ++k) {
    size_t at = positions[k];
    if (at == last) ++at;
    last = at;
    at = std::min(at, primary.count());
    if (!primary.append(secondary[0])) return reported(kResultOutOfMemory, __LINE__);
    std::rotate(primary.begin() + at, primary.end() - 1, primary.end());
    secondary.erase(0);
  }
  return kResultSuccess;
}

void KanaCandidateBuilder::noteTopKanaCandidate(KanaBuildRequest& r) {
  ConversionCandidateState& state = state_.conversion;
  const WordId keptWord = state_.topJapaneseWordId;
  const uint32_t keptCount = state_.topJapaneseCount;
  state_.topJapaneseWordId = 0;
  state_.topJapaneseCount = 0;
  if (r.request->page != 0) {
    state_.topJapaneseWordId = keptWord;
    state_.topJapaneseCount = keptCount;
    return;
  }
  if (services_.words.dictionaryManager() == nullptr) return;
  auto countOf = [&](const WordCandidateList& list, WordId* word, uint32_t* count) {
    *word = 0;
    *count = 0;
    if (list.empty() || list[0].unitCount == 0) return false;
    *word = makeWordId(list[0].unitIds[0], r.dictionaryId);
    services_.words.dictionaryManager()->getWordCount(*word, count);
    return true;
  };
  WordId word = 0;
  uint32_t count = 0;
  if (countOf(state.primary(), &word, &count)) {
    state_.topJapaneseWordId = word;
    state_.topJapaneseCount = count;
  }
  if (countOf(state.secondary(), &word, &count) && count > state_.topJapaneseCount) {
    state_.topJapaneseWordId = word;
    state_.topJapaneseCount = count;
  }
}

// A page recorded earlier is replayed; the page after the last recorded one continues the lists.
EngineResult KanaCandidateBuilder::deliverStoredKanaPage(KanaBuildRequest& r, bool* fill) {
  ConversionCandidateState& state = state_.conversion;
  const uint32_t pages = state_.sources.candidatePageCount;
  const uint16_t index = r.request->page;
  if (!r.contextPredicted && r.emptyReading && index == pages && state.primary().empty() &&
      state.leading().empty() && state.secondary().empty()) {
    addKanaNextWords(r, r.remaining, r.wordLimit, 0, true);
  } else if (index != pages) {
    if (index < pages) {
      uint16_t count = 0;
      r.status = steps_.emitCachedCandidates(r.input, &state_.sources.candidatePages[index],
                                             state_.tables.working, r.dictionaryId, &count,
                                             r.request->candidates, index, r.wordLimit);
      r.added = count;
    } else {
      r.status = kResultNotFound;
    }
    return kResultSuccess;
  }
  const uint16_t flags = state.conversionFlags;
  r.flag1 = (flags & kConversionFlagFirst) != 0 ? 1 : 0;
  r.flag4 = (flags & kConversionFlagSecond) != 0 ? 1 : 0;
  r.flag2 = (flags & kConversionFlagThird) != 0 ? 1 : 0;
  r.contextPredicted = (flags & kConversionFlagPredictions) != 0;
  *fill = true;
  return kResultSuccess;
}

void KanaCandidateBuilder::endKanaRequest(KanaBuildRequest& r) {
  endConversionRequest(r.contextNode, r.savedNext, &r.prefixFirst, &r.prefixSecond);
}
