#include "intents/QvrFile.h"

#include "trie/SuccinctTrie.h"

EngineResult QvrWriter::putBytes(const uint8_t* bytes, uint32_t count) {
  return ZOMPal_Write(context_, file_, count, bytes);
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
  if (text.size() > UINT32_MAX / 2) return kResultWriteFailed;
  const EngineResult result = put32(static_cast<uint32_t>(text.size()));
  if (result != kResultSuccess) return result;
  if (text.empty()) return kResultBadArgument;
  for (const char16_t unit : text) {
    const EngineResult written = put16(unit);
    if (written != kResultSuccess) return written;
  }
  return kResultSuccess;
}

EngineResult QvrWriter::putTrie(const SuccinctTrie& trie) {
  if (trie.firstLayer() != nullptr) return trie.write(file_);
  SuccinctTrie empty;
  TrieKeyBatch none;
  if (empty.build(none, 0) != kTrieSuccess) return kResultOutOfMemory;
  return empty.write(file_);
}

uint64_t QvrReader::bytesLeft() const {
  uint32_t size = 0;
  if (ZOMPal_GetFileSize(context_, file_, &size) != kResultSuccess || file_->position > size)
    return 0;
  return size - file_->position;
}

EngineResult QvrReader::expect(uint64_t count, uint64_t recordBytes) const {
  const uint64_t left = bytesLeft();
  if (recordBytes != 0 && count > left / recordBytes) return kResultBadData;
  return kResultSuccess;
}

EngineResult QvrReader::getBytes(uint8_t* bytes, uint32_t count) {
  return ZOMPal_Read(context_, file_, count, bytes);
}

EngineResult QvrReader::get8(uint8_t* value) { return getBytes(value, 1); }

EngineResult QvrReader::get16(uint16_t* value) {
  uint8_t bytes[2];
  const EngineResult result = getBytes(bytes, sizeof bytes);
  if (result == kResultSuccess) *value = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
  return result;
}

EngineResult QvrReader::get32(uint32_t* value) {
  uint8_t bytes[4];
  const EngineResult result = getBytes(bytes, sizeof bytes);
  if (result == kResultSuccess) {
    *value = uint32_t{bytes[0]} | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16) |
             (uint32_t{bytes[3]} << 24);
  }
  return result;
}

EngineResult QvrReader::getText(std::u16string* text, uint32_t limit) {
  uint32_t length = 0;
  EngineResult result = get32(&length);
  if (result != kResultSuccess) return result;
  if (length > limit) return kResultBadFileHeader;
  result = expect(length, 2);
  if (result != kResultSuccess) return result;
  text->assign(length, u'\0');
  for (uint32_t i = 0; i < length; ++i) {
    uint16_t unit = 0;
    result = get16(&unit);
    if (result != kResultSuccess) return result;
    (*text)[i] = static_cast<char16_t>(unit);
  }
  return kResultSuccess;
}

EngineResult QvrReader::getTrie(SuccinctTrie* trie) { return trie->read(file_); }
