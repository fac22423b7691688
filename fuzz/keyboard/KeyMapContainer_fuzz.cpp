// Reads arbitrary bytes as a key map container through every reader, follows everything the
// readers hand out, and stores into and removes from a copy of it. A damaged container must be
// refused or read within its blobs, and a refused one is never rewritten.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzTempFile.h"
#include "KeyMapContainer.h"

namespace {

const FuzzTempFolder& folder() {
  // Made on the first call and kept until the process exits, so every input reuses the same folder
  // and overwrites the files of the one before.
  static const FuzzTempFolder instance;
  return instance;
}

// Reads each byte up to the terminator, so a text that lacks one shows up as a read out of bounds.
// A null text adds 0.
uint32_t touchText(const char* text) {
  uint32_t sum = 0;
  for (size_t i = 0; text != nullptr && text[i] != '\0'; ++i) sum += static_cast<uint8_t>(text[i]);
  return sum;
}

uint32_t touch(const LayoutDescriptor& d) {
  return touchText(d.languageTag) + touchText(d.languageQualifier) + touchText(d.layoutName) +
         touchText(d.layoutSubname);
}

uint32_t touch(const KeyboardLayout& layout) {
  uint32_t sum = touch(layout.descriptor);
  for (uint64_t k = 0; k < layout.keyCount; ++k) {
    for (uint64_t c = 0; c < layout.keys[k].codeCount; ++c) {
      sum += layout.keys[k].codes[c].character + layout.keys[k].codes[c].flags;
    }
  }
  return sum;
}

// Every stored descriptor (copies), or none.
std::vector<LayoutDescriptor*> descriptorsOf(const char* path) {
  uint32_t count = 0;
  // With no array and a count of 0, the call only asks for the size. Any answer but "too small"
  // ends here, success included; otherwise `count` sizes the array for the second call.
  if (KeyMapContainer::readDescriptors(nullptr, &count, path) != kKeyMapArrayTooSmall) return {};
  std::vector<LayoutDescriptor*> descriptors(count);
  if (KeyMapContainer::readDescriptors(descriptors.data(), &count, path) != kKeyMapOk) return {};
  return descriptors;
}

void findEach(const std::vector<LayoutDescriptor*>& descriptors, const char* path) {
  for (const LayoutDescriptor* d : descriptors) {
    KeyboardLayout* layout = nullptr;
    if (KeyMapContainer::findLayout(*d, &layout, path) == kKeyMapOk) {
      touch(*layout);
      KeyboardLayout* copy = nullptr;
      if (KeyboardLayout::copy(*layout, &copy, false) == kKeyMapOk) touch(*copy);
      // Runs whether or not the copy succeeded, which is why `copy` starts as null.
      KeyboardLayout::destroy(copy);
    }
    KeyboardLayout::destroy(layout);
  }
}

void rewrite(const char* path, const char* copyPath) {
  LayoutBlob* blobs = nullptr;
  uint32_t count = 0;
  if (KeyMapContainer::readAllBlobs(&blobs, &count, path) != kKeyMapOk) return;
  for (uint32_t i = 0; i < count; ++i) {
    touch(blobs[i].descriptor());
    // The result is dropped; the call is there for the reads it makes.
    blobs[i].size();
  }
  // Must come before the blobs are freed. A container that failed to read has returned above, so
  // nothing is written for it.
  KeyMapContainer::writeAllBlobs(blobs, count, copyPath);
  KeyMapContainer::freeBlobs(blobs, count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!folder().ok()) return 0;
  const std::string input = folder().file("input.vqz");
  const std::string copy = folder().file("copy.vqz");
  if (!FuzzTempFolder::write(input, data, size)) return 0;

  std::vector<LayoutDescriptor*> descriptors = descriptorsOf(input.c_str());
  findEach(descriptors, input.c_str());
  rewrite(input.c_str(), copy.c_str());

  LayoutCode codes[2] = {{u'q', 0}, {u'1', 0x40000}};
  LayoutKey key{1, 'Q', 2, codes, 0, {0, 0, 1, 1}};
  // Points at `codes` and `key` on this stack, so it must not go to `KeyboardLayout::destroy`.
  const KeyboardLayout added{{5, "en", nullptr, "Fuzz", "Std", 1}, 1, &key};
  // `rewrite` may have replaced the copy, so the raw input is put back and the store meets any
  // damage unchanged.
  if (FuzzTempFolder::write(copy, data, size)) {
    KeyMapContainer::storeLayout(added.descriptor, added, copy.c_str());
    if (!descriptors.empty()) KeyMapContainer::removeLayout(*descriptors[0], copy.c_str());
  }
  // Freed last, because the removal above still uses the first descriptor.
  for (LayoutDescriptor* d : descriptors) std::free(d);
  return 0;
}
