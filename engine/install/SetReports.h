// What the dictionary set's source files share: failure reports with the dictionary profiles'
// module id, and paths joined into texts that must stay shorter than the adapter's path buffer.
#pragma once

#include <cstddef>
#include <cstring>

#include "EngineStatus.h"
#include "NarrowString.h"
#include "ZOMPal.h"
#include "engine/context/ManagerReports.h"

namespace dictionaryset {

constexpr auto report = ManagerReports<kStatusModuleDictionaryProfiles>::report;
constexpr auto reportWithText = ManagerReports<kStatusModuleDictionaryProfiles>::reportWithText;

// The longest path a 4096-byte buffer holds with its NUL.
inline constexpr size_t kMaxPathLength = kZOMPalPathCapacity - 1;

// folder + "/" + the first nameLength bytes of name + extension (which may be empty); false when
// memory runs out.
inline bool joinPath(NarrowString* path, const char* folder, const char* name, size_t nameLength,
                     const char* extension) {
  path->clear();
  return path->reserve(std::strlen(folder) + nameLength + std::strlen(extension) + 2) != nullptr &&
         path->append(folder) && path->append('/') && path->append(name, nameLength) &&
         path->append(extension);
}

inline bool joinPath(NarrowString* path, const char* folder, const char* name,
                     const char* extension) {
  return joinPath(path, folder, name, std::strlen(name), extension);
}

// 16 when the join failed, 33 (reported with the path) when the path is too long, else 1.
inline EngineResult checkJoinedPath(bool joined, const NarrowString& path, uint32_t line) {
  if (!joined) return report(kResultOutOfMemory, line);
  if (path.length() > kMaxPathLength) return reportWithText(kResultPathTooLong, line, path.cStr());
  return kResultSuccess;
}

}  // namespace dictionaryset
