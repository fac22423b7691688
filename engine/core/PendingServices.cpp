// The stand-ins of the built-in factory set: managers that hold nothing. Their set-up operations
// answer 1, everything else 19, so that an engine built on them starts and refuses the work.
#include "EngineAllocation.h"
#include "engine/cjk/TransliterationTable.h"
#include "engine/core/CoreServices.h"
#include "engine/core/PredictionCore.h"
#include "input/KeyMapIndex.h"

namespace {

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
    createTransliterationTable,
    createEngineObject<LinkFileManager>,
    createEngineObject<ContextFileManager>,
    createKeyMapIndex,
    createEngineObject<TraceDecoder>,
    createEngineObject<IntentEngine>,
    createEngineObject<NaviWordDatabase>,
};

}  // namespace

const CoreFactories& pendingCoreFactories() { return kPendingFactories; }

DictionaryBase* createAutoTextStore() { return AutoTextStore::create(); }

MixedCasePatternTable* createMixedCasePatternTable() { return MixedCasePatternTable::create(); }
