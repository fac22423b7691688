// Reading and writing the fields of a ".vqc" file image: every multi-byte number passes through
// ByteOrderConverter; entry indexes of follower lists are three bytes, low byte first. The cursor
// checks every field against the end of the image (11 when the image ends first). The writer
// appends to a vector and may throw std::bad_alloc, which its callers turn into 16.
//
// The check value that ends every image the engine writes: u32 CRC-32 (ISO-HDLC) of every byte
// before it, then the four bytes "#VQC". Files written before images carried one end in their
// last section; they are read as they are.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "ByteOrderConverter.h"
#include "EngineResult.h"
#include "MappedImage.h"
#include "ZOMPal.h"
#include "zomcode/zomcrc32.h"

inline constexpr uint8_t kContextCheckTag[4] = {'#', 'V', 'Q', 'C'};
inline constexpr uint32_t kContextCheckBytes = 8;

// The bytes of the image before its check value (all of them for an image without one): 1, or 11
// when the check value does not match them.
inline EngineResult checkedImageSize(const uint8_t* image, uint32_t size,
                                     const ByteOrderConverter& order, uint32_t* dataSize) {
  *dataSize = size;
  if (image == nullptr || size < kContextCheckBytes ||
      std::memcmp(image + size - 4, kContextCheckTag, 4) != 0) {
    return kResultSuccess;
  }
  *dataSize = size - kContextCheckBytes;
  uint32_t stored = 0;
  std::memcpy(&stored, image + *dataSize, sizeof stored);
  return order.fileToHost32(stored) == ZOMCrc32_ComputeDefault(image, *dataSize) ? kResultSuccess
                                                                                 : kResultBadData;
}

// The check value of the image's size bytes, to be written after them.
inline void checkValueOf(const uint8_t* image, uint32_t size, const ByteOrderConverter& order,
                         uint8_t (&out)[kContextCheckBytes]) {
  const uint32_t crc = order.hostToFile32(size != 0 ? ZOMCrc32_ComputeDefault(image, size) : 0);
  std::memcpy(out, &crc, sizeof crc);
  std::memcpy(out + 4, kContextCheckTag, 4);
}

// Fields of an image, each checked against its end.
class ImageCursor {
 public:
  ImageCursor(const uint8_t* image, uint32_t size, const ByteOrderConverter& order)
      : image_(image), size_(size), order_(order) {}

  uint32_t remaining() const { return size_ - offset_; }
  uint32_t offset() const { return offset_; }
  // Moves to an offset within the image; false beyond its end.
  bool seek(uint32_t offset) {
    if (offset > size_) return false;
    offset_ = offset;
    return true;
  }
  // Three bytes, low byte first.
  EngineResult u24(uint32_t* value) {
    if (remaining() < 3) return kResultBadData;
    *value = image_[offset_] | (image_[offset_ + 1] << 8) | (image_[offset_ + 2] << 16);
    offset_ += 3;
    return kResultSuccess;
  }
  EngineResult skip(uint32_t bytes) {
    if (remaining() < bytes) return kResultBadData;
    offset_ += bytes;
    return kResultSuccess;
  }
  EngineResult u8(uint8_t* value) {
    if (remaining() < 1) return kResultBadData;
    *value = image_[offset_++];
    return kResultSuccess;
  }
  EngineResult u16(uint16_t* value) {
    uint16_t raw = 0;
    const EngineResult result = copy(&raw, sizeof raw);
    *value = order_.fileToHost16(raw);
    return result;
  }
  EngineResult u32(uint32_t* value) {
    uint32_t raw = 0;
    const EngineResult result = copy(&raw, sizeof raw);
    *value = order_.fileToHost32(raw);
    return result;
  }

 private:
  EngineResult copy(void* value, uint32_t bytes) {
    if (remaining() < bytes) return kResultBadData;
    std::memcpy(value, image_ + offset_, bytes);
    offset_ += bytes;
    return kResultSuccess;
  }

  const uint8_t* image_;
  uint32_t size_;
  uint32_t offset_ = 0;
  const ByteOrderConverter& order_;
};

// Appends numbers in the file's byte order to an image. Given a file, it writes the image on to the
// file whenever kDrainBytes have gathered and at finish(), so that a large file is never held whole
// beside the file's own buffer.
class ImageWriter {
 public:
  static constexpr size_t kDrainBytes = 64 * 1024;

  ImageWriter(std::vector<uint8_t>* image, const ByteOrderConverter& order,
              ZOMPalContext* context = nullptr, ZOMPalFile* file = nullptr)
      : image_(image), order_(order), context_(context), file_(file) {}
  void u8(uint8_t value) {
    image_->push_back(value);
    drainWhenFull();
  }
  void u16(uint16_t value) { append(order_.hostToFile16(value)); }
  void u32(uint32_t value) { append(order_.hostToFile32(value)); }
  // Three bytes, low byte first.
  void u24(uint32_t value) {
    u8(static_cast<uint8_t>(value));
    u8(static_cast<uint8_t>(value >> 8));
    u8(static_cast<uint8_t>(value >> 16));
  }
  // Gives back the pages of `source` each time a part is written: an image copied from a mapped
  // file in the file's order holds each of its pages only until the part it went into is out.
  void dropPagesOfEachPart(const MappedImage* source) { source_ = source; }
  // Writes what is left on to the file: 1, or 10 when any write to it failed.
  EngineResult finish() {
    drain();
    return written_ ? kResultSuccess : kResultWriteFailed;
  }

 private:
  template <typename T>
  void append(T raw) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&raw);
    image_->insert(image_->end(), bytes, bytes + sizeof raw);
    drainWhenFull();
  }
  void drainWhenFull() {
    if (file_ != nullptr && image_->size() >= kDrainBytes) drain();
  }
  void drain() {
    if (file_ == nullptr || image_->empty()) return;
    written_ = written_ && ZOMPal_Write(context_, file_, static_cast<uint32_t>(image_->size()),
                                        image_->data()) == kResultSuccess;
    image_->clear();
    if (source_ != nullptr) source_->dropResidentPages();
  }
  std::vector<uint8_t>* image_;
  const ByteOrderConverter& order_;
  ZOMPalContext* context_;
  ZOMPalFile* file_;
  const MappedImage* source_ = nullptr;
  bool written_ = true;
};
