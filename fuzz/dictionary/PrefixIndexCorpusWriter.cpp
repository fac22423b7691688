// Writes the seed corpus of the word_prefix_index fuzz target with the index's own builder and
// writer: the prefix index files of small dictionaries (nested prefixes, special-character rows,
// one-unit words only, a Korean one) made by the project's dictionary writer. Each file holds the
// index file's bytes before the adapter's scrambling.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FileOutput.h"
#include "FileScrambler.h"
#include "KoreanSeedWords.h"
#include "SeedDictionary.h"
#include "dictionary/DictionaryWriter.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/WordPrefixIndex.h"
#include "zomsysmem/zomsystemcontext.h"

namespace {

struct Seed {
  std::string name;
  dictionaryfile::DictionaryHeader header;
  std::vector<std::u16string> words;
  std::vector<std::pair<char16_t, std::u16string>> rows;
};

std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool writeSeed(const std::string& folder, const Seed& seed) {
  const std::string dictionaryPath = folder + "/" + seed.name + ".vqd";
  const std::string indexPath = folder + "/" + seed.name + ".itn";
  if (!writeSeedDictionary(dictionaryPath, seed.header, seed.words, seed.rows)) return false;
  CompressedDictionary dictionary;
  WordPrefixIndex index;
  const bool saved = dictionary.open(dictionaryPath.c_str()) == kResultSuccess &&
                     index.build(&dictionary) == kResultSuccess &&
                     index.saveFile(indexPath.c_str()) == kResultSuccess;
  std::vector<uint8_t> bytes = readFile(indexPath);
  std::remove(dictionaryPath.c_str());
  std::remove(indexPath.c_str());
  if (!saved) return false;
  FileScrambler scrambler;
  scrambler.rollingXor(bytes.data(), bytes.size());
  return writeFileAside(folder + "/" + seed.name, bytes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  ZOMSystemContext context{};
  context.swapFlag = 1;
  if (ZOMSystem_Attach(&context) != ZOM_SUCCESS) return 1;
  const std::vector<Seed> seeds = {
      {"nested-prefixes",
       {3, 0x00010002, 2, u"English", u"engUS"},
       {u"a", u"ab", u"abc", u"abcd", u"abcde", u"abce", u"abd", u"b", u"zebra", u"\u00E0la"},
       {{u'a', u"\u00E0\u00E2\u00E6"}, {u'e', u"\u00E9\u00E8"}}},
      {"one-unit-words", {3, 0x00010000, 9, u"Letters", u"fraFR"}, {u"a", u"b", u"c"}, {}},
      {"korean", {3, 0x00010000, 66, u"Korean", u"korKR"}, koreanSeedWords(), {}},
  };
  bool written = true;
  for (const Seed& seed : seeds) written = writeSeed(argv[1], seed) && written;
  ZOMSystem_Detach();
  return written ? 0 : 1;
}
