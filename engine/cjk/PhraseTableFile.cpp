/*
 * Checks, maps and rewrites phrase table files and converts trie keys between UTF-16 and UTF-8.
 * The functions share no state: each takes its buffers from the caller and answers with a result
 * code, a bool or a cleared buffer. Lengths are tested before anything is copied, so an overlong
 * path or text is refused whole.
 */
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
    // Equal ends pass, so a section may be empty: with a 100-byte header and a 200-byte file, 100,
    // 180, 180 is accepted and 180, 150 is refused.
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
    // The sign is tested before the cast, which would turn a negative result into a huge size. An
    // empty base path would otherwise look for "1.dic" in the working directory.
    if (written < 0 || static_cast<size_t>(written) >= sizeof name || basePath[0] == 0 ||
        ::stat(name, &info) != 0) {
      return kResultKeyTrieMissing;
    }
    FILE* probe = std::fopen(name, "rb");
    if (probe == nullptr) return kResultFileOpenFailed;
    std::fclose(probe);
    if (info.st_size == 0) return kResultKeyTrieEmpty;
    // Slot n - 1 holds trie n, so the array needs `count` elements. On a failure the tries mapped
    // in earlier rounds stay as they are.
    const EngineResult result = tries[n - 1].mapFile(name, 1);
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}

void joinPath(char (&path)[kZOMPalPathCapacity], std::initializer_list<const char*> parts) {
  std::memset(path, 0, sizeof path);
  size_t used = 0;
  for (const char* part : parts) {
    const size_t n = std::strlen(part);
    // Reaching the capacity exactly is refused too, because the last byte must stay zero as the
    // terminator.
    if (used + n >= sizeof path) {
      std::memset(path, 0, sizeof path);
      return;
    }
    std::memcpy(path + used, part, n);
    used += n;
  }
}

bool copyFolder(const NarrowString& folder, char (&out)[kZOMPalPathCapacity]) {
  const char* text = folder.cStr() != nullptr ? folder.cStr() : "";
  const size_t n = std::strlen(text);
  std::memset(out, 0, sizeof out);
  if (n >= sizeof out) return false;
  std::memcpy(out, text, n);
  return true;
}

bool textToKeyBytes(const char16_t* text, uint64_t length, char* bytes, uint64_t* count) {
  *count = 0;
  if (text == nullptr || length == 0 || length > kPhraseTextCapacity) return false;
  uint32_t written = 0;
  if (ZOMPal_Utf16ToUtf8(text, static_cast<uint32_t>(length), bytes,
                         static_cast<uint32_t>(kQueryByteCapacity), &written) != kResultSuccess) {
    return false;
  }
  *count = written;
  return true;
}

bool keyBytesToText(const char* bytes, uint64_t count, char16_t* text, uint64_t capacity,
                    uint64_t* units) {
  *units = 0;
  if (text == nullptr || capacity == 0) return false;
  uint32_t written = 0;
  // One unit is held back for the NUL written below; capacity 0 was refused above because the
  // subtraction would wrap.
  if (ZOMPal_Utf8ToUtf16(bytes, static_cast<uint32_t>(count), text,
                         static_cast<uint32_t>(capacity - 1), &written) != kResultSuccess) {
    return false;
  }
  text[written] = 0;
  *units = written;
  return true;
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
  // fread returns 0 both at the end of the file and on an error, so the stream is asked before it
  // is closed; a partial image must never replace the file.
  const bool readFailed = std::ferror(file) != 0;
  std::fclose(file);
  if (readFailed) return kResultFileOpenFailed;
  const size_t end = offset + bytes.length();
  if (end != expectedEnd || end > image.size()) return kResultFileOpenFailed;
  if (bytes.length() > 0) std::memcpy(image.data() + offset, bytes.data(), bytes.length());
  return ZOMReplaceFileBytes(path, image.data(), image.size()).ok() ? kResultSuccess : kResultFalse;
}

}  // namespace phrasefile
