// The record operations: lifetime, lookups, prefix matching, merging and the packed codes.
#include "input/LocaleRecord.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "UnicodeCase.h"
#include "UnicodeText.h"
#include "input/LocaleTables.h"

namespace {

bool characterBefore(const LocaleCharacterEntry& a, const LocaleCharacterEntry& b) {
  return a.character < b.character;
}

// Must order strings exactly as the comparison in findStringIn does; if the two differed, the
// binary search would miss strings that are in the table.
bool stringBefore(const LocaleStringItem& a, const LocaleStringItem& b) {
  return unicodeCompareIgnoreCase(a.text, b.text) < 0;
}

// The entry of character among the first count entries of the table, or null.
LocaleCharacterEntry* findCharacterIn(LocaleCharacterEntry* items, uint64_t count,
                                      char16_t character) {
  if (items == nullptr) return nullptr;
  LocaleCharacterEntry* end = items + count;
  LocaleCharacterEntry* found = std::lower_bound(
      items, end, character,
      [](const LocaleCharacterEntry& entry, char16_t c) { return entry.character < c; });
  // lower_bound stops at the first entry not below character, which can be the end or a larger
  // character, so both cases are ruled out here.
  return found != end && found->character == character ? found : nullptr;
}

LocaleStringItem* findStringIn(LocaleStringItem* items, uint64_t count, const char16_t* text) {
  if (items == nullptr || text == nullptr) return nullptr;
  LocaleStringItem* end = items + count;
  LocaleStringItem* found =
      std::lower_bound(items, end, text, [](const LocaleStringItem& item, const char16_t* t) {
        return unicodeCompareIgnoreCase(item.text, t) < 0;
      });
  return found != end && unicodeCompareIgnoreCase(found->text, text) == 0 ? found : nullptr;
}

// unicodeCompareIgnoreCase of the first count units of a (or fewer, up to a NUL) and the
// NUL-terminated b, without copying a into a terminated buffer.
int comparePrefixIgnoreCase(const char16_t* a, size_t count, const char16_t* b) {
  for (size_t i = 0;; ++i) {
    // The index is checked before a is read, so the end of the prefix acts as a NUL and no unit
    // past it is touched.
    const char16_t ca = i < count ? a[i] : u'\0';
    const char16_t cb = b[i];
    // The side that ends first sorts first: "ab" against "abc" gives 0 - 99, and two sides that
    // end together give 0. Returning here also keeps b from being read past its NUL.
    if (ca == 0 || cb == 0) return static_cast<int>(ca) - static_cast<int>(cb);
    const int difference = unicodeCompareCharIgnoreCase(ca, cb);
    if (difference != 0) return difference;
  }
}

// Merges one table into another of the same kind: entries that target already has (among its
// entries before this merge) are combined into it, the others appended, and the table sorted
// when anything was appended.
template <typename Item, typename Find, typename Combine, typename Before>
EngineResult mergeTable(Item*& items, uint64_t& count, uint64_t& capacity, const Item* source,
                        uint64_t sourceCount, Find find, Combine combine, Before before) {
  if (sourceCount == 0 || source == nullptr) return kResultSuccess;
  // An empty target takes the source as it stands, recordCount included and without a sort, so the
  // source must already be in order.
  if (count == 0) {
    if (!localeReserve(items, capacity, sourceCount)) return kResultOutOfMemory;
    std::memcpy(items, source, sourceCount * sizeof(Item));
    count = sourceCount;
    return kResultSuccess;
  }
  // Appended entries form an unsorted tail, so both loops search only the sorted part that was
  // there before the merge.
  const uint64_t before_merge = count;
  uint64_t missing = 0;
  for (uint64_t i = 0; i < sourceCount; ++i) {
    if (find(items, before_merge, source[i]) == nullptr) ++missing;
  }
  // Growing comes after the count and before the second loop: no entry has changed yet if it
  // fails, and the pointers that find returns below stay valid while entries are appended.
  if (!localeReserve(items, capacity, count + missing)) return kResultOutOfMemory;
  // With target {a, c} and source {b, c}, missing is 1: b goes to index 2 with recordCount 1, c
  // rises from recordCount 1 to 2, and the sort gives {a, b, c}.
  for (uint64_t i = 0; i < sourceCount; ++i) {
    Item* present = find(items, before_merge, source[i]);
    if (present != nullptr) {
      combine(*present, source[i]);
      ++present->recordCount;
    } else {
      items[count] = source[i];
      items[count].recordCount = 1;
      ++count;
    }
  }
  if (count != before_merge) std::sort(items, items + count, before);
  return kResultSuccess;
}

}  // namespace

EngineResult localeRecordInit(LocaleRecord* record) {
  if (record == nullptr) return kResultBadArgument;
  std::memset(record, 0, sizeof *record);
  record->version = kLocaleCurrentVersion;
  return kResultSuccess;
}

// The texts are freed before the array that points to them, and are left alone in a merged record
// because its sources own them. The closing localeRecordInit also sets merged back to 0, so a
// caller that goes on using the record as a merged one has to set the flag again.
EngineResult localeRecordFree(LocaleRecord* record) {
  if (record == nullptr) return kResultBadArgument;
  if (record->stringTable.items != nullptr && record->merged == 0) {
    for (uint64_t i = 0; i < record->stringTable.count; ++i) {
      std::free(record->stringTable.items[i].text);
    }
  }
  std::free(record->stringTable.items);
  std::free(record->characterTable.items);
  localeFreeRuleGroups(&record->ruleGroups);
  localeFreeTextPairs(&record->textPairs);
  localeFreeCodePairs(&record->codePairs);
  return localeRecordInit(record);
}

EngineResult localeRecordMerge(LocaleRecord* target, const LocaleRecord* source) {
  if (target == nullptr || source == nullptr) return kResultBadArgument;
  // Set before any text pointer is copied in, so that freeing the target, even after a merge that
  // failed halfway, leaves the shared texts to their owners.
  target->merged = 1;
  LocaleCharacterTable& characters = target->characterTable;
  EngineResult result = mergeTable(
      characters.items, characters.count, characters.capacity, source->characterTable.items,
      source->characterTable.count,
      [](LocaleCharacterEntry* items, uint64_t count, const LocaleCharacterEntry& entry) {
        return findCharacterIn(items, count, entry.character);
      },
      [](LocaleCharacterEntry& into, const LocaleCharacterEntry& from) {
        // Only the property bits are combined; secondValue stays that of the entry already in the
        // target.
        into.properties |= from.properties;
      },
      characterBefore);
  if (result == kResultSuccess) {
    LocaleStringTable& strings = target->stringTable;
    result = mergeTable(
        strings.items, strings.count, strings.capacity, source->stringTable.items,
        source->stringTable.count,
        [](LocaleStringItem* items, uint64_t count, const LocaleStringItem& item) {
          return findStringIn(items, count, item.text);
        },
        [](LocaleStringItem&, const LocaleStringItem&) {}, stringBefore);
  }
  // Merging "eng" into an empty record gives "eng"; merging "fra" into that gives "mis" with
  // region 0, and later merges keep it so.
  if (target->language == 0 && target->region == 0) {
    target->language = source->language;
    target->region = source->region;
  } else {
    target->language = kLocaleLanguageMis;
    target->region = 0;
  }
  return result;
}

const LocaleCharacterEntry* localeRecordFindCharacter(const LocaleRecord* record,
                                                      char16_t character) {
  if (record == nullptr) return nullptr;
  return findCharacterIn(record->characterTable.items, record->characterTable.count, character);
}

const LocaleStringItem* localeRecordFindString(const LocaleRecord* record, const char16_t* text) {
  if (record == nullptr) return nullptr;
  return findStringIn(record->stringTable.items, record->stringTable.count, text);
}

EngineResult localeMatchPrefixes(const LocaleStringTable* table, const char16_t* text, size_t count,
                                 int32_t* lengths, size_t capacity) {
  if (lengths == nullptr || capacity == 0) return kResultBadArgument;
  // Written first, so that every early return below leaves an empty, terminated list.
  lengths[0] = -1;
  if (table == nullptr || table->items == nullptr || table->count == 0 || text == nullptr ||
      count == 0) {
    return kResultSuccess;
  }
  const LocaleStringItem* items = table->items;
  const uint64_t itemCount = table->count;
  const char16_t first = text[0];
  // Looks at the first unit only. Strings that share it lie together in the sorted table, so index
  // lands on the start of their group and from there only moves forward.
  uint64_t index = static_cast<uint64_t>(
      std::lower_bound(items, items + itemCount, first,
                       [](const LocaleStringItem& item, char16_t c) {
                         return unicodeCompareCharIgnoreCase(item.text[0], c) < 0;
                       }) -
      items);
  if (index == itemCount || unicodeCompareCharIgnoreCase(items[index].text[0], first) != 0) {
    return kResultSuccess;
  }
  // The last slot is kept for the terminating -1.
  size_t found = 0;
  bool stopped = false;
  // Each k tries the prefix of k units, and index carries over between them, so the table is
  // walked once. For the text "abc" and the strings "a", "ab", "b", k = 1 matches "a" and k = 2
  // matches "ab", which gives 1, 2, -1. The whole word, k = count, is not tried.
  for (size_t k = 1; k < count && !stopped && found + 1 < capacity; ++k) {
    while (true) {
      if (index == itemCount) {
        stopped = true;
        break;
      }
      const int difference = comparePrefixIgnoreCase(text, k, items[index].text);
      if (difference == 0) {
        lengths[found++] = static_cast<int32_t>(k);
        ++index;
        break;
      }
      // The prefix sorts before the item. Prefix "a" keeps the item "ab" waiting for k = 2, while
      // prefix "ab" before the item "ac" ends the search, as 2 units are not more than k.
      if (difference < 0) {
        // Items that sort after a prefix and are no longer than it cannot begin with a longer
        // prefix of the same word.
        if (items[index].length <= k) stopped = true;
        break;
      }
      // The item sorts before this prefix, and longer prefixes of the word sort later still, so it
      // can be passed over for good.
      ++index;
    }
  }
  lengths[found] = -1;
  return kResultSuccess;
}

EngineResult localeRecordMatchPrefixes(const LocaleRecord* record, const char16_t* text,
                                       size_t count, int32_t* lengths, size_t capacity) {
  if (record == nullptr) {
    // The list is terminated even on this failure, so a caller that reads lengths without checking
    // the result finds it empty.
    if (lengths != nullptr && capacity > 0) lengths[0] = -1;
    return kResultBadArgument;
  }
  return localeMatchPrefixes(&record->stringTable, text, count, lengths, capacity);
}

// The first letter takes the lowest byte: "eng" and "ENG" both give 0x00676E65, and "us" gives
// 0x7375. The limit of 4 keeps the shift within the 32 bits of the value.
EngineResult localePackLetters(const char16_t* letters, size_t count, uint32_t* packed) {
  if (packed == nullptr || count > 4) return kResultBadArgument;
  uint32_t value = 0;
  if (letters != nullptr) {
    for (size_t i = 0; i < count; ++i) {
      value |= static_cast<uint32_t>(unicodeToLowerChar(letters[i]) & 0xFF) << (8 * i);
    }
  }
  *packed = value;
  return kResultSuccess;
}

// Bytes that hold no letter come out as 0: unpacking 0x00676E65 with count 4 writes e, n, g and a
// 0 that can serve as terminator.
EngineResult localeUnpackLetters(uint32_t packed, char16_t* letters, size_t count) {
  if (letters == nullptr || count > 4) return kResultBadArgument;
  for (size_t i = 0; i < count; ++i) letters[i] = static_cast<char16_t>((packed >> (8 * i)) & 0xFF);
  return kResultSuccess;
}

// Length 0 clears the language, since packing no letters gives 0. A null tag with length 3 also
// gives 0 and succeeds, unlike in localeParseLanguageTag.
EngineResult localeRecordSetLanguage(LocaleRecord* record, const char16_t* tag, size_t length) {
  if (record == nullptr || (length != 0 && length != 3)) return kResultBadArgument;
  return localePackLetters(tag, length, &record->language);
}

EngineResult localeRecordSetRegion(LocaleRecord* record, const char16_t* tag, size_t length) {
  if (record == nullptr || (length != 0 && length != 2)) return kResultBadArgument;
  return localePackLetters(tag, length, &record->region);
}

EngineResult localeParseLanguageTag(const char16_t* tag, size_t length, uint32_t* language,
                                    uint32_t* region) {
  if (language == nullptr || region == nullptr) return kResultBadArgument;
  // Tested before tag is, so a null tag of length 0 is accepted and means no language and no
  // region.
  if (length == 0) {
    *language = 0;
    *region = 0;
    return kResultSuccess;
  }
  if (tag == nullptr || (length != 3 && length != 5)) return kResultBadArgument;
  uint32_t packedLanguage = 0;
  uint32_t packedRegion = 0;
  // The results can be ignored: counts of 3 and 2 with a non-null destination do not fail. For
  // "engus" the language comes from units 0 to 2 and the region from units 3 and 4.
  localePackLetters(tag, 3, &packedLanguage);
  if (length == 5) localePackLetters(tag + 3, 2, &packedRegion);
  *language = packedLanguage;
  *region = packedRegion;
  return kResultSuccess;
}
