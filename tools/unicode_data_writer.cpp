// unicode_data_writer: writes the engine's Unicode data file "ZOMUnicodeData.bin" from the Unicode
// Character Database (UnicodeDataTables.cpp says what goes into which table, UnicodeDataFile.h
// how the file is laid out).
//
//   unicode_data_writer [--ucd DIRECTORY] OUTPUT
//
// DIRECTORY defaults to the build's IME_UNICODE_DATA_DIR (/usr/share/unicode, where Debian's
// unicode-data package installs the database). The build runs this tool and puts its output in
// <build>/data/.
#include <cstdio>
#include <cstring>
#include <string>

#include "UnicodeDataFile.h"
#include "UnicodeDataTables.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: unicode_data_writer [--ucd DIRECTORY] OUTPUT\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string ucd = IME_UNICODE_DATA_DIR;
  std::string output;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--ucd") == 0 && i + 1 < argc) {
      ucd = argv[++i];
    } else if (argv[i][0] != '-' && output.empty()) {
      output = argv[i];
    } else {
      return usage();
    }
  }
  if (output.empty()) return usage();

  unicodedata::Tables tables;
  std::string error;
  if (!unicodedata::buildTables(ucd, &tables, &error)) {
    std::fprintf(stderr, "unicode_data_writer: %s\n", error.c_str());
    return 1;
  }
  const std::vector<uint8_t> payload = unicodedata::payloadOf(tables);
  const ZOMStatus status = unicodedata::writeDataFile(output, payload);
  if (status != ZOM_SUCCESS) {
    std::fprintf(stderr, "unicode_data_writer: cannot write %s (status 0x%08X)\n", output.c_str(),
                 status);
    return 1;
  }
  std::printf("%s: Unicode %s, %zu payload bytes\n", output.c_str(), tables.unicodeVersion.c_str(),
              payload.size());
  return 0;
}
