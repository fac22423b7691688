// UserWords: the user's own words and auto-texts, added, removed, listed, imported and exported
// through the word lookup's user dictionary and auto-text store. The user dictionary, the
// auto-text store and the context caches must agree: a word leaving the dictionary or the store
// leaves every cache too, and a word the user adds is learned once into the word caches.
//
// Each operation answers 18 (reported) without the objects it needs. The out WordId of the two
// adds stays 0 whenever nothing was added.
//
// Single-threaded: every call arrives under the engine's command lock.
#pragma once

#include <cstdint>
#include <vector>

#include "EngineResult.h"
#include "WordId.h"

class NaviWords;
class UserDictionary;
class WordLookup;
struct AutoTextRecord;
struct UserWordListRecord;

class UserWords {
 public:
  // words and navigation belong to the core that owns this object and outlive it.
  UserWords(WordLookup& words, NaviWords& navigation) : words_(words), navigation_(navigation) {}
  UserWords(const UserWords&) = delete;
  UserWords& operator=(const UserWords&) = delete;

  // 111 a known word; 1 without adding while a navigation entry is selected.
  EngineResult addUserWord(const char16_t* text, WordId* out);
  EngineResult addUserWordChecked(const char16_t* text, WordId* out, uint32_t flags);
  EngineResult deleteUserWordById(WordId id);
  EngineResult deleteUserWord(const char16_t* text, WordId* out);
  EngineResult removeUserWords(uint8_t selector);
  EngineResult exportUserWords(const char* path);
  EngineResult importUserWords(const char* path);
  EngineResult recordTypedCase(WordId id, const char16_t* text, uint64_t length, uint8_t flag);
  EngineResult releaseUserWordListHandle(uint32_t handle);
  EngineResult userWordsChangedSince(uint32_t handle, uint8_t* changed);
  EngineResult listUserWords(uint64_t position, uint64_t count,
                             std::vector<UserWordListRecord>* list);
  // Always 1; hands the manager the two WordId lists only when every key is a known word.
  EngineResult learnKeySubstitution(const char16_t* typed, uint64_t typedCount,
                                    const char16_t* intended, uint64_t intendedCount);

  EngineResult addAutoText(const char16_t* shortcut, const char16_t* expansion);
  EngineResult removeAutoText(const char16_t* shortcut);
  EngineResult clearAutoTexts();
  EngineResult countAutoTextUse(const char16_t* shortcut, int32_t amount);
  EngineResult getAutoText(const char16_t* shortcut, AutoTextRecord* record, WordId* id);
  EngineResult listAutoTexts();  // the store lists nothing
  EngineResult saveAutoTexts(const char* folder);
  EngineResult loadAutoTexts(const char* folder);
  // Takes the entries the named file holds out of the store and out of every cache.
  EngineResult removeAutoTextsOfFile(const char* folder, const char* name);

 private:
  // The user dictionary the lookups hold, null when none.
  UserDictionary* user() const;

  WordLookup& words_;
  NaviWords& navigation_;
};
