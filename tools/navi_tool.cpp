// navi_tool: writes the navigation data and frequency files from texts (formats in
// tools/navi/NaviDataWriter.h).
//
//   navi_tool korean TEXT OUTPUT [VERSION]
//   navi_tool japanese TEXT OUTPUT [VERSION]
//   navi_tool frequency TEXT OUTPUT
//
// The file is written beside its final name and renamed into place. Exit status: 0 success,
// 1 a bad text, 2 bad usage or a file that cannot be read or written.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "FileOutput.h"
#include "navi/NaviDataWriter.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: navi_tool korean|japanese TEXT OUTPUT [VERSION]\n"
               "       navi_tool frequency TEXT OUTPUT\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) return usage();
  const std::string kind = argv[1];
  std::ifstream in(argv[2], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "navi_tool: cannot read %s\n", argv[2]);
    return 2;
  }
  std::ostringstream text;
  text << in.rdbuf();
  navifile::Head head;
  if (argc == 5) head.version = argv[4];
  std::vector<uint8_t> image;
  std::string error;
  bool written = false;
  if (kind == "korean") {
    std::vector<navifile::KoreanName> names;
    written = navifile::parseKoreanText(text.str(), &names, &error) &&
              navifile::writeKorean(head, names, &image, &error);
  } else if (kind == "japanese") {
    std::vector<navifile::JapaneseName> names;
    written = navifile::parseJapaneseText(text.str(), &names, &error) &&
              navifile::writeJapanese(head, names, &image, &error);
  } else if (kind == "frequency" && argc == 4) {
    std::vector<std::pair<uint32_t, uint16_t>> records;
    written = navifile::parseFrequencyText(text.str(), &records, &error);
    if (written) navifile::writeFrequencies(records, &image);
  } else {
    return usage();
  }
  if (!written) {
    std::fprintf(stderr, "navi_tool: %s: %s\n", argv[2], error.c_str());
    return 1;
  }
  if (!writeFileAside(argv[3], image)) {
    std::fprintf(stderr, "navi_tool: cannot write %s\n", argv[3]);
    return 2;
  }
  return 0;
}
