// Reading the data package format (".vqp" plain, ".vqi" scrambled with the engine's scheme 0).
//
// Layout of the plain bytes; integers little-endian, texts counted by a length byte, UTF-16
// texts in 16-bit units without terminator, no gaps:
//   u32 version word         bits 31-24 engine major, 23-16 engine minor (0 or the engine's),
//                            15-0 format revision (4 to 7)
//   revision 7 only:         u8 vendor length, vendor bytes, u8 device length, device bytes,
//                            u32 product flag
//   u32 package type         1 ".vqp", 2 ".vqi"
//   u8 title length (1-255)  title units
//   u8 dictionary id (1-255)
//   u16 input-method mask    only for dictionary ids 67, 68, 69 and 195
//   u8 language length (1-255), language units
//   u8 short-text length (1-32), short-text units
//   u8 entry count, then the entries: u8 kind (1-25) and a body
// Bodies:
//   file         u32 reserved, u8 name length, name units (low bytes kept), u32 size, data
//   dictionary   u32 data version, u8 name length, name units, revision 4 and up: u8 description
//                length and its units; u32 size, data
//   document     u32 size, data
// Kinds 1 and 6 are dictionaries, 4 the document, every other kind a file.
//
// PackageCursor reads fields at a running offset of a file loaded into memory; every read is
// checked against the file's size, so a damaged package ends with a result, never a read past
// its end.
#pragma once

#include <cstdint>

#include "EngineResult.h"
#include "ZOMPal.h"

class ScramblingFileAdapter;
struct EngineInitRecord;
struct PackageHeaderFields;

namespace package {

inline constexpr uint8_t kKindDictionary = 1;
inline constexpr uint8_t kKindDocument = 4;
inline constexpr uint8_t kKindTranslationDictionary = 6;
inline constexpr uint8_t kKindSkipped = 17;
inline constexpr uint8_t kLastKind = 25;
inline constexpr uint16_t kFirstRevision = 4;
inline constexpr uint16_t kVendorRevision = 7;
inline constexpr uint16_t kDescriptionRevision = 4;
inline constexpr uint32_t kShortTextUnits = 32;
inline constexpr uint32_t kDescriptionUnits = 16;
inline constexpr const char* kDocumentName = "Quorvel EU Licence Agreement.rtf";

// The dictionary ids whose packages carry an input-method mask.
inline bool hasInputMethodMask(uint8_t id) { return id == 67 || id == 68 || id == 69 || id == 195; }

class PackageCursor {
 public:
  explicit PackageCursor(ZOMPalFile* file) : file_(file) {
    ZOMPal_GetFileSize(&context_, file, &size_);
  }

  ZOMPalFile* file() const { return file_; }
  uint32_t offset() const { return offset_; }
  // Each gives 1, or 12 when the bytes are not there.
  EngineResult bytes(void* dst, uint32_t length);
  EngineResult u8(uint8_t* value) { return bytes(value, 1); }
  EngineResult u16(uint16_t* value);
  EngineResult u32(uint32_t* value);
  // count units into dst, then a NUL (dst holds count + 1 units).
  EngineResult units(char16_t* dst, uint32_t count);
  // count units, each cut to its low byte, into dst (capacity bytes), then a NUL.
  EngineResult narrowName(char* dst, uint32_t capacity, uint32_t count);
  EngineResult skip(uint64_t length);

 private:
  ZOMPalContext context_;
  ZOMPalFile* file_;
  uint32_t size_ = 0;
  uint32_t offset_ = 0;
};

// Cuts the name at its last "."; false when it has none.
bool cutAtLastDot(char* name);

// Type 2 descrambled through the adapter, any other type plain; null when it cannot be opened.
// Either is closed with ZOMPal_CloseFileNoCommit.
ZOMPalFile* openPackage(ScramblingFileAdapter* adapter, uint32_t packageType, const char* path);

// Opens the package, runs read(PackageCursor*, ScramblingFileAdapter*) on it and closes it
// without writing: 12 (reported) when it cannot be opened, else the read's result, or the
// close's when the read succeeded.
template <typename Read>
EngineResult readOpenPackage(ScramblingFileAdapter* adapter, uint32_t packageType, const char* path,
                             Read&& read);

// The header through the entry count: 61 wrong version word or package type; 13 a zero title,
// dictionary id, language or short text, or a short text over 32 units; 12 a field cut short;
// 60 no entry count. Failures are reported with the package path.
EngineResult readHeader(PackageCursor* cursor, uint32_t packageType,
                        const EngineInitRecord* initRecord, const char* path,
                        PackageHeaderFields* header, uint16_t* revision, uint8_t* entryCount);

EngineResult reportOpenFailure(const char* path);

template <typename Read>
EngineResult readOpenPackage(ScramblingFileAdapter* adapter, uint32_t packageType, const char* path,
                             Read&& read) {
  ZOMPalFile* file = openPackage(adapter, packageType, path);
  if (file == nullptr) return reportOpenFailure(path);
  PackageCursor cursor(file);
  const EngineResult result = read(&cursor);
  const EngineResult closed = ZOMPal_CloseFileNoCommit(adapter->context(), file);
  return result != kResultSuccess ? result : closed;
}

}  // namespace package
