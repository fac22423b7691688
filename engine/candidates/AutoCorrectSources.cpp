/*
 * Finds suggestions by comparing the typed text with two fixed lists: replacement pairs, which
 * fill the caller's ranked candidate slots, and locale strings, which are handed back as pointers
 * into the registry's table. Both comparisons go unit by unit and can accept another character of
 * the same key instead of the typed one. Collecting locale strings first writes the lowered text,
 * key codes and boundaries into the shared source state. localeStringMatches reads the codes and
 * boundaries from there, so its answers hold just for the text collected last.
 */
#include "engine/candidates/AutoCorrectSources.h"

#include <algorithm>

#include "EngineStatus.h"
#include "UnicodeText.h"
#include "engine/candidates/SuggestionSources.h"
#include "engine/core/BuilderState.h"
#include "engine/core/LanguageTables.h"
#include "engine/dictionary/ReplacementPairTable.h"
#include "input/KeyedToken.h"
#include "input/LocaleRegistry.h"

namespace {

// Locale property bit of a character or key at which a string may end.
constexpr uint32_t kLocaleBoundaryBit = 0x04;

// The group is cut to its low 32 bits before the search, so group -1 is found through a filter
// value of 0xFFFFFFFF.
bool inGroupFilter(const std::vector<uint32_t>& filter, int64_t group) {
  return std::find(filter.begin(), filter.end(), static_cast<uint32_t>(group)) != filter.end();
}

}  // namespace

// Appends after the *count candidates already there and raises *count one finished slot at a time,
// so an error midway leaves the earlier additions counted.
EngineResult AutoCorrectSources::addAutoCorrectCandidates(KeyedToken* token, const char16_t* typed,
                                                          uint64_t length, uint32_t keyed,
                                                          RankedSuggestion** candidates,
                                                          uint16_t limit, uint16_t* count) {
  if (count == nullptr || candidates == nullptr) return kResultMissingObject;
  if (*count >= limit) return kResultSuccess;
  const AutoCorrectKey key{state_.sources.keyMapIndex, token, typed, length, keyed};
  const ReplacementPairTable& list = services_.replacementPairs;
  // With limit 10, capacity 6 and *count 4, two more entries fit.
  const uint16_t room = std::min(limit, state_.tables.capacity);
  for (uint64_t i = 0; i < list.count() && *count < room; ++i) {
    const ReplacementPair& entry = list.at(i);
    // An empty filter lets entries of every group through.
    if (!state_.sources.groupFilter.empty() &&
        !inGroupFilter(state_.sources.groupFilter, entry.group))
      continue;
    if (!startsWithTypedText(entry, key)) continue;
    RankedSuggestion* candidate = candidates[*count];
    if (candidate == nullptr) return kResultMissingObject;
    const ReplacementPair* shown = &entry;
    uint64_t position = 0;
    // The match was made on this entry's text; if the target group has no pair for the item, that
    // same text is also shown.
    if (list.find(state_.sources.autoCorrectGroup, entry.item, &position) == 1)
      shown = &list.at(position);
    SuggestionWord& word = candidate->word;
    word.wordId = entry.item;
    word.valueA = static_cast<uint64_t>(entry.group);
    word.flags = kCandidateAutoCorrectEntry;
    word.score = 1.0;
    // The candidate carries the address of the table entry, which is usable only while the table
    // keeps that entry in place.
    word.valueC = reinterpret_cast<uint64_t>(&entry);
    if (!word.text.assign(shown->text, shown->length)) return kResultOutOfMemory;
    word.textLength = shown->length;
    // Counted last, so a slot whose text could not be stored stays outside the counted range.
    ++*count;
  }
  return kResultSuccess;
}

// An empty typed text matches any entry that has text. An entry shorter than the typed text fails
// before the loop, which keeps entry.text[i] in range.
bool AutoCorrectSources::startsWithTypedText(const ReplacementPair& entry,
                                             const AutoCorrectKey& key) {
  if (key.length != 0 && key.typed == nullptr) return false;
  if (entry.text == nullptr || entry.length < key.length) return false;
  for (uint64_t i = 0; i < key.length; ++i) {
    const bool ambiguous = key.keyed != 0 && key.token != nullptr && key.token->attributeBit1(i);
    if (ambiguous) {
      uint8_t code = kNoKeyCode;
      // An ambiguous unit without a key code fails the whole match; there is no fallback to
      // comparing characters.
      if (key.keyMapIndex == nullptr || !key.token->keyCodeAt(i, key.keyMapIndex, &code))
        return false;
      if (!key.keyMapIndex->characterOrLowerHasKeyCode(entry.text[i], code)) return false;
    } else if (unicodeCompareCharIgnoreCase(entry.text[i], key.typed[i]) != 0) {
      return false;
    }
  }
  return true;
}

EngineResult AutoCorrectSources::collectLocaleStringCandidates(
    KeyedToken* token, std::vector<const LocaleStringItem*>* list) {
  const KeyMapIndex* keys = state_.sources.keyMapIndex;
  const LocaleRegistry* registry = services_.localeRegistry;
  if (registry == nullptr || keys == nullptr) return kResultSuccess;
  uint64_t stringCount = 0;
  const LocaleStringItem* strings = registry->stringTable(&stringCount);
  // Tested before the null checks, so an empty table with a null pointer still counts as success.
  if (stringCount == 0) return kResultSuccess;
  if (strings == nullptr || token == nullptr || list == nullptr) {
    reportEngineStatus(kResultMissingObject, kStatusModulePredictionCore, __LINE__);
    return kResultMissingObject;
  }
  WideString& lowered = state_.sources.loweredTyped;
  if (!lowered.assignLower(token->textData(), token->textLength())) {
    reportEngineStatus(kResultOutOfMemory, kStatusModulePredictionCore, __LINE__);
    return kResultOutOfMemory;
  }
  const size_t n = lowered.length();
  std::vector<int32_t>& codes = state_.sources.localeKeyCodes;
  std::vector<int32_t>& boundaries = state_.sources.localeBoundaries;
  try {
    // Zero stands for no key code and no boundary, and the refill wipes what an earlier collection
    // left.
    codes.assign(n, 0);
    boundaries.assign(n, 0);
  } catch (...) {
    return kResultOutOfMemory;
  }
  const char16_t* language = nullptr;
  services_.languages.languageCodeOfWord(token->wordId(), &language);
  // The limit is inclusive because localeStringMatches reads the boundary at index entryLength: a
  // five-unit string needs boundaries[5].
  for (size_t i = 0; i < n && i <= services_.longestLocaleText; ++i) {
    uint32_t properties = 0;
    if (token->attributeBit1(i)) {
      uint8_t code = kNoKeyCode;
      if (token->keyCodeAt(i, keys, &code)) {
        codes[i] = code;
        if (const KeyMapIndexEntry* entry = keys->findByKeyCode(code))
          properties = entry->propertyBits;
      }
    } else if (language != nullptr) {
      if (const LocaleCharacterEntry* entry =
              registry->findCharacterEntry(language, token->unitAt(i)))
        properties = entry->properties;
    }
    boundaries[i] = (properties & kLocaleBoundaryBit) != 0 ? 1 : 0;
  }
  for (uint64_t s = 0; s < stringCount; ++s) {
    const LocaleStringItem& item = strings[s];
    // Has to be tested here, since localeStringMatches accepts an empty typed text before it looks
    // at the string pointer.
    if (item.text == nullptr) continue;
    if (localeStringMatches(item.text, item.length, lowered.data(), n)) list->push_back(&item);
  }
  return kResultSuccess;
}

// Compares the common part only, so a longer string can match as a completion. With five typed
// units, a three-unit string needs boundaries[3] set, and then units 0 to 2 are compared.
bool AutoCorrectSources::localeStringMatches(const char16_t* entry, uint64_t entryLength,
                                             const char16_t* typed, uint64_t typedLength) const {
  if (typedLength == 0) return true;
  if (entry == nullptr || typed == nullptr) return false;
  const std::vector<int32_t>& boundaries = state_.sources.localeBoundaries;
  // A string shorter than the typed text must end where the typed character at its end is a
  // boundary.
  if (entryLength < boundaries.size() && boundaries[entryLength] == 0) return false;
  const uint64_t common = std::min(entryLength, typedLength);
  for (uint64_t i = 0; i < common; ++i) {
    if (entry[i] == typed[i]) continue;
    // A differing character is still accepted when it belongs to the key noted for this position.
    const int32_t code =
        i < state_.sources.localeKeyCodes.size() ? state_.sources.localeKeyCodes[i] : 0;
    if (state_.sources.keyMapIndex == nullptr ||
        !state_.sources.keyMapIndex->characterHasKeyCode(entry[i], static_cast<uint32_t>(code)))
      return false;
  }
  return true;
}
