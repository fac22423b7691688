// UserDictionary: the searches that complete what the user is typing: by prefix (with spelling
// variants and two Korean fall-backs), by typed keys through the key index, and error-tolerant
// by the edit-distance matrix.
//
// A search shows a word only when its navigation bit agrees with navigationMode, and, unless
// readings are wanted, only words without a CJK reading; with readings wanted only words with
// one count, whatever their navigation bit.
//
// The correction search remembers per word set the last input it matched and marks the words it
// found, so that a following search re-examines only those and the words that begin with the
// new input, where that answers as a search without it (UserDictionaryCorrection.cpp).
#include <algorithm>

#include "Hangul.h"
#include "engine/base/RecordList.h"
#include "engine/dictionary/UserDictionary.h"
#include "input/KeyMapIndex.h"
#include "input/KeyedToken.h"
#include "zomsystem/zomstrings.h"
#include "zomsystem/zomstrings_case.h"

namespace {

constexpr int32_t kCompareLanguage = 1;
// Either character, as the last typed unit, makes findWordsByPrefix try findByTrailingStroke
// before the consonant query.
constexpr char16_t kStrokeVowel = 0x318D;
constexpr char16_t kDoubleStrokeVowel = 0x2025;

// Only the sign and zero of the result are used. The binary search and the prefix test in
// collectPrefixMatches both rely on it, so the word vectors must be sorted in the order this
// comparison gives.
int compareNoCase(const char16_t* a, const char16_t* b, uint64_t n) {
  int32_t difference = 0;
  ZOMStrings_CompareNoCaseN16(a, b, n, kCompareLanguage, &difference);
  return difference;
}

// Sorts the whole list, including ids that were in it before the search, and keeps duplicates.
void sortIds(std::vector<uint32_t>* list) { std::sort(list->begin(), list->end()); }

WordId userWordId(const UserWordEntry* entry) {
  return makeWordId(static_cast<uint32_t>(entry->id), kDictionaryUser);
}

}  // namespace

// Both sides are reduced to a bool first, so a navigationMode_ of any non-zero value agrees with a
// set bit.
bool UserDictionary::showsNavigation(uint32_t id) const {
  return ((id & kUserWordNavigation) != 0) == (navigationMode_ != 0);
}

bool UserDictionary::passesReadingRule(const UserWordEntry* entry, uint8_t readingsWanted) const {
  if (readingsWanted != 0) return entry->readingIndex != -1;
  return entry->readingIndex == -1 && showsNavigation(static_cast<uint32_t>(entry->id));
}

// Finds the words that begin with the text by binary search and walks the run they form. For "car"
// among "cap", "car", "carbon", "cat" the search stops at "car", the walk takes in "carbon" and
// ends at "cat". Success means that such words exist, even if the filters below let none of them
// into the list.
EngineResult UserDictionary::collectPrefixMatches(const char16_t* text, uint64_t length,
                                                  std::vector<uint32_t>* list,
                                                  const PrefixOptions& options,
                                                  const UserWordVector& words) {
  // The flag picks the result for empty text. The callers accept kResultNotFound and carry on, but
  // turn kResultNotInitialised into kResultFalse, so a flag of 0 makes empty text a failure.
  if (length == 0) return options.emptyTextFlag == 0 ? kResultNotInitialised : kResultNotFound;
  // Only the first length units are compared, so a longer word that begins with the text counts as
  // equal to it and the search lands on the first word of the run.
  const auto first = std::lower_bound(words.begin(), words.end(), text,
                                      [length](const UserWordEntry* e, const char16_t* t) {
                                        return compareNoCase(e->text, t, length) < 0;
                                      });
  if (first == words.end() || compareNoCase((*first)->text, text, length) != 0) {
    return kResultNotFound;
  }
  for (auto it = first; it != words.end() && compareNoCase((*it)->text, text, length) == 0; ++it) {
    const UserWordEntry* entry = *it;
    // A word equal to the text sorts ahead of its longer continuations, so only the first word of
    // the run is tested. This comes before the reading rule, so exactFlag can be set by a word
    // that the rule would hide.
    if (it == first && static_cast<uint64_t>(entry->length) == length) {
      // Mixed-case words count as cased too, because kUserWordMixedCase contains the
      // kUserWordInitialCap bit.
      const bool cased = (entry->flags & (kUserWordInitialCap | kUserWordNoLower)) != 0;
      // With exactVariant 0, a lower-case word the user has already typed in full is reported
      // through exactFlag and left out of the list. A cased one stays: for "paris" a stored
      // "Paris" still offers its capital. exactFlag is only ever set to 1 here, so the caller has
      // to clear it beforehand.
      if (options.exactVariant != 0) {
        if (!cased && options.exactFlag != nullptr) *options.exactFlag = 1;
      } else if (!cased) {
        if (options.exactFlag != nullptr) *options.exactFlag = 1;
        continue;
      }
    }
    if (!passesReadingRule(entry, options.readingsWanted)) continue;
    if (!appendRecord(list, userWordId(entry))) return kResultOutOfMemory;
  }
  // The walk yields ids in text order; this puts them in ascending id order.
  sortIds(list);
  return kResultSuccess;
}

// Runs the prefix search once for each spelling variant and word set that the variant's matchFlags
// name.
EngineResult UserDictionary::findWithAlternatives(const char16_t* text, uint64_t length,
                                                  std::vector<uint32_t>* list,
                                                  const PrefixOptions& options) {
  std::vector<SpellingVariant> variants;
  uint8_t fullPrefix = 0;
  const EngineResult collected = collectSpellingVariants(text, length, &variants, &fullPrefix);
  if (collected != kResultSuccess) return collected;
  PrefixOptions secondOptions = options;
  // Words of the second set are always filtered as for a search without readings.
  secondOptions.readingsWanted = 0;
  const PrefixOptions* second = &secondOptions;
  for (const SpellingVariant& variant : variants) {
    for (const auto& [mask, words, used] :
         {std::tuple{kUserFirstSetMask, &wordsByText_, &options},
          std::tuple{kUserSecondSetMask, &secondWordsByText_, second}}) {
      if ((variant.matchFlags & mask) == 0) continue;
      const EngineResult result =
          collectPrefixMatches(variant.text, variant.length, list, *used, *words);
      // A variant without matches must not end the search, since a later one may have some. Other
      // failures, running out of memory included, reach the caller as kResultFalse.
      if (result != kResultSuccess && result != kResultNotFound) return kResultFalse;
    }
  }
  // The list decides, not the last result: a variant may succeed although its words were all
  // filtered out.
  return list->empty() ? kResultNotFound : kResultSuccess;
}

EngineResult UserDictionary::findByTrailingStroke(const char16_t* text, uint64_t length,
                                                  std::vector<uint32_t>* list) {
  // typed has to hold length + 1 units, so kUserWordMaxUnits must stay below kUserWordTextUnits.
  if (length == 0 || length > kUserWordMaxUnits) return kResultNotFound;
  char16_t typed[kUserWordTextUnits];
  std::char_traits<char16_t>::copy(typed, text, length);
  typed[length] = 0;
  char16_t rows[8][kHangulRowUnits];
  uint32_t count = 0;
  if (hangulExpandTrailingStroke(typed, rows, &count) != kResultSuccess || count == 0) {
    return kResultNotFound;
  }
  // The second bound keeps r inside rows, whatever count the expansion reports.
  for (uint32_t r = 0; r < count && r < 8; ++r) {
    const uint64_t units = std::char_traits<char16_t>::length(rows[r]);
    // The words are sorted without regard to case while this comparison is a different one, so the
    // set is scanned from end to end instead of by binary search.
    for (const UserWordEntry* entry : wordsByText_) {
      int32_t difference = 0;
      ZOMStrings_CompareN16(entry->text, rows[r], units, &difference);
      if (difference == 0 && !appendRecord(list, userWordId(entry))) return kResultOutOfMemory;
    }
  }
  return list->empty() ? kResultNotFound : kResultSuccess;
}

// Answers kResultNotFound without a scan unless the text qualifies as a consonant query. Only the
// first word set is looked at, as in findByTrailingStroke.
EngineResult UserDictionary::findByConsonantQuery(const char16_t* text, uint64_t length,
                                                  std::vector<uint32_t>* list) {
  if (!hangulIsConsonantQuery(text, length)) return kResultNotFound;
  for (const UserWordEntry* entry : wordsByText_) {
    if (hangulMatchConsonantQuery(entry->text, text, length) == 0 &&
        !appendRecord(list, userWordId(entry))) {
      return kResultOutOfMemory;
    }
  }
  return list->empty() ? kResultNotFound : kResultSuccess;
}

// Takes one of two routes. Without a special character table, or when it is ignored, the text is
// looked up as typed in the word sets. Otherwise its spelling variants are searched, and the
// Korean fall-backs follow if they gave nothing.
EngineResult UserDictionary::findWordsByPrefix(const char16_t* text, uint64_t length,
                                               std::vector<uint32_t>* list, uint8_t emptyTextFlag,
                                               uint8_t exactVariant, uint8_t, uint8_t* exactFlag,
                                               uint8_t readingsWanted) {
  if (loaded_ == 0) return kResultFalse;
  // Disabled completion counts as success and leaves the list untouched; it is tested before the
  // arguments, so even a null list passes.
  if (completionEnabled_ != 1) return kResultSuccess;
  if (wordsByText_.empty() && secondWordsByText_.empty()) return kResultNotFound;
  if (list == nullptr) return kResultBadArgument;
  if (text == nullptr && length > 0) return kResultBadArgument;
  const PrefixOptions options{emptyTextFlag, exactVariant, exactFlag, readingsWanted};
  const SpecialCharacterRow* rows = nullptr;
  if (specialCharacterTable(&rows) == 0 || ignoresSpecialCharacters() != 0) {
    PrefixOptions secondOptions = options;
    secondOptions.readingsWanted = 0;
    const PrefixOptions* second = &secondOptions;
    EngineResult result = kResultSuccess;
    // The second set takes no part when readings are wanted.
    for (const auto& [words, used, runs] :
         {std::tuple{&wordsByText_, &options, true},
          std::tuple{&secondWordsByText_, second, readingsWanted == 0}}) {
      if (!runs || words->empty()) continue;
      result = collectPrefixMatches(text, length, list, *used, *words);
      if (result != kResultSuccess && result != kResultNotFound) return kResultFalse;
    }
    return result;
  }
  EngineResult result = kResultNotFound;
  // With readings wanted the variants are skipped and result stays kResultNotFound, which still
  // lets the Korean fall-backs run.
  if (readingsWanted == 0) result = findWithAlternatives(text, length, list, options);
  // The length test also protects the read of the last unit below.
  if (koreanSearch_ != 0 && result == kResultNotFound && length > 0) {
    const char16_t last = text[length - 1];
    if (last == kStrokeVowel || last == kDoubleStrokeVowel) {
      result = findByTrailingStroke(text, length, list);
    }
    // Also reached when the trailing stroke search ran and found nothing.
    if (result == kResultNotFound) result = findByConsonantQuery(text, length, list);
  }
  if (result != kResultSuccess && result != kResultNotFound) return result;
  return list->empty() ? kResultNotFound : kResultSuccess;
}

EngineResult UserDictionary::findCompletions(const char16_t* text, std::vector<uint32_t>* list,
                                             uint8_t emptyTextFlag, uint8_t exactVariant,
                                             uint8_t ignored, uint8_t* exactFlag,
                                             uint8_t readingsWanted) {
  // Null text is refused even while completion is disabled, because its length is measured before
  // the call below.
  if (text == nullptr) return kResultBadArgument;
  if (completionEnabled_ != 1) return kResultSuccess;
  return findWordsByPrefix(text, std::char_traits<char16_t>::length(text), list, emptyTextFlag,
                           exactVariant, ignored, exactFlag, readingsWanted);
}

// Ignores the navigation and reading rules. The position counts within the set that holds the
// word, and the first set is tried first.
EngineResult UserDictionary::findFirstWithPrefix(const char16_t* text, uint64_t length,
                                                 size_t* position) const {
  if (text == nullptr) return kResultBadArgument;
  for (const UserWordVector* words : {&wordsByText_, &secondWordsByText_}) {
    for (size_t p = 0; p < words->size(); ++p) {
      int32_t difference = 0;
      ZOMStrings_CompareN16((*words)[p]->text, text, length, &difference);
      if (difference == 0) {
        if (position != nullptr) *position = p;
        return kResultSuccess;
      }
    }
  }
  return kResultNotFound;
}

// Whether the word's unit may stand at a typed position.
bool UserDictionary::keyUnitMatches(KeyedToken* token, size_t position, char16_t unit) {
  // The typed unit is looked up as the base and the word's unit as its alternative, so a plain
  // letter can stand for an accented one in the word.
  const auto alternativeOf = [this](char16_t base, char16_t candidate) {
    uint16_t row = 0;
    return findSpecialCharacter(base, &row) > 0 && rowHasAlternative(row, candidate) != 0;
  };
  const char16_t typed = token->textData()[position];
  // With the bit clear the typed character itself counts. With it set, any character of the key
  // does: if the key carries a, b and c, a word's b matches although a was typed.
  if (!token->attributeBit1(position)) return unit == typed || alternativeOf(typed, unit);
  uint32_t count = 0;
  const char16_t* codes = nullptr;
  if (!token->keyInfoAt(position, keyMap_, &count, &codes)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    if (unit == codes[i] || alternativeOf(codes[i], unit)) return true;
  }
  return false;
}

// Uses the first key to narrow the words to the index ranges of that key, then checks each
// candidate at every typed position.
EngineResult UserDictionary::collectKeySequenceMatches(
    KeyedToken* token, std::vector<uint32_t>* list, uint8_t completionsAllowed,
    uint8_t readingsWanted, const UserWordVector& words, const UserKeyIndex& index) {
  const uint64_t n = token->textLength();
  if (words.empty()) return kResultNotFound;
  if (index.empty() || n == 0) return kResultNotInitialised;
  // Must come before the lookup in index, which refers to the member itself and so shows the
  // rebuilt ranges. Both word sets share the flag.
  if (keyIndexStale_ != 0) {
    keyIndexStale_ = 0;
    const EngineResult rebuilt = buildKeyIndexes();
    if (rebuilt != kResultSuccess) return rebuilt;
  }
  if (keyMap_ == nullptr) return kResultNotFound;
  // If the token gives no key for the first position, the key that has the character as an
  // alternative is used.
  uint8_t key = 0;
  if (!token->keyCodeAt(0, keyMap_, &key) &&
      findKeyOfAlternative(token->textData()[0], &key) == 0) {
    return kResultNotFound;
  }
  const auto item = std::find_if(index.begin(), index.end(), [key](const UserKeyIndexItem& i) {
    return static_cast<uint8_t>(i.keyId) == key;
  });
  if (item == index.end()) return kResultNotFound;
  // A word lies in the range of its first character and in that of the character's base.
  std::vector<uint8_t> seen;
  if (!resizeRecords(&seen, words.size())) return kResultOutOfMemory;
  for (const std::vector<UserKeyRange>& ranges : item->ranges) {
    for (const UserKeyRange& range : ranges) {
      // range.last is inclusive; the second bound stops a range that reaches past the end of
      // words.
      for (size_t p = range.first; p <= range.last && p < words.size(); ++p) {
        const UserWordEntry* entry = words[p];
        const uint64_t length = static_cast<uint64_t>(entry->length);
        // Words shorter than the input are dropped before their text is read at position q. For
        // four typed keys, completionsAllowed 0 admits four-unit words only, any other value also
        // longer ones.
        if (seen[p] != 0 || length < n || (length > n && completionsAllowed == 0)) continue;
        bool matches = true;
        for (size_t q = 0; q < n && matches; ++q) {
          matches = keyUnitMatches(token, q, entry->text[q]);
        }
        if (!matches || !passesReadingRule(entry, readingsWanted)) continue;
        seen[p] = 1;
        if (!appendRecord(list, userWordId(entry))) return kResultOutOfMemory;
      }
    }
  }
  return list->empty() ? kResultNotFound : kResultSuccess;
}

EngineResult UserDictionary::findByKeySequence(KeyedToken* token, std::vector<uint32_t>* list,
                                               uint8_t completionsAllowed, uint8_t,
                                               uint8_t readingsWanted) {
  if (token == nullptr || list == nullptr) return kResultBadArgument;
  // The list may already hold ids, so success is judged by its growth. collectKeySequenceMatches
  // only looks at whether the list is empty, and would report success for the second set because
  // of words from the first.
  const size_t before = list->size();
  EngineResult result = collectKeySequenceMatches(token, list, completionsAllowed, readingsWanted,
                                                  wordsByText_, keyIndex_);
  if (result != kResultSuccess && result != kResultNotFound) return result;
  if (readingsWanted == 0) {
    result = collectKeySequenceMatches(token, list, completionsAllowed, readingsWanted,
                                       secondWordsByText_, secondKeyIndex_);
    if (result != kResultSuccess && result != kResultNotFound) return result;
  }
  if (list->size() == before) return kResultNotFound;
  sortIds(list);
  return kResultSuccess;
}
