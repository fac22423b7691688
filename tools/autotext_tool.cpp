// Writes a language auto-text file (".vqr", records without ids) from a description:
//   autotext_tool <description.txt> <output.vqr>
// The description has one entry a line, "shortcut<TAB>expansion" in UTF-8; '#' starts a comment
// line. The output's name should begin with the language tag it is merged for ("en-US...").
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "FileOutput.h"
#include "dictionary/AutoTextFileWriter.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <description.txt> <output.vqr>\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  autotextfile::Contents contents;
  std::string error;
  if (!autotextfile::parseDescription(text.str(), &contents, error)) {
    std::fprintf(stderr, "%s: %s: %s\n", argv[0], argv[1], error.c_str());
    return 1;
  }
  if (!writeFileAside(argv[2], autotextfile::fileImage(contents))) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    return 1;
  }
  return 0;
}
