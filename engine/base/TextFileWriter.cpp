/*
 * Carries a text to disk through a writer that lives in one memory block with its chunk buffer.
 * UTF-16 text is converted piece by piece into that buffer, while 8-bit text goes to the file
 * directly; both end in put, which folds a failed write into a single result. A writer is made by
 * open and must be ended by close, which commits the file and frees the block. The whole-file
 * forms run that sequence for a single text.
 */
#include "TextFileWriter.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "UtfConversion.h"
#include "zomsystem/zomstrings.h"

namespace {

constexpr uint8_t kUtf8Mark[] = {0xEF, 0xBB, 0xBF};
constexpr char kLineEnd[] = "\r\n";
constexpr uint64_t kChunkSpare = 10;  // room for the CR LF behind a full chunk

}  // namespace

bool TextFileWriter::fileExists(const char* path) {
  // A context of its own lets this be asked before a writer exists, as open does.
  ZOMPalContext context;
  ZOMPal_InitContext(&context);
  const bool exists = ZOMPal_FileExists(&context, path);
  ZOMPal_ReleaseContext(&context);
  return exists;
}

EngineResult TextFileWriter::open(TextFileWriter** writer, uint32_t flags, uint64_t bufferSize,
                                  const char* path) {
  if (writer == nullptr || path == nullptr) return kResultBadArgument;
  *writer = nullptr;
  if ((flags & kTextFileOverwrite) == 0 && fileExists(path)) return kResultWriteFailed;
  if (bufferSize == 0) bufferSize = kDefaultChunk;
  if (bufferSize < kSmallestChunk) bufferSize = kSmallestChunk;
  // Chunk lengths are passed to put as 32-bit values, so the buffer and its spare bytes must stay
  // within that range.
  if (bufferSize > UINT32_MAX - kChunkSpare) return kResultBadArgument;
  // One block holds the object and, right behind it, the buffer: 1024 + 10 bytes by default. It
  // comes from calloc with the object placed in it, so it is released with free, not delete.
  void* memory = std::calloc(1, sizeof(TextFileWriter) + bufferSize + kChunkSpare);
  if (memory == nullptr) return kResultOutOfMemory;
  auto* created = new (memory) TextFileWriter;
  ZOMPal_InitContext(&created->context_);
  created->bufferSize_ = bufferSize;
  created->buffer_ = static_cast<uint8_t*>(memory) + sizeof(TextFileWriter);
  created->file_ = ZOMPal_AllocFile(&created->context_, path, "wb");
  if (created->file_ == nullptr ||
      ZOMPal_PrepareRewrite(&created->context_, created->file_) != kResultSuccess) {
    if (created->file_ != nullptr) ZOMPal_FreeFile(&created->context_, &created->file_);
    std::free(memory);
    return kResultFileOpenFailed;
  }
  *writer = created;
  if ((flags & kTextFileNoMark) == 0 && created->put(kUtf8Mark, sizeof kUtf8Mark) != 1) {
    ZOMPal_CloseFileEx(&created->context_, created->file_, 0, 1);
    std::free(memory);
    *writer = nullptr;
    return kResultWriteFailed;
  }
  return kResultSuccess;
}

EngineResult TextFileWriter::close(TextFileWriter** writer) {
  if (writer == nullptr || *writer == nullptr) return kResultBadArgument;
  TextFileWriter* self = *writer;
  const EngineResult result = ZOMPal_CloseFile(&self->context_, self->file_);
  // The context lies inside the block, so it must be released before the block is freed. Both
  // happen even when the commit failed; a close cannot be repeated.
  ZOMPal_ReleaseContext(&self->context_);
  std::free(self);
  *writer = nullptr;
  return result;
}

EngineResult TextFileWriter::put(const void* bytes, uint32_t length) {
  return ZOMPal_Write(&context_, file_, length, bytes) == kResultSuccess ? kResultSuccess
                                                                         : kResultWriteFailed;
}

EngineResult TextFileWriter::writeUtf16(TextFileWriter* writer, const char16_t* text, size_t count,
                                        bool line) {
  if (writer == nullptr || text == nullptr) return kResultBadArgument;
  // A count of 0 is measured, not taken as empty, so such a text must end in a NUL.
  if (count == 0) {
    uint64_t length = 0;
    if (ZOM_STATUS_FAILED(ZOMStrings_Length16(text, &length))) return kResultBadArgument;
    count = length;
  }
  const char16_t* source = text;
  const char16_t* end = text + count;
  for (;;) {
    uint8_t* target = writer->buffer_;
    // The converter moves source and target forward, so after a full buffer the next round goes on
    // where this one stopped.
    const EngineResult converted =
        utf16ToUtf8(&source, end, &target, writer->buffer_ + writer->bufferSize_, false);
    if (converted != kResultSuccess && converted != kUtfTargetFull) return converted;
    // Only the last chunk gets the line end. When it fills all 1024 bytes, the CR LF goes into the
    // spare bytes and 1026 bytes are written.
    if (converted == kResultSuccess && line) {
      std::memcpy(target, kLineEnd, 2);
      target += 2;
    }
    const auto length = static_cast<uint32_t>(target - writer->buffer_);
    if (writer->put(writer->buffer_, length) != kResultSuccess) return kResultWriteFailed;
    if (converted == kResultSuccess) return kResultSuccess;
  }
}

EngineResult TextFileWriter::writeBytes(TextFileWriter* writer, const char* text, bool line) {
  if (writer == nullptr || text == nullptr) return kResultBadArgument;
  const size_t length = std::strlen(text);
  // Keeps the cast below from cutting the length, with room for the two bytes of a line end.
  if (length > UINT32_MAX - 2) return kResultWriteFailed;
  EngineResult result = writer->put(text, static_cast<uint32_t>(length));
  // The line end is a second write, skipped when the text itself failed.
  if (result == kResultSuccess && line) result = writer->put(kLineEnd, 2);
  return result;
}

EngineResult TextFileWriter::write(TextFileWriter* writer, const char16_t* text) {
  return writeUtf16(writer, text, 0, false);
}
EngineResult TextFileWriter::write(TextFileWriter* writer, const char16_t* text, size_t count) {
  return writeUtf16(writer, text, count, false);
}
EngineResult TextFileWriter::writeLine(TextFileWriter* writer, const char16_t* text) {
  return writeUtf16(writer, text, 0, true);
}
EngineResult TextFileWriter::writeLine(TextFileWriter* writer, const char16_t* text, size_t count) {
  return writeUtf16(writer, text, count, true);
}
EngineResult TextFileWriter::writeNarrow(TextFileWriter* writer, const char* text) {
  return writeBytes(writer, text, false);
}
EngineResult TextFileWriter::writeNarrow(TextFileWriter* writer, const char* text, uint32_t) {
  return writeBytes(writer, text, false);
}
EngineResult TextFileWriter::writeNarrowLine(TextFileWriter* writer, const char* text) {
  return writeBytes(writer, text, true);
}
EngineResult TextFileWriter::writeNarrowLine(TextFileWriter* writer, const char* text, uint32_t) {
  return writeBytes(writer, text, true);
}

namespace {

// open, the one write, close: the result of the first step that fails.
template <typename Write>
EngineResult writeWhole(uint32_t flags, uint64_t bufferSize, const char* path, Write write) {
  TextFileWriter* writer = nullptr;
  EngineResult result = TextFileWriter::open(&writer, flags, bufferSize, path);
  if (result != kResultSuccess) return result;
  result = write(writer);
  // The writer is closed after a failed write too, since only close frees it; the write's result
  // then takes precedence over that of the close.
  const EngineResult closed = TextFileWriter::close(&writer);
  return result != kResultSuccess ? result : closed;
}

}  // namespace

EngineResult TextFileWriter::writeFile(uint32_t flags, uint64_t bufferSize, const char* path,
                                       const char16_t* text, size_t count) {
  // A count of 0 again means up to the NUL, as it is passed on unchanged.
  return writeWhole(flags, bufferSize, path,
                    [&](TextFileWriter* writer) { return write(writer, text, count); });
}

EngineResult TextFileWriter::writeNarrowFile(uint32_t flags, uint64_t bufferSize, const char* path,
                                             const char* text, uint32_t extra) {
  return writeWhole(flags, bufferSize, path,
                    [&](TextFileWriter* writer) { return writeNarrow(writer, text, extra); });
}
