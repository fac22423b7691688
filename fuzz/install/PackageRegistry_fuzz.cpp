// Feeds arbitrary bytes as a "pkgdat.bin" image. The reader either takes the whole image, and
// then every record it holds is whole, or refuses it and leaves the registry empty with no id
// handed out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/install/PackageRegistry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PackageRegistry::reset();
  if (PackageRegistry::readImage(data, size) != kCommandSuccess) {
    if (PackageRegistry::recordCount() != 0 || PackageRegistry::lastPackageId() != 0) std::abort();
    return 0;
  }
  for (uint32_t i = 0; i < PackageRegistry::recordCount(); ++i) {
    uint32_t id = 0;
    const char* name = nullptr;
    const PackageItem* items = nullptr;
    uint64_t count = 0;
    if (!PackageRegistry::recordAt(i, &id, &name, &items, &count) || name == nullptr) std::abort();
    // Every text the record holds ends within what the image gave.
    if (std::strlen(name) > size) std::abort();
    for (uint64_t k = 0; k < count; ++k) {
      for (const char* text : {items[k].firstText, items[k].secondText}) {
        if (text != nullptr && std::strlen(text) > size) std::abort();
      }
    }
    uint16_t mask = 0;
    if (count != 0)
      PackageRegistry::getCjkValue(static_cast<uint8_t>(items[0].dictionaryId), &mask);
  }
  PackageRegistry::reset();
  return 0;
}
