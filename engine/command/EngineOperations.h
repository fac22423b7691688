// What the command interface asks of the engine session; the session's core answers through the
// engine interface (engine/core/EngineInterface.h), which also declares the creation settings the
// framework hands the session.
//
// The framework owns one session, made through the session factory (SessionFactory.h); the
// session owns its core. The interface below holds only the operations the command interface
// calls; every operation answers an EngineResult, 1 on success, unless it says otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "engine/base/EngineResult.h"
#include "engine/base/NarrowString.h"
#include "engine/core/EngineInterface.h"

struct ContextWordList;
struct InputStateRecord;
struct KeyEvent;
struct KeyInputResult;
struct TextInsertion;
class TextContext;
class TokenNode;
class WideString;
class SuggestionEntry;
struct WordSuggestionRequest;
struct DictionaryListRecord;
class CountedWordList;
class InputListOwner;
class TextScanner;
struct LearningProgress;

// The engine data version the session reports, four parts, most significant first.
struct EngineDataVersion {
  uint32_t major;
  uint32_t minor;
  uint32_t build;
  uint32_t revision;
};

// 2, 0, 26, 78; 13 for a null record.
inline EngineResult fillEngineDataVersion(EngineDataVersion* version) {
  if (version == nullptr) return kResultBadArgument;
  *version = {2, 0, 26, 78};
  return kResultSuccess;
}

class SessionOperations {
 public:
  virtual ~SessionOperations() = default;

  // How construction went; 1 when the session is usable.
  virtual EngineResult status() = 0;
  // The core the session owns; usable while the session lives.
  virtual EngineInterface* core() = 0;

  // 15 when the core is not initialised or already open.
  virtual EngineResult setDataFolder(const char* path) = 0;
  virtual EngineResult openDictionaries() = 0;
  // The user dictionary and context caches, forced.
  virtual EngineResult saveUserData() = 0;
  // The core unloads its language data and closes; 1 without a core.
  virtual EngineResult shutdownCore() = 0;

  // Whether ZOM_CMD_SET_USER_DATA_RESET armed the reset of the user's data at destruction.
  virtual bool resetUserDataOnShutdown() = 0;
  virtual EngineResult getDataFolder(NarrowString* folder) = 0;
  virtual EngineResult getRestoreSourceFolder(NarrowString* folder) = 0;
  virtual EngineResult setRestoreSourceFolder(const char* path) = 0;
  // Deletes the navigation frequency files of the data folder.
  virtual EngineResult deleteNaviFrequencyFiles(const char* dataFolder) = 0;

  virtual void resetInputSequence() = 0;
  // A session option by number: value points at size bytes. Option 117 hands the core a key map
  // chosen by the key map manager.
  virtual EngineResult setOption(uint32_t id, uint32_t size, const void* value) = 0;
  // One debug dump of kind 1, 2, 4, 8, 16, 32 or 64 through the trace printer.
  virtual EngineResult dumpDebugState(uint32_t kind) = 0;

  // The intents analysis of the word at the cursor; 110 when analysis is off.
  virtual EngineResult analyzeCurrentWord() { return kResultNoHandler; }
  // The sentiment of the typed text: 0.0 without an analysed word.
  virtual EngineResult getSentiment(double* value) {
    if (value != nullptr) *value = 0.0;
    return kResultNoHandler;
  }

  // --- Learning from texts. The defaults answer as a session that cannot learn (19).
  // The owner a text scanner's input list reports to; null when the session has none.
  virtual InputListOwner* inputListOwner() { return nullptr; }
  // Learns the session's own text; the callback's answer other than 1 stops it and is returned.
  virtual EngineResult learnText(uint32_t flags,
                                 EngineResult (*callback)(const LearningProgress*, void*),
                                 void* callbackData) {
    (void)flags;
    (void)callback;
    (void)callbackData;
    return kResultNoHandler;
  }
  // Gives the scanner the session's tokenizer and locale data, and resets it.
  virtual EngineResult prepareTextScanner(TextScanner* scanner) {
    (void)scanner;
    return kResultNoHandler;
  }
  // Learns the scanner's text read in language (null: the current one); words receives what the
  // learning adds to it, source says where the text came from.
  virtual EngineResult learnTextWithScanner(TextScanner* scanner, const char16_t* language,
                                            uint32_t flags, CountedWordList* words,
                                            uint32_t source) {
    (void)scanner;
    (void)language;
    (void)flags;
    (void)words;
    (void)source;
    return kResultNoHandler;
  }
  virtual EngineResult applyToScannedTokens(TextScanner* scanner, const char16_t* language,
                                            uint32_t value) {
    (void)scanner;
    (void)language;
    (void)value;
    return kResultNoHandler;
  }
  // Every space- or line-separated word of the text to the user dictionary.
  virtual EngineResult addUserWordsFromText(const char16_t* text, uint64_t length) {
    (void)text;
    (void)length;
    return kResultNoHandler;
  }
  virtual EngineResult setResetUserDataOnShutdown(int32_t flag) {
    (void)flag;
    return kResultNoHandler;
  }
  // 15 unless the intents were enabled.
  virtual EngineResult loadIntentsWithOptions(const char* folder, const char* dictionaryVersion,
                                              const char* fileVersion, uint8_t compiledOnly) {
    (void)folder;
    (void)dictionaryVersion;
    (void)fileVersion;
    (void)compiledOnly;
    return kResultNotInitialised;
  }

  // --- The dictionary lists. The defaults answer as a session without language data.
  // True when the session is open and its core has its language data open.
  virtual bool isOpen() { return false; }
  // The installed dictionaries in profile order. The caller releases them with
  // freeStringPairArray(list, count, sizeof(DictionaryListRecord)). 18 without a core or output.
  virtual EngineResult getDictionaryList(DictionaryListRecord** list, uint32_t* count) {
    (void)list;
    (void)count;
    return kResultMissingObject;
  }
  // Applies the enable flags and the order of the list through the core; 18 without a core.
  virtual EngineResult setDictionaryStates(const DictionaryListRecord* list, uint32_t count) {
    (void)list;
    (void)count;
    return kResultMissingObject;
  }
  // Resets the composition and sets the input mode through the core; the core's result.
  virtual EngineResult setInputMode(uint32_t mode) {
    (void)mode;
    return kResultMissingObject;
  }
  // The dictionaries in use changed: the typed words are looked up again.
  virtual void onLanguageChanged() {}
  // The data folder joined with name; 15 when no data folder was set.
  virtual EngineResult buildDataPath(NarrowString* out, const char* name) {
    (void)out;
    (void)name;
    return kResultNotInitialised;
  }
  EngineResult getEngineDataVersion(EngineDataVersion* version) {
    return fillEngineDataVersion(version);
  }

  // The session flag word; bit 0 is the learning flag. setFlags makes it (word | set) & ~clear.
  virtual uint32_t getFlags() = 0;
  virtual void setFlags(uint32_t set, uint32_t clear) = 0;

  // --- Candidate lists and their selection (the suggestion component). The session answers the
  // ones it keeps state for; the rest go to the core (18 without one). A session that cannot do
  // an operation answers 19.

  // Fills the request's output list with new entries in rank order; the caller owns them.
  virtual EngineResult buildCandidates(CandidateRequest* request) {
    (void)request;
    return kResultNoHandler;
  }
  // The request with mode 0 and exactly the default flags.
  virtual EngineResult buildDefaultCandidates(CandidateRequest* request) {
    (void)request;
    return kResultNoHandler;
  }
  // The candidates that follow the request's chosen entry, appended to its output list.
  virtual EngineResult buildCandidatesForWord(WordSuggestionRequest* request) {
    (void)request;
    return kResultNoHandler;
  }
  // The candidates of the request's keys, typed into an input of their own; the keys are read
  // during the call only.
  virtual EngineResult buildCandidatesForKeys(KeySuggestionRequest* request) {
    (void)request;
    return kResultNoHandler;
  }
  // The core's word list into the request's output list.
  virtual EngineResult fillWordList(WordListRequest* request) {
    EngineInterface* engine = core();
    return engine != nullptr ? engine->fillWordList(request) : kResultMissingObject;
  }
  // Empties words, then the context words before the current token, the nearest first.
  virtual EngineResult collectContextWords(ContextWordList* words) {
    (void)words;
    return kResultNoHandler;
  }
  // The words of the input from offset first to offset second converted in the direction (1 SMS
  // to general English, 2 the reverse): a new entry with the linked text, which the caller
  // deletes.
  virtual EngineResult linkWords(uint64_t first, uint64_t second, uint32_t direction,
                                 uint32_t value, SuggestionEntry** result) {
    (void)first;
    (void)second;
    (void)direction;
    (void)value;
    if (result != nullptr) *result = nullptr;
    return kResultNoHandler;
  }
  // Mask 0x80 asks for the composition text (wordText).
  virtual EngineResult getInputState(InputStateRecord* record) {
    (void)record;
    return kResultNoHandler;
  }
  // shortText holds 5 units: an associated text of at most 4 units and its terminator.
  virtual EngineResult findWordInActiveDictionaries(const char16_t* word, char16_t* shortText,
                                                    uint8_t* found) {
    EngineInterface* engine = core();
    return engine != nullptr ? engine->findWordInActiveDictionaries(word, shortText, found)
                             : kResultMissingObject;
  }
  // Files the pair of a candidate and its companion text for learning; 13 for an empty companion.
  virtual EngineResult storeWordPair(const char16_t* word, const char16_t* companion) {
    EngineInterface* engine = core();
    if (engine == nullptr) return kResultMissingObject;
    if (companion == nullptr || companion[0] == 0) return kResultBadArgument;
    return engine->setReplacementText(word, companion);
  }
  virtual EngineResult learnKeySubstitution(const char16_t* typed, uint64_t typedLength,
                                            const char16_t* chosen, uint64_t chosenLength) {
    EngineInterface* engine = core();
    return engine != nullptr
               ? engine->learnKeySubstitution(typed, typedLength, chosen, chosenLength)
               : kResultMissingObject;
  }
  virtual EngineResult addNaviSelection(int32_t externalId, const char16_t* text) {
    EngineInterface* engine = core();
    return engine != nullptr ? engine->addNaviSelection(static_cast<uint32_t>(externalId), text)
                             : kResultMissingObject;
  }
  // 3 when the shortcut has no entry; entry receives the store's own expansion text.
  virtual EngineResult getAutoText(const char16_t* shortcut, AutoTextResult* entry,
                                   uint32_t* value) {
    EngineInterface* engine = core();
    return engine != nullptr ? engine->getAutoText(shortcut, &entry, value) : kResultMissingObject;
  }
  virtual EngineResult countAutoTextUse(const char16_t* shortcut, uint32_t increment) {
    EngineInterface* engine = core();
    return engine != nullptr ? engine->countAutoTextUse(shortcut, increment) : kResultMissingObject;
  }
  // Non-zero while a composition token is open (its state not 0).
  virtual uint32_t hasOpenComposition() { return 0; }
  // Finishes the open composition token; record[0] is 8.
  virtual EngineResult closeComposition(const uint32_t* record) {
    (void)record;
    return kResultNoHandler;
  }
  virtual EngineResult processKey(KeyEvent* key, int32_t kind, KeyInputResult* result) {
    (void)key;
    (void)kind;
    (void)result;
    return kResultNoHandler;
  }
  // The selection record holds the chosen entry and the commit flags; prepare works out the
  // replacement, commit applies it.
  virtual EngineResult prepareCandidateCommit(KeyInputResult* selection) {
    (void)selection;
    return kResultNoHandler;
  }
  virtual EngineResult commitCandidate(KeyInputResult* selection) {
    (void)selection;
    return kResultNoHandler;
  }
  virtual EngineResult phraseUse(uint16_t index, uint8_t userFlag, uint8_t count) {
    EngineInterface* engine = core();
    return engine != nullptr ? engine->phraseUse(index, userFlag, count) : kResultMissingObject;
  }
  virtual void resetCandidateState() {}
  virtual void clearSegments() {}
  // 1 loads the intents model through the core (its result); any other value clears it (1).
  virtual EngineResult setIntentsEnabled(uint32_t value) {
    EngineInterface* engine = core();
    if (engine == nullptr) return kResultMissingObject;
    if (value == 1) return engine->loadIntents();
    engine->clearIntents();
    return kResultSuccess;
  }
  virtual EngineResult setIntentsValue(uint32_t value) {
    EngineInterface* engine = core();
    return engine != nullptr ? engine->setIntentsValue(value) : kResultMissingObject;
  }
  virtual EngineResult setAutoTextEnabled(uint32_t value) {
    EngineInterface* engine = core();
    return engine != nullptr ? engine->setAutoTextEnabled(value) : kResultMissingObject;
  }
  virtual EngineResult setInputTypeOption(uint32_t value) {
    EngineInterface* engine = core();
    return engine != nullptr ? engine->setInputTypeOption(value) : kResultMissingObject;
  }

  // --- Key input lists, spelling, conversion and revert.

  // True when the session state or the word's language (node may be null) rules out the
  // space-correction candidates.
  virtual bool isWordLanguageAOrI(const TokenNode* node) {
    (void)node;
    return true;
  }
  // A correction text for a punctuation key into text (capacity units); false when it has none.
  virtual bool punctuationSpacing(char16_t character, char16_t* text, size_t capacity,
                                  uint8_t* spaceBefore) {
    (void)character;
    (void)text;
    (void)capacity;
    (void)spaceBefore;
    return false;
  }
  // 1 with out set when the character triggers an error-correction candidate.
  virtual EngineResult endsWord(char16_t character, uint32_t* out) {
    (void)character;
    (void)out;
    return kResultNoHandler;
  }
  // 1 when the current word has no record or was used more than three times.
  virtual EngineResult checkCurrentWordRecord() { return kResultNoHandler; }
  // 1 when the key yields a character (out) for the typed-key candidate.
  virtual EngineResult classifyTerminator(char16_t character, uint8_t* spaceFlag, char16_t* out,
                                          uint32_t keyFlags) {
    (void)character;
    (void)spaceFlag;
    (void)out;
    (void)keyFlags;
    return kResultNoHandler;
  }
  virtual int32_t getCompositionState() const { return 1; }
  // The typed keys and the composition text, each into its buffer of the given capacity, and
  // for the sentence modes the converted part's start and length.
  virtual EngineResult getSpelling(char16_t* keys, size_t keyCapacity, char16_t* composition,
                                   size_t compositionCapacity, uint64_t* length, uint64_t* start) {
    (void)keys;
    (void)keyCapacity;
    (void)composition;
    (void)compositionCapacity;
    (void)length;
    (void)start;
    return kResultNoHandler;
  }
  // Replaces the composition by the reading (mode 1, 2, 6 or 8).
  virtual EngineResult replaceReading(KeyInputResult* result, int32_t mode,
                                      const char16_t* reading) {
    (void)result;
    (void)mode;
    (void)reading;
    return kResultNoHandler;
  }
  // The current segment's text into buffer (capacity units) and its kind; 15 when none.
  virtual EngineResult lastCommitText(char16_t* buffer, size_t capacity, int32_t* kind) const {
    (void)buffer;
    (void)capacity;
    (void)kind;
    return kResultNoHandler;
  }
  // Restores the state before the last commit; 15 when nothing was committed.
  virtual EngineResult undoLastCommit(KeyInputResult* result) {
    (void)result;
    return kResultNoHandler;
  }
  virtual EngineResult getCursorPosition(uint64_t* out) const {
    (void)out;
    return kResultNoHandler;
  }
  virtual EngineResult getCurrentNode(TokenNode** out) const {
    (void)out;
    return kResultNoHandler;
  }
  // Removes up to count characters of the composition.
  virtual EngineResult removeComposedCharacters(uint64_t count) {
    (void)count;
    return kResultNoHandler;
  }

  // --- Key input, composition and the inline text (the key input commands and the inline text
  // component). The records (KeyEvent, TextInsertion, InputStateRecord, KeyInputResult) are the
  // session's own. A session without an input side answers 19 and changes nothing.

  // State queries.
  virtual EngineResult currentLanguageId(uint8_t*) { return kResultNoHandler; }
  virtual uint32_t compositionMode() const { return 1; }
  virtual bool hasCommits() const { return false; }
  virtual uint64_t segmentCount() const { return 0; }
  virtual EngineResult getTextLength(uint64_t*) const { return kResultNoHandler; }
  virtual EngineResult getCompositionCursor(uint64_t*) const { return kResultNoHandler; }
  virtual EngineResult getCompositionLength(uint64_t*) const { return kResultNoHandler; }
  // Units of the emoji sequence just before the cursor, 0 when there is none.
  virtual EngineResult emojiTokenLength(uint64_t*) const { return kResultNoHandler; }
  // The input text, U+2028 written as CR LF.
  virtual EngineResult getInputText(WideString*) const { return kResultNoHandler; }
  virtual EngineResult getTextUpToCursor(WideString*) const { return kResultNoHandler; }
  virtual TextContext* textContext() const { return nullptr; }

  // Settings.
  virtual void setCrLfMode(uint8_t) {}
  virtual EngineResult setCjkInputOption(uint32_t) { return kResultNoHandler; }
  virtual EngineResult setEnglishMix(uint32_t) { return kResultNoHandler; }
  virtual EngineResult setLanguageOption(uint32_t) { return kResultNoHandler; }
  virtual EngineResult setVietnameseMode(uint32_t) { return kResultNoHandler; }
  virtual void setWordLanguageOverride(uint32_t) {}

  // Texts and edits.
  virtual EngineResult insertText(const TextInsertion*) { return kResultNoHandler; }
  virtual EngineResult setContextText(const char16_t*, uint8_t, uint8_t) {
    return kResultNoHandler;
  }
  virtual EngineResult replaceText(const WideString&, uint64_t, uint32_t) {
    return kResultNoHandler;
  }
  // Around the input cursor (learnPairs: learn the pairs around the deletion).
  virtual EngineResult deleteAround(uint64_t, uint64_t, uint8_t) { return kResultNoHandler; }
  // Within the composition.
  virtual EngineResult deleteAroundCursor(uint64_t, uint64_t) { return kResultNoHandler; }
  virtual EngineResult setCursorPosition(uint64_t) { return kResultNoHandler; }
  virtual EngineResult finishWordAfterMove(const uint32_t*) { return kResultNoHandler; }
  virtual EngineResult setCompositionCursor(uint64_t) { return kResultNoHandler; }
  virtual EngineResult applyAttributeMasks(size_t, size_t, const uint8_t*, const uint8_t*) {
    return kResultNoHandler;
  }
  virtual EngineResult matchCase(char16_t*) { return kResultNoHandler; }

  // Composition life.
  virtual EngineResult setCompositionState(int32_t) { return kResultNoHandler; }
  virtual EngineResult finishCurrentWord(uint32_t) { return kResultNoHandler; }
  // True when the punctuation character just typed joined the word before it (the apostrophe of
  // don't), so that the word goes on.
  virtual bool typedPunctuationJoinsWord() { return false; }
  // Composition state 16 when no keys are left.
  virtual EngineResult endIfEmpty() { return kResultNoHandler; }
  virtual void clearJamoCount() {}

  // Kana modes.
  virtual const std::map<char16_t, char16_t>& kanaVariantsTable() const {
    static const std::map<char16_t, char16_t> kNone;
    return kNone;
  }
  virtual char16_t keyBeforeCursor() const { return 0; }
  // Writes character over the key before the cursor; index receives its composition index.
  virtual char16_t replaceKeyBeforeCursor(uint64_t* index, char16_t character) {
    if (index != nullptr) *index = 0;
    return character;
  }

  // Navigation word database.
  virtual EngineResult loadNaviDatabase(const char*, char**, uint16_t*) { return kResultNoHandler; }
  virtual EngineResult setNaviState(uint8_t) { return kResultNoHandler; }

  // --- User words, word pairs, auto-texts and options by number (the user dictionary and
  // context query commands). The defaults go straight to the core (18 without one); the engine
  // session also keeps its tokens' WordIds in step with the user dictionary.
  // 111 when the word is already known.
  virtual EngineResult addUserWord(const char16_t* text, WordId* word) {
    EngineInterface* engine = core();
    return engine != nullptr ? engine->addUserWord(text, word) : kResultMissingObject;
  }
  virtual EngineResult deleteUserWord(const char16_t* text, WordId* word) {
    EngineInterface* engine = core();
    return engine != nullptr ? engine->deleteUserWord(text, word) : kResultMissingObject;
  }
  virtual EngineResult deleteUserWordById(WordId word) {
    EngineInterface* engine = core();
    return engine != nullptr ? engine->deleteUserWordById(word) : kResultMissingObject;
  }
  // Selector 0 or 1.
  virtual EngineResult removeUserWords(uint8_t selector) {
    EngineInterface* engine = core();
    return engine != nullptr ? engine->removeUserWords(selector) : kResultMissingObject;
  }
  // The second word becomes a successor of the first.
  virtual EngineResult learnWordPair(const char16_t* previous, const char16_t* next) {
    EngineInterface* engine = core();
    return engine != nullptr ? engine->learnWordPair(previous, next) : kResultMissingObject;
  }
  // 110 for a shortcut outside 2 to 4 units.
  virtual EngineResult addAutoText(const char16_t* shortcut, const char16_t* expansion) {
    EngineInterface* engine = core();
    return engine != nullptr ? engine->addAutoText(shortcut, expansion) : kResultMissingObject;
  }
  // 3 when the shortcut has no entry.
  virtual EngineResult removeAutoText(const char16_t* shortcut) {
    EngineInterface* engine = core();
    return engine != nullptr ? engine->removeAutoText(shortcut) : kResultMissingObject;
  }
  virtual EngineResult clearAutoTexts() {
    EngineInterface* engine = core();
    return engine != nullptr ? engine->clearAutoTexts() : kResultMissingObject;
  }
  // The entries' texts belong to the auto-text store.
  virtual EngineResult listAutoTexts(AutoTextListing* list) {
    EngineInterface* engine = core();
    return engine != nullptr ? engine->listAutoTexts(list) : kResultMissingObject;
  }
  // value points at the place for size bytes.
  virtual EngineResult getOption(uint32_t id, uint32_t size, void* value) {
    EngineInterface* engine = core();
    return engine != nullptr ? engine->getOption(id, size, value) : kResultMissingObject;
  }
  // Closes and reopens the dictionaries.
  virtual EngineResult reloadDictionaries() { return kResultNoHandler; }
};

inline constexpr uint32_t kSessionFlagLearning = 0x1;
