// Page delivery of the Chinese conversion builder: a page recorded earlier is replayed; otherwise
// the page is drained from the two conversion lists, best first, behind the phrase-segmentation
// candidate on page 0 and the English words of the page, topped up by shorter phrase conversions
// when the lists run dry and by next-word predictions for an empty reading.
//
// Every drain loop relies on the collectors taking the candidates they look at out of their list;
// a pass that delivers nothing, or a phrase conversion that does not lower the pending segment
// count, ends its loop, so no list content can keep a request running.
#include <algorithm>
#include <new>

#include "EngineStatus.h"
#include "engine/candidates/ChineseBuildRequest.h"
#include "engine/candidates/ChineseCandidateBuilder.h"
#include "engine/candidates/ConversionScoring.h"
#include "engine/cjk/CjkBridge.h"
#include "engine/cjk/CjkTypes.h"
#include "engine/core/CandidateBuilders.h"
#include "input/TokenNode.h"

namespace {

// Covers three flag bits, 21 to 23. deliverChinesePage tests it with a plain "not zero", so one of
// the three is enough to suppress the letter predictions.
constexpr uint32_t kRequestNoLetterPredictions = 0xE00000;
constexpr int32_t kEnglishWordKind = 25;
constexpr int32_t kKanaKind = 256;
constexpr int32_t kRomajiKind = 512;
constexpr int32_t kSegmentedKind = 12;
// Above this many candidates a small selection limit takes only the best into account.
constexpr size_t kLargeList = 100;
// The limit itself still counts as small: 101 candidates with a selection limit of 60 are cut
// down, while a limit of 61 has the list sorted in full.
constexpr uint16_t kSmallSelection = 60;

bool marked(const WordCandidate& c) { return c.readingBacked != 0; }

// Two candidates equal in both scores compare as equal, and the stable sort then leaves them in
// the order they came in.
bool beforeByScore(const WordCandidate& a, const WordCandidate& b) {
  if (a.score != b.score) return a.score > b.score;
  return a.secondaryScore > b.secondaryScore;
}

// Fewer units come first; at equal length the first differing unit decides and the larger id wins,
// so {5, 9} goes before {5, 3}.
bool beforeByComponents(const WordCandidate& a, const WordCandidate& b) {
  if (a.unitCount != b.unitCount) return a.unitCount < b.unitCount;
  if (marked(a) && marked(b)) return false;
  // unitIds has room for kWordCandidateUnits ids, so a larger unitCount must not drive the loop
  // past its end.
  const uint8_t n = std::min<uint8_t>(a.unitCount, kWordCandidateUnits);
  for (uint8_t i = 0; i < n; ++i) {
    if (a.unitIds[i] != b.unitIds[i]) return a.unitIds[i] > b.unitIds[i];
  }
  return false;
}

// Candidates without a component sort after those with one, so the order stays strict and weak.
bool beforeByFirstComponent(const WordCandidate& a, const WordCandidate& b) {
  // With one empty side the result is true just when b is the empty one; two empty candidates tie.
  if (a.unitCount == 0 || b.unitCount == 0) return a.unitCount != 0 && b.unitCount == 0;
  return a.unitIds[0] > b.unitIds[0];
}

// On false the list has not taken the entry, and the caller still owns it and must delete it.
bool pushEntry(SuggestionEntryList* output, SuggestionEntry* entry) {
  try {
    output->push_back(entry);
  } catch (...) {
    return false;
  }
  return true;
}

}  // namespace

// Each order uses a stable sort, so an earlier ordering survives among candidates the current one
// calls equal. A null list or one with fewer than two candidates is left as it is.
void orderChineseList(WordCandidateList* list, ChineseListOrder order) {
  if (list == nullptr || list->count() < 2) return;
  switch (order) {
    case ChineseListOrder::kScore:
      std::stable_sort(list->begin(), list->end(), beforeByScore);
      break;
    case ChineseListOrder::kComponents:
      std::stable_sort(list->begin(), list->end(), beforeByComponents);
      break;
    case ChineseListOrder::kFirstComponent:
      std::stable_sort(list->begin(), list->end(), beforeByFirstComponent);
      break;
  }
}

// Moves up to *count words from the front of the list to the page, making for each a suggestion
// entry to show and a record to replay. Delivered words leave the list, so the next page goes on
// with the following ones.
EngineResult ChineseCandidateBuilder::addEnglishWordCandidates(std::vector<uint32_t>* words,
                                                               uint16_t* count, int32_t kind,
                                                               uint8_t inputLength,
                                                               SuggestionEntryList* output,
                                                               uint16_t pageIndex) {
  if (words == nullptr || count == nullptr || output == nullptr || services_.bridge == nullptr)
    return kResultMissingObject;
  // Bounded by the list as well as by the request, so front() in the loop has a word each time.
  // The caller gets this number back in *count and reduces the room of its page by it.
  const auto n = static_cast<uint16_t>(std::min<size_t>(*count, words->size()));
  std::vector<CandidateWithText> records;
  for (uint16_t i = 0; i < n; ++i) {
    const uint32_t word = words->front();
    char16_t text[kCandidateTextUnits] = {};
    uint8_t attribute = 0;
    services_.bridge->englishWordText(word, text, &attribute);
    uint64_t length = std::char_traits<char16_t>::length(text);
    // The length goes in by address because changing the case may alter it; the entry must
    // therefore be created after this call.
    steps_.applyCandidateCase(text, &length, kCandidateTextUnits, attribute, 0);
    auto* entry = createEngineObject<SuggestionEntry>(kind, text, length, 0);
    if (entry == nullptr || !pushEntry(output, entry)) {
      delete entry;
      reportEngineStatus(kResultOutOfMemory, kStatusModulePredictionCore, __LINE__);
      return kResultOutOfMemory;
    }
    entry->flags |= static_cast<uint32_t>(kind);
    // The last word of the batch alone carries lastPageReached: with three words that is the one
    // at index 2.
    if (i + 1 == n) entry->entryFlag = state_.conversion.lastPageReached;
    // A text record naming the English word: a replayed page fetches the word's text from the
    // English sub-dictionary again. Recorded as split components, the WordId would be read as an
    // entry of the page's Chinese dictionary and replay another word.
    CandidateWithText record;
    record.init();
    record.englishWordId = word;
    record.kind = static_cast<uint16_t>(kind);
    record.inputLength = inputLength;
    try {
      records.push_back(record);
    } catch (...) {
      return kResultOutOfMemory;
    }
    words->erase(words->begin());
  }
  *count = n;
  if (records.empty()) return kResultSuccess;
  CandidatePages& pages = state_.sources.candidatePages;
  try {
    // The words of a page that already has records go behind them, so a replay shows them after
    // what was recorded first.
    if (pageIndex < pages.size() && !pages[pageIndex].empty()) {
      pages[pageIndex].insert(pages[pageIndex].end(), records.begin(), records.end());
    } else {
      // The count must rise together with the list: deliverCachedChinesePage compares the
      // requested page with candidatePageCount to choose between replaying and building.
      pages.push_back(std::move(records));
      ++state_.sources.candidatePageCount;
    }
  } catch (...) {
    return kResultOutOfMemory;
  }
  return kResultSuccess;
}

// Fills part of a page with words that may follow the context. The steps put them into the working
// table, from which they are copied to the output; wanted is the room still open.
EngineResult ChineseCandidateBuilder::deliverNextWordCandidates(ChineseBuildRequest& r,
                                                                uint16_t wanted,
                                                                uint8_t fromLists) {
  NextWordFill fill;
  fill.node = r.walkStart;
  fill.context = r.context;
  fill.contextCount = r.contextCount;
  fill.capacity = state_.tables.capacity;
  fill.wanted = wanted;
  fill.dictionaryId = r.dictionaryId;
  fill.slot = r.nearestSlot;
  fill.pageIndex = r.request->page;
  fill.continuation = r.continuation ? 1 : 0;
  fill.fromPredictionLists = fromLists;
  uint16_t count = 0;
  EngineResult result = steps_.addNextWordCandidates(fill, &count);
  if (result != kResultSuccess) return result;
  // The reported count is limited to what was asked for and to the table's capacity before it is
  // used to read the working table and to raise delivered.
  count = std::min(count, std::min(wanted, state_.tables.capacity));
  r.delivered = static_cast<uint16_t>(r.delivered + count);
  result = steps_.appendSuggestionEntries(state_.tables.working, count, 1, r.inputLength,
                                          r.request->candidates, nullptr);
  // The working table is shared with the list drains, so it is emptied here even when appending
  // failed.
  steps_.resetCandidates();
  return result;
}

// Pages are built in order and replayed freely: with two pages recorded, 0 and 1 are replayed, 2
// is built now and 3 gives kResultNotFound.
EngineResult ChineseCandidateBuilder::deliverCachedChinesePage(ChineseBuildRequest& r) {
  ConversionCandidateState& state = state_.conversion;
  const uint32_t pages = state_.sources.candidatePageCount;
  const uint16_t index = r.request->page;
  if (index == pages) {
    // An empty reading with both lists used up has next words as its only source, so the full page
    // size is asked for. deliverChinesePage still runs afterwards and sees them counted in
    // delivered.
    if (r.emptyReading && state.lists[0].empty() && state.lists[1].empty()) {
      const EngineResult result = deliverNextWordCandidates(r, r.pageSize, 0);
      if (result != kResultSuccess) return result;
    } else {
      // The flags of the conversion that filled the lists are kept in the state. They are copied
      // into this request because drainChineseList picks the scoring and the sort order from
      // firstFlag.
      const uint16_t flags = state.conversionFlags;
      r.firstFlag = (flags & kConversionFlagFirst) != 0 ? 1 : 0;
      r.secondFlag = (flags & kConversionFlagSecond) != 0 ? 1 : 0;
      r.thirdFlag = (flags & kConversionFlagThird) != 0 ? 1 : 0;
      r.predictionLists = (flags & kConversionFlagPredictions) != 0;
    }
    return deliverChinesePage(r);
  }
  if (index > pages) return kResultNotFound;
  SuggestionEntryList* output = r.request->candidates;
  const size_t pageStart = output->size();
  // The segmentation candidate has no page record, so a replay of page 0 builds it anew. Its
  // result is not looked at: without it the page simply starts with the recorded candidates.
  if (index == 0 && state.offerSegmentation != 0 &&
      services_.inputType != kInputTypeZhuyinSentence) {
    buildSegmentationCandidate(r.input, r.dictionaryId, output);
  }
  // pageStart lies before the segmentation candidate and firstEntry behind it;
  // headWithBestFirstPhrase needs both positions.
  const size_t firstEntry = output->size();
  uint16_t count = 0;
  const EngineResult replayed = steps_.emitCachedCandidates(
      r.input, &state_.sources.candidatePages[index], state_.tables.working, r.dictionaryId, &count,
      output, index, static_cast<uint16_t>(r.request->wantedCount));
  if (replayed != kResultSuccess || index != 0) return replayed;
  return headWithBestFirstPhrase(r, pageStart, firstEntry);
}

// Puts the best first phrase at the head of page 0 for the Zhuyin and Pinyin types; other input
// types keep their order. Both the built and the replayed page 0 come through here, which keeps
// the two alike.
EngineResult ChineseCandidateBuilder::headWithBestFirstPhrase(ChineseBuildRequest& r,
                                                              size_t pageStart, size_t first) {
  const uint32_t type = services_.inputType;
  if (type != kInputTypeZhuyin && type != kInputTypePinyin) return kResultSuccess;
  const WordId before = r.contextCount != 0 ? r.context[0] : 0;
  const EngineResult moved = putBestFirstPhraseFirst(*r.input, r.dictionaryId, before,
                                                     r.request->candidates, pageStart, first);
  // Having no such phrase is an ordinary outcome and leaves the page as it stands; other failures
  // are passed on.
  return moved == kResultNotFound ? kResultSuccess : moved;
}

// Moves candidates from one list, 0 for the primary and 1 for the secondary, to the page in
// batches. A normal pass repeats until the room is filled, the list is empty or a batch takes
// nothing; a phrase pass makes one batch.
EngineResult ChineseCandidateBuilder::drainChineseList(ChineseBuildRequest& r, int which,
                                                       bool phrasePass) {
  ConversionCandidateState& state = state_.conversion;
  WordCandidateList& list = state.lists[which];
  // A reference into the state, since the number of candidates already ranked at the head of the
  // list must carry over to the next page.
  uint16_t& remaining = which == 0 ? state.primaryRemaining : state.secondaryRemaining;
  const uint32_t type = services_.inputType;
  uint32_t* resort = &(which == 0 ? state.primaryResortPending : state.secondaryResortPending);
  bool honoured = true;
  if (phrasePass) {
    resort = &(which == 0 ? state.primaryPhraseResortPending : state.secondaryPhraseResortPending);
    // In a phrase pass the resort request counts for the primary list in both Zhuyin types, but
    // for the secondary list in the Zhuyin sentence type alone.
    honoured = which == 0 ? type == kInputTypeZhuyin || type == kInputTypeZhuyinSentence
                          : type == kInputTypeZhuyinSentence;
  }
  char16_t keys[kInputBufferUnits] = {};
  std::copy_n(r.input->keyText.data(),
              std::min<uint64_t>(r.input->keyText.length(), kInputBufferUnits - 1), keys);

  do {
    if (r.room <= r.delivered || list.empty()) break;
    if (r.predictionLists) {
      r.firstFlag = r.secondFlag = r.thirdFlag = 0;
      if (which == 1) {
        r.firstFlag = 1;
        state.conversionFlags |= kConversionFlagFirst;
      }
      r.kind = 1;
      r.emptyReading = false;
    }
    // The segmentation candidate counts as delivered but does not make a continuation. With
    // firstCount 1 and delivered 1 the first batch still goes out with append 0 unless
    // continuation was set before; later batches get 1.
    if (r.delivered > r.firstCount && r.room > r.delivered) r.continuation = true;
    const auto left = static_cast<uint16_t>(r.room - r.delivered);
    if (!r.predictionLists) {
      const EngineResult scored = r.firstFlag != 0
                                      ? conversionScoring().scoreCandidatesWithoutContext(
                                            r.contextCount, r.context, &list, r.dictionaryId)
                                      : conversionScoring().scoreCandidatesWithContext(
                                            r.contextCount, r.context, &list, r.dictionaryId);
      if (scored != kResultSuccess) return scored;
      // Ranking is repeated only when the ranked head cannot fill the page and more candidates lie
      // behind it. With 3 ranked, 8 wanted and 40 in the list all 40 are ranked again; with 8 or
      // more ranked the order stands.
      if (remaining < left && remaining < list.count()) {
        if (list.count() > kLargeList && r.selectionLimit <= kSmallSelection) {
          selectTopScoredCandidates(&list, r.selectionLimit);
          remaining = static_cast<uint16_t>(std::min<size_t>(list.count(), r.selectionLimit));
        } else {
          // Runs once per request flag: the list is ordered by components, duplicates are removed
          // and the flag is cleared. The score sort must come after it, because the component
          // order is not the one to be shown.
          if (type != kInputTypeStroke && honoured && *resort != 0) {
            orderChineseList(&list, r.firstFlag != 0 ? ChineseListOrder::kComponents
                                                     : ChineseListOrder::kFirstComponent);
            removeDuplicateCandidates(&list, &state.duplicateKeyTable);
            *resort = 0;
          }
          orderChineseList(&list, ChineseListOrder::kScore);
          // Capped because the counter has 16 bits; a longer list would otherwise wrap to a small
          // number.
          remaining = static_cast<uint16_t>(std::min<size_t>(list.count(), UINT16_MAX));
        }
      }
    }
    uint16_t taken = 0;
    PageCollection page;
    page.keys = keys;
    page.candidates = state_.tables.working;
    page.lists = state.lists;
    // The selector counts from 1, so list 0 is passed as 1 and list 1 as 2.
    page.selector = which + 1;
    page.kind = static_cast<uint16_t>(r.kind);
    page.inputLength = r.inputLength;
    page.dictionaryId = r.dictionaryId;
    page.wanted = left;
    page.count = &taken;
    page.sort = which == 1 ? 1 : 0;
    page.record = 1;
    page.pageIndex = r.request->page;
    page.append = r.continuation ? 1 : 0;
    const EngineResult collected = which == 0 ? steps_.collectConversionCandidatesUnsorted(page)
                                              : steps_.collectConversionCandidates(page);
    if (collected != kResultSuccess) return collected;
    // Subtracts at most what is there, since more may be taken than was ranked and an unsigned
    // counter would wrap round.
    remaining = static_cast<uint16_t>(remaining - std::min(remaining, taken));
    r.delivered = static_cast<uint16_t>(r.delivered + taken);
    const EngineResult appended = steps_.appendSuggestionEntries(
        state_.tables.working, taken, r.kind, r.inputLength, r.request->candidates, nullptr);
    steps_.resetCandidates();
    if (appended != kResultSuccess) return appended;
    // Puts back the empty reading that was switched off for this batch, so that deliverChinesePage
    // can still top up the page with next words.
    if (r.predictionLists) r.emptyReading = true;
    if (taken == 0) break;
  } while (!phrasePass);
  return kResultSuccess;
}

// Each source adds to delivered and stops at room, so the order of the steps is the priority of
// the sources. The lists come before shorter phrases, and next words get only what is left.
EngineResult ChineseCandidateBuilder::deliverChinesePage(ChineseBuildRequest& r) {
  ConversionCandidateState& state = state_.conversion;
  InputRecord& input = *r.input;
  SuggestionEntryList* output = r.request->candidates;
  const uint32_t type = services_.inputType;
  const uint16_t pageIndex = r.request->page;
  const size_t pageStart = output->size();

  if (services_.searchMode != 1 && pageIndex == 0 && state.offerSegmentation != 0 &&
      type != kInputTypeZhuyinSentence &&
      buildSegmentationCandidate(&input, r.dictionaryId, output) == kResultSuccess) {
    // The candidate takes one place of the page and one of the selection. firstCount remembers it,
    // so that the first batch from the lists is not taken for a continuation.
    --r.selectionLimit;
    ++r.delivered;
    r.firstCount = 1;
  }
  if (type == kInputTypeZhuyinSentence) state.offerSegmentation = 0;

  const uint16_t flags = state.conversionFlags;
  // Kana wins over romaji when both flags are set, and each takes the input length from its own
  // conversion text.
  if ((flags & kConversionFlagKana) != 0) {
    r.kind = kKanaKind;
    r.inputLength = static_cast<uint8_t>(state.conversionInput.length());
  } else if ((flags & kConversionFlagRomaji) != 0) {
    r.kind = kRomajiKind;
    r.inputLength = static_cast<uint8_t>(state.conversionInputAlt.length());
  } else {
    r.kind = (flags & kConversionFlagSecond) != 0 ? kSegmentedKind : 1;
    r.inputLength = state.conversionInputLength;
  }

  r.room = r.pageSize;
  if (services_.bridge != nullptr && services_.bridge->isEnglishMixActive() != 0) {
    if (state.englishWordsReady == 0) {
      state.englishWordsPerPage = 1;
      state.englishWordsReady = 1;
    }
    if (r.room > r.delivered && !state.englishWords.empty()) {
      uint16_t words = state.englishWordsPerPage;
      const EngineResult added = addEnglishWordCandidates(
          &state.englishWords, &words, kEnglishWordKind, r.inputLength, output, pageIndex);
      if (added != kResultSuccess) return added;
      // English words are not added to delivered, so their places come off the room instead. A
      // page of 10 with one English word leaves a room of 9, and a segmentation candidate then
      // leaves 8 for the lists.
      r.room = static_cast<uint16_t>(r.pageSize - std::min(words, r.pageSize));
    }
  }

  const size_t firstEntry = output->size();
  EngineResult result = drainChineseList(r, 0, false);
  if (result != kResultSuccess) return result;
  result = drainChineseList(r, 1, false);
  if (result != kResultSuccess) return result;

  SegmentArray& segments = input.segments;
  // Tops up the page by converting fewer and fewer segments while the conversion reports some
  // pending. Next-word lists and empty readings have no segments to shorten and skip this.
  while (r.room > r.delivered && !r.predictionLists && !r.emptyReading && segments.flag != 0) {
    const uint8_t pending = segments.flag;
    uint8_t length = 0;
    // The prefix conversion needs a sentence type, a segmentation or lattice mark and no request
    // to keep the segmentation; in other cases the last segment is dropped.
    const bool sentence = (type == kInputTypePinyinSentence || type == kInputTypeZhuyinSentence) &&
                          (input.sentenceSegmentation == 1 || input.latticeMarker == 1) &&
                          input.keepSegmentation == 0;
    const EngineResult converted =
        sentence ? steps_.convertSegmentPrefix(&state.primary(), &state.secondary(), &input,
                                               r.dictionaryId, &r.firstFlag, &r.secondFlag,
                                               &r.thirdFlag, &length)
                 : steps_.convertWithoutLastSegment(&input, r.dictionaryId, &r.firstFlag,
                                                    &r.secondFlag, &r.thirdFlag, &length);
    // Finding nothing at this length still lets a shorter one be tried. Another failure ends the
    // loop without failing the request, so the page keeps what it has.
    if (converted != kResultSuccess && converted != kResultNotFound) break;
    if (converted == kResultSuccess) {
      if ((state.conversionFlags & kConversionFlagKana) != 0) {
        r.kind = kKanaKind;
        r.inputLength = static_cast<uint8_t>(state.conversionInput.length());
      } else {
        r.kind = kRomajiKind;
        r.inputLength = static_cast<uint8_t>(state.conversionInputAlt.length());
      }
      result = drainChineseList(r, 0, true);
      if (result != kResultSuccess) return result;
      if (r.room > r.delivered) {
        result = drainChineseList(r, 1, true);
        if (result != kResultSuccess) return result;
      }
    }
    // The pending count must fall with each round, for example 3, 2, 1, 0. If it stays or grows,
    // the loop ends here.
    if (segments.flag >= pending) break;
  }
  // Nothing shorter remains to convert once no segment is pending or the input is down to one.
  if (segments.flag == 0 || segments.segmentCount == 1) state.conversionExhausted = 1;
  if (pageIndex == 0 && !r.emptyReading && !r.predictionLists) {
    result = headWithBestFirstPhrase(r, pageStart, firstEntry);
    if (result != kResultSuccess) return result;
  }

  if (r.room > r.delivered && r.emptyReading) {
    result = deliverNextWordCandidates(r, static_cast<uint16_t>(r.room - r.delivered),
                                       r.predictionLists ? 1 : 0);
    if (result != kResultSuccess) return result;
    // Room left after the next words means that the predictions have run out.
    if (r.room > r.delivered) state.pendingPredictions = 0;
  }

  if (type == kInputTypePinyin && state.letterPredictionEnabled == 1 && !r.emptyReading) {
    bool completeKey = false;
    // A single key that is a phrase in itself needs no letter predictions; with more keys the
    // lookup is skipped and completeKey stays false.
    if (input.keyCursor == 1 && services_.bridge != nullptr) {
      uint8_t phraseFlag = 0;
      uint64_t keyId = 0;
      completeKey =
          services_.bridge->lookupPhrase(input.keyBuffer, 1, &phraseFlag, &keyId, nullptr) == 1;
    }
    if (!completeKey && pageIndex == 0 && input.keyCount != 0 && input.compositionType == 1 &&
        (r.request->flags & kRequestNoLetterPredictions) == 0) {
      const uint8_t spellToken = r.current != nullptr && r.current->kind() == 7 ? 1 : 0;
      steps_.addLetterPredictions(&input, spellToken, r.dictionaryId, r.request);
    }
  }
  return kResultSuccess;
}
