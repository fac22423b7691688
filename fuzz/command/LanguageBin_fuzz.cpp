// Feeds arbitrary bytes to the "language.bin" reader and, when they load, looks every language up
// the ways the engine does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/command/LanguageList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LanguageList list;
  if (!list.loadImage(data, size)) return 0;
  for (uint64_t i = 0; i < list.languageCount(); ++i) {
    const LanguageEntry& language = list.language(i);
    if (i > 0 && list.language(i - 1).id > language.id) std::abort();
    const uint32_t key = list.keyForLanguageId(language.id);
    TagPair pair{};
    if (key != 0 && !list.pairForKey(key, &pair)) std::abort();
    char16_t code[260];
    list.findCodeText(key, code, 260);
    InternedTag best{};
    if (list.findBest({language.tag, language.secondText}, &best)) releaseInternedTag(&best);
  }
  return 0;
}
