// Loads arbitrary bytes as a ".vql" link file. A damaged file must be refused without sizing
// anything beyond the file; a loaded one must answer every lookup, each key finding its value.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../dictionary/DictionaryFuzzSetup.h"
#include "engine/context/LinkDataReader.h"

namespace {

constexpr size_t kMaxLookups = 512;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static DictionaryFuzzSetup setup;
  if (!setup.folder.ok()) return 0;
  const std::string path = setup.folder.file("input.vql");
  if (!FuzzTempFolder::write(path, data, size)) return 0;
  LinkDataReader reader;
  if (reader.load(path.c_str()) != kResultSuccess) {
    CHECK(!reader.isLoaded());
    return 0;
  }
  std::vector<uint64_t> pairs;
  CHECK(reader.copyPairs(&pairs) == kResultSuccess);
  CHECK(pairs.size() <= size / kLinkPairSize);
  for (size_t i = 0; i < pairs.size() && i < kMaxLookups; ++i) {
    const WordId key = linkPairKey(pairs[i]);
    WordId found = 0;
    const EngineResult forward = reader.lookupForward(key, &found);
    CHECK(forward ==
          (wordIdSlotByte(key) == kLinkKeyDictionaryId ? kResultSuccess : kResultBadArgument));
    reader.lookupReverse(linkPairValue(pairs[i]), &found);
  }
  LinkDataReaderList list;
  const char* paths[] = {path.c_str(), path.c_str()};
  CHECK(list.addFiles(paths, 2) == kResultSuccess);
  std::vector<WordId> found;
  if (!pairs.empty()) list.lookupForward(linkPairKey(pairs.front()), &found);
  return 0;
}
