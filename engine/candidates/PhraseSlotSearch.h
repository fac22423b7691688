// The phrase-by-phrase search shared by the Chinese and Japanese segmentations.
//
// Both languages keep one phrase slot per segment position; a slot holds the best paths
// (sequences of phrases) that end at its position. A phrase covers a window of consecutive
// segments, and the windows ending at the last position are tried from the longest. When an
// earlier slot a window continues from is still empty, the slots before it are filled first, so
// only the slots a request really needs are built. Slots whose segment texts are unchanged
// survive between requests.
//
// What differs between the languages comes in as callables: how a window's phrases are found
// and scored (its match records and their count), and how a window's phrases join the paths of
// the slot before it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "EngineAllocation.h"
#include "EngineStatus.h"
#include "engine/core/ConversionState.h"
#include "input/session/SessionRecords.h"

class ConversionBuildSteps;
class DictionarySetManager;
struct BuilderState;

// The units of a segment text ("" for one that holds none).
inline const char16_t* segmentTextUnits(const WideString& text) {
  return text.data() != nullptr ? text.data() : u"";
}

// A segment that is a whole syllable: complete, and not marked by the segmentation.
inline bool completeSyllable(const Segment& segment) {
  return segment.flag == 1 && segment.value == 0;
}

// The dictionary's entry count, by which a phrase's score is divided to make it a share of the
// dictionary; false when the dictionary is unknown or empty.
bool phraseNormaliser(DictionarySetManager* manager, uint8_t dictionaryId, double* normaliser);

// The first list's candidates, at most `wanted`, collected into the builders' conversion candidates
// (made on first use) as a window's phrases, in the list's order or sorted; *ranked how many. 1,
// or the first failing step's status.
EngineResult collectWindowCandidates(BuilderState& state, ConversionBuildSteps& steps,
                                     WordCandidateList (&lists)[2], uint8_t dictionaryId,
                                     uint16_t wanted, bool sorted, uint16_t* ranked);

// Which of the core's two slot sets a search runs over.
enum class PhraseSlotSet { kChinese, kJapanese };

// Makes the slot's entry records (*entries, the language's member of the slot's entry union) on
// first use, zeroed (`allocated` records), and gives the slot the segment text and position.
template <typename Entry>
EngineResult prepareSlotEntries(PhraseSlot* slot, Entry** entries, const SegmentArray& segments,
                                uint64_t position,
                                uint64_t allocated = kPhraseSlotEntriesAllocated) {
  if (*entries == nullptr) {
    *entries = static_cast<Entry*>(engineMalloc(allocated * sizeof(Entry)));
    if (*entries == nullptr) return kResultOutOfMemory;
    std::memset(static_cast<void*>(*entries), 0, allocated * sizeof(Entry));
  }
  const WideString& text = segments.segment[position].text;
  const uint64_t units = std::min<uint64_t>(text.length(), kPhraseSlotTextUnits - 1);
  std::fill(std::begin(slot->text), std::end(slot->text), u'\0');
  std::copy_n(segmentTextUnits(text), units, slot->text);
  slot->position = position;
  return kResultSuccess;
}

// Makes room for a path of the given score among the slot's entries, kept best first: it goes
// before every entry of a lower score and is kept when it moved or the slot holds fewer than
// five; the entry pushed beyond the fifth is dropped. Returns the record to fill (its score
// already set), or null when the path is not kept.
template <typename Entry>
Entry* makeRoomForPath(Entry* entries, uint64_t* entryCount, double score) {
  const uint64_t used = *entryCount;
  uint64_t at = used;
  while (at > 0 && entries[at - 1].score < score) --at;
  if (at == kPhraseSlotEntriesUsed) return nullptr;
  const uint64_t last = std::min<uint64_t>(used, kPhraseSlotEntriesUsed - 1);
  for (uint64_t k = last; k > at; --k) entries[k] = entries[k - 1];
  *entryCount = std::min<uint64_t>(used + 1, kPhraseSlotEntriesUsed);
  entries[at].score = score;
  return &entries[at];
}

// The windows of at most maxWindow segments that end at position end - 1 (and start below
// slotCount). matchWindow(i, end, matches, &whole, &count) finds the phrases of window [i, end);
// join(i, end, matches, count) adds them to the slot of end - 1. Where slot i - 1 (rebuilt, at or
// after firstRebuilt) is still empty, the slots through it are filled first, the same way.
template <typename Match, uint64_t kMatches, typename MatchWindow, typename Join>
EngineResult fillPhraseWindows(const PhraseSlot* slots, uint64_t slotCount, uint64_t end,
                               uint64_t maxWindow, uint64_t firstRebuilt, MatchWindow& matchWindow,
                               Join& join) {
  for (uint64_t i = 0; i < end && i < slotCount; ++i) {
    if (end - i > maxWindow) continue;
    Match matches[kMatches];
    uint8_t whole = 0;
    uint64_t count = 0;
    const EngineResult matched = matchWindow(i, end, matches, &whole, &count);
    if (matched != kResultSuccess && matched != kResultNotFound) return matched;
    if (count == 0) continue;
    // Slots before the first one rebuilt are reused as they stand.
    if (i > 0 && i - 1 >= firstRebuilt && slots[i - 1].entryCount == 0) {
      const EngineResult earlier = fillPhraseWindows<Match, kMatches>(
          slots, slotCount, i, maxWindow, firstRebuilt, matchWindow, join);
      if (earlier != kResultSuccess) return earlier;
    }
    const EngineResult joined = join(i, end, matches, count);
    if (joined != kResultSuccess) return joined;
  }
  return kResultSuccess;
}

// The search through the last of n positions, reusing the first `reusable` slots, with matchWindow
// and join as fillPhraseWindows takes them. *last becomes n - 1 once a path can end there and stays
// 0 otherwise. A window covering the whole input ends the search: the whole input is converted
// elsewhere. Slot i - 1 is filled before window i joins it when it holds no paths: a slot is
// filled once, so that its paths are never joined twice (a copy of a path would push a different
// one out of the slot's five).
template <typename Match, uint64_t kMatches, typename MatchWindow, typename Join>
EngineResult searchPhraseSlots(const PhraseSlot* slots, uint64_t slotCount, uint64_t n,
                               uint64_t maxWindow, uint64_t reusable, MatchWindow&& matchWindow,
                               Join&& join, uint64_t* last) {
  *last = 0;
  if (reusable == n && n != 0) {
    *last = n - 1;
    return kResultSuccess;
  }
  for (uint64_t i = 0; i < n; ++i) {
    if (n - i > maxWindow) continue;
    Match matches[kMatches];
    uint8_t whole = 0;
    uint64_t count = 0;
    const EngineResult matched = matchWindow(i, n, matches, &whole, &count);
    if (matched != kResultSuccess && matched != kResultNotFound) return matched;
    if (whole != 0) break;
    if (count == 0) continue;
    *last = n - 1;
    if (i > 0 && slots[i - 1].entryCount == 0) {
      const EngineResult filled = fillPhraseWindows<Match, kMatches>(slots, slotCount, i, maxWindow,
                                                                     reusable, matchWindow, join);
      if (filled != kResultSuccess) return filled;
    }
    const EngineResult joined = join(i, n, matches, count);
    if (joined != kResultSuccess) return joined;
  }
  return kResultSuccess;
}
