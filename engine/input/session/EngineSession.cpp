// The engine session's object: construction and destruction, options, flags, its lock, the ready
// check and what the typed input list asks of it.
#include "input/session/EngineSession.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "EngineAllocation.h"
#include "EngineStatus.h"
#include "TraceOutput.h"
#include "dictionary/DictionaryInterface.h"
#include "input/EngineFlags.h"
#include "zomsystem/zomthread.h"

namespace {

constexpr size_t kScratchTextUnits = 255;
constexpr size_t kCompositionCapacity = 512;
constexpr uint32_t kLockRetryMilliseconds = 1;

constexpr auto reported = reportedBy<kStatusModuleInputManager>;

EngineCore* createCoreWithDefaults(void*) { return createEngineCore(); }
ZOMStatus createSessionLock(ZOMCritSection** section) {
  return ZOMCritSection_Create(section, nullptr);
}

// The null composer factory makes createMembers fall back to createVietnameseComposer.
constexpr SessionFactories kDefaultFactories = {createCoreWithDefaults, nullptr, createSessionLock};

template <typename T, typename... Args>
T* createMember(Args&&... args) {
  return createEngineObject<T>(std::forward<Args>(args)...);
}

}  // namespace

const SessionFactories& defaultSessionFactories() { return kDefaultFactories; }

EngineCore* createEngineCore() { return createEngineObject<EngineCore>(); }

// A constructor has no result to return, so the outcome is left in initStatus_. The first step
// that fails ends the construction and leaves later members unset, which is why the other methods
// test their pointers before use.
EngineSession::EngineSession(const char* dataFolder, const char* folderText,
                             const EngineCreateSettings* profile, const SessionFactories& factories)
    : factories_(factories) {
  if (ZOM_STATUS_FAILED(factories_.createLock(&sessionLock_)) || sessionLock_ == nullptr) {
    // Cleared even if the factory stored something before failing: the destructor and lock() take
    // a null pointer to mean that there is no lock.
    sessionLock_ = nullptr;
    initStatus_ = reported(kResultSessionLockCreateFailed, __LINE__);
    return;
  }
  input_.compositionState = kCompositionTyping;
  clearSegments();

  initStatus_ = createMembers();
  if (initStatus_ != kResultSuccess) return;
  initStatus_ = createCore(folderText, profile);
  if (initStatus_ != kResultSuccess) return;
  // Without a data folder the success of createCore stands. A failure to set the folder becomes
  // the status, but the two resets below still run.
  if (dataFolder != nullptr) initStatus_ = setDataFolder(dataFolder);
  wordLanguageOverride_ = 0;
  resetUserData_ = 0;
}

// Builds in order of dependence: the input lists need the tokenizer, and the contexts need the
// registry and their list. A failure does not return at once; whatever depends on the missing
// object is skipped and the joint test further down reports it. Objects already made stay in their
// members for destroyMembers.
EngineResult EngineSession::createMembers() {
  localeRegistry_ = createMember<LocaleRegistry>();
  tokenizer_ = createMember<Tokenizer>();
  inputList_ = tokenizer_ != nullptr ? createMember<InputTokenList>(tokenizer_, this) : nullptr;
  if (tokenizer_ == nullptr || inputList_ == nullptr) setEngineError(kResultOutOfMemory);
  if (inputList_ != nullptr && localeRegistry_ != nullptr) {
    context_ = createTextContext(localeRegistry_, inputList_, &composition_);
  }
  // A PooledNode starts with heap flag 1, under which release() deletes it. The session owns these
  // two nodes and deletes them itself in destroyMembers.
  wordTokenNode_ = createMember<PooledTokenNode>();
  commitTokenNode_ = createMember<PooledTokenNode>();
  currentWord_ = createMember<WordExtent>();
  scratchInputList_ =
      tokenizer_ != nullptr ? createMember<InputTokenList>(tokenizer_, this) : nullptr;
  if (scratchInputList_ != nullptr && localeRegistry_ != nullptr) {
    scratchContext_ = createTextContext(localeRegistry_, scratchInputList_, &composition_);
  }
  // The input lists need no test of their own, because each context is created only if its list
  // exists. The null tests must stay ahead of the allocate calls, which use the nodes they check.
  if (localeRegistry_ == nullptr || context_ == nullptr || wordTokenNode_ == nullptr ||
      commitTokenNode_ == nullptr || currentWord_ == nullptr || scratchContext_ == nullptr ||
      !wordTokenNode_->embedded().allocate(kScratchTextUnits) ||
      !commitTokenNode_->embedded().allocate(kScratchTextUnits) ||
      !composition_.reserve(kCompositionCapacity)) {
    return reported(kResultOutOfMemory, __LINE__);
  }
  inputList_->setLineBreakReplacement(kLineSeparator);
  setContextLimits();
  vietnameseComposer_ = factories_.createComposer != nullptr ? factories_.createComposer()
                                                             : createVietnameseComposer();
  if (vietnameseComposer_ == nullptr) return reported(kResultOutOfMemory, __LINE__);
  languageOption_ = 0;
  intentsEnabled_ = 0;
  return kResultSuccess;
}

void EngineSession::setContextLimits() {
  cursorContextLimits_ = {20, 6};
  candidateContextLimits_ = {20, 3};
  learnWindow_ = 200;
}

// Dictionaries and core go before the members, and the session lock goes only after all of them.
// Each step has to cope with a session whose construction stopped early, so members may be null
// here.
EngineSession::~EngineSession() {
  closeDictionaries();
  shutdownCore();
  destroyCore();
  destroyMembers();
  if (sessionLock_ != nullptr) {
    // Never destroy a section another thread holds: wait until it is free, then let it go.
    ZOMCritSection_Enter(sessionLock_);
    ZOMCritSection_Leave(sessionLock_);
    ZOMCritSection_Destroy(&sessionLock_);
  }
  if (vietnameseComposer_ != nullptr) {
    if (vietnameseComposer_->tablesBuilt()) vietnameseComposer_->invalidateTables();
    delete vietnameseComposer_;
    vietnameseComposer_ = nullptr;
  }
  clearSegments();
  input_.keyAttributes.release();
  input_.keyAlternatives.clear();
  input_.prefixLength = 0;
}

void EngineSession::destroyMembers() {
  composition_.release();
  // The contexts read the registry and their input lists until they go: they go first.
  delete context_;
  context_ = nullptr;
  delete scratchContext_;
  scratchContext_ = nullptr;
  delete localeRegistry_;
  localeRegistry_ = nullptr;
  delete inputList_;
  inputList_ = nullptr;
  delete scratchInputList_;
  scratchInputList_ = nullptr;
  // Both input lists were given this tokenizer when they were made, so it goes after them.
  delete tokenizer_;
  tokenizer_ = nullptr;
  delete wordTokenNode_;
  wordTokenNode_ = nullptr;
  delete commitTokenNode_;
  commitTokenNode_ = nullptr;
  delete currentWord_;
  currentWord_ = nullptr;
}

// Character replacement is handled by the session itself and so comes before the test for a core;
// every other option is passed on to the core.
EngineResult EngineSession::setOption(uint32_t id, uint32_t size, const void* value) {
  if (id == kOptionCharacterReplacement) {
    if (size != sizeof(void*) || value == nullptr) return kResultBadArgument;
    const SuggestionEntry* entry = nullptr;
    // value points at a pointer, not at the entry: its bytes are copied out, 8 of them on a 64-bit
    // platform, which puts no alignment demand on the caller's buffer.
    std::memcpy(&entry, value, sizeof entry);
    return applyCandidateToTypedText(entry);
  }
  const bool keyMapChanges = id == kOptionKeyMapVariant || id == kOptionCustomKeyMap;
  // The key alternatives point to entries of the key map, so they are dropped before the core can
  // change it. This happens even when there is no core or the core refuses the option.
  if (keyMapChanges) clearKeyReferences();
  if (engineCore_ == nullptr) return kResultNoManager;
  const EngineResult result = engineCore_->setOption(id, size, value);
  if (keyMapChanges) {
    // syncKeyReferences does nothing if the index and its stamp are the same as before, as they
    // may be after a refused option. The slots were nulled above all the same, so the relink must
    // follow in either case.
    syncKeyReferences();
    relinkKeyAlternatives();
  }
  return result;
}

EngineResult EngineSession::getOption(uint32_t id, uint32_t size, void* value) {
  if (engineCore_ == nullptr) return kResultNoManager;
  return engineCore_->getOption(id, size, value);
}

EngineResult EngineSession::getVersion(SessionVersion* version) {
  return fillEngineDataVersion(version);
}

EngineResult EngineSession::setEnglishMix(uint32_t value) {
  if (engineCore_ == nullptr) return kResultNoManager;
  return engineCore_->setEnglishMix(value);
}

EngineResult EngineSession::setVietnameseMode(uint32_t mode) {
  if (vietnameseComposer_ == nullptr) return kResultMissingObject;
  vietnameseComposer_->setMode(mode);
  return kResultSuccess;
}

// Tries without blocking and sleeps after each failed try, the last one included: 3 attempts on a
// busy lock mean three sleeps of 1 ms each before the busy result. With 0 attempts the lock is not
// tried at all.
EngineResult EngineSession::lock(uint32_t attempts) {
  if (sessionLock_ == nullptr) return kResultSessionLockBusy;
  for (uint32_t i = 0; i < attempts; ++i) {
    if (ZOMCritSection_TryEnter(sessionLock_) == ZOM_SUCCESS) return kResultSuccess;
    ZOMThread_Sleep(kLockRetryMilliseconds);
  }
  return kResultSessionLockBusy;
}

EngineResult EngineSession::unlock() {
  if (sessionLock_ == nullptr || ZOM_STATUS_FAILED(ZOMCritSection_Leave(sessionLock_))) {
    return kResultSessionUnlockFailed;
  }
  return kResultSuccess;
}

// Succeeds only for an enabled session whose core reports itself initialised; the core's own
// result is handed on unchanged.
EngineResult EngineSession::checkReady() {
  if (sessionEnabledFlag() != 1) return kResultNotInitialised;
  if (engineCore_ == nullptr) return kResultNoManager;
  return engineCore_->isInitialised();
}

// Clears the lists before resetting the contexts that were built on them. The keys in input_ and
// the saved sequence are not reset here, and missing members are skipped, so it can run on a
// session that was only partly built.
EngineResult EngineSession::resetTextState() {
  if (inputList_ != nullptr) inputList_->clear();
  if (scratchInputList_ != nullptr) scratchInputList_->clear();
  resetContexts();
  currentWordId_ = 0;
  if (currentWord_ != nullptr) currentWord_->text.release();
  composition_.reset();
  return kResultSuccess;
}

void EngineSession::resetContexts() {
  if (context_ != nullptr) context_->reset();
  if (scratchContext_ != nullptr) scratchContext_->reset();
}

void EngineSession::clearKeyReferences() {
  composition_.clearKeyRecords();
  savedSequence_.clearKeyRecords();
  resetContexts();
  // One slot per key stays, so that the keys and their alternatives keep their places.
  std::fill(input_.keyAlternatives.begin(), input_.keyAlternatives.end(), nullptr);
}

// Slot i belongs to key i of keyBuffer. With 5 slots and a keyCount of 3, slots 0 to 2 are looked
// up again and slots 3 and 4 become null. Without a core every slot becomes null.
void EngineSession::relinkKeyAlternatives() {
  std::vector<const KeyMapIndexEntry*>& alternatives = input_.keyAlternatives;
  if (alternatives.empty()) return;
  for (size_t i = 0; i < alternatives.size(); ++i) {
    alternatives[i] = engineCore_ != nullptr && i < input_.keyCount
                          ? engineCore_->getKeyAlternatives(input_.keyBuffer[i], 0)
                          : nullptr;
  }
  if (engineCore_ != nullptr) engineCore_->resetSentenceLattice();
}

// Call it before using anything that refers to the key map. The pointer shows a different index or
// a lost core, the stamp a rebuild of the index at the same address; if either differs, the
// references are dropped and the alternatives looked up again. No core counts as a null index with
// stamp 0.
void EngineSession::syncKeyReferences() {
  const KeyMapIndex* index = engineCore_ != nullptr ? engineCore_->keyMapIndex() : nullptr;
  const uint64_t stamp = index != nullptr ? index->rebuildStamp() : 0;
  if (index == keyIndexSeen_ && stamp == keyStampSeen_) return;
  clearKeyReferences();
  keyIndexSeen_ = index;
  keyStampSeen_ = stamp;
  relinkKeyAlternatives();
}

// kind selects one dump and also becomes the trace level. The values are single bits but are not
// combined: 3 matches no case and returns kResultNoHandler, after the trace level has already been
// set to 3.
EngineResult EngineSession::dumpDebugState(uint32_t kind) {
  if (checkTracePrinter() != kResultSuccess) return kResultNoHandler;
  if (inputList_ == nullptr || context_ == nullptr) return kResultNoManager;
  setTraceLevel(kind);
  switch (kind) {
    case 1:
      // Only line-break tokens are expanded here; the context's text below expands sentence ends
      // instead.
      return inputList_ != nullptr ? inputList_->writeText(true, kTokenLineBreak)
                                   : kResultMissingObject;
    case 2:
      return inputList_ != nullptr ? inputList_->dump() : kResultMissingObject;
    case 4:
      return context_ != nullptr ? context_->writeText(true, kTokenSentenceEnd)
                                 : kResultMissingObject;
    case 8:
      return context_ != nullptr ? context_->dump() : kResultMissingObject;
    case 16:
      // Brings the key references up to date first, so that the trace does not run on records made
      // for an earlier key map.
      syncKeyReferences();
      composition_.markedRange(nullptr, nullptr);
      return composition_.trace();
    case 32:
      return compositionRangeLine();
    case 64:
      return cursorLine();
    default:
      return kResultNoHandler;
  }
}

// An override of 1 answers true before anything else is looked at, even without a core. Otherwise
// the node's own language decides, and the core's current language stands in when there is no
// node, the lookup fails or it yields 0.
bool EngineSession::isWordLanguageAOrI(const TokenNode* node) {
  if (wordLanguageOverride_ == 1) return true;
  if (engineCore_ == nullptr) return false;
  uint8_t language = 0;
  if (node == nullptr ||
      engineCore_->findContextLanguage(const_cast<TokenNode*>(node), &language) != kResultSuccess ||
      language == 0) {
    language = engineCore_->currentLanguageId();
  }
  return language == kDictionaryLanguageA || language == kDictionaryLanguageI;
}

// The word at the context's cursor wins over currentWordId_, but only if it has a word id; a token
// with id 0 leaves the current word in place. The result is null when neither gives an id or the
// word has no source, so callers must test it.
const char16_t* EngineSession::localeLanguageTag() {
  if (engineCore_ == nullptr) return nullptr;
  WordId word = currentWordId_;
  if (contextCursorNode() != nullptr) {
    const Token* token = contextCursorNode()->token();
    if (token != nullptr && token->wordId() != 0) word = token->wordId();
  }
  if (word == 0) return nullptr;
  DictionaryInterface* source = nullptr;
  if (engineCore_->getWordSource(word, &source) != kResultSuccess || source == nullptr) {
    return nullptr;
  }
  return source->getLanguageCode();
}

// The id is zeroed before the core is tested, so a caller that ignores the result reads 0 rather
// than an old id when there is no core.
EngineResult EngineSession::lookupWordIdFromText(WordId* id, const WideString& text) {
  if (id == nullptr) return kResultMissingObject;
  *id = 0;
  if (engineCore_ == nullptr) return kResultNoManager;
  return engineCore_->lookupWordIdFromText(id, &text, 0);
}

EngineResult EngineSession::learnMarkedWord(const WideString& typed, const WideString& accepted,
                                            uint8_t slot) {
  if (engineCore_ == nullptr) return kResultNoManager;
  // The slot is passed on as a signed value: 0 to 127 stay as they are, while 128 and above turn
  // negative, 255 becoming -1.
  return engineCore_->findAutoCorrection(&typed, &accepted, static_cast<int8_t>(slot));
}
