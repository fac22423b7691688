// Fuzzy Pinyin conversion: the typed reading is expanded into its swap variants, the variants are
// looked up in the phrase tries, and the whole set is converted at once by the multi-reading
// conversion (up to four segments) or by the user dictionary's reading prediction (longer input).
// The reading set lives in the converter only for the duration of one request.
#include "ChineseFuzzyPinyin.h"

#include <chrono>
#include <cstring>
#include <utility>
#include <vector>

#include "ChineseConverter.h"
#include "engine/input/session/SessionRecords.h"

namespace {

constexpr uint64_t kMaxListSegments = 4;
constexpr uint64_t kSegmentsChecked = 5;
// Keeps the expansion's deadline within the clock's range whatever time it is given.
constexpr uint64_t kLongestExpansion = 3600ull * 1000 * 1000;
constexpr uint64_t kReadingsPerClockRead = 16;

uint64_t boundedLength(const char16_t* text, uint64_t limit) {
  uint64_t n = 0;
  while (n < limit && text[n] != 0) ++n;
  return n;
}

bool isFinalPrefixOf(char16_t previous) { return previous == u'i' || previous == u'u'; }

// A candidate of a variant answers what was typed: the keys it stands for are the typed reading's,
// whatever the variant's spelling, so that a commit takes exactly the keys typed. Candidates from
// `from` on in the list are given the typed reading, its length and its segment lengths.
void answerTypedReading(WordCandidateList* list, size_t from, const char16_t* typed,
                        uint64_t length, const SegmentArray& segments) {
  for (size_t i = from; i < list->count(); ++i) {
    WordCandidate& candidate = (*list)[i];
    candidate.inputLength = length;
    const uint64_t units = length < kWordCandidateTextUnits ? length : kWordCandidateTextUnits - 1;
    std::memcpy(candidate.text, typed, units * sizeof(char16_t));
    candidate.text[units] = 0;
    std::memset(candidate.segmentLengths, 0, sizeof candidate.segmentLengths);
    for (uint64_t j = 0; j < segments.segmentCount && j < kWordCandidateTextUnits; ++j) {
      const uint64_t l = segments.index[j];
      candidate.segmentLengths[j] = static_cast<uint8_t>(l > 0xFF ? 0xFF : l);
    }
  }
}

}  // namespace

bool fuzzySyllableVariants(const char16_t* text, uint64_t position, FuzzyVariant variants[2],
                           uint64_t* count, uint32_t mask) {
  if (count != nullptr) *count = 0;
  if (text == nullptr || variants == nullptr || count == nullptr) return false;
  const char16_t c = text[position];
  if (c == 0) return false;
  // Each look-ahead stops at the terminator, so nothing past the text is read.
  const char16_t next1 = text[position + 1];
  const char16_t next2 = next1 != 0 ? text[position + 2] : 0;
  const char16_t next3 = next2 != 0 ? text[position + 3] : 0;
  const char16_t previous = position > 0 ? text[position - 1] : 0;
  const auto add = [&](const char16_t* replacement, uint64_t consumed) {
    FuzzyVariant& v = variants[*count];
    v = FuzzyVariant{};
    std::memcpy(v.replacement, replacement, std::char_traits<char16_t>::length(replacement) * 2);
    v.consumed = consumed;
    ++*count;
  };
  // An initial that may carry an h: with the h it swaps to the bare letter, without to the pair.
  const auto initial = [&](uint32_t bit, const char16_t* bare, const char16_t* withH) {
    if ((mask & bit) == 0) return;
    if (next1 == u'h') {
      add(bare, 2);
    } else {
      add(withH, 1);
    }
  };
  // A final ending in n or ng: "?ng" swaps to "?n" (three units), "?n" to "?ng" (two units).
  const auto nasal = [&](uint32_t bit, const char16_t* shortForm, const char16_t* longForm) {
    if ((mask & bit) == 0 || next1 != u'n') return false;
    if (next2 == u'g') {
      add(shortForm, 3);
    } else {
      add(longForm, 2);
    }
    return true;
  };
  const auto medialNasal = [&](uint32_t bit, const char16_t* shortForm, const char16_t* longForm) {
    if ((mask & bit) == 0 || next1 != u'a' || next2 != u'n') return;
    if (next3 == u'g') {
      add(shortForm, 4);
    } else {
      add(longForm, 3);
    }
  };
  switch (c) {
    case u's':
      initial(kFuzzyS, u"s", u"sh");
      break;
    case u'z':
      initial(kFuzzyZ, u"z", u"zh");
      break;
    case u'c':
      initial(kFuzzyC, u"c", u"ch");
      break;
    case u'f':
      if ((mask & kFuzzyFH) != 0) add(u"h", 1);
      break;
    case u'h':
      if ((mask & kFuzzyFH) != 0) add(u"f", 1);
      break;
    case u'r':
      if ((mask & kFuzzyLR) != 0) add(u"l", 1);
      break;
    case u'l':
      if ((mask & kFuzzyLR) != 0) add(u"r", 1);
      if ((mask & kFuzzyLN) != 0) add(u"n", 1);
      break;
    case u'n':
      if ((mask & kFuzzyLN) != 0) add(u"l", 1);
      break;
    case u'g':
      if ((mask & kFuzzyGK) != 0) add(u"k", 1);
      break;
    case u'k':
      if ((mask & kFuzzyGK) != 0) add(u"g", 1);
      break;
    case u'a':
      if (!isFinalPrefixOf(previous)) nasal(kFuzzyAn, u"an", u"ang");
      break;
    case u'e':
      nasal(kFuzzyEn, u"en", u"eng");
      break;
    case u'i':
      if (!nasal(kFuzzyIn, u"in", u"ing")) medialNasal(kFuzzyIan, u"ian", u"iang");
      break;
    case u'u':
      medialNasal(kFuzzyUan, u"uan", u"uang");
      break;
    default:
      break;
  }
  return *count != 0;
}

uint8_t makeFuzzyReadings(const FuzzyReading& reading, FuzzyReading out[2], uint64_t* count,
                          uint32_t mask) {
  if (count == nullptr || out == nullptr) return 0;
  *count = 0;
  const uint64_t length = boundedLength(reading.text, kFuzzyReadingUnits);
  if (reading.position >= length) return 0;
  FuzzyVariant variants[2];
  uint64_t found = 0;
  if (!fuzzySyllableVariants(reading.text, reading.position, variants, &found, mask)) return 0;
  const uint64_t p = reading.position;
  for (uint64_t i = 0; i < found; ++i) {
    const FuzzyVariant& v = variants[i];
    const uint64_t r = std::char_traits<char16_t>::length(v.replacement);
    if (v.consumed > length - p) continue;
    const uint64_t rest = length - p - v.consumed;
    // A swap that would lengthen the reading past its buffer is left out, never cut.
    if (p + r + rest > kFuzzyReadingUnits) continue;
    FuzzyReading& made = out[*count];
    std::memcpy(made.text, reading.text, p * sizeof(char16_t));
    std::memcpy(made.text + p, v.replacement, r * sizeof(char16_t));
    std::memcpy(made.text + p + r, reading.text + p + v.consumed, rest * sizeof(char16_t));
    made.text[p + r + rest] = 0;
    made.position = p + r;
    ++*count;
  }
  return *count != 0 ? 1 : 0;
}

// Level k holds the readings of k swaps, as their text in the set and the position past their last
// swap; each is expanded only from there on, so every combination of swaps is made once. A text
// reached again by other swaps is not expanded again.
bool expandFuzzyReadings(FuzzyReading* reading, ReadingVariantSet* set, uint32_t mask,
                         uint64_t microseconds) {
  if (reading == nullptr || set == nullptr) return true;
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::microseconds(static_cast<int64_t>(
                            microseconds < kLongestExpansion ? microseconds : kLongestExpansion));
  using Pending = std::pair<const std::u16string*, uint64_t>;
  std::vector<Pending> level;
  std::vector<Pending> next;
  size_t taken = 0;
  FuzzyReading parent = *reading;
  reading->position = boundedLength(reading->text, kFuzzyReadingUnits);
  for (uint64_t expanded = 0;; ++expanded) {
    // The clock is read for every few readings only: it costs more than expanding one.
    if (expanded % kReadingsPerClockRead == 0 && std::chrono::steady_clock::now() >= deadline)
      return false;
    const uint64_t parentLength = boundedLength(parent.text, kFuzzyReadingUnits);
    for (; parent.position < parentLength; ++parent.position) {
      FuzzyReading variants[2];
      uint64_t count = 0;
      makeFuzzyReadings(parent, variants, &count, mask);
      for (uint64_t i = 0; i < count; ++i) {
        if (set->size() >= kMaxFuzzyReadings) return false;
        const FuzzyReading& variant = variants[i];
        const uint64_t variantLength = boundedLength(variant.text, kFuzzyReadingUnits);
        const auto [it, inserted] =
            set->emplace(std::u16string(variant.text, variantLength), ReadingVariantValue{});
        if (inserted && variant.position < variantLength) {
          next.emplace_back(&it->first, variant.position);
        }
      }
    }
    if (taken == level.size()) {
      level.swap(next);
      next.clear();
      taken = 0;
      if (level.empty()) return true;
    }
    const auto& [text, position] = level[taken++];
    text->copy(parent.text, text->size());
    parent.text[text->size()] = 0;
    parent.position = position;
  }
}

EngineResult ChineseConverter::lookupReadingVariants(ReadingVariantSet* set, uint8_t* found) {
  if (set == nullptr || found == nullptr) return kResultNotServed;
  *found = 0;
  for (auto& [text, value] : *set) {
    value.keyId = -1;
    value.exact = 0;
    if (sentenceMode_ != 0) continue;
    uint8_t laterTrie = 0;
    uint64_t keyId = UINT64_MAX;
    int32_t trie = -1;
    value.exact = lookupPhrase(text.data(), text.size(), &laterTrie, &keyId, &trie);
    if (keyId != UINT64_MAX && keyId <= INT64_MAX) {
      value.keyId = static_cast<int64_t>(keyId);
      *found = 1;
    }
  }
  return kResultSuccess;
}

EngineResult ChineseConverter::orderReadingVariants(const ReadingVariantSet& set, ReadingList* list,
                                                    uint8_t found) {
  if (list == nullptr) return kResultNotServed;
  uint64_t number = 0;
  for (const auto& [text, value] : set) {
    if (found != 0 && value.keyId < 0) continue;
    const uint64_t key = found != 0 ? static_cast<uint64_t>(value.keyId) : number++;
    // emplace keeps the first reading of a key id: the set runs in text order.
    const auto [it, inserted] = list->emplace(key, ReadingListEntry{});
    if (!inserted) continue;
    it->second.text = text;
    it->second.exact = value.exact;
    it->second.keyId = value.keyId;
  }
  return kResultSuccess;
}

EngineResult ChineseConverter::buildFuzzyPinyinCandidates(const ChinesePassArgs& pass,
                                                          InputRecord* record,
                                                          uint8_t skipTypedReading) {
  if (pass.reading == nullptr || pass.exact == nullptr || pass.completions == nullptr ||
      record == nullptr) {
    return kResultNotServed;
  }
  const uint64_t length = pass.length < kFuzzyReadingUnits ? pass.length : kFuzzyReadingUnits;
  const size_t exactBefore = pass.exact->count();
  const size_t completionsBefore = pass.completions->count();
  const auto finish = [&](EngineResult result) {
    readingVariants_.clear();
    variantTexts_.clear();
    answerTypedReading(pass.exact, exactBefore, pass.reading, length, record->segments);
    answerTypedReading(pass.completions, completionsBefore, pass.reading, length, record->segments);
    return result;
  };
  readingVariants_.clear();
  variantTexts_.clear();
  FuzzyReading typed;
  std::memcpy(typed.text, pass.reading, length * sizeof(char16_t));
  typed.text[length] = 0;
  expandFuzzyReadings(&typed, &readingVariants_, fuzzyMask_);
  if (readingVariants_.empty() && inputMode_ != kInputTypePinyinSentence) {
    return finish(kResultNoFuzzyReading);
  }
  if (skipTypedReading == 0) {
    readingVariants_.emplace(std::u16string(pass.reading, length), ReadingVariantValue{});
  }
  uint8_t found = 0;
  if (!containsUnit(pass.reading, length, kSyllableSeparator)) {
    lookupReadingVariants(&readingVariants_, &found);
  }
  variantTexts_.reserve(readingVariants_.size());
  for (const auto& entry : readingVariants_) variantTexts_.push_back(entry.first.c_str());
  const SegmentArray& segments = record->segments;
  if (segments.segmentCount <= kMaxListSegments) {
    ReadingList list;
    orderReadingVariants(readingVariants_, &list, found);
    return finish(convertReadingList(
        &list, pass.completions, pass.exact, pass.phraseFlag, pass.keepReading, pass.segmentedFlag,
        pass.exactReading, pass.extraFlag, pass.dictionaryId, pass.incremental, found, record));
  }
  uint8_t incomplete = 0;
  for (uint64_t j = 0; j + 1 < segments.segmentCount && j < kSegmentsChecked; ++j) {
    if (segments.segment[j].flag != 1) incomplete = 1;
  }
  const EngineResult result =
      predictUserReadings(pass.reading, length, segments, pass, incomplete, &variantTexts_);
  if (!pass.exact->empty() || !pass.completions->empty()) {
    *pass.phraseFlag = 1;
    *pass.segmentedFlag = record->converterFlag != 0 ? 1 : 0;
  }
  return finish(result);
}
