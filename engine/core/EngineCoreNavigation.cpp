// The engine core's navigation words: the navigation mode, the loader thread that fills the
// navigation word database from a data file, the user's selections and the frequency files.
//
// The loader thread touches only the database (which publishes a finished table set in one swap
// under its own mutex) and its own record; every flag of the core and the prediction core is
// written on the command thread, when the finished loader is collected and joined. A running
// loader is waited for before the database can be cleared or destroyed.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

#include "NarrowString.h"
#include "ZOMPal.h"
#include "engine/core/CoreReports.h"
#include "engine/core/EngineCore.h"
#include "engine/core/PredictionCore.h"

using corereports::reported;

namespace {

constexpr uint8_t kKoreanB = 66;
constexpr uint8_t kKoreanS = 83;
constexpr uint8_t kJapanese = 67;

EngineResult missing(uint32_t line) { return reported(kResultMissingObject, line); }

}  // namespace

struct NaviLoader {
  std::thread thread;
  std::atomic<bool> finished{false};
  EngineResult result = kResultSuccess;  // written before finished is set
};

void EngineCore::naviLoaderMain(NaviLoader* loader, NaviWordDatabase* database, uint8_t language,
                                bool applyFrequencies, const char* path) {
  if (language == kJapanese) {
    loader->result = database->loadJapanese(path, applyFrequencies);
    std::puts("LoadNaviDBFile Japanese completed");
  } else {
    loader->result = database->loadKorean(path, applyFrequencies);
  }
  loader->finished.store(true, std::memory_order_release);
}

EngineResult EngineCore::startNaviLoader(uint8_t language) {
  auto* loader = new (std::nothrow) NaviLoader;
  if (loader == nullptr) return reported(kResultOutOfMemory, __LINE__);
  try {
    loader->thread = std::thread(naviLoaderMain, loader, naviWordDatabase_, language,
                                 naviFrequencyUsable_ != 0, naviDataPath_);
  } catch (const std::system_error&) {
    // No thread: the list stays unloaded and the next request tries again.
    delete loader;
    return reported(kResultOutOfMemory, __LINE__);
  }
  naviLoader_ = loader;
  naviLoaderRunning_ = 1;
  return kResultSuccess;
}

void EngineCore::collectNaviLoader(bool wait) {
  NaviLoader* loader = naviLoader_;
  if (loader == nullptr) return;
  if (!wait && !loader->finished.load(std::memory_order_acquire)) return;
  loader->thread.join();
  const bool loaded = loader->result == kResultSuccess;
  naviDatabaseLoaded_ = loaded ? 1 : 0;
  if (predictionCore_ != nullptr)
    predictionCore_->navigation().setNaviDatabaseLoaded(loaded ? 1 : 0);
  delete loader;
  naviLoader_ = nullptr;
  naviLoaderRunning_ = 0;
}

EngineResult EngineCore::waitForNaviLoader() {
  collectNaviLoader(true);
  return kResultSuccess;
}

void EngineCore::unloadNaviDatabase() {
  naviDatabaseLoaded_ = 0;
  if (predictionCore_ != nullptr) predictionCore_->navigation().setNaviDatabaseLoaded(0);
  if (naviWordDatabase_ != nullptr) naviWordDatabase_->clear();
}

EngineResult EngineCore::loadNaviDatabase(const char* path, char** headerText, uint16_t* length) {
  if (headerText != nullptr) *headerText = nullptr;
  if (length != nullptr) *length = 0;
  if (path == nullptr) return kResultMissingObject;
  collectNaviLoader(false);
  if (naviMode_ == 0 || naviLoaderRunning_ != 0) return kResultSuccess;
  if (!ZOMPal_FileExists(&palContext_, path)) return kResultNothingFound;
  if (predictionCore_ == nullptr || dictionarySetManager_ == nullptr ||
      naviWordDatabase_ == nullptr) {
    return missing(__LINE__);
  }
  const uint8_t language = predictionCore_->words().currentLanguageId();
  if (naviDatabaseLoaded_ != 0) {
    uint8_t japanese = 0;
    uint8_t korean = 0;
    naviWordDatabase_->loadedLanguages(&japanese, &korean);
    if ((japanese != 0 && language == kJapanese) || (korean != 0 && language == kKoreanB))
      return kResultSuccess;
    unloadNaviDatabase();
  }
  const size_t pathLength = std::strlen(path);
  if (pathLength >= sizeof naviDataPath_) return reported(kResultPathTooLong, __LINE__);
  std::memset(naviDataPath_, 0, sizeof naviDataPath_);
  std::memcpy(naviDataPath_, path, pathLength);

  char* version = nullptr;
  uint16_t versionLength = 0;
  naviWordDatabase_->readVersion(path, &version, &versionLength);
  // The caller receives the size of the copy, terminator included, so that it keeps the whole
  // text; an empty version hands nothing over.
  if (version != nullptr && versionLength != 0 && headerText != nullptr && length != nullptr) {
    *headerText = version;
    *length = static_cast<uint16_t>(versionLength + 1u);
  } else {
    std::free(version);
  }

  const bool korean = language == kKoreanB || language == kKoreanS;
  if (!korean && language != kJapanese) return kResultSuccess;
  NarrowString frequencyPath;
  if (!frequencyPath.assign(dictionarySetManager_->dictionariesFolder()) ||
      !frequencyPath.append("/") ||
      !frequencyPath.append(korean ? "NaviKoreanFreq.bin" : "NaviJapaneseFreq.bin") ||
      frequencyPath.length() >= kCorePathMaxLength) {
    return reported(kResultPathTooLong, __LINE__);
  }
  const EngineResult result =
      predictionCore_->navigation().loadNaviFrequencies(frequencyPath.cStr());
  if (korean && result != kResultSuccess) naviFrequencyUsable_ = 0;
  const EngineResult started = startNaviLoader(language);
  return started != kResultSuccess ? started : result;
}

EngineResult EngineCore::setNaviState(uint8_t state) {
  if (predictionCore_ == nullptr) return missing(__LINE__);
  collectNaviLoader(true);
  if (naviDatabaseLoaded_ != 0 && state != 1) unloadNaviDatabase();
  naviMode_ = state;
  predictionCore_->navigation().setNaviEnabled(state);
  // The navigation words are offered while the mode is on; any other state is ordinary input.
  predictionCore_->navigation().setNaviSearchActive(state == 1 ? 1 : 0);
  return kResultSuccess;
}

EngineResult EngineCore::addNaviSelection(uint32_t value, const char16_t* text) {
  if (naviWordDatabase_ == nullptr) return missing(__LINE__);
  collectNaviLoader(false);
  if (naviMode_ == 0) return kResultSuccess;
  return naviWordDatabase_->addSelection(static_cast<int32_t>(value), text);
}

EngineResult EngineCore::removeLastNaviCharacter() {
  if (naviWordDatabase_ == nullptr) return missing(__LINE__);
  if (naviMode_ == 0) return kResultSuccess;
  return naviWordDatabase_->removeLastSelectionCharacter();
}

EngineResult EngineCore::clearNaviEntries() {
  if (naviWordDatabase_ == nullptr) return missing(__LINE__);
  if (naviMode_ == 0) return kResultSuccess;
  naviWordDatabase_->clearSelections();
  return kResultSuccess;
}

EngineResult EngineCore::deleteNaviFrequencyFiles(const char* dataFolder) {
  if (predictionCore_ == nullptr) return missing(__LINE__);
  return predictionCore_->navigation().deleteNaviFrequencyFiles(dataFolder);
}

uint16_t EngineCore::naviValue() {
  return predictionCore_ != nullptr ? predictionCore_->navigation().naviResultCount() : 0;
}
