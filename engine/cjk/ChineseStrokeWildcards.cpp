// Stroke input with "?" for a stroke the user cannot recall. A reading that begins with "?" is
// answered from the stroke index (single characters listed by stroke count): the known strokes
// are checked position by position against each listed character's key. A reading with "?"
// further inside is answered by a prefix search of the key tries up to the first "?", followed by
// a pattern test of every key found.
#include <cstring>

#include "ChineseConverter.h"
#include "engine/input/session/SessionRecords.h"

namespace {

// Stroke counts examined after the typed length when a known stroke follows the leading "?".
constexpr uint64_t kExtraStrokeCounts = 10;
// Both searches over the stroke index clamp their last stroke count to this value, so long
// readings cannot push the loops beyond it.
constexpr uint64_t kMaxStrokeCount = 254;
// The leading-wildcard road stops once more candidates than this have been gathered.
constexpr uint64_t kEnoughStrokeCandidates = 255;

// Reads exactly `length` units and does not stop at a zero, so the caller must pass a length that
// the text really has.
uint64_t countUnits(const char16_t* text, uint64_t length, char16_t unit) {
  uint64_t n = 0;
  for (uint64_t i = 0; i < length; ++i) n += text[i] == unit ? 1 : 0;
  return n;
}

}  // namespace

// Tests the pattern from `start` on and takes the units before it as already matched. A key longer
// than the pattern still fits, since only the pattern's own positions are compared; a shorter key
// never does.
bool ChineseConverter::matchesWildcardPattern(const char16_t* pattern, uint64_t patternLength,
                                              const char16_t* key, uint64_t keyLength,
                                              char16_t wildcard, uint64_t start,
                                              uint64_t* mismatch) {
  if (pattern == nullptr || key == nullptr) return false;
  if (keyLength < patternLength || start >= patternLength) return false;
  // With one unit left nothing is compared. That suits the caller here, which passes the position
  // of the first "?" as `start`, so the unit left over is the wildcard itself.
  if (start + 1 == patternLength) return true;
  for (uint64_t i = start; i < patternLength; ++i) {
    if (pattern[i] != wildcard && pattern[i] != key[i]) {
      if (mismatch != nullptr) *mismatch = i - 1;
      return false;
    }
  }
  return true;
}

// Has no length checks of its own: the caller must make sure that both texts hold at least `end`
// units. An empty range, with `start` equal to `end`, counts as a match.
bool ChineseConverter::matchesPatternFrom(const char16_t* pattern, const char16_t* key,
                                          uint64_t start, uint64_t end, char16_t wildcard) {
  if (pattern == nullptr || key == nullptr) return false;
  for (uint64_t i = start; i < end; ++i) {
    if (pattern[i] != wildcard && pattern[i] != key[i]) return false;
  }
  return true;
}

// Copies the text up to its zero or the capacity, then cuts the copy at the first `unit` among the
// first `n` positions. "ab?d" cut at "?" leaves "ab" and returns 2. When the unit does not occur
// the return value is `n` itself, not the length of the copy.
uint64_t ChineseConverter::copyUntil(const char16_t* text, uint64_t n, char16_t unit,
                                     char16_t out[kPhraseTextCapacity + 1]) {
  if (text == nullptr || out == nullptr) return 0;
  uint64_t length = 0;
  while (length < kPhraseTextCapacity && text[length] != 0) ++length;
  // The length stops at the capacity, so the closing zero still falls inside `out`, which has one
  // unit more than that.
  std::memcpy(out, text, length * sizeof(char16_t));
  out[length] = 0;
  for (uint64_t i = 0; i < n && i < length; ++i) {
    if (out[i] == unit) {
      out[i] = 0;
      return i;
    }
  }
  return n;
}

// Finds the last position whose unit differs from `unit`. For "?ab?" with unit "?" that is
// position 2. For a text of nothing but "?" `found` stays 0 and `position` is not written, so
// callers must look at `found` first.
EngineResult ChineseConverter::findLastOtherUnit(const char16_t* text, uint64_t length,
                                                 uint64_t* position, char16_t unit,
                                                 uint8_t* found) {
  if (text == nullptr || position == nullptr || found == nullptr) return kResultMissingObject;
  *found = 0;
  // The counter runs one ahead of the index, so the unsigned value can reach 0 and end the loop
  // without wrapping round.
  for (uint64_t i = length; i > 0; --i) {
    if (text[i - 1] != unit) {
      *position = i - 1;
      *found = 1;
      break;
    }
  }
  return kResultSuccess;
}

// Adds one candidate for each row of the entry. An entry without codes adds nothing and still
// succeeds. On a failure the rows added before it stay in the target list.
EngineResult ChineseConverter::appendStrokeEntry(const PhraseTableEntry& entry, int64_t id,
                                                 uint8_t dictionaryId, WordCandidateList* target) {
  for (uint16_t row = 0; row < entry.count && entry.codes != nullptr; ++row) {
    WordCandidate candidate;
    const EngineResult made = phraseCandidate(entry, row, 0, id, dictionaryId, &candidate);
    if (made != kResultSuccess) return made;
    if (!target->append(candidate)) return kResultOutOfMemory;
  }
  return kResultSuccess;
}

// Single characters listed under stroke counts from the typed length on whose key carries the
// known stroke `unit` at `position` and fits the pattern before it.
EngineResult ChineseConverter::strokesWithKnownStroke(const char16_t* reading, uint64_t length,
                                                      uint64_t position,
                                                      const ChinesePassArgs& pass) {
  uint64_t total = 0;
  // A typed length of 4 examines the counts 4 to 14; a length of 250 is clamped and examines 250
  // to 254.
  const uint64_t last =
      length + kExtraStrokeCounts < kMaxStrokeCount ? length + kExtraStrokeCounts : kMaxStrokeCount;
  TrieCursor cursor;
  for (uint64_t n = length; n <= last; ++n) {
    // Characters with exactly the typed number of strokes are exact answers; those with more
    // strokes are completions of the reading.
    WordCandidateList* target = n == length ? pass.exact : pass.completions;
    // A stroke count without a list gives null, which the condition of the loop below treats like
    // an empty list.
    const std::vector<uint32_t>* listed = strokeList(0, n);
    for (uint64_t i = 0; listed != nullptr && i < listed->size(); ++i) {
      const uint32_t index = (*listed)[i];
      // The number in the stroke list serves both as key id in trie 0 and as entry index in the
      // table of that trie. The reverse lookup turns it back into the stroke key that has to be
      // compared.
      cursor.setQueryId(static_cast<int32_t>(index));
      char16_t key[kPhraseTextCapacity + 1];
      uint64_t keyLength = 0;
      if (!tries_[0].reverseLookup(cursor) || !keyTextOf(cursor.key(), key, &keyLength)) continue;
      // The length test must come first, since it keeps the read of key[position] inside the key.
      // The pattern test starts at 1 because position 0 is the leading "?", and it ends before
      // `position`, which was just compared. Behind `position` the reading holds only "?". For
      // "?ab?" the position is 2, so the key needs "b" at 2 and "a" at 1.
      if (keyLength <= position || key[position] != reading[position] ||
          !matchesPatternFrom(reading, key, 1, position, kUnknownStrokeMark)) {
        continue;
      }
      const std::optional<PhraseTableEntry> entry = entryAt(0, index);
      if (!entry) continue;
      const EngineResult result = appendStrokeEntry(*entry, index, pass.dictionaryId, target);
      if (result != kResultSuccess) return result;
    }
    total += target->count();
    // Tested only after a whole stroke count has been worked through, so the list of a count is
    // not cut off halfway. An empty target keeps the search going.
    if (!target->empty() && total > kEnoughStrokeCandidates) break;
  }
  return kResultSuccess;
}

// Every character of the typed stroke count (with keepReading also up to three times as many
// strokes), from the single-character list and then the extra table's list of that count.
EngineResult ChineseConverter::strokesOfAnyShape(uint64_t length, const ChinesePassArgs& pass) {
  // With keepReading a length of 4 covers the counts 4 to 12; a length of 100 would reach 300 and
  // is clamped by the next line.
  uint64_t last = pass.keepReading != 0 ? length + 2 * length : length;
  if (last > kMaxStrokeCount) last = kMaxStrokeCount;
  for (uint64_t n = length; n <= last; ++n) {
    WordCandidateList* target = n == length ? pass.exact : pass.completions;
    const std::vector<uint32_t>* singles = strokeList(0, n);
    // A count without single characters is left at once, so its extra list is not consulted
    // either.
    if (singles == nullptr || singles->empty()) continue;
    for (const uint32_t index : *singles) {
      const std::optional<PhraseTableEntry> entry = entryAt(0, index);
      if (!entry) continue;
      const EngineResult result = appendStrokeEntry(*entry, index, pass.dictionaryId, target);
      if (result != kResultSuccess) return result;
    }
    // The extra index may end before the stroke count asked for, so its size is checked before the
    // list is taken.
    const std::vector<uint32_t>* extras =
        strokeExtraIndex_[0].size() > n ? &strokeExtraIndex_[0][n] : nullptr;
    if (extras == nullptr || extras->empty()) continue;
    for (const uint32_t index : *extras) {
      // The index comes from a separate list, so it is checked against the extra table before it
      // is used. The candidate then carries its position in the extra table as id, not a key id of
      // a trie.
      if (index >= extraTable_.size()) continue;
      const EngineResult result =
          appendStrokeEntry(extraTable_[index], index, pass.dictionaryId, target);
      if (result != kResultSuccess) return result;
    }
    // Reached only when this count has an extra list with content. A count served by single
    // characters alone goes on to the next count through the `continue` above.
    if (!target->empty()) break;
  }
  return kResultSuccess;
}

// The work runs in two stages: findReadingMatches fills the lists of the work buffer with keys
// that begin with the known prefix, and the pattern test then sorts out keys whose later strokes
// differ. The caller must have initialised the buffer.
EngineResult ChineseConverter::strokesWithInnerWildcard(const char16_t* reading, uint64_t length,
                                                        ConversionWorkBuffer* buffer,
                                                        const ChinesePassArgs& pass) {
  const SegmentArray* segments = pass.segments;
  const uint64_t segmentCount = segments != nullptr ? segments->segmentCount : 0;
  const char16_t* source = reading;
  // When the reading is split into several segments, only the first one supplies the search
  // prefix; the pattern test further down still uses the whole reading.
  if (segmentCount > 1) {
    const WideString& first = segments->segment[0].text;
    source = first.data() != nullptr ? first.data() : u"";
  }
  char16_t prefix[kPhraseTextCapacity + 1];
  const uint64_t prefixLength = copyUntil(source, kPhraseTextCapacity, kUnknownStrokeMark, prefix);
  // Both tests are needed: copyUntil returns 0 when "?" comes first, but returns the capacity for
  // an empty source, where only the zero at the start of the prefix shows that there is nothing to
  // search for.
  if (prefixLength == 0 || prefix[0] == 0) return kResultBadFileHeader;
  char bytes[kQueryByteCapacity];
  uint32_t written = 0;
  // The converted bytes are not searched themselves; only their number matters, as part of the
  // minimum passed to the search. A reading of 10 bytes with one "?" gives a minimum of 11.
  if (ZOMPal_Utf16ToUtf8(reading, static_cast<uint32_t>(length), bytes,
                         static_cast<uint32_t>(kQueryByteCapacity), &written) != kResultSuccess) {
    return kResultNotFound;
  }
  const uint64_t minimum = written + countUnits(reading, length, kUnknownStrokeMark);
  int32_t trie = -1;
  const uint8_t found = findReadingMatches(
      prefix, prefixLength, buffer, segmentCount > 1 ? 1 : 0, 0,
      static_cast<int32_t>(segmentCount > 0 ? segmentCount : 1), &trie,
      segmentCount > 0 ? segments->segment[0].text.data() : nullptr, 0, 0, 1, minimum);
  // The search reports errors through this member and not through its return value, so it must be
  // read before a result of 0 is taken to mean that nothing matched.
  if (matchListResult_ != kResultSuccess) return matchListResult_;
  if (found == 0) return kResultNotFound;
  // Single characters are added before phrases, so they come first within each target list.
  const uint32_t order[] = {ConversionWorkBuffer::kSingleCompletions,
                            ConversionWorkBuffer::kPhraseCompletions};
  for (const uint32_t which : order) {
    const WorkItemList* list = buffer->lists[which];
    for (uint64_t i = 0; list != nullptr && i < list->count; ++i) {
      const ReadingMatch& match = list->items[i];
      // Set as soon as the prefix search has brought up a phrase, before the pattern is tested.
      // buildStrokeWildcardCandidates clears it again when no candidate is left.
      if (which == ConversionWorkBuffer::kPhraseCompletions) *pass.phraseFlag = 1;
      if (match.trieIndex < 0 || match.trieIndex >= trieCount_) return kResultNotServed;
      const char16_t* key = buffer->textOf(match);
      // The prefix search has settled the units before prefixLength, so the test begins there. For
      // "ab?d" it begins at 2: "abcd" fits and is exact, "abcde" fits and is a completion, "abcf"
      // fails at position 3.
      if (match.textLength < length ||
          !matchesWildcardPattern(reading, length, key, match.textLength, kUnknownStrokeMark,
                                  prefixLength, nullptr)) {
        continue;
      }
      const std::optional<PhraseTableEntry> entry = entryAt(match.trieIndex, match.keyId);
      if (!entry) continue;
      WordCandidateList* target = match.textLength == length ? pass.exact : pass.completions;
      const EngineResult result = appendStrokeEntry(*entry, match.keyId, pass.dictionaryId, target);
      if (result != kResultSuccess) return result;
    }
  }
  return kResultSuccess;
}

// Chooses between the stroke index and the prefix search by the first unit of the reading. With a
// leading "?" an empty outcome is still a success and only `found` is 0, while the prefix search
// reports kResultNotFound.
EngineResult ChineseConverter::buildStrokeWildcardCandidates(const char16_t* reading,
                                                             uint64_t length,
                                                             const ChinesePassArgs& pass,
                                                             int32_t* found) {
  int32_t foundLocal = 0;
  if (found == nullptr) found = &foundLocal;
  if (reading == nullptr || length == 0 || pass.exact == nullptr || pass.completions == nullptr ||
      pass.phraseFlag == nullptr) {
    return kResultNotServed;
  }
  // Keeps the reading within the fixed key and prefix arrays that the functions below work with.
  if (length > kPhraseTextCapacity) return kResultNotServed;
  // Calls with and without keepReading work in separate buffers, each of which is set up at its
  // first use.
  ConversionWorkBuffer& buffer = workBuffers_[pass.keepReading != 0 ? 0 : 1];
  if (!buffer.isReady()) {
    const EngineResult made = buffer.init();
    if (made != kResultSuccess) return made;
  }
  // Looks at the whole lists, so candidates that were in them before this call count as well.
  const auto anyCandidate = [&] { return !pass.exact->empty() || !pass.completions->empty(); };
  if (reading[0] == kUnknownStrokeMark) {
    *pass.phraseFlag = 0;
    uint64_t position = 0;
    uint8_t known = 0;
    // The last known stroke decides the method: if there is one, keys must be compared; if the
    // reading is all "?", its stroke count alone selects the characters.
    findLastOtherUnit(reading, length, &position, kUnknownStrokeMark, &known);
    if (strokeIndex_ == nullptr || arrayTrieCount_ == 0 || tries_ == nullptr) {
      return kResultMissingObject;
    }
    const EngineResult result = known != 0 ? strokesWithKnownStroke(reading, length, position, pass)
                                           : strokesOfAnyShape(length, pass);
    *found = anyCandidate() ? 1 : 0;
    return result;
  }
  // A reading without "?" is no business of this function: it succeeds without touching `found`,
  // the flag or the lists.
  if (!containsUnit(reading, length, kUnknownStrokeMark)) return kResultSuccess;
  const EngineResult result = strokesWithInnerWildcard(reading, length, &buffer, pass);
  // kResultNotFound is let through so that the block below can clear the phrase flag and `found`;
  // other errors leave at once.
  if (result != kResultSuccess && result != kResultNotFound) return result;
  if (!anyCandidate()) {
    *pass.phraseFlag = 0;
    *found = 0;
    return kResultNotFound;
  }
  *found = 1;
  return kResultSuccess;
}
