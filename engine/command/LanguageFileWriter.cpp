/*
 * Serialises language records into one byte image in two passes over the same records.
 * languageFileSize validates them and adds up their sizes; writeLanguageFile runs it first, so not
 * a byte is written unless every record is valid and the whole image fits. Both passes take the
 * sizes from recordSize, which keeps the total and the write position in step.
 */
#include "engine/command/LanguageFileWriter.h"

#include <cstring>

namespace {

using namespace language_file;

// Looks at no more than kCodeUnits units, so a result of 6 means that no NUL was found, and
// recordSize refuses the code.
size_t codeLength(const char16_t* code) {
  size_t length = 0;
  while (length < kCodeUnits && code[length] != 0) ++length;
  return length;
}

// 0 when the record cannot be written.
size_t recordSize(const LanguageFileRecord& record) {
  if (record.code == nullptr || record.tag == nullptr) return 0;
  if (codeLength(record.code) >= kCodeUnits) return 0;
  const size_t secondLength = record.secondText != nullptr ? std::strlen(record.secondText) : 0;
  // The tag "en" with a null second text gives 24 + 3 + 0 + 1 = 28 bytes: a missing second text
  // still needs its NUL.
  const size_t size = kFixedBytes + std::strlen(record.tag) + 1 + secondLength + 1;
  return size <= UINT32_MAX ? size : 0;
}

void putLe16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

void putLe32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

void writeRecord(const LanguageFileRecord& record, size_t size, uint8_t* at) {
  // The zeros supply the code's terminator and the NUL of the second text, which is copied below
  // without one.
  std::memset(at, 0, size);
  at[0] = record.id;
  const size_t codeUnits = codeLength(record.code);
  for (size_t i = 0; i < codeUnits; ++i) putLe16(at + kCodeOffset + 2 * i, record.code[i]);
  const size_t tagBytes = std::strlen(record.tag) + 1;
  putLe32(at + kTagOffsetField, static_cast<uint32_t>(kFixedBytes));
  putLe32(at + kSecondOffsetField, static_cast<uint32_t>(kFixedBytes + tagBytes));
  std::memcpy(at + kFixedBytes, record.tag, tagBytes);
  if (record.secondText != nullptr) {
    std::memcpy(at + kFixedBytes + tagBytes, record.secondText, std::strlen(record.secondText));
  }
}

}  // namespace

size_t languageFileSize(const LanguageFileRecord* records, size_t count) {
  if (count > UINT32_MAX || (count != 0 && records == nullptr)) return 0;
  // Even an empty list takes these 4 bytes, which leaves 0 free to mean failure.
  size_t total = kCountBytes;
  for (size_t i = 0; i < count; ++i) {
    const size_t size = recordSize(records[i]);
    if (size == 0) return 0;
    total += kSizeBytes + size;
  }
  return total;
}

bool writeLanguageFile(const LanguageFileRecord* records, size_t count, uint8_t* buffer,
                       size_t capacity) {
  const size_t total = languageFileSize(records, count);
  if (total == 0 || buffer == nullptr || total > capacity) return false;
  putLe32(buffer, static_cast<uint32_t>(count));
  uint8_t* at = buffer + kCountBytes;
  for (size_t i = 0; i < count; ++i) {
    const size_t size = recordSize(records[i]);
    putLe32(at, static_cast<uint32_t>(size));
    writeRecord(records[i], size, at + kSizeBytes);
    at += kSizeBytes + size;
  }
  return true;
}
