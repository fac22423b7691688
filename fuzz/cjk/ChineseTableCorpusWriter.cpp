// Writes the seed corpus of chinese_table: the fuzz set's table file in the full and the small
// layout (run by hand when the format changes):
//   chinese_table_corpus_writer fuzz/corpus/chinese_table
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../keyboard/FuzzTempFile.h"
#include "support/ChineseTableSet.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: chinese_table_corpus_writer FOLDER\n");
    return 2;
  }
  FuzzTempFolder folder;
  std::filesystem::create_directories(folder.file("Dictionaries"));
  const std::pair<uint16_t, const char*> sets[] = {{2, "zhuyin-full-set"}, {1, "zhuyin-small-set"}};
  for (const auto& [version, name] : sets) {
    std::vector<uint8_t> table;
    const std::string out = std::string(argv[1]) + "/" + name;
    if (!writeFuzzTableSet(folder.file(""), version, &table) ||
        !FuzzTempFolder::write(out, table.data(), table.size())) {
      std::fprintf(stderr, "chinese_table_corpus_writer: cannot write %s\n", out.c_str());
      return 1;
    }
  }
  return 0;
}
