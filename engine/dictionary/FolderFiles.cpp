/*
 * Copies the file names from the list the platform layer returns into the caller's vector, sorts
 * them, then destroys the list.
 */
#include "engine/dictionary/FolderFiles.h"

#include <algorithm>
#include <new>

#include "zomcollections/zomlist.h"

EngineResult listFolderFiles(ZOMPalContext* context, const char* folder, const char* pattern,
                             std::vector<std::string>* names) {
  if (names == nullptr) return kResultBadArgument;
  ZOMList* list = nullptr;
  uint32_t count = 0;
  const EngineResult listed = ZOMPal_ListFiles(context, folder, pattern, &list, &count);
  if (listed != kResultSuccess) return listed;
  EngineResult result = kResultSuccess;
  ZOMListIterator it;
  ZOMListIterator end;
  ZOMList_Begin(list, &it);
  ZOMList_End(list, &end);
  try {
    for (uint32_t n = 0; !it.ops->equals(&it, &end) && n < count; it.ops->next(&it), ++n) {
      // Builds a std::string copy, so the name outlives the list destroyed below.
      names->emplace_back(*static_cast<char**>(it.ops->value(&it)));
    }
    // Sorts the whole vector, including names it held before the call.
    std::sort(names->begin(), names->end());
  } catch (const std::bad_alloc&) {
    // No return here: the list must still be destroyed.
    result = kResultOutOfMemory;
  }
  ZOMList_Destroy(&list);
  return result;
}
