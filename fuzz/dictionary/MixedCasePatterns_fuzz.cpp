// Reads arbitrary bytes as a mixed-case pattern file. Every table it leaves must be sorted by
// entry index, every bitmap must cover its n units, and applying any record to words of every
// length must stay inside the bitmap and the word buffer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "DictionaryExtrasFuzzSetup.h"
#include "engine/dictionary/MixedCasePatternTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ExtrasFuzzSetup setup;
  if (!setup.folder.ok()) return 0;
  setup.clear();
  if (!setup.writeScrambled("fuzz.mcp", data, size)) return 0;
  MixedCasePatternTable table;
  table.loadFolder(setup.folder.file("").c_str());
  const std::u16string word(300, u'a');
  for (unsigned slot = 1; slot < 255; ++slot) {
    const MixedCasePatternTable::Table* patterns = table.table(static_cast<uint8_t>(slot));
    if (patterns == nullptr) continue;
    for (size_t i = 0; i < patterns->size(); ++i) {
      const MixedCasePattern& p = *(*patterns)[i];
      if (i > 0) CHECK((*patterns)[i - 1]->entryIndex <= p.entryIndex);
      CHECK(p.bitmap.size() == p.unitCount / 8u + 1u);
      char16_t out[kPatternWordUnits];
      for (size_t length : {size_t{0}, size_t{1}, size_t{p.unitCount}, word.size()}) {
        const std::u16string in = word.substr(0, length);
        CHECK(table.applyPattern(makeWordId(p.entryIndex, static_cast<uint8_t>(slot)), out,
                                 in.c_str()) == kResultSuccess);
        CHECK(std::char_traits<char16_t>::length(out) == std::min<size_t>(length, 254));
      }
    }
    CHECK(table.clearSlot(static_cast<uint8_t>(slot)) == kResultSuccess);
  }
  return 0;
}
