// Word lookups: the text of a WordId, the WordId of a text, a cursor over entries and the checks
// callers make before they use a word. Texts are compared over their given length; a text need not
// end in a NUL.
#include <bit>
#include <cstring>
#include <vector>

#include "CharClass.h"
#include "EngineAllocation.h"
#include "Hangul.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/DictionaryText.h"
#include "input/KeyMapIndex.h"
#include "zomcode/zomcrc32.h"

namespace {

// One unit of a word buffer is left for the closing NUL; lookupWord answers longer texts with
// kResultNotFound before it searches.
constexpr uint64_t kMaxLookupUnits = kWordBufferUnits - 1;

}  // namespace

EngineResult CompressedDictionary::getDictionaryId(uint8_t* out) {
  if (loaded_ == 0) return kResultNotInitialised;
  if (out == nullptr) return kResultBadArgument;
  *out = dictionaryId_;
  return kResultSuccess;
}

// Hands out the member itself, not a copy, and nullptr until a dictionary is loaded.
const char16_t* CompressedDictionary::getDisplayName() {
  return loaded_ != 0 ? displayName_ : nullptr;
}

const char16_t* CompressedDictionary::getLanguageCode() {
  return loaded_ != 0 ? header_.languageCode : nullptr;
}

// The upper 16 bits of the header's dataVersion; dataRevision returns the lower 16. A stored
// 0x00030002 gives version 3 and revision 2.
EngineResult CompressedDictionary::getDataVersion(uint32_t* out) {
  if (loaded_ == 0) return kResultNotInitialised;
  if (out == nullptr) return kResultBadArgument;
  *out = header_.dataVersion >> 16;
  return kResultSuccess;
}

EngineResult CompressedDictionary::dataRevision(uint32_t* out) const {
  if (loaded_ == 0) return kResultNotInitialised;
  if (out == nullptr) return kResultBadArgument;
  *out = header_.dataVersion & 0xFFFF;
  return kResultSuccess;
}

EngineResult CompressedDictionary::formatVersion(uint32_t* out) const {
  if (loaded_ == 0) return kResultNotInitialised;
  if (out == nullptr) return kResultBadArgument;
  *out = header_.formatVersion;
  return kResultSuccess;
}

// The checksum starts with the entry count, low byte first. Splitting the number by shifts keeps
// the result the same on hosts of either byte order.
DictionaryEntryFingerprint::DictionaryEntryFingerprint(uint32_t entryCount) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(entryCount), static_cast<uint8_t>(entryCount >> 8),
                            static_cast<uint8_t>(entryCount >> 16),
                            static_cast<uint8_t>(entryCount >> 24)};
  feed(bytes, sizeof bytes);
}

// Each index record becomes ten bytes: two for the unit, four for the first entry and four for the
// offset, low byte first. Going through a byte array keeps struct padding out of the checksum.
void DictionaryEntryFingerprint::add(char16_t unit, uint32_t firstEntry, uint32_t offset) {
  uint8_t bytes[10];
  bytes[0] = static_cast<uint8_t>(unit);
  bytes[1] = static_cast<uint8_t>(unit >> 8);
  for (int i = 0; i < 4; ++i) {
    bytes[2 + i] = static_cast<uint8_t>(firstEntry >> (8 * i));
    bytes[6 + i] = static_cast<uint8_t>(offset >> (8 * i));
  }
  feed(bytes, sizeof bytes);
}

// value_ is the running state: it seeds the context and takes the new value back, so each call
// continues from the one before and the order of calls changes the result.
void DictionaryEntryFingerprint::feed(const uint8_t* bytes, size_t length) {
  ZOMCrc32Context crc = {value_, ZOMCrc32_GetTable()};
  ZOMCrc32_Update(&crc, bytes, length);
  value_ = ZOMCrc32_GetValue(&crc);
}

// Covers the entry count, the block table and the sub-block tables but no word texts, so no
// sub-block has to be decoded. 0 is returned while nothing is loaded.
uint32_t CompressedDictionary::entryFingerprint() const {
  if (loaded_ == 0) return 0;
  DictionaryEntryFingerprint fingerprint(header_.entryCount);
  for (uint32_t b = 0; b < header_.blockCount; ++b) {
    const DictionaryIndexEntry& block = blockIndex_[b];
    fingerprint.add(block.unit, block.first, block.second);
    const DictionaryIndexEntry* subBlocks = subBlockTables_[b].get();
    for (uint16_t s = 0; s < blockHeaders_[b].subBlockCount; ++s) {
      // The two tables use the record's fields the other way round: a block has its first entry in
      // first and its offset in second, a sub-block its offset in first and its first entry in
      // second. Code that reads either table has to keep them apart.
      fingerprint.add(subBlocks[s].unit, subBlocks[s].second, subBlocks[s].first);
    }
  }
  return fingerprint.value();
}

// Entry indexes start at 1, so the WordIds in use run from first to first + count - 1.
EngineResult CompressedDictionary::getEntryRange(uint32_t* first, uint32_t* count) const {
  if (loaded_ == 0) return kResultNotInitialised;
  if (first == nullptr || count == nullptr) return kResultBadArgument;
  *first = makeWordId(1, dictionaryId_);
  *count = header_.entryCount;
  return kResultSuccess;
}

// Nothing to write counts as success. modified_ is cleared only after flushFile succeeds, so a
// failed flush is tried again by the next call.
EngineResult CompressedDictionary::flush() {
  if (loaded_ == 0 || file_ == nullptr || modified_ == 0) return kResultSuccess;
  const EngineResult result =
      fileAdapter_.flushFile(file_, static_cast<int32_t>(scramblingScheme_));
  if (result == kResultSuccess) modified_ = 0;
  return result;
}

// A character without a map entry maps to itself, and a null out is accepted as a request with
// nothing to answer.
EngineResult CompressedDictionary::mapCharacter(char16_t character, char16_t* out) {
  if (out == nullptr) return kResultSuccess;
  const CharacterMapEntry* entry = findMapEntry(character);
  *out = entry != nullptr ? entry->base : character;
  return kResultSuccess;
}

// Entries whose base character has no key in the map keep the keyIndex they had, and without a key
// map nothing changes; both still count as success.
EngineResult CompressedDictionary::assignCharacterMapKeys() {
  uint32_t count = 0;
  CharacterMapEntry* entries = characterMapEntries(&count);
  for (uint32_t i = 0; keyMap_ != nullptr && i < count; ++i) {
    uint8_t key = 0;
    if (keyMap_->findKeyOfCode(entries[i].base, &key) != 0) entries[i].keyIndex = key;
  }
  return kResultSuccess;
}

uint16_t CompressedDictionary::findSpecialCharacter(char16_t character, uint16_t* row) {
  uint16_t count = 0;
  return findAlternatives(character, &count, row) != 0 ? count : 0;
}

// Bisects lo to hi, both inclusive, in the table chosen by mode. Returns 1 with the index in
// *position, or 0 with *position untouched. The loop probes once before it compares the bounds, so
// an empty table must be excluded beforehand. kSearchEntryText works on the current sub-block and
// needs loadSubBlock first.
uint8_t CompressedDictionary::binarySearch(int32_t lo, int32_t hi, uint32_t mode,
                                           const char16_t* text, uint64_t length,
                                           uint32_t entryIndex, uint32_t* position,
                                           uint32_t block) {
  // Tells where the target lies relative to mid: negative for below, positive for above, 0 for a
  // hit. compareEntryText orders the entry against the text, the opposite direction, hence the
  // minus sign.
  const auto probe = [&](int32_t mid) -> int {
    switch (mode) {
      case kSearchEntryText:
        return -compareEntryText(currentEntry(static_cast<uint32_t>(mid)).text, text, length);
      case kSearchBlockByCharacter:
        return static_cast<int>(text[0]) - static_cast<int>(blockIndex_[mid].unit);
      case kSearchSubBlockByCharacter:
        // Reads text[1], so this mode needs a text of at least two units.
        return static_cast<int>(text[1]) - static_cast<int>(subBlocks(block)[mid].unit);
      case kSearchBlockByEntry: {
        if (entryIndex < blockIndex_[mid].first) return -1;
        const bool last = mid + 1 >= static_cast<int32_t>(header_.blockCount);
        // An entry belongs to the last block that does not start after it. With blocks starting at
        // 1, 10 and 25, entry 12 hits the second, being at least 10 and below 25. The last block
        // has no upper bound here, so an index that is too large lands in it.
        return last || entryIndex < blockIndex_[mid + 1].first ? 0 : 1;
      }
      default: {
        const DictionaryIndexEntry* table = subBlocks(block);
        if (entryIndex < table[mid].second) return -1;
        const bool last = mid + 1 >= static_cast<int32_t>(blockHeaders_[block].subBlockCount);
        return last || entryIndex < table[mid + 1].second ? 0 : 1;
      }
    }
  };
  do {
    const int32_t mid = (lo + hi) / 2;
    const int order = probe(mid);
    if (order == 0) {
      *position = static_cast<uint32_t>(mid);
      return 1;
    }
    if (order < 0) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  } while (hi >= lo);
  return 0;
}

// Needs two readable units in text: the first picks the block, the second the sub-block inside it.
// *block may already be set when the result is kResultNotFound.
EngineResult CompressedDictionary::findSubBlockOfText(const char16_t* text, uint32_t* block,
                                                      uint32_t* subBlock) {
  if (loaded_ == 0) return kResultNotInitialised;
  if (text == nullptr || block == nullptr || subBlock == nullptr) return kResultBadArgument;
  if (binarySearch(0, header_.blockCount - 1, kSearchBlockByCharacter, text, 1, 0, block, 0) == 0 ||
      subBlockCount(*block) == 0 ||
      binarySearch(0, subBlockCount(*block) - 1, kSearchSubBlockByCharacter, text, 2, 0, subBlock,
                   *block) == 0) {
    return kResultNotFound;
  }
  return kResultSuccess;
}

// Turns an entry index into its block and sub-block through the index tables alone. ownWord marks
// the one-unit word that stands before the first sub-block; *subBlock is then 0 and must not be
// used to load anything.
bool CompressedDictionary::findEntry(uint32_t entryIndex, uint32_t* block, uint32_t* subBlock,
                                     bool* ownWord) {
  if (binarySearch(0, header_.blockCount - 1, kSearchBlockByEntry, nullptr, 0, entryIndex, block,
                   0) == 0) {
    return false;
  }
  *subBlock = 0;
  const uint16_t count = blockHeaders_[*block].subBlockCount;
  if (count == 0) {
    *ownWord = true;
    return true;
  }
  const DictionaryIndexEntry* table = subBlocks(*block);
  // With a block starting at entry 10 and its first sub-block at 11, both indexes skip the search
  // and keep sub-block 0. Entry 10 is then the block's own word, and 11 the first entry of the
  // sub-block.
  if (entryIndex > table[0].second && binarySearch(0, count - 1, kSearchSubBlockByEntry, nullptr, 0,
                                                   entryIndex, subBlock, *block) == 0) {
    return false;
  }
  *ownWord = entryIndex < table[*subBlock].second;
  return true;
}

EngineResult CompressedDictionary::checkWordId(WordId id) const {
  if (loaded_ == 0) return kResultNotInitialised;
  if (!wordIdInSlot(id, dictionaryId_)) return 2;
  const uint32_t index = wordIdIndex(id);
  const uint32_t first = blockIndex_[0].first;
  // The lower bound is tested first because the subtraction is unsigned and would wrap. With first
  // 1 and 100 entries, indexes 1 to 100 pass and 101 fails.
  if (index < first || index - first >= header_.entryCount) return kResultBadArgument;
  return kResultSuccess;
}

EngineResult CompressedDictionary::locateEntry(WordId id, uint32_t* block, uint32_t* subBlock) {
  if (block == nullptr || subBlock == nullptr) return kResultBadArgument;
  const EngineResult result = checkWordId(id);
  if (result != kResultSuccess) return result;
  bool ownWord = false;
  return findEntry(wordIdIndex(id), block, subBlock, &ownWord) ? kResultSuccess : kResultNotFound;
}

// position counts within the current sub-block, so loadSubBlock for the right one must come
// before.
EngineResult CompressedDictionary::copyEntry(uint32_t position, char16_t* text,
                                             uint8_t* attribute) const {
  if (position >= currentEntryCount()) return kResultNotFound;
  const DecodedEntry& entry = currentEntry(position);
  copyEntryText(entry.text, text, kWordBufferUnits);
  if (attribute != nullptr) *attribute = entry.attribute;
  return kResultSuccess;
}

// Returns the group of kRecentWordWays slots in which this WordId may be kept, or nullptr when
// there is no cache. Only Korean dictionaries have one. It is allocated at the first request and
// zero-filled, so that getWord can compare the lastUse of slots not yet written.
CompressedDictionary::RecentWord* CompressedDictionary::recentWordSet(WordId id) {
  if (!isKorean()) return nullptr;
  if (!recentWords_) {
    recentWords_.reset(new (kEngineAlloc) RecentWord[kRecentWordSets * kRecentWordWays]());
  }
  // Without the memory for them no word is kept, and every one is read from its sub-block.
  if (!recentWords_) return nullptr;
  // Fibonacci hashing: the high bits of the product spread neighbouring WordIds over the sets.
  constexpr int kSetBits = std::countr_zero(kRecentWordSets);
  // countr_zero yields the logarithm only for a power of two, so kRecentWordSets must stay one.
  // With 64 sets, for instance, the top 6 bits would select the set.
  const uint32_t set = static_cast<uint32_t>(id * 2654435761u) >> (32 - kSetBits);
  return &recentWords_[set * kRecentWordWays];
}

// Answers from three places in turn: the recent words, the block table for a one-unit word, and
// the decoded sub-block. The id is checked before the cache is searched. On failure text is left
// as it was.
EngineResult CompressedDictionary::getWord(WordId id, char16_t text[255], uint8_t* attribute) {
  EngineResult result = checkWordId(id);
  if (result != kResultSuccess) return result;
  if (text == nullptr) return kResultBadArgument;
  RecentWord* const set = recentWordSet(id);
  RecentWord* oldest = set;
  for (uint32_t way = 0; set != nullptr && way < kRecentWordWays; ++way) {
    if (set[way].id == id) {
      set[way].lastUse = ++recentWordClock_;
      copyEntryText(set[way].text, text, kRecentWordUnits);
      if (attribute != nullptr) *attribute = set[way].attribute;
      return kResultSuccess;
    }
    // Tracks the slot with the smallest lastUse as the one to overwrite; on a tie the earlier slot
    // stays chosen.
    if (set[way].lastUse < oldest->lastUse) oldest = &set[way];
  }
  const uint32_t index = wordIdIndex(id);
  uint32_t block = 0;
  uint32_t subBlock = 0;
  bool ownWord = false;
  if (!findEntry(index, &block, &subBlock, &ownWord)) return kResultNotFound;
  if (ownWord) {
    text[0] = blockIndex_[block].unit;
    text[1] = 0;
    if (attribute != nullptr) *attribute = blockHeaders_[block].attribute;
    return kResultSuccess;
  }
  // Has to be asked before loadSubBlock, which makes the sub-block current and so changes the
  // answer. Only a word whose sub-block had to be decoded goes into the cache.
  const bool decodes = findSlot(block, subBlock, nullptr) == 0;
  result = loadSubBlock(block, subBlock);
  if (result != kResultSuccess) return result;
  const uint32_t position = index - subBlocks(block)[subBlock].second;
  // The length must be below kRecentWordUnits to leave room for the NUL. A longer word is still
  // returned but not kept.
  if (set != nullptr && decodes && position < currentEntryCount() &&
      entryTextLength(currentEntry(position).text) < kRecentWordUnits) {
    *oldest = {id, currentEntry(position).attribute, ++recentWordClock_, {}};
    copyEntryText(currentEntry(position).text, oldest->text, kRecentWordUnits);
  }
  return copyEntry(position, text, attribute);
}

// The entry is copied into a word buffer first: composing never lengthens a text, so the composed
// word fits the caller's 255 units whatever the stored length.
EngineResult CompressedDictionary::getComposedWord(WordId id, char16_t text[255],
                                                   uint8_t* attribute) {
  // The id is judged before the missing buffer, so a wrong id gives the same result as in getWord.
  if (text == nullptr) {
    const EngineResult result = checkWordId(id);
    return result != kResultSuccess ? result : kResultBadArgument;
  }
  char16_t jamo[kWordBufferUnits];
  uint8_t stored = 0;
  const EngineResult result = getWord(id, jamo, &stored);
  if (result != kResultSuccess) return result;
  char16_t composed[kWordBufferUnits];
  if (hangulComposeJamo(jamo, composed) == kResultSuccess) {
    copyEntryText(composed, text, kWordBufferUnits);
  }
  if (attribute != nullptr) *attribute = stored;
  return kResultSuccess;
}

// The length decides how the entry is found: one unit by the block table, two by the first entry
// of the sub-block, more by bisection in the decoded sub-block. Korean texts are split into jamo
// first, and then the split length counts.
EngineResult CompressedDictionary::lookupWord(const char16_t* text, uint64_t length, WordId* out) {
  if (loaded_ == 0) return kResultNotInitialised;
  if (text == nullptr || length == 0 || out == nullptr) return kResultBadArgument;
  char16_t decomposed[kKoreanDecomposeUnits];
  if (isKorean()) {
    // The decomposition needs a terminated text and five units per syllable.
    if (length > kKoreanMaxLookupUnits) return kResultNotFound;
    char16_t source[kKoreanMaxLookupUnits + 1];
    std::memcpy(source, text, length * sizeof(char16_t));
    source[length] = 0;
    // A NUL inside the given length would end the text early and let a shorter word match, so such
    // a text is reported as not found.
    if (entryTextLength(source) != length) return kResultNotFound;
    // If the split fails, the text is looked up as it was given.
    if (hangulDecomposeSyllables(source, decomposed) == kResultSuccess) {
      text = decomposed;
      length = entryTextLength(decomposed);
    }
  }
  if (length > kMaxLookupUnits) return kResultNotFound;
  uint32_t block = 0;
  if (binarySearch(0, header_.blockCount - 1, kSearchBlockByCharacter, text, length, 0, &block,
                   0) == 0) {
    return kResultNotFound;
  }
  uint32_t entryIndex = 0;
  if (length == 1) {
    // The block's unit also heads longer words; it is a word by itself only when the attribute
    // says so.
    if ((blockHeaders_[block].attribute & kWordValidWord) == 0) return kResultNotFound;
    entryIndex = blockIndex_[block].first;
  } else {
    const uint16_t count = blockHeaders_[block].subBlockCount;
    uint32_t subBlock = 0;
    if (count == 0 || binarySearch(0, count - 1, kSearchSubBlockByCharacter, text, length, 0,
                                   &subBlock, block) == 0) {
      return kResultNotFound;
    }
    const EngineResult result = loadSubBlock(block, subBlock);
    if (result != kResultSuccess) return result;
    uint32_t position = 0;
    // The entries are sorted and share their first two units, so a word of just those two can only
    // be entry 0.
    if (length == 2) {
      if (compareEntryText(currentEntry(0).text, text, length) != 0) return kResultNotFound;
    } else if (binarySearch(0, static_cast<int32_t>(currentEntryCount()) - 1, kSearchEntryText,
                            text, length, 0, &position, block) == 0) {
      return kResultNotFound;
    }
    // second is the index of the sub-block's first entry: 40 with position 3 gives entry 43.
    entryIndex = subBlocks(block)[subBlock].second + position;
  }
  *out = makeWordId(entryIndex, dictionaryId_);
  return kResultSuccess;
}

EngineResult CompressedDictionary::findWord(const char16_t* text, WordId* out) {
  if (text == nullptr || text[0] == 0) return kResultBadArgument;
  return lookupWord(text, entryTextLength(text), out);
}

// Dictionaries with Turkic casing try the spelling variants, others only the text as given.
EngineResult CompressedDictionary::findWordText(const char16_t* text, WordId* out) {
  if (text == nullptr) return kResultBadArgument;
  const uint64_t length = entryTextLength(text);
  return usesTurkicCasing() != 0 ? lookupWordWithVariants(text, length, out)
                                 : lookupWord(text, length, out);
}

// The first variant that is a word wins, so the order from collectSpellingVariants decides. A
// variant whose lookup fails for another reason is passed over like a missing one.
EngineResult CompressedDictionary::lookupWordWithVariants(const char16_t* text, uint64_t length,
                                                          WordId* out) {
  if (usesTurkicCasing() == 0) return lookupWord(text, length, out);
  if (text == nullptr || length == 0) return kResultBadArgument;
  std::vector<SpellingVariant> variants;
  uint8_t fullPrefix = 0;
  const EngineResult result = collectSpellingVariants(text, length, &variants, &fullPrefix);
  if (result != kResultSuccess) return result;
  for (const SpellingVariant& variant : variants) {
    if (lookupWord(variant.text, variant.length, out) == kResultSuccess) return kResultSuccess;
  }
  return kResultNotFound;
}

// First half of a cursor read: finds the place, the length and the block's attribute without
// decoding. A one-unit word is complete afterwards. For others readCursorWord must follow to fetch
// the text and the entry's own attribute.
EngineResult CompressedDictionary::seekWord(WordId id, WordCursor* cursor) {
  if (loaded_ == 0) return kResultNotInitialised;
  if (cursor == nullptr || cursor->text == nullptr) return kResultBadArgument;
  if (!wordIdInSlot(id, dictionaryId_)) return 2;
  cursor->entryIndex = wordIdIndex(id);
  // Indexes run from 1 to entryCount, so an equal index is still valid.
  if (cursor->entryIndex > header_.entryCount) return kResultNotFound;
  cursor->block = 0;
  cursor->subBlock = 0;
  if (header_.blockCount == 0) return kResultNotFound;
  bool ownWord = false;
  if (!findEntry(cursor->entryIndex, &cursor->block, &cursor->subBlock, &ownWord)) {
    return kResultNotFound;
  }
  const uint32_t block = cursor->block;
  cursor->attribute = blockHeaders_[block].attribute;
  if (ownWord) {
    cursor->text[0] = blockIndex_[block].unit;
    cursor->text[1] = 0;
    cursor->length = 1;
    return kResultSuccess;
  }
  const uint32_t length = subBlockWordLength(block, cursor->subBlock, cursor->entryIndex);
  if (length == 0) return kResultNotFound;
  cursor->length = length;
  cursor->text[0] = 0;
  return kResultSuccess;
}

// Relies on the entryIndex, block and subBlock that seekWord left in the cursor. length is not
// touched and keeps the value from seekWord.
EngineResult CompressedDictionary::readCursorWord(WordCursor* cursor) {
  if (loaded_ == 0) return kResultNotInitialised;
  if (cursor == nullptr || cursor->text == nullptr) return kResultBadArgument;
  // The block's own word is complete after seekWord.
  if (subBlockCount(cursor->block) == 0) return kResultSuccess;
  if (cursor->subBlock >= subBlockCount(cursor->block)) return kResultNotFound;
  const uint32_t first = subBlocks(cursor->block)[cursor->subBlock].second;
  // An index before the sub-block's first entry is the block's own word, whose text is already in
  // place.
  if (cursor->entryIndex < first) return kResultSuccess;
  const EngineResult result = loadSubBlock(cursor->block, cursor->subBlock);
  if (result != kResultSuccess) return result;
  return copyEntry(cursor->entryIndex - first, cursor->text, &cursor->attribute);
}

// A word of two or more units counts as it is; a single unit must be a letter or digit, so a lone
// punctuation mark gives 0. A word that cannot be read gives 0 too.
uint8_t CompressedDictionary::isMeaningfulWord(WordId id) {
  char16_t text[kWordBufferUnits];
  uint8_t attribute = 0;
  if (getWord(id, text, &attribute) != kResultSuccess) return 0;
  return text[0] != 0 && (text[1] != 0 || unicodeIsLetterOrDigit(text[0])) ? 1 : 0;
}

// The order of the tests matters: a one-unit text is accepted before id and active_ are looked at.
// For longer texts an inactive dictionary refuses unless force is exactly 1.
EngineResult CompressedDictionary::checkWordAccess(const char16_t* text, uint64_t length, WordId id,
                                                   uint8_t, uint8_t force) {
  if (loaded_ == 0) return kResultNotInitialised;
  if (text == nullptr || length == 0) return kResultBadArgument;
  if (length == 1) return kResultSuccess;
  if (length >= kWordBufferUnits) return kResultNotFound;
  if (!wordIdInSlot(id, dictionaryId_)) return 2;
  return active_ != 0 || force == 1 ? kResultSuccess : kResultRefused;
}

// The case of the first unit does not change the answer, so it is not computed.
EngineResult CompressedDictionary::checkWordAccessCased(const char16_t* text, uint64_t length,
                                                        WordId id, uint8_t force) {
  return checkWordAccess(text, length, id, 0, force);
}

// The length in units, or 0 when the id is invalid or the entry cannot be located.
uint32_t CompressedDictionary::entryLength(WordId id) {
  if (checkWordId(id) != kResultSuccess) return 0;
  uint32_t block = 0;
  uint32_t subBlock = 0;
  bool ownWord = false;
  if (!findEntry(wordIdIndex(id), &block, &subBlock, &ownWord)) return 0;
  if (ownWord) return 1;
  return subBlockWordLength(block, subBlock, wordIdIndex(id));
}

// Reads a word's length from the image without decoding the sub-block. One length byte per word
// follows the prefix and counts only the units after the shared first two. entryIndex must not lie
// before the sub-block's first entry.
uint32_t CompressedDictionary::subBlockWordLength(uint32_t block, uint32_t subBlock,
                                                  uint32_t entryIndex) const {
  uint8_t attribute = 0;
  uint32_t words = 0;
  if (!readSubBlockPrefix(block, subBlock, &attribute, &words)) return 0;
  const DictionaryIndexEntry& record = subBlocks(block)[subBlock];
  uint32_t position = entryIndex - record.second;
  // When the two shared units are a word themselves, that word is position 0 and has no length
  // byte. In such a sub-block starting at 40, entry 42 is position 2 and reads byte 1; a suffix of
  // 3 gives 5 units.
  if ((attribute & kWordValidWord) != 0) {
    if (position == 0) return 2;
    --position;
  }
  if (words == 0 || position >= words) return 0;
  uint8_t suffix = 0;
  readImage(record.first + kSubBlockPrefix + position, 1, &suffix);
  return 2 + uint32_t{suffix};
}
