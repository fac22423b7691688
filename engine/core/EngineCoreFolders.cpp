// The engine core's folders and saves: the user-data folder ("QVRProfile" of the data folder
// unless the caller names another) with the managers' folders under it, the user files copied to
// and from other folders, and the saves of the user's data.
//
// Every save does nothing while no user-data folder is set: there is nowhere to write to.
#include <cstring>

#include "EngineStatus.h"
#include "engine/core/CoreFiles.h"
#include "engine/core/CoreReports.h"
#include "engine/core/EngineCore.h"
#include "engine/core/PredictionCore.h"
#include "engine/dictionary/AutoTextStore.h"

namespace {

constexpr char kProfileFolderName[] = "QVRProfile";
constexpr char kLangFolderName[] = "Lang";
constexpr char kHelpFolderName[] = "Help";
constexpr char kHelpImagesFolderName[] = "QuorvelHelpImages";
constexpr char kUserDictionaryPattern[] = "*.vqu";
constexpr char kUserReadingPattern[] = "*.iv";
// What saveUserFiles answers for any failure of its steps.
constexpr EngineResult kResultUserFilesNotSaved = 56;
constexpr EngineResult kResultNoSourceFolder = 30;
constexpr uint8_t kInstallKindDefaults = 9;

using corereports::reported;
using corereports::reportedPath;
}  // namespace

EngineResult EngineCore::buildFolderPath(const char* parent, const char* name, NarrowString* path) {
  if (parent == nullptr || name == nullptr || path == nullptr)
    return reported(kResultMissingObject, __LINE__);
  // An empty parent would turn "Lang" into "/Lang", a folder at the root of the file system, so it
  // is refused before anything is joined.
  if (parent[0] == '\0') return reported(kResultBadArgument, __LINE__);
  if (!path->assign(parent) || !path->append("/") || !path->append(name))
    return reported(kResultOutOfMemory, __LINE__);
  // The length is checked on the joined text, separator included. A path of exactly
  // kCorePathMaxLength still passes; a longer one is refused, though path then already holds it.
  if (path->length() > kCorePathMaxLength)
    return reportedPath(kResultPathTooLong, __LINE__, path->cStr());
  return kResultSuccess;
}

EngineResult EngineCore::buildProfilePath(const char* folder, NarrowString* path) {
  if (folder == nullptr || path == nullptr) return reported(kResultMissingObject, __LINE__);
  if (!path->assign(folder) || !path->append("/") || !path->append(kProfileFolderName))
    return reported(kResultOutOfMemory, __LINE__);
  if (path->length() > kCorePathMaxLength)
    return reportedPath(kResultPathTooLong, __LINE__, path->cStr());
  return kResultSuccess;
}

EngineResult EngineCore::changeDataFolder(const char* folder) {
  // The folder can change only between initialisation and the opening of the language data; either
  // condition failing gives the same result code.
  if (initialised_ == 0 || languageDataOpen_ != 0) return reported(kResultNotInitialised, __LINE__);
  EngineResult result = kResultSuccess;
  if (folder != nullptr) {
    // A folder named by the caller is used as it stands, without the profile folder name appended.
    // Only a null folder leads to the default below the data folder.
    if (!profileFolder_.assign(folder)) return reported(kResultOutOfMemory, __LINE__);
    if (profileFolder_.length() > kCorePathMaxLength)
      return reportedPath(kResultPathTooLong, __LINE__, folder);
  } else {
    result = buildProfilePath(dataFolder_, &profileFolder_);
    if (result != kResultSuccess) return result;
  }
  // The key maps get the base folder, not the profile path: for a null argument that is
  // dataFolder_ itself, while profileFolder_ is one level deeper.
  result = resetKeyMapFolder(folder != nullptr ? folder : dataFolder_, true);
  if (result != kResultSuccess) return result;
  return openProfileFolder();
}

// The managers are first pointed at the folder, then the scans run, then the prediction core gets
// its helpers. An early return leaves the steps already done in place, so after a failure some
// managers may be on the new folder and others not.
EngineResult EngineCore::openProfileFolder() {
  if (dictionarySetManager_ == nullptr || linkFileManager_ == nullptr ||
      contextFileManager_ == nullptr || predictionCore_ == nullptr)
    return reported(kResultMissingObject, __LINE__);
  const char* folder = profileFolder_.cStr();
  // The setting is inverted here: a flat layout passes 0 and any other layout passes 1.
  const uint8_t subfolders = settings_.flatLayout != 0 ? 0 : 1;
  EngineResult result = dictionarySetManager_->setDataFolder(folder, 0, subfolders);
  if (result != kResultSuccess) return result;
  result = linkFileManager_->open(this, dictionarySetManager_, folder, 0, subfolders);
  if (result != kResultSuccess) return result;
  linkFileManager_->setPredictionCore(predictionCore_);
  result = contextFileManager_->open(folder, 0, subfolders);
  if (result != kResultSuccess) return result;
  result = dictionarySetManager_->scanDictionaries();
  if (result == kResultSuccess) result = dictionarySetManager_->scanTranslationDictionaries(".vqd");
  if (result == kResultSuccess) result = linkFileManager_->scanFolder();
  if (result != kResultSuccess) return result;
  predictionCore_->setCjkBridge(cjkBridge_);
  predictionCore_->words().attachTransliterationTable(transliterationTable_);
  predictionCore_->navigation().attachNaviWordDatabase(naviWordDatabase_);
  return kResultSuccess;
}

EngineResult EngineCore::close() {
  if (initialised_ == 0) return reported(kResultNotInitialised, __LINE__);
  // A failure here is kept in result but does not stop the closing, so the managers below are
  // still cleared and closed.
  EngineResult result = resetKeyMapFolder(dataFolder_, settings_.flatLayout == 0);
  // With the profile folder empty, saveUserData, saveUserFiles and saveProfile return success
  // without writing. What they should keep has to be saved before this call.
  profileFolder_.clear();
  if (dictionarySetManager_ == nullptr || linkFileManager_ == nullptr ||
      contextFileManager_ == nullptr)
    return reported(kResultMissingObject, __LINE__);
  dictionarySetManager_->clear();
  const EngineResult links = linkFileManager_->close();
  // The earliest failure wins: if the key map reset and the link files both fail, the caller sees
  // the reset's code.
  if (result == kResultSuccess) result = links;
  const EngineResult contexts = contextFileManager_->close();
  if (result == kResultSuccess) result = contexts;
  return result;
}

EngineResult EngineCore::copyUserFiles(const char* from, const char* to) {
  // Either argument being null gives this result, which also covers a manager that hands over no
  // dictionaries folder.
  if (from == nullptr || to == nullptr) return kResultNoSourceFolder;
  // The two patterns are copied one after the other. When the first fails the second is not tried,
  // and files already copied stay in the target.
  const EngineResult result = copyFilesByPattern(&palContext_, from, to, kUserDictionaryPattern);
  if (result != kResultSuccess) return result;
  return copyFilesByPattern(&palContext_, from, to, kUserReadingPattern);
}

EngineResult EngineCore::copyUserFilesTo(const char* folder) {
  if (dictionarySetManager_ == nullptr || folder == nullptr)
    return reported(kResultMissingObject, __LINE__);
  // Creation is tried only if the folder is not found, so an existing target is reused.
  if (ZOMPal_FolderExists(&palContext_, folder) != kResultSuccess &&
      ZOMPal_CreateFolder(&palContext_, folder) != kResultSuccess) {
    reported(kResultMissingObject, __LINE__);
    return kResultFolderNotCreated;
  }
  return copyUserFiles(dictionarySetManager_->dictionariesFolder(), folder);
}

EngineResult EngineCore::copyUserFilesFrom(const char* folder) {
  if (dictionarySetManager_ == nullptr || folder == nullptr)
    return reported(kResultMissingObject, __LINE__);
  // Unlike the target in copyUserFilesTo, a source folder that does not exist is not created, as
  // it would hold nothing to copy.
  if (ZOMPal_FolderExists(&palContext_, folder) != kResultSuccess) {
    reported(kResultMissingObject, __LINE__);
    return kResultNoSourceFolder;
  }
  return copyUserFiles(folder, dictionarySetManager_->dictionariesFolder());
}

EngineResult EngineCore::saveUserData(uint8_t force) {
  if (initialised_ == 0 || profileFolder_.isEmpty()) return kResultSuccess;
  // Each of the two stages has its own setting, and force enters both. A failure in the user files
  // returns before the dictionary files are flushed.
  if (force != 0 || saveCachesOnExit_ != 0) {
    const EngineResult result = saveUserFiles();
    if (result != kResultSuccess) return result;
  }
  if (force != 0 || saveDictionaryFilesOnExit_ != 0) return saveDictionaryFiles();
  return kResultSuccess;
}

EngineResult EngineCore::saveUserDictionary() {
  if (dictionarySetManager_ == nullptr) return reported(kResultMissingObject, __LINE__);
  return dictionarySetManager_->saveUserDictionary();
}

EngineResult EngineCore::saveUserFiles() {
  if (dictionaryManager_ == nullptr || dictionarySetManager_ == nullptr ||
      contextFileManager_ == nullptr)
    return reported(kResultMissingObject, __LINE__);
  if (initialised_ == 0 || saveCachesOnExit_ == 0 || profileFolder_.isEmpty())
    return kResultSuccess;
  // Every file is tried: one that cannot be written must not cost the others what was learned.
  EngineResult first = kResultSuccess;
  // Reports each failure as it happens and remembers the first. The remembered code only tells the
  // end of the method that something failed; the caller gets kResultUserFilesNotSaved instead.
  const auto keep = [&first](EngineResult result) {
    if (result == kResultSuccess) return;
    reported(result, __LINE__);
    if (first == kResultSuccess) first = result;
  };
  // Nothing to save before the language data opened the user dictionary.
  DictionaryInfo* user = nullptr;
  // A record can exist while its dictionary is not open, so both are checked before the save.
  if (dictionarySetManager_->getUserDictionaryInfo(&user) == kResultSuccess &&
      user->dictionary != nullptr) {
    keep(dictionarySetManager_->saveUserDictionary());
  }
  keep(dictionaryManager_->saveCaches());
  AutoTextStore* autoTexts =
      predictionCore_ != nullptr ? predictionCore_->words().autoTexts() : nullptr;
  if (autoTexts != nullptr) keep(autoTexts->save(dictionarySetManager_->dictionariesFolder()));
  if (predictionCore_ != nullptr) {
    keep(predictionCore_->navigation().saveNaviFrequencies(
        dictionarySetManager_->dictionariesFolder()));
    // The typing-error statistics have a file only once the language data loaded them.
    if (!predictionCore_->autoCorrectList().path().empty())
      keep(predictionCore_->saveAutoCorrectList());
  }
  return first == kResultSuccess ? first : reported(kResultUserFilesNotSaved, __LINE__);
}

// Covers more than the manager's saveCaches: the user dictionary, auto texts, navigation
// frequencies and typing-error list are saved with it.
EngineResult EngineCore::saveCaches() { return saveUserFiles(); }

EngineResult EngineCore::saveProfile() {
  if (contextFileManager_ == nullptr) return reported(kResultMissingObject, __LINE__);
  // Tested before the other managers, so their absence is no error while profile saving is
  // switched off.
  if (initialised_ == 0 || saveProfileOnExit_ == 0 || profileFolder_.isEmpty())
    return kResultSuccess;
  if (dictionarySetManager_ == nullptr || predictionCore_ == nullptr)
    return reported(kResultMissingObject, __LINE__);
  EngineResult result = dictionarySetManager_->writeProfile();
  if (result != kResultSuccess) return result;
  const uint8_t* ids = nullptr;
  int32_t count = 0;
  // ids is pointed at the set's own array and is not freed here.
  result = dictionarySetManager_->getProfileOrder(&ids, &count);
  if (result != kResultSuccess) return result;
  // Saving also has a live effect: the prediction core takes over the profile's order as its
  // language list.
  return predictionCore_->setLanguageList(ids, static_cast<uint16_t>(count), 0);
}

EngineResult EngineCore::saveDictionaryFiles() {
  if (dictionarySetManager_ == nullptr) return kResultNoManager;
  return dictionarySetManager_->flushAllDictionaries();
}

EngineResult EngineCore::resetFolderDefaults() {
  resetCoreSettings(&settings_);
  settings_.installKind = kInstallKindDefaults;
  NarrowString keyMaps;
  NarrowString lang;
  NarrowString help;
  NarrowString images;
  // A profile folder without text is passed as "", which buildFolderPath refuses with
  // kResultBadArgument. With profile "/p" and data "/d" the paths become "/p/Lang", "/d/Lang",
  // "/p/Help" and "/p/Help/QuorvelHelpImages".
  EngineResult result = buildFolderPath(
      profileFolder_.cStr() != nullptr ? profileFolder_.cStr() : "", kLangFolderName, &keyMaps);
  if (result == kResultSuccess) result = buildFolderPath(dataFolder_, kLangFolderName, &lang);
  if (result == kResultSuccess)
    result = buildFolderPath(profileFolder_.cStr() != nullptr ? profileFolder_.cStr() : "",
                             kHelpFolderName, &help);
  if (result == kResultSuccess)
    result = buildFolderPath(help.cStr(), kHelpImagesFolderName, &images);
  if (result != kResultSuccess) return result;
  // The order matters: entry 0 is the key map folder and the others go to the folder set under
  // their own index. The data folder's Lang path is duplicated twice so that each slot owns its
  // own text.
  char* texts[] = {duplicateCoreText(keyMaps.cStr(), keyMaps.length()),
                   duplicateCoreText(help.cStr(), help.length()),
                   duplicateCoreText(images.cStr(), images.length()),
                   duplicateCoreText(lang.cStr(), lang.length()),
                   duplicateCoreText(lang.cStr(), lang.length())};
  bool allocated = true;
  for (char* text : texts) allocated = allocated && text != nullptr;
  if (!allocated) {
    // delete[] on a null pointer does nothing, so the copies that succeeded are released without
    // checking which one failed.
    for (char* text : texts) delete[] text;
    return reported(kResultOutOfMemory, __LINE__);
  }
  // The settings take over the copies from here. The loop starts at 1, leaving paths[0] as the
  // reset set it, and kFolderSetPathCount must not exceed the five entries of texts.
  settings_.keyMapFolder = texts[0];
  for (uint32_t i = 1; i < kFolderSetPathCount; ++i) settings_.folderSet.paths[i] = texts[i];
  settings_.folderSet.value = 0;
  return kResultSuccess;
}
