// Chinese phrase segmentation: the whole syllable input converted phrase by phrase into one
// candidate of kind 11.
//
// The search runs over the builders' 20 phrase slots, one per segment position: a slot keeps the
// five best paths (sequences of phrases) ending at its position, best first. A phrase covers a
// window of at most 5 consecutive segments; its conversions come from the converter, each text
// once, each scored by its context counts divided by the dictionary's entry count, and a path's
// score is the product of its phrases' scores. The best path through the last position is the
// candidate. Slots whose segment texts are unchanged survive between requests, so one more syllable
// only costs the windows that end at the new position.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "EngineAllocation.h"
#include "EngineStatus.h"
#include "engine/candidates/CandidateText.h"
#include "engine/candidates/ChineseCandidateBuilder.h"
#include "engine/candidates/ConversionScoring.h"
#include "engine/candidates/PhraseSlotSearch.h"
#include "engine/cjk/CjkBridge.h"
#include "engine/core/CandidateSelection.h"
#include "engine/core/CoreResults.h"
#include "engine/core/RankedSuggestion.h"
#include "engine/core/WordLookup.h"
#include "input/SuggestionEntry.h"

namespace {

// Serves as the longest window in segments and also as the number of matches kept for each window.
constexpr uint64_t kMaxWindow = 5;
// Counts the closing zero, so at most 30 units of a text are copied into a match.
constexpr uint64_t kMatchTextUnits = 31;
constexpr char16_t kSeparator = u'\'';

// Inserts {score, previous, text} among the slot's entries.
void insertPath(PhraseSlot* slot, double score, ChineseSlotEntry* previous, const char16_t* text) {
  // Gives null when the score earns no place among the paths kept; the new path is then dropped.
  ChineseSlotEntry* entry = makeRoomForPath(slot->entries.chinese, &slot->entryCount, score);
  if (entry == nullptr) return;
  entry->previous = previous;
  // The entry may still hold the text of a path that was pushed out, and a shorter new text would
  // leave its tail behind.
  std::fill(std::begin(entry->text), std::end(entry->text), u'\0');
  std::copy_n(text, std::char_traits<char16_t>::length(text), entry->text);
}

}  // namespace

// Adds the phrases of window [start, end) to the paths ending at position end - 1. A window from 2
// to 4 fills slot 3 and extends the paths of slot 1.
EngineResult ChineseCandidateBuilder::extendSlot(const SegmentArray& segments, uint64_t start,
                                                 uint64_t end, const PhraseMatch* matches,
                                                 uint64_t count) {
  PhraseSlot* slot = &state_.chinesePhraseSlots[end - 1];
  const EngineResult prepared = prepareSlotEntries(slot, &slot->entries.chinese, segments, end - 1);
  if (prepared != kResultSuccess) return prepared;
  // A window at the beginning of the input starts new paths. Their null previous is what ends the
  // walk back in buildSegmentationCandidate.
  if (start == 0) {
    for (uint64_t m = 0; m < count; ++m)
      insertPath(slot, matches[m].score, nullptr, matches[m].text);
    return kResultSuccess;
  }
  PhraseSlot& before = state_.chinesePhraseSlots[start - 1];
  for (uint64_t e = 0; e < before.entryCount && before.entries.chinese != nullptr; ++e) {
    // New paths keep a pointer to this entry instead of a copy, so the earlier slot must be
    // finished before it is extended and must stay unchanged while later paths refer to it.
    ChineseSlotEntry* path = &before.entries.chinese[e];
    for (uint64_t m = 0; m < count; ++m) {
      // Each earlier path meets each match: five paths and five matches give 25 products for the
      // slot's five places. A path of 0.2 followed by a phrase of 0.1 scores 0.02.
      insertPath(slot, path->score * matches[m].score, path, matches[m].text);
    }
  }
  return kResultSuccess;
}

// Makes an input record that holds just the segments and keys of one window, as if they had been
// typed alone. The record belongs to the state and is used again, so *window is valid only until
// the next call; it is set on success alone.
EngineResult ChineseCandidateBuilder::chineseWindowRecord(const SegmentArray& segments,
                                                          uint64_t start, uint64_t end,
                                                          const char16_t* keys, uint64_t length,
                                                          InputRecord** window) {
  ConversionCandidateState& state = state_.conversion;
  if (!makeWorkRecord(&state.windowRecord)) return kResultOutOfMemory;
  InputRecord& record = *state.windowRecord;
  record.reset();
  for (uint64_t i = start; i < end; ++i) {
    // Segments are renumbered from zero: for a window from 2 to 5, segments 2, 3 and 4 become 0, 1
    // and 2.
    const Segment& segment = segments.segment[i];
    Segment& copy = record.segments.segment[i - start];
    if (!copy.text.assign(segmentTextUnits(segment.text), segment.text.length()))
      return kResultOutOfMemory;
    copy.flag = segment.flag;
    copy.value = segment.value;
    record.segments.index[i - start] = segment.text.length();
  }
  record.segments.segmentCount = record.segments.secondCount = end - start;
  std::copy_n(keys, length, record.keyBuffer);
  if (!record.keyText.assign(keys, length)) return kResultOutOfMemory;
  record.keyCount = record.keyCursor = length;
  *window = &record;
  return kResultSuccess;
}

// Finds up to five phrases for one window and their scores. Phrase conversions are read from the
// candidate's units; without the phrase flag the candidates go through the ranking of the
// collectors. A window over the whole input yields no matches and is reported through wholeInput.
EngineResult ChineseCandidateBuilder::matchChineseWindow(SegmentArray* segments, uint64_t start,
                                                         uint64_t end, PhraseMatch* matches,
                                                         uint8_t dictionaryId, uint8_t* wholeInput,
                                                         uint64_t* matchCount, double normaliser) {
  *matchCount = 0;
  const uint64_t inputCount = std::min<uint64_t>(segments->segmentCount, kChinesePhraseSlotCount);
  CandidateText joined;
  bool open = false;
  for (uint64_t i = start; i < end; ++i) {
    const Segment& segment = segments->segment[i];
    joined.append(segmentTextUnits(segment.text), segment.text.length());
    // The last segment of the input may be unfinished, since it is still being typed; an
    // incomplete syllable anywhere else makes the window open.
    if (i + 1 != inputCount && !completeSyllable(segment)) open = true;
  }
  const uint64_t size = end - start;
  const bool singleEnd =
      size >= 2 && end == inputCount && segments->segment[end - 1].text.length() == 1;
  // Whether the match at *matchCount repeats the text of an earlier one: the converter may give
  // one text both as a phrase and as its syllables' characters, and a copy would take the place
  // of another phrase among a slot's paths.
  const auto repeated = [&]() {
    // Compares the full fixed array, not just the text. This works because each match is filled
    // with zeros before its text is written.
    const PhraseMatch& match = matches[*matchCount];
    return std::any_of(matches, matches + *matchCount, [&](const PhraseMatch& earlier) {
      return std::char_traits<char16_t>::compare(earlier.text, match.text, std::size(match.text)) ==
             0;
    });
  };

  // The lists are numbered from dictionary 1, so dictionary 0 has none to clear.
  if (dictionaryId != 0) state_.sources.languageCandidateLists[dictionaryId - 1].clear();
  // An open window is tried only if its keys contain a separator; otherwise it is turned away
  // before the cost of a conversion.
  if (open && std::find(joined.text, joined.text + joined.length, kSeparator) ==
                  joined.text + joined.length) {
    return kResultNotFound;
  }
  if (services_.bridge == nullptr) return kResultMissingObject;
  const ConvertedWindow* converted = nullptr;
  const EngineResult made = convertChineseWindow(*segments, start, end, joined.text, joined.length,
                                                 dictionaryId, &converted);
  if (made != kResultSuccess) return made;
  if (start == 0 && end == inputCount) {
    *wholeInput = 1;
    return kResultSuccess;
  }
  // Works on copies because scoring and selection reorder and shorten the lists, while the
  // converted window is only lent to this method.
  WordCandidateList whole = converted->exact;
  WordCandidateList partial = converted->completions;
  open = open || converted->segmentedFlag != 0;
  if (converted->phraseFlag != 0) {
    // Exact matches are preferred. Completions are used only when there are no exact ones and the
    // window is open or ends in a single key.
    WordCandidateList* table = !whole.empty() || !(open || singleEnd) ? &whole : &partial;
    const EngineResult scored = conversionScoring().scoreCandidates(table, dictionaryId);
    if (scored != kResultSuccess) return scored;
    // Twice the matches wanted, so that a repeated text gives way to the next phrase.
    selectTopCandidates(table, static_cast<int32_t>(2 * kMaxWindow));
    for (const WordCandidate& c : *table) {
      if (*matchCount == kMaxWindow) break;
      // A phrase with more units than the window has segments would cover keys that were not
      // typed.
      if (c.unitCount > size) continue;
      if (c.unitCount > kMaxWindow) return kResultBadFileHeader;
      PhraseMatch& match = matches[*matchCount];
      match.reset();
      std::fill(std::begin(match.text), std::end(match.text), u'\0');
      for (uint8_t m = 0; m < c.unitCount; ++m) {
        char16_t text[kWordTextUnits] = {};
        uint8_t attribute = 0;
        services_.words.getWordText(makeWordId(wordIdIndex(c.unitIds[m]), dictionaryId), text,
                                    &attribute);
        // Each unit gives one character, the first of its word's text, so the match has as many
        // characters as the candidate has units.
        match.text[m] = text[0];
      }
      // The count has not been raised yet, so the next candidate overwrites this match.
      if (repeated()) continue;
      ++*matchCount;
      match.score = c.score / normaliser;
      match.wordId = makeWordId(wordIdIndex(c.unitIds[0]), dictionaryId);
    }
    return kResultSuccess;
  }
  const bool first = !whole.empty();
  WordCandidateList lists[2];
  // The second list stays empty: exact matches, or completions where there are none, are ranked on
  // their own.
  lists[0] = std::move(first ? whole : partial);
  const EngineResult scored =
      conversionScoring().scoreCandidatesWithContext(0, nullptr, &lists[0], dictionaryId);
  if (scored != kResultSuccess) return scored;
  selectTopCandidates(&lists[0], static_cast<int32_t>(kMaxWindow));
  uint16_t ranked = 0;
  const EngineResult collected = collectWindowCandidates(
      state_, steps_, lists, dictionaryId, static_cast<uint16_t>(kMaxWindow), !first, &ranked);
  if (collected != kResultSuccess) return collected;
  for (uint16_t i = 0; i < ranked && *matchCount < kMaxWindow; ++i) {
    const RankedSuggestion* r = state_.conversionCandidates[i];
    PhraseMatch& match = matches[*matchCount];
    match.reset();
    std::fill(std::begin(match.text), std::end(match.text), u'\0');
    const uint64_t units = std::min<uint64_t>(r->word.text.length(), kMatchTextUnits - 1);
    std::copy_n(segmentTextUnits(r->word.text), units, match.text);
    if (repeated()) continue;
    ++*matchCount;
    match.wordId = r->word.wordId;
    match.score = r->word.score / normaliser;
  }
  return kResultSuccess;
}

// Leaves the output untouched until a complete path is found. Its score does not travel with the
// entry, and the slots stay in the state for the next request.
EngineResult ChineseCandidateBuilder::buildSegmentationCandidate(InputRecord* input,
                                                                 uint8_t dictionaryId,
                                                                 SuggestionEntryList* output) {
  if (input == nullptr || output == nullptr) return kResultNullText;
  SegmentArray& segments = input->segments;
  const uint64_t n = std::min<uint64_t>(segments.segmentCount, kChinesePhraseSlotCount);
  double normaliser = 0.0;
  uint64_t reusable = 0;
  const EngineResult prepared = steps_.preparePhraseSearch(PhraseSlotSet::kChinese, segments, n,
                                                           dictionaryId, &normaliser, &reusable);
  if (prepared != kResultSuccess) return prepared;

  uint64_t last = 0;
  // The first callback finds the phrases of a window, the second joins them to the paths ending
  // before it. Positions below reusable keep their slots from the previous request.
  const EngineResult searched = searchPhraseSlots<PhraseMatch, kMaxWindow>(
      state_.chinesePhraseSlots, kChinesePhraseSlotCount, n, kMaxWindow, reusable,
      [&](uint64_t i, uint64_t end, PhraseMatch* matches, uint8_t* whole, uint64_t* count) {
        return matchChineseWindow(&segments, i, end, matches, dictionaryId, whole, count,
                                  normaliser);
      },
      [&](uint64_t i, uint64_t end, const PhraseMatch* matches, uint64_t count) {
        return extendSlot(segments, i, end, matches, count);
      },
      &last);
  if (searched != kResultSuccess) return searched;
  // last is a slot index that starts at 0, so a search that reached no later position and one that
  // ended at the first segment both count as not found.
  if (last == 0) return kResultNotFound;
  state_.phraseSlotCount = n;

  // The best path, followed back from its last phrase.
  std::u16string text;
  // Entries are kept best first, so entry 0 is the end of the best path. The walk meets the last
  // phrase first, which is why each text is inserted at the front: C, then BC, then ABC.
  const PhraseSlot& end = state_.chinesePhraseSlots[last];
  for (const ChineseSlotEntry* e = end.entryCount != 0 ? &end.entries.chinese[0] : nullptr;
       e != nullptr; e = e->previous) {
    text.insert(0, e->text, std::char_traits<char16_t>::length(e->text));
  }
  if (text.empty() || text.size() > kLookupMaxUnits) return kResultFalse;
  auto* entry =
      createEngineObject<SuggestionEntry>(kSegmentationCandidateKind, text.c_str(), text.size(), 0);
  if (entry == nullptr) {
    reportEngineStatus(kResultOutOfMemory, kStatusModulePredictionCore, __LINE__);
    return kResultOutOfMemory;
  }
  // The candidate stands for the keys up to the cursor, and a copy of the input keys goes with it.
  entry->readingLength = static_cast<uint8_t>(input->keyCursor);
  copyInputKeys(*input, entry);
  if (!appendEntry(output, entry)) {
    reportEngineStatus(kResultOutOfMemory, kStatusModulePredictionCore, __LINE__);
    return kResultOutOfMemory;
  }
  return kResultSuccess;
}
