// Writes the seed corpus of the compressed_dictionary fuzz target with the project's dictionary
// writer: small dictionaries of every codec and format version, with special-character rows,
// elision characters and a Korean one. Each file is a cache-size byte, then the plain image.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "KoreanSeedWords.h"
#include "dictionary/DictionaryWriter.h"

namespace {

using dictionaryfile::CodecRule;
using dictionaryfile::DictionaryHeader;
using dictionaryfile::DictionaryWriter;

// A seed describes one dictionary: its header, codec rule, words and whether it gets the special
// characters. The list is built in full first, 14 English dictionaries from seven codecs in two
// versions plus a Korean and a Turkish one. Each is then run through a fresh writer and stored
// behind its selector byte, and the first failure stops the run.
struct Seed {
  std::string name;
  uint8_t cacheSelector;
  DictionaryHeader header;
  CodecRule rule;
  std::vector<std::u16string> words;
  bool special;
};

std::vector<std::u16string> englishWords() {
  std::vector<std::u16string> words = {
      u"'tis", u"a",  u"ab", u"abc",      u"abd",           u"ab\u00E9",    u"ab\u0100x",
      u"acme", u"bx", u"c",  u"\u00E6ro", u"\u00E9t\u00E9", u"\u4E2D\u6587"};
  // Adds 24 words, "doag" to "doxg", that share their start and their last letter and differ only
  // in the third, to the 13 above.
  for (char16_t c = u'a'; c <= u'x'; ++c) words.push_back(std::u16string(u"do") + c + u"g");
  return words;
}

bool writeSeed(const std::string& folder, const Seed& seed) {
  DictionaryWriter writer(seed.header, seed.rule);
  for (const std::u16string& word : seed.words) {
    // The second argument varies with the length in UTF-16 units: "abc" gets 0x80 and "ab" gets
    // 0x02, so both values occur within one dictionary.
    if (!writer.addWord(word, static_cast<uint8_t>(word.size() % 3 == 0 ? 0x80 : 0x02))) {
      return false;
    }
  }
  if (seed.special) {
    writer.addSpecialRow(u'a', u"\u00E6\u00E0");
    writer.addSpecialRow(u'e', u"\u00E9\u00E8");
    writer.addElisionCharacter(u'\'');
  }
  std::vector<uint8_t> image;
  if (!writer.finish(&image)) {
    std::fprintf(stderr, "%s: %s\n", seed.name.c_str(), writer.error().c_str());
    return false;
  }
  std::ofstream out(folder + "/" + seed.name, std::ios::binary);
  // The selector has to come before the image, so the dictionary itself starts at offset 1.
  out.put(static_cast<char>(seed.cacheSelector));
  out.write(reinterpret_cast<const char*>(image.data()),
            static_cast<std::streamsize>(image.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  std::vector<Seed> seeds;
  for (const uint32_t codec : {0u, 1u, 2u, 4u, 6u, 8u, 10u}) {
    for (const uint32_t version : {1u, 3u}) {
      // The selector wraps at 8, so codecs 8 and 10 get 0 and 2. The last field gives codecs 0, 4
      // and 8 the special rows and the elision character.
      seeds.push_back({"english-codec" + std::to_string(codec) + "-v" + std::to_string(version),
                       static_cast<uint8_t>(codec % 8),
                       {version, 0x00010002, 2, u"English", u"engUS"},
                       CodecRule::forced(codec),
                       englishWords(),
                       codec % 4 == 0});
    }
  }
  seeds.push_back(
      {"korean", 7, {3, 0x00010000, 66, u"Korean", u"korKR"}, {}, koreanSeedWords(), false});
  // The first two words differ only in dotless U+0131, which lies above 0xFF, against plain i. The
  // empty rule leaves the codec unforced.
  seeds.push_back({"turkish-one-slot",
                   0,
                   {3, 0x00010000, 30, u"T\u00FCrk\u00E7e", u"turTR"},
                   {},
                   {u"\u0131l\u0131k", u"ilik", u"kap\u0131"},
                   true});
  for (const Seed& seed : seeds) {
    if (!writeSeed(argv[1], seed)) return 1;
  }
  return 0;
}
