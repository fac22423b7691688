// The session's life-cycle layer over its core: creating and deleting it, the data folder,
// opening, closing, saving and reloading the language data, paths in the data folder, the
// navigation pass-throughs, and the reset of the user's data that the engine's destruction runs.
#include <cstring>
#include <string_view>

#include "EngineAllocation.h"
#include "EngineStatus.h"
#include "input/EngineFlags.h"
#include "input/session/EngineSession.h"
#include "zomsystem/zomdirmanager.h"
#include "zomsystem/zomfilemanager.h"

namespace {

// Session flags decide which calls reach the core: setDataFolder must succeed before
// openDictionaries will load anything, and saving needs dictionaries that are open.
// reloadDictionaries runs a close and an open under temporary options and then drops the word ids
// that came from the old data. The functions that restore and delete user files work apart from
// this state, on the folders they are given, and build their paths with PathBuffer, whose ok()
// they check before touching the disk.
constexpr size_t kPathBytes = 4096;
// Added to the core's options only while reloadDictionaries runs; the saved options are put back
// afterwards.
constexpr uint32_t kReloadOptionBits =
    kCoreOptionCloseDictionariesOnOpen | kCoreOptionCloseUserDictionaryOnOpen;
// Beside the folder it replaces, so that the final rename stays inside one file system.
constexpr std::string_view kRestoringSuffix = ".restoring";

constexpr const char* kDictionariesFolder = "Dictionaries";
constexpr const char* kContextFolder = "Context";
constexpr const char* kDictionaryUserFiles[] = {"User.iv", "User.imv", "User.vqu", "User.vqr"};
// The learned context and the learned typing errors.
constexpr const char* kContextUserFiles[] = {"User_0.vqc", "User_1.vqc", "User_2.vqc",
                                             "AutoCorrect.vqac"};

// A path assembled piece by piece in a 4096-byte buffer; ok() is false once a piece did not fit.
class PathBuffer {
 public:
  // The strict comparison keeps one byte for the terminator: at length 4090 a piece of 5 fits and
  // one of 6 does not. After a failure later pieces are refused too, so a path never lacks a
  // middle piece; the text built so far remains, which is why ok() must be asked before cStr() is
  // used.
  PathBuffer& add(std::string_view piece) {
    if (ok_ && length_ + piece.size() < kPathBytes) {
      std::memcpy(text_ + length_, piece.data(), piece.size());
      length_ += piece.size();
      text_[length_] = '\0';
    } else {
      ok_ = false;
    }
    return *this;
  }
  // Adds a slash only when the text does not already end in one, so "a" and "a/" both give "a/".
  // An empty first piece gives "/".
  PathBuffer& folder(std::string_view piece) {
    add(piece);
    if (length_ == 0 || text_[length_ - 1] != '/') add("/");
    return *this;
  }
  bool ok() const { return ok_; }
  const char* cStr() const { return text_; }

 private:
  char text_[kPathBytes] = {};
  size_t length_ = 0;
  bool ok_ = true;
};

// A query that fails counts as no directory.
bool isDirectory(const char* path) {
  uint32_t exists = 0;
  return !ZOM_STATUS_FAILED(ZOMDirManager_DirectoryExists(path, &exists)) && exists == 1;
}

}  // namespace

// The registry is attached before initialize so that it is in place while the core sets itself up.
// If initialize fails, the core stays in engineCore_ until destroyCore deletes it.
EngineResult EngineSession::createCore(const char* folderText,
                                       const EngineCreateSettings* profile) {
  if (sessionEnabledFlag() != 1) return kResultEngineNotReady;
  engineCore_ = factories_.createCore(factories_.coreContext);
  if (engineCore_ == nullptr) {
    reportEngineStatus(kResultOutOfMemory, kStatusModuleInputManager, __LINE__);
    return kResultOutOfMemory;
  }
  engineCore_->attachLocaleRegistry(localeRegistry_);
  return engineCore_->initialize(&dataFileRecord_, folderText, profile);
}

// Clearing the pointer is what makes isOpen and the null checks of the other methods see that the
// core is gone; deleting a null core does nothing.
EngineResult EngineSession::destroyCore() {
  delete engineCore_;
  engineCore_ = nullptr;
  return kResultSuccess;
}

// The flag is set only on success. A failed change leaves it as it was, so an earlier folder still
// counts as set.
EngineResult EngineSession::setDataFolder(const char* path) {
  const EngineResult ready = checkReady();
  if (ready != kResultSuccess) return ready;
  const EngineResult result = engineCore_->changeDataFolder(path);
  if (result == kResultSuccess) dataFolderSet_ = 1;
  return result;
}

EngineResult EngineSession::openDictionaries() {
  const EngineResult ready = checkReady();
  if (ready != kResultSuccess) return ready;
  if (dataFolderSet_ == 0) return kResultNoDataFolder;
  // Opening twice is harmless: data that is already open is not loaded again.
  if (isOpen()) return kResultSuccess;
  uint8_t openedUserData = 1;
  const EngineResult result = engineCore_->openLanguageData(&openedUserData, 0);
  if (result == kResultSuccess) {
    dictionariesOpen_ = 1;
  } else {
    // Whatever was loaded before the failure is unloaded. The caller gets the error of the
    // opening, not the result of this cleanup.
    closeDictionaries();
  }
  return result;
}

// The flag falls before the unloading, so the session counts as closed even if the core reports an
// error. When it was not open, the core is still told to unload, for the sake of a half-finished
// opening, and the result is ignored.
EngineResult EngineSession::closeDictionaries() {
  if (isOpen()) {
    dictionariesOpen_ = 0;
    return engineCore_ != nullptr ? engineCore_->unloadLanguageData() : kResultSuccess;
  }
  if (engineCore_ != nullptr) engineCore_->unloadLanguageData();
  return kResultSuccess;
}

// The session's flag alone is not enough: the core must exist and report itself open too.
bool EngineSession::isOpen() {
  return dictionariesOpen_ != 0 && engineCore_ != nullptr && engineCore_->isOpen() != 0;
}

EngineResult EngineSession::saveUserData() {
  const EngineResult ready = checkReady();
  if (ready != kResultSuccess) return ready;
  if (!isOpen()) return kResultNoDataFolder;
  return engineCore_->saveUserData(1);
}

// The current options are copied first, since they must be restored on every path after the
// change. Reopening is tried only if closing succeeded, and it needs a data folder like any other
// opening.
EngineResult EngineSession::reloadDictionaries() {
  const EngineResult ready = checkReady();
  if (ready != kResultSuccess) return ready;
  CoreOptionRecord saved{};
  EngineResult result = engineCore_->getOptions(&saved);
  if (result != kResultSuccess) return result;
  CoreOptionRecord reload = saved;
  reload.flags |= kReloadOptionBits;
  result = engineCore_->setOptions(&reload);
  if (result == kResultSuccess) {
    result = closeDictionaries();
    if (result == kResultSuccess) result = openDictionaries();
    if (result != kResultSuccess) setEngineError(static_cast<int>(result));
  }
  engineCore_->setOptions(&saved);
  // No token keeps a WordId of a dictionary that was closed, whether or not it came back.
  if (inputList_ != nullptr) inputList_->setAllWordIds(0);
  // The context is cleared along with the ids in the list, so that it keeps no words resolved
  // against the old dictionaries.
  if (context_ != nullptr) context_->reset();
  return result;
}

EngineResult EngineSession::shutdownCore() {
  if (engineCore_ == nullptr) return kResultSuccess;
  engineCore_->unloadLanguageData();
  return engineCore_->close();
}

// A null name yields the data folder itself. Otherwise a slash goes in between unless name starts
// with a slash or backslash, so "User.iv" becomes "/User.iv" behind the folder.
EngineResult EngineSession::buildDataPath(NarrowString* out, const char* name) {
  if (dataFolderSet_ == 0) return kResultNotInitialised;
  if (out == nullptr || engineCore_ == nullptr) return kResultMissingObject;
  const EngineResult result = engineCore_->getDataFolder(out);
  if (result != kResultSuccess || name == nullptr) return result;
  const bool separated = name[0] == '/' || name[0] == '\\';
  if ((!separated && !out->append("/")) || !out->append(name)) return kResultOutOfMemory;
  return kResultSuccess;
}

EngineResult EngineSession::getDataFolder(NarrowString* folder) {
  if (engineCore_ == nullptr) return kResultNoManager;
  return engineCore_->getDataFolder(folder);
}

// The path is stored in the session before the core is looked for, so it is kept even when
// kResultNoManager comes back. A null path and a failed copy give the same result code.
EngineResult EngineSession::setRestoreSourceFolder(const char* path) {
  if (path == nullptr || !restoreSourceFolder_.assign(path)) return kResultOutOfMemory;
  if (engineCore_ == nullptr) return kResultNoManager;
  return engineCore_->setRestoreSourceFolder(path);
}

EngineResult EngineSession::getRestoreSourceFolder(NarrowString* folder) {
  if (folder == nullptr) return kResultMissingObject;
  return folder->assign(restoreSourceFolder_) ? kResultSuccess : kResultOutOfMemory;
}

EngineResult EngineSession::setResetUserDataOnShutdown(int32_t flag) {
  resetUserData_ = flag != 0 ? 1 : 0;
  return kResultSuccess;
}

EngineResult EngineSession::deleteNaviFrequencyFiles(const char* dataFolder) {
  if (engineCore_ == nullptr) return kResultNoManager;
  return engineCore_->deleteNaviFrequencyFiles(dataFolder);
}

EngineResult EngineSession::loadNaviDatabase(const char* folder, char** headerText,
                                             uint16_t* length) {
  if (folder == nullptr) return kResultBadArgument;
  if (engineCore_ == nullptr) return kResultNoManager;
  return engineCore_->loadNaviDatabase(folder, headerText, length);
}

EngineResult EngineSession::setNaviState(uint8_t state) {
  if (engineCore_ == nullptr) return kResultNoManager;
  return engineCore_->setNaviState(state);
}

// Returns 0 when a path is too long or a directory operation fails. If either folder is missing
// there is nothing to restore, which counts as success.
EngineResult EngineSession::restoreUserDataFolder(const char* dataFolder, const char* sourceFolder,
                                                  const char* name, uint8_t keep) {
  if (dataFolder == nullptr || sourceFolder == nullptr || name == nullptr) {
    return kResultMissingObject;
  }
  PathBuffer target;
  target.folder(dataFolder).add(name);
  PathBuffer source;
  source.folder(sourceFolder).add(name);
  PathBuffer staging;
  // The staging name is the target with the suffix, such as "/d/Context.restoring" for
  // "/d/Context". It is built from target before that was checked, so the three ok() tests belong
  // together.
  staging.add(target.cStr()).add(kRestoringSuffix);
  if (!target.ok() || !source.ok() || !staging.ok()) return 0;
  if (!isDirectory(target.cStr()) || !isDirectory(source.cStr())) return kResultSuccess;

  // With keep 1 the source is copied into the existing folder without deleting that folder first.
  if (keep == 1) {
    return !ZOM_STATUS_FAILED(ZOMDirManager_CopyDirectoryTree(source.cStr(), target.cStr(), 1))
               ? kResultSuccess
               : 0;
  }
  // The copy is made whole beside the folder and only then renamed over it: a failed copy
  // leaves the old folder in place.
  if (isDirectory(staging.cStr()) &&
      ZOM_STATUS_FAILED(ZOMDirManager_DeleteDirectoryTree(staging.cStr()))) {
    return 0;
  }
  if (ZOM_STATUS_FAILED(ZOMDirManager_CopyDirectoryTree(source.cStr(), staging.cStr(), 1)) ||
      ZOM_STATUS_FAILED(ZOMDirManager_RenameDirectory(staging.cStr(), target.cStr(), 1))) {
    // Removes the partial or unrenamed copy. Its own result is ignored, as the restore has already
    // failed.
    ZOMDirManager_DeleteDirectoryTree(staging.cStr());
    return 0;
  }
  return kResultSuccess;
}

// The dictionaries are merged into their folder, whereas the context folder is replaced as a
// whole. A failure of the first step leaves the context untouched.
EngineResult EngineSession::restoreUserDataFolders(const char* dataFolder,
                                                   const char* sourceFolder) {
  if (dataFolder == nullptr || sourceFolder == nullptr) return kResultMissingObject;
  const EngineResult result =
      restoreUserDataFolder(dataFolder, sourceFolder, kDictionariesFolder, 1);
  if (result != kResultSuccess) return result;
  return restoreUserDataFolder(dataFolder, sourceFolder, kContextFolder, 0);
}

// Only a path that does not fit is reported. The result of the deletion is ignored, so a file that
// is not there counts as deleted.
EngineResult EngineSession::deleteUserDataFile(const char* dataFolder, const char* subFolder,
                                               const char* fileName) {
  if (dataFolder == nullptr || subFolder == nullptr || fileName == nullptr) {
    return kResultMissingObject;
  }
  PathBuffer path;
  path.folder(dataFolder).folder(subFolder).add(fileName);
  if (!path.ok()) return 0;
  ZOMFileManager_DeleteFile(path.cStr(), 1);
  return kResultSuccess;
}

// Each file is tried on its own and its result dropped, so one failure does not keep the others
// from being deleted.
EngineResult EngineSession::deleteUserDataFiles(const char* dataFolder) {
  if (dataFolder == nullptr) return kResultMissingObject;
  for (const char* file : kDictionaryUserFiles) {
    deleteUserDataFile(dataFolder, kDictionariesFolder, file);
  }
  for (const char* file : kContextUserFiles) deleteUserDataFile(dataFolder, kContextFolder, file);
  return kResultSuccess;
}
