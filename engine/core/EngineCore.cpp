// The engine core's construction, start-up and destruction.
#include "engine/core/EngineCore.h"

#include <cstring>
#include <memory>

#include "EngineAllocation.h"
#include "EngineStatus.h"
#include "engine/cjk/TransliterationTable.h"
#include "engine/core/CoreReports.h"
#include "engine/core/PredictionCore.h"
#include "input/KeyMapIndex.h"
#include "zomsystem/zomfilepath.h"

namespace {

constexpr uint32_t kDictionaryCacheCapacity = 50;

using corereports::reported;
// Lets unique_ptr release a path through a function that takes the pointer's address; the address
// passed is that of the local parameter, not of the owner's pointer.
struct PathDeleter {
  void operator()(ZOMFilePath* path) const { ZOMFilePath_Destroy(&path); }
};

}  // namespace

// The factories are kept by reference, so the set passed in must outlive the core. No manager
// exists until initialize runs.
EngineCore::EngineCore(const CoreFactories& factories) : factories_(factories) {
  ZOMPal_InitContext(&palContext_);
  resetCoreSettings(&settings_);
}

// The saves come first, while the managers, the data folder and the settings still exist. The
// calls reach EngineCore's own versions even if a derived class overrides them, because the
// derived part is already destroyed here.
EngineCore::~EngineCore() {
  // Results are ignored: nothing can be done about a failed save at this point.
  if (saveProfileOnExit_ != 0 && initialised_ != 0) saveProfile();
  if (saveCachesOnExit_ != 0 && initialised_ != 0) saveCaches();
  // Not tied to initialised_: this call is also made for a core whose initialize never succeeded,
  // when the manager pointers are null.
  if (saveDictionaryFilesOnExit_ != 0) saveDictionaryFiles();
  freeDataFolder();
  releaseInstalledPackages();
  releaseManagers();
  resetCoreSettings(&settings_);
  clearStatusQueue();
  ZOMPal_ReleaseContext(&palContext_);
}

void EngineCore::freeDataFolder() {
  delete[] dataFolder_;
  dataFolder_ = nullptr;
}

// Serves both the destructor and a failed initialize. Deleting a null pointer does nothing, so a
// half-created set is released correctly, and clearing each pointer lets the destructor run this
// again after a failure.
void EngineCore::releaseManagers() {
  // The loader fills the database: it ends before anything goes.
  collectNaviLoader(true);
  delete dictionaryManager_;
  dictionaryManager_ = nullptr;
  delete contextFileManager_;
  contextFileManager_ = nullptr;
  delete predictionCore_;
  predictionCore_ = nullptr;
  delete linkFileManager_;
  linkFileManager_ = nullptr;
  delete dictionarySetManager_;
  dictionarySetManager_ = nullptr;
  delete dataInstaller_;
  dataInstaller_ = nullptr;
  delete cjkBridge_;
  cjkBridge_ = nullptr;
  delete transliterationTable_;
  transliterationTable_ = nullptr;
  delete naviWordDatabase_;
  naviWordDatabase_ = nullptr;
  delete intentEngine_;
  intentEngine_ = nullptr;
  // The decoder was attached to the trace services, so it goes before them.
  delete traceDecoder_;
  traceDecoder_ = nullptr;
  delete traceServices_;
  traceServices_ = nullptr;
  delete keyMapIndex_;
  keyMapIndex_ = nullptr;
}

EngineResult EngineCore::initializeDefault(void* hostContext) {
  return initialize(hostContext, nullptr, nullptr);
}

// Each step runs only if the one before it succeeded, and all failures meet in one clean-up block.
// initialised_ is set only after every manager exists, which is what the destructor relies on
// before it saves the profile and the caches.
EngineResult EngineCore::initialize(void* hostContext, const char* dataFolder,
                                    const EngineCreateSettings* settings) {
  if (settings == nullptr) return reported(kResultMissingObject, __LINE__);
  // A repeated call succeeds without looking at its folder or settings; the first successful ones
  // stay in force.
  if (initialised_ != 0) return kResultSuccess;
  hostContext_ = hostContext;
  EngineResult result = resolveDataFolder(dataFolder);
  if (result == kResultSuccess) {
    result = copyCoreSettings(&settings_, *settings);
    if (result != kResultSuccess) reported(result, __LINE__);
  }
  // Receives the caller's folder, not dataFolder_, because the application map loads from the text
  // as it was given. It may be null.
  if (result == kResultSuccess) result = createManagers(dataFolder);
  if (result != kResultSuccess) {
    // A later call starts from nothing instead of finding half of this one.
    releaseManagers();
    appCategoryMap_.reset();
    resetCoreSettings(&settings_);
    freeDataFolder();
    return result;
  }
  initialised_ = 1;
  // Nothing else fills the installed package list; a folder without packages is no failure.
  scanInstalledPackages();
  return kResultSuccess;
}

// Sets dataFolder_ to an owned copy of the given folder or, for null, of the system's working
// directory. The previous folder is freed first, so a failure leaves none.
EngineResult EngineCore::resolveDataFolder(const char* folder) {
  freeDataFolder();
  if (folder != nullptr) {
    // Looks at no more than 4096 characters, enough to tell a text of 4095, which is accepted,
    // from a longer one. The limit applies before the slash is dropped: "/data/zom/" has length 10
    // and is stored as the 9 characters "/data/zom".
    size_t length = strnlen(folder, kCorePathMaxLength + 1);
    if (length > kCorePathMaxLength) return reported(kResultPathTooLong, __LINE__);
    if (length != 0 && folder[length - 1] == '/') --length;
    dataFolder_ = duplicateCoreText(folder, length);
    return dataFolder_ != nullptr ? kResultSuccess : reported(kResultOutOfMemory, __LINE__);
  }
  ZOMFilePath* raw = nullptr;
  if (ZOM_STATUS_FAILED(ZOMFilePath_Create(&raw, nullptr, kCorePathMaxLength)))
    return reported(kResultOutOfMemory, __LINE__);
  // Takes ownership at once, so that every return below destroys the path.
  const std::unique_ptr<ZOMFilePath, PathDeleter> path(raw);
  uint64_t length = 0;
  if (ZOM_STATUS_FAILED(ZOMFilePath_SetSystemDirectory(path.get(), kZOMSystemDirectoryWorking)) ||
      ZOM_STATUS_FAILED(ZOMFilePath_GetLength(path.get(), &length)) ||
      length > kCorePathMaxLength) {
    return reported(kResultSystemPathFailed, __LINE__);
  }
  const char* text = ZOMFilePath_GetText(path.get());
  if (length != 0 && text[length - 1] == '/') --length;
  if (length == 0) return reported(kResultBadArgument, __LINE__);
  // The text belongs to the path object, which is destroyed on return, so the core needs its own
  // copy.
  dataFolder_ = duplicateCoreText(text, length);
  return dataFolder_ != nullptr ? kResultSuccess : reported(kResultOutOfMemory, __LINE__);
}

// Creates the managers in the order in which they need each other and connects them. Each one is
// stored in its member at once, so an early return needs no clean-up here: initialize calls
// releaseManagers, which finds whatever was created.
EngineResult EngineCore::createManagers(const char* givenFolder) {
  dataInstaller_ = factories_.createDataPackageInstaller();
  if (dataInstaller_ == nullptr) return reported(kResultOutOfMemory, __LINE__);

  predictionCore_ = factories_.createPredictionCore();
  if (predictionCore_ == nullptr) return reported(kResultOutOfMemory, __LINE__);
  EngineResult result = predictionCore_->createCandidateTables();
  if (result != kResultSuccess) return result;
  // Covers a registry attached before initialize; attachLocaleRegistry itself passes on one that
  // arrives later.
  if (localeRegistry_ != nullptr) predictionCore_->attachLocaleRegistry(localeRegistry_);

  dictionaryManager_ = factories_.createDictionaryManager(hostContext_);
  if (dictionaryManager_ == nullptr) return reported(kResultOutOfMemory, __LINE__);
  result = dictionaryManager_->setCacheCapacity(kDictionaryCacheCapacity);
  if (result != kResultSuccess) return result;
  predictionCore_->attachDictionaryManager(dictionaryManager_);

  dictionarySetManager_ = factories_.createDictionarySetManager();
  if (dictionarySetManager_ == nullptr) return reported(kResultOutOfMemory, __LINE__);
  cjkBridge_ = factories_.createCjkBridge();
  if (cjkBridge_ == nullptr) return reported(kResultOutOfMemory, __LINE__);
  transliterationTable_ = factories_.createTransliterationTable();
  if (transliterationTable_ == nullptr) return reported(kResultOutOfMemory, __LINE__);
  result = dictionarySetManager_->setDataFolderText(dataFolder_);
  if (result != kResultSuccess) return result;
  predictionCore_->attachDictionarySetManager(dictionarySetManager_);

  linkFileManager_ = factories_.createLinkFileManager();
  contextFileManager_ = factories_.createContextFileManager();
  if (linkFileManager_ == nullptr || contextFileManager_ == nullptr)
    return reported(kResultOutOfMemory, __LINE__);

  // The installer gets its auto-text store and pattern table from the prediction core, so this has
  // to wait until both objects exist.
  dataInstaller_->setAutoTextStore(predictionCore_->words().autoTexts());
  dataInstaller_->setMixedCasePatternTable(predictionCore_->mixedCasePatterns());

  keyMapIndex_ = factories_.createKeyMapIndex();
  traceDecoder_ = factories_.createTraceDecoder();
  intentEngine_ = factories_.createIntentEngine();
  // Built from the prediction core and the dictionary manager, so it must follow both.
  traceServices_ = CoreTraceServices::create(predictionCore_, dictionaryManager_, localeRegistry_);
  if (keyMapIndex_ == nullptr || traceDecoder_ == nullptr || intentEngine_ == nullptr ||
      traceServices_ == nullptr)
    return reported(kResultOutOfMemory, __LINE__);
  // One object fills all three service roles. The decoder is also given the address of a member of
  // this core, so the core has to outlive it.
  result = traceDecoder_->attach(&traceSettings_, traceServices_, traceServices_, traceServices_);
  if (result != kResultSuccess) return result;
  predictionCore_->setTraceDecoder(traceDecoder_);

  // The map appends its file name to the folder as the caller gave it.
  result = appCategoryMap_.load(givenFolder);
  if (result != kResultSuccess) return reported(result, __LINE__);
  // Read after the load, so that the prediction core starts with the category of the loaded map.
  predictionCore_->setAppCategory(static_cast<int32_t>(appCategoryMap_.currentCategory()));

  naviWordDatabase_ = factories_.createNaviWordDatabase();
  if (naviWordDatabase_ == nullptr) return reported(kResultOutOfMemory, __LINE__);
  // The learned counts read at a load and written at a save pass through the prediction core.
  predictionCore_->navigation().attachNaviWordDatabase(naviWordDatabase_);
  return kResultSuccess;
}

// The registry is remembered even when no managers exist yet, and createManagers hands it on
// later. With managers present, the trace services are told as well, because they received the
// earlier registry when they were created.
EngineResult EngineCore::attachLocaleRegistry(LocaleRegistry* registry) {
  localeRegistry_ = registry;
  if (predictionCore_ != nullptr) {
    predictionCore_->attachLocaleRegistry(registry);
    if (traceServices_ != nullptr) traceServices_->setLocaleRegistry(registry);
  }
  return kResultSuccess;
}
