// UserDictionary: capitalisation bitmaps and the restoration of a word's capitalisation.
//
// A mixed-case word keeps one bit per character, set where the character was upper case when
// the word was added: bit i mod 8 of byte i / 8, so (n / 8) + 1 bytes for n units. A bitmap read
// from a word file may be shorter than its word needs; the characters past its end read as lower
// case, and nothing reads past it.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "EngineAllocation.h"
#include "UnicodeCase.h"
#include "engine/dictionary/UserDictionary.h"

EngineResult UserDictionary::storeCapsBitmap(const char16_t* text, uint64_t length,
                                             uint32_t entryId) {
  if (text == nullptr) return kResultBadArgument;
  if (capsBitmaps_.count(entryId) != 0) return kResultSuccess;
  try {
    std::vector<uint8_t> bitmap(length / 8 + 1, 0);
    for (uint64_t i = 0; i < length; ++i) {
      if (unicodeHasLowerCaseForm(text[i])) bitmap[i / 8] |= static_cast<uint8_t>(1u << (i % 8));
    }
    capsBitmaps_.emplace(entryId, std::move(bitmap));
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  return kResultSuccess;
}

const std::vector<uint8_t>* UserDictionary::capsBitmap(uint32_t entryId) const {
  const auto found = capsBitmaps_.find(entryId);
  return found != capsBitmaps_.end() ? &found->second : nullptr;
}

EngineResult UserDictionary::applyCapsBitmap(WordId id, char16_t out[255], const char16_t* stored) {
  if (out == nullptr || stored == nullptr) return kResultNotFound;
  const std::vector<uint8_t>* bitmap = capsBitmap(wordIdIndex(id));
  if (bitmap == nullptr) return kResultNotFound;
  const size_t length = std::char_traits<char16_t>::length(stored);
  if (length >= kUserWordTextUnits) return kResultNotFound;
  for (size_t i = 0; i < length; ++i) {
    char16_t unit = stored[i];
    const bool upper = i / 8 < bitmap->size() && ((*bitmap)[i / 8] >> (i % 8) & 1) != 0;
    char16_t upperForm[2] = {};
    if (upper && unicodeToUpperChar(unit, upperForm) == 1) unit = upperForm[0];
    out[i] = unit;
  }
  out[length] = 0;
  return kResultSuccess;
}

EngineResult UserDictionary::restoreCase(const UserWordEntry* entry, char16_t* text,
                                         uint64_t* length, uint64_t capacity, uint8_t flags) {
  if (text == nullptr || length == nullptr || *length == 0) return kResultMissingObject;
  if ((flags & kUserWordNoLower) != 0) {
    if (*length >= capacity) return kUserResultDoesNotFit;
    std::unique_ptr<char16_t[]> work(new (kEngineAlloc) char16_t[capacity]);
    if (!work) return kResultOutOfMemory;
    const int64_t written = unicodeToUpperBuffer(text, *length, work.get(), capacity);
    if (written > 0) {
      std::memcpy(text, work.get(), (static_cast<size_t>(written) + 1) * sizeof(char16_t));
      *length = static_cast<uint64_t>(written);
      return kResultSuccess;
    }
    if (written == -2) return kUserResultDoesNotFit;
    return written == 0 ? kResultBadArgument : kResultFalse;
  }
  const bool initialCap =
      (flags & kUserWordFirstUpper) != 0 || (flags & kUserWordMixedCase) == kUserWordInitialCap;
  if (initialCap) {
    char16_t upper[2] = {};
    if (unicodeToUpperChar(text[0], upper) == 1) {
      text[0] = upper[0];
      return kResultSuccess;
    }
    if (*length + 3 >= capacity) return kUserResultDoesNotFit;
    std::memmove(text + 1, text, (*length + 1) * sizeof(char16_t));
    text[0] = upper[0];
    text[1] = upper[1];
    *length += 1;
    return kResultSuccess;
  }
  if ((flags & kUserWordMixedCase) == kUserWordMixedCase && entry != nullptr) {
    // The text up to its terminator (or the given length), restored unit for unit in place.
    const uint64_t limit = std::min(*length, capacity);
    uint64_t units = 0;
    while (units < limit && text[units] != 0) ++units;
    char16_t stored[kUserWordTextUnits];
    char16_t restored[kUserWordTextUnits];
    if (units < kUserWordTextUnits) {
      std::memcpy(stored, text, units * sizeof(char16_t));
      stored[units] = 0;
      const WordId id = makeWordId(static_cast<uint32_t>(entry->id), kDictionaryUser);
      if (applyCapsBitmap(id, restored, stored) == kResultSuccess) {
        std::memcpy(text, restored, units * sizeof(char16_t));
      }
    }
  }
  return kResultSuccess;
}
