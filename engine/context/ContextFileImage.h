// Reading and writing the fields of a ".vqc" file image: every multi-byte number passes through
// ByteOrderConverter; entry indexes of follower lists are three bytes, low byte first. The cursor
// checks every field against the end of the image (11 when the image ends first). The writer
// streams the image to its file as it is made (ImageWriter below).
//
// The check value that ends every image the engine writes: u32 CRC-32 (ISO-HDLC) of every byte
// before it, then the four bytes "#VQC". Files written before images carried one end in their
// last section; they are read as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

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

// The check value of an image whose bytes have the CRC-32 crc (0 for none), to be written after
// them.
inline void checkValueOf(uint32_t crc, const ByteOrderConverter& order,
                         uint8_t (&out)[kContextCheckBytes]) {
  const uint32_t stored = order.hostToFile32(crc);
  std::memcpy(out, &stored, sizeof stored);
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

// Writes an image to its file as it is made, through a buffer of kPartBytes: each full part is
// added to the check value, scrambled by the file's scheme at its offset and written, so that a
// file of megabytes is never held whole in memory. The file is written aside
// (ZOMPal_PrepareRewrite: a temporary file beside an existing one, else the new file itself) and
// put in place by commit(), which ends the image with its check value, forces it to the disk and
// renames it over the old file. Any failure leaves the old file whole: a writer that is not
// committed removes what it wrote when it is destroyed.
class ImageWriter {
 public:
  static constexpr size_t kPartBytes = 64 * 1024;

  ImageWriter(ZOMPalContext* context, const ByteOrderConverter& order, int32_t scheme)
      : context_(context), order_(order), scheme_(scheme) {}
  ~ImageWriter() { abandon(); }
  ImageWriter(const ImageWriter&) = delete;
  ImageWriter& operator=(const ImageWriter&) = delete;

  // Opens the file aside for writing: 1; 12 when it cannot be made; 16 without memory.
  EngineResult open(const char* path);
  void u8(uint8_t value) { bytes(&value, 1); }
  void u16(uint16_t value) { append(order_.hostToFile16(value)); }
  void u32(uint32_t value) { append(order_.hostToFile32(value)); }
  // Three bytes, low byte first.
  void u24(uint32_t value) {
    const uint8_t raw[3] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                            static_cast<uint8_t>(value >> 16)};
    bytes(raw, sizeof raw);
  }
  // Bytes as they stand in the image.
  void bytes(const void* data, size_t length) {
    if (file_ != nullptr && length <= kPartBytes - filled_) {
      std::memcpy(buffer_.get() + filled_, data, length);
      filled_ += length;
      return;
    }
    spill(data, length);
  }
  // Gives back the pages of `source` each time a part is written: an image copied from a mapped
  // file in the file's order holds each of its pages only until the part it went into is out.
  void dropPagesOfEachPart(const MappedImage* source) { source_ = source; }
  // Ends the image with its check value and puts the file in place: 1; 10 when a write failed;
  // else the failure of the commit (ZOMPal_CloseFile). The old file is whole unless 1.
  EngineResult commit();

 private:
  template <typename T>
  void append(T raw) {
    bytes(&raw, sizeof raw);
  }
  // Bytes that do not fit the buffer: it is written part by part as it fills.
  void spill(const void* data, size_t length);
  // Adds the buffer's bytes to the check value.
  void check();
  // Scrambles and writes the buffer; fileSize is the file's size once its last bytes are written.
  void drain(uint64_t fileSize);
  // Closes an unfinished file without committing it: the temporary file goes, and a new file that
  // the writer created under its own name is deleted again.
  void abandon();

  struct FreeDeleter {
    void operator()(uint8_t* block) const { std::free(block); }
  };
  ZOMPalContext* context_;
  const ByteOrderConverter& order_;
  int32_t scheme_;
  ZOMPalFile* file_ = nullptr;
  std::unique_ptr<uint8_t[], FreeDeleter> buffer_;
  size_t filled_ = 0;
  uint64_t written_ = 0;  // bytes of the file before the buffer
  ZOMCrc32Context crc_{};
  bool failed_ = false;
  const MappedImage* source_ = nullptr;
};
