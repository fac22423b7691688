// Writes the seed corpora of the text_reader and scrambled_file fuzz targets (run by hand when
// the formats change):
//   text_file_corpus_writer fuzz/corpus
// text_reader: text files in each encoding the reader detects, written by TextFileWriter or
// from their bytes. scrambled_file: a scheme byte, then a file scrambled by the wrapper.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "ScramblingFileAdapter.h"
#include "TextFileWriter.h"

namespace {

std::string folder;

// Works per code unit, low byte first and without a mark: U+53F0 gives F0 53, and U+1F600, stored
// as the pair D83D DE00, gives 3D D8 00 DE.
std::string le16(const std::u16string& text) {
  std::string bytes;
  for (char16_t unit : text)
    bytes += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
  return bytes;
}

std::string be16(const std::u16string& text) {
  std::string bytes;
  for (char16_t unit : text)
    bytes += {static_cast<char>(unit >> 8), static_cast<char>(unit & 0xFF)};
  return bytes;
}

// Replaces an existing file but creates no folder, so a missing corpus folder makes this return
// false. The length comes from the string, which lets seeds hold NUL bytes.
bool put(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::string get(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool textSeeds(const std::string& dir) {
  // Mixes tabs, CR LF and bare LF line ends with a final character that needs a surrogate pair.
  const std::u16string words =
      u"Taipei\t\u53F0\u5317\r\n\u6771\u4EAC\nSeoul \uC11C\uC6B8\r\n\U0001F600";
  bool ok = TextFileWriter::writeFile(kTextFileOverwrite, 0, (dir + "/utf8-mark").c_str(),
                                      words.c_str(), 0) == 1 &&
            TextFileWriter::writeFile(kTextFileOverwrite | kTextFileNoMark, 0,
                                      (dir + "/utf8-plain").c_str(), words.c_str(), 0) == 1;
  // Marks are prepended as raw bytes because the helpers add none. The broken UTF-8 seed has a
  // stray continuation byte, a lead byte followed by a space, and sequences cut short by a newline
  // and by the end of the file. The space after \x80 also ends the escape, which would otherwise
  // take in the b.
  ok = ok && put(dir + "/utf16le-mark", "\xFF\xFE" + le16(words)) &&
       put(dir + "/utf16be-mark", "\xFE\xFF" + be16(words)) &&
       put(dir + "/utf16le-ascii", le16(u"alpha\r\nbeta\r\n")) &&
       put(dir + "/utf16be-ascii", be16(u"alpha\nbeta\n")) &&
       put(dir + "/utf16le-cjk", le16(u"\u4E00\u4E01\u4E03\u4E07\u4E08\u4E09\u4E0A\u4E0B\n")) &&
       put(dir + "/latin1", "caf\xE9\r\ncr\xE8me\r\n") &&
       put(dir + "/utf8-broken", "a\x80 b\xC3 c\xE4\xB8\nd\xF0\x9F") && put(dir + "/empty", "");
  return ok;
}

bool scrambledSeeds(const std::string& dir) {
  ScramblingFileAdapter adapter;
  // Sized by the literal, not by its first NUL: the header holds NUL bytes.
  constexpr char kPlain[] =
      "#VQU\x00\x00\x00\x07"
      "word list header and a few words";
  // Drops only the literal's closing NUL, leaving 8 header bytes and 32 of text, 40 in all.
  const std::string plain(kPlain, sizeof kPlain - 1);
  for (int scheme : {0, 1}) {
    // Length 3 stops inside the leading tag and 7 is one byte short of the header.
    for (size_t length : {size_t{0}, size_t{3}, size_t{7}, plain.size()}) {
      const std::string path = dir + "/tmp.bin";
      ZOMPalFile* file = ZOMPal_CreateFile(adapter.context(), path.c_str());
      if (file == nullptr) return false;
      if (length > 0)
        ZOMPal_Write(adapter.context(), file, static_cast<uint32_t>(length), plain.data());
      // The scheme is applied through this close, so the file must be read back only afterwards.
      if (adapter.closeFileWithScheme(file, scheme) != 1) return false;
      const std::string name = "scheme" + std::to_string(scheme) + "-" + std::to_string(length);
      // The fuzz target takes its scheme from the first byte and stores the rest as the file.
      if (!put(dir + "/" + name, std::string(1, static_cast<char>(scheme)) + get(path))) {
        return false;
      }
      // Keeps the scratch file out of the corpus, where it would be replayed as a seed.
      std::remove(path.c_str());
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  folder = argv[1];
  if (!textSeeds(folder + "/text_reader") || !scrambledSeeds(folder + "/scrambled_file")) {
    std::fprintf(stderr, "cannot write the seeds under %s\n", argv[1]);
    return 1;
  }
  return 0;
}
