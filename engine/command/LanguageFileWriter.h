// "language.bin": the installed languages, read by LanguageList::load.
//
// Layout, every number little-endian:
//   u32 count                      number of records
//   count times:
//     u32 size                     bytes of the record that follows
//     record (size bytes):
//       +0   u8     language id     (+1, +14 and +15 are not read)
//       +2   6 u16  UTF-16 language code, NUL-terminated within the 6 units
//       +16  u32    tag offset      from the record start, of the NUL-terminated 8-bit tag
//       +20  u32    second offset   from the record start, of the NUL-terminated second text
//       +24         the two texts at their offsets
// The engine looks languages up by binary search on the id; the reader sorts what it reads, but
// writers should list the records in ascending id order.
#pragma once

#include <cstddef>
#include <cstdint>

namespace language_file {
inline constexpr size_t kCountBytes = 4;
inline constexpr size_t kSizeBytes = 4;
inline constexpr size_t kCodeOffset = 2;
inline constexpr size_t kCodeUnits = 6;
inline constexpr size_t kTagOffsetField = 16;
inline constexpr size_t kSecondOffsetField = 20;
inline constexpr size_t kFixedBytes = 24;  // the smallest possible record
}  // namespace language_file

struct LanguageFileRecord {
  uint8_t id;
  const char16_t* code;    // at most 5 units
  const char* tag;         // not null
  const char* secondText;  // null is written as ""
};

// Bytes of the image of these records; 0 when one cannot be written (a null code or tag, a code
// of more than 5 units, a record too large for its u32 size).
size_t languageFileSize(const LanguageFileRecord* records, size_t count);

// Writes the image in the given order into buffer; false when a record cannot be written or the
// image does not fit the capacity.
bool writeLanguageFile(const LanguageFileRecord* records, size_t count, uint8_t* buffer,
                       size_t capacity);
