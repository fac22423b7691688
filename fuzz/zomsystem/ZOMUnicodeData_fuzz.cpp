// Arbitrary bytes as the payload of "ZOMUnicodeData.bin" behind a valid header, so that every
// input gets past the checksums to the table reader. A refused file must leave no table; a
// loaded one must answer every search of the Unicode module without reading outside a table.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "UnicodeDataFile.h"
#include "zomsysmem/zomsystemcontext.h"
#include "zomsystem/zomstrings.h"
#include "zomsystem/zomunicodebinarydata.h"
#include "zomunicodemanager/zomunicode.h"

namespace {

// A context whose working directory holds the file under test, made once per process.
struct Setup {
  ZOMSystemContext context{};
  std::string file;

  Setup() {
    std::string directory = "/tmp/zomunicodedata_fuzz.XXXXXX";
    CHECK(mkdtemp(directory.data()) != nullptr);
    file = directory + "/" + ZOM_UNICODE_DATA_FILE_NAME;
    context.swapFlag = 1;
    CHECK(ZOMStrings_Copy8(context.workingDirectory, sizeof context.workingDirectory,
                           directory.c_str()) == ZOM_SUCCESS);
    CHECK(ZOMSystem_Attach(&context) == ZOM_SUCCESS);
  }
  ~Setup() {
    ZOMSystem_Detach();
    std::remove(file.c_str());
    rmdir(context.workingDirectory);
  }
};

bool noTables(const ZOMUnicodeData& data) {
  for (uint32_t id = 0; id < kZOMUnicodeTableCount; ++id) {
    if (data.tables[id] != nullptr) return false;
  }
  return true;
}

// Every operation on units the input chooses, and on the edges of the unit range.
void exercise(const uint8_t* data, size_t size) {
  std::vector<char16_t> text = {0x0000, 0x0001, 0x0041, 0x00DF, 0x03A3, 0x7FFF, 0xFFFE, 0xFFFF};
  for (size_t i = 0; i + 1 < size && text.size() < 64; i += 2) {
    text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  }
  for (char16_t unit : text) {
    for (int32_t language : {0, 2, 3}) {
      char16_t units[2];
      uint64_t count = 0;
      CHECK(ZOMUnicode_ToUpperChar(unit, units, &count, language) == ZOM_SUCCESS);
      CHECK(count == 1 || count == 2);
      CHECK(ZOMUnicode_ToTitleChar(unit, units, &count, language) == ZOM_SUCCESS);
      CHECK(count == 1 || count == 2);
      ZOMUnicode_ToLowerChar(unit, language);
    }
    ZOMUnicode_GetPairedChar(unit);
    ZOMUnicode_GetCharClass(unit);
    ZOMUnicode_IsUpper(unit);
    ZOMUnicode_IsLower(unit);
    ZOMUnicode_IsTitle(unit);
    ZOMUnicode_InTable12(unit);
  }
  for (char16_t& unit : text) unit = unit == 0 ? 0x03C3 : unit;
  text.push_back(0);
  const uint64_t length = text.size() - 1;
  std::vector<char16_t> buffer(2 * length + 1);
  uint64_t upperLength = 0;
  CHECK(ZOMUnicode_UpperLength16(text.data(), &upperLength, 3) == ZOM_SUCCESS);
  CHECK(ZOMUnicode_ToUpper16(text.data(), length, buffer.data(), buffer.size(), 3) == ZOM_SUCCESS);
  CHECK(buffer[upperLength] == 0);
  CHECK(ZOMUnicode_ToLower16(text.data(), length, buffer.data(), buffer.size(), 3) == ZOM_SUCCESS);
  int32_t difference = 0;
  CHECK(ZOMUnicode_CompareNoCase16(text.data(), buffer.data(), 3, &difference) == ZOM_SUCCESS);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  std::vector<uint8_t> image;
  CHECK(unicodedata::makeDataFileImage(std::vector<uint8_t>(data, data + size), &image) ==
        ZOM_SUCCESS);
  FILE* file = std::fopen(setup.file.c_str(), "wb");
  CHECK(file != nullptr);
  CHECK(std::fwrite(image.data(), 1, image.size(), file) == image.size());
  CHECK(std::fclose(file) == 0);

  ZOMUnicodeData tables{};
  const ZOMStatus status = ZOMUnicodeData_Load(&tables, nullptr);
  if (ZOM_STATUS_FAILED(status)) {
    CHECK(noTables(tables));
    return 0;
  }
  for (uint32_t id = 0; id < kZOMUnicodeTableCount; ++id) {
    CHECK(ZOMUnicode_IsTableOrdered(id, tables.tables[id], tables.lastIndex[id] + 1) == 1);
  }
  setup.context.unicodeData = &tables;
  exercise(data, size);
  setup.context.unicodeData = nullptr;
  CHECK(ZOMUnicodeData_Free(&tables, nullptr) == ZOM_SUCCESS);
  CHECK(noTables(tables));
  return 0;
}
