// PredictionCore: the engine's working object between typed input and candidates. It holds the
// session's view of the dictionaries: the language dictionaries in search order, the language list
// (dictionary id bytes in preference order), the user dictionary and the auto-text store; and the
// application context and learning options that scoring and learning read. Every other part of
// the engine asks it, not the dictionaries, to turn a word into its WordId and back.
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
// it reuses loweredText and foundWordIds and lower-cases Turkic text on the stack.
//
// Invariants: languageCount is the number of valid bytes at languageIds, which the caller of
// setLanguageList keeps alive; languageDictionaries holds no null entry (lookups report 18 and
// stop if one appears).
//
// Single-threaded: every call arrives under the engine's command lock.
#pragma once

#include <cstdint>
#include <vector>

#include "EngineResult.h"
#include "WideString.h"
#include "WordId.h"
#include "ZOMPal.h"
#include "engine/command/RecordArray.h"
#include "engine/dictionary/DictionaryBase.h"
#include "input/EngineObject.h"

class CjkBridge;
class CjkBridgeInterface;
class CommittedWordTree;
struct CommittedWordNode;
class CountedWordList;
class DictionaryManager;
class DictionarySetManager;
class IntentEngine;
class LocaleRegistry;
class AutoTextStore;
class MixedCasePatternTable;
class NaviWordDatabase;
class TokenNode;
class TraceDecoder;
class TransliterationTable;

// The request of the lookup for a language: the current language only, or the user dictionary
// as well.
inline constexpr uint32_t kLookupCurrentLanguage = 1;
inline constexpr uint32_t kLookupWithUserWords = 2;

// A word that more than one language dictionary holds.
inline constexpr EngineResult kResultAmbiguousWord = 4;
// The dictionary a lookup for a language needs is not there.
inline constexpr EngineResult kResultNoLanguageDictionary = 37;
// No dictionary manager.
inline constexpr EngineResult kResultNoDictionaryManager = 79;

// Words of at most this many units are looked up; longer ones are not words.
inline constexpr uint64_t kLookupMaxUnits = 254;
// Units of a word text buffer, its NUL included.
inline constexpr uint64_t kWordTextUnits = 255;

// The committed-word tree starts afresh at the next commit once it holds this many words, so that
// it cannot grow for ever.
inline constexpr uint64_t kCommittedWordTreeCap = 4096;

// Switches Turkish casing off after a lookup or a casing selection that switched it on.
void resetTurkishCasing();

// Switches Turkish casing off when a lookup returns, whichever way it returns.
class TurkishCasingOff {
 public:
  TurkishCasingOff() = default;
  ~TurkishCasingOff() { resetTurkishCasing(); }
  TurkishCasingOff(const TurkishCasingOff&) = delete;
  TurkishCasingOff& operator=(const TurkishCasingOff&) = delete;
};

class PredictionCore : public EngineObject {
 public:
  // Constructs with the allocation-failure protocol: null when any allocation of the construction
  // fails.
  static PredictionCore* create();

  PredictionCore();
  ~PredictionCore();
  PredictionCore(const PredictionCore&) = delete;
  PredictionCore& operator=(const PredictionCore&) = delete;

  // Set-up. Objects attached here are not owned.
  // Completes the core after construction; 1.
  EngineResult setUp();
  // 18 (reported) for null.
  EngineResult attachDictionaryManager(DictionaryManager* manager);
  EngineResult attachDictionarySetManager(DictionarySetManager* manager);
  EngineResult attachUserDictionary(DictionaryBase* dictionary);
  void detachUserDictionary() { userDictionary_ = nullptr; }
  EngineResult attachLocaleRegistry(LocaleRegistry* registry);
  void attachTransliterationTable(TransliterationTable* table) { transliterationTable_ = table; }
  void attachNaviWordDatabase(NaviWordDatabase* database) { naviDatabase_ = database; }
  void setTraceDecoder(TraceDecoder* decoder) { traceDecoder_ = decoder; }
  void setIntentEngine(IntentEngine* engine) { intentEngine_ = engine; }
  void setCjkBridge(CjkBridge* bridge) { cjkBridge_ = bridge; }
  CjkBridge* cjkBridge() const { return cjkBridge_; }
  // Installs the language dictionaries in search order and the language list: 18 (reported) for a
  // null list or a null dictionary (the dictionaries before it stay), 16 when the list cannot
  // grow.
  EngineResult setLanguageModules(DictionaryBase* const* dictionaries, const uint8_t* ids,
                                  uint16_t count);
  // Stores the language list (kept by the caller); 18 (reported) for null ids with a count.
  EngineResult setLanguageList(const uint8_t* ids, uint16_t count, uint8_t rebuild);
  // 1 makes word lookups ask the transliteration table first.
  void setTransliterationEnabled(int32_t enabled) { transliterationEnabled_ = enabled; }

  // The two stores the core owns.
  DictionaryBase* autoTextStore() { return autoTextStore_; }
  // The store as the auto-text operations use it; null when an adopted store is of another class.
  AutoTextStore* autoTexts();
  MixedCasePatternTable* mixedCasePatterns() { return mixedCasePatterns_; }
  // Replaces the auto-text store by store, which the core then owns (the old one is deleted);
  // 18 for null.
  EngineResult adoptAutoTextStore(DictionaryBase* store);

  // Settings the engine core passes on; 1.
  EngineResult setBuilderOption(uint8_t value);
  EngineResult setAppCategory(int32_t category);
  // Weighting is on only for 1.
  EngineResult setAppCategoryWeighting(int32_t value);
  EngineResult setContextOption(uint8_t value);
  EngineResult setProtectedWord(WordId word);
  // The next forgetting of a word in context does nothing.
  EngineResult setLearningSuspended(uint8_t flag);
  EngineResult setSearchMode(uint8_t mode);
  // 19.
  EngineResult unsupportedOperation() { return kResultNoHandler; }
  // True for 161, and for 0 while the current language is 161: the suggestion builders then stop
  // at once with success.
  bool suppressesSuggestions(uint8_t id);

  // Dictionary access.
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
  // The conversion handle of the first dictionary the current input type converts with: 1 found,
  // 0 none, 18 for a null out.
  EngineResult findConversionDictionary(CjkBridgeInterface** handle);
  void topJapaneseCandidate(uint64_t* count, WordId* word) const;
  // Turkish casing on exactly when the dictionary of the word's slot (else id, else the current
  // language) uses Turkic casing; 1.
  EngineResult selectCasingForWord(uint8_t id, WordId word);

  // The committed-word tree (PredictionCoreWordTree.cpp).
  // Adds the words of the token list (kinds 1, 4, 8 and 10 of 1 to 254 units) to the tree, made
  // first when there is none or afresh when it holds kCommittedWordTreeCap words, and resolves
  // them in the language dictionaries and the user dictionary. *added counts the words added. 1;
  // 16 (the tree deleted) when the tree cannot be made, a word cannot be added or the
  // resolution fails.
  EngineResult buildWordTree(TokenNode* first, uint64_t* added);
  // The WordId of a committed word through the tree. *id 0 becomes the current language. 1 with
  // the node's WordId (0 when it has none and nothing more is to be done); 3 the word is not in
  // the tree; an ambiguous word answers as lookupWordIdInDictionary. A word found nowhere is
  // added to the user dictionary when *mayAdd is set, it is not in doNotLearn and doNotAdd is
  // clear; a full user dictionary clears *mayAdd and one that may not change marks the word not
  // to be added, both answering 1; other failures of the user dictionary are returned.
  EngineResult lookupCommittedWord(const WideString& text, WordId* out, uint8_t* id,
                                   uint8_t* mayAdd, const CountedWordList* doNotLearn,
                                   uint32_t mode, uint8_t doNotAdd);
  void deleteWordTree();
  CommittedWordTree* committedWordTree() const { return committedWordTree_; }

  // State read by tests and by the engine core.
  DictionaryManager* dictionaryManager() const { return dictionaryManager_; }
  DictionarySetManager* dictionarySetManager() const { return dictionarySetManager_; }
  DictionaryBase* userDictionary() const { return userDictionary_; }
  LocaleRegistry* localeRegistry() const { return localeRegistry_; }
  TraceDecoder* traceDecoder() const { return traceDecoder_; }
  uint16_t languageCount() const { return languageCount_; }
  uint64_t languageDictionaryCount() const { return languageDictionaries_.count(); }
  int32_t appCategory() const { return appCategory_; }
  uint8_t appCategoryWeighting() const { return appCategoryWeighting_; }
  uint8_t builderOption() const { return builderOption_; }
  uint8_t contextOption() const { return contextOption_; }
  uint8_t skipNextForget() const { return skipNextForget_; }
  WordId protectedWordId() const { return protectedWordId_; }
  uint8_t searchMode() const { return searchMode_; }
  uint64_t foundWordIdCount() const { return foundWordIds_.count(); }
  uint64_t foundWordIdCapacity() const { return foundWordIds_.capacity(); }
  size_t loweredTextCapacity() const { return loweredText_.capacity(); }

 private:
  class FoundListGuard;

  bool isEnabled(uint8_t id);
  DictionaryBase* managedDictionary(uint8_t id);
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
  EngineResult addCommittedWordToUser(const WideString& text, WordId* out, uint8_t id,
                                      uint8_t* mayAdd, const CountedWordList* doNotLearn,
                                      uint32_t mode, uint8_t doNotAdd, CommittedWordNode* node);
  EngineResult replacementsOf(uint8_t id, const char16_t* text,
                              char16_t replacement[kWordTextUnits], uint32_t* count);

  ZOMPalContext palContext_;

  // Dictionaries and services (not owned unless marked).
  RecordArray<DictionaryBase*> languageDictionaries_;
  const uint8_t* languageIds_ = nullptr;
  uint16_t languageCount_ = 0;
  DictionaryBase* userDictionary_ = nullptr;
  DictionaryBase* autoTextStore_ = nullptr;  // owned
  DictionaryManager* dictionaryManager_ = nullptr;
  DictionarySetManager* dictionarySetManager_ = nullptr;
  CjkBridge* cjkBridge_ = nullptr;
  MixedCasePatternTable* mixedCasePatterns_ = nullptr;  // owned
  TraceDecoder* traceDecoder_ = nullptr;
  IntentEngine* intentEngine_ = nullptr;
  NaviWordDatabase* naviDatabase_ = nullptr;
  LocaleRegistry* localeRegistry_ = nullptr;
  TransliterationTable* transliterationTable_ = nullptr;
  int32_t transliterationEnabled_ = 0;

  // Application context and learning options.
  int32_t appCategory_ = 1;
  uint8_t appCategoryWeighting_ = 1;
  double appCategoryWeight_ = 2.0;
  double otherCategoryWeight_ = 0.5;
  uint8_t builderOption_ = 1;
  uint8_t contextOption_ = 1;
  uint8_t skipNextForget_ = 0;
  WordId protectedWordId_ = 0;
  uint8_t learnNumbers_ = 0;
  uint8_t naviMode_ = 0;
  uint8_t naviSearchActive_ = 0;
  uint8_t searchMode_ = 0;
  uint8_t suggestionOption_ = 0;
  uint32_t topJapaneseCount_ = 0;
  WordId topJapaneseWordId_ = 0;

  // Sentence-start context.
  uint8_t atSentenceStart_ = 0;
  uint8_t oneContextWord_ = 0;
  WordId sentenceStartWordId_ = 0;

  CommittedWordTree* committedWordTree_ = nullptr;  // owned

  // Dictionary-access scratch.
  RecordArray<WordId> foundWordIds_;
  WideString loweredText_;
};
