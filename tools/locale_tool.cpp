// locale_tool: makes the engine's locale files (".abn") from their text descriptions; the
// project's own way to make the locale files of the default data set and of test fixtures.
//
//   locale_tool build [--unicode-data FOLDER] DESCRIPTION OUTPUT
//       DESCRIPTION: see tools/locale/LocaleDescription.h. FOLDER holds UnicodeData.txt and
//       PropList.txt for "derive" lines (default: the build's IME_UNICODE_DATA_DIR).
//
// The output is written beside its final name and renamed into place, so a failed run never
// leaves a half-written file. Exit status: 0 success, 1 a bad description, 2 bad usage or a file
// that cannot be read or written.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "locale/LocaleDescription.h"
#include "locale/LocaleFileWriter.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: locale_tool build [--unicode-data FOLDER] DESCRIPTION OUTPUT\n");
  return 2;
}

bool writeAside(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::string aside = path + ".partial";
  {
    std::ofstream out(aside, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
      std::remove(aside.c_str());
      return false;
    }
  }
  if (std::rename(aside.c_str(), path.c_str()) != 0) {
    std::remove(aside.c_str());
    return false;
  }
  return true;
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
  if (!writeAside(outputPath, localefile::writeLocaleFile(model))) {
    std::fprintf(stderr, "locale_tool: cannot write %s\n", outputPath.c_str());
    return 2;
  }
  return 0;
}
