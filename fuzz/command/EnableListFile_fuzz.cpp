// Feeds arbitrary bytes to the "cmplst.dat" reader. Whatever it accepts must be written and read
// back to the same records.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/command/components/DictionaryEnableListComponent.h"

namespace {

// The process id in the name keeps fuzz processes that run side by side from overwriting each
// other's files.
std::string tempPath(const char* name) {
  const char* folder = std::getenv("TMPDIR");
  return std::string(folder != nullptr ? folder : "/tmp") + "/" + name + "." +
         std::to_string(getpid());
}

bool writeBytes(const std::string& path, const uint8_t* data, size_t size) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  // An empty input skips the write, as its data pointer may be null, but still leaves an empty
  // file to load.
  const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
  // Closing comes first in the condition so that the file is closed even after a short write. A
  // failed close counts as failure because buffered bytes may be lost then.
  return std::fclose(file) == 0 && written;
}

// Compares by position, so the same records in another order count as different. The count check
// keeps the index valid for both tables, and comparing field by field leaves out any padding.
bool sameRecords(DataRecordTable& a, DataRecordTable& b) {
  if (a.count() != b.count()) return false;
  for (uint64_t i = 0; i < a.count(); ++i) {
    const DataRecord& x = a[i];
    const DataRecord& y = b[i];
    if (x.id != y.id || x.kind != y.kind || x.key != y.key || x.version != y.version ||
        x.available != y.available || x.enabled != y.enabled)
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input = tempPath("cmplst_input");
  const std::string output = tempPath("cmplst_output");
  if (!writeBytes(input, data, size)) std::abort();
  DictionaryEnableListComponent first;
  const CommandStatus status = first.loadFile(input.c_str());
  // Removed before the status is looked at, so a refused input leaves no file behind either.
  std::remove(input.c_str());
  if (status != kCommandSuccess) {
    // A refused file must not leave records behind in the table.
    if (!first.recordTable().empty()) std::abort();
    return 0;
  }
  if (first.save(output.c_str()) != kCommandSuccess) std::abort();
  // A fresh component, so the records compared can only come from the saved file.
  DictionaryEnableListComponent second;
  const CommandStatus again = second.loadFile(output.c_str());
  std::remove(output.c_str());
  if (again != kCommandSuccess || !sameRecords(first.recordTable(), second.recordTable()))
    std::abort();
  return 0;
}
