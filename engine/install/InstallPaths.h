// The joined paths of the installer's file moves, owned for one step, and the file tests and
// deletions the moves and restores share.
#pragma once

#include <memory>

#include "EngineResult.h"
#include "ZOMPal.h"
#include "engine/install/DataPackageInstaller.h"

namespace installpaths {

struct JoinedPath {
  std::unique_ptr<char[]> text;
  const char* get() const { return text.get(); }
};

// folder/name with the optional suffix: 18, 33, 16 as buildFilePathWithSuffix.
inline EngineResult join(const char* folder, const char* name, JoinedPath* path,
                         uint8_t forDeletion = 0, uint8_t forInstallation = 0) {
  char* joined = nullptr;
  const EngineResult result = DataPackageInstaller::buildFilePathWithSuffix(
      folder, name, forDeletion, forInstallation, &joined);
  path->text.reset(joined);
  return result;
}

inline bool exists(const char* path) {
  ZOMPalContext context;
  return path != nullptr && ZOMPal_FileExists(&context, path);
}

// Deletes the file when it is there (forced): 1, or 24 reported with the path.
EngineResult deleteIfExists(const char* path, uint32_t line);

// Renames with overwrite: 1, or 62 reported with both paths.
EngineResult rename(const char* from, const char* to, uint32_t line);

// Renames without overwrite (a target that exists is refused): 1, or 62.
EngineResult renameNew(const char* from, const char* to, uint32_t line);

// Keeps what the run is about to replace or delete, so that a failed run can put it back: a
// copy of the live file at backupPath (the copy never replaces a file), or, when there is no live
// file, an empty marker at backupPath + kAbsentSuffix. 1, or failure reported with the paths.
inline constexpr char kAbsentSuffix[] = ".absent";
EngineResult keepForRestore(const char* livePath, const char* backupPath, EngineResult failure,
                            uint32_t line);

// Puts back what keepForRestore kept: the copy over the live file, or after a marker the deletion
// of the live file that the run made. Nothing kept: 1 and the live file stays. 24 or 62.
EngineResult restoreKept(const char* livePath, const char* backupPath, uint32_t line);

// keepForRestore and restoreKept of folder/name pairs: 18, 33 and 16 from the joins too.
EngineResult keepForRestore(const char* liveFolder, const char* backupFolder, const char* name,
                            EngineResult failure, uint32_t line);
EngineResult restoreKept(const char* liveFolder, const char* backupFolder, const char* name,
                         uint32_t line);

}  // namespace installpaths
