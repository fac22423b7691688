// Loads arbitrary bytes as a text key map (whole, header only, with a requested variant, and
// merged into a loaded map) and asks every question of whatever loads. A damaged file must be
// refused or read within its limits.
#include <cstddef>
#include <cstdint>

#include "FuzzTempFile.h"
#include "KeyMap.h"

namespace {

const FuzzTempFolder& folder() {
  static const FuzzTempFolder instance;
  return instance;
}

// A loaded map with keys 0 to 3 for the input to merge into.
const char kBase[] = "2\n0\n-\n0\n4\n0\n1\n0x61\n1\n1\n0x62\n2\n1\n0x63\n3\n0\n";

void ask(const KeyMap& map) {
  const KeyRecord* keys = nullptr;
  uint8_t count = 0;
  if (map.keys(&keys, &count) == 0) return;
  for (uint32_t k = 0; k < count; ++k) {
    for (uint32_t c = 0; c < keys[k].codeCount; ++c) {
      const char16_t code = keys[k].codes[c];
      uint8_t keyId = 0;
      uint32_t codeCount = 0;
      const char16_t* codes = nullptr;
      float weight = 0;
      map.findKeyOfCode(code, &keyId);
      if (map.codesOfKeyWithCode(code, &codeCount, &codes)) {
        for (uint32_t i = 0; i < codeCount; ++i) weight += static_cast<float>(codes[i] & 1);
      }
      map.keysAreNear(code, keys[0].codeCount != 0 ? keys[0].codes[0] : u'a');
      map.keyProximityWeight(code, u'a', &weight);
      map.entryIsNear(map.findCodeEntry(code), u'b');
      weight += static_cast<float>(keys[k].codeAttributes[c]);
    }
  }
  const char16_t* text = map.layoutText();
  for (size_t i = 0; text != nullptr && text[i] != 0; ++i) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!folder().ok()) return 0;
  const std::string input = folder().file("input.vqm");
  const std::string base = folder().file("base.vqm");
  if (!FuzzTempFolder::write(input, data, size) ||
      !FuzzTempFolder::write(base, reinterpret_cast<const uint8_t*>(kBase), sizeof kBase - 1)) {
    return 0;
  }
  KeyMap map;
  if (map.load(input.c_str(), KeyMap::kLoadFull)) ask(map);
  KeyMap header;
  header.load(input.c_str(), KeyMap::kLoadHeaderOnly);
  KeyMap variant(size > 0 ? static_cast<int32_t>(data[0] % 4) + 1 : 2);
  if (variant.load(input.c_str(), KeyMap::kLoadFull)) ask(variant);
  KeyMap merged(0, size > 1 ? data[1] & KeyMap::kMatchSpecialCode : 0);
  if (merged.load(base.c_str(), KeyMap::kLoadFull)) {
    merged.loadOrMerge(input.c_str(), KeyMap::kLoadFull);
    ask(merged);
  }
  return 0;
}
