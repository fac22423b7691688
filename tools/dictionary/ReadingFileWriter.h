// The writer of reading files (".imv"): for each word of a dictionary the readings that the
// engine looks up with CompressedDictionary::lookupReading. The engine only reads these files;
// tests and fuzz seeds make them through this class.
//
// Layout, read from offset 0 as it lies (not scrambled):
//   trie      a succinct trie image with its 16-byte header (engine/base/trie): the words,
//             lower-cased and encoded in UTF-8, as its keys
//   u32 K     the number of value lists: one per trie key
//   K lists   list i belongs to the key with id i: a u32 header whose high 8 bits give the number
//             V of values (the low 24 bits are 0 here and not read), then V u32 values, the
//             Unicode code points of the readings
// Every u32 is in host order (little-endian).
#pragma once

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dictionaryfile {

// The 8 bits of a list header that count its values.
inline constexpr size_t kMaxReadingsPerWord = 255;

class ReadingFileWriter {
 public:
  // Refuses an empty word, one longer than 254 units or not valid UTF-16, a word whose lower-case
  // form was given before, more than kMaxReadingsPerWord readings, and any word after finish.
  bool addWord(std::u16string_view word, std::vector<char32_t> readings);

  // Writes the image into `*image`; refuses a writer without words. Only the first call does
  // anything.
  bool finish(std::vector<uint8_t>* image);

  const std::string& error() const { return error_; }
  // After a successful finish: where K stands (the trie's size), and the trie key id of each
  // word in the order they were added.
  size_t listsOffset() const { return listsOffset_; }
  const std::vector<uint32_t>& keyIds() const { return keyIds_; }

 private:
  struct Entry {
    std::string key;  // lower case, UTF-8
    std::vector<char32_t> readings;
  };

  bool fail(std::string message);

  std::vector<Entry> entries_;
  std::set<std::string> keys_;
  std::vector<uint32_t> keyIds_;
  size_t listsOffset_ = 0;
  bool finished_ = false;
  std::string error_;
};

// Writes the image to `path` through a file beside it renamed into place. False with a message in
// `*error` when the file cannot be written.
bool writeReadingFile(const std::string& path, std::span<const uint8_t> image, std::string* error);

}  // namespace dictionaryfile
