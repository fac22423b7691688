// Fixtures of the CJK tests: two small phrase sets and a temporary data folder that sets are
// written into by the project's writer.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "EngineResult.h"
#include "VersionDictionary.h"
#include "cjk/ChineseTableWriter.h"

namespace cjktest {

using ::VersionDictionary;

namespace fs = std::filesystem;

// Each entry of syllables is a syllable's length in characters of key, not in UTF-8 bytes, with
// one entry per character of phrase. A Zhuyin tone mark counts too, so {3, 4} covers the seven
// characters of 中國's key.
struct Row {
  const char* key;
  std::vector<uint8_t> syllables;
  std::u16string phrase;
  uint32_t count;
};

// The last four keys each extend the one before, and the longest phrase has by far the highest
// count. The first two rows share one key.
inline const std::vector<Row> kZhuyinRows = {
    {"ㄓㄨㄥ", {3}, u"中", 100},
    {"ㄓㄨㄥ", {3}, u"鐘", 50},
    {"ㄍㄨㄛˊ", {4}, u"國", 80},
    {"ㄓㄨㄥㄍㄨㄛˊ", {3, 4}, u"中國", 90},
    {"ㄓㄨㄥㄍㄨㄛˊㄖㄣˊ", {3, 4, 3}, u"中國人", 40},
    {"ㄓㄨㄥㄍㄨㄛˊㄖㄣˊㄇㄣˊ", {3, 4, 3, 3}, u"中國人們", 100000},
};

// Some keys split in two ways: "xian" is one syllable of 4 or "xi" + "an", and "fangan" is "fang"
// + "an" or "fan" + "gan".
inline const std::vector<Row> kPinyinRows = {
    {"xian", {4}, u"先", 100},       {"xian", {2, 2}, u"西安", 60},
    {"fangan", {4, 2}, u"方案", 70}, {"fangan", {3, 3}, u"反感", 50},
    {"fang", {4}, u"方", 10},        {"fan", {3}, u"反", 10},
    {"gan", {3}, u"感", 10},         {"an", {2}, u"安", 10},
    {"xi", {2}, u"西", 10},          {"zhong", {5}, u"中", 10},
    {"guo", {3}, u"國", 10},         {"zhongguo", {5, 3}, u"中國", 10},
};

class TempFolder {
 public:
  TempFolder() {
    // The process id keeps test processes running at once apart; the counter does so for folders
    // within one process.
    path_ = fs::temp_directory_path() /
            ("cjk_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
    fs::create_directories(path_ / "Dictionaries");
  }
  ~TempFolder() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  static inline int counter_ = 0;
  fs::path path_;
};

inline std::vector<uint8_t> readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Stream buffer iterators skip no whitespace, so each byte is kept. A file that can't be opened
  // gives an empty vector.
  return {std::istreambuf_iterator<char>(in), {}};
}

inline void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Writes the set under Dictionaries/<stem> with each character as its own code.
inline std::vector<uint8_t> writeSet(const fs::path& folder, const std::string& stem,
                                     uint16_t version, const std::vector<Row>& rows) {
  cjktable::ChineseTableWriter writer(version);
  for (const Row& row : rows) {
    EXPECT_TRUE(writer.add({row.key, row.syllables, row.phrase, row.count})) << writer.error();
  }
  EXPECT_TRUE(writer.finish([](char16_t c) -> std::optional<uint16_t> { return c; }));
  const std::string base = (folder / "Dictionaries" / stem).string();
  EXPECT_TRUE(writer.write(base, base + ".iv"));
  // The table is returned from memory, so a test can use its bytes without reading the files back.
  return writer.table();
}

}  // namespace cjktest
