// TextFileReader: loads a text file of unknown encoding into one NUL-terminated UTF-16 buffer,
// and splits such a buffer (or an 8-bit one) into lines.
//
// Encoding, decided on the first 512 bytes: a byte-order mark (EF BB BF UTF-8, FF FE UTF-16
// little-endian, FE FF UTF-16 big-endian) is obeyed and skipped; without one, text that looks
// like UTF-8 is read as UTF-8, else text that looks like UTF-16 (and has an even size) as UTF-16
// of the guessed byte order, else each byte becomes one unit. UTF-8 is decoded leniently: a
// malformed or cut sequence becomes U+FFFD, so no text ever ends early.
//
// Typical use:
//   char16_t* text = nullptr;
//   if (TextFileReader::readFile(path, &text) != 1) ...
//   const char16_t* cursor = text;
//   char16_t line[255];
//   while (TextFileReader::nextLine(&cursor, 255, line, 1, nullptr) == 1) use(line);
//   free(text);
#pragma once

#include <cstddef>
#include <cstdint>

#include "EngineResult.h"

// Encoding kinds of the reader.
enum TextEncodingKind : int {
  kTextEncodingBytes = 0,  // each byte one unit
  kTextEncodingUtf8 = 1,
  kTextEncodingUtf16 = 2,  // host order (little-endian)
  kTextEncodingUtf16BE = 3,
};

class TextFileReader {
 public:
  // How much of the file decides the encoding.
  static constexpr size_t kDetectionWindow = 512;

  TextFileReader() = default;
  ~TextFileReader() = default;

  // The whole file as a new NUL-terminated UTF-16 buffer that the caller frees with free(); an
  // empty file gives a buffer holding only the NUL. 1; 0 with *text null when the file cannot
  // be read or memory runs out.
  static EngineResult readFile(const char* path, char16_t** text);
  // The same for bytes already in memory (readFile decodes through it).
  static EngineResult decodeText(const uint8_t* bytes, size_t size, char16_t** text);

  // Copies the next line at *cursor into dst (at most capacity - 1 units, terminated) and moves
  // the cursor past its line end (LF, CR or CR LF). A line longer than dst continues at the next
  // call. The line ends at end (when not null) or at the text's NUL. 1, an empty line included;
  // 0 at the end or for a null argument or capacity 0. flag changes nothing.
  static EngineResult nextLine(const char16_t** cursor, size_t capacity, char16_t* dst, int flag,
                               const char16_t* end);
  static EngineResult nextLine8(const char** cursor, size_t capacity, char* dst, int flag,
                                const char* end);
};

// kind and true for a byte-order mark at the start of the bytes; kind 0 and false otherwise.
bool detectByteOrderMark(const uint8_t* bytes, size_t length, int* kind);
// Every byte is ASCII or part of a well-led multi-byte sequence, and there is at least one such
// sequence. A sequence cut by the end of the sample counts.
bool looksLikeUtf8(const uint8_t* bytes, size_t length);
// Plenty of zero bytes, or a byte order betrayed by the distribution of the high and low bytes.
bool guessUtf16(const uint8_t* bytes, size_t length, bool* bigEndian);
bool looksLikeUtf16(const uint8_t* bytes, size_t length);

// The decoders of readFile: each writes at most length units into out and returns how many.
size_t widenBytes(const uint8_t* bytes, size_t length, char16_t* out);
size_t decodeUtf8Simple(const uint8_t* bytes, size_t length, char16_t* out);
size_t decodeUtf16BigEndian(const uint8_t* bytes, size_t length, char16_t* out);
