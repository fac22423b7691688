/*
 * Moves the fields of the compiled model between memory and a file that stays open for one
 * callback. writeQvrFile() and readQvrFile() open the file, pass the callback a writer or reader
 * and close the file whatever it returns. Numbers and texts are broken down into byte transfers,
 * and the first failure stays in status_ and stops those that follow. The callback must return
 * that status itself, since its result alone decides whether a written file is dropped or closed
 * normally.
 */
#include "intents/QvrFile.h"

#include "intents/QvrFileAccess.h"
#include "trie/SuccinctTrie.h"

EngineResult QvrWriter::keep(EngineResult result) {
  if (status_ == kResultSuccess) status_ = result;
  return status_;
}

EngineResult QvrWriter::fail(EngineResult result) { return keep(result); }

EngineResult QvrWriter::putBytes(const uint8_t* bytes, uint32_t count) {
  if (status_ != kResultSuccess) return status_;
  return keep(ZOMPal_Write(context_, file_, count, bytes));
}

EngineResult QvrWriter::put8(uint8_t value) { return putBytes(&value, 1); }

EngineResult QvrWriter::put16(uint16_t value) {
  const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  return putBytes(bytes, sizeof bytes);
}

EngineResult QvrWriter::put32(uint32_t value) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  return putBytes(bytes, sizeof bytes);
}

EngineResult QvrWriter::putText(const std::u16string& text) {
  // Two bytes per unit must stay within a 32-bit byte count.
  if (text.size() > UINT32_MAX / 2) return fail(kResultWriteFailed);
  put32(static_cast<uint32_t>(text.size()));
  // The adapter refuses to write no units; so does this writer.
  if (text.empty()) return fail(kResultBadArgument);
  for (const char16_t unit : text) put16(unit);
  return status_;
}

EngineResult QvrWriter::putTrie(const SuccinctTrie& trie) {
  if (status_ != kResultSuccess) return status_;
  if (trie.firstLayer() != nullptr) return keep(trie.write(file_));
  SuccinctTrie empty;
  TrieKeyBatch none;
  if (empty.build(none, 0) != kTrieSuccess) return fail(kResultOutOfMemory);
  return keep(empty.write(file_));
}

EngineResult QvrReader::keep(EngineResult result) {
  if (status_ == kResultSuccess) status_ = result;
  return status_;
}

uint64_t QvrReader::bytesLeft() const {
  uint32_t size = 0;
  // A position beyond the size would make the subtraction wrap to a huge number, so it counts as
  // nothing left, as does a failed size query.
  if (ZOMPal_GetFileSize(context_, file_, &size) != kResultSuccess || file_->position > size)
    return 0;
  return size - file_->position;
}

EngineResult QvrReader::expect(uint64_t count, uint64_t recordBytes) {
  if (status_ != kResultSuccess) return status_;
  // Dividing avoids the overflow that count * recordBytes could have: with 10 bytes left and
  // records of 3 bytes, a count of 3 passes and 4 fails.
  if (recordBytes != 0 && count > bytesLeft() / recordBytes) return keep(kResultBadData);
  return kResultSuccess;
}

EngineResult QvrReader::getBytes(uint8_t* bytes, uint32_t count) {
  if (status_ != kResultSuccess) return status_;
  return keep(ZOMPal_Read(context_, file_, count, bytes));
}

EngineResult QvrReader::get8(uint8_t* value) { return getBytes(value, 1); }

EngineResult QvrReader::get16(uint16_t* value) {
  // Zeroed because getBytes() reads nothing after an earlier failure; the value then comes out as
  // 0 rather than as stray stack bytes.
  uint8_t bytes[2] = {};
  getBytes(bytes, sizeof bytes);
  *value = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
  return status_;
}

EngineResult QvrReader::get32(uint32_t* value) {
  uint8_t bytes[4] = {};
  getBytes(bytes, sizeof bytes);
  *value = uint32_t{bytes[0]} | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16) |
           (uint32_t{bytes[3]} << 24);
  return status_;
}

EngineResult QvrReader::getText(std::u16string* text, uint32_t limit) {
  uint32_t length = 0;
  get32(&length);
  // The limit is tested before the bytes left, so an overlong text gives kResultBadFileHeader even
  // when the file is also too short to hold it.
  if (status_ == kResultSuccess && length > limit) return keep(kResultBadFileHeader);
  if (expect(length, 2) != kResultSuccess) return status_;
  text->assign(length, u'\0');
  for (uint32_t i = 0; i < length && status_ == kResultSuccess; ++i) {
    uint16_t unit = 0;
    get16(&unit);
    (*text)[i] = static_cast<char16_t>(unit);
  }
  return status_;
}

EngineResult QvrReader::getTrie(SuccinctTrie* trie) {
  if (status_ != kResultSuccess) return status_;
  return keep(trie->read(file_));
}

EngineResult writeQvrFile(const char* path, const std::function<EngineResult(QvrWriter&)>& write) {
  ZOMPalContext context;
  ZOMPalFile* file = ZOMPal_CreateFile(&context, path);
  if (file == nullptr) return kResultOutOfMemory;
  QvrWriter writer(&context, file);
  const EngineResult result = write(writer);
  // A failed callback closes the file without a commit and its result is passed on; after a
  // success the result of the close is the answer.
  if (result != kResultSuccess) {
    ZOMPal_CloseFileNoCommit(&context, file);
    return result;
  }
  return ZOMPal_CloseFile(&context, file);
}

EngineResult readQvrFile(const char* path, const std::function<EngineResult(QvrReader&)>& read) {
  ZOMPalContext context;
  // The null test comes first, so ZOMPal_FileExists never receives a null path.
  if (path == nullptr || !ZOMPal_FileExists(&context, path)) return kResultNothingFound;
  ZOMPalFile* file = ZOMPal_OpenFileForRead(&context, path);
  if (file == nullptr) return kResultOutOfMemory;
  QvrReader reader(&context, file);
  const EngineResult result = read(reader);
  ZOMPal_CloseFileNoCommit(&context, file);
  return result;
}
