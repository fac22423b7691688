// Loads arbitrary bytes as the Japanese converter's KN table file (".iv") beside valid RJ files
// and KN tries and, when they load, reads every entry, its cells and usage counts, counts one up
// and saves the counts. A damaged file must be refused or read safely: no read outside the image
// or the entries' blocks, no allocation larger than the file can describe.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "../keyboard/FuzzTempFile.h"
#include "../zomsystem/FuzzCheck.h"
#include "JapaneseTableSet.h"
#include "engine/cjk/JapaneseConverter.h"

namespace {

struct Setup {
  FuzzTempFolder folder;
  std::vector<uint8_t> table;
  Setup() {
    CHECK(folder.ok());
    std::filesystem::create_directories(folder.file("Dictionaries"));
    CHECK(writeFuzzJapaneseSet(folder.file(""), 2, &table));
  }
};

void readEverything(JapaneseConverter& converter) {
  uint64_t checksum = 0;
  for (uint16_t t = 0; t < converter.trieCount(); ++t) {
    const JapanesePhraseTable* table = converter.phraseTable(kKanaSet, t);
    if (table == nullptr) continue;
    for (const JapanesePhraseEntry& entry : *table) {
      CHECK(entry.length <= converter.tableCount());
      for (uint32_t i = 0; entry.codes != nullptr && i < uint32_t{entry.count} * entry.length;
           ++i) {
        checksum += entry.codes[i];
      }
      for (uint32_t i = 0; entry.usageIndexes != nullptr && i < entry.count; ++i) {
        uint32_t count = 0;
        converter.phraseCount(entry.usageIndexes[i], &count, entry.length);
        converter.incrementPhraseCount(entry.usageIndexes[i], entry.length);
        checksum += count;
      }
    }
  }
  for (const JapanesePhraseEntry& entry : converter.extraTable(kKanaSet)) checksum += entry.count;
  CHECK(checksum != UINT64_MAX);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  const std::string table = setup.folder.file("Dictionaries/jpnjp_KN.iv");
  CHECK(FuzzTempFolder::write(table, data, size));
  JapaneseConverter converter;
  CHECK(converter.setUp(kInputTypeJapaneseKana, NarrowString(setup.folder.file("").c_str()),
                        kLanguageJapanese) == kResultSuccess);
  if (converter.loadData() == kResultSuccess) readEverything(converter);
  converter.close();
  return 0;
}
