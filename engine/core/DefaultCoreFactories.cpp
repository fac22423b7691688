// The engine's default factory set: the managers and services that EngineCore::initialize
// creates, and the stores of a new prediction core.
#include "EngineAllocation.h"
#include "engine/cjk/TransliterationTable.h"
#include "engine/core/CoreServices.h"
#include "engine/core/PredictionCore.h"
#include "input/KeyMapIndex.h"

namespace {

KeyMapIndex* createKeyMapIndex() { return createEngineObject<KeyMapIndex>(); }

// Forwards the host context unchanged to the manager's own create function; nothing here keeps it.
DictionaryManager* createDictionaryManager(void* hostContext) {
  return DictionaryManager::create(hostContext);
}

// Entries bind to the members of CoreFactories by position, so a new or moved member needs the
// same change here. Being constexpr, the table is ready before any dynamic initialization runs.
constexpr CoreFactories kDefaultFactories = {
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

// The reference is to a constant with static storage, so it stays valid after the call and callers
// must not free it.
const CoreFactories& defaultCoreFactories() { return kDefaultFactories; }

// Not an entry of the factory table, so passing a different CoreFactories does not replace this
// store.
DictionaryBase* createAutoTextStore() { return AutoTextStore::create(); }

MixedCasePatternTable* createMixedCasePatternTable() { return MixedCasePatternTable::create(); }
