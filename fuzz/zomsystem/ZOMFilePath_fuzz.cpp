// Feeds arbitrary path texts to the path builder: appends them into a small path object and
// splits the result with buffers of every size up to the path's length + 1. Checks that nothing
// is written beyond the size the caller gave, that a failure leaves the path as it was, and that
// the parts are where they belong (the directory a prefix, the name and extension suffixes).
// Byte 0 chooses the capacity and the separator flag; the rest is split into texts at 0 bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "zomsystem/zomfilepath.h"

namespace {

using Getter = ZOMStatus (*)(const ZOMFilePath*, char*, uint64_t*);

constexpr char kGuard = '\x5A';

// Runs a getter with every buffer size; returns the part from the largest size.
std::string split(const ZOMFilePath* path, Getter getter) {
  const std::string text = ZOMFilePath_GetText(path);
  std::string part;
  for (uint64_t size = 0; size <= text.size() + 1; ++size) {
    std::vector<char> buffer(size + 8, kGuard);
    uint64_t inOut = size;
    const ZOMStatus status = getter(path, buffer.data(), &inOut);
    for (size_t i = size; i < buffer.size(); ++i) CHECK(buffer[i] == kGuard);
    CHECK(ZOMFilePath_GetText(path) == text);
    if (size <= text.size()) {
      CHECK(status == 0xC00E0011u && inOut == text.size() + 1);
    } else if (status == ZOM_SUCCESS) {
      CHECK(inOut < size && std::strlen(buffer.data()) == inOut);
      part.assign(buffer.data(), inOut);
    } else {
      CHECK(status == 0xC00E0002u && inOut == 0);
    }
  }
  return part;
}

void checkParts(const ZOMFilePath* path) {
  const std::string text = ZOMFilePath_GetText(path);
  const std::string directory = split(path, ZOMFilePath_GetDirectory);
  CHECK(text.compare(0, directory.size(), directory) == 0);
  const std::string name = split(path, ZOMFilePath_GetName);
  CHECK(name.size() <= text.size() &&
        text.compare(text.size() - name.size(), name.size(), name) == 0);
  const std::string extension = split(path, ZOMFilePath_GetExtension);
  CHECK(extension.empty() || extension[0] == '.');
  CHECK(text.compare(text.size() - extension.size(), extension.size(), extension) == 0);
  const std::string base = split(path, ZOMFilePath_GetBaseName);
  CHECK(name.compare(0, base.size(), base) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint64_t capacity = 1 + (data[0] & 0x3F);
  const uint32_t separator = (data[0] & 0x40) != 0 ? 1 : 0;
  ZOMFilePath* path = nullptr;
  CHECK(ZOMFilePath_Create(&path, nullptr, capacity) == ZOM_SUCCESS);
  std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  size_t start = 0;
  while (start <= rest.size()) {
    const size_t end = std::min(rest.find('\0', start), rest.size());
    const std::string piece = rest.substr(start, end - start);
    const std::string before = ZOMFilePath_GetText(path);
    const ZOMStatus status = ZOMFilePath_Append(path, piece.c_str(), separator);
    const std::string after = ZOMFilePath_GetText(path);
    CHECK(after.size() <= capacity);
    if (status != ZOM_SUCCESS) CHECK(after == before);
    checkParts(path);
    start = end + 1;
  }
  uint64_t length = 0;
  CHECK(ZOMFilePath_GetLength(path, &length) == ZOM_SUCCESS);
  CHECK(length == std::strlen(ZOMFilePath_GetText(path)));
  const std::string before = ZOMFilePath_GetText(path);
  if (ZOMFilePath_RemoveName(path) == ZOM_SUCCESS) {
    CHECK(before.compare(0, std::strlen(ZOMFilePath_GetText(path)), ZOMFilePath_GetText(path)) ==
          0);
  } else {
    CHECK(before == ZOMFilePath_GetText(path));
  }
  ZOMFilePath_Destroy(&path);
  return 0;
}
