// Unicode tables for tests of the system layer: a ZOMUnicodeData record over tables held in
// vectors, installed in the current system context while it lives, and the path of the data file
// that the build generates.
#ifndef TESTS_SUPPORT_ZOMUNICODETABLES_H
#define TESTS_SUPPORT_ZOMUNICODETABLES_H

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "zomsysmem/zomsystemcontext.h"
#include "zomsystem/zomstrings.h"
#include "zomsystem/zomunicodebinarydata.h"
#include "zomunicodemanager/zomunicodedata.h"

namespace zomtest {

using UnicodeTableUnits = std::array<std::vector<uint16_t>, kZOMUnicodeTableCount>;

// Every table with one entry of U+FFFF units, which no test looks up; tests replace the tables
// they are about.
inline UnicodeTableUnits placeholderUnicodeTables() {
  UnicodeTableUnits tables;
  for (uint32_t id = 0; id < kZOMUnicodeTableCount; ++id) {
    tables[id].assign(ZOMUnicode_UnitsPerEntry(id), 0xFFFF);
  }
  return tables;
}

class InstalledUnicodeTables {
 public:
  InstalledUnicodeTables(ZOMSystemContext* context, UnicodeTableUnits tables)
      : context_(context), tables_(std::move(tables)), previous_(context->unicodeData) {
    for (uint32_t id = 0; id < kZOMUnicodeTableCount; ++id) {
      const uint64_t count = tables_[id].size() / ZOMUnicode_UnitsPerEntry(id);
      record_.tables[id] = count != 0 ? tables_[id].data() : nullptr;
      record_.lastIndex[id] = count != 0 ? count - 1 : 0;
    }
    context_->unicodeData = &record_;
  }
  ~InstalledUnicodeTables() { context_->unicodeData = previous_; }
  InstalledUnicodeTables(const InstalledUnicodeTables&) = delete;
  InstalledUnicodeTables& operator=(const InstalledUnicodeTables&) = delete;

 private:
  ZOMSystemContext* context_;
  UnicodeTableUnits tables_;
  ZOMUnicodeData record_{};
  ZOMUnicodeData* previous_;
};

#ifdef IME_UNICODE_DATA_FILE
// The data file the build writes (tools/unicode_data_writer); a test that links the CMake target
// unicode_data_file has it written before the test is built.
inline std::string generatedUnicodeDataFile() { return IME_UNICODE_DATA_FILE; }

// The generated data file's tables, loaded into the current system context while it lives.
class LoadedUnicodeData {
 public:
  LoadedUnicodeData() {
    ZOMSystemContext* context = ZOMSystem_GetContext();
    const std::string folder =
        std::filesystem::path(generatedUnicodeDataFile()).parent_path().string();
    ZOMStrings_Copy8(context->workingDirectory, kZOMSystemPathCapacity, folder.c_str());
    loadStatus_ = ZOMUnicodeData_Load(&data_, nullptr);
    context->unicodeData = &data_;
  }
  ~LoadedUnicodeData() {
    ZOMSystem_GetContext()->unicodeData = nullptr;
    ZOMUnicodeData_Free(&data_, nullptr);
  }
  LoadedUnicodeData(const LoadedUnicodeData&) = delete;
  LoadedUnicodeData& operator=(const LoadedUnicodeData&) = delete;

  ZOMStatus loadStatus() const { return loadStatus_; }

 private:
  ZOMUnicodeData data_{};
  ZOMStatus loadStatus_;
};
#endif

}  // namespace zomtest

#endif  // TESTS_SUPPORT_ZOMUNICODETABLES_H
