// The stand-ins of the built-in factory set: managers that hold nothing. Their set-up operations
// answer 1, everything else 19, so that an engine built on them starts and refuses the work.
#include "EngineAllocation.h"
#include "engine/core/CoreServices.h"
#include "engine/core/PredictionCore.h"
#include "input/KeyMapIndex.h"

namespace {

// pending: CJK conversion bridge
class PendingCjkBridge final : public CjkBridge {
 public:
  uint32_t inputType() override { return kInputTypeAlphabetic; }
  EngineResult setInputOption(uint32_t) override { return kResultNoHandler; }
  EngineResult setEnglishMix(uint32_t) override { return kResultNoHandler; }
  EngineResult isEnglishMixActive(uint8_t* active) override {
    if (active != nullptr) *active = 0;
    return kResultNoHandler;
  }
  EngineResult incrementPhraseCount(uint16_t, uint32_t) override { return kResultNoHandler; }
  const uint8_t* query(uint32_t, uint8_t, int32_t) override { return nullptr; }
  EngineResult lookup(InputRecord*, uint64_t, uint32_t, uint16_t*) override {
    return kResultNoHandler;
  }
  EngineResult convert(uint32_t, uint8_t, char16_t*, uint32_t, uint32_t*, uint32_t,
                       uint32_t) override {
    return kResultNoHandler;
  }
};

// pending: transliteration tables
class PendingTransliterationTable final : public TransliterationTable {
 public:
  EngineResult findWordId(const char16_t*, WordId* out) override {
    if (out != nullptr) *out = 0;
    return kResultNoHandler;
  }
};

// pending: mixed-case pattern files
class EmptyMixedCasePatternTable final : public MixedCasePatternTable {};

// pending: data package installer
class PendingDataPackageInstaller final : public DataPackageInstaller {
 public:
  EngineResult setAutoTextStore(DictionaryBase*) override { return kResultSuccess; }
  EngineResult setMixedCasePatterns(MixedCasePatternTable*) override { return kResultSuccess; }
};

// pending: navigation word database
class PendingNaviWordDatabase final : public NaviWordDatabase {
 public:
  EngineResult clear() override { return kResultNoHandler; }
};

// pending: trace decoder
class PendingTraceDecoder final : public TraceDecoder {
 public:
  EngineResult attach(KeyboardGeometry*, DictionaryManager*, PredictionCore*,
                      LocaleRegistry*) override {
    return kResultSuccess;
  }
  EngineResult setLocaleRegistry(LocaleRegistry*) override { return kResultSuccess; }
};

// pending: intents engine
class PendingIntentEngine final : public IntentEngine {
 public:
  EngineResult clear() override { return kResultNoHandler; }
};

// pending: auto-text store
// A store without entries: every WordId of slot 125 is absent, every other one belongs to
// another dictionary.
class EmptyAutoTextStore final : public DictionaryBase {
 public:
  static const void* classTag() {
    static const char tag = 0;
    return &tag;
  }

  EngineResult getDictionaryId(uint8_t* out) override {
    if (out == nullptr) return kResultBadArgument;
    *out = kDictionaryAutoText;
    return kResultSuccess;
  }
  EngineResult open(const char*) override { return kResultNoHandler; }
  EngineResult openUserFiles(const char*, const char*, const char*) override {
    return kResultNoHandler;
  }
  const char16_t* getDisplayName() override { return nullptr; }
  const char16_t* getLanguageCode() override { return nullptr; }
  EngineResult loadImvFile(const char*) override { return kResultNoHandler; }
  const void* typeTag() const override { return classTag(); }
  EngineResult getDataVersion(uint32_t* out) override {
    if (out != nullptr) *out = 0;
    return kResultNoHandler;
  }
  EngineResult getWord(WordId id, char16_t text[255], uint8_t* attribute) override {
    if (text == nullptr || attribute == nullptr) return kResultBadArgument;
    text[0] = 0;
    *attribute = 0;
    return wordIdInSlot(id, kDictionaryAutoText) ? kResultNotFound : 2;
  }
  EngineResult findWord(const char16_t* text, WordId* out) override {
    if (text == nullptr || out == nullptr) return kResultBadArgument;
    *out = 0;
    return kResultNotFound;
  }
  EngineResult mapCharacter(char16_t character, char16_t* out) override {
    if (out != nullptr) *out = character;
    return kResultSuccess;
  }
  EngineResult hasPrefix(const char16_t*, uint16_t, uint32_t* matchFlags) override {
    if (matchFlags != nullptr) *matchFlags = 0;
    return kResultNotFound;
  }
  uint16_t findSpecialCharacter(char16_t, uint16_t*) override { return 0; }
  EngineResult dumpSummary(TextFileWriter*) override { return kResultNoHandler; }
  EngineResult dumpEntries(TextFileWriter*) override { return kResultNoHandler; }
};

template <typename Interface, typename StandIn>
Interface* createStandIn() {
  return createEngineObject<StandIn>();
}

KeyMapIndex* createKeyMapIndex() { return createEngineObject<KeyMapIndex>(); }

DictionaryManager* createDictionaryManager(void* hostContext) {
  return DictionaryManager::create(hostContext);
}

constexpr CoreFactories kPendingFactories = {
    PredictionCore::create,
    createStandIn<DataPackageInstaller, PendingDataPackageInstaller>,
    createDictionaryManager,
    createEngineObject<DictionarySetManager>,
    createStandIn<CjkBridge, PendingCjkBridge>,
    createStandIn<TransliterationTable, PendingTransliterationTable>,
    createEngineObject<LinkFileManager>,
    createEngineObject<ContextFileManager>,
    createKeyMapIndex,
    createStandIn<TraceDecoder, PendingTraceDecoder>,
    createStandIn<IntentEngine, PendingIntentEngine>,
    createStandIn<NaviWordDatabase, PendingNaviWordDatabase>,
};

}  // namespace

const CoreFactories& pendingCoreFactories() { return kPendingFactories; }

DictionaryBase* createAutoTextStore() { return createEngineObject<EmptyAutoTextStore>(); }

MixedCasePatternTable* createMixedCasePatternTable() {
  return createEngineObject<EmptyMixedCasePatternTable>();
}
