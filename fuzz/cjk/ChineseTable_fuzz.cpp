// Loads arbitrary bytes as a Chinese converter's phrase table file (".iv") beside valid key tries
// and, when they load, reads every entry, its codes and usage counts through the lookups. A
// damaged file must be refused or read safely: no read outside the image or the entries' blocks.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "../keyboard/FuzzTempFile.h"
#include "../zomsystem/FuzzCheck.h"
#include "engine/cjk/ChineseConverter.h"
#include "support/ChineseTableSet.h"

namespace {

struct Setup {
  FuzzTempFolder folder;
  std::vector<uint8_t> table;
  Setup() {
    CHECK(folder.ok());
    std::filesystem::create_directories(folder.file("Dictionaries"));
    CHECK(writeFuzzTableSet(folder.file(""), 2, &table));
  }
};

void readEverything(ChineseConverter& converter) {
  uint64_t checksum = 0;
  for (uint16_t t = 0; t < converter.trieCount(); ++t) {
    const PhraseTableSection* table = converter.phraseTable(t);
    CHECK(table != nullptr);
    for (const PhraseTableEntry& entry : *table) {
      CHECK(entry.length <= converter.tableCount());
      for (uint32_t i = 0; entry.codes != nullptr && i < uint32_t{entry.count} * entry.length;
           ++i) {
        checksum += entry.codes[i];
      }
      for (uint32_t i = 0; entry.usageIndexes != nullptr && i < entry.count; ++i) {
        uint16_t count = 0;
        converter.phraseCount(entry.usageIndexes[i], &count, entry.length);
        checksum += count;
      }
    }
  }
  for (const PhraseTableEntry& entry : converter.extraTable()) checksum += entry.count;
  CHECK(checksum != UINT64_MAX);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  const std::string table = setup.folder.file("Dictionaries/chitw_ZY.iv");
  CHECK(FuzzTempFolder::write(table, data, size));
  ChineseConverter converter;
  CHECK(converter.setUp(kInputTypeZhuyin, NarrowString(setup.folder.file("").c_str()), 69) ==
        kResultSuccess);
  if (converter.loadData() == kResultSuccess) readEverything(converter);
  converter.unloadData();
  return 0;
}
