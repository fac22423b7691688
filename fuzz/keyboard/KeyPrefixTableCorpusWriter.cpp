// Writes the seed corpus of the key_prefix_table fuzz target with the project's own writers: small
// dictionaries (nested prefixes with special-character rows, a character on two keys, each also
// in the short header form) made by the dictionary writer, their prefix indexes, and the
// key-sequence files the indexes write for small key maps read through the key-map index. Each seed
// is the file's bytes.
#include <cstdio>
#include <string>
#include <vector>

#include "../dictionary/SeedDictionary.h"
#include "FileOutput.h"
#include "dictionary/DictionaryWriter.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/WordPrefixIndex.h"
#include "input/KeyMapIndex.h"
#include "support/KeyMapFiles.h"
#include "zomsysmem/zomsystemcontext.h"

namespace {

struct Seed {
  std::string name;
  dictionaryfile::DictionaryHeader header;
  std::vector<std::u16string> words;
  std::vector<std::pair<char16_t, std::u16string>> rows;
  std::vector<keymapfiles::Key> keys;
};

bool writeSeed(const std::string& folder, const Seed& seed) {
  const std::string dictionaryPath = folder + "/" + seed.name + ".vqd";
  const std::string keyMapPath = folder + "/" + seed.name + ".vqm";
  if (!writeSeedDictionary(dictionaryPath, seed.header, seed.words, seed.rows)) return false;
  const std::string keyMapText = keymapfiles::keyMapText(7, seed.keys);
  if (!writeFileAside(keyMapPath, std::vector<uint8_t>(keyMapText.begin(), keyMapText.end()))) {
    return false;
  }
  CompressedDictionary dictionary;
  WordPrefixIndex index;
  KeyMapIndex keyMap;
  ZOMPalFile* file = nullptr;
  const bool made = dictionary.open(dictionaryPath.c_str()) == kResultSuccess &&
                    keyMap.load(keyMapPath.c_str(), KeyMap::kLoadFull) &&
                    keyMap.buildIndexes(nullptr) == kResultSuccess &&
                    index.build(&dictionary) == kResultSuccess &&
                    index.writeKeySequenceFile(&file, (folder + "/seed.vqn").c_str(), &keyMap,
                                               keyMap.keyboardType()) == kResultSuccess;
  std::remove(dictionaryPath.c_str());
  std::remove(keyMapPath.c_str());
  if (!made) return false;
  const std::vector<uint8_t> bytes(file->buffer, file->buffer + file->size);
  ZOMPalContext context{};
  ZOMPal_CloseFileNoCommit(&context, file);
  // The same file in the short header form: the dictionary id first, format version 1 implied.
  const std::vector<uint8_t> shortForm(bytes.begin() + 5, bytes.end());
  return writeFileAside(folder + "/" + seed.name, bytes) &&
         writeFileAside(folder + "/" + seed.name + "-short-header", shortForm);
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
  std::vector<keymapfiles::Key> twoKeysForA = keymapfiles::letterRows({u"abcde", u"fghij"});
  twoKeysForA.push_back({20, 2, 0, u"a'"});
  const std::vector<Seed> seeds = {
      {"nested-prefixes",
       {3, 0x00010002, 2, u"English", u"engUS"},
       {u"a", u"ab", u"abc", u"abcd", u"abcde", u"abce", u"abd", u"b", u"bead", u"\u00E0la"},
       {{u'a', u"\u00E0\u00E2"}, {u'e', u"\u00E9"}},
       keymapfiles::letterRows({u"abcde", u"fghij", u"klmno"})},
      {"character-on-two-keys",
       {3, 0x00030000, 9, u"Two keys", u"fraFR"},
       {u"'a", u"a", u"ace", u"bad", u"dab", u"face", u"fade"},
       {},
       twoKeysForA},
  };
  bool written = true;
  for (const Seed& seed : seeds) written = writeSeed(argv[1], seed) && written;
  ZOMSystem_Detach();
  return written ? 0 : 1;
}
