#include "support/RecordingCore.h"

#include <algorithm>

#include "EngineAllocation.h"

namespace test {

int CoreScript::indexOf(const std::string& operation) const {
  const auto found = std::find(calls.begin(), calls.end(), operation);
  return found == calls.end() ? -1 : static_cast<int>(found - calls.begin());
}

int CoreScript::count(const std::string& operation) const {
  return static_cast<int>(std::count(calls.begin(), calls.end(), operation));
}

RecordingCore::RecordingCore(CoreScript* script) : script_(script) { ++script_->liveCores; }

RecordingCore::~RecordingCore() {
  script_->calls.push_back("destroyed");
  --script_->liveCores;
}

EngineResult RecordingCore::record(const std::string& operation) {
  script_->calls.push_back(operation);
  if (script_->onCall) script_->onCall(operation);
  const auto found = script_->results.find(operation);
  return found != script_->results.end() ? found->second : kResultSuccess;
}

EngineResult RecordingCore::initialize(void*, const char* dataFolder, const EngineCreateSettings*) {
  if (dataFolder != nullptr) script_->dataFolder = dataFolder;
  return record("initialize");
}

EngineResult RecordingCore::attachLocaleRegistry(LocaleRegistry*) {
  return record("attachLocaleRegistry");
}

EngineResult RecordingCore::loadKeyMap() { return record("loadKeyMap"); }

EngineResult RecordingCore::openUserData() { return record("openUserData"); }

EngineResult RecordingCore::saveProfile() { return record("saveProfile"); }

EngineResult RecordingCore::changeDataFolder(const char* folder) {
  const EngineResult result = record("changeDataFolder");
  if (result == kResultSuccess && folder != nullptr) script_->dataFolder = folder;
  return result;
}

EngineResult RecordingCore::openLanguageData(uint8_t*, uint32_t) {
  const EngineResult result = record("openLanguageData");
  if (result == kResultSuccess) script_->open = 1;
  return result;
}

EngineResult RecordingCore::unloadLanguageData() {
  script_->open = 0;
  return record("unloadLanguageData");
}

EngineResult RecordingCore::close() { return record("close"); }

EngineResult RecordingCore::saveUserData(uint8_t force) {
  return record("saveUserData " + std::to_string(force));
}

EngineResult RecordingCore::getOptions(CoreOptionRecord* record) {
  const EngineResult result = this->record("getOptions");
  if (result == kResultSuccess && record != nullptr) *record = script_->options;
  return result;
}

EngineResult RecordingCore::setOptions(const CoreOptionRecord* record) {
  const EngineResult result = this->record("setOptions");
  if (record != nullptr) {
    script_->optionFlagsSet.push_back(record->flags);
    if (result == kResultSuccess) script_->options = *record;
  }
  return result;
}

EngineResult RecordingCore::getDataFolder(NarrowString* folder) {
  const EngineResult result = record("getDataFolder");
  if (result != kResultSuccess) return result;
  return folder != nullptr && folder->assign(script_->dataFolder.c_str()) ? kResultSuccess
                                                                          : kResultOutOfMemory;
}

EngineResult RecordingCore::setRestoreSourceFolder(const char*) {
  return record("setRestoreSourceFolder");
}

EngineResult RecordingCore::deleteNaviFrequencyFiles(const char*) {
  return record("deleteNaviFrequencyFiles");
}

EngineResult RecordingCore::setInputMode(uint32_t mode) {
  return record("setInputMode " + std::to_string(mode));
}

EngineResult RecordingCore::setOption(uint32_t id, uint32_t, const void*) {
  return record("setOption " + std::to_string(id));
}

EngineResult RecordingCore::getOption(uint32_t id, uint32_t, void*) {
  return record("getOption " + std::to_string(id));
}

EngineResult RecordingCore::setEnglishMix(uint32_t) { return record("setEnglishMix"); }

EngineResult RecordingCore::resetRequestState() { return record("resetRequestState"); }

EngineResult RecordingCore::loadNaviDatabase(const char*, char**, uint16_t*) {
  return record("loadNaviDatabase");
}

EngineResult RecordingCore::setNaviState(uint8_t) { return record("setNaviState"); }

namespace {

EngineCore* createRecordingCore(void* context) {
  auto* script = static_cast<CoreScript*>(context);
  if (script->failCreate) return nullptr;
  return createEngineObject<RecordingCore>(script);
}

ZOMStatus createLock(ZOMCritSection** section) { return ZOMCritSection_Create(section, nullptr); }

ZOMStatus refuseLock(ZOMCritSection** section) {
  *section = nullptr;
  return 0xC00C000A;
}

}  // namespace

SessionFactories recordingFactories(CoreScript* script, bool failLock) {
  return {createRecordingCore, script, failLock ? refuseLock : createLock};
}

}  // namespace test
