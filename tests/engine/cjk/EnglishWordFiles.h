// The English sub-dictionary of Pinyin input ("Dictionaries/engcn.vqd") and its context model
// ("Context/engcn_0.vqc") written into a converter's data folder from a sorted word list with a
// count per word: word i (from 0) is entry i + 1 of the dictionary and has the i-th count.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/dictionary/DictionaryFixtures.h"
#include "support/ContextFileImages.h"

namespace englishwords {

using WordCounts = std::vector<std::pair<std::u16string, uint32_t>>;

inline constexpr uint8_t kEnglishId = 101;

inline std::string dataFile(const std::filesystem::path& folder, const char* sub,
                            const char* name) {
  const std::filesystem::path dir = folder / sub;
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

inline void writeDictionary(const std::filesystem::path& folder, const WordCounts& words) {
  dictionarytest::Source source;
  source.header = dictionarytest::header(kEnglishId);
  for (const auto& entry : words) source.words.push_back({entry.first, 0});
  const dictionarytest::Image image = dictionarytest::buildImage(source);
  std::string error;
  ASSERT_TRUE(dictionaryfile::writeDictionaryFile(
      dataFile(folder, "Dictionaries", "engcn.vqd"), image.bytes, 0, &error))
      << error;
}

// The context model's bytes before scrambling.
inline std::vector<uint8_t> contextImage(const WordCounts& words) {
  contexttest::WordFile file;
  file.dictionaryId = kEnglishId;
  for (const auto& entry : words) file.records.push_back({0, entry.second, 0, 0});
  // A dictionary's word cache holds at least 283 records.
  file.records.resize(300);
  return contexttest::wordFileImage(file);
}

inline void writeContextImage(const std::filesystem::path& folder,
                              const std::vector<uint8_t>& image) {
  ASSERT_TRUE(contexttest::writeScrambled(dataFile(folder, "Context", "engcn_0.vqc"), image));
}

inline void writeContext(const std::filesystem::path& folder, const WordCounts& words) {
  ASSERT_NO_FATAL_FAILURE(writeContextImage(folder, contextImage(words)));
}

inline void write(const std::filesystem::path& folder, const WordCounts& words) {
  ASSERT_NO_FATAL_FAILURE(writeDictionary(folder, words));
  ASSERT_NO_FATAL_FAILURE(writeContext(folder, words));
}

}  // namespace englishwords
