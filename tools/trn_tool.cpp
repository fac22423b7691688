// trn_tool: writes a ".trn" transliteration table from its text description (the directives are
// listed in tools/cjk/TrnWriter.h, the file layout at the top of tools/cjk/TrnWriter.cpp).
//
//   trn_tool DESCRIPTION OUTPUT
//
// The file is written beside its final name and renamed into place. Exit status: 0 success,
// 1 a bad description, 2 bad usage or a file that cannot be read or written.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "FileOutput.h"
#include "cjk/TrnWriter.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: trn_tool DESCRIPTION OUTPUT\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "trn_tool: cannot read %s\n", argv[1]);
    return 2;
  }
  std::ostringstream text;
  text << in.rdbuf();
  trnfile::TrnDescription description;
  std::string error;
  std::vector<uint8_t> image;
  if (!trnfile::parseTrnDescription(text.str(), &description, &error) ||
      !trnfile::writeTrnImage(description, &image, &error)) {
    std::fprintf(stderr, "trn_tool: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  if (!writeFileAside(argv[2], image)) {
    std::fprintf(stderr, "trn_tool: cannot write %s\n", argv[2]);
    return 2;
  }
  return 0;
}
