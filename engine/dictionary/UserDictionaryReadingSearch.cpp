// UserDictionary: lookups of the CJK reading records and the two searches that turn them into
// reading-backed candidates: next-character prediction after committed characters
// (searchReadings) and conversion of a typed reading into the user's own conversions
// (predictFromReadings, with a Zhuyin form that tolerates omitted tone marks).
//
// Both searches scan wordsByText from a start found by three probes (at 3/4, 1/2 and 1/4 of the
// vector) and skip the entries without a record. A candidate's text holds at most
// kWordCandidateTextUnits - 1 units and its segment lengths as many entries, however long the
// typed reading or its segmentation.
#include <algorithm>
#include <cstring>

#include "engine/dictionary/UserDictionary.h"
#include "zomsystem/zomstrings.h"
#include "zomsystem/zomstrings_case.h"

namespace {

// These values are compared for equality and not tested as bits, so a combination of two of them
// matches none of the types.
constexpr int32_t kInputPinyin = 2;
constexpr int32_t kInputZhuyin = 4;
constexpr int32_t kInputCangjie = 8;
constexpr int32_t kInputQuickCangjie = 32;
constexpr int32_t kInputZhuyinSentence = 128;
// Up to this many words, readingSearchStart does not probe and the scan begins at 0.
constexpr size_t kLinearScanWords = 20;
constexpr char16_t kApostrophe = u'\'';
constexpr char16_t kWildcard = u'?';

bool isZhuyinType(int32_t type) { return type == kInputZhuyin || type == kInputZhuyinSentence; }
// For these types a record may have more characters than the typed text has segments, once more
// than one segment was typed.
bool isShapeType(int32_t type) { return type == kInputCangjie || type == kInputQuickCangjie; }

// Zhuyin tone marks that take a unit of their own: acute, caron, grave and dot above. The first
// tone is normally written without a mark.
bool isToneMark(char16_t unit) {
  return unit == 0x02CA || unit == 0x02C7 || unit == 0x02CB || unit == 0x02D9;
}

// Code-unit order of the first n units; a shorter text ends before a longer one.
int compareUnits(const char16_t* a, const char16_t* b, uint64_t n) {
  int32_t difference = 0;
  ZOMStrings_CompareN16(a, b, n, &difference);
  return difference;
}

// The length test comes first, so an entry shorter than the prefix is refused without comparing. A
// prefix of 0 units fits any entry.
bool startsWith(const UserWordEntry* entry, const char16_t* prefix, uint64_t n) {
  return static_cast<uint64_t>(entry->length) >= n && compareUnits(entry->text, prefix, n) == 0;
}

// Counts the characters of a reading. codeLengths holds one byte per character and ends at a zero
// byte or after codeCount bytes: {2, 3, 0} with codeCount 3 gives 2. The array must exist, so
// callers test it before coming here.
size_t lengthsOf(const UserReadingRecord& record) {
  return ::strnlen(reinterpret_cast<const char*>(record.codeLengths.get()), record.codeCount);
}

// At most one flag is set per comparison: exact for the same units, whole when the reading is used
// up once the omitted tone marks are counted, and prefix when the reading goes on. After a
// mismatch none is set.
struct ZhuyinMatch {
  bool exact = false;
  bool whole = false;
  bool prefix = false;
};

// The typed text against a reading that may carry tone marks the typing left out.
bool compareZhuyinReading(const char16_t* typed, uint64_t a, const char16_t* reading, uint64_t b,
                          ZhuyinMatch* match) {
  *match = {};
  // Typing can leave marks out but not add units, so a typed text longer than the reading cannot
  // match.
  if (a == 0 || b < a) return false;
  if (a == b && compareUnits(typed, reading, a) == 0) {
    match->exact = true;
    return true;
  }
  uint64_t i = 0;
  uint64_t j = 0;
  uint64_t tones = 0;
  while (i < a) {
    if (j >= b) return false;
    if (typed[i] == reading[j]) {
      ++i;
      ++j;
      continue;
    }
    // A tone that was typed must agree with the reading; just an omitted one is forgiven.
    if (isToneMark(typed[i])) return false;
    // A typed apostrophe separates syllables and has no counterpart in the reading. At the end of
    // the text it is refused unless the reading has a tone mark at this place.
    if (typed[i] == kApostrophe) {
      ++i;
      if (i == a && !isToneMark(reading[j])) return false;
    }
    // Steps over a mark the typing left out, provided it is not the reading's last unit. A mark
    // left at the very end is counted after the loop.
    if (isToneMark(reading[j]) && j + 1 != b) {
      ++j;
      ++tones;
    } else if (i < a && typed[i] == kApostrophe) {
      ++i;
    } else {
      return false;
    }
  }
  // Takes in an omitted final mark. For typed "AB" against A, mark, B, mark, the loop ends with i
  // = 2, j = 3 and tones = 1; 2 + 1 + 1 equals b = 4, so tones becomes 2 and the match is whole.
  // Typed "A" against the same reading is a prefix.
  if (i + tones + 1 == b && j < b && isToneMark(reading[j])) ++tones;
  if (i + tones == b) {
    match->whole = true;
  } else {
    match->prefix = true;
  }
  return true;
}

// The inputs of one segment comparison. matchReadingSegments takes its own copy and fills in
// wholeReading, which the caller passes as 0.
struct SegmentWalk {
  const char16_t* typed;
  uint64_t typedLength;
  const char16_t* reading;
  uint64_t readingLength;
  uint64_t wholeReading;  // T: the reading units of the segments' characters
  int32_t inputType;
};

// Compares count typed units from i with the reading of one character from j. Without partial, a
// segment shorter than the character matches as its beginning. With partial the test is stricter,
// whatever the name suggests: the segment must have the character's full length or, in Zhuyin,
// lack just its tone mark.
bool matchSegment(const SegmentWalk& walk, uint64_t i, uint64_t j, uint64_t count,
                  uint64_t characterLength, bool partial) {
  if (count == 0) return false;
  const bool zhuyin = isZhuyinType(walk.inputType);
  if (partial && !(count == characterLength || (zhuyin && count + 1 == characterLength))) {
    return false;
  }
  // Keeps the loop inside both texts, since segment lengths come from the caller and code lengths
  // from the record.
  if (i + count > walk.typedLength || j + count > walk.readingLength) return false;
  for (uint64_t u = 0; u < count; ++u) {
    const char16_t typed = walk.typed[i + u];
    const char16_t unit = walk.reading[j + u];
    const bool lastToneUnit = j + u + 1 == walk.wholeReading;
    // A typed question mark fits any unit. In Zhuyin a tone mark in the reading also accepts
    // whatever was typed in its place, except when it is the last unit of the segments'
    // characters.
    if (typed != unit && typed != kWildcard && !(zhuyin && isToneMark(unit) && !lastToneUnit)) {
      return false;
    }
  }
  // The segment is one unit short, which is allowed when the missing unit is a tone mark: 2 typed
  // units match a character of 3 units if its third is a mark.
  if (zhuyin && partial && count + 1 == characterLength) {
    return j + count < walk.readingLength && isToneMark(walk.reading[j + count]);
  }
  return true;
}

// Pairs segment k of the typed text with character k of the record. prefixFlag 0 demands that the
// segments cover the reading completely, while 1 lets the reading go on after them. In both cases
// the typed text must be used up.
bool matchReadingSegments(SegmentWalk walk, const UserReadingRecord& record,
                          const ReadingSegments& segments, uint8_t prefixFlag) {
  const size_t characters = lengthsOf(record);
  const uint64_t count = segments.count;
  uint64_t whole = 0;
  for (uint64_t k = 0; k < count && k < characters; ++k) whole += record.codeLengths[k];
  walk.wholeReading = whole;
  // Unless prefixFlag is 1, a reading with units beyond the segments' characters is refused before
  // the walk.
  if (walk.readingLength != whole && prefixFlag != 1) return false;
  // i moves by what was typed and j by the character's full length, which is how abbreviations
  // match. Typed "nh" in segments of 1 and 1 against "nihao" with code lengths 2 and 3 takes i
  // through 0, 1, 2 and j through 0, 2, 5.
  uint64_t i = 0;
  uint64_t j = 0;
  for (uint64_t k = 0; k < count; ++k) {
    if (k >= characters) return false;
    const uint64_t length = segments.lengths[k];
    const bool endsText = i + length >= walk.typedLength;
    const bool apostropheNext = i + 1 < walk.typedLength && walk.typed[i + 1] == kApostrophe;
    // One-unit segments are exempt from the strict test, so an initial can stand for its
    // character. With prefixFlag 1 so is the segment that ends the typed text, as its character
    // may be half typed.
    const bool partial = segments.partial != nullptr && segments.partial[k] != 0 && length > 1 &&
                         ((!endsText && !apostropheNext) || prefixFlag != 1);
    // A mismatch stops the walk without deciding the result; the two tests after the loop do that
    // from how far i and j came.
    if (!matchSegment(walk, i, j, length, record.codeLengths[k], partial)) break;
    i += length;
    j += record.codeLengths[k];
    // An apostrophe belongs to no segment's length, so it is stepped over here or the next segment
    // would start on it.
    if (i < walk.typedLength && walk.typed[i] == kApostrophe) ++i;
  }
  if (prefixFlag == 0 && j != whole) return false;
  return i >= walk.typedLength;
}

}  // namespace

// Finds a cheap start for a forward scan, not the first match. With 101 words the probes are 75,
// 50 and 25, tried from the highest. The first whose leading units sort before the text is
// returned, because words ahead of it sort earlier still. If none does, the scan starts at 0.
size_t UserDictionary::readingSearchStart(const char16_t* text, uint64_t length) const {
  const size_t n = wordsByText_.size();
  if (n <= kLinearScanWords) return 0;
  const size_t p1 = ((n - 1) / 4) * 3;
  const size_t p2 = (p1 / 3) * 2;
  const size_t p3 = p2 / 2;
  for (const size_t probe : {p1, p2, p3}) {
    // Strictly less, because words in front of an equal probe may match too and would be skipped.
    if (compareUnits(wordsByText_[probe]->text, text, length) < 0) return probe;
  }
  return 0;
}

// Tells two failures apart: kResultNotFound for no such entry, and kUserResultNullArgument for an
// entry without a reading record. getReadingKeys passes the difference on, while
// getReadingUseCount folds both into kResultNotFound.
EngineResult UserDictionary::findReadingEntry(uint32_t entryId, const UserWordEntry** entry,
                                              const UserReadingRecord** record) const {
  if (wordsById_.empty()) return kResultNotFound;
  *entry = findEntryById(entryId);
  if (*entry == nullptr) return kResultNotFound;
  *record = readingRecordOf(**entry);
  return *record != nullptr ? kResultSuccess : kUserResultNullArgument;
}

// Looks up a reading in two stages, first its text with lengths, dictionary and input type, then
// its row of codes. If just the codes differ, the result is kResultNotFound but textFound is 1 and
// recordIndex is set, so a caller can tell a known text with a new conversion from an unknown one.
EngineResult UserDictionary::findReading(const char16_t* reading, const uint8_t* codeLengths,
                                         uint8_t dictionaryId, const int32_t* codes, WordId* id,
                                         uint8_t* textFound, int32_t* recordIndex,
                                         int32_t inputType) {
  if (loaded_ == 0 || readingsLoaded_ == 0) return kResultNotFound;
  if (reading == nullptr || codes == nullptr || codeLengths == nullptr) {
    return kUserResultNullArgument;
  }
  if (wordsByText_.empty()) return kResultNotFound;
  if (textFound != nullptr) *textFound = 0;
  if (recordIndex != nullptr) *recordIndex = -1;
  if (id != nullptr) *id = 0;
  size_t position = 0;
  if (!findPosition(WordVector::kByText, reading, 0, &position)) return kResultNotFound;
  const UserWordEntry* entry = wordsByText_[position];
  const UserReadingRecord* record = readingRecordOf(*entry);
  if (record == nullptr) return kResultNotFound;
  if (!record->codeLengths) return kResultMissingObject;
  const size_t characters = lengthsOf(*record);
  // Looking one byte past the record's character count exposes a caller's array that has more
  // characters, and a shorter one stops early. The memcmp therefore runs only on arrays of equal
  // length.
  if (::strnlen(reinterpret_cast<const char*>(codeLengths), characters + 1) != characters ||
      std::memcmp(record->codeLengths.get(), codeLengths, characters) != 0 ||
      record->dictionaryId != dictionaryId || record->inputType != inputType) {
    return kResultNotFound;
  }
  if (textFound != nullptr) *textFound = 1;
  if (recordIndex != nullptr) *recordIndex = entry->readingIndex;
  for (uint32_t r = 0; r < record->readingCount; ++r) {
    // The codes form a table of readingCount rows with codeCount columns: with 3 codes per
    // reading, row 2 starts at index 6.
    const int32_t* row = record->codes.get() + size_t{r} * record->codeCount;
    if (std::memcmp(row, codes, size_t{record->codeCount} * sizeof(int32_t)) == 0) {
      if (id != nullptr) *id = makeWordId(static_cast<uint32_t>(entry->id), kDictionaryUser);
      return kResultSuccess;
    }
  }
  return kResultNotFound;
}

// Reports the highest value among the entry's readings, not their sum. Indexes beyond
// readingValues_ are passed over, and count is written on success only.
EngineResult UserDictionary::getReadingUseCount(WordId id, uint32_t* count) const {
  const UserWordEntry* entry = nullptr;
  const UserReadingRecord* record = nullptr;
  if (findReadingEntry(wordIdIndex(id), &entry, &record) != kResultSuccess) return kResultNotFound;
  if (record->readingCount == 0 || !record->valueIndexes) return kResultFalse;
  uint32_t highest = 0;
  for (uint32_t r = 0; r < record->readingCount; ++r) {
    const uint32_t index = record->valueIndexes[r];
    if (index < readingValues_.size()) highest = std::max(highest, readingValues_[index]);
  }
  if (count != nullptr) *count = highest;
  return kResultSuccess;
}

// Returns the code lengths, one byte per character, and not a text. The array stays with the
// record, so the caller must not free it. Index 0xFFFF is refused before the search.
const uint8_t* UserDictionary::getReadingText(WordId id) const {
  if (wordIdIndex(id) == 0xFFFF || readingsLoaded_ == 0) return nullptr;
  const UserWordEntry* entry = nullptr;
  const UserReadingRecord* record = nullptr;
  if (findReadingEntry(wordIdIndex(id), &entry, &record) != kResultSuccess) return nullptr;
  return record->codeLengths.get();
}

// On failure the outputs are left as they were, so a caller has to initialise them to notice it.
// The returned array still belongs to the record.
void UserDictionary::getReadingRecord(uint32_t entryId, const uint32_t** valueIndexes,
                                      uint16_t* readingCount) const {
  if (entryId == 0xFFFF || readingsLoaded_ == 0) return;
  const UserWordEntry* entry = nullptr;
  const UserReadingRecord* record = nullptr;
  if (findReadingEntry(entryId, &entry, &record) != kResultSuccess) return;
  if (valueIndexes != nullptr) *valueIndexes = record->valueIndexes.get();
  if (readingCount != nullptr) *readingCount = record->readingCount;
}

// Selects the reading by its value index and copies codes from the end of its row. count is both
// input and output: the number wanted, with 0 for the full row, and then the number copied.
// navigation is filled once the record is found, even if no reading has the index.
EngineResult UserDictionary::getReadingKeys(uint32_t entryId, uint32_t counterIndex,
                                            int32_t codes[kUserReadingKeyCapacity], uint32_t* count,
                                            uint8_t* navigation) const {
  if (loaded_ == 0 || readingsLoaded_ == 0 || codes == nullptr || count == nullptr) {
    return kResultNotFound;
  }
  const UserWordEntry* entry = nullptr;
  const UserReadingRecord* record = nullptr;
  const EngineResult found = findReadingEntry(entryId, &entry, &record);
  if (found != kResultSuccess) return found;
  if (navigation != nullptr) *navigation = record->navigationMode;
  for (uint32_t r = 0; r < record->readingCount && record->valueIndexes; ++r) {
    if (record->valueIndexes[r] != counterIndex) continue;
    // The caller's array has a fixed capacity, so a longer row is refused before anything is
    // copied.
    if (record->codeCount > kUserReadingKeyCapacity) return kResultBadFileHeader;
    const uint32_t all = record->codeCount;
    // With 5 codes and *count at 2, the copy starts at 5 - 2 = 3 and delivers the last two; with
    // *count at 0 or 9 it delivers all 5.
    const uint32_t copied = *count == 0 || *count >= all ? all : *count;
    const int32_t* row = record->codes.get() + size_t{r} * all;
    std::memcpy(codes, row + (all - copied), copied * sizeof(int32_t));
    *count = copied;
    return kResultSuccess;
  }
  return kResultNotFound;
}

// length is cleared first, so it reads 0 after a failed lookup.
EngineResult UserDictionary::getWordTextByIndex(uint32_t entryIndex, char16_t text[255],
                                                uint64_t* length) {
  if (length != nullptr) *length = 0;
  uint8_t flags = 0;
  const EngineResult result = getWord(makeWordId(entryIndex, kDictionaryUser), text, &flags);
  if (result == kResultSuccess && length != nullptr) {
    *length = std::char_traits<char16_t>::length(text);
  }
  return result;
}

// Offers what may follow keyCount committed characters: the entry's text must begin with prefix
// and the first codes of a reading must equal keyCodes. With keyCount 0 the code test passes for
// each reading. A candidate's unitCount is the number of codes still to come.
EngineResult UserDictionary::searchReadings(const uint32_t* keyCodes, const char16_t* prefix,
                                            uint64_t prefixLength, WordCandidateList* exact,
                                            WordCandidateList* longer, uint32_t keyCount) {
  if (loaded_ == 0 || readingsLoaded_ == 0) return kResultNotFound;
  if (prefix == nullptr || exact == nullptr || longer == nullptr ||
      (keyCodes == nullptr && keyCount > 0)) {
    return kUserResultNullArgument;
  }
  bool matched = false;
  for (size_t p = readingSearchStart(prefix, prefixLength); p < wordsByText_.size(); ++p) {
    const UserWordEntry* entry = wordsByText_[p];
    const UserReadingRecord* record = readingRecordOf(*entry);
    if (record == nullptr || !startsWith(entry, prefix, prefixLength)) continue;
    // keyCodes carry the dictionary id in their top byte while the stored codes are compared after
    // adding it: for dictionary 2 the tag is 0x02000000.
    const uint32_t tag = uint32_t{record->dictionaryId} << 24;
    for (uint32_t r = 0; r < record->readingCount; ++r) {
      // At least one code must remain to be predicted. The length is shared by the record's
      // readings, so the rest need no look, and the 64-bit sum cannot wrap for a large keyCount.
      if (record->codeCount < uint64_t{keyCount} + 1) break;
      const int32_t* row = record->codes.get() + size_t{r} * record->codeCount;
      bool same = true;
      for (uint32_t k = 0; k < keyCount && same; ++k) {
        same = (static_cast<uint32_t>(row[k]) | tag) == keyCodes[k];
      }
      if (!same) continue;
      WordCandidate candidate;
      candidate.init();
      candidate.wordId = makeWordId(static_cast<uint32_t>(entry->id), kDictionaryUser);
      candidate.value = record->valueIndexes[r];
      candidate.unitCount = static_cast<uint8_t>(record->codeCount - keyCount);
      candidate.dictionaryId = record->dictionaryId;
      candidate.readingBacked = 1;
      // After 2 committed characters, a reading of 3 codes goes to exact and one of 5 codes to
      // longer, with 3 units left.
      WordCandidateList* list = record->codeCount == keyCount + 1 ? exact : longer;
      if (!list->append(candidate)) return kResultOutOfMemory;
      matched = true;
    }
  }
  return matched ? kResultSuccess : kResultNotFound;
}

// Adds one candidate per reading of the entry, alike except for value. A missing list is no error:
// predictFromReadings accepts a null other, and a match meant for it then still counts as found.
EngineResult UserDictionary::appendReadingCandidates(const UserWordEntry& entry,
                                                     const UserReadingRecord& record,
                                                     const ReadingQuery& query, bool toExact,
                                                     bool coversWhole) {
  WordCandidateList* list = toExact ? query.exact : query.other;
  if (list == nullptr) return kResultSuccess;
  WordCandidate candidate;
  candidate.init();
  candidate.wordId = makeWordId(static_cast<uint32_t>(entry.id), kDictionaryUser);
  candidate.unitCount = record.codeCount;
  candidate.dictionaryId = record.dictionaryId;
  candidate.readingBacked = 1;
  candidate.coversWholeReading = coversWhole ? 1 : 0;
  candidate.inputLength = query.length;
  // Typed text beyond the candidate's buffer is cut off, leaving a unit for the terminator, while
  // inputLength keeps the full length.
  const size_t units = std::min<uint64_t>(query.length, kWordCandidateTextUnits - 1);
  std::memcpy(candidate.text, query.typed, units * sizeof(char16_t));
  candidate.text[units] = 0;
  // Capped as well, because the number of segments is not tied to the number of typed units.
  const size_t segments = std::min<uint64_t>(query.segments->count, kWordCandidateTextUnits - 1);
  for (size_t k = 0; k < segments; ++k) {
    candidate.segmentLengths[k] = static_cast<uint8_t>(query.segments->lengths[k]);
  }
  for (uint32_t r = 0; r < record.readingCount; ++r) {
    candidate.value = record.valueIndexes[r];
    if (!list->append(candidate)) return kResultOutOfMemory;
  }
  return kResultSuccess;
}

// The Pinyin spelling variants of the typed text: 1 matched (exact when a whole variant did),
// 3 not, 0 a variant without a measurable length.
EngineResult UserDictionary::matchPinyinVariant(const UserWordEntry& entry, uint64_t prefixUnits,
                                                const ReadingQuery& query, bool* exact) const {
  const std::vector<const char16_t*>& variants = *query.variants;
  const std::u16string_view text(entry.text, static_cast<size_t>(entry.length));
  for (const char16_t* variant : variants) {
    // A full match is looked for in the complete list first, because the binary search below may
    // stop at a variant that is just the beginning of the entry.
    if (variant != nullptr && text == variant) {
      *exact = true;
      return kResultSuccess;
    }
  }
  // The search relies on variants being in ascending order. The bounds are signed so that an empty
  // list gives high = -1 and skips the loop.
  int64_t low = 0;
  int64_t high = static_cast<int64_t>(variants.size()) - 1;
  while (low <= high) {
    const int64_t middle = (low + high) / 2;
    const char16_t* variant = variants[static_cast<size_t>(middle)];
    if (variant == nullptr) return kResultFalse;
    const uint64_t length = std::char_traits<char16_t>::length(variant);
    int difference = 0;
    // With countFlag 0 a variant matches as the beginning of the entry; otherwise the whole texts
    // must be equal.
    if (query.countFlag == 0) {
      difference = compareUnits(entry.text, variant, length);
    } else {
      int32_t whole = 0;
      ZOMStrings_Compare16(entry.text, variant, &whole);
      difference = whole;
    }
    if (difference == 0) {
      // prefixUnits covers the characters before the last. For code lengths 2 and 3 it is 2, so a
      // variant of 1 unit ends inside the first character and is refused.
      if (length < prefixUnits) return kResultNotFound;
      *exact = static_cast<uint64_t>(entry.length) == length;
      return kResultSuccess;
    }
    if (difference < 0 && middle == 0) return kResultNotFound;
    if (difference < 0) {
      high = middle - 1;
    } else {
      low = middle + 1;
    }
  }
  return kResultNotFound;
}

// Compares the typed text with each entry's text as a whole and leaves segment-by-segment matching
// to predictFromZhuyinReadings. Entries as long as the typed text go to exact, longer ones to
// other, which may be null. Results are appended, so earlier contents of the lists stay.
EngineResult UserDictionary::predictFromReadings(const char16_t* typed, uint64_t length,
                                                 const ReadingSegments* segments,
                                                 WordCandidateList* exact, WordCandidateList* other,
                                                 uint8_t segmentFlag, uint8_t prefixFlag,
                                                 int32_t inputType, uint8_t countFlag,
                                                 const std::vector<const char16_t*>* variants,
                                                 uint8_t dictionaryId) {
  if (loaded_ == 0 || readingsLoaded_ == 0) return kResultNotFound;
  if (typed == nullptr || segments == nullptr || exact == nullptr ||
      (segments->count > 0 && segments->lengths == nullptr)) {
    return kUserResultNullArgument;
  }
  const ReadingQuery query{typed,      length,    segments,  exact,    other,
                           prefixFlag, inputType, countFlag, variants, dictionaryId};
  // A set segmentFlag sends the other input types down the segment walk too, not just Zhuyin.
  if (segmentFlag != 0 || isZhuyinType(inputType)) {
    return predictFromZhuyinReadings(query, segmentFlag);
  }
  const uint64_t segmentCount = segments->count;
  bool matched = false;
  for (size_t p = readingSearchStart(typed, length); p < wordsByText_.size(); ++p) {
    const UserWordEntry* entry = wordsByText_[p];
    const UserReadingRecord* record = readingRecordOf(*entry);
    if (record == nullptr) continue;
    if (!record->codeLengths) return kResultMissingObject;
    if (record->dictionaryId != dictionaryId || record->inputType != inputType) continue;
    const size_t characters = lengthsOf(*record);
    uint64_t prefixUnits = 0;
    // Writing the bound as k + 1 < characters keeps a record without characters from wrapping
    // below zero. Code lengths 2, 3 and 4 add up to 5.
    for (size_t k = 0; k + 1 < characters; ++k) prefixUnits += record->codeLengths[k];
    // The shape types need at least as many characters as segments. For the others the numbers
    // must agree, but only when countFlag asks for it.
    if (isShapeType(inputType) && segmentCount > 1) {
      if (characters < segmentCount) continue;
    } else if (countFlag != 0 && characters != segmentCount) {
      continue;
    }
    bool textMatches = false;
    if (prefixFlag != 0) {
      textMatches = startsWith(entry, typed, length);
    } else {
      // Starts at a non-zero value, so a comparison that writes no result counts as a mismatch.
      // Without prefixFlag, case is ignored but the lengths must agree.
      int32_t difference = 1;
      ZOMStrings_CompareNoCase16(entry->text, typed, 1, &difference);
      textMatches = difference == 0 && static_cast<uint64_t>(entry->length) == length;
    }
    bool variantExact = false;
    if (!textMatches && inputType == kInputPinyin && variants != nullptr && !variants->empty()) {
      const EngineResult variant = matchPinyinVariant(*entry, prefixUnits, query, &variantExact);
      // A null variant met by the binary search ends the whole prediction, even if candidates from
      // earlier entries were already appended.
      if (variant == kResultFalse) return kResultFalse;
      textMatches = variant == kResultSuccess;
    }
    if (!textMatches) continue;
    // For typed "ni" with prefixFlag set, the entry "ni" goes to exact and "nihao" to other. A
    // variant spelling the complete entry counts as exact even when its length differs from the
    // typed text.
    const bool toExact = static_cast<uint64_t>(entry->length) == length || variantExact;
    const EngineResult appended = appendReadingCandidates(*entry, *record, query, toExact, false);
    if (appended != kResultSuccess) return appended;
    matched = true;
  }
  return matched ? kResultSuccess : kResultNotFound;
}

// Two tests share the work here. matchReadingSegments decides whether an entry matches at all, and
// compareZhuyinReading merely classifies it, so its return value is not looked at.
EngineResult UserDictionary::predictFromZhuyinReadings(const ReadingQuery& query,
                                                       uint8_t segmentFlag) {
  const ReadingSegments& segments = *query.segments;
  uint64_t segmentCount = segments.count;
  // A trailing apostrophe announces another character, so records need one more than was typed:
  // one segment and an apostrophe ask for 2 characters. segments itself is unchanged, and the walk
  // covers just the typed ones.
  if (query.prefixFlag != 0 && query.length > 0 && query.typed[query.length - 1] == kApostrophe) {
    ++segmentCount;
  }
  // The start is probed with the first segment alone. An omitted tone mark shifts what follows, so
  // comparing the full typed text could place the start behind a matching entry.
  const uint64_t firstSegment =
      segments.count > 0 ? std::min<uint64_t>(segments.lengths[0], query.length) : query.length;
  bool matched = false;
  for (size_t p = readingSearchStart(query.typed, firstSegment); p < wordsByText_.size(); ++p) {
    const UserWordEntry* entry = wordsByText_[p];
    const UserReadingRecord* record = readingRecordOf(*entry);
    if (record == nullptr) continue;
    if (!record->codeLengths) return kResultMissingObject;
    const size_t characters = lengthsOf(*record);
    const bool fits = isShapeType(query.inputType) && segmentCount > 1 ? characters >= segmentCount
                                                                       : characters == segmentCount;
    if (!fits || record->dictionaryId != query.dictionaryId ||
        record->inputType != query.inputType) {
      continue;
    }
    ZhuyinMatch match;
    // With segmentFlag 1 the tone comparison is skipped and match stays empty, so equal length is
    // then the one way into exact.
    if (isZhuyinType(query.inputType) && segmentFlag != 1) {
      compareZhuyinReading(query.typed, query.length, entry->text,
                           static_cast<uint64_t>(entry->length), &match);
    }
    const SegmentWalk walk{query.typed, query.length,
                           entry->text, static_cast<uint64_t>(entry->length),
                           0,           query.inputType};
    if (!matchReadingSegments(walk, *record, segments, query.prefixFlag)) continue;
    // An entry that differs just by omitted tone marks belongs to exact although it is longer: 2
    // typed units against 3 with a mark in the middle set match.whole.
    const bool toExact =
        static_cast<uint64_t>(entry->length) == query.length || match.exact || match.whole;
    // match.whole also becomes coversWholeReading. It stays 0 for a unit-for-unit match, where
    // match.exact is set instead.
    const EngineResult appended =
        appendReadingCandidates(*entry, *record, query, toExact, match.whole);
    if (appended != kResultSuccess) return appended;
    matched = true;
  }
  return matched ? kResultSuccess : kResultNotFound;
}
