// EngineCore: the one object behind the engine interface (EngineInterface.h). The engine session
// creates it, attaches its locale registry and calls initialize, which resolves the data folder,
// copies the creation settings and creates, through the core's factory set (CoreServices.h), every
// manager the operations need: the prediction core, the data installer, the dictionary manager,
// the dictionary set manager, the CJK bridge, the transliteration table, the link-file and
// context-file managers, the key-map index, the trace decoder, the intents engine and the
// navigation word database. The core owns them and deletes them in a fixed order.
//
// Life: constructed (cannot fail, creates nothing) -> initialised (initialize answered 1) ->
// language data open -> closed -> destroyed. A failed initialize frees everything it created and
// forgets the data folder, the settings and the application mapping, so that a later call starts
// afresh. The core reports every failure it detects itself with module 900.
//
// Used on the engine's command thread under the framework's lock.
#pragma once

#include <cstdint>
#include <vector>

#include "KeyboardGeometry.h"
#include "NarrowString.h"
#include "WideString.h"
#include "ZOMPal.h"
#include "engine/core/CoreServices.h"
#include "engine/core/CoreSettings.h"
#include "engine/core/CoreTraceServices.h"
#include "engine/core/EngineInterface.h"
#include "engine/keyboard/CustomKeyMapRecord.h"
#include "input/AppCategoryMap.h"

// The longest data folder, its NUL not counted; paths are built in 4096-byte buffers.
inline constexpr uint64_t kCorePathMaxLength = 4095;
// What some operations answer when the object they need is missing, instead of 18.
inline constexpr EngineResult kResultNoManager = 79;
inline constexpr EngineResult kResultNoPackages = 40;
// The system layer could not give the working directory.
inline constexpr EngineResult kResultSystemPathFailed = 30;
// The options that change the key map: a variant (u8), a custom key map record.
inline constexpr uint32_t kOptionKeyMapVariantValue = 114;
// The emoji data of the dictionaries folder, loaded when the language data open.
inline constexpr char kEmojiDataFile[] = "default.emj";

struct NaviLoader;

class EngineCore : public EngineInterface {
 public:
  explicit EngineCore(const CoreFactories& factories = defaultCoreFactories());
  ~EngineCore() override;

  // The core's own state, beyond the interface.
  const char* dataFolder() const { return dataFolder_; }
  const CoreSettings& settings() const { return settings_; }
  PredictionCore* predictionCore() const { return predictionCore_; }
  DictionaryManager* dictionaryManager() const { return dictionaryManager_; }
  AppCategoryMap& appCategoryMap() { return appCategoryMap_; }
  const char* keyMapPath() const { return keyMapPath_.cStr() != nullptr ? keyMapPath_.cStr() : ""; }

  // Installation and packages (EngineCorePackages.cpp). The installed package list is the
  // scrambled packages of the dictionaries folder, listed again at the end of initialize and after
  // every installation or removal.
  EngineResult scanInstalledPackages();
  uint32_t installedPackageCount() const { return installedPackageCount_; }
  const PackageHeaderInfo* installedPackages() const { return installedPackages_; }
  // The valid installed package of the language code (over 5 units, else 3, ignoring case), or of
  // the display name: its id and its path in the dictionaries folder. 37 none.
  EngineResult findPackageForLanguage(const char16_t* code, uint8_t* id, NarrowString* path);
  EngineResult findPackagePathByName(const char16_t* displayName, NarrowString* path);
  EngineResult isPackageInstalled(uint8_t id, uint8_t* installed);
  // Whether the dictionary of the id may not be removed; the lookup's failure when none. The
  // dictionary set protects none today; virtual so that a test core can.
  virtual EngineResult isDictionaryProtected(uint8_t id, uint8_t* isProtected);
  uint8_t keyMapLoaded() const { return keyMapLoaded_; }

  // Key maps. The two changes the options layer requests (option 117 with a choice record, option
  // 114 with a variant): each reloads the key map and opens every dictionary of the set again.
  // changeKeyMap refuses (13) a name length above 4096 or past the name's terminator.
  EngineResult changeKeyMap(const CustomKeyMapRecord* choice);
  EngineResult setKeyMapVariant(uint8_t variant);
  // folder + name (its first nameLength characters) + ".vqm". Unless forced, a key map of that
  // layout name loaded already answers 1 at once. 18 missing text, 13 bad length, 33 a path of
  // 4096 bytes or more, 8 no such file, 11 the file refused (the loaded key map stays).
  EngineResult loadCustomKeyMap(const char* folder, const char* name, uint64_t nameLength,
                                bool force);
  // "keymap_01.vqm" of the data folder when there is one, merged with every ".vqm" of the key
  // map folder (none: 8, which "keymap_01.vqm" makes 1). A failure keeps the loaded key map.
  EngineResult loadDefaultKeyMap(const char* dataFolder, const char* keyMapFolder);
  // Merges every ".vqm" of folder into the index in listing order; 8 when there is none.
  EngineResult loadAllKeyMaps(const char* folder, KeyMapIndex* into);
  // The key map folder becomes folder (+ "/Lang" with useLang); variant 1, no custom key map.
  EngineResult resetKeyMapFolder(const char* folder, bool useLang);

  // Folders. The user-data folder ("QVRProfile" of the data folder unless changeDataFolder names
  // another) holds the managers' folders; changeDataFolder is refused (15) while the language
  // data is open. Paths of 4096 bytes or more give 33.
  EngineResult buildFolderPath(const char* parent, const char* name, NarrowString* path);
  EngineResult openProfileFolder();
  // Every user file is tried; any failure gives 56.
  EngineResult saveUserFiles();
  // The settings' defaults with the folders under the user-data and data folders.
  EngineResult resetFolderDefaults();
  // Copies a whole user data set (dictionaries with their context, correction and reading files,
  // converter files, translation dictionaries, the profile, locale, auto-text and mixed-case files,
  // link files) from source into the target managers' folders. The source is read as a folder of
  // default data, with or without subfolders; one without dictionaries is no failure. 18 a
  // missing argument, 30 no source folder; the first other failure stops the import and is
  // returned, with what was copied before it left in place.
  EngineResult importDataSet(const char* source, DictionarySetManager* targetSet,
                             ContextFileManager* targetContexts, LinkFileManager* targetLinks);
  // Language data (EngineCoreLanguageData.cpp).
  EngineResult openUserContext();
  void enterUserWordsIntoWordStore(DictionaryBase* dictionary);
  EngineResult openDictionaryContexts();
  EngineResult openDictionaryContext(DictionaryInfo* record, ContextFileSet* set);
  // The open dictionaries in list order to the prediction core with the profile order; a record
  // whose status is not 0 is reported (18) and skipped, the ones after it are still collected.
  EngineResult applyProfileOrder();
  // The user's auto-text store and the mixed-case patterns of the "Dictionaries" folder; any
  // failure gives 56.
  EngineResult loadTextExtras();

  // Start-up, key maps and language data.
  EngineResult loadKeyMap() override;
  EngineResult openUserData() override;
  EngineResult initializeDefault(void* hostContext) override;
  EngineResult initialize(void* hostContext, const char* dataFolder,
                          const EngineCreateSettings* settings) override;
  EngineResult loadLanguageList() override;
  EngineResult countAssociationUse(WordId word, uint32_t entryIndex, uint16_t value) override;
  EngineResult countAssociationUseByText(WordId word, const char16_t* text,
                                         uint32_t value) override;
  EngineResult saveUserData(uint8_t force) override;
  EngineResult saveUserDictionary() override;
  EngineResult openLanguageData(uint8_t* opened, uint32_t value) override;
  EngineResult unloadLanguageData() override;
  EngineResult close() override;
  uint8_t isOpen() override { return languageDataOpen_; }

  // Learning and candidates.
  EngineResult learnCommittedTokens(TokenNode* first, CountedWordList* exclusions, uint32_t mode,
                                    uint32_t value, uint32_t source) override;
  EngineResult learnCommittedWord(TokenNode* node) override;
  EngineResult buildCandidates(InputRecord* input, TokenNode** node, uint32_t offset,
                               CandidateRequest* request) override;
  EngineResult collectContextWords(TokenNode* node, ContextWordList* words, uint8_t force) override;
  EngineResult addNameEntries(const NameEntry* entries, uint64_t count, WideString* units) override;
  EngineResult fillWordList(WordListRequest* request) override;
  EngineResult setReplacementText(const char16_t* key, const char16_t* text) override;
  EngineResult addNaviSelection(uint32_t value, const char16_t* text) override;
  EngineResult removeLastNaviCharacter() override;
  EngineResult clearNaviEntries() override;
  EngineResult learnKeySubstitution(const char16_t* typed, uint64_t typedLength,
                                    const char16_t* chosen, uint64_t chosenLength) override;
  EngineResult findContextLanguage(TokenNode* node, uint8_t* languageId) override;
  EngineResult buildSuggestions(TokenNode* node, CandidateRequest* request) override;
  EngineResult buildWordSuggestions(TokenNode* node, uint32_t position,
                                    KeySuggestionRequest* request) override;

  // User words.
  EngineResult listUserWords(UserWordList* list) override;
  EngineResult deleteUserWordById(WordId word) override;
  EngineResult deleteUserWord(const char16_t* text, WordId* word) override;
  EngineResult addUserWord(const char16_t* text, WordId* word) override;
  EngineResult addUserWordChecked(const char16_t* text, WordId* word, uint32_t option) override;
  EngineResult removeUserWords(uint8_t selector) override;
  EngineResult unsupportedOperation() override;
  EngineResult exportUserWords(const char* path) override;
  EngineResult importUserWords(const char* path) override;
  EngineResult selectUserWordRange(UserWordListing* handle) override;
  EngineResult hasUserWords(UserWordListing* handle, uint8_t* stale) override;
  EngineResult findUserWordsByText(UserWordPageRequest* request) override;
  EngineResult findUserWordsById(UserWordPageRequest* request) override;
  EngineResult buildLinkFiles(TokenNode* first, uint32_t firstOffset, TokenNode* last,
                              uint32_t lastOffset, uint32_t direction, uint32_t value,
                              SuggestionEntry** result) override;

  // Dictionary lists, installation and packages.
  EngineResult getDictionaryList(DictionaryListEntry** list, uint32_t* count) override;
  EngineResult setDictionaryStates(const DictionaryListEntry* entries, uint32_t count) override;
  EngineResult installData(const char* path, uint32_t value, uint8_t* opened,
                           uint8_t* flag) override;
  EngineResult installDataWithOptions(const char* path, uint32_t value, uint8_t* opened,
                                      const CoreFolderSet* folders, uint8_t* flag) override;
  EngineResult upgradeData(const char* path, uint32_t value, uint8_t* opened,
                           uint8_t* flag) override;
  EngineResult upgradeDataWithOptions(const char* path, uint32_t value, uint8_t* opened,
                                      const CoreFolderSet* folders, uint8_t* flag) override;
  EngineResult restoreData(const char* path, uint32_t value, uint8_t* opened,
                           uint8_t* flag) override;
  EngineResult restoreDataWithOptions(const char* path, uint32_t value, uint8_t* opened,
                                      const CoreFolderSet* folders, uint8_t* flag) override;
  EngineResult readPackageInfo(const char* path, uint32_t* recordValue, uint32_t* headerValue,
                               void** recordData) override;
  EngineResult installPackageFile(const char* folder, PackageHeaderInfo** list,
                                  uint32_t* count) override;
  EngineResult getPackageDetails(const char* path, PackageHeaderInfo** description,
                                 uint8_t* found) override;
  EngineResult removePackage(uint8_t id, uint16_t value, uint8_t* opened) override;
  EngineResult removePackageWithFolder(uint8_t id, uint16_t value, uint8_t* opened,
                                       const CoreFolderSet* folders) override;

  // Word pairs and auto-texts.
  EngineResult learnWordPair(const char16_t* first, const char16_t* second) override;
  EngineResult addAutoText(const char16_t* shortcut, const char16_t* expansion) override;
  EngineResult removeAutoText(const char16_t* shortcut) override;
  EngineResult getAutoText(const char16_t* shortcut, AutoTextResult** entry,
                           uint32_t* value) override;
  EngineResult clearAutoTexts() override;
  EngineResult listAutoTexts(AutoTextListing* list) override;
  EngineResult countAutoTextUse(const char16_t* shortcut, uint32_t increment) override;
  EngineResult learnWordTriple(WordId word, WordId previous, WordId earlier) override;
  EngineResult installDataRequest(const InstallRequest* request, uint32_t first, uint32_t second,
                                  uint8_t* reload) override;

  // The user dictionary.
  EngineResult listUserWordCounts(UserWordCountList* list, uint32_t maximum) override;
  EngineResult listUserWordsByCount(UserWordCountList* list, uint32_t order) override;
  EngineResult getUserDictionarySize(uint32_t* wordCount, uint32_t* limit) override;
  EngineResult setUserDictionaryCapacity(uint32_t maximum, uint32_t flag) override;
  EngineResult setUserDictionaryEnabled(uint32_t state) override;
  EngineResult getUserDictionaryEnabled(uint32_t* state) override;
  EngineResult isUserDictionaryFull(uint8_t* full) override;
  EngineResult getWordSource(WordId word, DictionaryInterface** source) override;

  // The core itself.
  uint8_t isInitialised() override { return initialised_; }
  EngineResult attachLocaleRegistry(LocaleRegistry* registry) override;
  LocaleRegistry* localeRegistry() override { return localeRegistry_; }

  // Saving and folders.
  EngineResult saveProfile() override;
  EngineResult saveCaches() override;
  EngineResult saveDictionaryFiles() override;
  EngineResult getOptions(CoreOptionRecord* record) override;
  EngineResult setOptions(const CoreOptionRecord* record) override;
  EngineResult getModeByte(uint8_t* value) override;
  EngineResult setModeByte(uint8_t value) override;
  EngineResult getDataFolder(NarrowString* folder) override;
  EngineResult buildProfilePath(const char* folder, NarrowString* path) override;
  EngineResult copyUserFilesTo(const char* folder) override;
  EngineResult copyUserFilesFrom(const char* folder) override;
  EngineResult copyUserFiles(const char* from, const char* to) override;
  EngineResult changeDataFolder(const char* folder) override;

  // Words.
  EngineResult getWordDetails(WordId word, WordDetails* details) override;
  EngineResult findWordInActiveDictionaries(const char16_t* word, char16_t* shortText,
                                            uint8_t* found) override;
  EngineResult lookupWordIdFromText(WordId* word, const WideString* text, uint8_t flag) override;
  EngineResult getWordText(WideString* text, WordId word) override;
  EngineResult lookupWordForLanguage(WordId* word, const WideString* text, uint32_t mode) override;
  const KeyMapIndexEntry* getKeyAlternatives(uint32_t value, uint32_t mode) override;
  EngineResult getActiveLanguageIds(ActiveLanguageList* ids) override;
  // Outside the interface: the code of the first active language whose dictionary is enabled,
  // else of the first active language. 18 without a prediction core, 3 when none is active.
  EngineResult getActiveLanguageCode(const char16_t** code);
  EngineResult enableAllDictionaries() override;
  EngineResult restrictDictionaries(const CandidateRequest* request) override;
  EngineResult clearWordLists() override;
  EngineResult getDictionaryFileList(DictionaryFileList* list) override;
  EngineResult freeDictionaryFileList(DictionaryFileList* list) override;

  // Options by number, casing and the dictionary states.
  EngineResult setOption(uint32_t id, uint32_t size, const void* value) override;
  EngineResult getOption(uint32_t id, uint32_t size, void* value) override;
  // The 32-bit value that option 180 reads; 0 from construction.
  int32_t option180Value() const { return option180Value_; }
  EngineResult selectCasingForWord(uint8_t id, WordId word) override;
  EngineResult resetCaseFolding() override;
  DictionaryStateTable* dictionaryStateTable() override;
  DictionaryStateTable* dictionaryStateTable2() override { return dictionaryStateTable(); }
  EngineResult applyDictionaryStates() override;
  KeyMapIndex* keyMapIndex() override { return keyMapIndex_; }

  // The emoji values of the last one to three words, the word before the cursor first; 18
  // (reported) without a prediction core.
  EngineResult findEmojiForWords(const std::vector<WideString>& words,
                                 std::vector<uint16_t>* values);

  // The tab-separated debug dumps into a folder (EngineCoreDumps.cpp): every open dictionary of
  // the dictionary set in its order, then the user dictionary; 1, or the first failure.
  EngineResult dumpDictionaries(const char* folder);
  EngineResult dumpDictionaryEntries(const char* folder);
  EngineResult dumpContextCaches(const char* folder);
  EngineResult dumpKeyMap(const char* folder);

  // Autocorrection and forgetting.
  EngineResult applyAutoCorrection(const char16_t* typed, uint64_t typedLength,
                                   const char16_t* candidate, uint64_t candidateLength,
                                   int32_t* editKind, double* score) override;
  EngineResult findAutoCorrection(const WideString* typed, const WideString* accepted,
                                  int8_t slot) override;
  EngineResult getAutoCorrectionText(const char16_t* text, uint64_t length, const char16_t** first,
                                     const char16_t** second) override;
  EngineResult matchCase(char16_t* text) override;
  EngineResult forgetWordInContext(TokenNode* earlier, TokenNode* previous, TokenNode* word,
                                   uint32_t mode) override;
  EngineResult forgetFollowingContext(TokenNode* secondNext, TokenNode* next, TokenNode* word,
                                      uint32_t mode) override;
  EngineResult setProtectedWord(WordId word) override;
  KeyboardGeometry* traceDecoderSettings() override { return &traceSettings_; }
  uint8_t currentLanguageId() override;

  // Intents, languages and the CJK conversions.
  EngineResult loadIntents() override;
  EngineResult clearIntents() override;
  EngineResult setLanguageOption(uint32_t value) override;
  EngineResult convertReadingToSentence(const char16_t* keys, uint64_t count, char16_t* sentence,
                                        uint64_t capacity) override;
  void resetSentenceLattice() override;
  const uint8_t* cjkBridgeQuery(uint32_t index, uint8_t option, int32_t position) override;
  EngineResult setInputMode(uint32_t mode) override;
  EngineResult setCjkInputOption(uint32_t value) override;
  EngineResult setEnglishMix(uint32_t value) override;
  EngineResult isEnglishMixActive(uint8_t* active) override;
  EngineResult addCjkUserWord(const char16_t* spelling, const char16_t* characters,
                              const uint8_t* keyLengths) override;
  EngineResult learnCjkWord(const char16_t* spelling, uint64_t length, const uint8_t* keyLengths,
                            const char16_t* characters, int32_t* known) override;
  EngineResult phraseUse(uint32_t index, uint8_t userFlag, uint32_t count) override;
  EngineResult cjkBridgeLookup(InputRecord* input, uint64_t keyPosition, uint32_t toneState,
                               uint16_t* mark) override;
  EngineResult cjkBridgeConvert(uint32_t index, uint8_t severalReadings, char16_t* buffer,
                                uint32_t capacity, uint32_t* written, uint32_t readingCount,
                                uint32_t value) override;
  EngineResult findUserReading(UserReadingQuery* query) override;
  EngineResult resetRequestState() override;

  // Application categories.
  EngineResult addAppMapping(const char* application, uint32_t* category) override;
  EngineResult setAppMapping(const char* application, uint32_t category) override;
  EngineResult getAppCategoryFor(const char* application, uint32_t* category) override;
  uint32_t defaultAppCategory() override;
  uint32_t currentAppCategory() override;
  EngineResult setCurrentAppCategory(uint32_t category) override;
  EngineResult setAppMapState(uint32_t state) override;
  EngineResult setAppCategoryOption(uint32_t value) override;
  uint32_t appMapState() override;
  EngineResult setLearningSuspended(uint8_t flag) override;
  EngineResult setSearchMode(uint8_t mode) override;

  // Intents.
  EngineResult resetIntents() override;
  EngineResult getIntents(IntentResultList* results, uint32_t count, uint8_t option1,
                          uint8_t option2, uint8_t option4, uint8_t option10) override;
  EngineResult queryIntents(TrendingCategoryHolder* categories) override;
  EngineResult learnForIntentsA(TokenNode* last) override;
  EngineResult learnForIntentsB(TokenNode* last, uint8_t option) override;
  EngineResult learnForIntentsC(TokenNode* last, void* argument) override;
  EngineResult loadIntentsWithOptions(const char* folder, const char* dictionaryVersion,
                                      const char* fileVersion, uint8_t compiledOnly) override;
  EngineResult buildKanaReading(InputRecord* input) override;
  EngineResult setIntentsValue(uint32_t value) override;
  EngineResult setInputTypeOption(uint32_t value) override;
  EngineResult setAutoTextEnabled(uint32_t value) override;
  EngineResult setRestoreSourceFolder(const char* folder) override;
  EngineResult completeInSecondaryLanguage(const uint16_t* keyCodes, uint16_t count,
                                           TokenNode* node, CandidateRequest* request) override;
  uint8_t isAllDigits(const char16_t* text) override;

  // Navigation words.
  EngineResult loadNaviDatabase(const char* path, char** headerText, uint16_t* length) override;
  EngineResult setNaviState(uint8_t state) override;
  EngineResult deleteNaviFrequencyFiles(const char* dataFolder) override;
  uint16_t naviValue() override;
  // Waits for a running navigation loader and takes its result (EngineCoreNavigation.cpp).
  EngineResult waitForNaviLoader();

 private:
  // The loader thread and what the command thread does with it.
  static void naviLoaderMain(NaviLoader* loader, NaviWordDatabase* database, uint8_t language,
                             bool applyFrequencies, const char* path);
  EngineResult startNaviLoader(uint8_t language);
  // Joins a finished loader (with wait, a running one too) and sets the loaded flags by its result.
  void collectNaviLoader(bool wait);
  void unloadNaviDatabase();

  // The installer's run with the user data saved before and the language data reopened after:
  // 85 or 58 when the user data cannot be saved first, else the installer's result as
  // afterInstall leaves it.
  EngineResult runInstaller(uint32_t kind, const char* path, uint8_t firstOption,
                            uint8_t secondOption, const CoreFolderSet* folders, uint8_t* opened,
                            uint8_t* flag);
  EngineResult afterInstall(EngineResult result, uint8_t* opened, uint8_t reload, uint8_t* flag,
                            const char* name);
  // The installer's run itself over the core's managers: its result, the reload flag it leaves
  // and the name of the dictionary it installed (6 bytes).
  EngineResult runPackageInstall(uint32_t kind, const char* path, uint8_t firstOption,
                                 uint8_t secondOption, const CoreFolderSet* folders,
                                 uint8_t* reload, char* installedName);
  // The dictionaries of the set opened, the profile read and applied, the user dictionary opened
  // with the special characters merged into it (EngineCoreLanguageData.cpp).
  EngineResult setUpLanguageDictionaries();
  void releaseInstalledPackages();
  // The installed package's file in the dictionaries folder.
  EngineResult installedPackagePath(const PackageHeaderInfo& package, NarrowString* path) const;
  // Clears the WordIds of the first 5 tokens from first on whose dictionaries are disabled (all
  // of them without a state table).
  void filterDisabledWords(TokenNode* first);
  EngineResult resolveDataFolder(const char* folder);
  EngineResult createManagers(const char* givenFolder);
  // Deletes every manager in the order of destruction and clears the pointers.
  void releaseManagers();
  void freeDataFolder();
  KeyMapIndex* freshKeyMapIndex();
  // Replaces the key-map index by fresh (owned from here), records path when given, builds the
  // index's tables and attaches it to the dictionaries.
  EngineResult installKeyMapIndex(KeyMapIndex* fresh, const char* path);
  EngineResult attachKeyMapToDictionaries();
  // Every dictionary of the set opened again with its correction rules (and, with refreshFiles,
  // stale files built again for the current key map); the set's options restored afterwards.
  EngineResult openDictionariesWithCorrectionRules(bool refreshFiles);
  // Options by id (EngineCoreOptions.cpp).
  EngineResult applyOption(uint32_t id, const void* value);
  EngineResult applyTextOption(uint32_t id, uint32_t size, const void* value);
  EngineResult readOption(uint32_t id, void* value);

  const CoreFactories& factories_;

  void* hostContext_ = nullptr;
  CoreSettings settings_ = {};
  LocaleRegistry* localeRegistry_ = nullptr;  // not owned
  uint8_t initialised_ = 0;
  ZOMPalContext palContext_;
  char* dataFolder_ = nullptr;  // owned, without a trailing "/"
  NarrowString profileFolder_;
  NarrowString keyMapPath_;
  uint8_t keyMapLoaded_ = 0;
  int32_t requestedKeyMapVariant_ = 0;
  KeyMapIndex* keyMapIndex_ = nullptr;
  DictionarySetManager* dictionarySetManager_ = nullptr;
  DictionaryManager* dictionaryManager_ = nullptr;
  ContextFileManager* contextFileManager_ = nullptr;
  LinkFileManager* linkFileManager_ = nullptr;
  AppCategoryMap appCategoryMap_;
  DataPackageInstaller* dataInstaller_ = nullptr;
  PredictionCore* predictionCore_ = nullptr;
  TransliterationTable* transliterationTable_ = nullptr;
  CjkBridge* cjkBridge_ = nullptr;
  uint8_t saveProfileOnExit_ = 1;
  uint8_t saveCachesOnExit_ = 1;
  uint8_t saveDictionaryFilesOnExit_ = 1;
  uint8_t closeDictionariesOnOpen_ = 0;
  uint8_t closeUserDictionaryOnOpen_ = 0;
  uint8_t forceCorrectionFiles_ = 0;
  int32_t option180Value_ = 0;
  uint8_t languageDataOpen_ = 0;
  uint8_t modeByte_ = 0;
  uint8_t naviMode_ = 0;
  uint8_t naviFrequencyUsable_ = 1;
  char naviDataPath_[kCorePathMaxLength + 1] = {};
  uint8_t naviDatabaseLoaded_ = 0;
  uint8_t naviLoaderRunning_ = 0;
  KeyboardGeometry traceSettings_;
  TraceDecoder* traceDecoder_ = nullptr;
  CoreTraceServices* traceServices_ = nullptr;  // what the trace decoder asks of the core
  IntentEngine* intentEngine_ = nullptr;
  NaviWordDatabase* naviWordDatabase_ = nullptr;
  NaviLoader* naviLoader_ = nullptr;  // owned; the running or finished, not yet joined loader
  PackageHeaderInfo* installedPackages_ = nullptr;  // owned array
  uint32_t installedPackageCount_ = 0;
};
