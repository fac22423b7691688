// EngineInterface: the engine's internal interface, 164 virtual slots in a fixed order that
// EngineCore implements. The engine session and the input manager call almost all of them; the
// engine framework calls the key map, user data, save and option slots; the options layer of the
// prediction core calls the application category slots.
//
// Callers reach each operation by its position, so the order below never changes: positions 0
// and 1 are the destructor pair (complete and deleting), then one operation per position as
// numbered. Results are EngineResult values unless the declaration says otherwise. An operation
// that needs a manager the core has not got answers the "missing" result given with it; "18 rep."
// marks an 18 that is also reported with module 900. An operation whose missing manager has no
// result of its own answers 18, reported.
#pragma once

#include <cstdint>

#include "EngineResult.h"
#include "WordId.h"
#include "engine/core/EngineCreateSettings.h"
#include "input/EngineObject.h"

class CountedWordList;
class DictionaryInterface;
class DictionaryStateTable;
class KeyboardGeometry;
class KeyMapIndex;
class LocaleRegistry;
class NarrowString;
class SuggestionEntry;
class TokenNode;
class WideString;
struct ActiveLanguageList;
struct AutoTextListing;
struct AutoTextResult;
struct CandidateRequest;
struct ContextWordList;
struct CoreFolderSet;
struct DictionaryFileList;
struct DictionaryListRecord;
// The records of the exported dictionary list (engine/command/DictionaryListRecord.h).
using DictionaryListEntry = DictionaryListRecord;
struct InputRecord;
struct InstallRequest;
struct IntentResultList;
struct TrendingCategoryHolder;
struct KeyMapIndexEntry;
struct KeySuggestionRequest;
// One word handed to addNameEntries: the core copies the text.
struct NameEntry {
  const char16_t* text;
  uint64_t length;
};
struct PackageHeaderInfo;
struct UserReadingQuery;
struct UserWordCountList;
struct UserWordList;
struct UserWordListing;
struct UserWordPageRequest;
struct WordDetails;
struct WordListRequest;

class EngineInterface : public EngineObject {
 public:
  // 0, 1
  virtual ~EngineInterface() = default;

  // Start-up, key maps and language data.
  virtual EngineResult loadKeyMap() = 0;                                      // 2
  virtual EngineResult openUserData() = 0;                                    // 3: 18 rep.
  virtual EngineResult initializeDefault(void* hostContext) = 0;              // 4
  virtual EngineResult initialize(void* hostContext, const char* dataFolder,  // 5
                                  const EngineCreateSettings* settings) = 0;
  virtual EngineResult loadLanguageList() = 0;                                // 6
  virtual EngineResult countAssociationUse(WordId word, uint32_t entryIndex,  // 7
                                           uint16_t value) = 0;
  // An empty text answers 1 at once.
  virtual EngineResult countAssociationUseByText(WordId word, const char16_t* text,  // 8
                                                 uint32_t value) = 0;
  virtual EngineResult saveUserData(uint8_t force) = 0;                        // 9
  virtual EngineResult saveUserDictionary() = 0;                               // 10: 18 rep.
  virtual EngineResult openLanguageData(uint8_t* opened, uint32_t value) = 0;  // 11: 18 rep.
  virtual EngineResult unloadLanguageData() = 0;                               // 12: 18 rep.
  // 15 reported when not initialised.
  virtual EngineResult close() = 0;  // 13
  virtual uint8_t isOpen() = 0;      // 14

  // Learning and candidates.
  virtual EngineResult learnCommittedTokens(TokenNode* first, CountedWordList* exclusions,  // 15
                                            uint32_t mode, uint32_t value, uint32_t source) = 0;
  virtual EngineResult learnCommittedWord(TokenNode* node) = 0;  // 16: 18 rep.
  // node: the caller's current token, which the build may set to null; offset: the cursor in it.
  virtual EngineResult buildCandidates(InputRecord* input, TokenNode** node,  // 17: 18 rep.
                                       uint32_t offset, CandidateRequest* request) = 0;
  virtual EngineResult collectContextWords(TokenNode* node, ContextWordList* words,  // 18
                                           uint8_t force) = 0;
  // The characters the core proposes after the words of entries (the last word first) into units.
  virtual EngineResult addNameEntries(const NameEntry* entries, uint64_t count,  // 19
                                      WideString* units) = 0;
  virtual EngineResult fillWordList(WordListRequest* request) = 0;  // 20: 18 rep.
  virtual EngineResult setReplacementText(const char16_t* key,      // 21: 18 rep.
                                          const char16_t* text) = 0;
  virtual EngineResult addNaviSelection(uint32_t value, const char16_t* text) = 0;  // 22: 18 rep.
  virtual EngineResult removeLastNaviCharacter() = 0;                               // 23: 18 rep.
  virtual EngineResult clearNaviEntries() = 0;                                      // 24: 18 rep.
  virtual EngineResult learnKeySubstitution(const char16_t* typed, uint64_t typedLength,  // 25
                                            const char16_t* chosen, uint64_t chosenLength) = 0;
  // Missing: 0.
  virtual EngineResult findContextLanguage(TokenNode* node, uint8_t* languageId) = 0;     // 26
  virtual EngineResult buildSuggestions(TokenNode* node, CandidateRequest* request) = 0;  // 27
  virtual EngineResult buildWordSuggestions(TokenNode* node, uint32_t position,  // 28: 18 rep.
                                            KeySuggestionRequest* request) = 0;

  // User words (missing: 18 reported).
  virtual EngineResult listUserWords(UserWordList* list) = 0;                   // 29
  virtual EngineResult deleteUserWordById(WordId word) = 0;                     // 30
  virtual EngineResult deleteUserWord(const char16_t* text, WordId* word) = 0;  // 31
  virtual EngineResult addUserWord(const char16_t* text, WordId* word) = 0;     // 32
  virtual EngineResult addUserWordChecked(const char16_t* text, WordId* word,   // 33
                                          uint32_t option) = 0;
  virtual EngineResult removeUserWords(uint8_t selector) = 0;  // 34
  // 19 on a core with a prediction core.
  virtual EngineResult unsupportedOperation() = 0;                                 // 35
  virtual EngineResult exportUserWords(const char* path) = 0;                      // 36
  virtual EngineResult importUserWords(const char* path) = 0;                      // 37
  virtual EngineResult selectUserWordRange(UserWordListing* handle) = 0;           // 38
  virtual EngineResult hasUserWords(UserWordListing* handle, uint8_t* stale) = 0;  // 39
  virtual EngineResult findUserWordsByText(UserWordPageRequest* request) = 0;      // 40
  virtual EngineResult findUserWordsById(UserWordPageRequest* request) = 0;        // 41
  // The words of the span converted between SMS and general English (direction 1 SMS to
  // general, 2 the reverse): a new entry with the linked text, which the caller deletes. A result
  // other than 1 also becomes the engine's last result.
  virtual EngineResult buildLinkFiles(TokenNode* first, uint32_t firstOffset,  // 42
                                      TokenNode* last, uint32_t lastOffset, uint32_t direction,
                                      uint32_t value, SuggestionEntry** result) = 0;

  // Dictionary lists, installation and packages.
  virtual EngineResult getDictionaryList(DictionaryListEntry** list,  // 43: 18 rep.
                                         uint32_t* count) = 0;
  virtual EngineResult setDictionaryStates(const DictionaryListEntry* entries,  // 44: 18 rep.
                                           uint32_t count) = 0;
  virtual EngineResult installData(const char* path, uint32_t value, uint8_t* opened,  // 45
                                   uint8_t* flag) = 0;
  virtual EngineResult installDataWithOptions(const char* path, uint32_t value,  // 46
                                              uint8_t* opened, const CoreFolderSet* folders,
                                              uint8_t* flag) = 0;
  virtual EngineResult upgradeData(const char* path, uint32_t value, uint8_t* opened,  // 47
                                   uint8_t* flag) = 0;
  virtual EngineResult upgradeDataWithOptions(const char* path, uint32_t value,  // 48
                                              uint8_t* opened, const CoreFolderSet* folders,
                                              uint8_t* flag) = 0;
  virtual EngineResult restoreData(const char* path, uint32_t value, uint8_t* opened,  // 49
                                   uint8_t* flag) = 0;
  virtual EngineResult restoreDataWithOptions(const char* path, uint32_t value,  // 50
                                              uint8_t* opened, const CoreFolderSet* folders,
                                              uint8_t* flag) = 0;
  virtual EngineResult readPackageInfo(const char* path, uint32_t* recordValue,  // 51: 18 rep.
                                       uint32_t* headerValue, void** recordData) = 0;
  virtual EngineResult installPackageFile(const char* folder,  // 52: 18 rep.
                                          PackageHeaderInfo** list, uint32_t* count) = 0;
  // Missing: 79. The description is a new record the caller deletes.
  virtual EngineResult getPackageDetails(const char* path,  // 53
                                         PackageHeaderInfo** description, uint8_t* found) = 0;
  virtual EngineResult removePackage(uint8_t id, uint16_t value, uint8_t* opened) = 0;  // 54
  // Missing: 40.
  virtual EngineResult removePackageWithFolder(uint8_t id, uint16_t value,  // 55
                                               uint8_t* opened, const CoreFolderSet* folders) = 0;

  // Word pairs and auto-texts (missing: 18 reported).
  virtual EngineResult learnWordPair(const char16_t* first, const char16_t* second) = 0;  // 56
  virtual EngineResult addAutoText(const char16_t* shortcut,                              // 57
                                   const char16_t* expansion) = 0;
  virtual EngineResult removeAutoText(const char16_t* shortcut) = 0;                  // 58
  virtual EngineResult getAutoText(const char16_t* shortcut, AutoTextResult** entry,  // 59
                                   uint32_t* value) = 0;
  virtual EngineResult clearAutoTexts() = 0;                       // 60
  virtual EngineResult listAutoTexts(AutoTextListing* list) = 0;   // 61
  virtual EngineResult countAutoTextUse(const char16_t* shortcut,  // 62
                                        uint32_t increment) = 0;
  virtual EngineResult learnWordTriple(WordId word, WordId previous,  // 63
                                       WordId earlier) = 0;
  virtual EngineResult installDataRequest(const InstallRequest* request,  // 64: 18 rep.
                                          uint32_t first, uint32_t second, uint8_t* reload) = 0;

  // The user dictionary (missing: 18 reported).
  virtual EngineResult listUserWordCounts(UserWordCountList* list, uint32_t maximum) = 0;  // 65
  virtual EngineResult listUserWordsByCount(UserWordCountList* list, uint32_t order) = 0;  // 66
  virtual EngineResult getUserDictionarySize(uint32_t* wordCount, uint32_t* limit) = 0;    // 67
  virtual EngineResult setUserDictionaryCapacity(uint32_t maximum, uint32_t flag) = 0;     // 68
  virtual EngineResult setUserDictionaryEnabled(uint32_t state) = 0;                       // 69
  virtual EngineResult getUserDictionaryEnabled(uint32_t* state) = 0;                      // 70
  virtual EngineResult isUserDictionaryFull(uint8_t* full) = 0;                            // 71
  // Clears *source first; missing: 18, not reported.
  virtual EngineResult getWordSource(WordId word, DictionaryInterface** source) = 0;  // 72

  // The core itself.
  virtual uint8_t isInitialised() = 0;  // 73
  // Hands the registry to the prediction core and the trace decoder when they exist; 1.
  virtual EngineResult attachLocaleRegistry(LocaleRegistry* registry) = 0;  // 74
  virtual LocaleRegistry* localeRegistry() = 0;                             // 75

  // Saving and folders.
  virtual EngineResult saveProfile() = 0;  // 76: 18 rep.
  virtual EngineResult saveCaches() = 0;   // 77
  // Missing: 79.
  virtual EngineResult saveDictionaryFiles() = 0;  // 78
  // 13 for a null record.
  virtual EngineResult getOptions(CoreOptionRecord* record) = 0;        // 79
  virtual EngineResult setOptions(const CoreOptionRecord* record) = 0;  // 80
  // A byte the caller sets and reads back; bit 0 asks the framework to save the user dictionary.
  virtual EngineResult getModeByte(uint8_t* value) = 0;  // 81
  virtual EngineResult setModeByte(uint8_t value) = 0;   // 82
  // A copy of the user-data folder in use; 16 when the copy fails.
  virtual EngineResult getDataFolder(NarrowString* folder) = 0;                       // 83
  virtual EngineResult buildProfilePath(const char* folder, NarrowString* path) = 0;  // 84
  virtual EngineResult copyUserFilesTo(const char* folder) = 0;                       // 85: 18 rep.
  virtual EngineResult copyUserFilesFrom(const char* folder) = 0;                     // 86: 18 rep.
  virtual EngineResult copyUserFiles(const char* from, const char* to) = 0;           // 87
  virtual EngineResult changeDataFolder(const char* folder) = 0;                      // 88

  // Words (missing: 79).
  virtual EngineResult getWordDetails(WordId word, WordDetails* details) = 0;  // 89
  virtual EngineResult findWordInActiveDictionaries(const char16_t* word,      // 90
                                                    char16_t* shortText, uint8_t* found) = 0;
  virtual EngineResult lookupWordIdFromText(WordId* word, const WideString* text,  // 91
                                            uint8_t flag) = 0;
  virtual EngineResult getWordText(WideString* text, WordId word) = 0;  // 92
  // *word is 0 whenever the lookup fails.
  virtual EngineResult lookupWordForLanguage(WordId* word, const WideString* text,  // 93
                                             uint32_t mode) = 0;
  // Null when nothing matches.
  virtual const KeyMapIndexEntry* getKeyAlternatives(uint32_t value, uint32_t mode) = 0;  // 94
  // Missing (or no output): 18, not reported.
  virtual EngineResult getActiveLanguageIds(ActiveLanguageList* ids) = 0;          // 95
  virtual EngineResult enableAllDictionaries() = 0;                                // 96
  virtual EngineResult restrictDictionaries(const CandidateRequest* request) = 0;  // 97
  // Missing: 18, not reported.
  virtual EngineResult clearWordLists() = 0;                                  // 98
  virtual EngineResult getDictionaryFileList(DictionaryFileList* list) = 0;   // 99
  virtual EngineResult freeDictionaryFileList(DictionaryFileList* list) = 0;  // 100

  // Options by number, casing and the dictionary states.
  virtual EngineResult setOption(uint32_t id, uint32_t size, const void* value) = 0;  // 101
  virtual EngineResult getOption(uint32_t id, uint32_t size, void* value) = 0;        // 102
  virtual EngineResult selectCasingForWord(uint8_t id, WordId word) = 0;              // 103
  // Switches Turkish casing off; 1.
  virtual EngineResult resetCaseFolding() = 0;  // 104
  // The dictionary manager's table; null without one. The two slots answer the same table.
  virtual DictionaryStateTable* dictionaryStateTable() = 0;   // 105
  virtual DictionaryStateTable* dictionaryStateTable2() = 0;  // 106
  // Missing: 18, not reported.
  virtual EngineResult applyDictionaryStates() = 0;  // 107
  virtual KeyMapIndex* keyMapIndex() = 0;            // 108

  // Autocorrection and forgetting.
  virtual EngineResult applyAutoCorrection(const char16_t* typed, uint64_t typedLength,  // 109
                                           const char16_t* candidate, uint64_t candidateLength,
                                           int32_t* editKind, double* score) = 0;
  virtual EngineResult findAutoCorrection(const WideString* typed,  // 110
                                          const WideString* accepted, int8_t slot) = 0;
  virtual EngineResult getAutoCorrectionText(const char16_t* text, uint64_t length,  // 111
                                             const char16_t** first, const char16_t** second) = 0;
  virtual EngineResult matchCase(char16_t* text) = 0;                                // 112
  virtual EngineResult forgetWordInContext(TokenNode* earlier, TokenNode* previous,  // 113
                                           TokenNode* word, uint32_t mode) = 0;
  virtual EngineResult forgetFollowingContext(TokenNode* secondNext, TokenNode* next,  // 114
                                              TokenNode* word, uint32_t mode) = 0;
  virtual EngineResult setProtectedWord(WordId word) = 0;  // 115
  // The geometry of the keyboard that the trace decoder reads; never null.
  virtual KeyboardGeometry* traceDecoderSettings() = 0;  // 116
  // 0 without a prediction core.
  virtual uint8_t currentLanguageId() = 0;  // 117

  // Intents, languages and the CJK conversions.
  virtual EngineResult loadIntents() = 0;  // 118
  // 1.
  virtual EngineResult clearIntents() = 0;  // 119
  // Missing: 18, not reported.
  virtual EngineResult setLanguageOption(uint32_t value) = 0;                          // 120
  virtual EngineResult convertReadingToSentence(const char16_t* keys, uint64_t count,  // 121
                                                char16_t* sentence, uint64_t capacity) = 0;
  virtual void resetSentenceLattice() = 0;  // 122
  // One key count per character of the conversion candidate; null when none.
  virtual const uint8_t* cjkBridgeQuery(uint32_t index, uint8_t option,  // 123
                                        int32_t position) = 0;
  virtual EngineResult setInputMode(uint32_t mode) = 0;  // 124
  // Missing: 1.
  virtual EngineResult setCjkInputOption(uint32_t value) = 0;  // 125
  // 1.
  virtual EngineResult setEnglishMix(uint32_t value) = 0;  // 126
  // 1.
  virtual EngineResult isEnglishMixActive(uint8_t* active) = 0;  // 127
  // A CJK conversion: the spelling as typed, the converted characters and, per character, the
  // spelling units that typed it (a NUL-terminated byte text). Missing: 18, not reported.
  virtual EngineResult addCjkUserWord(const char16_t* spelling, const char16_t* characters,  // 128
                                      const uint8_t* keyLengths) = 0;
  virtual EngineResult learnCjkWord(const char16_t* spelling, uint64_t length,  // 129
                                    const uint8_t* keyLengths, const char16_t* characters,
                                    int32_t* known) = 0;
  virtual EngineResult phraseUse(uint32_t index, uint8_t userFlag, uint32_t count) = 0;  // 130
  virtual EngineResult cjkBridgeLookup(InputRecord* input, uint64_t keyPosition,         // 131
                                       uint32_t toneState, uint16_t* mark) = 0;
  virtual EngineResult cjkBridgeConvert(uint32_t index, uint8_t severalReadings,  // 132
                                        char16_t* buffer, uint32_t capacity, uint32_t* written,
                                        uint32_t readingCount, uint32_t value) = 0;
  // Missing: 18, not reported.
  virtual EngineResult findUserReading(UserReadingQuery* query) = 0;  // 133
  virtual EngineResult resetRequestState() = 0;                       // 134: 18 rep.

  // Application categories.
  virtual EngineResult addAppMapping(const char* application, uint32_t* category) = 0;  // 135
  virtual EngineResult setAppMapping(const char* application, uint32_t category) = 0;   // 136
  virtual EngineResult getAppCategoryFor(const char* application,                       // 137
                                         uint32_t* category) = 0;
  virtual uint32_t defaultAppCategory() = 0;                          // 138
  virtual uint32_t currentAppCategory() = 0;                          // 139
  virtual EngineResult setCurrentAppCategory(uint32_t category) = 0;  // 140
  virtual EngineResult setAppMapState(uint32_t state) = 0;            // 141
  virtual EngineResult setAppCategoryOption(uint32_t value) = 0;      // 142
  virtual uint32_t appMapState() = 0;                                 // 143
  // Missing: 0.
  virtual EngineResult setLearningSuspended(uint8_t flag) = 0;  // 144
  // Missing: 18, not reported.
  virtual EngineResult setSearchMode(uint8_t mode) = 0;  // 145

  // Intents.
  virtual EngineResult resetIntents() = 0;                                    // 146
  virtual EngineResult getIntents(IntentResultList* results, uint32_t count,  // 147
                                  uint8_t option1, uint8_t option2, uint8_t option4,
                                  uint8_t option10) = 0;
  virtual EngineResult queryIntents(TrendingCategoryHolder* categories) = 0;   // 148
  virtual EngineResult learnForIntentsA(TokenNode* last) = 0;                  // 149
  virtual EngineResult learnForIntentsB(TokenNode* last, uint8_t option) = 0;  // 150
  virtual EngineResult learnForIntentsC(TokenNode* last, void* argument) = 0;  // 151
  virtual EngineResult loadIntentsWithOptions(const char* folder,              // 152
                                              const char* dictionaryVersion,
                                              const char* fileVersion, uint8_t compiledOnly) = 0;
  // Missing: 18, not reported.
  virtual EngineResult buildKanaReading(InputRecord* input) = 0;  // 153
  virtual EngineResult setIntentsValue(uint32_t value) = 0;       // 154
  virtual EngineResult setInputTypeOption(uint32_t value) = 0;    // 155: 18 rep.
  // Missing: 1.
  virtual EngineResult setAutoTextEnabled(uint32_t value) = 0;  // 156
  // 1.
  virtual EngineResult setRestoreSourceFolder(const char* folder) = 0;        // 157
  virtual EngineResult completeInSecondaryLanguage(const uint16_t* keyCodes,  // 158: 18 rep.
                                                   uint16_t count, TokenNode* node,
                                                   CandidateRequest* request) = 0;
  virtual uint8_t isAllDigits(const char16_t* text) = 0;  // 159

  // Navigation words.
  virtual EngineResult loadNaviDatabase(const char* path, char** headerText,  // 160: 18 rep.
                                        uint16_t* length) = 0;
  virtual EngineResult setNaviState(uint8_t state) = 0;                       // 161: 18 rep.
  virtual EngineResult deleteNaviFrequencyFiles(const char* dataFolder) = 0;  // 162
  // 0 without a prediction core.
  virtual uint16_t naviValue() = 0;  // 163

 protected:
  EngineInterface() = default;
  EngineInterface(const EngineInterface&) = delete;
  EngineInterface& operator=(const EngineInterface&) = delete;
};
