// Arbitrary bytes opened as a scrambled data file: the first byte picks the scheme (its low two
// bits; 2 and 3 are schemes that do nothing), the rest is the file. Reading, extraction and a
// flush must stay inside the image, and opening for update then closing without a change must
// write back exactly the bytes that were there.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ScramblingFileAdapter.h"

namespace {

// One folder for the whole run, removed at exit.
class RunFolder {
 public:
  RunFolder() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/scrambledXXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~RunFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

const std::string& folder() {
  static const RunFolder run;
  return run.path();
}

void store(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) std::abort();
}

std::string load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void readAround(ScramblingFileAdapter& adapter, ZOMPalFile* file, const std::string& part) {
  uint32_t size = 0;
  ZOMPal_GetFileSize(adapter.context(), file, &size);
  uint8_t bytes[16];
  while (ZOMPal_Read(adapter.context(), file, sizeof bytes, bytes) == 1) {
  }
  const uint8_t* pointer = nullptr;
  if (ZOMPal_GetDataAt(adapter.context(), file, size / 2, size - size / 2, &pointer) == 1 &&
      size > 0 && pointer == nullptr) {
    std::abort();
  }
  adapter.extractToFile(file, part.c_str(), size / 3, size / 3, 7);
  if (load(part).size() != size / 3) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int32_t scheme = data[0] & 3;
  const std::string path = folder() + "/data.vqd";
  const std::string part = folder() + "/part.bin";
  store(path, data + 1, size - 1);
  const std::string stored = load(path);

  ScramblingFileAdapter adapter;
  ZOMPalFile* file = adapter.openForReading(path.c_str(), scheme);
  if (file == nullptr) std::abort();
  readAround(adapter, file, part);
  ZOMPal_CloseFileNoCommit(adapter.context(), file);

  file = adapter.openForUpdate(path.c_str(), scheme);
  if (file == nullptr) std::abort();
  if (file->buffer != nullptr && adapter.flushFile(file, scheme) != 1) std::abort();
  const EngineResult closed = adapter.closeFileWithScheme(file, scheme);
  if (closed != (stored.empty() ? 15 : 1)) std::abort();
  if (load(path) != stored) std::abort();
  return 0;
}
