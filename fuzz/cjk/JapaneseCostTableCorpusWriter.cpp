// Writes the seed corpus of japanese_cost_table: the cost table of the fuzz target's tiny
// dictionary (run by hand when the file format changes):
//   japanese_cost_table_corpus_writer fuzz/corpus/japanese_cost_table
#include <cstdio>
#include <string>
#include <vector>

#include "../keyboard/FuzzTempFile.h"
#include "JapaneseCostSet.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: japanese_cost_table_corpus_writer FOLDER\n");
    return 2;
  }
  std::vector<uint8_t> table;
  const std::string out = std::string(argv[1]) + "/kana-costs";
  if (!writeFuzzKanaCosts(&table) || !FuzzTempFolder::write(out, table.data(), table.size())) {
    std::fprintf(stderr, "japanese_cost_table_corpus_writer: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
