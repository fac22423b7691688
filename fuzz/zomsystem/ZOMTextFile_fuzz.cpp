// Reads arbitrary bytes as a text file: through detection and the requested encoding, line by line
// as UTF-16 and as bytes, directly and buffered. Both storages must agree on every line and
// status, every line must fit its buffer and be terminated, no line may hold a line end, and each
// read must make progress.
//
// Input: byte 0 chooses the requested encoding, byte 1 the capacity of the line buffers; the rest
// is the file.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "zomsystem/zomtextfile.h"

namespace {

constexpr ZOMTextEncoding kEncodings[] = {kZOMTextEncodingDetect,  kZOMTextEncoding8Bit,
                                          kZOMTextEncodingUtf8,    kZOMTextEncodingUtf16BE,
                                          kZOMTextEncodingUtf16LE, kZOMTextEncodingUtf32BE,
                                          kZOMTextEncodingUtf32LE};

// One file for the whole run, removed at exit.
const std::string& scratchPath() {
  static const std::string path = [] {
    const char* base = getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/zomtextfile_fuzz.XXXXXX";
    const int fd = mkstemp(pattern.data());
    CHECK(fd >= 0);
    close(fd);
    return pattern;
  }();
  static const bool removal = [] {
    atexit([] { unlink(scratchPath().c_str()); });
    return true;
  }();
  (void)removal;
  return path;
}

struct Reading {
  ZOMTextEncoding encoding = 0;
  uint64_t dataStart = 0;
  std::vector<ZOMStatus> statuses;
  std::vector<std::u16string> lines;
  std::vector<std::string> byteLines;
  bool operator==(const Reading&) const = default;
};

void checkLine16(const char16_t* buffer, uint64_t count, uint64_t capacity) {
  CHECK(count < capacity);
  CHECK(buffer[count] == 0);
  for (uint64_t i = 0; i < count; ++i) CHECK(buffer[i] != u'\n' && buffer[i] != u'\r');
}

Reading readAll(ZOMTextEncoding encoding, uint32_t storage, uint64_t capacity, size_t size) {
  Reading reading;
  ZOMTextFile* file = nullptr;
  CHECK(ZOMTextFile_Create(&file, nullptr) == ZOM_SUCCESS);
  CHECK(ZOMTextFile_Open(file, scratchPath().c_str(), kZOMTextAccessRead | storage | encoding) ==
        ZOM_SUCCESS);
  reading.encoding = file->encoding;
  reading.dataStart = file->dataStart;
  CHECK(file->dataStart <= size);
  CHECK(reading.encoding != kZOMTextEncodingDetect);

  // Every read consumes at least one byte until the end, so the reads are bounded by the size.
  std::vector<char16_t> units(capacity + 1, u'#');
  size_t reads = 0;
  for (;; ++reads) {
    CHECK(reads <= size + 1);
    uint64_t count = 0;
    const ZOMStatus status = ZOMTextFile_ReadLine16(file, units.data(), capacity, &count);
    CHECK(units[capacity] == u'#');
    checkLine16(units.data(), count, capacity);
    reading.statuses.push_back(status);
    if (status == 0xC0180020) {
      CHECK(count == 0);
      break;
    }
    reading.lines.emplace_back(units.data(), count);
  }

  CHECK(ZOMTextFile_Seek(file, kZOMSeekBegin, 0) == ZOM_SUCCESS);
  uint64_t position = 0;
  CHECK(ZOMTextFile_GetPosition(file, &position) == ZOM_SUCCESS);
  CHECK(position == reading.dataStart);
  std::vector<char> bytes(capacity + 1, '#');
  uint64_t total = 0;
  for (reads = 0;; ++reads) {
    CHECK(reads <= size + 1);
    uint64_t count = 0;
    const ZOMStatus status =
        ZOMTextFile_ReadLineWithEnd8(file, bytes.data(), capacity, capacity - 1, &count);
    CHECK(bytes[capacity] == '#');
    if (status != ZOM_SUCCESS) {
      CHECK(status == 0xC0180020 && count == 0);
      break;
    }
    CHECK(count >= 1 && count < capacity && bytes[count] == '\0');
    for (uint64_t i = 0; i + 1 < count; ++i) CHECK(bytes[i] != '\n' && bytes[i] != '\r');
    total += count;
    reading.byteLines.emplace_back(bytes.data(), count);
  }
  CHECK(total <= size - reading.dataStart);
  CHECK(ZOMTextFile_Close(file, kZOMTextCloseKeep) == ZOM_SUCCESS);
  CHECK(ZOMTextFile_Destroy(&file) == ZOM_SUCCESS);
  return reading;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const ZOMTextEncoding encoding = kEncodings[data[0] % 7];
  const uint64_t capacity = 3 + data[1] % 62;
  FILE* out = std::fopen(scratchPath().c_str(), "wb");
  CHECK(out != nullptr);
  CHECK(std::fwrite(data + 2, 1, size - 2, out) == size - 2);
  CHECK(std::fclose(out) == 0);

  const Reading direct = readAll(encoding, 0, capacity, size - 2);
  const Reading buffered = readAll(encoding, kZOMTextBuffered, capacity, size - 2);
  CHECK(direct == buffered);
  return 0;
}
