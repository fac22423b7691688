// Writes the seed corpora of user_reading_file and user_import_file with the tests' writer of
// reading files and by hand-made export texts: whole files of every version, and frames that
// the reader refuses.
#include <cstdio>
#include <string>
#include <vector>

#include "FileOutput.h"
#include "support/UserReadingFileWriter.h"

namespace {

// Each unit goes out low byte first, whatever the byte order of the host: U+D55C becomes 5C D5. No
// byte order mark is put in front.
std::vector<uint8_t> utf16(const std::u16string& text) {
  std::vector<uint8_t> bytes;
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<uint8_t>(unit));
    bytes.push_back(static_cast<uint8_t>(unit >> 8));
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <reading corpus> <import corpus>\n", argv[0]);
    return 2;
  }
  const std::string readings = argv[1];
  const std::string imports = argv[2];
  userreadingfile::Contents three;
  // Record r takes value indexes 2r and 2r + 1, so the three records together use 0 to 5, one for
  // each of the six counters set below. The second readings differ through 3 + r, while {1, 2} is
  // repeated in every record.
  for (int32_t r = 0; r < 3; ++r) {
    three.records.push_back(
        {.codeLengths = {1, 1},
         .dictionaryId = 67,
         .readings = {{1, 2}, {3 + r, 4}},
         .valueIndexes = {static_cast<uint32_t>(2 * r), static_cast<uint32_t>(2 * r + 1)}});
  }
  three.counters = {1, 2, 3, 4, 5, 0xFFFF};
  userreadingfile::Contents versionOne = three;
  versionOne.version = 1;
  const std::u16string marker = u"QVRExportFile";
  // The trailer is the marker spelled backwards, so a change to one needs the same change to the
  // other.
  const std::u16string trailer = u"eliFtropxERVQ";
  // The chain stops at the first write that fails, so the seeds after it are not written and the
  // exit code is 1.
  const bool written =
      writeFileAside(readings + "/three-records", userreadingfile::image(three)) &&
      writeFileAside(readings + "/version-1", userreadingfile::image(versionOne)) &&
      writeFileAside(readings + "/empty", userreadingfile::image({})) &&
      writeFileAside(imports + "/words",
                     utf16(marker + u"\nplain\nNASA\niPhone\n\uD55C\uAE00\n" + trailer + u"\n")) &&
      writeFileAside(imports + "/marker-only", utf16(marker + u"\n")) &&
      writeFileAside(imports + "/no-trailer", utf16(marker + u"\nword\n"));
  return written ? 0 : 1;
}
