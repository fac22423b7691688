// The stand-ins of the built-in factory set: managers that hold nothing. Their set-up operations
// answer 1, everything else 19, so that an engine built on them starts and refuses the work.
#include "EngineAllocation.h"
#include "engine/core/CoreServices.h"
#include "engine/core/PredictionCore.h"
#include "input/KeyMapIndex.h"

namespace {

// pending: transliteration tables
class PendingTransliterationTable final : public TransliterationTable {
 public:
  EngineResult findWordId(const char16_t*, WordId* out) override {
    if (out != nullptr) *out = 0;
    return kResultNoHandler;
  }
  EngineResult addCandidates(const char16_t*, uint64_t, RankedSuggestion**, uint64_t*,
                             uint64_t*) override {
    return kResultNoHandler;
  }
  EngineResult lookup(const char16_t*, uint16_t) override { return kResultNoHandler; }
};

// pending: navigation word database
class PendingNaviWordDatabase final : public NaviWordDatabase {
 public:
  EngineResult clear() override { return kResultNoHandler; }
  int32_t selectedIndex() override { return -1; }
  void clearSelection() override {}
  void setFrequencies(const std::vector<NaviFrequencyRecord>&) override {}
  EngineResult exportFrequencies(std::vector<NaviFrequencyRecord>*) override {
    return kResultNoHandler;
  }
  EngineResult koreanWordId(const char16_t*, int32_t* id) override {
    if (id != nullptr) *id = -1;
    return kResultNoHandler;
  }
  EngineResult findKorean(int32_t, int32_t, const char16_t*,
                          std::vector<SuggestionEntry*>*) override {
    return kResultNoHandler;
  }
  EngineResult predictKoreanNextWords(int32_t, int32_t, std::vector<SuggestionEntry*>*) override {
    return kResultNoHandler;
  }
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
    createEngineObject<DataPackageInstaller>,
    createDictionaryManager,
    createEngineObject<DictionarySetManager>,
    createCjkBridge,
    createStandIn<TransliterationTable, PendingTransliterationTable>,
    createEngineObject<LinkFileManager>,
    createEngineObject<ContextFileManager>,
    createKeyMapIndex,
    createStandIn<TraceDecoder, PendingTraceDecoder>,
    createEngineObject<IntentEngine>,
    createStandIn<NaviWordDatabase, PendingNaviWordDatabase>,
};

}  // namespace

const CoreFactories& pendingCoreFactories() { return kPendingFactories; }

DictionaryBase* createAutoTextStore() { return AutoTextStore::create(); }

MixedCasePatternTable* createMixedCasePatternTable() { return MixedCasePatternTable::create(); }
