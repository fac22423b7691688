// Helpers of the text-file tests: a text file owned by one test, the bytes of a text in each
// encoding, and whole-file line readers.
#ifndef TESTS_ENGINE_ZOMSYSTEM_ZOMTEXTFILETESTING_H
#define TESTS_ENGINE_ZOMSYSTEM_ZOMTEXTFILETESTING_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zomsystem/zomtextfile.h"

namespace zomtest {

// What a read returns when no text is left. It comes with a count of 0, and the line loops below
// end on it.
constexpr ZOMStatus kTextEndOfFile = 0xC0180020;
// Given for null pointers, sizes or limits out of range and an unknown seek origin.
constexpr ZOMStatus kTextInvalid = 0xC0180005;
// Given when the file is not open, or was opened with an access that does not allow the call.
constexpr ZOMStatus kTextWrongState = 0xC0180007;
constexpr ZOMStatus kTextOpenFailed = 0xC0180024;

// The encodings with a byte-order mark, for tables over all of them.
constexpr ZOMTextEncoding kMarkedEncodings[] = {kZOMTextEncodingUtf8, kZOMTextEncodingUtf16BE,
                                                kZOMTextEncodingUtf16LE, kZOMTextEncodingUtf32BE,
                                                kZOMTextEncodingUtf32LE};

// Labels for failure messages. Any value without a case, the detect request among them, reads as
// detect.
inline const char* encodingName(ZOMTextEncoding encoding) {
  switch (encoding) {
    case kZOMTextEncoding8Bit:
      return "8-bit";
    case kZOMTextEncodingUtf8:
      return "UTF-8";
    case kZOMTextEncodingUtf16BE:
      return "UTF-16BE";
    case kZOMTextEncodingUtf16LE:
      return "UTF-16LE";
    case kZOMTextEncodingUtf32BE:
      return "UTF-32BE";
    case kZOMTextEncodingUtf32LE:
      return "UTF-32LE";
    default:
      return "detect";
  }
}

// The bytes of text (well-formed UTF-16) in an encoding, after its mark when withMark is set.
inline std::string encode(const std::u16string& text, ZOMTextEncoding encoding,
                          bool withMark = true) {
  // The text as whole characters, which UTF-8 and UTF-32 need. The 8-bit and UTF-16 cases work
  // from the original units instead.
  std::u32string characters;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // Joins a surrogate pair and steps over its second half. For D83D DE00 this is 0x10000 + (0x3D
    // << 10) + 0x200 = 0x1F600. The second half is not checked, which is why the text has to be
    // well-formed.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    characters.push_back(c);
  }
  std::string out;
  auto put = [&out](std::initializer_list<unsigned> bytes) {
    for (unsigned b : bytes) out.push_back(static_cast<char>(b));
  };
  switch (encoding) {
    case kZOMTextEncoding8Bit:
      // Keeps the low byte of each unit and writes no mark, whatever withMark says.
      for (char16_t unit : text) put({static_cast<unsigned>(unit & 0xFF)});
      return out;
    case kZOMTextEncodingUtf8:
      if (withMark) put({0xEF, 0xBB, 0xBF});
      for (char32_t c : characters) {
        if (c < 0x80) {
          put({static_cast<unsigned>(c)});
        } else if (c < 0x800) {
          // Two bytes carry 5 and 6 bits: U+00E9 becomes C3 A9.
          put({0xC0 | (c >> 6), 0x80 | (c & 0x3F)});
        } else if (c < 0x10000) {
          // Three bytes carry 4, 6 and 6 bits: U+4E2D becomes E4 B8 AD.
          put({0xE0 | (c >> 12), 0x80 | ((c >> 6) & 0x3F), 0x80 | (c & 0x3F)});
        } else {
          // Four bytes carry 3, 6, 6 and 6 bits: U+1F600 becomes F0 9F 98 80.
          put({0xF0 | (c >> 18), 0x80 | ((c >> 12) & 0x3F), 0x80 | ((c >> 6) & 0x3F),
               0x80 | (c & 0x3F)});
        }
      }
      return out;
    case kZOMTextEncodingUtf16BE:
    case kZOMTextEncodingUtf16LE: {
      const bool big = encoding == kZOMTextEncodingUtf16BE;
      std::u16string units = text;
      // The mark goes in as an ordinary unit, so the byte order chosen below turns it into FE FF
      // or FF FE.
      if (withMark) units.insert(units.begin(), u'\uFEFF');
      for (char16_t u : units) {
        big ? put({static_cast<unsigned>(u >> 8), static_cast<unsigned>(u & 0xFF)})
            : put({static_cast<unsigned>(u & 0xFF), static_cast<unsigned>(u >> 8)});
      }
      return out;
    }
    // Takes both UTF-32 encodings; any value without a case of its own is written as
    // little-endian.
    default: {
      const bool big = encoding == kZOMTextEncodingUtf32BE;
      if (withMark) characters.insert(characters.begin(), 0xFEFF);
      for (char32_t c : characters) {
        for (int i = 0; i < 4; ++i) {
          // Big-endian shifts by 24, 16, 8 and 0, little-endian the other way round, so U+4E2D
          // gives 00 00 4E 2D or 2D 4E 00 00.
          const int shift = big ? 24 - 8 * i : 8 * i;
          put({static_cast<unsigned>((c >> shift) & 0xFF)});
        }
      }
      return out;
    }
  }
}

// Owns a text file for one test; an open file is discarded at the end.
class TextFile {
 public:
  // EXPECT and not ASSERT, because ASSERT returns from the function and cannot be used in a
  // constructor. If creation fails, file_ may stay null, which the destructor allows for.
  TextFile() { EXPECT_EQ(ZOMTextFile_Create(&file_, nullptr), ZOM_SUCCESS); }
  ~TextFile() {
    if (file_ == nullptr) return;
    // A test that stops at a failed ASSERT leaves its file open, so it is closed here before it is
    // destroyed.
    if (file_->open != 0) ZOMTextFile_Close(file_, kZOMTextCloseDiscard);
    ZOMTextFile_Destroy(&file_);
  }
  // A copy would destroy the same file a second time.
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  ZOMTextFile* get() { return file_; }
  // Gives tests direct sight of fields such as encoding, dataStart and noMark.
  ZOMTextFile* operator->() { return file_; }
  ZOMStatus open(const std::string& path, uint32_t mode) {
    return ZOMTextFile_Open(file_, path.c_str(), mode);
  }
  ZOMStatus close(uint32_t how = kZOMTextCloseKeep) { return ZOMTextFile_Close(file_, how); }

  ZOMStatus write(const std::u16string& text) {
    uint64_t written = 0;
    return ZOMTextFile_Write16(file_, text.data(), text.size(), &written);
  }
  ZOMStatus writeLine(const std::u16string& text) {
    uint64_t written = 0;
    return ZOMTextFile_WriteLine16(file_, text.data(), text.size(), &written);
  }

  // Every remaining line through ZOMTextFile_ReadLine16; *end gets the status that ended them.
  std::vector<std::u16string> lines16(uint64_t capacity = 256, ZOMStatus* end = nullptr) {
    std::vector<std::u16string> lines;
    std::vector<char16_t> buffer(capacity);
    for (;;) {
      uint64_t count = 0;
      const ZOMStatus status = ZOMTextFile_ReadLine16(file_, buffer.data(), capacity, &count);
      // Any status but success ends the loop, errors included, and text delivered along with that
      // status is not added. Tests of such text call the reader themselves.
      if (status != ZOM_SUCCESS) {
        if (end != nullptr) *end = status;
        return lines;
      }
      EXPECT_EQ(buffer[count], 0) << "each line is terminated";
      // A line of capacity units or more takes several entries, as the reader hands it out in
      // pieces.
      lines.emplace_back(buffer.data(), count);
    }
  }
  // The same through ZOMTextFile_ReadLine8.
  std::vector<std::string> lines8(uint64_t capacity = 256) {
    std::vector<std::string> lines;
    std::vector<char> buffer(capacity);
    uint64_t count = 0;
    // The status that ends the loop is not passed on, so an error looks like the end of the file
    // here.
    while (ZOMTextFile_ReadLine8(file_, buffer.data(), capacity, &count) == ZOM_SUCCESS) {
      lines.emplace_back(buffer.data(), count);
    }
    return lines;
  }
  uint64_t position() {
    uint64_t at = 0;
    EXPECT_EQ(ZOMTextFile_GetPosition(file_, &at), ZOM_SUCCESS);
    return at;
  }

 private:
  ZOMTextFile* file_ = nullptr;
};

// Direct and buffered, for tables that run over both.
constexpr uint32_t kStorages[] = {0, kZOMTextBuffered};

inline const char* storageName(uint32_t storage) {
  return storage == kZOMTextBuffered ? "buffered" : "direct";
}

}  // namespace zomtest

#endif  // TESTS_ENGINE_ZOMSYSTEM_ZOMTEXTFILETESTING_H
