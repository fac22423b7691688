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

}  // namespace installpaths
