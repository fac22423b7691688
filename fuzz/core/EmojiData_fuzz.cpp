// Reads arbitrary bytes as an emoji data file and looks up words taken from the input and a few
// fixed ones. A damaged file keeps what could be read; no lookup reads outside the tables and
// no result holds a value twice.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../keyboard/FuzzTempFile.h"
#include "../zomsystem/FuzzCheck.h"
#include "engine/core/EmojiFinder.h"

namespace {

void checkLookup(EmojiFinder& finder, const std::vector<WideString>& words) {
  std::vector<uint16_t> values;
  const EngineResult result = finder.findEmojiForWords(words, &values);
  CHECK(result == kResultSuccess || result == kResultFalse);
  std::vector<uint16_t> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  CHECK(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzTempFolder folder;
  static EmojiFinder finder;
  if (!folder.ok()) return 0;
  const std::string path = folder.file("default.emj");
  if (!FuzzTempFolder::write(path, data, size)) return 0;
  CHECK(finder.loadEmojiData(path.c_str()) == kResultSuccess);
  const EmojiTables& tables = finder.tables();
  CHECK(tables.wordTable.size() <= UINT16_MAX && tables.phraseTable.size() <= UINT16_MAX);

  // Words of the input's last bytes, as Latin-1 text.
  std::u16string tail;
  for (size_t i = size > 12 ? size - 12 : 0; i < size; ++i) tail += static_cast<char16_t>(data[i]);
  const WideString fromInput(tail.c_str(), tail.size());
  for (const auto& words :
       std::vector<std::vector<WideString>>{{WideString(u"a")},
                                            {fromInput},
                                            {WideString(u"emoji"), fromInput},
                                            {WideString(u"heart"), WideString(u"red"), fromInput},
                                            {WideString(u"cat"), WideString(u"face")}}) {
    checkLookup(finder, words);
  }
  return 0;
}
