// The engine adapter's navigation word lists: the list of the engine's language is loaded from
// the folder the HMI names, and the engine's navigation mode is switched on and off.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "ZOMPal.h"
#include "ime_kj/ImeConstants.h"
#include "ime_kj/ZOMWrap.h"
#include "ime_kj/ZOMWrapEngine.h"

namespace {

constexpr char kAllFiles[] = "*.*";
constexpr size_t kPathCapacity = 4096;  // a path the engine takes, with its terminator

// The platform-adapter context of one load, in use for as long as the load runs.
class PalContext {
 public:
  PalContext() { ZOMPal_InitContext(&context_); }
  ~PalContext() { ZOMPal_ReleaseContext(&context_); }
  PalContext(const PalContext&) = delete;
  PalContext& operator=(const PalContext&) = delete;
  ZOMPalContext* get() { return &context_; }

 private:
  ZOMPalContext context_{};
};

struct ListDeleter {
  void operator()(ZOMList* list) const { ZOMList_Destroy(&list); }
};

// The file name of the language's list; null for a language without one of its own, for which
// every file of the folder is offered to the engine.
const char* naviListName(int32_t language) {
  switch (language) {
    case ime::kJaJp:
      return "NaviJapaneseData.bin";
    case ime::kKoKr:
      return "NaviKoreanData.bin";
    default:
      return nullptr;
  }
}

// The engine's version text, cut to fit the caller's buffer with its terminator. The engine's
// length is an upper bound: the text ends at its terminator when that comes first.
void copyVersion(const ZOMNaviVersion& engineCopy, char* version, size_t capacity) {
  if (engineCopy.text == nullptr || version == nullptr || capacity == 0) return;
  const size_t available = engineCopy.length < capacity - 1 ? engineCopy.length : capacity - 1;
  const size_t length = strnlen(engineCopy.text, available);
  std::memcpy(version, engineCopy.text, length);
  version[length] = '\0';
}

// Offers `path` to the engine; on success the version text goes to the caller's buffer. The
// engine's copy of it is freed either way.
ZOMCommandStatus loadList(const std::string& path, char* version, size_t capacity) {
  ZOMNaviVersion engineCopy{};
  const ZOMCommandStatus status =
      zomwrap::call(ZOM_CMD_LOAD_NAVI_DATABASE, path.c_str(), &engineCopy);
  if (!zomwrap::failed(status) && engineCopy.length != 0) {
    copyVersion(engineCopy, version, capacity);
  }
  std::free(engineCopy.text);
  return status;
}

}  // namespace

int ZOMWrap_LoadNaviDBFile(const char* folder, char* version, size_t versionCapacity) {
  PalContext context;
  if (folder == nullptr) return ime::kFailed;
  if (ZOMPal_FolderExists(context.get(), folder) != kResultSuccess) return ime::kNaviFolderMissing;
  ZOMList* found = nullptr;
  uint32_t count = 0;
  if (ZOMPal_ListFiles(context.get(), folder, kAllFiles, &found, &count) != kResultSuccess) {
    return ime::kNoNaviList;
  }
  const std::unique_ptr<ZOMList, ListDeleter> names(found);
  const char* wanted = naviListName(ZOMWrap_QueryLanguage());
  const std::string base = std::string(folder) + "/";
  ZOMListIterator it;
  ZOMListIterator end;
  ZOMList_Begin(names.get(), &it);
  ZOMList_End(names.get(), &end);
  for (; !it.ops->equals(&it, &end); it.ops->next(&it)) {
    const char* name = *static_cast<char**>(it.ops->value(&it));
    if (name == nullptr || (wanted != nullptr && std::strcmp(name, wanted) != 0)) continue;
    const std::string path = base + name;
    if (path.size() >= kPathCapacity) continue;  // no file the engine could open
    const ZOMCommandStatus status = loadList(path, version, versionCapacity);
    if (!zomwrap::failed(status)) return ZOMWrap_MapStatus(status);
  }
  return ime::kNoNaviList;
}

int ZOMWrap_SetNaviState(int32_t on) {
  return ZOMWrap_MapStatus(zomwrap::callWithValue(
      ZOM_CMD_SET_NAVI_STATE, static_cast<uintptr_t>(static_cast<int64_t>(on))));
}
