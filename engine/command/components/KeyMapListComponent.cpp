// The catalogue of every layout stored in the key map folder's containers.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/base/NarrowString.h"
#include "engine/base/ZOMPal.h"
#include "engine/command/components/KeyMapManager.h"
#include "engine/keyboard/KeyMapContainer.h"

namespace {

// Frees the paths a listing handed over.
struct PathList {
  std::vector<NarrowString*> paths;
  // Each path string is a heap object owned by the caller of the listing, so it is deleted here on
  // every way out of listKeymaps.
  ~PathList() {
    for (NarrowString* path : paths) delete path;
  }
};

}  // namespace

KeyMapListComponent::~KeyMapListComponent() { clearCatalogue(); }

void KeyMapListComponent::clearCatalogue() {
  catalogue_.clear([](LayoutDescriptor* copy) { std::free(copy); });
}

// Reads in two passes: the call without an array fetches the count and is expected to answer
// kKeyMapArrayTooSmall, so any other status ends the work here. The second call fills an array of
// that size.
KeyMapStatus KeyMapListComponent::catalogueContainer(const char* path) {
  uint32_t count = 0;
  KeyMapStatus status = KeyMapContainer::readDescriptors(nullptr, &count, path);
  if (status != kKeyMapArrayTooSmall) return status;
  auto* read = static_cast<LayoutDescriptor**>(std::calloc(count, sizeof(LayoutDescriptor*)));
  if (read == nullptr) return kKeyMapNoMemory;
  status = KeyMapContainer::readDescriptors(read, &count, path);
  for (uint32_t i = 0; status == kKeyMapOk && i < count; ++i) {
    bool known = false;
    for (const LayoutDescriptor* entry : catalogue_) {
      if (denotesSameLayout(*entry, *read[i])) known = true;
    }
    // An appended descriptor now belongs to the catalogue. Clearing its place in the array keeps
    // the loop below from freeing it, while duplicates stay in the array and are freed there.
    if (!known && catalogue_.append(read[i])) read[i] = nullptr;
  }
  for (uint32_t i = 0; i < count; ++i) std::free(read[i]);
  std::free(read);
  return status;
}

KeyMapStatus KeyMapListComponent::listKeymaps(ElementResultHandle* result) {
  if (result == nullptr) return kKeyMapBadArgument;
  clearCatalogue();
  result->count = 0;
  KeyMapStatus status = kKeyMapOk;
  if (folder()[0] != '\0') {
    PathList files;
    ZOMPalContext context;
    ZOMPal_InitContext(&context);
    const EngineResult listed =
        ZOMPal_ListFilesRecursive(&context, folder(), "*.vqz", &files.paths);
    ZOMPal_ReleaseContext(&context);
    if (listed == kResultOutOfMemory) status = kKeyMapNoMemory;
    // A container that fails does not stop the listing. Each file overwrites status, and the
    // caller sees it only if the catalogue stays empty.
    for (NarrowString* path : files.paths) {
      // A path that does not fit a container path is passed over, never cut to another name.
      status = std::strlen(path->cStr()) < kPathCapacity ? catalogueContainer(path->cStr())
                                                         : kKeyMapBadArgument;
    }
  }
  if (catalogue_.count() == 0) {
    if (allocateElementResult(result, 0, 0) == nullptr) return kKeyMapNoMemory;
    return status;
  }
  const uint64_t count = catalogue_.count();
  uint8_t* payload = allocateElementResult(result, count * sizeof(LayoutDescriptor), count);
  if (payload == nullptr) return kKeyMapNoMemory;
  auto* out = reinterpret_cast<LayoutDescriptor*>(payload);
  // Copies the records but not their texts: the pointers are those of the catalogue's copies,
  // which the next listing frees.
  for (uint64_t i = 0; i < count; ++i) out[i] = *catalogue_[i];
  return kKeyMapOk;
}
