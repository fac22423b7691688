// Text in the data-file adapter's images: the byte-order mark, the line and word readers over
// UTF-16 units (two bytes each, host order) or bytes, and the text writers.
#include <cstdlib>
#include <cstring>

#include "CharClass.h"
#include "EngineUtilities.h"
#include "ZOMPalInternal.h"
#include "zomsystem/zomstrings.h"

namespace {

// The readers share file->position, a byte offset into the image, and each moves it past what it
// consumed, so calls continue where the last one stopped. ZOMPal_SkipByteOrderMark sets it back to
// the start and therefore belongs before the first read. The string writers end in
// ZOMPal_WriteText16, which hands the bytes to palWriteToImage. A non-zero lineMode is required by
// the two ReadLine functions and makes the writer add a line feed.
constexpr char16_t kLineFeed = 0x000A;
// Limits what one ZOMPal_ReadRawLine16 call stores, line feed included, however large maxUnits is.
constexpr uint32_t kMaxRawLineUnits = 255;

// Whole UTF-16 units from the position to the end of the image (a stray last byte is not one).
uint32_t unitsLeft(const ZOMPalFile* file) {
  // The comparison keeps the unsigned subtraction from wrapping when the position is past the end.
  // With size 7 and position 2, five bytes remain, which is 2 units.
  return file->position < file->size ? (file->size - file->position) / 2 : 0;
}

// The index counts units from the position and must be below unitsLeft. memcpy is used because the
// position can be odd, for example after a three-byte mark.
char16_t unitAt(const ZOMPalFile* file, uint32_t index) {
  char16_t unit;
  std::memcpy(&unit, file->buffer + file->position + 2 * index, sizeof unit);
  return unit;
}

// ZOMPal_ReadWord16 ends a word at these units, while the blanks before a word are judged by
// unicodeIsSpace.
bool isAsciiSpace(char16_t unit) {
  return unit == u' ' || unit == u'\t' || unit == u'\n' || unit == u'\v' || unit == u'\f' ||
         unit == u'\r';
}

// Copies units from the position into dst up to a line feed (consumed, not copied), capacity - 1
// units or the end of the data, and terminates. The line feed is looked at before the capacity,
// so a line that just fits is returned whole.
template <typename Unit>
void copyLine(ZOMPalFile* file, Unit* dst, uint32_t capacity, uint32_t available,
              Unit (*at)(const ZOMPalFile*, uint32_t), Unit lineFeed) {
  // Two counters, because a consumed line feed counts as taken but not as copied.
  uint32_t copied = 0;
  uint32_t taken = 0;
  while (taken < available) {
    const Unit unit = at(file, taken);
    if (unit == lineFeed) {
      ++taken;
      break;
    }
    // With capacity 4, "abc" and its line feed are consumed whole, while "abcd" stops before the
    // d, which stays for the next call. A capacity of 0 would wrap here, so the callers refuse it.
    if (copied == capacity - 1) break;
    dst[copied++] = unit;
    ++taken;
  }
  dst[copied] = 0;
  // Moved only after the loop, because at() counts its index from the position.
  file->position += taken * sizeof(Unit);
}

char byteAt(const ZOMPalFile* file, uint32_t index) {
  return static_cast<char>(file->buffer[file->position + index]);
}

}  // namespace

EngineResult ZOMPal_SkipByteOrderMark(ZOMPalContext*, ZOMPalFile* file) {
  if (file == nullptr || file->bufferKind == kZOMPalNoBuffer) return kResultBadArgument;
  file->position = 0;
  if (file->buffer == nullptr) return kResultSuccess;
  const uint8_t* data = file->buffer;
  // The size tests come first so that no byte past a short image is read.
  if (file->size > 1 &&
      ((data[0] == 0xFF && data[1] == 0xFE) || (data[0] == 0xFE && data[1] == 0xFF))) {
    file->position = 2;
  } else if (file->size > 2 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
    file->position = 3;
  }
  return kResultSuccess;
}

EngineResult ZOMPal_ReadLine16(ZOMPalContext*, ZOMPalFile* file, uint16_t capacity, char16_t* dst) {
  if (file == nullptr || dst == nullptr || capacity == 0) return kResultBadArgument;
  if (file->lineMode == 0) return kResultNotInitialised;
  // kResultBadData marks the end of the data; an empty line is a success with an empty string.
  if (file->buffer == nullptr || unitsLeft(file) == 0) return kResultBadData;
  copyLine<char16_t>(file, dst, capacity, unitsLeft(file), unitAt, kLineFeed);
  return kResultSuccess;
}

// Only the line feed ends a line, so a carriage return before it stays in dst.
EngineResult ZOMPal_ReadLine8(ZOMPalContext*, ZOMPalFile* file, uint16_t capacity, char* dst) {
  if (file == nullptr || dst == nullptr || capacity == 0) return kResultBadArgument;
  if (file->lineMode == 0) return kResultNotInitialised;
  if (file->buffer == nullptr) return kResultFalse;
  if (file->position >= file->size) return kResultBadData;
  copyLine<char>(file, dst, capacity, file->size - file->position, byteAt, '\n');
  return kResultSuccess;
}

// Reports kResultBadData when only blanks were left, with the position already moved past them.
EngineResult ZOMPal_SkipBlanks16(ZOMPalContext*, ZOMPalFile* file) {
  if (file == nullptr) return kResultBadArgument;
  if (file->buffer == nullptr) return kResultBadData;
  while (unitsLeft(file) > 0 && unicodeIsSpace(unitAt(file, 0))) file->position += 2;
  return unitsLeft(file) == 0 ? kResultBadData : kResultSuccess;
}

// The space that ends a word is not consumed; the next call skips it. A word that is too long
// comes in pieces: with capacity 4, "abcdef" gives "abc", then "def".
EngineResult ZOMPal_ReadWord16(ZOMPalContext* context, ZOMPalFile* file, char16_t* dst,
                               uint32_t capacity) {
  if (file == nullptr || dst == nullptr || capacity == 0) return kResultBadArgument;
  if (file->buffer == nullptr) return kResultFalse;
  const EngineResult skipped = ZOMPal_SkipBlanks16(context, file);
  if (skipped != kResultSuccess) return skipped;
  uint32_t copied = 0;
  while (copied < capacity - 1 && unitsLeft(file) > 0) {
    const char16_t unit = unitAt(file, 0);
    if (isAsciiSpace(unit)) break;
    dst[copied++] = unit;
    file->position += 2;
  }
  dst[copied] = 0;
  return kResultSuccess;
}

// Unlike ZOMPal_ReadLine16, this ignores lineMode, stores the line feed and writes no terminator.
EngineResult ZOMPal_ReadRawLine16(ZOMPalContext*, ZOMPalFile* file, char16_t* dst,
                                  uint32_t maxUnits) {
  if (file == nullptr || dst == nullptr) return kResultBadArgument;
  if (file->buffer == nullptr) return kResultFalse;
  if (unitsLeft(file) == 0) return kResultBadData;
  const uint32_t limit = maxUnits < kMaxRawLineUnits ? maxUnits : kMaxRawLineUnits;
  uint32_t copied = 0;
  while (copied < limit && unitsLeft(file) > 0) {
    const char16_t unit = unitAt(file, 0);
    dst[copied++] = unit;
    file->position += 2;
    if (unit == kLineFeed) break;
  }
  return kResultSuccess;
}

EngineResult ZOMPal_WriteText16(ZOMPalContext*, ZOMPalFile* file, const char16_t* text,
                                uint32_t units) {
  if (file == nullptr || text == nullptr || units == 0) return kResultBadArgument;
  // Text goes into the image only; a file without one (an empty file opened for update) takes
  // its text through ZOMPal_Write.
  if (file->buffer == nullptr && !file->failed) return kResultNotInitialised;
  // Keeps the byte count units * 2 within 32 bits.
  if (units > UINT32_MAX / 2) return kResultWriteFailed;
  EngineResult result = palWriteToImage(file, text, units * 2);
  // The line feed follows only when the text itself was written.
  if (result == kResultSuccess && file->lineMode != 0) {
    result = palWriteToImage(file, &kLineFeed, sizeof kLineFeed);
  }
  return result;
}

// A null file or an empty text is refused by ZOMPal_WriteText16.
EngineResult ZOMPal_WriteString16(ZOMPalContext* context, ZOMPalFile* file, const char16_t* text) {
  uint64_t length = 0;
  if (text == nullptr || ZOM_STATUS_FAILED(ZOMStrings_Length16(text, &length)) ||
      length > UINT32_MAX) {
    return kResultBadArgument;
  }
  return ZOMPal_WriteText16(context, file, text, static_cast<uint32_t>(length));
}

EngineResult ZOMPal_WriteString8(ZOMPalContext* context, ZOMPalFile* file, const char* text) {
  if (file == nullptr || text == nullptr) return kResultBadArgument;
  const size_t length = std::strlen(text);
  if (length == 0) return kResultBadArgument;
  // Stricter by one than the limit in ZOMPal_WriteText16, which leaves room for the terminator in
  // the widened copy.
  if (length >= UINT32_MAX / 2) return kResultWriteFailed;
  auto* wide = static_cast<char16_t*>(std::malloc((length + 1) * sizeof(char16_t)));
  if (wide == nullptr) return kResultOutOfMemory;
  EngineResult result = widenText8To16(wide, length + 1, text, length);
  if (result == kResultSuccess)
    result = ZOMPal_WriteText16(context, file, wide, static_cast<uint32_t>(length));
  // Reached whether widening or writing failed or not, so the copy is freed on each path.
  std::free(wide);
  return result;
}
