// EngineSession: the engine's input manager, one object from the framework's initialisation to
// the engine's destruction. It owns everything between a typed key and a candidate request: the
// composition and a saved copy of it, the conversion modes' input record, the typed text as a
// token list with the text context around the cursor (and a second pair for candidate requests
// on given keys), the locale registry it lends to the core, the Vietnamese composer, and the
// EngineCore, which it creates, opens, saves and deletes.
//
// Construction runs step by step and stops at the first failure, whose result constructionStatus
// reports (1 = usable; 83 the lock, 16 memory, else the core's result); the framework gives up a
// session that is not usable. Destruction closes the language data, shuts the core down and
// deletes it, then the members, then the lock.
//
// Key references: the composition, the saved sequence, the composition token of each text context
// and the conversion input's per-key alternatives point into the core's key-map index. The session
// remembers the index and its rebuild stamp; whenever they change (an option that reloads the key
// map, or any other rebuild) it drops every such reference before reading one again
// (syncKeyReferences), and looks the conversion keys up again in the new index.
//
// Not thread-safe: every operation runs under the engine's command lock. The session's own lock
// (lock/unlock) is a recursive section that nothing in the engine takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "EngineResult.h"
#include "NarrowString.h"
#include "SessionFileRecord.h"
#include "WideString.h"
#include "engine/cjk/VietnameseComposer.h"
#include "engine/command/EngineOperations.h"
#include "engine/core/CandidateRequest.h"
#include "engine/core/EngineCore.h"
#include "input/EngineObject.h"
#include "input/InputListOwner.h"
#include "input/InputSequence.h"
#include "input/InputTokenList.h"
#include "input/LocaleRegistry.h"
#include "input/SuggestionEntry.h"
#include "input/TextContext.h"
#include "input/TextScanner.h"
#include "input/TokenNode.h"
#include "input/Tokenizer.h"
#include "input/session/CommitRecords.h"
#include "input/session/KeyEvent.h"
#include "input/session/SessionRecords.h"
#include "zomsysmem/zomcritsection.h"

// Results of the session's own lock.
inline constexpr EngineResult kResultSessionUnlockFailed = 82;
inline constexpr EngineResult kResultSessionLockCreateFailed = 83;
inline constexpr EngineResult kResultSessionLockBusy = 84;
// No data folder was accepted, or the language data is not open.
inline constexpr EngineResult kResultNoDataFolder = 88;
inline constexpr EngineResult kResultEngineNotReady = 19;
// A missing buffer, list or input record, or a reading of no or too many units.
inline constexpr EngineResult kResultBadBuffer = 110;

// Composition modes (input type codes). 1024 is the service's own code for its Japanese mode: it
// is kept and reported as set, and acts as kModeJapaneseRomaji wherever the mode is tested.
inline constexpr uint32_t kModeAlphabetic = 1;
inline constexpr uint32_t kModeZhuyin = 4;
inline constexpr uint32_t kModePinyinSentence = 64;
inline constexpr uint32_t kModeZhuyinSentence = 128;
inline constexpr uint32_t kModeJapaneseKana = 256;
inline constexpr uint32_t kModeJapaneseRomaji = 512;
inline constexpr uint32_t kModeJapaneseService = 1024;

inline bool isJapaneseMode(uint32_t mode) {
  return mode == kModeJapaneseKana || mode == kModeJapaneseRomaji || mode == kModeJapaneseService;
}
inline bool isSentenceMode(uint32_t mode) {
  return mode == kModePinyinSentence || mode == kModeZhuyinSentence;
}

// Option ids the session handles itself before (or instead of) the core.
inline constexpr uint32_t kOptionCharacterReplacement = 190;
inline constexpr uint32_t kOptionKeyMapVariant = 114;
inline constexpr uint32_t kOptionCustomKeyMap = 117;

inline constexpr uint32_t kSessionOptionLearning = 0x1;
inline constexpr uint32_t kSessionOptionAppendLineBreaks = 0x2;
inline constexpr uint32_t kSessionOptionAmbiguousRebuilt = 0x10;

// The core's learning of word pairs and triples from the nodes around a learned word. The session
// forwards to the learner it is given; without one each call answers 1.
class PairLearner {
 public:
  virtual ~PairLearner() = default;
  // The node with the significant nodes before it (either may be null).
  virtual EngineResult learnPairFromTokens(TokenNode* earlier, TokenNode* previous,
                                           TokenNode* node) = 0;
  // node followed by next and, when not null, the node after next.
  virtual EngineResult learnPairFromToken(TokenNode* after, TokenNode* next, TokenNode* node,
                                          uint32_t mode) = 0;
  virtual EngineResult setLearningContext(WordId word) = 0;
};

// The Hangul keypad whose vowels are typed as strokes.
inline constexpr uint16_t kKeyboardTypeStrokeKeypad = 12;

using SessionVersion = EngineDataVersion;

// Where the session's core and lock come from: the engine's own by default; tests give a core of
// their own or a lock that cannot be made.
struct SessionFactories {
  // A core through the construction-failure protocol, or null.
  EngineCore* (*createCore)(void* context);
  void* coreContext;
  ZOMStatus (*createLock)(ZOMCritSection** section);
  // The Vietnamese composer through the construction-failure protocol; null: the engine's own.
  VietnameseComposer* (*createComposer)() = nullptr;
};

const SessionFactories& defaultSessionFactories();
// The Zhuyin tone number of a tone mark: 2 to 5, else 0.
uint8_t toneNumberOfMark(char16_t mark);
// The engine's core: the allocation-failure flag cleared before and tested after construction.
EngineCore* createEngineCore();

class EngineSession final : public EngineObject, public SessionOperations, public InputListOwner {
 public:
  // dataFolder may be null (the framework passes none and sets it later); folderText and
  // profile go to the core's initialisation as they are.
  EngineSession(const char* dataFolder, const char* folderText, const EngineCreateSettings* profile,
                const SessionFactories& factories = defaultSessionFactories());
  ~EngineSession() override;
  EngineSession(const EngineSession&) = delete;
  EngineSession& operator=(const EngineSession&) = delete;

  EngineResult constructionStatus() const { return initStatus_; }

  // --- What the command interface asks (SessionOperations).
  EngineResult status() override { return initStatus_; }
  EngineInterface* core() override { return engineCore_; }
  EngineResult setDataFolder(const char* path) override;
  EngineResult openDictionaries() override;
  EngineResult saveUserData() override;
  EngineResult shutdownCore() override;
  bool resetUserDataOnShutdown() override { return resetUserData_ != 0; }
  EngineResult getDataFolder(NarrowString* folder) override;
  EngineResult getRestoreSourceFolder(NarrowString* folder) override;
  EngineResult setRestoreSourceFolder(const char* path) override;
  EngineResult deleteNaviFrequencyFiles(const char* dataFolder) override;
  void resetInputSequence() override { composition_.reset(); }
  EngineResult dumpDebugState(uint32_t kind) override;
  uint32_t getFlags() override { return optionFlags_; }
  void setFlags(uint32_t set, uint32_t clear) override { changeOptionFlags(set, clear); }
  // Non-zero while a composed word stands at the cursor in a word state other than 0.
  uint32_t hasOpenComposition() override;
  // Ends the composition in the state record[0] names; 13 for a null record.
  EngineResult closeComposition(const uint32_t* record) override;
  // Up to count keys and composed characters before the cursors.
  EngineResult removeComposedCharacters(uint64_t count) override;

  InputListOwner* inputListOwner() override { return this; }

  // --- What the typed input list asks (InputListOwner).
  bool isWordLanguageAOrI(const TokenNode* node) override;
  TextContext* mainTextContext() override { return context_; }
  const char16_t* localeLanguageTag() override;
  EngineResult lookupWordIdFromText(WordId* id, const WideString& text) override;
  EngineResult learnMarkedWord(const WideString& typed, const WideString& accepted,
                               uint8_t slot) override;

  // --- Options, flags, version, lock.
  EngineResult setOption(uint32_t id, uint32_t size, const void* value) override;
  EngineResult getOption(uint32_t id, uint32_t size, void* value) override;
  void changeOptionFlags(uint32_t set, uint32_t clear) {
    optionFlags_ = (optionFlags_ | set) & ~clear;
  }
  void setOptionFlags(uint32_t flags) { optionFlags_ = flags; }
  uint32_t getOptionFlags() const { return optionFlags_; }
  // 2, 0, 26, 78; 13 for a null record.
  static EngineResult getVersion(SessionVersion* version);
  EngineResult setEnglishMix(uint32_t value);
  EngineResult setVietnameseMode(uint32_t mode);
  // Tries attempts times without waiting, 1 ms apart: 1 held, 84 not taken (0 attempts: at once).
  EngineResult lock(uint32_t attempts);
  EngineResult unlock();
  // 15 while the session-enabled flag is not 1, 79 without a core, else the core's
  // isInitialised (1 initialised, 0 not).
  EngineResult checkReady();
  // Empties both input lists, resets both contexts, the current word and the composition.
  EngineResult resetTextState();
  // Drops every key reference into a key-map index that was rebuilt or replaced since the
  // session last looked; run before key references are read.
  void syncKeyReferences();

  // --- Composition modes, kana variants, bracket pairs.
  EngineResult setInputMode(uint32_t mode) override;
  uint32_t compositionMode() const { return compositionMode_; }
  // Writes character over the key before the cursor and the character before the composition
  // cursor; index receives that composition index. With nothing before a cursor nothing is
  // written there and the index is 0.
  char16_t replaceKeyBeforeCursor(uint64_t* index, char16_t character);
  // The variant that follows character in its kana cycle; character itself without one.
  char16_t nextKanaVariant(char16_t character) const;
  bool kanaVariantsMissing() const { return kanaVariants_.empty(); }
  void loadKanaVariants();
  void loadBracketPairs();
  const std::map<char16_t, char16_t>& kanaVariantsTable() const { return kanaVariants_; }
  const std::map<char16_t, char16_t>& bracketPairs() const { return bracketPairs_; }
  int32_t getCompositionState() const { return input_.compositionState; }
  // Stores the state; 4 types the composition as text, 8 drops it; both empty the keys and the
  // committed pieces. The result of that typing or deletion, else 1.
  EngineResult setCompositionState(int32_t state);
  void clearSegments();
  void resetCandidateState();

  // --- Data folder, language data, saving, user-data reset.
  EngineResult createCore(const char* folderText, const EngineCreateSettings* profile);
  EngineResult destroyCore();
  uint8_t hasDataFolder() const { return dataFolderSet_; }
  EngineResult closeDictionaries();
  bool isOpen() override;
  EngineResult reloadDictionaries() override;
  // The data folder, then "/" unless name starts with '/' or '\\', then name (when not null).
  EngineResult buildDataPath(NarrowString* out, const char* name) override;
  EngineResult setResetUserDataOnShutdown(int32_t flag) override;
  EngineResult loadNaviDatabase(const char* folder, char** headerText, uint16_t* length);
  EngineResult setNaviState(uint8_t state);
  // One folder of the reset: D/name takes the tree S/name, merged (keep 1) or replaced. 18 null
  // folder; 0 a path that does not fit or a failed system-layer step (D/name then unchanged when
  // it was to be replaced); 1.
  static EngineResult restoreUserDataFolder(const char* dataFolder, const char* sourceFolder,
                                            const char* name, uint8_t keep);
  static EngineResult restoreUserDataFolders(const char* dataFolder, const char* sourceFolder);
  static EngineResult deleteUserDataFile(const char* dataFolder, const char* subFolder,
                                         const char* fileName);
  static EngineResult deleteUserDataFiles(const char* dataFolder);

  // --- Key processing.
  // 13 for a null key, character 0 or a full key buffer; 0 for a sentence-mode key without a key
  // or with more than 49 keys after the cursor; else 1 or the failure of what it calls.
  EngineResult processKey(KeyEvent* key, int32_t kind, KeyInputResult* result);
  EngineResult typeCharacter(char16_t character);
  EngineResult typeAmbiguousCharacter(char16_t character);
  // The attribute byte of character; wordFlag (optional) true for punctuation, digits, letters.
  uint8_t characterAttributes(char16_t character, uint8_t* wordFlag) const;
  static bool isBreakCharacter(char16_t character);
  void clearJamoCount() { hangulJamoCount_ = 0; }
  uint8_t hangulJamoCount() const { return hangulJamoCount_; }

  // --- Commit records of the conversion modes.
  // 110 for a null text or a full history, 0 when the text does not fit; 1.
  EngineResult pushCommitRecord(int32_t kind, const char16_t* text, uint64_t length, uint8_t count,
                                uint8_t keyEntries);
  // 15 when there is none; 1.
  EngineResult popCommitRecord();
  EngineResult dropLastCommit() { return popCommitRecord(); }

  // --- Candidate commit and undo (EngineSessionCommit*.cpp, EngineSessionUndo.cpp).
  // Fills result from its chosen entry: what the text field deletes and inserts and where the
  // composition stands afterwards. 13 no record or entry; 0 an empty text in a composition; 16.
  EngineResult prepareCandidateCommit(KeyInputResult* result);
  // Applies a prepared result to the keys, the composition, the typed text and the learning.
  EngineResult commitCandidate(KeyInputResult* result);
  // Gives the last partial commit back as keys. 110 null result; 15 no key lengths; 0 nothing
  // to undo, or an undo that would not fit (more than 254 keys, counts that do not add up).
  EngineResult undoLastCommit(KeyInputResult* result);
  void recordSegmentCommit(SuggestionEntry* entry, bool endsComposition);
  void recordSyllableCommit(SuggestionEntry* entry, bool endsComposition);
  // After a partial commit of a long sentence composition: the kept segmentation loses the
  // segments of the consumed keys.
  void updateLongComposition(uint64_t length, uint64_t consumed);
  EngineResult learnAutoTextContext(WordId word);
  bool isCursorAtTokenEnd() const;
  EngineResult retypeTokenTail();
  TokenNode* findMarkStart(TokenNode* node, uint64_t count, uint64_t* tokens);
  uint64_t countTrailingPunctuation() const;
  const JapaneseCommitHistory& japaneseHistory() const { return japaneseHistory_; }

  // --- Learning from text (EngineSessionLearning.cpp). Flags: CommitRecords.h.
  // 18 without a core; the word at or before the cursor, or the whole typed text.
  EngineResult learnText(uint32_t flags, LearningCallback callback = nullptr,
                         void* callbackData = nullptr) override;
  EngineResult learnWordAtCursor(uint32_t flags);
  EngineResult learnTokens(InputTokenList* list, TextContext* context, const char16_t* language,
                           uint32_t flags, LearningCallback callback, void* callbackData);
  EngineResult prepareTextScanner(TextScanner* scanner) override;
  EngineResult learnTextWithScanner(TextScanner* scanner, const char16_t* language, uint32_t flags,
                                    CountedWordList* words, uint32_t source) override;
  EngineResult applyToScannedTokens(TextScanner* scanner, const char16_t* language,
                                    uint32_t value) override;
  // The per-token handler over a scanned text: from last back to first, each word token the core
  // knows gets its WordId.
  EngineResult handleScannedTokens(TokenNode* first, TokenNode* last, uint32_t value);
  // Every space- or line-separated word of text to the user dictionary; 5 for no text.
  EngineResult addUserWordsFromText(const char16_t* text, uint64_t length) override;
  EngineResult learnInputSequenceWords();
  // --- Dictionary, user-word, auto-text, package and navigation commands
  // (EngineSessionCommands.cpp). Each forwards to the core; "18" means 18 without a core.
  EngineResult storeWordPair(const WideString& word, const WideString& companion);
  EngineResult learnKeySubstitution(const char16_t* typed, uint64_t typedLength,
                                    const char16_t* chosen, uint64_t chosenLength);
  EngineResult addNaviSelection(uint32_t entryId, const char16_t* text);
  EngineResult removeLastNaviCharacter();
  EngineResult clearNaviEntries();
  EngineResult fillWordList(WordListRequest* request);
  EngineResult getDictionaryList(DictionaryListEntry** list, uint32_t* count) override;
  EngineResult listUserWords(UserWordList* list);
  // The tokens lose WordId word whatever the core answers.
  EngineResult deleteUserWordById(WordId word) override;
  // The tokens lose the deleted word's WordId only when the core deleted it.
  EngineResult deleteUserWord(const char16_t* text, WordId* word) override;
  EngineResult addUserWord(const char16_t* text, WordId* word) override;
  EngineResult addUserWordChecked(const char16_t* text, WordId* word, uint32_t option);
  EngineResult learnWordPair(const char16_t* previous, const char16_t* next) override;
  EngineResult getWordDetails(WordId word, WordDetails* details);
  EngineResult findWordInActiveDictionaries(const char16_t* word, char16_t* shortText,
                                            uint8_t* found);
  EngineResult addAutoText(const char16_t* shortcut, const char16_t* expansion) override;
  EngineResult removeAutoText(const char16_t* shortcut) override;
  EngineResult getAutoText(const char16_t* shortcut, AutoTextResult** entry, uint32_t* value);
  EngineResult clearAutoTexts() override;
  EngineResult listAutoTexts(AutoTextListing* list) override;
  EngineResult countAutoTextUse(const char16_t* shortcut, uint32_t increment);
  EngineResult removeUserWords(uint8_t selector) override;
  EngineResult removeUserWordByIdUnsupported(WordId word);
  EngineResult readPackageInfo(const char* path, uint32_t* recordValue, uint32_t* headerValue,
                               void** recordData);
  EngineResult installPackageFile(const char* folder, PackageHeaderInfo** list, uint32_t* count);
  EngineResult getDictionaryFileList(DictionaryFileList* list);
  EngineResult freeDictionaryFileList(DictionaryFileList* list);
  EngineResult setIntentsValue(uint32_t value);
  EngineResult setAutoTextEnabled(uint32_t value);
  EngineResult setInputTypeOption(uint32_t value);
  // Install and removal: 75 for an installation that reopened the dictionaries; 40, 58, 85,
  // 100 and 103 are outcomes, recorded without the error flag; the tokens lose their WordIds.
  EngineResult installData(const char* path);
  EngineResult installDataWithOptions(const char* path, const CoreFolderSet* folders);
  EngineResult upgradeData(const char* path);
  EngineResult upgradeDataWithOptions(const char* path, const CoreFolderSet* folders);
  EngineResult restoreData(const char* path);
  EngineResult restoreDataWithOptions(const char* path, const CoreFolderSet* folders);
  EngineResult installDataRequest(const InstallRequest* request);
  EngineResult removePackage(uint8_t id, uint16_t value);
  EngineResult removePackageWithFolder(uint8_t id, const CoreFolderSet* folders);
  static EngineResult mapInstallResult(EngineResult result, uint8_t reopened);
  void onLanguageChanged() override;
  EngineResult setDictionaryStates(const DictionaryListEntry* entries, uint32_t count) override;
  EngineResult linkWords(uint64_t first, uint64_t second, uint32_t a, uint32_t b,
                         SuggestionEntry** data);
  EngineResult buildCandidatesBeforeSpace(CandidateRequest* request);
  EngineResult buildPunctuationCandidates(PunctuationRequest* request);
  EngineResult buildReplacementText(ReplacementTextRequest* request);
  // Every token loses its WordId (or only WordId word), and the text context is reset.
  void clearWordIds();
  void clearWordId(WordId word);
  uint64_t pendingCursorOffset() const { return pendingCursorOffset_; }

  uint32_t lastLearnFlags() const { return lastLearnFlags_; }
  uint64_t learnTextCount() const { return learnTextCount_; }
  void setPairLearner(PairLearner* learner) { pairLearner_ = learner; }

  // --- Cursor movement, deletion and the learning around them.
  EngineResult setContextText(const char16_t* text, uint8_t learn, uint8_t option);
  EngineResult setCursorPosition(uint64_t position);
  // 13 when more than kMaxPaddingBreaks line breaks would be typed.
  EngineResult padToPosition(uint64_t from, uint64_t to);
  EngineResult cursorLeft();
  EngineResult cursorRightPadded();
  EngineResult finishWordAfterMove(const uint32_t* keyFlags);
  EngineResult setCompositionCursor(uint64_t position);
  EngineResult deleteAroundCursor(uint64_t before, uint64_t after);
  EngineResult deleteAround(uint64_t before, uint64_t after, uint8_t learnPairs);
  EngineResult deleteBefore(uint64_t count);
  EngineResult deleteKeys(uint64_t count, uint8_t adjust);
  EngineResult endIfEmpty();
  EngineResult learnCurrentWord() { return learnText(kLearnCurrentWord); }
  EngineResult learnPairsAround(uint64_t before, uint64_t after);
  EngineResult learnPairsBetween(TokenNode* first, TokenNode* last, uint32_t mode);
  EngineResult learnNode(TokenNode* node, uint8_t first, uint8_t second, uint32_t mode);
  EngineResult learnPairForNode(TokenNode* node, uint32_t mode);
  static constexpr uint64_t kMaxPaddingBreaks = 4096;
  static constexpr uint32_t kLearnCurrentWord = 16;

  // --- State queries, setters and debug output.
  EngineResult getInputState(InputStateRecord* record);
  EngineResult describeWord(InputStateRecord* record);
  EngineResult getCursorPosition(uint64_t* out) const;
  EngineResult getTextLength(uint64_t* out) const;
  EngineResult getCompositionCursor(uint64_t* out) const;
  EngineResult getCompositionLength(uint64_t* out) const;
  EngineResult getPrefixLength(uint64_t* out) const;
  EngineResult getConvertedLength(uint64_t* out) const;
  char16_t keyBeforeCursor() const;
  bool hasCommits() const { return input_.commitCount != 0; }
  EngineResult currentLanguageId(uint8_t* out);
  const char16_t* currentLanguageTag() { return localeLanguageTag(); }
  bool usesWideSpacing();
  // The word around the cursor relative to the composition's start: start, the end of its part
  // typed so far, and flag 1 when the cursor is at the word's start; mode kMarkedRangeJoin takes
  // the joined punctuation in. An empty composition gives 0, 0, flag 1; an empty input list 15.
  EngineResult getMarkedRange(uint64_t* start, uint64_t* end, uint8_t* flag, uint32_t mode);
  // The whole word's length; flag 1 when its token holds an emoji.
  EngineResult getMarkedSpan(uint64_t* out, uint32_t mode, uint8_t* flag);
  // Whether the text context's current token carries a WordId.
  bool currentTokenHasWordId() const;
  // 1 when the word at the input cursor has no learned count or was used more than three times
  // (its count above kRecentWordCount); 0 for a word the user has used only a few times.
  EngineResult checkCurrentWordRecord() override;
  static constexpr uint32_t kRecentWordCount = 3;
  // In a word-based language sets the current input node's flag: false without a node.
  bool setCurrentNodeFlag(uint32_t flag);
  EngineResult emojiTokenLength(uint64_t* out) const;
  EngineResult getTextUpToCursor(WideString* out) const;
  EngineResult getInputText(WideString* out) const;
  EngineResult getCurrentNode(TokenNode** out) const;
  bool isCurrentNodeWordLanguage();
  bool nextTokenIs(char16_t character) const;
  bool isSentenceStart();
  EngineResult setIntentsEnabled(uint32_t value);
  EngineResult setLanguageOption(uint32_t value);
  EngineResult setCjkInputOption(uint32_t value);
  // Empties words, then has the core collect the context words before the current context node.
  EngineResult collectContextWords(ContextWordList* words);
  uint32_t getLanguageOption() const { return languageOption_; }
  EngineResult finishCurrentWord(uint32_t how);
  bool typedPunctuationJoinsWord() override;
  EngineResult learnTokensUpTo(TokenNode* first, TokenNode* stop);
  // Replaces the input text by text with few edits; 15 when text is shorter than position.
  EngineResult replaceText(const WideString& text, uint64_t position, uint32_t mark);
  // The cells of the table replaceText compares the differing middles in; a larger middle is
  // replaced whole.
  static constexpr uint64_t kMaxEditTableCells = 1048576;
  EngineResult lookupNodeWordId(TokenNode* node, uint32_t mode);

  // --- Intent analysis and case matching, forwarded to the core (79 without one).
  EngineResult learnForIntentsA(TokenNode* node);
  EngineResult learnForIntentsB(TokenNode* node, uint8_t option);
  // sentiment is set to 0; when text stands before the cursor word, the core scores the finished
  // words up to it (those before a word still being typed). 1, or a failed context refresh.
  EngineResult learnForIntentsC(double* sentiment);
  // SessionOperations: the intents commands. analyzeCurrentWord: 110 with the analysis off; else
  // the word at the cursor (up to the cursor) goes to the typed-text analysis, 1 without one.
  EngineResult analyzeCurrentWord() override;
  EngineResult getSentiment(double* value) override { return learnForIntentsC(value); }
  // 15 unless the intents were enabled with 1.
  EngineResult loadIntentsWithOptions(const char* folder, const char* dictionaryVersion,
                                      const char* fileVersion, uint8_t compiledOnly) override;
  EngineResult matchCase(char16_t* text);
  EngineResult dump(uint32_t type);
  EngineResult dumpAll();
  EngineResult dumpToken(const Token* token, int32_t index);
  EngineResult traceText(const char* text, uint32_t level);

  // --- Composition upkeep, text insertion and Hangul.
  EngineResult insertText(const TextInsertion* request);
  EngineResult insertAmbiguousText(const char16_t* text);
  EngineResult insertPlainText(const char16_t* text);
  EngineResult syncAfterInsert(uint64_t position, char16_t character, uint8_t attributes,
                               uint8_t spaceCheck, uint8_t wordFlag,
                               const KeyMapIndexEntry* keyRecord);
  EngineResult syncAfterDelete(uint64_t position, uint64_t count);
  EngineResult rebuildComposition();
  EngineResult changeAmbiguity(uint32_t modeBits);
  EngineResult applyAttributeMasks(size_t index, size_t count, const uint8_t* setMasks,
                                   const uint8_t* clearMasks);
  EngineResult composeHangul(uint64_t position, char16_t character, uint8_t attributes,
                             uint8_t wordFlag, const KeyMapIndexEntry* keyRecord);
  EngineResult removeHangulJamo();
  // Rebuilds the text context around the input cursor; 1 for an empty input list.
  EngineResult rebuildCursorContext();

  // --- Readings, segments and key classification.
  EngineResult replaceReading(KeyInputResult* result, int32_t flag, const char16_t* reading);
  // keys and composition hold keyCapacity and compositionCapacity units.
  EngineResult getSpelling(char16_t* keys, size_t keyCapacity, char16_t* composition,
                           size_t compositionCapacity, uint64_t* length, uint64_t* start);
  EngineResult lastCommitText(char16_t* buffer, size_t capacity, int32_t* kind) const;
  void dropLeadingSegments(uint64_t count, uint64_t keyIndex);
  void syncSegments();
  uint64_t segmentCount() const { return input_.segments.segmentCount; }
  EngineResult classifyTerminator(char16_t character, uint8_t* spaceFlag, char16_t* out,
                                  uint32_t keyFlags);
  EngineResult endsWord(char16_t character, uint32_t* out);
  // text holds capacity units (at least 4 for a space, the character, a space and the NUL).
  bool punctuationSpacing(char16_t character, char16_t* text, size_t capacity,
                          uint8_t* spaceBefore);
  EngineResult toneLookup(uint16_t* mark);
  // One unit of a token-node chain's text: the unit at index of node's token goes to out (0 when
  // there is none) and index advances; the node to go on with is returned: node itself, or at
  // the end of its text the next node with index 0. Nodes without text are passed over.
  static TokenNode* nextTextUnit(TokenNode* node, char16_t* out, uint64_t* index);

  // --- CJK conversions, forwarded to the core (79 without one).
  EngineResult learnCjkWord(const char16_t* spelling, uint64_t length, const uint8_t* keyLengths,
                            const char16_t* characters, int32_t* known);
  // Null key lengths stand for the input record's piece lengths. After the core's answer the key
  // lengths, the commit history and the selected segment are cleared, whatever the answer.
  EngineResult addCjkUserWord(const char16_t* spelling, const char16_t* characters,
                              const uint8_t* keyLengths);
  // The typed keys converted as one sentence into sentence (capacity units).
  EngineResult convertSentence(char16_t* sentence, uint64_t capacity);
  EngineResult phraseUse(uint16_t index, uint8_t userFlag, uint8_t count);

  // --- Candidate requests.
  // 18 without a core; 13 for a null request or list; else the core's result after the session's
  // edits (a key sequence replaces "nothing found" outside the alphabetic mode).
  EngineResult buildCandidates(CandidateRequest* request);
  // A request of mode 0 and exactly the default flags.
  EngineResult buildDefaultCandidates(CandidateRequest* request);
  // Brings the text context up to the input list's cursor.
  EngineResult refreshContext();
  // refreshContext unless the text context already has a cursor word.
  EngineResult locateContextCursorWord();
  // A request of the given mode and maximum into list, flags 0x28 and 0x02 for a, 0x01 for b.
  EngineResult buildCandidatesWithOptions(int32_t mode, int32_t maximum, uint8_t a, uint8_t b,
                                          SuggestionEntryList* list);
  // Suggestions for request's keys typed into the second input list, which is empty again after.
  EngineResult buildCandidatesForKeys(KeySuggestionRequest* request);
  // Suggestions that follow the chosen entry of request, cased like it.
  EngineResult buildCandidatesForWord(WordSuggestionRequest* request);
  // The word node (and before it, for an entry with a companion, the companion node) as the
  // context the core completes.
  EngineResult prepareWordNodes(const SuggestionEntry* entry);
  EngineResult completeInSecondaryLanguage(const uint16_t* keys, uint16_t count,
                                           CandidateRequest* request);
  // Once the language changed, the third word back from the cursor loses its refresh mark and
  // the refresh is over.
  void expireLanguageRefresh();
  void setRefreshPending(uint32_t flag) { refreshPending_ = flag; }
  uint32_t refreshPending() const { return refreshPending_; }
  const WideString& lastContextCandidate() const { return contextCandidateText_; }
  TokenNode* wordNode() const { return wordTokenNode_; }
  TokenNode* companionNode() const { return commitTokenNode_; }

  // --- Candidate-list edits after the core filled a request's list.
  // The typed word into buffer (kTypedWordBufferUnits units, NUL-terminated) and its length;
  // offered first over an empty or auto-text-only list; every entry takes the typed word's range
  // and casing.
  EngineResult addTypedWordCandidate(CandidateRequest* request, char16_t* buffer, uint64_t* length);
  EngineResult addTypedTextCandidate(CandidateRequest* request, const char16_t* text,
                                     uint64_t length);
  EngineResult addKeySequenceCandidate(CandidateRequest* request);
  // text first as a kind-1 entry (an entry of the same text moves there with its value); a list
  // grown past either of the request's bounds loses its last entry.
  EngineResult addFrontCandidate(const char16_t* text, uint64_t length, uint8_t languageId,
                                 CandidateRequest* request);
  EngineResult addLetterCaseCandidates(const uint16_t* keys, uint16_t count,
                                       CandidateRequest* request);
  EngineResult applyTypedCasing(SuggestionEntry* entry, uint32_t flags, uint64_t wordStart,
                                uint64_t typed);
  EngineResult copyWordCasing(const SuggestionEntry* chosen, SuggestionEntry* suggestion,
                              uint32_t flags);
  // Writes a chosen candidate's letters over the typed letters it stands for.
  EngineResult applyCandidateToTypedText(const SuggestionEntry* entry);
  static constexpr size_t kTypedWordBufferUnits = 255;

  void setCrLfMode(uint8_t flag) {
    if (inputList_ != nullptr) inputList_->setCrLfFold(flag);
  }

  // --- The members, for the session's other operations and their tests.
  InputSequence& composition() { return composition_; }
  InputSequence& savedSequence() { return savedSequence_; }
  InputRecord& input() { return input_; }
  TextContext* textContext() const { return context_; }
  TextContext* scratchContext() const { return scratchContext_; }
  InputTokenList* inputList() const { return inputList_; }
  InputTokenList* scratchInputList() const { return scratchInputList_; }
  LocaleRegistry* localeRegistry() const { return localeRegistry_; }
  VietnameseComposer* vietnameseComposer() const { return vietnameseComposer_; }
  EngineCore* engineCore() const { return engineCore_; }
  uint32_t currentWordId() const { return currentWordId_; }
  void setCurrentWordId(uint32_t id) { currentWordId_ = id; }
  uint32_t wordLanguageOverride() const { return wordLanguageOverride_; }
  void setWordLanguageOverride(uint32_t value) { wordLanguageOverride_ = value; }

 private:
  EngineResult createMembers();
  void destroyMembers();
  void setContextLimits();
  void clearKeyReferences();
  // The typed conversion keys' alternatives from the current key-map index, and a sentence lattice
  // to be built again from them.
  void relinkKeyAlternatives();
  // Sets the contexts' cursor state back where a changed key map or dictionary leaves it.
  void resetContexts();
  void resetContextCursor() {
    if (context_ != nullptr) context_->reset();
  }
  EngineResult processAlphabeticKey(KeyEvent* key, int32_t kind);
  EngineResult processConversionKey(KeyEvent* key, KeyInputResult* result);
  void applyJapaneseReading(KeyInputResult* result);
  bool wantsUppercase(const KeyEvent& key, EngineResult* failure);
  EngineResult addTypedCharacter(const KeyEvent& key, char16_t character, int32_t kind,
                                 bool* endsCurrentWord);
  void recomposeVietnamese(const KeyEvent& key, char16_t character, uint8_t attributes);
  // Inserts key at the key cursor (into the composition text at its cursor); 0 when more than 49
  // keys follow the cursor; 16 when the composition text cannot grow.
  EngineResult insertKey(char16_t key, bool withAlternatives, uint8_t attribute,
                         const KeyMapIndexEntry* keyRecord, bool* appended);
  char16_t firstNonDigitOfKey(char16_t character);
  EngineResult replaceHangulAt(const char16_t* units, size_t count, uint64_t removed);
  EngineResult replaceTextByEdits(const char16_t* from, size_t n, const char16_t* to, size_t m,
                                  uint64_t offset);
  EngineResult insertPlainUnits(const TextInsertion& request);
  void clearCommittedPieces();
  EngineResult applyCompositionState();
  uint64_t contextWordCount() const;
  EngineResult buildRestrictedCandidates(CandidateRequest* request);
  // The entry that gives back the text a correction replaced, at the end of request's list.
  EngineResult addContextCandidate(CandidateRequest* request);
  // Japanese with nothing typed: the closing bracket of an opening one just before the cursor.
  EngineResult addClosingBracket(CandidateRequest* request);
  // context rebuilt around its input list's cursor within limits.
  EngineResult rebuildContextAround(TextContext* context, const RangeLimits& limits);
  // The cursor's offset in context's cursor word, or the end of its first space-separated part
  // for kFlagFirstSpacePart.
  static uint32_t cursorWordPosition(const TextContext& context, uint32_t flags);
  // Units typed between the composition's start and the input cursor.
  uint64_t typedCount() const;
  // The context's node at the cursor (the cursor word's), null until the context was rebuilt.
  TokenNode* contextCursorNode() const {
    return context_ != nullptr ? context_->cursorWord().node : nullptr;
  }
  EngineResult cursorLine();
  EngineResult compositionRangeLine();
  // Commit helpers (EngineSessionCommit*.cpp).
  EngineResult prepareCommitText(KeyInputResult* result, SuggestionEntry* entry);
  EngineResult commitRange(KeyInputResult* result, const SuggestionEntry* entry, uint64_t n);
  int32_t sentenceOrSegmentKind() const;
  void appendSpelling(const KeyInputResult& result, const SuggestionEntry& entry);
  EngineResult applyCommitToComposition(KeyInputResult* result, const SuggestionEntry& entry);
  EngineResult commitMarkText(const SuggestionEntry& entry, WideString* mark);
  EngineResult typeCommittedText(KeyInputResult* result, const SuggestionEntry& entry,
                                 bool historyWasEmpty, const WideString* mark);
  EngineResult learnCommittedReadings(KeyInputResult* result, const SuggestionEntry& entry);
  EngineResult learnJapaneseHistory(uint32_t flags, bool* learned);
  // The core's active language code (EngineCore::getActiveLanguageCode); null without one.
  const char16_t* activeLanguageCode();
  EngineResult learnCjkReading(const char16_t* spelling, size_t length, const uint8_t* keyLengths,
                               const char16_t* word, uint32_t flags, bool always);
  // Learns each kana run of a reading that holds marks, Latin letters or spaces as the run of the
  // text it was converted to, when the key lengths pair them; the marks are never learned.
  EngineResult learnReadingRuns(const WideString& reading, const WideString& text,
                                const uint8_t* keyLengths, uint32_t flags);
  // Learns the kana reading and text of the last whole conversion and this one as one more
  // reading, when the text before the cursor shows the two side by side; then keeps this one.
  EngineResult learnKanaPair(const WideString& reading, const WideString& text,
                             const uint8_t* keyLengths, uint32_t flags);
  // True when the text of the input list ends at the cursor with `text`.
  bool textEndsAtCursorWith(const WideString& text) const;
  void noteJapaneseSelection(const SuggestionEntry& entry);

  uint32_t wordLanguageOverride_ = 0;
  PooledNode<Token>* wordTokenNode_ = nullptr;
  PooledNode<Token>* commitTokenNode_ = nullptr;
  uint32_t optionFlags_ = kSessionOptionLearning;
  InputSequence composition_;
  InputSequence savedSequence_;
  WideString candidateText_;
  WideString contextCandidateText_;
  uint32_t refreshPending_ = 0;
  WordExtent* currentWord_ = nullptr;  // the word around the cursor as last located
  RangeLimits cursorContextLimits_;
  RangeLimits candidateContextLimits_;
  uint64_t learnWindow_ = 0;
  uint64_t savedOffset_ = 0;
  Tokenizer* tokenizer_ = nullptr;
  InputRecord input_;
  uint32_t compositionMode_ = kModeAlphabetic;
  std::map<char16_t, char16_t> kanaVariants_;
  std::map<char16_t, char16_t> bracketPairs_;
  InputTokenList* inputList_ = nullptr;
  LocaleRegistry* localeRegistry_ = nullptr;
  TextContext* context_ = nullptr;
  InputTokenList* scratchInputList_ = nullptr;
  TextContext* scratchContext_ = nullptr;
  SessionFileRecord dataFileRecord_;
  EngineCore* engineCore_ = nullptr;
  uint32_t currentWordId_ = 0;
  ZOMCritSection* sessionLock_ = nullptr;
  uint8_t dictionariesOpen_ = 0;
  uint8_t dataFolderSet_ = 0;
  EngineResult initStatus_ = kResultSuccess;
  uint32_t languageOption_ = 0;
  uint32_t intentsEnabled_ = 0;
  VietnameseComposer* vietnameseComposer_ = nullptr;
  uint8_t resetUserData_ = 0;
  NarrowString restoreSourceFolder_;
  uint8_t hangulJamoCount_ = 0;
  uint32_t lastLearnFlags_ = 0;
  uint64_t learnTextCount_ = 0;
  PairLearner* pairLearner_ = nullptr;
  JapaneseCommitHistory japaneseHistory_;
  LearnedKanaConversion lastKanaConversion_;
  uint64_t pendingCursorOffset_ = 0;

  SessionFactories factories_;
  // The key-map index whose entries the key references point at, and its stamp then.
  const KeyMapIndex* keyIndexSeen_ = nullptr;
  uint64_t keyStampSeen_ = 0;
};
