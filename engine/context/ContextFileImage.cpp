#include "engine/context/ContextFileImage.h"

#include <algorithm>

#include "FileScrambler.h"
#include "zomsystem/zomfilereplace.h"

namespace {

// Scheme 1 scrambles the bytes after a file's last whole group of four by the file's size. They
// lie within the check value, which is always written last: every byte written before it is
// scrambled by its offset alone.
constexpr uint64_t kSizeNotKnown = UINT64_MAX;

}  // namespace

EngineResult ImageWriter::open(const char* path) {
  if (file_ != nullptr) return kResultBadArgument;
  buffer_.reset(static_cast<uint8_t*>(std::malloc(kPartBytes)));
  if (!buffer_) return kResultOutOfMemory;
  filled_ = 0;
  written_ = 0;
  failed_ = false;
  ZOMCrc32_InitDefault(&crc_);
  ZOMPalFile* file = ZOMPal_AllocFile(context_, path, "wb");
  if (file == nullptr) return kResultFileOpenFailed;
  if (ZOMPal_PrepareRewrite(context_, file) != kResultSuccess) {
    ZOMPal_FreeFile(context_, &file);
    return kResultFileOpenFailed;
  }
  file_ = file;
  return kResultSuccess;
}

void ImageWriter::spill(const void* data, size_t length) {
  if (file_ == nullptr) {
    failed_ = true;
    return;
  }
  const auto* from = static_cast<const uint8_t*>(data);
  while (length > 0) {
    if (filled_ == kPartBytes) {
      check();
      drain(kSizeNotKnown);
    }
    const size_t n = std::min(length, kPartBytes - filled_);
    std::memcpy(buffer_.get() + filled_, from, n);
    filled_ += n;
    from += n;
    length -= n;
  }
}

void ImageWriter::check() { ZOMCrc32_Update(&crc_, buffer_.get(), filled_); }

void ImageWriter::drain(uint64_t fileSize) {
  FileScrambler::applyAt(scheme_, buffer_.get(), filled_, written_, fileSize);
  if (!failed_ && filled_ > 0) {
    failed_ = ZOMReplace_StepFails(ZOMReplaceStep::kWriteImage) ||
              ZOMPal_Write(context_, file_, static_cast<uint32_t>(filled_), buffer_.get()) !=
                  kResultSuccess;
  }
  written_ += filled_;
  filled_ = 0;
  if (source_ != nullptr) source_->dropResidentPages();
}

EngineResult ImageWriter::commit() {
  if (file_ == nullptr) return kResultWriteFailed;
  check();
  uint8_t value[kContextCheckBytes];
  checkValueOf(ZOMCrc32_GetValue(&crc_), order_, value);
  if (kPartBytes - filled_ < sizeof value) drain(kSizeNotKnown);
  std::memcpy(buffer_.get() + filled_, value, sizeof value);
  filled_ += sizeof value;
  drain(written_ + filled_);
  if (failed_) {
    abandon();
    return kResultWriteFailed;
  }
  ZOMPalFile* file = file_;
  file_ = nullptr;
  return ZOMPal_CloseFile(context_, file);
}

void ImageWriter::abandon() {
  if (file_ == nullptr) return;
  // The file was new and written under its own name: what there is of it must not pass for a
  // saved file.
  if (file_->createdTarget != 0) ZOMPal_DeleteFile(context_, file_->path, 1);
  ZOMPal_CloseFileNoCommit(context_, file_);
  file_ = nullptr;
}
