/*
 * Turns the bytes of a file into UTF-16 text in three steps: the whole file is read into memory,
 * encodingOf picks an encoding from a sample at its start, and the matching decoder fills a zeroed
 * buffer that the caller then owns. The detectors run from strict to loose, a byte-order mark
 * first and the statistical UTF-16 guess last. Line splitting is separate and keeps no state but
 * the caller's cursor, so one template serves both unit widths.
 */
#include "TextFileReader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "zomsysmem/zomsystemcontext.h"
#include "zomsystem/zombinaryfile.h"

namespace {

constexpr char16_t kReplacement = 0xFFFD;
// Read without taking a lock: the file may be open elsewhere.
constexpr uint32_t kOpenFlags = kZOMBinaryFileRead | kZOMBinaryFileLockNone;  // 97
constexpr size_t kHistogramWindow = 510;

bool isContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// Bytes of the sequence led by lead (2 to 4), or 0 when lead leads none.
size_t sequenceLength(uint8_t lead) {
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  // F5 to FF are refused because their sequences would lie beyond U+10FFFF.
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Reads the whole file into a new byte buffer; false when it cannot.
bool readBytes(const char* path, uint8_t** bytes, size_t* size) {
  ZOMBinaryFile* file = nullptr;
  if (ZOM_STATUS_FAILED(
          ZOMBinaryFile_CreateAndOpen(&file, ZOMSystem_GetAllocator(), path, kOpenFlags))) {
    ZOMBinaryFile_Destroy(&file);
    return false;
  }
  uint64_t length = 0;
  // The bound leaves room for the size + 1 two-byte units that decodeText allocates, and for the
  // narrowing to size_t.
  bool ok = !ZOM_STATUS_FAILED(ZOMBinaryFile_GetSize(file, &length)) && length < SIZE_MAX / 4;
  *bytes = nullptr;
  *size = static_cast<size_t>(length);
  if (ok && length > 0) {
    *bytes = static_cast<uint8_t*>(std::malloc(length));
    uint64_t count = 0;
    // A short read counts as a failure, so a partly filled buffer is never decoded.
    ok = *bytes != nullptr &&
         !ZOM_STATUS_FAILED(ZOMBinaryFile_Read(file, *bytes, length, &count)) && count == length;
  }
  ZOMBinaryFile_Destroy(&file);
  if (!ok) {
    std::free(*bytes);
    *bytes = nullptr;
  }
  return ok;
}

// Decides the encoding of the bytes; *skip receives the length of a byte-order mark.
int encodingOf(const uint8_t* bytes, size_t size, size_t* skip) {
  const size_t sample = std::min(size, TextFileReader::kDetectionWindow);
  int kind = kTextEncodingBytes;
  *skip = 0;
  if (detectByteOrderMark(bytes, sample, &kind)) {
    *skip = kind == kTextEncodingUtf8 ? 3 : 2;
    return kind;
  }
  // Pure ASCII is refused here for want of a multi-byte sequence; if it ends as plain bytes,
  // widening gives the same units.
  if (looksLikeUtf8(bytes, sample)) return kTextEncodingUtf8;
  bool bigEndian = false;
  // The whole size is tested because the sample hides an odd one: a file of 1001 bytes still has
  // an even sample of 512.
  if (size % 2 == 0 && guessUtf16(bytes, sample, &bigEndian)) {
    return bigEndian ? kTextEncodingUtf16BE : kTextEncodingUtf16;
  }
  return kTextEncodingBytes;
}

template <typename Unit>
EngineResult takeLine(const Unit** cursor, size_t capacity, Unit* dst, const Unit* end) {
  if (cursor == nullptr || *cursor == nullptr || dst == nullptr || capacity == 0) return 0;
  const Unit* p = *cursor;
  // The end pointer is compared first, so the unit at end is not read and needs no NUL.
  auto atEnd = [&](const Unit* q) { return (end != nullptr && q >= end) || *q == 0; };
  if (atEnd(p)) return 0;
  size_t copied = 0;
  while (copied < capacity - 1 && !atEnd(p) && *p != '\n' && *p != '\r') dst[copied++] = *p++;
  dst[copied] = 0;
  // The line end is taken in the same call even when the line just filled dst. With capacity 4,
  // "abcdef\n" gives "abc" and then "def", with no empty line after them.
  if (!atEnd(p) && *p == '\r') {
    ++p;
    if (!atEnd(p) && *p == '\n') ++p;
  } else if (!atEnd(p) && *p == '\n') {
    ++p;
  }
  *cursor = p;
  return kResultSuccess;
}

}  // namespace

bool detectByteOrderMark(const uint8_t* bytes, size_t length, int* kind) {
  int found = kTextEncodingBytes;
  if (bytes != nullptr) {
    if (length > 2 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
      found = kTextEncodingUtf8;
    } else if (length > 1 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
      found = kTextEncodingUtf16;
    } else if (length >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
      found = kTextEncodingUtf16BE;
    }
  }
  if (kind != nullptr) *kind = found;
  return found != kTextEncodingBytes;
}

bool looksLikeUtf8(const uint8_t* bytes, size_t length) {
  if (bytes == nullptr || length < 2) return false;
  size_t ascii = 0;
  size_t multi = 0;
  for (size_t i = 0; i < length;) {
    const uint8_t byte = bytes[i];
    if (byte < 0x80) {
      ++ascii;
      ++i;
      continue;
    }
    const size_t sequence = sequenceLength(byte);
    if (sequence == 0) {
      ++i;  // a stray continuation byte or an impossible lead counts nothing
      continue;
    }
    // The lead counts; then each trailing byte while they are continuation bytes. The first
    // byte that is not one ends the sequence and counts nothing.
    ++multi;
    size_t j = 1;
    while (j < sequence && i + j < length && isContinuation(bytes[i + j])) {
      ++multi;
      ++j;
    }
    // After a broken sequence the offending byte is stepped over uncounted, which leaves the sum
    // below length and makes the final test fail. A sequence cut by the end of the sample loses
    // nothing.
    i += std::min(sequence, j + 1);
  }
  return multi > 0 && ascii + multi == length;
}

bool guessUtf16(const uint8_t* bytes, size_t length, bool* bigEndian) {
  if (bytes == nullptr || length < 2 || length % 2 != 0) return false;
  size_t zerosEven = 0;
  size_t zerosOdd = 0;
  long long difference = 0;
  for (size_t i = 0; i < length; i += 2) {
    zerosEven += bytes[i] == 0;
    zerosOdd += bytes[i + 1] == 0;
    difference += static_cast<long long>(bytes[i]) - bytes[i + 1];
  }
  bool big = false;
  // ASCII text in UTF-16 has one zero in every two bytes, 50 percent, well over 39. The zeros are
  // the high bytes, so more of them at even offsets means big-endian; a tie means little-endian.
  if ((zerosEven + zerosOdd) * 100 / length > 39) {
    big = zerosOdd < zerosEven;
  } else {
    // With few zeros, high and low bytes must differ on average by more than 20. Low bytes around
    // 60 beside a high byte of 4 give a mean of 56 and pass.
    const long long mean = difference / static_cast<long long>(length / 2);
    if (mean <= 20 && mean >= -20) return false;
    const size_t window = std::min(length, kHistogramWindow);
    size_t even[256] = {};
    size_t odd[256] = {};
    for (size_t i = 0; i + 1 < window; i += 2) {
      ++even[bytes[i]];
      ++odd[bytes[i + 1]];
    }
    size_t best = 0;
    bool fromEven = false;
    // Text in one script repeats its high byte, so the most frequent value marks the high side.
    // Zero is left out, having been weighed by the first test.
    for (int value = 1; value < 256; ++value) {
      if (even[value] > best) {
        best = even[value];
        fromEven = true;
      }
      if (odd[value] > best) {
        best = odd[value];
        fromEven = false;
      }
    }
    // The value must fill over 60 percent of the pairs in the window: of 255 pairs, 153 give 60
    // and fail, 160 give 62 and pass.
    if (best * 100 / (window / 2) <= 60) return false;
    big = fromEven;
  }
  if (bigEndian != nullptr) *bigEndian = big;
  return true;
}

bool looksLikeUtf16(const uint8_t* bytes, size_t length) {
  return guessUtf16(bytes, length, nullptr);
}

size_t widenBytes(const uint8_t* bytes, size_t length, char16_t* out) {
  for (size_t i = 0; i < length; ++i) out[i] = bytes[i];
  return length;
}

size_t decodeUtf8Simple(const uint8_t* bytes, size_t length, char16_t* out) {
  size_t units = 0;
  for (size_t i = 0; i < length;) {
    const uint8_t lead = bytes[i];
    if (lead < 0x80) {
      out[units++] = lead;
      ++i;
      continue;
    }
    const size_t sequence = sequenceLength(lead);
    size_t good = sequence == 0 ? 0 : 1;
    while (good > 0 && good < sequence && i + good < length && isContinuation(bytes[i + good])) {
      ++good;
    }
    if (sequence == 0 || good < sequence) {
      out[units++] = kReplacement;
      // Only the bytes that fitted are consumed: E2 82 41 gives one U+FFFD for the first two
      // bytes, and 41 is then read as "A".
      i += std::max<size_t>(good, 1);
      continue;
    }
    // The shift leaves the payload bits of the lead: 1F, 0F or 07 for 2, 3 or 4 bytes. E2 82 AC
    // thus gives 2, then 82, then 20AC (hex).
    uint32_t value = lead & (0x7F >> sequence);
    for (size_t k = 1; k < sequence; ++k) value = (value << 6) | (bytes[i + k] & 0x3F);
    i += sequence;
    if (value >= 0x10000 && value <= 0x10FFFF) {
      // Values above FFFF become a surrogate pair: 1F600 less 10000 is F600, giving D83D and DE00.
      value -= 0x10000;
      out[units++] = static_cast<char16_t>(0xD800 + (value >> 10));
      out[units++] = static_cast<char16_t>(0xDC00 + (value & 0x3FF));
    } else {
      // An overlong NUL would end the text here.
      out[units++] = value == 0 || value > 0x10FFFF ? kReplacement : static_cast<char16_t>(value);
    }
  }
  return units;
}

size_t decodeUtf16BigEndian(const uint8_t* bytes, size_t length, char16_t* out) {
  size_t units = 0;
  // An odd last byte has no partner and is dropped.
  for (size_t i = 0; i + 1 < length; i += 2) {
    out[units++] = static_cast<char16_t>((bytes[i] << 8) | bytes[i + 1]);
  }
  return units;
}

EngineResult TextFileReader::decodeText(const uint8_t* bytes, size_t size, char16_t** text) {
  if (text == nullptr) return 0;
  *text = nullptr;
  if (bytes == nullptr && size > 0) return 0;
  // Every decoder gives at most one unit per byte.
  auto* units = static_cast<char16_t*>(std::calloc(size + 1, sizeof(char16_t)));
  if (units == nullptr) return 0;
  size_t skip = 0;
  const int kind = encodingOf(bytes, size, &skip);
  const uint8_t* data = bytes + skip;
  const size_t length = size - skip;
  switch (kind) {
    case kTextEncodingUtf8:
      decodeUtf8Simple(data, length, units);
      break;
    case kTextEncodingUtf16:
      // The units are already in host order, so the bytes are copied as they stand; the zeroed
      // buffer supplies the NUL.
      if (length > 0) std::memcpy(units, data, length);
      break;
    case kTextEncodingUtf16BE:
      decodeUtf16BigEndian(data, length, units);
      break;
    default:
      widenBytes(data, length, units);
      break;
  }
  *text = units;
  return kResultSuccess;
}

EngineResult TextFileReader::readFile(const char* path, char16_t** text) {
  if (text == nullptr) return 0;
  *text = nullptr;
  if (path == nullptr) return 0;
  uint8_t* bytes = nullptr;
  size_t size = 0;
  if (!readBytes(path, &bytes, &size)) return 0;
  // The text gets a buffer of its own, so the raw bytes are freed whatever the result.
  const EngineResult result = decodeText(bytes, size, text);
  std::free(bytes);
  return result;
}

EngineResult TextFileReader::nextLine(const char16_t** cursor, size_t capacity, char16_t* dst, int,
                                      const char16_t* end) {
  return takeLine(cursor, capacity, dst, end);
}

EngineResult TextFileReader::nextLine8(const char** cursor, size_t capacity, char* dst, int,
                                       const char* end) {
  return takeLine(cursor, capacity, dst, end);
}
