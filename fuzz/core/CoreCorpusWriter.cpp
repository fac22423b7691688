// Writes the seed corpora of the prediction core's fuzz targets into <corpus>/navi_frequency,
// <corpus>/emoji_data and <corpus>/engine_options: files of the engine's own writers, cut and
// damaged forms of them, and option requests of each kind.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "emoji/EmojiDataWriter.h"
#include "engine/cjk/NaviWordDatabase.h"
#include "engine/core/NaviWords.h"
#include "engine/core/WordLookup.h"

namespace {

namespace fs = std::filesystem;

// Every seed ends up as a small file named after its case in the folder of its target. The
// navigation and emoji seeds come from a scratch file that an engine writer puts into that folder,
// which is read back, deleted and handed on to be stored whole, halved and damaged. Option
// requests are built in memory instead. The folders have to exist before any seed is written, and
// the first failure ends the run with exit code 1.
std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool writeAll(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

// The file, its first half, and the file with its first count word raised.
bool writeForms(const fs::path& folder, const std::string& name, const std::string& whole) {
  std::string raised = whole;
  // Byte 3 is the top byte of a little-endian 32-bit word, so a count of 2, stored as 02 00 00 00,
  // becomes 0x7F000002 while the file keeps its length. Shorter files are written unchanged.
  if (raised.size() >= 4) raised[3] = static_cast<char>(0x7F);
  return writeAll(folder / (name + "-sound"), whole) &&
         writeAll(folder / (name + "-truncated"), whole.substr(0, whole.size() / 2)) &&
         writeAll(folder / (name + "-raised"), raised);
}

bool naviSeeds(const fs::path& folder) {
  WordLookup words;
  NaviWords navigation(words);
  const fs::path file = folder / "written.bin";
  // 70000 does not fit in 16 bits, while 65535 is the largest value that does. The file is 4 + 2 *
  // 6 = 16 bytes, so its truncated form keeps the count of 2 but only 2/3 of the first record.
  if (navigation.writeNaviFrequencies({{7, 3}, {70000, 65535}}, file.c_str()) != kResultSuccess)
    return false;
  const std::string bytes = readAll(file);
  // The scratch file lies in the corpus folder itself, so it has to go or it would become one more
  // seed.
  fs::remove(file);
  return writeForms(folder, "two", bytes);
}

bool emojiSeeds(const fs::path& folder) {
  EmojiDataSet set;
  set.keywords = {"emoji", "絵文字"};
  // The texts fit the fixed lookups of the emoji target, such as "cat" with "face" and "heart"
  // with "red". "heart" gives 0x2764 both as a word and as a phrase, which tests that a result
  // holds no value twice.
  set.words = {{"cat", 0xF431}, {"cattle", 0xF408}, {"heart", 0x2764}, {"a", 0xF600}};
  set.phrases = {{"cat face", 0xF431}, {"red heart", 0xF493}, {"heart", 0x2764}};
  const fs::path file = folder / "written.emj";
  if (!writeEmojiData(file.string(), set)) return false;
  const std::string bytes = readAll(file);
  fs::remove(file);
  return writeForms(folder, "small", bytes);
}

// {u16 id, u8 size, value bytes}.
std::string option(uint16_t id, const std::string& value) {
  std::string bytes;
  // The target adds 90 to the id it reads, so 90 is taken off here: option 113 is stored as 17 00
  // in hexadecimal, low byte first.
  bytes += static_cast<char>((id - 90) & 0xFF);
  bytes += static_cast<char>((id - 90) >> 8);
  // One byte holds the size, so a value may have at most 255 bytes.
  bytes += static_cast<char>(value.size());
  return bytes + value;
}

template <typename T>
std::string bytesOf(T value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

bool optionSeeds(const fs::path& folder) {
  // 65596 is 65536 + 60, so cut to 16 bits it would look like the valid-sized 60. The explicit
  // lengths 6 and 9 take in the terminating zero of the literals, whereas "context-unended" has 5
  // bytes and no terminator.
  const std::pair<const char*, std::string> seeds[] = {
      {"capacity", option(113, bytesOf<int32_t>(60))},
      {"capacity-cut", option(113, bytesOf<int32_t>(65596))},
      {"scoring-double", option(99, bytesOf<double>(0.5))},
      {"scoring-wrong-size", option(100, bytesOf<double>(0.5))},
      {"context-email", option(238, std::string("email", 6))},
      {"context-unended", option(238, "email")},
      {"map-state", option(236, std::string("disabled", 9))},
      {"autocorrect", option(206, bytesOf<int32_t>(9))},
      {"weight", option(239, bytesOf<double>(3.0))},
      {"learning", option(250, bytesOf<int32_t>(1))},
  };
  for (const auto& [name, bytes] : seeds) {
    if (!writeAll(folder / name, bytes)) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const fs::path corpus = argv[1];
  bool written = true;
  for (const char* target : {"navi_frequency", "emoji_data", "engine_options"}) {
    std::error_code error;
    // With an error code the call does not throw, and a folder that already exists is no error, so
    // the writer can run again over an old corpus.
    fs::create_directories(corpus / target, error);
    written = written && !error;
  }
  written = written && naviSeeds(corpus / "navi_frequency") && emojiSeeds(corpus / "emoji_data") &&
            optionSeeds(corpus / "engine_options");
  if (!written) {
    std::fprintf(stderr, "%s: cannot write the corpora into %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
