// Reads arbitrary bytes as a navigation frequency file. A file loads whole or not at all: what
// the database receives is exactly the records the count promises, and writing them back gives
// the bytes they were read from.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "../keyboard/FuzzTempFile.h"
#include "../zomsystem/FuzzCheck.h"
#include "CoreFuzzSetup.h"
#include "engine/core/NaviWords.h"
#include "engine/core/WordLookup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzTempFolder folder;
  if (!folder.ok()) return 0;
  const std::string input = folder.file("NaviKoreanFreq.bin");
  if (!FuzzTempFolder::write(input, data, size)) return 0;
  KeptFrequencies database;
  WordLookup words;
  NaviWords navigation(words);
  navigation.attachNaviWordDatabase(&database);
  CHECK(navigation.loadNaviFrequencies(input.c_str()) == kResultSuccess);
  if (!database.loaded) return 0;
  uint32_t count = 0;
  CHECK(size >= sizeof count);
  std::memcpy(&count, data, sizeof count);
  CHECK(database.records.size() == count);
  CHECK(size >= sizeof count + 6 * uint64_t{count});
  if (count == 0) return 0;
  const std::string output = folder.file("written.bin");
  CHECK(navigation.writeNaviFrequencies(database.records, output.c_str()) == kResultSuccess);
  std::ifstream in(output, std::ios::binary);
  const std::vector<char> written((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  CHECK(written.size() == sizeof count + 6 * uint64_t{count});
  CHECK(std::memcmp(written.data(), data, written.size()) == 0);
  return 0;
}
