/*
 * Gathers values under short key sequences, compares and searches unit sequences, orders word
 * candidates, and empties the core's slots and tables. The sequence comparisons rest on one scan
 * for the first differing unit, which may run only once the two counts are known to be equal. The
 * candidate search and the ordering by units build on those comparisons. Nothing is remembered
 * between calls, so a search resumes from the position its caller holds.
 */
#include "engine/core/PredictionRecords.h"

#include <algorithm>

EngineResult addValueForKeySequence(const int32_t* keys, uint64_t keyCount, uint64_t data,
                                    uint64_t value, KeySequenceTable* table) {
  // Null keys with a count of 0 are accepted as the empty sequence, which gets an entry of its
  // own.
  if (table == nullptr || (keys == nullptr && keyCount != 0)) return kResultBadArgument;
  // The entry holds six keys; a longer sequence would overrun it.
  if (keyCount > kKeySequenceMaxKeys) return kResultTooManyKeys;
  const auto* units = reinterpret_cast<const uint32_t*>(keys);
  for (KeySequenceEntry& entry : *table) {
    if (unitSequencesEqual(reinterpret_cast<const uint32_t*>(entry.keys), entry.keyCount, units,
                           keyCount) != 0) {
      // The entry keeps the data it was created with; the data passed here is dropped, and a
      // repeated value is appended again.
      entry.values.push_back(value);
      return kResultSuccess;
    }
  }
  // Growing the table may move its entries, so references into it do not survive this call.
  KeySequenceEntry& added = table->emplace_back();
  std::copy_n(keys, keyCount, added.keys);
  added.keyCount = keyCount;
  added.data = data;
  added.values.push_back(value);
  return kResultSuccess;
}

namespace {

// The index of the first differing unit of two sequences of count units; count when none differs.
uint64_t firstDifference(const uint32_t* a, const uint32_t* b, uint64_t count) {
  return static_cast<uint64_t>(std::mismatch(a, a + count, b).first - a);
}

}  // namespace

bool unitSequenceGreater(const uint32_t* a, uint64_t na, const uint32_t* b, uint64_t nb) {
  // The count outranks the units: {1, 1, 1} is greater than {9, 9}.
  if (na != nb) return na > nb;
  const uint64_t i = firstDifference(a, b, na);
  return i < na && a[i] > b[i];
}

int unitSequencesDiffer(const uint32_t* a, uint64_t na, const uint32_t* b, uint64_t nb) {
  return unitSequencesEqual(a, na, b, nb) != 0 ? 0 : 1;
}

int compareUnitSequences(const uint32_t* a, uint64_t na, const uint32_t* b, uint64_t nb) {
  if (na != nb) return 1;
  const uint64_t i = firstDifference(a, b, na);
  if (i == na) return 0;
  return a[i] < b[i] ? -1 : 1;
}

int unitSequencesEqual(const uint32_t* a, uint64_t na, const uint32_t* b, uint64_t nb) {
  return na == nb && firstDifference(a, b, na) == na ? 1 : 0;
}

int findCandidateByUnits(const uint32_t* keys, uint64_t count, const WordCandidateList& list,
                         uint64_t* position, WordCandidate* out) {
  if (position == nullptr || out == nullptr) return 0;
  for (uint64_t i = *position; i < list.count(); ++i) {
    const WordCandidate& candidate = list[i];
    // unitCount may exceed the units a record stores, so the read is capped.
    const uint64_t units = std::min<uint64_t>(candidate.unitCount, kWordCandidateUnits);
    const int order = compareUnitSequences(keys, count, candidate.unitIds, units);
    // Keys below the candidate mean a greater sequence, which is skipped; this fits the descending
    // units of compareCandidatesByUnits. Keys {5} against {9}, {5} skip the first and match the
    // second. A candidate with another count compares as 1 and ends the search with 0.
    if (order == -1) continue;
    *out = candidate;
    *position = i;
    return order == 0 ? 1 : 0;
  }
  *position = list.count();
  return 0;
}

bool compareCandidatesByScore(const WordCandidate& a, const WordCandidate& b) {
  if (a.score != b.score) return a.score > b.score;
  return a.secondaryScore > b.secondaryScore;
}

bool compareCandidatesByFirstUnit(const WordCandidate& a, const WordCandidate& b) {
  return a.unitCount != 0 && b.unitCount != 0 && a.unitIds[0] > b.unitIds[0];
}

bool compareCandidatesByUnits(const WordCandidate& a, const WordCandidate& b) {
  // Fewer units go first, but among equal counts the greater sequence does: {9}, {5}, then {1, 1}.
  if (a.unitCount != b.unitCount) return a.unitCount < b.unitCount;
  if (a.readingBacked != 0 && b.readingBacked != 0) return false;
  const uint64_t units = std::min<uint64_t>(a.unitCount, kWordCandidateUnits);
  return unitSequenceGreater(a.unitIds, units, b.unitIds, units);
}

void packHighNibble(uint8_t value, uint8_t* byte) {
  // The value is merged by OR, so the high half must still be 0: 0x0A into 0x03 gives 0xA3.
  if (byte != nullptr) *byte = static_cast<uint8_t>(*byte | (value << 4));
}

void highNibble(uint8_t* value, uint8_t byte) {
  if (value != nullptr) *value = (byte >> 4) & 15;
}

void lowNibble(uint8_t* value, uint8_t byte) {
  if (value != nullptr) *value = byte & 15;
}

int isNonCjkDictionaryId(uint8_t id) {
  switch (id) {
    case 67:
    case 68:
    case 69:
    case 195:
      return 0;
    default:
      return 1;
  }
}

void TextSlot::clear() {
  std::fill(std::begin(text), std::end(text), u'\0');
  value = 0;
}

void ContextWordSlot::init() {
  wordId = 0;
  count = 0;
  text.clear();
  // Clearing keeps each list's capacity for the next use; the destructor swaps with empty vectors
  // to give the memory back.
  for (std::vector<uint32_t>& entry : entries) entry.clear();
}

ContextWordSlot::~ContextWordSlot() {
  for (size_t i = kEntryCount; i-- > 0;) std::vector<uint32_t>().swap(entries[i]);
}

void SegmentationTables::clear() {
  segmentStarts.clear();
  segmentLengths.clear();
  segmentFlags.clear();
  wordIds.clear();
  pathStarts.clear();
  pathScores.clear();
}
