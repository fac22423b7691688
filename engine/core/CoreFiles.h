// Walks the files of a folder that match a wildcard pattern, in listing order.
#pragma once

#include <cstring>

#include "EngineResult.h"
#include "NarrowString.h"
#include "ZOMPal.h"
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
