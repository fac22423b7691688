// Writes the seed corpora of the user dictionary's fuzz targets with the tests' writer of word
// files: word files of every layout version, beside a reading file or not, and damaged ones
// (user_word_file: a byte whose bit 0 asks for a reading file, then the plain image); and
// special-character text files (special_characters_text: the file's bytes).
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/UserWordFileWriter.h"

namespace {

using userwordfile::Contents;

// Only the version differs between samples, so callers change single fields of a known content.
// Fields a record doesn't name keep their defaults.
Contents sample(uint32_t version) {
  Contents c;
  c.version = version;
  c.lastWordId = 6;
  // Must agree with the id of the record in the second list below.
  c.lastSecondWordId = 0x800001;
  c.first = {{.id = 1, .text = u"alpha", .learned = 1, .readingIndex = 0},
             {.id = 2, .text = u"iphone", .flags = 0x06},
             {.id = 3 | 0x200000, .text = u"harbour", .flags = 0x04},
             {.id = 4, .text = u"\u3131\u314F\u3134", .flags = 0x20},
             {.id = 5, .text = u"\u00E0la", .flags = 0x02},
             {.id = 6, .text = u"nasa", .flags = 0x80}};
  c.second = {{.id = 0x800001, .text = u"goon", .flags = 0x06}};
  // Bitmaps are tied to words by id: 2 is "iphone" and 0x800001 is "goon", the two records with
  // flags 0x06.
  c.bitmaps = {{2, {0x02}}, {0x800001, {0x04}}};
  c.rows = {{u'a', u"\u00E0\u00E1\u00E2"}, {u'e', u"\u00E9"}};
  return c;
}

bool writeSeed(const std::string& folder, const std::string& name,
               const std::vector<uint8_t>& bytes) {
  std::ofstream out(folder + "/" + name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// Puts the selector byte before the image; the image itself starts at offset 1.
bool writeWordSeed(const std::string& folder, const std::string& name, bool readingFile,
                   const Contents& contents) {
  std::vector<uint8_t> bytes = {static_cast<uint8_t>(readingFile ? 1 : 0)};
  const std::vector<uint8_t> image = userwordfile::image(contents);
  bytes.insert(bytes.end(), image.begin(), image.end());
  return writeSeed(folder, name, bytes);
}

bool writeWordSeeds(const std::string& folder) {
  bool ok = true;
  // Seven versions, each with and without a reading file, give 14 seeds, from "v1" and "v1-iv" to
  // "v7-iv".
  for (uint32_t version = 1; version <= 7; ++version) {
    for (const bool readingFile : {false, true}) {
      Contents c = sample(version);
      // Kept equal to the selector byte, so the image's reading indexes and the request for a
      // reading file agree.
      c.readingIndexes = readingFile;
      ok = ok && writeWordSeed(folder, "v" + std::to_string(version) + (readingFile ? "-iv" : ""),
                               readingFile, c);
    }
  }
  Contents c = sample(7);
  c.first[1].length = 0;
  ok = ok && writeWordSeed(folder, "empty-record", true, c);
  c = sample(7);
  // The stated length goes far past the seven units of "harbour".
  c.first[2].length = 255;
  ok = ok && writeWordSeed(folder, "long-record", true, c);
  c = sample(7);
  // The first list alone holds six words, twice this limit.
  c.wordLimit = 3;
  ok = ok && writeWordSeed(folder, "over-limit", true, c);
  c = sample(7);
  c.first[0].text = u"a\0b";
  // The twins share both id and text, and their id 7 is above lastWordId, which stays 6.
  c.first.push_back({.id = 7, .text = u"alpha"});
  c.first.push_back({.id = 7, .text = u"alpha"});
  ok = ok && writeWordSeed(folder, "nul-and-twins", true, c);
  c = sample(7);
  // An empty bitmap, one of 32 bits for a six-letter word, and one whose id 99 belongs to no word.
  c.bitmaps = {{1, {}}, {2, {0xFF, 0xFF, 0xFF, 0xFF}}, {99, {0x01}}};
  ok = ok && writeWordSeed(folder, "odd-bitmaps", true, c);
  c = sample(7);
  // Breaks the ascending order of bases that the sample keeps, and repeats the base 'a'.
  c.rows = {{u'z', u"\u017E"}, {u'a', u"\u00E0"}, {u'a', u"\u00E1"}};
  ok = ok && writeWordSeed(folder, "unsorted-rows", true, c);
  c = sample(7);
  c.firstCount = 0xFFFFFFFF;
  c.bitmapCount = 0xFFFFFFFF;
  ok = ok && writeWordSeed(folder, "huge-counts", true, c);
  std::vector<uint8_t> image = userwordfile::image(sample(7));
  // Halve before inserting the selector, so that the cut falls at the middle of the image and the
  // selector stays whole.
  image.resize(image.size() / 2);
  image.insert(image.begin(), 0);
  ok = ok && writeSeed(folder, "truncated", image);
  c = sample(7);
  c.magic = 0;
  ok = ok && writeWordSeed(folder, "bad-magic", false, c);
  return ok;
}

bool writeTextSeeds(const std::string& folder) {
  // A row count comes first, then for each row its base, its number of alternatives and the
  // alternatives, in hexadecimal. "short" announces two rows but gives one. In "bom-crlf" the
  // literal is split after \xBF because the following 2 would otherwise be read as part of the hex
  // escape.
  const std::vector<std::pair<std::string, std::string>> seeds = {
      {"one-row", "1\n0061\n2\n00E0\n00E1\n"},
      {"bom-crlf",
       "\xEF\xBB\xBF"
       "2\r\n0x65\r\n1\r\n0xE9\r\n0x61\r\n1\r\n0xE0\r\n"},
      {"unsorted-twins", "3\n7A\n1\n17E\n61\n1\nE0\n61\n2\nE1\nE0\n"},
      {"short", "2\n61\n1\nE0\n"},
      {"huge-counts", "FFFFFFFF\n61\nFFFFFFFF\nE0\n"},
      {"no-number", "1\n61\nzz\n"},
      {"long-lines", "000000000000000001\n61\n1\nE0\n"},
      {"zero", "0\n"},
  };
  bool ok = true;
  for (const auto& [name, text] : seeds) {
    ok = ok && writeSeed(folder, name, std::vector<uint8_t>(text.begin(), text.end()));
  }
  return ok;
}

}  // namespace

// The word file folder comes first, and its failure keeps the text seeds from being written.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <word file corpus> <text file corpus>\n", argv[0]);
    return 2;
  }
  return writeWordSeeds(argv[1]) && writeTextSeeds(argv[2]) ? 0 : 1;
}
