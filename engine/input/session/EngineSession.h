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
// Key references: the composition, the saved sequence and the composition token of each text
// context point into the core's key-map index. The session remembers the index and its rebuild
// stamp; whenever they change (an option that reloads the key map, or any other rebuild) it
// drops every such reference before reading one again (syncKeyReferences).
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
#include "engine/command/EngineOperations.h"
#include "engine/core/EngineCore.h"
#include "input/EngineObject.h"
#include "input/InputListOwner.h"
#include "input/InputSequence.h"
#include "input/InputTokenList.h"
#include "input/LocaleRegistry.h"
#include "input/TextContext.h"
#include "input/TokenNode.h"
#include "input/Tokenizer.h"
#include "input/session/SessionRecords.h"
#include "input/session/VietnameseComposer.h"
#include "zomsysmem/zomcritsection.h"

// Results of the session's own lock.
inline constexpr EngineResult kResultSessionUnlockFailed = 82;
inline constexpr EngineResult kResultSessionLockCreateFailed = 83;
inline constexpr EngineResult kResultSessionLockBusy = 84;
// No data folder was accepted, or the language data is not open.
inline constexpr EngineResult kResultNoDataFolder = 88;
inline constexpr EngineResult kResultEngineNotReady = 19;

// Composition modes (input type codes). 1024 is the service's own code for its Japanese mode: it
// is kept and reported as set, and acts as kModeJapaneseRomaji wherever the mode is tested.
inline constexpr uint32_t kModeAlphabetic = 1;
inline constexpr uint32_t kModeZhuyin = 4;
inline constexpr uint32_t kModePinyinSentence = 64;
inline constexpr uint32_t kModeZhuyinSentence = 128;
inline constexpr uint32_t kModeJapaneseKana = 256;
inline constexpr uint32_t kModeJapaneseRomaji = 512;
inline constexpr uint32_t kModeJapaneseService = 1024;

// Option ids the session handles itself before (or instead of) the core.
inline constexpr uint32_t kOptionCharacterReplacement = 190;
inline constexpr uint32_t kOptionKeyMapVariant = 114;
inline constexpr uint32_t kOptionCustomKeyMap = 117;

inline constexpr uint32_t kSessionOptionLearning = 0x1;
inline constexpr uint32_t kSessionOptionAppendLineBreaks = 0x2;
inline constexpr uint32_t kSessionOptionAmbiguousRebuilt = 0x10;

struct SessionVersion {
  uint32_t major;
  uint32_t minor;
  uint32_t build;
  uint32_t revision;
};

// Where the session's core and lock come from: the engine's own by default; tests give a core of
// their own or a lock that cannot be made.
struct SessionFactories {
  // A core through the construction-failure protocol, or null.
  EngineCore* (*createCore)(void* context);
  void* coreContext;
  ZOMStatus (*createLock)(ZOMCritSection** section);
};

const SessionFactories& defaultSessionFactories();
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

  // --- What the typed input list asks (InputListOwner).
  bool isWordLanguageAOrI(const TokenNode* node) override;
  TextContext* mainTextContext() override { return context_; }
  const char16_t* localeLanguageTag() override;
  EngineResult lookupWordIdFromText(WordId* id, const WideString& text) override;
  EngineResult learnMarkedWord(const WideString& typed, const WideString& accepted,
                               uint8_t slot) override;

  // --- Options, flags, version, lock.
  EngineResult setOption(uint32_t id, uint32_t size, const void* value) override;
  EngineResult getOption(uint32_t id, uint32_t size, void* value);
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
  EngineResult setInputMode(uint32_t mode);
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
  // Stores the state; 8 drops the composition's conversion state. 1.
  EngineResult setCompositionState(int32_t state);
  void clearSegments();
  void resetCandidateState();

  // --- Data folder, language data, saving, user-data reset.
  EngineResult createCore(const char* folderText, const EngineCreateSettings* profile);
  EngineResult destroyCore();
  uint8_t hasDataFolder() const { return dataFolderSet_; }
  EngineResult closeDictionaries();
  bool isOpen();
  EngineResult reloadDictionaries();
  // The data folder, then "/" unless name starts with '/' or '\\', then name (when not null).
  EngineResult buildDataPath(NarrowString* out, const char* name);
  EngineResult setResetUserDataOnShutdown(int32_t flag);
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
  // Sets the contexts' cursor state back where a changed key map or dictionary leaves it.
  void resetContexts();

  uint32_t wordLanguageOverride_ = 0;
  PooledNode<Token>* wordTokenNode_ = nullptr;
  PooledNode<Token>* commitTokenNode_ = nullptr;
  uint32_t optionFlags_ = kSessionOptionLearning;
  InputSequence composition_;
  InputSequence savedSequence_;
  WideString candidateText_;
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

  SessionFactories factories_;
  // The key-map index whose entries the key references point at, and its stamp then.
  const KeyMapIndex* keyIndexSeen_ = nullptr;
  uint64_t keyStampSeen_ = 0;
};
