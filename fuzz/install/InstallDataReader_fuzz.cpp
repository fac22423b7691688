// Feeds arbitrary bytes as an install-data file. Whatever the reader makes of them, it answers
// with a result, and every name it put into the record is a plain file name.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/install/InstallDataRecord.h"
#include "zomsysmem/zomsystemcontext.h"

namespace {

// Writes each input to a temporary file, lets a new InstallDataRecord read it, and aborts on an
// unexpected result or a name that is not plain. This object holds what all runs share: the file
// path and the attached system context, set up before the first read and released at exit.
struct FuzzFile {
  FuzzFile() {
    // The process id keeps fuzzers running side by side from overwriting each other's input.
    path = (std::filesystem::temp_directory_path() /
            ("install_data_fuzz." + std::to_string(getpid()) + ".vqb"))
               .string();
    context.swapFlag = 1;
    ZOMSystem_Attach(&context);
  }
  ~FuzzFile() {
    ZOMSystem_Detach();
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }

  std::string path;
  ZOMSystemContext context{};
};

// Built on the first call and destroyed at normal exit; an abort skips the destructor, so the
// failing input stays on disk.
const std::string& filePath() {
  static FuzzFile file;
  return file.path;
}

bool allPlain(const InstallDataRecord& record) {
  for (const char* name :
       {record.langDllFile(), record.localesFile(), record.autoTextFile(), record.mcpFile(),
        record.imvFile(), record.engChSubDictFile(), record.engChContextFile(),
        record.stringMapFile(), record.keyboardFile()}) {
    if (name != nullptr && !isPlainFileName(name)) return false;
  }
  InstallDataRecord::FileList names;
  record.getHelpFiles(&names);
  record.getBmpFiles(&names);
  record.getKeymapFiles(&names);
  record.getKeyboardSymbolFiles(&names);
  for (const char* name : names) {
    if (!isPlainFileName(name)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = filePath();
  // The temporary stream closes at the end of this statement, so the bytes are flushed before
  // readFile opens the file. Truncation drops the tail of a longer earlier input.
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  std::unique_ptr<InstallDataRecord> record(InstallDataRecord::create());
  if (record == nullptr) std::abort();
  const EngineResult result = record->readFile(path.c_str());
  if (result != kResultSuccess && result != kResultBadArgument && result != kResultBadData &&
      result != kResultOutOfMemory) {
    std::abort();
  }
  // Runs after refused reads too, since names may already be in the record when reading stops.
  if (!allPlain(*record)) std::abort();
  return 0;
}
