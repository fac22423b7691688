// Walks the files of a folder that match a wildcard pattern, in listing order, and copies them
// between folders.
#pragma once

#include <cstring>

#include "EngineResult.h"
#include "NarrowString.h"
#include "ZOMPal.h"
#include "engine/core/CoreReports.h"
#include "engine/core/EngineCore.h"
#include "zomcollections/zomlist.h"

// visit(name) is called for each file name (without folder) until it answers other than 1, which
// is returned; 8 when nothing matches, the listing's own failure otherwise.
template <typename Visit>
EngineResult forEachListedFile(ZOMPalContext* context, const char* folder, const char* pattern,
                               Visit visit) {
  ZOMList* names = nullptr;
  uint32_t count = 0;
  const EngineResult listed = ZOMPal_ListFiles(context, folder, pattern, &names, &count);
  if (listed == kResultNothingFound || listed == kResultFalse) {
    ZOMList_Destroy(&names);
    return kResultNothingFound;
  }
  EngineResult result = listed;
  if (listed == kResultSuccess) {
    ZOMListIterator it;
    ZOMListIterator end;
    ZOMList_Begin(names, &it);
    ZOMList_End(names, &end);
    for (; result == kResultSuccess && !it.ops->equals(&it, &end); it.ops->next(&it)) {
      const char* name = *static_cast<char**>(it.ops->value(&it));
      result = name != nullptr ? visit(name) : kResultMissingObject;
    }
  }
  ZOMList_Destroy(&names);
  return result;
}

// folder, "/" when the folder is not empty and does not end in one, then the parts.
inline bool buildCorePath(NarrowString* path, const char* folder, const char* name,
                          size_t nameLength, const char* extension) {
  const size_t folderLength = std::strlen(folder);
  const bool separator = folderLength != 0 && folder[folderLength - 1] != '/';
  return path->assign(folder) && (!separator || path->append("/")) &&
         path->append(name, nameLength) && path->append(extension);
}

// A name that stays inside the folder it was listed in: no separator, not "." or "..".
inline bool isPlainFileName(const char* name) {
  return name[0] != '\0' && std::strchr(name, '/') == nullptr && std::strcmp(name, ".") != 0 &&
         std::strcmp(name, "..") != 0;
}

// Copies every file of from that matches the pattern into to, replacing what is there; a pattern
// that matches nothing copies nothing and succeeds. A listed name that would lead out of either
// folder is skipped.
inline EngineResult copyFilesByPattern(ZOMPalContext* context, const char* from, const char* to,
                                       const char* pattern) {
  using corereports::reported;
  using corereports::reportedPath;
  const EngineResult result = forEachListedFile(context, from, pattern, [&](const char* name) {
    if (!isPlainFileName(name)) return kResultSuccess;
    NarrowString source;
    NarrowString target;
    if (!buildCorePath(&source, from, name, std::strlen(name), "") ||
        !buildCorePath(&target, to, name, std::strlen(name), ""))
      return reported(kResultOutOfMemory, __LINE__);
    if (source.length() > kCorePathMaxLength || target.length() > kCorePathMaxLength)
      return reportedPath(kResultPathTooLong, __LINE__, target.cStr());
    const EngineResult copied = ZOMPal_CopyFile(context, source.cStr(), target.cStr(), 0);
    return copied == kResultSuccess ? copied : reportedPath(copied, __LINE__, source.cStr());
  });
  return result == kResultNothingFound ? kResultSuccess : result;
}
