// Writes the seed corpus of japanese_table: the fuzz set's KN table file in the full and the
// small layout (run by hand when the format changes):
//   japanese_table_corpus_writer fuzz/corpus/japanese_table
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../keyboard/FuzzTempFile.h"
#include "JapaneseTableSet.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: japanese_table_corpus_writer FOLDER\n");
    return 2;
  }
  FuzzTempFolder folder;
  std::filesystem::create_directories(folder.file("Dictionaries"));
  const std::pair<uint16_t, const char*> sets[] = {{2, "kana-full-set"}, {1, "kana-small-set"}};
  for (const auto& [version, name] : sets) {
    std::vector<uint8_t> table;
    const std::string out = std::string(argv[1]) + "/" + name;
    if (!writeFuzzJapaneseSet(folder.file(""), version, &table) ||
        !FuzzTempFolder::write(out, table.data(), table.size())) {
      std::fprintf(stderr, "japanese_table_corpus_writer: cannot write %s\n", out.c_str());
      return 1;
    }
  }
  return 0;
}
