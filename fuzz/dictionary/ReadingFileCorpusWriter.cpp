// Writes the seed corpus of the reading_file fuzz target with the project's reading file writer:
// words in mixed case with none, one and several readings, readings outside the Basic
// Multilingual Plane and one that is no code point.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "FileOutput.h"
#include "dictionary/ReadingFileWriter.h"

namespace {

struct Word {
  std::u16string text;
  std::vector<char32_t> readings;
};

bool writeSeed(const std::string& path, const std::vector<Word>& words) {
  dictionaryfile::ReadingFileWriter writer;
  for (const Word& word : words) {
    if (!writer.addWord(word.text, word.readings)) return false;
  }
  std::vector<uint8_t> image;
  if (!writer.finish(&image)) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), writer.error().c_str());
    return false;
  }
  return writeFileAside(path, image);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  const std::vector<std::pair<const char*, std::vector<Word>>> seeds = {
      {"mixed-case",
       {{u"Apple", {0xE4, u'b'}},
        {u"zoo", {0x1F600}},
        {u"bar", {}},
        {u"\u00C9clair", {u'x', u'y', u'z'}}}},
      {"one-word", {{u"word", {0x4E2D}}}},
      {"no-code-point", {{u"cat", {0xD800}}, {u"dog", {0x110000}}}},
      {"many-readings",
       {{u"a", std::vector<char32_t>(255, 0x3042)}, {u"cow", {u'c', u'o', u'w'}}}}};
  for (const auto& [name, words] : seeds) {
    if (!writeSeed(folder + "/" + name, words)) return 1;
  }
  return 0;
}
