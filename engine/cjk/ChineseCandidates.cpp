// Chinese candidate building: from the typed reading and its segments to the exact vector (keys
// equal to the reading) and the completion vector (keys that continue it). The whole-reading pass
// looks the reading up as one key; the segmented pass searches by the first segment and keeps the
// phrases whose syllables fit every segment. The user dictionary's conversions of the reading are
// always added last. Candidates are appended in match order and phrase order; ranking belongs to
// the prediction core.
#include <algorithm>
#include <cstring>

#include "ChineseConverter.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/dictionary/UserDictionary.h"
#include "engine/input/session/SessionRecords.h"
#include "zomsystem/zomstrings_case.h"

namespace {

// The kind steers the emitters. In the whole-reading pass an exact match can mark the whole
// reading as covered and bring in its extra entry. In the segmented pass the exact list appends
// from its first key and the completion list from each key that fits.
constexpr uint8_t kKindExact = 1;
constexpr uint8_t kKindCompletion = 2;
// A record with this composition type sets convertedSource, which keeps every extra-table entry
// out of both passes.
constexpr int32_t kSourceConvertedText = 6;
// One unit of the candidate's text array stays free for the terminating zero.
constexpr uint64_t kLongestCandidateText = kWordCandidateTextUnits - 1;

bool anyCandidate(const ChinesePassArgs& pass) {
  return !pass.exact->empty() || !pass.completions->empty();
}

uint64_t segmentLength(const SegmentArray& segments, uint64_t j) { return segments.index[j]; }

// Returns an empty literal for a segment without text, so the result is never null.
const char16_t* segmentText(const SegmentArray& segments, uint64_t j) {
  const WideString& text = segments.segment[j].text;
  return text.data() != nullptr ? text.data() : u"";
}

}  // namespace

// Turns each row of a table entry into one candidate and appends it to target. An entry without
// codes adds nothing and still counts as success. When a later row fails, the rows appended before
// it stay in target.
EngineResult ChineseConverter::appendPhrases(const PhraseTableEntry& entry, int64_t keyId,
                                             uint8_t wholeFlag, uint64_t inputLength,
                                             const ChinesePassArgs& pass,
                                             WordCandidateList* target) const {
  if (entry.codes == nullptr) return kResultSuccess;
  for (uint16_t c = 0; c < entry.count; ++c) {
    WordCandidate candidate;
    const EngineResult made = phraseCandidate(entry, c, 0, keyId, pass.dictionaryId, &candidate);
    if (made != kResultSuccess) return made;
    candidate.coversWholeReading = wholeFlag;
    candidate.inputLength = inputLength;
    // A reading that does not fit with its terminator is not cut short: the candidate then keeps
    // the text that init() gave it.
    if (pass.length <= kLongestCandidateText) {
      std::memcpy(candidate.text, pass.reading, pass.length * sizeof(char16_t));
      candidate.text[pass.length] = 0;
    }
    const uint64_t segmentCount = pass.segments != nullptr ? pass.segments->segmentCount : 0;
    for (uint64_t j = 0; j < segmentCount && j < kWordCandidateTextUnits; ++j) {
      const uint64_t length = segmentLength(*pass.segments, j);
      // Lengths are stored in one byte. Clamping makes 300 read as 255, where a plain cast would
      // wrap it to 44.
      candidate.segmentLengths[j] = static_cast<uint8_t>(length > 0xFF ? 0xFF : length);
    }
    if (!target->append(candidate)) return kResultOutOfMemory;
  }
  return kResultSuccess;
}

// Fills one candidate from a row of the entry, leaving out the first `from` units. The codes lie
// row after row: with length 3, row 2 and from 1, it reads codes 7 and 8 and sets unitCount to 2.
EngineResult ChineseConverter::phraseCandidate(const PhraseTableEntry& entry, uint16_t row,
                                               uint8_t from, int64_t id, uint8_t dictionaryId,
                                               WordCandidate* out) const {
  // The length comes from the table data and bounds the writes to unitIds below, so it is checked
  // before any code is copied.
  if (entry.length >= tableCount_ || entry.length > kWordCandidateUnits) {
    return kResultBadFileHeader;
  }
  // A `from` equal to the length passes and gives a candidate of no units.
  if (entry.codes == nullptr || row >= entry.count || from > entry.length) return kResultNotServed;
  out->init();
  for (uint8_t k = from; k < entry.length; ++k) {
    out->unitIds[k - from] = entry.codes[size_t{row} * entry.length + k];
  }
  out->wordId = static_cast<uint64_t>(id);
  // An entry may come without usage indexes; its candidates then have the value 0.
  out->value = entry.usageIndexes != nullptr ? entry.usageIndexes[row] : 0;
  out->unitCount = static_cast<uint8_t>(entry.length - from);
  out->dictionaryId = dictionaryId;
  out->readingBacked = 0;
  return kResultSuccess;
}

// Without `whole` the typed segment need only begin the syllable, so "zh" fits "zhong". With
// `whole` the lengths must agree, except that stroke input keeps the prefix rule and Zhuyin lets
// the key have one more unit if that unit is a tone mark.
bool ChineseConverter::segmentMatchesSyllable(const char16_t* typed, uint64_t typedLength,
                                              const char16_t* key, uint64_t syllableLength,
                                              uint64_t keyLeft, bool whole) const {
  const uint64_t l = typedLength;
  const uint64_t s = syllableLength;
  // The key is a slice of the text pool: a syllable length from the data that runs past it fails.
  if (l == 0 || l > s || s > keyLeft) return false;
  const bool zhuyin = isZhuyinInputType(inputMode_);
  if (whole) {
    if (zhuyin && l != s && l + 1 != s) return false;
    if (!zhuyin && inputMode_ != kInputTypeStroke && l != s) return false;
  }
  for (uint64_t i = 0; i < l; ++i) {
    // An unknown-stroke mark in the typed text stands for any one unit of the key.
    if (typed[i] != key[i] && typed[i] != kUnknownStrokeMark) return false;
  }
  // Index l is still inside the key here, since s is l + 1 and was checked against keyLeft.
  if (zhuyin && whole && l + 1 == s) return isZhuyinToneMark(key[l]);
  return true;
}

// Walks the reading with p and the key with q, one segment against one syllable. Separators are
// skipped in the reading alone, because the key has none. With segments of 2 and 3 units and a
// separator between them, p goes 0, 3, 6 while q goes 0, 2, 5. A key with syllables left over
// still matches, so callers compare the counts themselves.
bool ChineseConverter::segmentsMatchKey(const char16_t* reading, uint64_t readingLength,
                                        const char16_t* key, uint64_t keyLength,
                                        const uint8_t* syllables, size_t syllableCount,
                                        const SegmentArray* segments, uint8_t keepReading) const {
  if (reading == nullptr || key == nullptr || syllables == nullptr || segments == nullptr) {
    return false;
  }
  uint64_t p = 0;
  uint64_t q = 0;
  for (uint64_t j = 0; j < segments->segmentCount; ++j) {
    if (j >= syllableCount) return false;
    const uint64_t l = segmentLength(*segments, j);
    const uint64_t s = syllables[j];
    // Both cursors are checked before use: the segment must lie inside the reading, and keyLength
    // - q below is unsigned and would wrap if q had passed the end.
    if (p + l > readingLength || q > keyLength) return false;
    const bool endsReading = p + l >= readingLength;
    const bool separatorNext = p + 1 < readingLength && reading[p + 1] == kSyllableSeparator;
    // A segment of one unit is never held to a whole syllable, so a lone initial can stand for
    // one. With keepReading at 0 every longer flagged segment must be whole, even the last.
    const bool whole = segments->segment[j].flag != 0 && l > 1 &&
                       ((!endsReading && !separatorNext) || keepReading == 0);
    if (!segmentMatchesSyllable(reading + p, l, key + q, s, keyLength - q, whole)) return false;
    // A Zhuyin syllable the user ended with a space is in the first tone: the key's syllable is
    // the typed one, without a mark.
    if (isZhuyinInputType(inputMode_) && p + l < readingLength &&
        reading[p + l] == kSyllableSeparator && s != l) {
      return false;
    }
    p += l;
    // Steps over one separator at most; a second one in a row would be compared as part of the
    // next segment.
    if (p < readingLength && reading[p] == kSyllableSeparator) ++p;
    q += s;
  }
  // Text left after the last segment is a mismatch, which also makes a non-empty reading without
  // segments fail.
  return p >= readingLength;
}

// Appends the phrases of a match list for the whole-reading pass. With segmentCheck set, a key
// must also agree with the typed segments by syllable length. The final result looks at target as
// a whole, so candidates from an earlier list make it a success even when this list adds none.
EngineResult ChineseConverter::emitMatchCandidates(const WorkItemList* list,
                                                   const ConversionWorkBuffer& buffer,
                                                   WordCandidateList* target, uint8_t kind,
                                                   uint8_t segmentCheck,
                                                   const ChinesePassArgs& pass) {
  if (list == nullptr || target == nullptr || pass.segments == nullptr) return kResultNotServed;
  const SegmentArray& segments = *pass.segments;
  const uint64_t segmentCount = segments.segmentCount;
  for (uint64_t i = 0; i < list->count; ++i) {
    const ReadingMatch& match = list->items[i];
    const char16_t* key = buffer.textOf(match);
    if (segmentCheck != 0) {
      if (match.length < segmentCount) continue;
      bool fits = true;
      uint64_t q = 0;
      for (uint64_t j = 0; j < segmentCount && fits; ++j) {
        // Syllables past the stored array count as length 0, so a segment with text cannot fit
        // there.
        const uint64_t s = j < sizeof match.syllableLengths ? match.syllableLengths[j] : 0;
        const uint64_t l = segmentLength(segments, j);
        const bool last = j + 1 == segmentCount;
        // Only the last segment may be unfinished: typed lengths 2 and 1 fit syllables of 2 and 3,
        // while 1 and 3 do not.
        fits = l == s || (last && l < s);
        // Sentence Zhuyin allows a difference of one tone mark. Either the typed segment ends in a
        // light tone that the key lacks, or the key ends in a tone mark that was not typed, the
        // latter only when spaceTone is 0.
        if (!fits && inputMode_ == kInputTypeZhuyinSentence) {
          const WideString& text = segments.segment[j].text;
          fits = (l == s + 1 && text.length() >= l && *text.constPointerAt(l - 1) == kToneLight) ||
                 (s == l + 1 && q + s <= match.textLength && isZhuyinToneMark(key[q + s - 1]) &&
                  pass.spaceTone == 0);
        }
        q += s;
      }
      if (!fits) continue;
      // A key that fits all segments but has more syllables is reported through moreFlag and not
      // appended, so the caller learns that longer phrases exist.
      if (match.length > segmentCount) {
        *pass.moreFlag = 1;
        continue;
      }
    }
    const std::optional<PhraseTableEntry> entry = entryAt(match.trieIndex, match.keyId);
    if (!entry) continue;
    const uint8_t whole = kind == kKindExact && match.toneComplete != 0 ? 1 : 0;
    EngineResult result = appendPhrases(*entry, match.keyId, whole, pass.length, pass, target);
    if (result != kResultSuccess) return result;
    // The index 0xFFFF means no extra entry, and an index beyond the table is treated the same
    // way. Past this test extraFlag is set even if the lookup below finds no key.
    if (kind != kKindExact || pass.convertedSource != 0 || entry->hasExtra == 0 ||
        entry->extraIndex == 0xFFFF || entry->extraIndex >= extraTable_.size()) {
      continue;
    }
    const PhraseTableEntry extra = extraTable_[entry->extraIndex];
    // Keys of n characters live in trie n - 1, so a two-character extra entry is looked up in trie
    // 1. A length of 0 gives -1 and is stopped by the range test below.
    const int32_t extraTrie = static_cast<int32_t>(extra.length) - 1;
    int64_t extraId = -1;
    char bytes[kQueryByteCapacity];
    uint64_t count = 0;
    // The order matters: the trie index is checked before use, the query must be encoded and set
    // before the lookup, and the id is read from the shared cursor right after it, before another
    // lookup can replace it.
    if (extraTrie >= 0 && extraTrie < trieCount_ && extraTrie < arrayTrieCount_ &&
        queryBytes(key, match.textLength, bytes, &count) && searchCursor_.setQuery(bytes, count) &&
        tries_[extraTrie].lookup(searchCursor_)) {
      extraId = searchCursor_.key().id();
    }
    if (extraId >= 0) {
      result = appendPhrases(extra, extraId, whole, pass.length, pass, target);
      if (result != kResultSuccess) return result;
      const std::optional<PhraseTableEntry> linked = entryAt(extraTrie, extraId);
      // The key's regular entry in that trie is added too when its length or syllable split
      // differs from the extra entry. The length test comes first because memcmp reads
      // extra.length bytes from both.
      if (linked && (linked->length != extra.length ||
                     std::memcmp(linked->attributes, extra.attributes, extra.length) != 0)) {
        result = appendPhrases(*linked, extraId, whole, pass.length, pass, target);
        if (result != kResultSuccess) return result;
      }
    }
    *pass.extraFlag = 1;
  }
  return target->empty() ? kResultNotFound : kResultSuccess;
}

// Handles one key of the segmented pass. A fitting key of exactly effectiveCount characters is
// appended, clears moreFlag and ends the interest in longer keys; a longer fitting key just sets
// moreFlag. With a count of 2, a three-character key sets the flag, a later two-character key
// clears it, and three-character keys after that are ignored.
EngineResult ChineseConverter::emitSegmentKey(const SegmentKey& key, bool appendHere,
                                              WordCandidateList* target, uint64_t effectiveCount,
                                              uint64_t inputLength, const ChinesePassArgs& pass,
                                              bool* longerConsidered) {
  const bool equal = key.characters == effectiveCount;
  if (!equal && !(*longerConsidered && key.characters > effectiveCount)) return kResultSuccess;
  if (segmentsMatchKey(pass.reading, pass.length, key.text, key.length, key.syllables,
                       kMaxTableCount, pass.segments, pass.keepReading)) {
    if (equal) {
      // With appendHere false the key adds no candidates but still updates moreFlag and
      // longerConsidered.
      if (appendHere) {
        const EngineResult result = appendPhrases(*entryAt(key.trieIndex, key.keyId), key.keyId, 0,
                                                  inputLength, pass, target);
        if (result != kResultSuccess) return result;
      }
      *pass.moreFlag = 0;
      *longerConsidered = false;
    } else {
      *pass.moreFlag = 1;
    }
  }
  if (pass.convertedSource != 0 || key.extraIndex == 0xFFFF ||
      key.extraIndex >= extraTable_.size()) {
    return kResultSuccess;
  }
  const PhraseTableEntry extra = extraTable_[key.extraIndex];
  // The extra entry is tried even if the key's own syllables did not fit: its attributes hold
  // another split of the same text, which may agree with the segments where the first did not.
  if (extra.length != effectiveCount ||
      !segmentsMatchKey(pass.reading, pass.length, key.text, key.length, extra.attributes,
                        extra.length, pass.segments, pass.keepReading)) {
    return kResultSuccess;
  }
  if (!appendHere) return kResultSuccess;
  return appendPhrases(extra, key.keyId, 0, inputLength, pass, target);
}

EngineResult ChineseConverter::emitSegmentCandidates(const WorkItemList* list,
                                                     const ConversionWorkBuffer& buffer,
                                                     uint8_t kind, WordCandidateList* target,
                                                     uint64_t effectiveCount, uint64_t inputLength,
                                                     const ChinesePassArgs& pass) {
  if (list == nullptr || target == nullptr) return kResultNotServed;
  // emitSegmentKey hands kMaxTableCount to segmentsMatchKey as the number of readable syllables,
  // so the array in the match must have that size.
  static_assert(sizeof(ReadingMatch::syllableLengths) == kMaxTableCount);
  // Outside the sentence modes longer keys are skipped from the start and cannot set moreFlag
  // here.
  bool longerConsidered =
      inputMode_ == kInputTypePinyinSentence || inputMode_ == kInputTypeZhuyinSentence;
  for (uint64_t i = 0; i < list->count; ++i) {
    const ReadingMatch& match = list->items[i];
    // A bad trie index ends the whole pass: convertBySegments returns this result instead of going
    // on with the completions.
    if (match.trieIndex < 0 || match.trieIndex >= trieCount_) return kResultFalse;
    const SegmentKey key{buffer.textOf(match), match.textLength, match.syllableLengths,
                         match.length,         match.trieIndex,  match.keyId,
                         match.extraIndex};
    const EngineResult result =
        emitSegmentKey(key, kind != kKindExact || i == 0, target, effectiveCount, inputLength, pass,
                       &longerConsidered);
    if (result != kResultSuccess) return result;
  }
  return target->empty() ? kResultNotFound : kResultSuccess;
}

// Does the search and the emission of the segmented pass for Zhuyin straight from the key cache,
// without filling a work buffer. `found` says whether some key fits the first segment, not whether
// a candidate was added, so success with both lists unchanged is possible and the caller must look
// at the lists.
EngineResult ChineseConverter::emitZhuyinSegmentKeys(const char16_t* search, uint64_t searchLength,
                                                     uint64_t effectiveCount, uint64_t inputLength,
                                                     const ChinesePassArgs& pass, uint8_t* found) {
  *found = 0;
  matchListResult_ = kResultSuccess;
  const auto startLength = static_cast<int32_t>(effectiveCount);
  if (searchLength == 0 || startLength <= 0 || startLength > tableCount_ - 1) {
    return kResultNotFound;
  }
  uint64_t searched = searchLength;
  // The closing light tone is left out of the search itself, so keys without it are found too;
  // sortKey still compares with the full segment, and typedLight remembers the mark.
  if (inputMode_ == kInputTypeZhuyinSentence && search[searched - 1] == kToneLight) --searched;
  const uint8_t sentence = inputMode_ == kInputTypeZhuyinSentence ? 1 : 0;
  const bool zhuyin = inputMode_ == kInputTypeZhuyin;
  const bool typedLight = search[searchLength - 1] == kToneLight;
  // How a key of the search fits the segment as findZhuyinMatches sorts it: -1 not at all, 1 an
  // exact match, 0 a completion.
  const auto sortKey = [&](const KeySearchCache::Found& keys, uint64_t k) {
    const char16_t* text = keys.text(k);
    const uint64_t m = keys.length(k);
    uint8_t exact = 0;
    uint8_t full = 0;
    uint8_t prefix = 0;
    if (!compareZhuyinReading(search, searchLength, text, m, &exact, &full, &prefix, sentence)) {
      return -1;
    }
    const bool toExact = exact != 0 || full != 0;
    // In plain Zhuyin mode a typed light tone is binding: a key that matches in full but does not
    // end in that tone is dropped.
    if (toExact && zhuyin && typedLight && full != 0 && text[m - 1] != kToneLight) return -1;
    return keys.header(k).held ? (toExact ? 1 : 0) : -1;
  };
  // Most keys of a short first segment cannot fit the second: where the reading's second segment
  // begins, the key's second syllable begins with another unit. Such a key, when it has no extra
  // entry to try and cannot be an exact match (it is longer than the segment and all its tone
  // marks), changes nothing once the search is known to have found something.
  const SegmentArray& segments = *pass.segments;
  // With fewer than two segments this points to the end of the reading, so secondKnown is false
  // and no key is passed over. With a first segment of 1 unit and a separator after it, the second
  // begins at index 2.
  uint64_t second = segments.segmentCount >= 2 ? segmentLength(segments, 0) : pass.length;
  if (second < pass.length && pass.reading[second] == kSyllableSeparator) ++second;
  const bool secondKnown = second < pass.length && pass.reading[second] != kUnknownStrokeMark;
  const char16_t secondUnit = secondKnown ? pass.reading[second] : 0;
  const auto passedOver = [&](const KeySearchCache::KeyHeader& header, uint64_t m) {
    const bool extra = pass.convertedSource == 0 && header.extraIndex != 0xFFFF &&
                       header.extraIndex < extraTable_.size();
    // For a segment of 2 units and a key with 1 tone mark, a key of 3 units may still be exact and
    // is kept, while one of 4 can be passed over.
    return secondKnown && header.second != secondUnit && !extra &&
           m > searchLength + header.toneMarks;
  };
  // The keys that are not passed over are kept apart, under every choice they depend on, so that
  // the next reading with this start finds them without going over the whole search (or making
  // it again once the cache has dropped it). The sieve's found flag tells whether the whole
  // search holds a key that fits the segment at all.
  const uint32_t variant = secondKnown ? (uint32_t{1} << 19) | (uint32_t{sentence} << 18) |
                                             (uint32_t{pass.convertedSource != 0} << 17) |
                                             (uint32_t{typedLight} << 16) | secondUnit
                                       : 0;
  const KeySearchCache::Found* keys =
      variant != 0 ? keySearches_.find(search, searched, 0, startLength, variant) : nullptr;
  if (keys == nullptr) {
    // A search made for the sieve alone is not kept: it would push older sieves out, and the
    // sieve is what the next reading asks for.
    const KeySearchCache::Found* all = zhuyinKeys(search, searched, 0, startLength, variant == 0);
    // A search that did not decode all its keys finds nothing, as findZhuyinMatches answers.
    if (all == nullptr || !all->found || !all->complete) return kResultNotFound;
    keys = all;
    // Trie 0 holds keys of one syllable, for which no sieve is built; the main loop then sets
    // `found` itself.
    if (variant != 0 && all->trie > 0) {
      KeySearchCache::Found& sieve = segmentSieve_;
      sieve.clear();
      for (uint64_t k = 0; k < all->size(); ++k) {
        // Tested before the key can be passed over, since a passed-over key still proves that the
        // search found something.
        if (!sieve.found && sortKey(*all, k) >= 0) sieve.found = true;
        if (passedOver(all->header(k), all->length(k))) continue;
        if (!sieve.add(all->ids[k], all->text(k), all->length(k), all->header(k))) {
          return kResultOutOfMemory;
        }
      }
      sieve.trie = all->trie;
      sieve.batchSize = sieve.size();
      const KeySearchCache::Found* kept =
          keySearches_.store(search, searched, 0, startLength, &sieve, variant);
      // If the cache did not take the sieve, the member itself is read, so segmentSieve_ must not
      // be cleared or refilled until both loops below are done.
      keys = kept != nullptr ? kept : &sieve;
      if (!keys->found) return kResultNotFound;
      *found = 1;
    }
  } else {
    if (!keys->found) return kResultNotFound;
    *found = 1;
  }
  const int32_t trie = keys->trie;
  const auto characters = static_cast<uint8_t>(trie + 1);
  // The exact matches are emitted as they come, the completions after them, as the two lists are.
  bool longerConsidered = sentence != 0 || inputMode_ == kInputTypePinyinSentence;
  bool firstExact = true;
  segmentCompletions_.clear();
  for (uint64_t k = 0; k < keys->size(); ++k) {
    const uint64_t m = keys->length(k);
    // On a plain search no key is passed over until one has fitted; otherwise `found` could stay 0
    // although a fitting key exists.
    if (*found != 0 && trie > 0 && passedOver(keys->header(k), m)) continue;
    const int sorted = sortKey(*keys, k);
    if (sorted < 0) continue;
    *found = 1;
    // One-syllable keys go to the single lists, which this pass does not read.
    if (trie == 0) continue;
    if (sorted == 0) {
      // Running out of memory is turned into a result code here, so the exception does not leave
      // the converter.
      try {
        segmentCompletions_.push_back(static_cast<uint32_t>(k));
      } catch (...) {
        return kResultOutOfMemory;
      }
      continue;
    }
    const KeySearchCache::KeyHeader& header = keys->header(k);
    uint8_t syllables[kMaxTableCount] = {};
    // The rest of the array stays zero. emitSegmentKey treats all kMaxTableCount entries as
    // readable, and a syllable of length 0 matches no segment.
    std::memcpy(syllables, header.syllables, std::min<size_t>(characters, kMaxTableCount));
    const SegmentKey key{keys->text(k),    m, syllables, characters, trie, keys->ids[k],
                         header.extraIndex};
    const EngineResult result = emitSegmentKey(key, firstExact, pass.exact, effectiveCount,
                                               inputLength, pass, &longerConsidered);
    if (result != kResultSuccess) return result;
    firstExact = false;
  }
  // The exact loop may have switched this off; the completions start afresh, as they do when
  // emitSegmentCandidates is called once per list.
  longerConsidered = sentence != 0 || inputMode_ == kInputTypePinyinSentence;
  for (const uint32_t k : segmentCompletions_) {
    const KeySearchCache::KeyHeader& header = keys->header(k);
    uint8_t syllables[kMaxTableCount] = {};
    std::memcpy(syllables, header.syllables, std::min<size_t>(characters, kMaxTableCount));
    const SegmentKey key{keys->text(k), keys->length(k), syllables,        characters,
                         trie,          keys->ids[k],    header.extraIndex};
    const EngineResult result = emitSegmentKey(key, true, pass.completions, effectiveCount,
                                               inputLength, pass, &longerConsidered);
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}

// Picks one of three work buffers: 2 when a reading map is in use, 0 when the reading is to be
// kept, unless this is an incremental segmented pass, and 1 otherwise. Buffers are set up on first
// use, and null means that the setup failed.
ConversionWorkBuffer* ChineseConverter::passBuffer(const ChinesePassArgs& pass, bool segmented) {
  size_t number = 1;
  if (pass.readingMap != nullptr && !pass.readingMap->empty()) {
    number = 2;
  } else if (pass.keepReading != 0 && (!segmented || pass.incremental == 0)) {
    number = 0;
  }
  ConversionWorkBuffer& buffer = workBuffers_[number];
  if (!buffer.isReady() && buffer.init() != kResultSuccess) return nullptr;
  return &buffer;
}

// Looks up the full reading once and emits the four match lists in a fixed order: phrases before
// single characters, exact matches before completions within each.
EngineResult ChineseConverter::convertWholeReading(const ChinesePassArgs& pass) {
  if (pass.reading == nullptr || pass.length == 0) return kResultNotServed;
  if (pass.exact == nullptr || pass.completions == nullptr || pass.segments == nullptr) {
    return kResultNotServed;
  }
  ConversionWorkBuffer* buffer = passBuffer(pass, false);
  if (buffer == nullptr) return kResultOutOfMemory;
  const SegmentArray& segments = *pass.segments;
  int32_t trie = -1;
  const uint8_t found = findReadingMatches(
      pass.reading, pass.length, buffer, 0, pass.exactReading,
      static_cast<int32_t>(segments.segmentCount), &trie,
      segments.segmentCount > 0 ? segmentText(segments, 0) : nullptr, 0, pass.spaceTone, 1, 0);
  // The search reports errors through this member and not through its return value, so it is read
  // before `found` is trusted.
  if (matchListResult_ != kResultSuccess) return matchListResult_;
  if (found != 0) {
    struct Emission {
      uint32_t list;
      WordCandidateList* target;
      uint8_t kind;
      uint8_t segmentCheck;
      uint8_t phraseFlag;
    };
    // The segment check applies to phrases of an incremental pass and never to single characters.
    // phraseFlag ends with the value of the last list that had matches, so it is 0 whenever single
    // characters were among them.
    const Emission order[] = {
        {ConversionWorkBuffer::kPhraseExact, pass.exact, kKindExact, pass.incremental, 1},
        {ConversionWorkBuffer::kPhraseCompletions, pass.completions, kKindCompletion,
         pass.incremental, 1},
        {ConversionWorkBuffer::kSingleExact, pass.exact, kKindExact, 0, 0},
        {ConversionWorkBuffer::kSingleCompletions, pass.completions, kKindCompletion, 0, 0},
    };
    for (const Emission& emission : order) {
      const WorkItemList* list = buffer->lists[emission.list];
      if (list == nullptr || list->count == 0) continue;
      const EngineResult result = emitMatchCandidates(list, *buffer, emission.target, emission.kind,
                                                      emission.segmentCheck, pass);
      if (result != kResultSuccess && result != kResultNotFound) return result;
      *pass.phraseFlag = emission.phraseFlag;
    }
  }
  if (anyCandidate(pass)) return kResultSuccess;
  *pass.phraseFlag = 0;
  return kResultNotFound;
}

// Searches by the first segment alone and leaves the other segments to the key checks.
// segmentedFlag is 1 during the pass and takes its final value at the end; a return before that
// leaves it at 1.
EngineResult ChineseConverter::convertBySegments(const ChinesePassArgs& pass) {
  if (pass.segments == nullptr || pass.reading == nullptr || pass.length == 0 ||
      pass.exact == nullptr || pass.completions == nullptr) {
    return kResultNotServed;
  }
  const SegmentArray& segments = *pass.segments;
  // Keys have at most tableCount_ - 1 characters, so with a tableCount_ of 9 a reading of 9
  // segments cannot match.
  if (segments.segmentCount == 0 || segments.segmentCount > uint64_t{tableCount_} - 1) {
    return kResultNotFound;
  }
  ConversionWorkBuffer* buffer = passBuffer(pass, true);
  if (buffer == nullptr) return kResultOutOfMemory;
  *pass.segmentedFlag = 1;
  uint64_t effectiveCount = segments.segmentCount;
  // A separator at the end of a kept reading opens one more syllable: two segments and a separator
  // ask for keys of three characters.
  if (pass.keepReading != 0 && pass.reading[pass.length - 1] == kSyllableSeparator) {
    ++effectiveCount;
  }
  const WideString& first = segments.segment[0].text;
  const uint64_t firstLength = first.length();
  if (first.data() == nullptr || firstLength == 0 || firstLength >= kPhraseTextCapacity) {
    return kResultNotFound;
  }
  char16_t search[kPhraseTextCapacity];
  std::memcpy(search, first.data(), firstLength * sizeof(char16_t));
  uint64_t searchLength = firstLength;
  uint64_t minimum = 0;
  // The trie cannot be searched through an unknown stroke, so the search stops before the first
  // one. With a mark at index 2 of a four-unit segment, searchLength becomes 2 and the full
  // segment goes into `minimum`, as its UTF-8 byte count plus one for each mark.
  if (containsUnit(search, firstLength, kUnknownStrokeMark)) {
    searchLength = 0;
    while (search[searchLength] != kUnknownStrokeMark) ++searchLength;
    // A mark in first place leaves nothing to search by. runPasses keeps stroke readings that
    // begin with one away from this pass.
    if (searchLength == 0) return kResultBadFileHeader;
    char bytes[kQueryByteCapacity];
    uint32_t written = 0;
    if (ZOMPal_Utf16ToUtf8(first.data(), static_cast<uint32_t>(firstLength), bytes,
                           static_cast<uint32_t>(kQueryByteCapacity), &written) != kResultSuccess) {
      return kResultNotFound;
    }
    minimum = written;
    for (uint64_t i = 0; i < firstLength; ++i) minimum += search[i] == kUnknownStrokeMark ? 1 : 0;
  }
  search[searchLength] = 0;
  // Stroke candidates report an input length of 0; the other modes report the full reading.
  const uint64_t inputLength = inputMode_ == kInputTypeStroke ? 0 : pass.length;
  if (isZhuyinInputType(inputMode_)) {
    uint8_t found = 0;
    const EngineResult result =
        emitZhuyinSegmentKeys(search, searchLength, effectiveCount, inputLength, pass, &found);
    if (result != kResultSuccess && result != kResultNotFound) return result;
    if (found == 0) return kResultNotFound;
  } else {
    int32_t trie = -1;
    const uint8_t found =
        findReadingMatches(search, searchLength, buffer, 1, 0, static_cast<int32_t>(effectiveCount),
                           &trie, search, 0, 0, 1, minimum);
    if (matchListResult_ != kResultSuccess) return matchListResult_;
    if (found == 0) return kResultNotFound;
    EngineResult result =
        emitSegmentCandidates(buffer->lists[ConversionWorkBuffer::kPhraseExact], *buffer,
                              kKindExact, pass.exact, effectiveCount, inputLength, pass);
    // No exact candidate is no reason to stop, since the completions can still supply some.
    if (result != kResultSuccess && result != kResultNotFound) return result;
    result =
        emitSegmentCandidates(buffer->lists[ConversionWorkBuffer::kPhraseCompletions], *buffer,
                              kKindCompletion, pass.completions, effectiveCount, inputLength, pass);
    if (result != kResultSuccess && result != kResultNotFound) return result;
  }
  const uint8_t any = anyCandidate(pass) ? 1 : 0;
  *pass.phraseFlag = any;
  *pass.segmentedFlag = any;
  return any != 0 ? kResultSuccess : kResultNotFound;
}

// Prepares the shared pass arguments, runs the dictionary passes and then adds the user
// dictionary's readings. The arguments point to local buffers and flags, so nothing may keep them
// after this call returns.
EngineResult ChineseConverter::buildChineseCandidates(
    InputRecord* record, WordCandidateList* completions, WordCandidateList* exact,
    uint8_t* phraseFlag, uint8_t keepReading, uint8_t* segmentedFlag, uint8_t dictionaryId,
    uint8_t exactReading, uint8_t* extraFlag, int32_t* moreFlag, uint8_t incremental) {
  if (loaded_ != 1 || tries_ == nullptr) return kResultNotInitialised;
  if (record == nullptr || record->keyText.length() == 0 || record->keyText.data() == nullptr) {
    return kResultBadArgument;
  }
  if (exact == nullptr || completions == nullptr) return kResultNotServed;
  // The lists are cleared after the argument checks, so a call refused above leaves their old
  // content in place.
  exact->clear();
  completions->clear();
  const uint64_t length = record->keyText.length();
  if (length >= kPhraseTextCapacity) return kResultBadArgument;
  char16_t reading[kPhraseTextCapacity];
  // The reading is lowered in a local copy, which leaves the record as typed; the user dictionary
  // is later asked with that original text.
  std::memcpy(reading, record->keyText.data(), length * sizeof(char16_t));
  reading[length] = 0;
  if (ZOMStrings_ToLower16(reading, kPhraseTextCapacity, reading, 1) != 0) {
    return kResultBadArgument;
  }
  uint8_t phraseLocal = 0;
  uint8_t segmentedLocal = 0;
  uint8_t extraLocal = 0;
  int32_t moreLocal = 0;
  const SegmentArray& segments = record->segments;
  ChinesePassArgs pass;
  pass.reading = reading;
  pass.length = length;
  pass.exact = exact;
  pass.completions = completions;
  // Flags the caller did not ask for go to local variables, so the passes can write through these
  // pointers without testing them.
  pass.phraseFlag = phraseFlag != nullptr ? phraseFlag : &phraseLocal;
  pass.segmentedFlag = segmentedFlag != nullptr ? segmentedFlag : &segmentedLocal;
  pass.extraFlag = extraFlag != nullptr ? extraFlag : &extraLocal;
  pass.moreFlag = moreFlag != nullptr ? moreFlag : &moreLocal;
  pass.segments = &segments;
  pass.keepReading = keepReading;
  pass.dictionaryId = dictionaryId;
  pass.incremental = incremental;
  pass.exactReading = exactReading;
  pass.convertedSource = record->compositionType == kSourceConvertedText ? 1 : 0;
  pass.spaceTone = record->toneState;
  const uint64_t segmentCount = segments.segmentCount;

  if (segmentCount <= 5 && inputMode_ == kInputTypePinyin && fuzzyMask_ != 0) {
    ChinesePassArgs fuzzy = pass;
    // The fuzzy pass stays incremental only if the record's converterFlag is 0 and the last
    // segment is flagged. The count is tested before it is used to index that segment.
    fuzzy.incremental = incremental != 0 && record->converterFlag == 0 && segmentCount > 0 &&
                                segments.segment[segmentCount - 1].flag != 0
                            ? 1
                            : 0;
    const EngineResult result = buildFuzzyPinyinCandidates(fuzzy, record, 0);
    // Any other result is final, success or not, and skips the plain passes and the
    // addUserReadings call below. kResultNoFuzzyReading alone lets the plain reading go on.
    if (result != kResultNoFuzzyReading) return result;
  }
  const EngineResult passes = runPasses(pass);
  if (passes != kResultSuccess && passes != kResultNotFound) return passes;
  // Reached when the passes did not fail, even if they found nothing; the extra unit copies the
  // terminator.
  if (keepReading != 0) std::memcpy(textBuffer_, reading, (length + 1) * sizeof(char16_t));
  return addUserReadings(*record, pass, passes);
}

// Chooses the passes by input mode. Stroke input takes exactly one of three ways. The other modes
// try the whole reading first, unless it is skipped, and go by segments when that gave nothing.
EngineResult ChineseConverter::runPasses(const ChinesePassArgs& pass) {
  const SegmentArray& segments = *pass.segments;
  const uint64_t segmentCount = segments.segmentCount;
  const bool separated = containsUnit(pass.reading, pass.length, kSyllableSeparator);
  const auto passOn = [](EngineResult r) { return r != kResultSuccess && r != kResultNotFound; };
  if (inputMode_ == kInputTypeStroke) {
    if ((separated || segmentCount >= 2) && pass.reading[0] != kUnknownStrokeMark) {
      const EngineResult result = convertBySegments(pass);
      if (passOn(result)) return result;
      // convertBySegments can return early with segmentedFlag still at 1, so both flags are set
      // again from what was actually found.
      const uint8_t any = anyCandidate(pass) ? 1 : 0;
      *pass.segmentedFlag = any;
      *pass.phraseFlag = any;
      return result;
    }
    // Left here are wildcard readings that begin with an unknown stroke or have neither a
    // separator nor a second segment. Just the first segment is used for them.
    if (containsUnit(pass.reading, pass.length, kUnknownStrokeMark)) {
      const char16_t* first = segmentCount > 0 ? segmentText(segments, 0) : pass.reading;
      const uint64_t firstLength = segmentCount > 0 ? segmentLength(segments, 0) : pass.length;
      const EngineResult result = buildStrokeWildcardCandidates(first, firstLength, pass, nullptr);
      if (passOn(result)) return result;
      *pass.segmentedFlag = 0;
      return result;
    }
    return convertWholeReading(pass);
  }
  if (separated) *pass.segmentedFlag = 1;
  // A flagged first segment of one unit with more text behind it is an abbreviated syllable, which
  // a lookup of the reading as one key would not split at the right place.
  const bool shortFirst =
      segmentCount > 0 && segmentLength(segments, 0) == 1 && segments.segment[0].flag != 0 &&
      pass.length > 1 &&
      (inputMode_ == kInputTypePinyin || (inputMode_ == kInputTypeZhuyin && pass.spaceTone != 5));
  // segmentedFlag is read as well as written: a 1 that the caller passed in counts like a
  // separator. A separated reading of a single segment is still tried as a whole.
  const bool skipWhole = shortFirst || (*pass.segmentedFlag == 1 && segmentCount > 1);
  EngineResult result = kResultNotFound;
  if (!skipWhole) {
    result = convertWholeReading(pass);
    if (passOn(result)) return result;
  }
  if (result != kResultSuccess) result = convertBySegments(pass);
  return result;
}

// Hands the reading to the user dictionary, which adds to the same exact and completion lists as
// the passes. Without a user dictionary the answer is kResultNotFound, which callers take as an
// ordinary empty result.
EngineResult ChineseConverter::predictUserReadings(const char16_t* text, uint64_t length,
                                                   const SegmentArray& segments,
                                                   const ChinesePassArgs& pass, uint8_t segmentFlag,
                                                   const std::vector<const char16_t*>* variants) {
  UserDictionary* user =
      dictionaryManager_ != nullptr ? dictionaryManager_->userDictionary() : nullptr;
  if (user == nullptr) return kResultNotFound;
  uint8_t whole[kSegmentCapacity];
  for (uint64_t j = 0; j < segments.segmentCount && j < kSegmentCapacity; ++j) {
    whole[j] = segments.segment[j].flag;
  }
  // This view points to the local flag array and to the record's segment lengths, so it is good
  // for this call alone.
  const ReadingSegments readingSegments{segments.segmentCount, segments.index, whole};
  return user->predictFromReadings(text, length, &readingSegments, pass.exact, pass.completions,
                                   segmentFlag, pass.keepReading, static_cast<int32_t>(inputMode_),
                                   pass.exactReading, variants, pass.dictionaryId);
}

EngineResult ChineseConverter::addUserReadings(const InputRecord& record,
                                               const ChinesePassArgs& pass, EngineResult passes) {
  const uint8_t converted = record.converterFlag != 0 ? 1 : 0;
  const EngineResult user = predictUserReadings(record.keyText.data(), record.keyText.length(),
                                                *pass.segments, pass, converted, nullptr);
  // A failure in the user dictionary does not spoil the result: what the dictionary passes found
  // is reported as it was.
  if (user != kResultSuccess && user != kResultNotFound) return passes;
  // The flags change only when the passes found nothing and the user dictionary filled the gap;
  // otherwise they keep describing the passes' own candidates.
  if (passes == kResultNotFound && anyCandidate(pass)) {
    *pass.phraseFlag = 1;
    if (converted != 0) *pass.segmentedFlag = 1;
  }
  // One source with a result is enough for success.
  return user == kResultNotFound && passes == kResultNotFound ? kResultNotFound : kResultSuccess;
}
