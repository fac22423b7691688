// Writes a mixed-case pattern file (".mcp") for a dictionary from its count table:
//   mcp_tool <slot> <count table> <output.mcp>
// The count table is the one dictionary_tool writes beside the dictionary (--counts); every
// spelling that mixes capitals and small letters gets a record under its entry index.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "FileOutput.h"
#include "dictionary/DictionaryDescription.h"
#include "dictionary/MixedCasePatternWriter.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <slot 1-254> <count table> <output.mcp>\n", argv[0]);
    return 2;
  }
  uint32_t slot = 0;
  if (!dictionaryfile::parseNumber(argv[1], 254, &slot) || slot == 0) {
    std::fprintf(stderr, "%s: the slot must be 1 to 254\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[2]);
    return 1;
  }
  std::ostringstream table;
  table << in.rdbuf();
  mixedcasefile::Contents contents;
  contents.slot = static_cast<uint8_t>(slot);
  std::string error;
  if (!mixedcasefile::patternsFromCountTable(table.str(), &contents, error)) {
    std::fprintf(stderr, "%s: %s: %s\n", argv[0], argv[2], error.c_str());
    return 1;
  }
  if (!writeFileAside(argv[3], mixedcasefile::fileImage(contents))) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[3]);
    return 1;
  }
  return 0;
}
