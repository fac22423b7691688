// locale_tool: makes the engine's locale files (".abn") from their text descriptions; the
// project's own way to make the locale files of the default data set and of test fixtures.
//
//   locale_tool build [--unicode-data FOLDER] DESCRIPTION OUTPUT
//       DESCRIPTION: see tools/locale/LocaleDescription.h. FOLDER holds UnicodeData.txt and
//       PropList.txt for "derive" lines (default: the build's IME_UNICODE_DATA_DIR).
//
// The output replaces its file safely (zomsystem/zomfilereplace.h), so a failed run never leaves
// a half-written file. Exit status: 0 success, 1 a bad description, 2 bad usage or a file
// that cannot be read or written.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FileOutput.h"
#include "locale/LocaleDescription.h"
#include "locale/LocaleFileWriter.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: locale_tool build [--unicode-data FOLDER] DESCRIPTION OUTPUT\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::string(argv[1]) != "build") return usage();
  std::string unicodeFolder = IME_UNICODE_DATA_DIR;
  int next = 2;
  if (argc > next + 1 && std::string(argv[next]) == "--unicode-data") {
    unicodeFolder = argv[next + 1];
    next += 2;
  }
  if (argc != next + 2) return usage();
  const std::string descriptionPath = argv[next];
  const std::string outputPath = argv[next + 1];

  std::ifstream in(descriptionPath);
  if (!in) {
    std::fprintf(stderr, "locale_tool: cannot read %s\n", descriptionPath.c_str());
    return 2;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  localefile::UnicodeProperties unicode(unicodeFolder);
  localefile::LocaleFileModel model;
  std::string error;
  if (!localefile::parseLocaleDescription(text, &unicode, model, error)) {
    std::fprintf(stderr, "locale_tool: %s: %s\n", descriptionPath.c_str(), error.c_str());
    return 1;
  }
  if (!writeFileAside(outputPath, localefile::writeLocaleFile(model))) {
    std::fprintf(stderr, "locale_tool: cannot write %s\n", outputPath.c_str());
    return 2;
  }
  return 0;
}
