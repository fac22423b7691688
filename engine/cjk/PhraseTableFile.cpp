#include "PhraseTableFile.h"

#include <sys/stat.h>

#include <cstdio>

#include "ZOMPal.h"
#include "zomsystem/zomfilereplace.h"

namespace phrasefile {

EngineResult checkSectionEnds(const uint32_t* ends, uint16_t count, size_t headerBytes,
                              size_t fileSize) {
  size_t previous = headerBytes;
  for (uint16_t i = 0; i < count; ++i) {
    if (ends[i] < previous || ends[i] > fileSize) return kResultBadFileHeader;
    previous = ends[i];
  }
  return kResultSuccess;
}

EngineResult loadKeyTries(const char* basePath, uint16_t count, SuccinctTrie* tries) {
  for (uint16_t n = 1; n <= count; ++n) {
    char name[kZOMPalPathCapacity];
    const int written = std::snprintf(name, sizeof name, "%s%u.dic", basePath, unsigned{n});
    struct stat info {};
    if (written < 0 || static_cast<size_t>(written) >= sizeof name || basePath[0] == 0 ||
        ::stat(name, &info) != 0) {
      return kResultKeyTrieMissing;
    }
    FILE* probe = std::fopen(name, "rb");
    if (probe == nullptr) return kResultFileOpenFailed;
    std::fclose(probe);
    if (info.st_size == 0) return kResultKeyTrieEmpty;
    const EngineResult result = tries[n - 1].load(name, 1);
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}

EngineResult rewriteFileRange(const char* path, size_t offset, const ByteArray& bytes,
                              size_t expectedEnd) {
  if (path == nullptr || path[0] == 0) return kResultFileOpenFailed;
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return kResultFileOpenFailed;
  std::vector<uint8_t> image;
  uint8_t chunk[65536];
  size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    image.insert(image.end(), chunk, chunk + n);
  }
  const bool readFailed = std::ferror(file) != 0;
  std::fclose(file);
  if (readFailed) return kResultFileOpenFailed;
  const size_t end = offset + bytes.length();
  if (end != expectedEnd || end > image.size()) return kResultFileOpenFailed;
  if (bytes.length() > 0) std::memcpy(image.data() + offset, bytes.data(), bytes.length());
  return ZOMReplaceFileBytes(path, image.data(), image.size()).ok() ? kResultSuccess : kResultFalse;
}

}  // namespace phrasefile
