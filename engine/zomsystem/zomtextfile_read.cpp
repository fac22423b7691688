// Reading text files: recognising the encoding, decoding characters and splitting lines.
#include <algorithm>

#include "zomsystem/zomtextfile_internal.h"
#include "zomsystem/zomutf.h"

using namespace zomtext;

namespace {

// How much of the start of a file the content tests look at.
constexpr uint64_t kUtf8Sample = 1024;
constexpr uint64_t kWideSample = 200;  // bytes for UTF-16, 16-bit values for UTF-32
// Zeros make up more than this per cent of a UTF-16 or UTF-32 sample.
constexpr uint64_t kZeroPercent = 39;

constexpr uint64_t kLongestUtf8 = 4;

// The answer of detect: detectAndPosition copies it into the file, and ZOMTextFile_DetectEncoding
// hands out its first two fields.
struct Detection {
  ZOMTextEncoding encoding;
  // 1 only when the encoding was recognised from the content alone. A mark, a caller's request and
  // the 8-bit fallback all leave it 0.
  uint32_t noMark;
  uint64_t markLength;  // of a mark really present at the start
};

// Reads up to capacity bytes from position 0; the count read, 0 when nothing could be read.
uint64_t readStart(ZOMBinaryStream* stream, uint8_t* bytes, uint64_t capacity) {
  uint64_t count = 0;
  if (ZOMBinaryStream_Seek(stream, kZOMSeekBegin, 0) != ZOM_SUCCESS) return 0;
  const ZOMStatus status = ZOMBinaryStream_Read(stream, bytes, capacity, &count);
  // A file shorter than capacity may end the read with end-of-data; the bytes that did arrive are
  // still a valid sample, so only other failures count as nothing.
  return status == ZOM_SUCCESS || ZOM_STATUS_REASON(status) == kZOMReasonEndOfData ? count : 0;
}

// The encoding whose mark the first bytes are, or 0.
ZOMTextEncoding encodingOfMark(const uint8_t* b, uint64_t n) {
  // The UTF-32LE mark FF FE 00 00 begins with the UTF-16LE mark FF FE, so the longer one has to be
  // tested here. The test of n matters because detect zero-fills its array: a file of just FF FE
  // would otherwise show two zeros it does not contain.
  if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
    return n >= 4 && b[2] == 0 && b[3] == 0 ? kZOMTextEncodingUtf32LE : kZOMTextEncodingUtf16LE;
  }
  if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) return kZOMTextEncodingUtf16BE;
  if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return kZOMTextEncodingUtf8;
  if (n >= 4 && b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF) {
    return kZOMTextEncodingUtf32BE;
  }
  return 0;
}

// Whether zeros are frequent enough for a wide encoding, and which end they favour.
template <typename Unit>
bool looksWide(const Unit* units, uint64_t n, bool* bigEndian) {
  // Characters below U+0100 have a zero in their high half, and its place gives the byte order.
  // The bytes 41 00 42 00 have zeros at odd positions only, which means little-endian; 00 41 00 42
  // means big-endian. A tie counts as little-endian.
  uint64_t zerosAtEven = 0;
  uint64_t zerosAtOdd = 0;
  for (uint64_t i = 0; i < n; ++i) {
    if (units[i] != 0) continue;
    ++((i % 2 == 0) ? zerosAtEven : zerosAtOdd);
  }
  *bigEndian = zerosAtOdd < zerosAtEven;
  // The test of n comes first to keep the division from dividing by zero. The division drops the
  // fraction: of 200 units, 79 zeros give 39 and are not enough, 80 give 40 and are.
  return n != 0 && (zerosAtEven + zerosAtOdd) * 100 / n > kZeroPercent;
}

// Decides in a fixed order: a mark in the file wins even over the requested encoding, a request
// wins over the content tests, and those run only for kZOMTextEncodingDetect. False means the size
// or the start could not be reached. The stream is left wherever the last test stopped, so callers
// must seek before they read text.
bool detect(ZOMBinaryStream* stream, ZOMTextEncoding requested, Detection* found) {
  uint64_t size = 0;
  if (ZOMBinaryStream_GetSize(stream, &size) != ZOM_SUCCESS) return false;
  *found = {requested, 0, 0};
  // No mark fits into a single byte and there is too little content to judge, so a request stands
  // as it is and detection settles for 8-bit.
  if (size <= 1) {
    if (requested == kZOMTextEncodingDetect) found->encoding = kZOMTextEncoding8Bit;
    return true;
  }
  if (ZOMBinaryStream_Seek(stream, kZOMSeekBegin, 0) != ZOM_SUCCESS) return false;
  uint8_t start[4] = {};
  uint64_t n = 0;
  ZOMBinaryStream_Read(stream, start, sizeof start, &n);
  const ZOMTextEncoding marked = encodingOfMark(start, n);
  if (marked != 0) {
    *found = {marked, 0, markOf(marked).length};
    return true;
  }
  if (requested != kZOMTextEncodingDetect) return true;
  ZOMTextEncoding recognised = 0;
  // UTF-8 can be asked first without hiding UTF-16: ASCII text stored as 41 00 42 00 is made of
  // single-byte sequences only, and ZOMTextFile_LooksUtf8 says no unless it meets a longer one.
  if (ZOMTextFile_LooksUtf8(stream) != 0) {
    recognised = kZOMTextEncodingUtf8;
  } else if (ZOMTextFile_LooksUtf16(stream, size, &recognised) == 0 &&
             ZOMTextFile_LooksUtf32(stream, size, &recognised) == 0) {
    recognised = 0;
  }
  *found = recognised != 0 ? Detection{recognised, 1, 0} : Detection{kZOMTextEncoding8Bit, 0, 0};
  return true;
}

// Gives back the bytes of what was read last, so that the next read starts with them.
ZOMStatus giveBack(ZOMTextFile* file, uint64_t bytes) {
  if (bytes == 0) return ZOM_SUCCESS;
  return ZOMTextFile_Seek(file, kZOMSeekCurrent, -static_cast<int64_t>(bytes));
}

bool isContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// Only the first half of a pair matters to readLine16, which must not end a piece with it.
bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

// One UTF-8 character. An ill-formed sequence consumes its lead byte and the continuation bytes
// that follow it, and no more: the characters after it stay readable.
ZOMStatus readUtf8(ZOMTextFile* file, char16_t* units, uint32_t* unitCount, uint64_t* bytes) {
  uint8_t sequence[kLongestUtf8];
  uint64_t n = 0;
  // The lead byte is read alone because it decides how many more to ask for. At the end of the
  // file this read fails and its status goes back as end-of-data.
  ZOMStatus status = ZOMBinaryStream_Read(file->stream, sequence, 1, &n);
  if (status != ZOM_SUCCESS) return retag(status);
  *bytes = 1;
  if (sequence[0] < 0x80) {
    units[0] = sequence[0];
    *unitCount = 1;
    return ZOM_SUCCESS;
  }
  const uint64_t length = 1u + ZOMUtf_TrailingBytes()[sequence[0]];
  // A byte from 0x80 up without trailing bytes cannot begin a character. Only that byte is
  // consumed, so the next call tries the one after it. The upper limit also keeps the next read
  // inside sequence.
  if (length == 1 || length > kLongestUtf8) return kFailed;
  status = ZOMBinaryStream_Read(file->stream, sequence + 1, length - 1, &n);
  // End-of-data is let through here, since the bytes that were read decide below whether the
  // sequence is ill-formed or merely cut.
  if (status != ZOM_SUCCESS && ZOM_STATUS_REASON(status) != kZOMReasonEndOfData) {
    return retag(status);
  }
  const uint64_t belonging =
      std::find_if_not(sequence + 1, sequence + 1 + n, isContinuation) - (sequence + 1);
  *bytes = 1 + belonging;
  // A byte that is no continuation belongs to the next character. For E2 41 42 two bytes are read
  // after the lead, neither belongs, both are given back and bytes is 1. This precedes the test
  // for a cut sequence, so that F0 9F 41 at the end of the file counts as ill-formed and the 41
  // stays readable.
  if (belonging < n) {
    const ZOMStatus back = giveBack(file, n - belonging);
    return back != ZOM_SUCCESS ? back : kFailed;
  }
  // Everything read belongs to the character but the file ended first, as with E2 82 as the last
  // two bytes.
  if (n < length - 1) return kCutSequence;
  // The right shape is not enough: C0 80 is a lead byte with its continuation, yet not legal
  // UTF-8.
  if (ZOMUtf_IsLegalUtf8(sequence, length) == 0) return kFailed;
  const uint8_t* source = sequence;
  char16_t* target = units;
  status = ZOMUtf_Utf8ToUtf16(&source, sequence + length, &target, units + 2, 1);
  *unitCount = static_cast<uint32_t>(target - units);
  return retag(status);
}

ZOMStatus readUtf16(ZOMTextFile* file, char16_t* units, uint32_t* unitCount, uint64_t* bytes) {
  uint16_t value = 0;
  uint64_t n = 0;
  // The stream swaps bytes as setByteOrder told it, so value arrives ready to use. It is one unit,
  // not one character: the halves of a surrogate pair come from two calls.
  const ZOMStatus status = ZOMBinaryStream_ReadU16Array(file->stream, &value, 1, &n);
  *bytes = n * 2;
  if (status != ZOM_SUCCESS) return retag(status);
  units[0] = value;
  *unitCount = 1;
  return ZOM_SUCCESS;
}

ZOMStatus readUtf32(ZOMTextFile* file, char16_t* units, uint32_t* unitCount, uint64_t* bytes) {
  uint32_t value = 0;
  uint64_t n = 0;
  ZOMStatus status = ZOMBinaryStream_ReadU32Array(file->stream, &value, 1, &n);
  *bytes = n * 4;
  if (status != ZOM_SUCCESS) return retag(status);
  const char32_t character = value;
  const char32_t* source = &character;
  char16_t* target = units;
  // Two units of room are needed for characters above U+FFFF: 0x1F600 becomes D83D DE00. The four
  // bytes are already counted as consumed, even if this conversion fails.
  status = ZOMUtf_Utf32ToUtf16(&source, source + 1, &target, units + 2, 1);
  *unitCount = static_cast<uint32_t>(target - units);
  return retag(status);
}

// Reads units into buffer[0, maximum) up to and including a line end, which is stored as LF
// (CR LF, CR and U+2028 alike). End of the file after at least one unit is success.
ZOMStatus readLine16(ZOMTextFile* file, char16_t* buffer, uint64_t maximum, uint64_t* count) {
  uint64_t n = 0;
  ZOMStatus status = ZOM_SUCCESS;
  while (n < maximum) {
    char16_t units[2];
    uint32_t unitCount = 0;
    uint64_t bytes = 0;
    status = ZOMTextFile_ReadChar16(file, units, &unitCount, &bytes);
    if (status != ZOM_SUCCESS) {
      // With nothing read, end-of-data is passed on; that status is how a caller tells the end of
      // the file from an empty line.
      if (status == kEndOfFile && n != 0) status = ZOM_SUCCESS;
      break;
    }
    const char16_t unit = units[0];
    // A pair that does not fit, or the first half of one read alone (UTF-16 files), begins the
    // next piece: nothing is split between two pieces.
    if (n + unitCount > maximum || (n + 1 == maximum && isHighSurrogate(unit))) {
      status = giveBack(file, bytes);
      break;
    }
    if (unitCount == 1 && (unit == kLineFeed || unit == kLineSeparator)) {
      buffer[n++] = kLineFeed;
      break;
    }
    // One character is read ahead to see whether an LF belongs to this CR. CR LF is consumed whole
    // and stored as one LF, needing no second place in the buffer; for CR A the A is given back
    // and begins the next line.
    if (unitCount == 1 && unit == kCarriageReturn) {
      buffer[n++] = kLineFeed;
      status = ZOMTextFile_ReadChar16(file, units, &unitCount, &bytes);
      if (status == kEndOfFile) {
        status = ZOM_SUCCESS;
      } else if (status == ZOM_SUCCESS && (unitCount != 1 || units[0] != kLineFeed)) {
        status = giveBack(file, bytes);
      }
      break;
    }
    for (uint32_t i = 0; i < unitCount; ++i) buffer[n++] = units[i];
  }
  *count = n;
  return status;
}

// The same over single bytes, whatever the encoding.
ZOMStatus readLineBytes(ZOMTextFile* file, char* buffer, uint64_t maximum, uint64_t* count) {
  // Nothing is decoded here: in a UTF-16 file the zero bytes land in the buffer like any others,
  // and U+2028 does not end a line.
  uint64_t n = 0;
  ZOMStatus status = ZOM_SUCCESS;
  while (n < maximum) {
    uint8_t byte = 0;
    uint64_t read = 0;
    status = retag(ZOMBinaryStream_Read(file->stream, &byte, 1, &read));
    if (status != ZOM_SUCCESS) {
      if (status == kEndOfFile && n != 0) status = ZOM_SUCCESS;
      break;
    }
    if (byte == '\n') {
      buffer[n++] = '\n';
      break;
    }
    if (byte == '\r') {
      buffer[n++] = '\n';
      status = retag(ZOMBinaryStream_Read(file->stream, &byte, 1, &read));
      if (status == kEndOfFile) {
        status = ZOM_SUCCESS;
      } else if (status == ZOM_SUCCESS && byte != '\n') {
        status = giveBack(file, 1);
      }
      break;
    }
    buffer[n++] = static_cast<char>(byte);
  }
  *count = n;
  return status;
}

// Drops the LF that ends a line from the count and terminates the text.
template <typename Unit>
void endLine(Unit* buffer, uint64_t* count) {
  // An empty line arrives as a lone LF with count 1 and leaves as count 0 with success. A piece
  // cut off by the maximum has no LF and keeps all its units. The terminator needs one place
  // beyond the count, which is why callers read at most capacity - 1.
  if (*count != 0 && buffer[*count - 1] == Unit('\n')) --*count;
  buffer[*count] = 0;
}

}  // namespace

namespace zomtext {

ZOMStatus detectAndPosition(ZOMTextFile* file, bool appending) {
  Detection found{};
  if (!detect(file->stream, file->requestedEncoding, &found)) return kFailed;
  file->encoding = found.encoding;
  file->noMark = found.noMark;
  // This must come before any text is read, since the typed 16-bit and 32-bit reads depend on it.
  setByteOrder(file->stream, found.encoding);
  // Only a mark that is there is passed over: a file without one begins with its text.
  file->markLength = file->dataStart = found.markLength;
  if (appending) {
    // The data start becomes the present end of the file, so existing text lies before it;
    // markLength still tells of the mark at the front.
    const ZOMStatus status = ZOMBinaryStream_GetSize(file->stream, &file->dataStart);
    if (status != ZOM_SUCCESS) return retag(status);
  }
  return retag(
      ZOMBinaryStream_Seek(file->stream, kZOMSeekBegin, static_cast<int64_t>(file->dataStart)));
}

}  // namespace zomtext

extern "C" {

// The two results are written only when 1 is returned.
int32_t ZOMTextFile_DetectEncoding(ZOMBinaryStream* stream, ZOMTextEncoding requested,
                                   ZOMTextEncoding* encoding, uint32_t* noMark) {
  Detection found{};
  if (encoding == nullptr || noMark == nullptr || !detect(stream, requested, &found)) return 0;
  *encoding = found.encoding;
  *noMark = found.noMark;
  return 1;
}

int32_t ZOMTextFile_LooksUtf8(ZOMBinaryStream* stream) {
  uint8_t sample[kUtf8Sample];
  const uint64_t n = readStart(stream, sample, sizeof sample);
  bool multiByte = false;
  for (uint64_t i = 0; i < n;) {
    const uint64_t length = 1u + ZOMUtf_TrailingBytes()[sample[i]];
    // A character split by the sample limit says nothing against UTF-8, so the verdict rests on
    // what came before it.
    if (length > n - i) break;  // cut by the end of the sample
    if (ZOMUtf_IsLegalUtf8(sample + i, length) == 0) return 0;
    multiByte = multiByte || length > 1;
    i += length;
  }
  // Plain ASCII gives 0, because it would read the same as 8-bit text; C3 A9 is enough for 1.
  return multiByte ? 1 : 0;
}

int32_t ZOMTextFile_LooksUtf16(ZOMBinaryStream* stream, uint64_t size, ZOMTextEncoding* encoding) {
  if (encoding == nullptr || size < 2 || size % 2 != 0) return 0;
  uint8_t sample[kWideSample];
  const uint64_t n = readStart(stream, sample, sizeof sample);
  bool bigEndian = false;
  // The sample starts at byte 0, so an even index is the first byte of a unit.
  if (!looksWide(sample, n, &bigEndian)) return 0;
  *encoding = bigEndian ? kZOMTextEncodingUtf16BE : kZOMTextEncodingUtf16LE;
  return 1;
}

int32_t ZOMTextFile_LooksUtf32(ZOMBinaryStream* stream, uint64_t size, ZOMTextEncoding* encoding) {
  if (encoding == nullptr || size < 4 || size % 4 != 0) return 0;
  uint16_t sample[kWideSample];
  uint64_t n = 0;
  if (ZOMBinaryStream_Seek(stream, kZOMSeekBegin, 0) != ZOM_SUCCESS) return 0;
  // The sample is taken as 16-bit halves: a little-endian 41 00 00 00 gives 0x0041 and then 0, a
  // zero at an odd index. The stream's byte order need not be set yet, because zero is zero in
  // either order. A file of 8 bytes asks for 4 values, no more than it holds.
  ZOMBinaryStream_ReadU16Array(stream, sample, std::min<uint64_t>(kWideSample, size / 2), &n);
  bool bigEndian = false;
  if (!looksWide(sample, n, &bigEndian)) return 0;
  *encoding = bigEndian ? kZOMTextEncodingUtf32BE : kZOMTextEncodingUtf32LE;
  return 1;
}

// Reads one character, or one unit of a UTF-16 file. The array must hold two units, since UTF-8
// and UTF-32 can yield a pair. The optional bytes result is also set on failure, and readLine16
// needs it to give a character back.
ZOMStatus ZOMTextFile_ReadChar16(ZOMTextFile* file, char16_t* units, uint32_t* unitCount,
                                 uint64_t* bytes) {
  const ZOMStatus checked = checkTransfer(file, units, 1, unitCount, false);
  if (checked != ZOM_SUCCESS) return checked;
  *unitCount = 0;
  uint64_t consumed = 0;
  ZOMStatus status = kFailed;
  switch (file->encoding) {
    case kZOMTextEncoding8Bit: {
      uint8_t byte = 0;
      status = retag(ZOMBinaryStream_Read(file->stream, &byte, 1, &consumed));
      // The byte becomes the unit of the same value, without a code page: 0xE9 gives U+00E9.
      units[0] = byte;
      *unitCount = status == ZOM_SUCCESS ? 1 : 0;
      break;
    }
    case kZOMTextEncodingUtf8:
      status = readUtf8(file, units, unitCount, &consumed);
      break;
    case kZOMTextEncodingUtf16BE:
    case kZOMTextEncodingUtf16LE:
      status = readUtf16(file, units, unitCount, &consumed);
      break;
    case kZOMTextEncodingUtf32BE:
    case kZOMTextEncodingUtf32LE:
      status = readUtf32(file, units, unitCount, &consumed);
      break;
    default:
      break;
  }
  if (bytes != nullptr) *bytes = consumed;
  return status;
}

ZOMStatus ZOMTextFile_ReadLineWithEnd8(ZOMTextFile* file, char* buffer, uint64_t capacity,
                                       uint64_t maximum, uint64_t* count) {
  const ZOMStatus checked = checkTransfer(file, buffer, capacity, count, false);
  if (checked != ZOM_SUCCESS) return checked;
  // One place is kept for the terminator: a capacity of 10 allows a maximum of 9. A capacity of 0
  // was refused above, so the subtraction cannot wrap.
  if (maximum == 0 || maximum > capacity - 1) return kInvalid;
  const ZOMStatus status = readLineBytes(file, buffer, maximum, count);
  buffer[*count] = '\0';
  return status;
}

// Stops at a line end too, so one call returns at most one line, with its LF.
ZOMStatus ZOMTextFile_Read8(ZOMTextFile* file, char* buffer, uint64_t capacity, uint64_t maximum,
                            uint64_t* count) {
  return ZOMTextFile_ReadLineWithEnd8(file, buffer, capacity, maximum, count);
}

ZOMStatus ZOMTextFile_ReadLine8(ZOMTextFile* file, char* buffer, uint64_t capacity,
                                uint64_t* count) {
  const ZOMStatus checked = checkTransfer(file, buffer, capacity, count, false);
  if (checked != ZOM_SUCCESS) return checked;
  if (capacity < 2) return kInvalid;
  // A line longer than capacity - 1 comes back in pieces over successive calls.
  const ZOMStatus status = readLineBytes(file, buffer, capacity - 1, count);
  endLine(buffer, count);
  return status;
}

ZOMStatus ZOMTextFile_ReadLine16(ZOMTextFile* file, char16_t* buffer, uint64_t capacity,
                                 uint64_t* count) {
  const ZOMStatus checked = checkTransfer(file, buffer, capacity, count, false);
  if (checked != ZOM_SUCCESS) return checked;
  // At least two units must fit beside the terminator. With room for one, readLine16 would give
  // back a surrogate pair every time and never get past it.
  if (capacity <= 2) return kInvalid;
  const ZOMStatus status = readLine16(file, buffer, capacity - 1, count);
  endLine(buffer, count);
  return status;
}

}  // extern "C"
