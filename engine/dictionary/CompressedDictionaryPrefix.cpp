// Prefix ranges and completions. The words that begin with a typed text are one run of entry
// indexes, so completions are answered as ranges of WordIds: one or two units need only the block
// and sub-block tables (and the sub-block's first entry), longer prefixes one decoded sub-block
// searched by bisection. Texts are read over their given length only and never written.
#include <cstring>

#include "Hangul.h"
#include "engine/base/RecordList.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/DictionaryText.h"

namespace {

constexpr char16_t kStrokeDot = 0x318D;
constexpr char16_t kStrokeDoubleDot = 0x2025;
// Rows for the vowels a trailing stroke can still become.
constexpr uint32_t kStrokeRows = 8;

// Neither a word in capitals nor one forced to a first capital: the exact match of typed text.
bool isNormalWord(uint8_t attribute) {
  return (attribute & (kWordCapitalWord | kWordForceFirstUpper)) == 0;
}

// The small and capital ligatures of a with e and of o with e, each of which stands for two typed
// letters.
bool isLatinLigature(char16_t unit) {
  return unit == 0x00E6 || unit == 0x0153 || unit == 0x00C6 || unit == 0x0152;
}

bool appendRun(std::vector<WordIdRange>* list, WordId first, WordId last) {
  return appendRecord(list, WordIdRange{first, last});
}

// Collects maximal runs of consecutive matching WordIds.
class RunCollector {
 public:
  explicit RunCollector(std::vector<WordIdRange>* list) : list_(list) {}
  // WordIds must come in ascending order without gaps, since only the ends of a run are stored.
  // Ids 5 to 9 with matches yes, yes, no, yes, no append 5-6 and 8-8. The result is false only
  // when appending to the list failed.
  bool add(WordId id, bool matches) {
    if (matches) {
      if (!open_) {
        first_ = id;
        open_ = true;
      }
      last_ = id;
      return true;
    }
    return close();
  }
  // Must be called after the last add, or a run that reaches the end is lost. With no open run it
  // does nothing.
  bool close() {
    if (!open_) return true;
    open_ = false;
    return appendRun(list_, first_, last_);
  }

 private:
  // Borrowed from the caller and must outlive the collector.
  std::vector<WordIdRange>* list_;
  bool open_ = false;
  WordId first_ = 0;
  WordId last_ = 0;
};

}  // namespace

// For the last block this is one past the last index: entries count from 1, so 100 entries give
// 101 and the block ends at 100.
uint32_t CompressedDictionary::nextBlockFirstEntry(uint32_t block) const {
  return block + 1 < header_.blockCount ? blockIndex_[block + 1].first : header_.entryCount + 1;
}

// Finds the run of entries that begin with the text. exact is set to 1 but never cleared, so the
// caller initialises it. It can be 1 although the result is kResultNotFound, when the text is a
// word that was left out and nothing else begins with it. *first and *last are written on success
// only.
EngineResult CompressedDictionary::findPrefixRange(const char16_t* text, uint64_t n, WordId* first,
                                                   WordId* last, int32_t includeExact,
                                                   int32_t firstOnly, uint8_t* exact) {
  if (loaded_ == 0) return kResultNotInitialised;
  if (text == nullptr || n == 0 || first == nullptr || last == nullptr) {
    return kResultBadArgument;
  }
  uint32_t block = 0;
  if (binarySearch(0, header_.blockCount - 1, kSearchBlockByCharacter, text, n, 0, &block, 0) ==
      0) {
    return kResultNotFound;
  }
  const DictionaryBlockHeader& blockHeader = blockHeaders_[block];
  uint32_t from = 0;
  uint32_t to = 0;
  if (n == 1) {
    from = blockIndex_[block].first;
    // A word in capitals or with a forced capital is no exact match here and stays among the
    // completions.
    if ((blockHeader.attribute & kWordValidWord) != 0 && isNormalWord(blockHeader.attribute)) {
      if (exact != nullptr) *exact = 1;
      if (includeExact != 1) ++from;
    }
    // The block ends just before the next one starts: starts at 10 and 25 give 10 to 24, or 11 to
    // 24 with the exact word left out.
    to = nextBlockFirstEntry(block) - 1;
  } else {
    const uint16_t count = blockHeader.subBlockCount;
    uint32_t subBlock = 0;
    if (count == 0 ||
        binarySearch(0, count - 1, kSearchSubBlockByCharacter, text, n, 0, &subBlock, block) == 0) {
      return kResultNotFound;
    }
    const DictionaryIndexEntry* table = subBlocks(block);
    from = table[subBlock].second;
    // Needed for two units as well, because only the first entry shows whether the text itself is
    // a word.
    const EngineResult result = loadSubBlock(block, subBlock);
    if (result != kResultSuccess) return result;
    const uint32_t entries = currentEntryCount();
    if (n == 2) {
      // A sub-block ends before the next one starts, and the last of a block ends before the next
      // block.
      const uint32_t bound =
          (subBlock + 1 < count ? table[subBlock + 1].second : nextBlockFirstEntry(block)) - 1;
      const DecodedEntry& own = currentEntry(0);
      if (entryTextLength(own.text) == 2 && isNormalWord(own.attribute)) {
        if (exact != nullptr) *exact = 1;
        if (includeExact != 1) {
          // Once its only entry is left out, the sub-block has no completion to offer.
          if (from >= bound) return kResultNotFound;
          ++from;
        }
      }
      to = bound;
    } else {
      // The entries are sorted, so those that begin with the text are one run: find its first.
      uint32_t lo = 0;
      uint32_t hi = entries;
      while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        // Entries below lo sort before the prefix, and those from hi on match it or sort after it.
        // lo therefore ends at the first match if there is one.
        if (compareEntryPrefix(currentEntry(mid).text, text, n) < 0) {
          lo = mid + 1;
        } else {
          hi = mid;
        }
      }
      uint32_t k = lo;
      if (k == entries || compareEntryPrefix(currentEntry(k).text, text, n) != 0) {
        return kResultNotFound;
      }
      // The exact word is the shortest of the run and sorts first, so only entry k can be it. Here
      // it sets the flag whatever its attribute, but only a normal word is left out of the range.
      if (compareEntryText(currentEntry(k).text, text, n) == 0) {
        if (exact != nullptr) *exact = 1;
        if (includeExact != 1 && isNormalWord(currentEntry(k).attribute)) {
          ++k;
          // The entry after the exact word may no longer begin with the text, so the match has to
          // be tested again.
          if (k == entries || compareEntryPrefix(currentEntry(k).text, text, n) != 0) {
            return kResultNotFound;
          }
        }
      }
      from = table[subBlock].second + k;
      // Callers that only ask whether something matches are spared the second bisection.
      if (firstOnly != 0) {
        to = from;
      } else {
        lo = k + 1;
        hi = entries;
        // The matches start at k and are contiguous, so testing for equality is enough to find
        // their end. If positions 4 to 6 match, lo ends at 7 and the range at second + 6.
        while (lo < hi) {
          const uint32_t mid = lo + (hi - lo) / 2;
          if (compareEntryPrefix(currentEntry(mid).text, text, n) == 0) {
            lo = mid + 1;
          } else {
            hi = mid;
          }
        }
        to = table[subBlock].second + lo - 1;
      }
    }
  }
  // Happens when a one-unit word is left out and its block holds nothing else: from is then one
  // above to.
  if (from > to) return kResultNotFound;
  *first = makeWordId(from, dictionaryId_);
  *last = makeWordId(to, dictionaryId_);
  return kResultSuccess;
}

EngineResult CompressedDictionary::findPrefixRangeAll(const char16_t* text, uint64_t n,
                                                      WordId* first, WordId* last,
                                                      int32_t includeExact, uint8_t* exact) {
  return findPrefixRange(text, n, first, last, includeExact, 0, exact);
}

// The result alone answers the question; matchFlags is set to 0 whatever the outcome. A word equal
// to the text counts as having the prefix.
EngineResult CompressedDictionary::hasPrefix(const char16_t* text, uint16_t length,
                                             uint32_t* matchFlags) {
  WordId first = 0;
  WordId last = 0;
  const EngineResult result = findPrefixRange(text, length, &first, &last, 1, 1, nullptr);
  if (matchFlags != nullptr) *matchFlags = 0;
  return result;
}

// Judges one entry by its attribute alone. An entry that cannot be read, or a position past the
// end, gives 0.
uint8_t CompressedDictionary::isCapitalOrForcedEntry(uint32_t block, uint32_t subBlock,
                                                     uint32_t position) {
  uint32_t count = 0;
  uint8_t attribute = 0;
  if (readSubBlockAttributes(block, subBlock, &count, &attribute) != kResultSuccess) return 0;
  // The two-unit word, if there is one, is position 0 and uses the prefix attribute. The other
  // words are numbered from 0 in attributeView_, hence the step back: position 3 then reads
  // element 2.
  if ((attribute & kWordValidWord) != 0) {
    if (position == 0) return isNormalWord(attribute) ? 0 : 1;
    --position;
  }
  if (position >= count) return 0;
  return isNormalWord(attributeView_[position]) ? 0 : 1;
}

// Without special-character rows, or when they are ignored, the text is looked up as typed;
// otherwise each spelling variant is. Korean dictionaries fall back to a consonant query when that
// finds nothing. Ranges are appended, so those already in the list stay.
EngineResult CompressedDictionary::findCompletions(const char16_t* text, uint64_t n,
                                                   std::vector<WordIdRange>* list,
                                                   uint8_t requireElision, uint8_t includeExact,
                                                   uint8_t includeExactInVariants, uint8_t* exact) {
  if (text == nullptr) return kResultNotFound;
  if (list == nullptr) return kResultBadArgument;
  if (requireElision != 0 && (n == 0 || isElisionCharacter(text[0]) == 0)) {
    return kResultNotFound;
  }
  EngineResult result = kResultNotFound;
  const uint32_t rows = specialCharacterTable(nullptr);
  if (rows == 0 || ignoresSpecialCharacters() != 0) {
    // n > 0 guards the read of text[n - 1].
    if (isKorean() && n > 0 && (text[n - 1] == kStrokeDot || text[n - 1] == kStrokeDoubleDot)) {
      result = trailingStrokeRanges(text, n, list, includeExact, exact);
    }
    // The plain prefix is tried only when no stroke variant contributed; another error from there
    // is kept.
    if (result == kResultNotFound) {
      WordId first = 0;
      WordId last = 0;
      result = findPrefixRangeAll(text, n, &first, &last, includeExact, exact);
      if (result == kResultSuccess && !appendRun(list, first, last)) return kResultOutOfMemory;
    }
    // A text that starts with two consonants is also tried as a consonant query when the plain
    // prefix was found, provided the list is still short. The size includes ranges that were in
    // the list before the call.
    const bool consonantQuery = list->size() <= 2 && n >= 2 && hangulIsConsonantJamo(text[0]) &&
                                hangulIsConsonantJamo(text[1]);
    if ((result == kResultNotFound && isKorean()) || consonantQuery) {
      result = findConsonantRanges(text, n, list);
      if (!list->empty() && exact != nullptr) *exact = 1;
    }
    return result;
  }
  result = variantRanges(text, n, list, includeExact, includeExactInVariants, exact);
  if (result == kResultNotFound && isKorean()) {
    result = findConsonantRanges(text, n, list);
    if (result != kResultSuccess && result != kResultNotFound) return result;
    if (!list->empty() && exact != nullptr) *exact = 1;
  }
  // On this path an empty list does not go out as success.
  if ((result == kResultSuccess || result == kResultNotFound) && list->empty()) {
    return kResultNotFound;
  }
  return result;
}

EngineResult CompressedDictionary::variantRanges(const char16_t* text, uint64_t n,
                                                 std::vector<WordIdRange>* list,
                                                 uint8_t includeExact,
                                                 uint8_t includeExactInVariants, uint8_t* exact) {
  std::vector<SpellingVariant> variants;
  uint8_t fullPrefix = 0;
  EngineResult result = collectSpellingVariants(text, n, &variants, &fullPrefix);
  if (result != kResultSuccess) return result;
  for (size_t i = 0; i < variants.size(); ++i) {
    const SpellingVariant& variant = variants[i];
    // The first variant is the typed text only when fullPrefix is set. It alone follows
    // includeExact and may report exact; the others are respellings and use
    // includeExactInVariants.
    const bool asTyped = i == 0 && fullPrefix != 0;
    WordId first = 0;
    WordId last = 0;
    result = findPrefixRangeAll(variant.text, entryTextLength(variant.text), &first, &last,
                                asTyped ? includeExact : includeExactInVariants,
                                asTyped ? exact : nullptr);
    // A variant without matches is normal and passed over, while another failure ends the whole
    // search.
    if (result == kResultSuccess) {
      if (!appendRun(list, first, last)) return kResultOutOfMemory;
    } else if (result != kResultNotFound) {
      return result;
    }
  }
  return list->empty() ? kResultNotFound : kResultSuccess;
}

// A Korean text ending in a stroke of a stroke-vowel keyboard stands for every vowel that stroke
// can still become; only the variants that are words themselves contribute their ranges.
EngineResult CompressedDictionary::trailingStrokeRanges(const char16_t* text, uint64_t n,
                                                        std::vector<WordIdRange>* list,
                                                        uint8_t includeExact, uint8_t* exact) {
  // One unit must remain for the NUL, since hangulExpandTrailingStroke is given no length.
  if (n >= kHangulRowUnits) return kResultNotFound;
  char16_t typed[kHangulRowUnits];
  std::memcpy(typed, text, n * sizeof(char16_t));
  typed[n] = 0;
  char16_t rows[kStrokeRows][kHangulRowUnits];
  uint32_t count = 0;
  if (hangulExpandTrailingStroke(typed, rows, &count) != kResultSuccess || count == 0) {
    return kResultNotFound;
  }
  EngineResult result = kResultNotFound;
  for (uint32_t i = 0; i < count && i < kStrokeRows; ++i) {
    WordId first = 0;
    WordId last = 0;
    // Reset for each row because findPrefixRange sets it but never clears it; a value left from
    // the row before would let in a row that is no word.
    uint8_t isWord = 0;
    if (findPrefixRange(rows[i], entryTextLength(rows[i]), &first, &last, includeExact, 0,
                        &isWord) == kResultSuccess &&
        isWord != 0) {
      if (!appendRun(list, first, last)) return kResultOutOfMemory;
      if (exact != nullptr) *exact = 1;
      result = kResultSuccess;
    }
  }
  return result;
}

// The ranges of the last query that matched are kept. When that query is a prefix of the new one,
// the longer query can only match among those words, and refineConsonantRanges tests just them.
// Otherwise scanConsonantBlock reads a whole block.
EngineResult CompressedDictionary::findConsonantRanges(const char16_t* text, uint64_t n,
                                                       std::vector<WordIdRange>* list) {
  if (loaded_ == 0) return kResultNotInitialised;
  if (text == nullptr || n == 0 || list == nullptr) return kResultBadArgument;
  // The length limit also bounds the copy into consonantQuery_ at the end.
  if (n > kKoreanDecomposeUnits || !hangulIsConsonantQuery(text, n)) return kResultNotFound;
  // The list may already hold ranges: only what this call appends is kept for the next query, and
  // an unchanged size means no match.
  const size_t before = list->size();
  const bool refines =
      consonantQueryLength_ != 0 && consonantQueryLength_ <= n &&
      std::memcmp(consonantQuery_, text, consonantQueryLength_ * sizeof(char16_t)) == 0 &&
      !consonantRanges_.empty();
  const EngineResult result =
      refines ? refineConsonantRanges(text, n, list) : scanConsonantBlock(text, n, list);
  if (result != kResultSuccess) return result;
  if (list->size() == before) return kResultNotFound;
  // Built apart and swapped in at the end, so running out of memory leaves the old ranges together
  // with the query they belong to. A query without matches leaves both in place too.
  std::vector<WordIdRange> kept;
  for (size_t i = before; i < list->size(); ++i) {
    if (!appendRecord(&kept, (*list)[i])) return kResultOutOfMemory;
  }
  consonantRanges_.swap(kept);
  std::memcpy(consonantQuery_, text, n * sizeof(char16_t));
  consonantQueryLength_ = n;
  return kResultSuccess;
}

// Tests each word of the kept ranges again, so one range can break into several. A word that
// getWord cannot read counts as no match.
EngineResult CompressedDictionary::refineConsonantRanges(const char16_t* text, uint64_t n,
                                                         std::vector<WordIdRange>* list) {
  // The kept ranges are read while the list grows; the list may be the caller's only.
  const std::vector<WordIdRange> ranges = consonantRanges_;
  char16_t word[kWordBufferUnits];
  for (const WordIdRange& range : ranges) {
    RunCollector runs(list);
    // The counter is wider than a WordId: if range.last were the largest WordId, a counter of the
    // same type would wrap and the loop would not end.
    for (uint64_t id = range.first; id <= range.last; ++id) {
      uint8_t attribute = 0;
      const bool matches = getWord(static_cast<WordId>(id), word, &attribute) == kResultSuccess &&
                           hangulMatchConsonantQuery(word, text, n) == 0;
      if (!runs.add(static_cast<WordId>(id), matches)) return kResultOutOfMemory;
    }
    if (!runs.close()) return kResultOutOfMemory;
  }
  return kResultSuccess;
}

// Reads the sub-blocks of the one block that starts with the query's first unit; the block's own
// one-unit word is not tested. Without such a block the list stays unchanged and the result is
// success, which findConsonantRanges turns into kResultNotFound.
EngineResult CompressedDictionary::scanConsonantBlock(const char16_t* text, uint64_t n,
                                                      std::vector<WordIdRange>* list) {
  uint32_t block = 0;
  if (binarySearch(0, header_.blockCount - 1, kSearchBlockByCharacter, text, n, 0, &block, 0) ==
      0) {
    return kResultSuccess;
  }
  const uint16_t count = blockHeaders_[block].subBlockCount;
  for (uint16_t subBlock = 0; subBlock < count; ++subBlock) {
    // A sub-block that fails to load is passed over, and the rest are still searched.
    if (loadSubBlock(block, subBlock) != kResultSuccess) continue;
    const uint32_t first = subBlocks(block)[subBlock].second;
    RunCollector runs(list);
    for (uint32_t k = 0; k < currentEntryCount(); ++k) {
      const bool matches = hangulMatchConsonantQuery(currentEntry(k).text, text, n) == 0;
      if (!runs.add(makeWordId(first + k, dictionaryId_), matches)) return kResultOutOfMemory;
    }
    // Runs are closed at the end of each sub-block, so one that goes on in the next becomes two
    // adjoining ranges.
    if (!runs.close()) return kResultOutOfMemory;
  }
  return kResultSuccess;
}

EngineResult CompressedDictionary::elisionWords(std::vector<WordIdRange>* list) {
  if (list == nullptr) return kResultBadArgument;
  const char16_t* elisions = nullptr;
  const uint32_t count = elisionCharacters(&elisions);
  if (count == 0) return kResultNotFound;
  if (elisionRanges_.empty()) {
    // Tells a finished search that found nothing from one not yet made, so that the search is not
    // repeated.
    if (elisionRangesBuilt_ != 0) return kResultNotFound;
    for (uint32_t i = 0; i < count; ++i) {
      WordId first = 0;
      WordId last = 0;
      // Each elision character is looked up as a prefix of one unit, with the character itself
      // included if it is a word.
      const EngineResult result = findPrefixRange(&elisions[i], 1, &first, &last, 1, 0, nullptr);
      if (result == kResultSuccess) {
        if (!appendRun(&elisionRanges_, first, last)) return kResultOutOfMemory;
      } else if (result != kResultNotFound) {
        return result;
      }
    }
    elisionRangesBuilt_ = 1;
    if (elisionRanges_.empty()) return kResultNotFound;
  }
  for (const WordIdRange& range : elisionRanges_) {
    if (!appendRecord(list, range)) return kResultOutOfMemory;
  }
  return kResultSuccess;
}

// Cuts each range where a word is longer than the maximum. Range 10-13 with lengths 3, 4, 7, 5 and
// a maximum of 5 yields 10-11 and 13-13. out must not be the vector passed as ranges, because
// appending would invalidate the loop over it.
EngineResult CompressedDictionary::splitWordIdRangesByLength(uint64_t maximumLength,
                                                             const std::vector<WordIdRange>& ranges,
                                                             std::vector<WordIdRange>* out) {
  if (out == nullptr) return kResultBadArgument;
  for (const WordIdRange& range : ranges) {
    RunCollector runs(out);
    for (uint64_t id = range.first; id <= range.last; ++id) {
      const WordId word = static_cast<WordId>(id);
      if (!runs.add(word, entryLength(word) <= maximumLength)) return kResultOutOfMemory;
    }
    if (!runs.close()) return kResultOutOfMemory;
  }
  return kResultSuccess;
}

// The length test does not need the prefix stored with each range, so the ranges are reduced to
// their WordIds first.
EngineResult CompressedDictionary::splitRangesByLength(uint64_t maximumLength,
                                                       const std::vector<PrefixRange>& ranges,
                                                       std::vector<WordIdRange>* out) {
  std::vector<WordIdRange> plain;
  for (const PrefixRange& range : ranges) {
    if (!appendRecord(&plain, WordIdRange{range.first, range.last})) return kResultOutOfMemory;
  }
  return splitWordIdRangesByLength(maximumLength, plain, out);
}

// Lists WordIds one by one instead of as ranges, so a short prefix can make a long list. They are
// appended without a test for duplicates.
EngineResult CompressedDictionary::collectPrefixWordIds(const char16_t* text, uint64_t n,
                                                        uint8_t includeExact,
                                                        uint8_t includeExactInVariants,
                                                        std::vector<WordId>* out, uint8_t* exact) {
  if (text == nullptr || out == nullptr) return kResultBadArgument;
  const auto appendRange = [out](WordId first, WordId last) {
    for (uint64_t id = first; id <= last; ++id) {
      if (!appendRecord(out, static_cast<WordId>(id))) return false;
    }
    return true;
  };
  if (specialCharacterTable(nullptr) == 0 || ignoresSpecialCharacters() != 0) {
    WordId first = 0;
    WordId last = 0;
    const EngineResult result = findPrefixRangeAll(text, n, &first, &last, includeExact, exact);
    if (result == kResultSuccess && !appendRange(first, last)) return kResultOutOfMemory;
    return result;
  }
  std::vector<SpellingVariant> variants;
  uint8_t fullPrefix = 0;
  EngineResult result = collectSpellingVariants(text, n, &variants, &fullPrefix);
  if (result != kResultSuccess && result != kResultNotFound) return result;
  for (size_t i = 0; i < variants.size(); ++i) {
    WordId first = 0;
    WordId last = 0;
    // Unlike in variantRanges, each variant may set exact here, not just the typed text.
    result = findPrefixRangeAll(variants[i].text, entryTextLength(variants[i].text), &first, &last,
                                i == 0 && fullPrefix != 0 ? includeExact : includeExactInVariants,
                                exact);
    if (result == kResultSuccess) {
      if (!appendRange(first, last)) return kResultOutOfMemory;
    } else if (result != kResultNotFound) {
      return result;
    }
  }
  // Judged by the whole list, so ids that were in it before the call also make this a success.
  return out->empty() ? kResultNotFound : kResultSuccess;
}

// Pairs each range with the spelling that led to it. Finding nothing is a success with nothing
// appended. A prefix has at most three units because it is stored in four with a closing 0.
EngineResult CompressedDictionary::findShortPrefixRanges(const char16_t* text, uint64_t n,
                                                         std::vector<PrefixRange>* list) {
  if (n > 3) return kResultNotInitialised;
  if (text == nullptr || list == nullptr) return kResultBadArgument;
  // Zero-filled, so the units past n are 0 in the stored prefix.
  char16_t prefix[4] = {};
  std::memcpy(prefix, text, n * sizeof(char16_t));
  if (specialCharacterTable(nullptr) == 0) {
    WordId first = 0;
    WordId last = 0;
    const EngineResult result = findPrefixRangeAll(prefix, n, &first, &last, 1, nullptr);
    if (result == kResultSuccess) {
      PrefixRange range = {{prefix[0], prefix[1], prefix[2], 0}, first, last};
      if (!appendRecord(list, range)) return kResultOutOfMemory;
    }
    return result == kResultNotFound ? kResultSuccess : result;
  }
  const EngineResult result = expandShortPrefix(prefix, n, 0, list);
  return result == kResultNotFound ? kResultSuccess : result;
}

// Each position from `from` on with a special-character row branches into the typed unit and
// each of its alternatives; a ligature before the last position absorbs a following typed "e".
EngineResult CompressedDictionary::expandShortPrefix(char16_t (&text)[4], uint64_t n, uint64_t from,
                                                     std::vector<PrefixRange>* list) {
  uint64_t p = from;
  uint16_t count = 0;
  uint16_t row = 0;
  while (p < n && findAlternatives(text[p], &count, &row) == 0) ++p;
  // No unit with alternatives is left, so this spelling is complete and is looked up.
  if (p >= n) {
    WordId first = 0;
    WordId last = 0;
    const EngineResult result = findPrefixRangeAll(text, n, &first, &last, 1, nullptr);
    if (result != kResultSuccess) return result;
    PrefixRange range = {{text[0], text[1], text[2], 0}, first, last};
    return appendRecord(list, range) ? kResultSuccess : kResultOutOfMemory;
  }
  // j = 0 keeps the typed unit and j = 1 to count take the alternatives, so two positions with two
  // alternatives each lead to at most 3 x 3 = 9 lookups.
  for (uint16_t j = 0; j <= count; ++j) {
    char16_t variant[4];
    // Each branch changes its own copy, so text is still as typed for the next j.
    std::memcpy(variant, text, sizeof variant);
    uint64_t length = n;
    if (j > 0) {
      const char16_t alternative = alternativeAt(row, static_cast<uint16_t>(j - 1));
      if (isLatinLigature(alternative) && skipsLigatureAlternatives() != 0) continue;
      // At the last position the ligature is accepted without its second letter, as no further
      // unit has been typed yet.
      if (isLatinLigature(alternative) && p + 1 < n) {
        if (usesNordicLigatures() != 0 || text[p + 1] != u'e') continue;
        // Closes the gap of the absorbed e: with p = 0 the units a, e, r, 0 become a, r, 0, 0, and
        // then the ligature replaces the a.
        std::memmove(variant + p + 1, variant + p + 2, (3 - (p + 1)) * sizeof(char16_t));
        variant[3] = 0;
        --length;
      }
      variant[p] = alternative;
    }
    // p + 1 moves past the chosen unit, so an alternative is not expanded again and the recursion
    // ends after at most n branchings.
    const EngineResult result = expandShortPrefix(variant, length, p + 1, list);
    // A spelling without words does not stop the others from being tried.
    if (result != kResultSuccess && result != kResultNotFound) return result;
  }
  return kResultSuccess;
}
