// WordLookup: the prediction core's view of the dictionaries and the one place that turns a word
// into its WordId and back. It holds the language dictionaries in search order, the language list
// (dictionary id bytes in preference order), the user dictionary, the auto-text store and the
// transliteration table the lookups ask first.
//
// Dictionary id bytes with a role here: 96 a dictionary whose replacement table follows the first
// language's, 125 the auto-text store, 161 the association dictionary (never the current
// language), 255 the user dictionary. The current language is the first id of the language list
// that the dictionary manager's state table enables and that is not 161; without one, the first id
// of the list; 0 for an empty list.
//
// Lookups compare lower-cased text. A dictionary with Turkic casing gets the text lower-cased with
// Turkish casing on; Turkish casing is off again when any lookup returns, whatever its result. The
// found-elsewhere list is empty between lookups. A lookup in the common case allocates nothing:
// it reuses the lowered-text scratch and the found list (both reserved by prepare) and lower-cases
// Turkic text on the stack.
//
// Invariants: languageCount is the number of valid bytes at languageIds, which the caller of
// setLanguageList keeps alive; the language dictionaries hold no null entry (lookups report 18 and
// stop if one appears).
//
// Single-threaded: every call arrives under the engine's command lock.
#pragma once

#include <cstdint>
#include <vector>

#include "EngineResult.h"
#include "WideString.h"
#include "WordId.h"
#include "engine/base/RecordArray.h"
#include "engine/core/WordLookupLimits.h"

class AutoTextStore;
class CjkBridgeInterface;
class DictionaryBase;
class DictionaryInterface;
class DictionaryManager;
class TransliterationTable;
struct WordAssociation;
struct WordDetails;

class WordLookup {
 public:
  WordLookup() = default;
  ~WordLookup();
  WordLookup(const WordLookup&) = delete;
  WordLookup& operator=(const WordLookup&) = delete;

  // Reserves the lookup scratch and makes the empty auto-text store; false when an allocation
  // fails (the object is then unusable).
  bool prepare();

  // Set-up. Objects attached here are not owned.
  // 18 (reported) for null.
  EngineResult attachDictionaryManager(DictionaryManager* manager);
  // 18 (reported) for null; 36 (reported, no user dictionary afterwards) for a dictionary that is
  // not a UserDictionary.
  EngineResult attachUserDictionary(DictionaryBase* dictionary);
  void detachUserDictionary() { userDictionary_ = nullptr; }
  void detachDictionaryManager() { dictionaryManager_ = nullptr; }
  void attachTransliterationTable(TransliterationTable* table) { transliterationTable_ = table; }
  // 1 makes word lookups ask the transliteration table first.
  void setTransliterationEnabled(int32_t enabled) { transliterationEnabled_ = enabled; }
  // Installs the language dictionaries (compressed dictionaries) in search order and the language
  // list: 18 (reported) for a null list, 36 (reported) for a null dictionary or one of another
  // class (the dictionaries before it stay), 16 when the list cannot grow.
  EngineResult setLanguageModules(DictionaryBase* const* dictionaries, const uint8_t* ids,
                                  uint16_t count);
  // Stores the language list (kept by the caller); 18 (reported) for null ids with a count.
  EngineResult setLanguageList(const uint8_t* ids, uint16_t count);
  // No language dictionaries and an empty language list.
  void clearLanguages();

  // The auto-text store, which this object owns.
  DictionaryBase* autoTextStore() { return autoTextStore_; }
  // The store as the auto-text operations use it; null when an adopted store is of another class.
  AutoTextStore* autoTexts();
  // Replaces the auto-text store by store, owned from now on (the old one is deleted); 18 for null.
  EngineResult adoptAutoTextStore(DictionaryBase* store);

  // Whether the dictionary manager's state table enables the dictionary id (true without one).
  bool isEnabled(uint8_t id);
  // The dictionary manager's dictionary of the id; null without a manager or such a dictionary.
  DictionaryBase* managedDictionary(uint8_t id);
  uint8_t currentLanguageId();
  // The dictionary manager's dictionary of the current language; null for 0 or 255 or when there
  // is none.
  DictionaryBase* currentLanguageDictionary();
  // The WordId of the first length units of text (at most up to a NUL): 1 found, 3 not found (also
  // a text of more than 254 units, reported), 4 found in more than one language dictionary (*out
  // 0), 13 empty (reported), 18 null text or out (reported), 0 when lower-casing fails.
  EngineResult lookupWordId(const char16_t* text, uint64_t length, WordId* out);
  // Prefers the dictionary *id (0: none): a hit there answers at once; hits elsewhere are decided
  // by the language order (enabled ids first, then disabled ones), and without any the user
  // dictionary is asked, *id 0 becoming the current language. 1, 3, 13, 18.
  EngineResult lookupWordIdInDictionary(const char16_t* text, WordId* out, uint8_t* id);
  // As lookupWordIdInDictionary with the text lower-cased in the casing of the language *id (0:
  // the current language), each dictionary matching by its own letter rules.
  EngineResult lookupWordForLearning(const char16_t* text, WordId* out, uint8_t* id);
  // 1 only when a dictionary of the current language holds the word and the WordId lies in the
  // dictionary id (not 0); else 3. 13, 18.
  EngineResult lookupWordInCurrentLanguage(const char16_t* text, WordId* out, uint8_t id);
  // The word in the current language's dictionary; in mode 2 (or without a current language) also
  // a user word that the word caches count. *out is 0 unless 1 is answered. 15 another mode, 13
  // empty, 3 longer than 254 units, 79 no dictionary manager, 37 the dictionary needed is missing.
  EngineResult lookupWordForLanguage(WordId* out, const WideString& text, uint32_t mode);
  // The text (NUL-terminated) and attribute byte of a word of the language dictionaries, the user
  // dictionary, else the auto-text store. 18 (reported) for a null buffer or without a user
  // dictionary; else 1, 3 or a dictionary's failure.
  EngineResult getWordText(WordId word, char16_t text[kWordTextUnits], uint8_t* attribute);
  // The dictionary that holds a word (the user dictionary for slot 255): 1; 3 for WordId 0 or a
  // slot no dictionary holds; 18 for a null out place.
  EngineResult getWordSource(WordId word, DictionaryInterface** source);
  // A word's text, attribute, dictionary and language code: 18 null details, else as getWordText.
  EngineResult getWordDetails(WordId word, WordDetails* details);
  EngineResult getWordTextInSlot(uint32_t entryIndex, char16_t text[kWordTextUnits],
                                 uint8_t* attribute, uint8_t id);
  // The class value of the word's entry; 0 when no dictionary holds it.
  uint32_t wordClassOf(WordId word);
  // Appends the associations of the word, the user dictionary's after the language dictionaries'
  // and none whose entry index is already in the list. 1 when the list is not empty, 3 when it is,
  // 18 (reported) for a null list or dictionary.
  EngineResult collectAssociations(WordId word, std::vector<WordAssociation>* list);
  // Raises the use count of one association of the word in the dictionary that holds it.
  EngineResult countAssociationUse(WordId word, uint32_t entryIndex, uint16_t value);
  // The replacements of text in the first language's dictionary, else (count 0) in dictionary 96,
  // or the second language when the first is 96: at most two dictionaries are asked. 1; 18
  // (reported) without the manager or a dictionary of the list, or for null arguments.
  EngineResult findReplacementText(const char16_t* text, char16_t replacement[kWordTextUnits],
                                   uint32_t* count);
  // The conversion handle of the first language dictionary the input type converts with: 1
  // found, 0 none, 18 for a null out.
  EngineResult findConversionDictionary(uint32_t inputType, CjkBridgeInterface** handle);
  // Turkish casing on exactly when the dictionary of the word's slot (else id, else the current
  // language) uses Turkic casing; 1.
  EngineResult selectCasingForWord(uint8_t id, WordId word);

  DictionaryManager* dictionaryManager() const { return dictionaryManager_; }
  DictionaryBase* userDictionary() const { return userDictionary_; }
  TransliterationTable* transliterationTable() const { return transliterationTable_; }
  int32_t transliterationEnabled() const { return transliterationEnabled_; }
  const uint8_t* languageIds() const { return languageIds_; }
  uint16_t languageCount() const { return languageCount_; }
  const RecordArray<DictionaryBase*>& languageDictionaries() const { return languageDictionaries_; }
  // The language module that holds the words of dictionary id `id`; null when none does. The
  // language list (`languageIds`) is kept in the order of preference and the modules in the order
  // they were set, so a module is found by its id, never by its place in the list.
  DictionaryBase* languageModule(uint8_t id) const;
  // The lowered-text scratch, free for a caller's own lower-casing between lookups.
  WideString& scratchText() { return loweredText_; }
  uint64_t foundWordIdCount() const { return foundWordIds_.count(); }
  uint64_t foundWordIdCapacity() const { return foundWordIds_.capacity(); }
  size_t loweredTextCapacity() const { return loweredText_.capacity(); }

 private:
  class FoundListGuard;

  // loweredText := the first length units of text lower-cased with Turkish casing off, or in the
  // casing selected before; Turkish casing is off afterwards. False when that fails (reported).
  bool lowerIntoScratch(const char16_t* text, uint64_t length, bool selectedCasing);
  // Asks one dictionary for the text; Turkic dictionaries get it lower-cased their way from the
  // given text. lengthAware picks lookupWordOfLength over findWord.
  EngineResult askDictionary(DictionaryBase* dictionary, const char16_t* text, uint64_t length,
                             bool lengthAware, WordId* out);
  // Steps shared by the two preferring lookups: each language dictionary in order (a hit in the
  // dictionary *id answers at once), then the language order over the hits elsewhere.
  EngineResult lookupPreferring(const char16_t* text, uint64_t length, bool lengthAware,
                                WordId* out, uint8_t* id, bool* decided);
  EngineResult pickWordIdByLanguageOrder(WordId* out, uint8_t* id);
  EngineResult askUserDictionary(const char16_t* text, uint64_t length, bool turkic, WordId* out);
  // The two preferring lookups; learning selects the casing of the language and asks every
  // dictionary by its own letter rules.
  EngineResult lookupByLanguageOrder(const char16_t* text, WordId* out, uint8_t* id, bool learning);
  EngineResult replacementsOf(uint8_t id, const char16_t* text,
                              char16_t replacement[kWordTextUnits], uint32_t* count);

  RecordArray<DictionaryBase*> languageDictionaries_;
  const uint8_t* languageIds_ = nullptr;
  uint16_t languageCount_ = 0;
  DictionaryBase* userDictionary_ = nullptr;  // a UserDictionary (checked when attached)
  DictionaryBase* autoTextStore_ = nullptr;   // owned
  DictionaryManager* dictionaryManager_ = nullptr;
  TransliterationTable* transliterationTable_ = nullptr;
  int32_t transliterationEnabled_ = 0;

  // Lookup scratch.
  RecordArray<WordId> foundWordIds_;
  WideString loweredText_;
};
