// Compressed dictionaries for tests, made by the project's own writer: a temporary folder, the
// system context whose byte-order flag the reader's conversions follow, and helpers that write an
// image (whole, truncated or with a damaged field) and open it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dictionary/DictionaryWriter.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"

namespace dictionarytest {

using Bytes = std::vector<uint8_t>;

struct Word {
  std::u16string text;
  uint8_t attribute;
};

// Every member has an initializer, so that a test names only the fields it sets.
struct Source {
  dictionaryfile::DictionaryHeader header{};
  std::vector<Word> words{};
  std::vector<std::pair<char16_t, std::u16string>> rows{};
  std::u16string elisions{};
  dictionaryfile::CodecRule rule{};
};

inline dictionaryfile::DictionaryHeader header(uint8_t id = 2, const char16_t* language = u"engUS",
                                               uint32_t formatVersion = 3) {
  return {.formatVersion = formatVersion,
          .dataVersion = 0x00070009,
          .dictionaryId = id,
          .displayName = u"Test words",
          .languageCode = language};
}

// A written image with what the writer knows about it.
struct Image {
  Bytes bytes;
  std::vector<dictionaryfile::DictionaryWord> entries;  // entry index = position + 1
  dictionaryfile::DictionaryLayout layout;
};

inline Image buildImage(const Source& source) {
  dictionaryfile::DictionaryWriter writer(source.header, source.rule);
  for (const Word& word : source.words) EXPECT_TRUE(writer.addWord(word.text, word.attribute));
  for (const auto& [base, alternatives] : source.rows) {
    EXPECT_TRUE(writer.addSpecialRow(base, alternatives));
  }
  for (char16_t elision : source.elisions) writer.addElisionCharacter(elision);
  Image image;
  EXPECT_TRUE(writer.finish(&image.bytes)) << writer.error();
  image.entries = writer.entries();
  image.layout = writer.layout();
  return image;
}

// Big-endian fields of an image, for tests that damage one.
inline void put32(Bytes& bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}
inline void put16(Bytes& bytes, size_t offset, uint32_t value) {
  bytes[offset] = static_cast<uint8_t>(value >> 8);
  bytes[offset + 1] = static_cast<uint8_t>(value);
}
// Characters stand little-endian.
inline void putUnit(Bytes& bytes, size_t offset, char16_t unit) {
  bytes[offset] = static_cast<uint8_t>(unit);
  bytes[offset + 1] = static_cast<uint8_t>(unit >> 8);
}
inline uint32_t get32(const Bytes& bytes, size_t offset) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value = (value << 8) | bytes[offset + i];
  return value;
}

class DictionaryFiles {
 public:
  // Writes the image scrambled as the engine reads it; the path.
  std::string write(const Bytes& image, const std::string& name = "test.vqd", int32_t scheme = 0) {
    const std::string path = dir_ / name;
    std::string error;
    EXPECT_TRUE(dictionaryfile::writeDictionaryFile(path, image, scheme, &error)) << error;
    return path;
  }

  std::unique_ptr<CompressedDictionary> open(const std::string& path, EngineResult* result,
                                             uint16_t cacheSize = kMaxCacheSlots) {
    auto dictionary = std::make_unique<CompressedDictionary>(cacheSize);
    *result = dictionary->open(path.c_str());
    return dictionary;
  }

  // Writes and opens; the test fails when the open does not succeed.
  std::unique_ptr<CompressedDictionary> load(const Bytes& image,
                                             uint16_t cacheSize = kMaxCacheSlots) {
    EngineResult result = 0;
    auto dictionary = open(write(image), &result, cacheSize);
    EXPECT_EQ(result, kResultSuccess);
    return dictionary;
  }

  const zomtest::TempDir& dir() const { return dir_; }

 private:
  zomtest::ScopedSystemContext context_;
  zomtest::TempDir dir_;
};

inline std::u16string wordAt(CompressedDictionary& dictionary, WordId id,
                             uint8_t* attribute = nullptr) {
  char16_t text[kWordBufferUnits] = {};
  uint8_t stored = 0;
  if (dictionary.getWord(id, text, &stored) != kResultSuccess) return u"<none>";
  if (attribute != nullptr) *attribute = stored;
  return text;
}

// The WordIds of a list of ranges, in order.
inline std::vector<WordId> expand(const std::vector<WordIdRange>& ranges) {
  std::vector<WordId> ids;
  for (const WordIdRange& range : ranges) {
    for (uint64_t id = range.first; id <= range.last; ++id) ids.push_back(static_cast<WordId>(id));
  }
  return ids;
}

}  // namespace dictionarytest
