// Reads arbitrary bytes as "AutoCorrect.vqac". The model must end with the file's counts or the
// default ones, save them and read the saved file back to the same counts.
#include <cstddef>
#include <cstdint>

#include "DictionaryExtrasFuzzSetup.h"
#include "engine/dictionary/AutoCorrectList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ExtrasFuzzSetup setup;
  if (!setup.folder.ok()) return 0;
  setup.clear();
  if (!setup.writeScrambled("AutoCorrect.vqac", data, size)) return 0;
  const std::string folder = setup.folder.file("");
  AutoCorrectList list;
  CHECK(list.load(folder.c_str(), 0) == kResultSuccess);
  for (uint64_t count : list.counts()) CHECK(count <= 0xFFFFFFFFu);
  list.learnKind(size % 16);
  if (list.save() == kResultSuccess) {
    AutoCorrectList again;
    CHECK(again.load(folder.c_str(), 0) == kResultSuccess);
    CHECK(again.counts() == list.counts());
    for (uint64_t count : again.counts()) CHECK(count <= 0xFFFFFFu);
  }
  return 0;
}
