/*
 * Makes, clears and frees the arrays that BuilderState holds for a conversion; their pointers,
 * counts and capacities live in the shared state_. initConversionState builds what is absent, the
 * reset functions empty contents but keep the memory, and the release and free functions give the
 * memory back and null the pointers. The Chinese and Japanese slot sets share one phraseSlotCount,
 * and matchPhraseSlotsToInput has to run when the input switches between them. When the reading
 * changes, the counting functions find the unchanged leading segments, and resetPhraseSlots can
 * clear the slots from that position on.
 */
#include "engine/core/ConversionWorkingState.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "EngineAllocation.h"
#include "EngineStatus.h"
#include "engine/cjk/CjkBridge.h"
#include "engine/core/CoreServices.h"
#include "engine/core/RankedSuggestion.h"
#include "engine/core/WordLookup.h"
#include "input/session/SessionRecords.h"
#include "zomsystem/zomstrings.h"

namespace {

constexpr auto reported = reportedBy<kStatusModulePredictionCore>;
// Segments a new reading clears: Japanese input has more.
constexpr size_t kJapaneseSegmentsCleared = 40;
constexpr size_t kOtherSegmentsCleared = 20;

// Empties a slot but keeps its entry block for reuse. The loop is capped at the allocated size, so
// a larger entryCount cannot make it write past the block, and entryCount is zeroed last because
// the loop depends on it.
void clearChineseSlot(PhraseSlot& slot) {
  if (slot.entries.chinese != nullptr) {
    for (uint64_t e = 0; e < std::min(slot.entryCount, kPhraseSlotEntriesAllocated); ++e) {
      ChineseSlotEntry& entry = slot.entries.chinese[e];
      std::fill_n(entry.text, 6, u'\0');
      entry.score = 0.0;
      entry.previous = nullptr;
    }
  }
  slot.entryCount = 0;
  slot.text[0] = 0;
}

// Works like clearChineseSlot but on the Japanese record, which has a longer text and a word id.
// Both forms hang off the slot's entries field, so the caller has to pick the function that fits
// the set the slot came from.
void clearJapaneseSlot(PhraseSlot& slot) {
  if (slot.entries.japanese != nullptr) {
    for (uint64_t e = 0; e < std::min(slot.entryCount, kJapaneseSlotEntriesAllocated); ++e) {
      JapaneseSlotEntry& entry = slot.entries.japanese[e];
      std::fill_n(entry.text, 11, u'\0');
      entry.score = 0.0;
      entry.lastWordId = 0;
    }
  }
  slot.entryCount = 0;
  slot.text[0] = 0;
}

// Compares segment i with slot i and stops at the first difference, so the result is the length of
// an unchanged prefix. With n = 5, slotCount = 4 and a change in segment 2, the count ends at 2
// even if segment 3 matches again. A failed comparison returns kResultFalse and leaves the matches
// so far in *count.
EngineResult countReusable(const SegmentArray& segments, uint64_t n, uint64_t slotCount,
                           const PhraseSlot* slots, uint64_t* count) {
  if (count == nullptr) return kResultFalse;
  *count = 0;
  if (slotCount <= 1 || slots == nullptr) return kResultSuccess;
  for (uint64_t i = 0; i < n && i < slotCount && i < kSegmentCapacity; ++i) {
    int32_t difference = 0;
    const WideString& text = segments.segment[i].text;
    // A text without data is compared as an empty string, so the comparison gets a real pointer.
    if (ZOM_STATUS_FAILED(ZOMStrings_Compare16(text.data() != nullptr ? text.data() : u"",
                                               slots[i].text, &difference)))
      return kResultFalse;
    if (difference != 0) break;
    ++*count;
  }
  return kResultSuccess;
}

}  // namespace

// The cleared state is not all zeros: value takes the largest 32-bit number and index takes -1, so
// zeroing the memory would not replace this function.
void PhraseMatch::reset() {
  score = 0.0;
  wordId = 0;
  value = 4294967295u;
  std::fill_n(text, 5, u'\0');
  index = -1;
  count = 0;
  flag = 0;
}

void resetPhraseMatches(PhraseMatch* matches) {
  if (matches == nullptr) return;
  for (size_t i = 0; i < kPhraseMatchCount; ++i) matches[i].reset();
}

PhraseTableEntry* phraseTableEntryAt(PhraseTableEntry* array, size_t index) {
  return array != nullptr ? array + index : nullptr;
}

void SegmentWord::clear() {
  score = 0.0;
  firstWordId = 0;
  lastWordId = 0;
  value = 0;
  std::fill(std::begin(text), std::end(text), u'\0');
}

// Counts the leading texts equal to the records at the same positions. The last record is not
// compared, because the loop needs i + 1 < recordCount: with 4 records at most 3 texts can match,
// and a single record gives 0.
EngineResult countMatchingTexts(const WideString* texts, uint64_t textCount, uint64_t* matching,
                                const char16_t (*records)[64], uint64_t recordCount) {
  if (matching == nullptr) return kResultFalse;
  *matching = 0;
  if (recordCount <= 1 || records == nullptr) return kResultSuccess;
  for (uint64_t i = 0; i < textCount && i + 1 < recordCount; ++i) {
    int32_t difference = 0;
    const char16_t* text = texts[i].data() != nullptr ? texts[i].data() : u"";
    if (ZOM_STATUS_FAILED(ZOMStrings_Compare16(text, records[i], &difference))) return kResultFalse;
    if (difference != 0) break;
    ++*matching;
  }
  return kResultSuccess;
}

// Either sign is enough, the current language or the bridge's input type. Both are read again at
// each call, so createPhraseSlots keeps the answer in a local and uses it for both the size and
// the destination of the set.
bool ConversionWorkingState::japaneseInput() {
  return words_.currentLanguageId() == kDictionaryJapanese ||
         isJapaneseInputType(inputTypeOf(bridge_));
}

EngineResult ConversionWorkingState::createConversionCandidates() {
  if (state_.conversionCandidates != nullptr) return kResultSuccess;
  return createRankedSuggestionArray(&state_.conversionCandidates, kConversionCandidateCount);
}

// Does nothing while either set exists, even the one for the other kind of input, which is why
// matchPhraseSlotsToInput frees an unsuitable set before calling it.
EngineResult ConversionWorkingState::createPhraseSlots() {
  if (state_.chinesePhraseSlots != nullptr || state_.japanesePhraseSlots != nullptr)
    return kResultSuccess;
  const bool japanese = japaneseInput();
  const uint64_t count = japanese ? kJapanesePhraseSlotCount : kChinesePhraseSlotCount;
  auto* slots = static_cast<PhraseSlot*>(engineMalloc(count * sizeof(PhraseSlot)));
  if (slots == nullptr) return reported(kResultOutOfMemory, __LINE__);
  // Zeroed slots have null entries pointers, which the clear functions test for and freeSlotSet
  // can hand to free. No entry blocks are allocated here.
  std::memset(static_cast<void*>(slots), 0, count * sizeof(PhraseSlot));
  (japanese ? state_.japanesePhraseSlots : state_.chinesePhraseSlots) = slots;
  state_.phraseSlotCount = 0;
  return kResultSuccess;
}

// A slot set made for another kind of input would leave the segmentation without slots: a switch
// between Japanese and other input replaces the set.
EngineResult ConversionWorkingState::matchPhraseSlotsToInput() {
  const bool japanese = japaneseInput();
  if (japanese && state_.chinesePhraseSlots != nullptr) {
    freeSlotSet(&state_.chinesePhraseSlots, kChinesePhraseSlotCount);
  } else if (!japanese && state_.japanesePhraseSlots != nullptr) {
    freeSlotSet(&state_.japanesePhraseSlots, kJapanesePhraseSlotCount);
  }
  return createPhraseSlots();
}

// Not interchangeable with resetConversionState: selectedSegment becomes -1 here but 0 there, and
// firstConversion becomes 0 here but 1 there.
EngineResult ConversionWorkingState::resetConversionInput() {
  ConversionInput& in = state_.conversionInput;
  in.keyPosition = 0;
  in.keyCount = 0;
  in.selectedSegment = -1;
  in.reading.clear();
  in.firstConversion = 0;
  in.partial = 0;
  in.committed = 0;
  in.segmentCount = 0;
  state_.sources.cacheCandidateLimit = kDefaultCacheCandidateLimit;
  in.englishMix = 0;
  in.focusedCandidate = -1;
  return kResultSuccess;
}

// Stops at the first failure and keeps what was already made; a later call passes over the
// existing arrays and goes on from the missing one. state_.tables.capacity has to be set
// beforehand, because it sizes the sentence candidates.
EngineResult ConversionWorkingState::initConversionState() {
  EngineResult result = createConversionCandidates();
  if (result != kResultSuccess) return result;
  resetConversionInput();
  result = matchPhraseSlotsToInput();
  if (result != kResultSuccess) return result;
  const uint32_t type = inputTypeOf(bridge_);
  if (type == kInputTypePinyinSentence || type == kInputTypeZhuyinSentence) {
    result = createSentenceLattice();
    if (result != kResultSuccess) return result;
  }
  return createSentenceCandidates();
}

// Clears the slots from first to the end of the set and leaves the earlier ones intact. For the
// Chinese set, first = 3 keeps slots 0 to 2 and makes phraseSlotCount 3. A first at or beyond the
// set's size clears no slot.
EngineResult ConversionWorkingState::resetPhraseSlots(uint64_t first) {
  if (state_.japanesePhraseSlots != nullptr) {
    if (!japaneseInput()) return kResultSuccess;
    for (uint64_t i = first; i < kJapanesePhraseSlotCount; ++i)
      clearJapaneseSlot(state_.japanesePhraseSlots[i]);
    return kResultSuccess;
  }
  if (state_.chinesePhraseSlots == nullptr) return kResultSuccess;
  for (uint64_t i = first; i < kChinesePhraseSlotCount; ++i)
    clearChineseSlot(state_.chinesePhraseSlots[i]);
  state_.phraseSlotCount = first;
  return kResultSuccess;
}

// Prepares the input fields for a new reading without touching the phrase slots, the conversion
// candidates or the lattice, which have their own resets. The weights restart at 1, while the
// counters restart at 0.
EngineResult ConversionWorkingState::resetConversionState() {
  ConversionInput& in = state_.conversionInput;
  for (SegmentWord& record : in.records) record.clear();
  in.records.clear();
  in.keyPosition = 0;
  in.keyCount = 0;
  in.selectedSegment = 0;
  in.segmentState = 0;
  in.reading.clear();
  in.converted.clear();
  in.pending.clear();
  in.firstConversion = 1;
  in.partial = 0;
  in.committed = 0;
  in.segmentCount = 0;
  in.toneState = 0;
  in.cursor = 0;
  in.englishMix = 0;
  in.focusedCandidate = -1;
  in.segmentEnds.clear();
  in.segmentKeys.clear();
  in.lastWords.clear();
  for (SegmentationTables& tables : in.tables) tables.clear();
  std::fill(std::begin(in.counters), std::end(in.counters), uint16_t{0});
  std::fill(std::begin(in.weights), std::end(in.weights), uint32_t{1});
  state_.sources.resetForNewInput();
  state_.conversion.resetForNewInput();
  resetSentenceCandidates();
  state_.sentenceCandidateCount = 0;
  return kResultSuccess;
}

// Frees the entry blocks before the slot array that points to them. count must not exceed the
// number of slots allocated, since that many entries pointers are read. A null set returns early
// and leaves the shared phraseSlotCount alone, so it does not disturb the count of the other set.
EngineResult ConversionWorkingState::freeSlotSet(PhraseSlot** slots, uint64_t count) {
  if (*slots == nullptr) return kResultSuccess;
  for (uint64_t i = 0; i < count; ++i) {
    PhraseSlot& slot = (*slots)[i];
    // Both entry forms are plain records allocated as one block each.
    std::free(slot.entries.chinese);
    slot.entries.chinese = nullptr;
  }
  std::free(*slots);
  *slots = nullptr;
  state_.phraseSlotCount = 0;
  return kResultSuccess;
}

EngineResult ConversionWorkingState::freePhraseSlots() {
  freeSlotSet(&state_.chinesePhraseSlots, kChinesePhraseSlotCount);
  return freeSlotSet(&state_.japanesePhraseSlots, kJapanesePhraseSlotCount);
}

// The cap keeps a larger count from reading past the end of the slot array.
EngineResult ConversionWorkingState::freeAlphabeticPhraseSlots(uint64_t count) {
  return freeSlotSet(&state_.chinesePhraseSlots, std::min(count, kChinesePhraseSlotCount));
}

// Runs the five steps regardless of failures, so one failing step does not keep the others from
// freeing memory. If several fail, the result of the latest step is returned, because the list is
// checked in reverse order.
EngineResult ConversionWorkingState::releaseConversionState() {
  const EngineResult candidates = releaseConversionCandidates();
  const EngineResult reset = resetConversionState();
  const EngineResult slots = freePhraseSlots();
  const EngineResult lattice = freeSentenceLattice();
  const EngineResult sentences = releaseSentenceCandidates();
  for (EngineResult result : {sentences, lattice, slots, reset, candidates}) {
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}

EngineResult ConversionWorkingState::releaseConversionStateKeepingJapaneseSlots(uint64_t count) {
  const EngineResult candidates = releaseConversionCandidates();
  const EngineResult reset = resetConversionState();
  const EngineResult slots = freeAlphabeticPhraseSlots(count);
  const EngineResult lattice = freeSentenceLattice();
  const EngineResult sentences = releaseSentenceCandidates();
  for (EngineResult result : {sentences, lattice, slots, reset, candidates}) {
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}

EngineResult ConversionWorkingState::releaseConversionCandidates() {
  releaseRankedSuggestionArray(&state_.conversionCandidates, kConversionCandidateCount);
  return kResultSuccess;
}

EngineResult ConversionWorkingState::resetConversionCandidates() {
  return resetRankedSuggestions(state_.conversionCandidates, state_.conversionCandidates != nullptr
                                                                 ? kConversionCandidateCount
                                                                 : 0);
}

EngineResult ConversionWorkingState::createSentenceCandidates() {
  if (state_.sentenceCandidates != nullptr) return kResultSuccess;
  const EngineResult result =
      createRankedSuggestionArray(&state_.sentenceCandidates, state_.tables.capacity);
  if (result != kResultSuccess) return result;
  // Release and reset use this recorded size, so they match the array even if
  // state_.tables.capacity has a different value by then.
  state_.sentenceCandidatesCapacity = state_.tables.capacity;
  state_.sentenceCandidateCount = 0;
  return kResultSuccess;
}

EngineResult ConversionWorkingState::releaseSentenceCandidates() {
  releaseRankedSuggestionArray(&state_.sentenceCandidates, state_.sentenceCandidatesCapacity);
  state_.sentenceCandidatesCapacity = 0;
  state_.sentenceCandidateCount = 0;
  return kResultSuccess;
}

EngineResult ConversionWorkingState::resetSentenceCandidates() {
  return resetRankedSuggestions(state_.sentenceCandidates, state_.sentenceCandidatesCapacity);
}

// The lattice is stored in state_ once both allocations have succeeded, so a failure leaves the
// pointer null and a later call can try again. calloc leaves the paths pointers null until path
// blocks are attached.
EngineResult ConversionWorkingState::createSentenceLattice() {
  if (state_.sentenceLattice != nullptr) return kResultSuccess;
  auto* lattice = new (kEngineAlloc) SentenceLattice();
  if (lattice == nullptr) return reported(kResultOutOfMemory, __LINE__);
  lattice->columns =
      static_cast<LatticeColumn*>(std::calloc(kSentenceLatticeColumns, sizeof(LatticeColumn)));
  if (lattice->columns == nullptr) {
    delete lattice;
    return reported(kResultOutOfMemory, __LINE__);
  }
  // Column 0 carries the size of the whole array; freeSentenceLattice reads it to know how many
  // paths pointers to free.
  lattice->columns[0].allocatedColumns = kSentenceLatticeColumns;
  state_.sentenceLattice = lattice;
  return kResultSuccess;
}

EngineResult ConversionWorkingState::freeSentenceLattice() {
  if (state_.sentenceLattice != nullptr && state_.sentenceLattice->columns != nullptr) {
    const uint64_t allocated = state_.sentenceLattice->columns[0].allocatedColumns;
    for (uint64_t i = 0; i < allocated; ++i) std::free(state_.sentenceLattice->columns[i].paths);
    std::free(state_.sentenceLattice->columns);
  }
  delete state_.sentenceLattice;
  state_.sentenceLattice = nullptr;
  return kResultSuccess;
}

// The list owns its sentences: they are deleted here, so pointers to them held elsewhere become
// invalid.
void clearSentenceList(SentenceCandidateList* list) {
  if (list == nullptr) return;
  for (SentenceCandidate*& sentence : *list) {
    delete sentence;
    sentence = nullptr;
  }
  list->clear();
}

// The kind is set after the memset, which would otherwise wipe it. path must not be null.
void clearLatticePath(LatticePath* path) {
  std::memset(path, 0, sizeof *path);
  path->kind = kLatticeUnscored;
}

void clearSegments(SegmentArray* segments, uint8_t languageId, uint32_t inputType) {
  const size_t cleared = languageId == kLanguageJapanese || isJapaneseInputType(inputType)
                             ? kJapaneseSegmentsCleared
                             : kOtherSegmentsCleared;
  for (size_t i = 0; i < cleared; ++i) {
    segments->segment[i].text.release();
    segments->segment[i].flag = 0;
    segments->index[i] = 0;
  }
  std::memset(segments->text, 0, sizeof segments->text);
  segments->segmentCount = 0;
  segments->secondCount = 0;
  segments->flag = 0;
}

EngineResult ConversionWorkingState::resetSentenceLattice(uint64_t column) {
  return resetSentenceLattice(column, nullptr);
}

EngineResult ConversionWorkingState::resetSentenceLattice(uint64_t column,
                                                          SentenceCandidateList* list) {
  if (state_.sentenceLattice == nullptr || state_.sentenceLattice->columns == nullptr)
    return kResultSuccess;
  state_.sentenceLattice->reset(column);
  if (list != nullptr) clearSentenceList(list);
  return kResultSuccess;
}

// Clears the columns from column up to usedColumns, then marks none as used. With usedColumns = 6
// and column = 2, columns 2 to 5 are cleared and 0 and 1 keep their contents. Path blocks stay
// allocated for reuse. Fields are cleared one by one because zeroing a whole column would lose its
// paths pointer and, in column 0, allocatedColumns.
void SentenceLattice::reset(uint64_t column) {
  for (uint64_t i = column; i < usedColumns; ++i) {
    LatticeColumn& c = columns[i];
    c.index = 0;
    c.keyCode = c.keyCode2 = 0;
    if (c.paths != nullptr) {
      for (uint64_t p = 0; p < kLatticePathRoom; ++p) clearLatticePath(&c.paths[p]);
    }
    c.pathCount = 0;
  }
  usedColumns = 0;
}

EngineResult ConversionWorkingState::countMatchingSlotTexts(const SegmentArray& segments,
                                                            uint64_t n, uint64_t* count) {
  // phraseSlotCount can be set from outside through setPhraseSlotCount, so it is capped at the
  // size of the set before it limits the comparison.
  return countReusable(segments, n, std::min(state_.phraseSlotCount, kChinesePhraseSlotCount),
                       state_.chinesePhraseSlots, count);
}

EngineResult ConversionWorkingState::countMatchingJapaneseSlotTexts(const SegmentArray& segments,
                                                                    uint64_t n, uint64_t* count) {
  return countReusable(segments, n, std::min(state_.phraseSlotCount, kJapanesePhraseSlotCount),
                       state_.japanesePhraseSlots, count);
}
