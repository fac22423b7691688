// TextFileWriter: writes UTF-8 text files (exports and tab-separated dumps), by default with a
// byte-order mark; the line forms end each text with CR LF.
//
// UTF-16 text is converted through a fixed chunk buffer (1024 bytes by default, at least 512)
// and each chunk is written with one call, so a text of any length needs no more memory.
//
// An existing file is replaced safely: the writer writes a temporary file beside it, and only a
// close after which every write succeeded puts it in the file's place (through the data-file
// adapter's rewrite), so a failed write leaves the old file as it was. A new file is written
// directly.
//
// Typical use:
//   TextFileWriter* writer = nullptr;
//   if (TextFileWriter::open(&writer, kTextFileOverwrite, 0, path) != 1) ...
//   TextFileWriter::writeLine(writer, u"word\t12");
//   result = TextFileWriter::close(&writer);
#pragma once

#include <cstddef>
#include <cstdint>

#include "EngineResult.h"
#include "ZOMPal.h"

// Flags of TextFileWriter::open.
inline constexpr uint32_t kTextFileOverwrite = 1;  // an existing file may be replaced
inline constexpr uint32_t kTextFileNoMark = 2;     // no UTF-8 byte-order mark

class TextFileWriter {
 public:
  static constexpr uint64_t kDefaultChunk = 1024;
  static constexpr uint64_t kSmallestChunk = 512;

  static bool fileExists(const char* path);

  // 13 null path or writer address; 10 when the file exists without kTextFileOverwrite (the
  // file is not touched) or the mark cannot be written; 12 when the file cannot be created; 16
  // without memory; else 1 and *writer.
  static EngineResult open(TextFileWriter** writer, uint32_t flags, uint64_t bufferSize,
                           const char* path);
  // Puts the file in place and frees the writer; *writer becomes null. 1, or the failing
  // result of the commit (0 when a write had failed: the old file stays); 13 for null.
  static EngineResult close(TextFileWriter** writer);

  // UTF-16 text as UTF-8: count units, 0 meaning up to the NUL. 13 for a null writer or text;
  // 10 for a failed or short write; kUtfCut (107) for a text ending in a lone high surrogate,
  // whose last chunk is then not written.
  static EngineResult write(TextFileWriter* writer, const char16_t* text);
  static EngineResult write(TextFileWriter* writer, const char16_t* text, size_t count);
  static EngineResult writeLine(TextFileWriter* writer, const char16_t* text);
  static EngineResult writeLine(TextFileWriter* writer, const char16_t* text, size_t count);

  // An 8-bit text as it is. The extra argument is not used.
  static EngineResult writeNarrow(TextFileWriter* writer, const char* text);
  static EngineResult writeNarrow(TextFileWriter* writer, const char* text, uint32_t extra);
  static EngineResult writeNarrowLine(TextFileWriter* writer, const char* text);
  static EngineResult writeNarrowLine(TextFileWriter* writer, const char* text, uint32_t extra);

  // open, one write, close: the result of the first failing step.
  static EngineResult writeFile(uint32_t flags, uint64_t bufferSize, const char* path,
                                const char16_t* text, size_t count);
  static EngineResult writeNarrowFile(uint32_t flags, uint64_t bufferSize, const char* path,
                                      const char* text, uint32_t extra);

 private:
  TextFileWriter() = default;
  static EngineResult writeUtf16(TextFileWriter* writer, const char16_t* text, size_t count,
                                 bool line);
  static EngineResult writeBytes(TextFileWriter* writer, const char* text, bool line);
  EngineResult put(const void* bytes, uint32_t length);

  ZOMPalContext context_;
  ZOMPalFile* file_ = nullptr;  // no image: every write goes straight through the handle
  uint64_t bufferSize_ = 0;
  uint8_t* buffer_ = nullptr;  // bufferSize_ + 10 bytes behind the record
};
