// Small data sets in the layout of the open Japanese dictionary inside mozc-server
// (tools/cjk/OpenJapaneseDictionary.h), written for the reader's tests: the reading and spelling
// tries, the token array with every kind of token, the connection matrix and the container with
// its metadata and SHA-1 footer.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace test {

// How a token's classes and spelling are stored.
enum class ClassForm : uint8_t { kFrequent, kFull, kSameIds, kAsPrevious };
enum class SpellingForm : uint8_t { kStored, kReading, kKatakana, kAsPrevious };

struct OpenTokenSpec {
  std::string surface;  // UTF-8; what the token must read back as
  uint16_t leftId = 0;
  uint16_t rightId = 0;
  uint16_t cost = 0;  // with oneByteCost, a multiple of 256 below 32768
  ClassForm classes = ClassForm::kFull;
  SpellingForm spelling = SpellingForm::kStored;
  bool oneByteCost = false;
  bool correction = false;
  bool crammed = false;  // a stored spelling's id in two bytes and the flags
};

struct OpenReadingSpec {
  std::string reading;  // UTF-8
  std::vector<OpenTokenSpec> tokens;
  // When not empty, the reading's element verbatim instead of its tokens.
  std::string raw;
};

struct OpenDictionarySpec {
  std::vector<OpenReadingSpec> readings;
  // The frequent classes, {lid, rid} each; a kFrequent token's pair must be listed.
  std::vector<std::pair<uint16_t, uint16_t>> frequentClasses;
  size_t posTableEntries = 256;  // the frequent classes, then zeros
  // More spellings in the spelling trie, so that ids reach past 16 bits.
  std::vector<std::string> moreSurfaces;
  // Spellings added to the trie as stored bytes, not encoded.
  std::vector<std::string> rawSurfaces;
  bool withPosTable = true;
};

// The "dict" chunk: magic, seed and the sections in the order reading trie, spelling trie, token
// array, frequent classes; the reading trie's LOUDS bits start at byte kReadingLoudsOffset.
std::string openDictionaryChunk(const OpenDictionarySpec& spec);
inline constexpr size_t kReadingLoudsOffset = 8 + 12 + 16;

// The "conn" chunk of the square matrix `costs` (size x size, row by row: [rid][lid]); with a
// resolution above 1 every cost must be a multiple of it, or 30000 for no connection.
std::string openConnectionChunk(uint16_t size, const std::vector<int16_t>& costs,
                                uint16_t resolution = 1);

// Chunks laid out after the magic, each on a 4-byte boundary, and the metadata entries saying
// where: {name, offset, size}.
struct OpenChunkEntry {
  std::string name;
  uint64_t offset = 0;
  uint64_t size = 0;
};
struct OpenLayout {
  std::string body;  // magic and chunks
  std::vector<OpenChunkEntry> entries;
};
OpenLayout layOutChunks(const std::vector<std::pair<std::string, std::string>>& chunks);

// The data set: the body, the metadata of `entries`, the metadata size, the SHA-1 and the size.
std::string openDataSet(const OpenLayout& layout);
std::string openDataSet(const std::vector<std::pair<std::string, std::string>>& chunks);

// Writes the SHA-1 of a data set's bytes before its footer's checksum again, after a change.
void resignDataSet(std::string& dataSet);

// The data set inside an executable's bytes: other bytes before, with a lone copy of the magic,
// and after it, with the magic once more.
std::string embedInExecutable(const std::string& dataSet);

}  // namespace test
