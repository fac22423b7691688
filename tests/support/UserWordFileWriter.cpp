/*
 * Turns a Contents description into the bytes of a user word file and moves them to and from disk.
 * The version decides which header fields, record fields and sections image() emits, and the order
 * of its writes is the layout itself. Counts come from the vectors unless Contents announces
 * others, so a file can claim more or fewer entries than it holds. writeFile() scrambles the plain
 * image, and readFile() runs the same step again to get it back.
 */
#include "support/UserWordFileWriter.h"

#include <fstream>
#include <iterator>

#include "FileScrambler.h"

namespace userwordfile {
namespace {

class Out {
 public:
  void u8(uint8_t value) { bytes.push_back(value); }
  void u16(uint16_t value) {
    u8(static_cast<uint8_t>(value >> 8));
    u8(static_cast<uint8_t>(value));
  }
  void u32(uint32_t value) {
    u16(static_cast<uint16_t>(value >> 16));
    u16(static_cast<uint16_t>(value));
  }
  // Low byte first, the reverse of u16(): 0x3042 is written as 42 30.
  void units(const std::u16string& text) {
    for (char16_t unit : text) {
      u8(static_cast<uint8_t>(unit));
      u8(static_cast<uint8_t>(unit >> 8));
    }
  }
  std::vector<uint8_t> bytes;
};

void record(const Contents& contents, const Record& r, Out* out) {
  out->u32(r.id);
  out->u8(r.flags);
  if (contents.version >= 7) out->u16(r.learned);
  // Counts UTF-16 units, not bytes, and keeps the low eight bits: a text of 300 units announces 44
  // unless length is given.
  out->u8(r.length.value_or(static_cast<uint8_t>(r.text.size())));
  out->units(r.text);
  if (contents.version >= 7 || contents.readingIndexes) out->u16(r.readingIndex);
}

}  // namespace

// The fixed fields take 4+4+4+2+4+4 = 22 bytes; version 3 adds a 4-byte bitmap count, and version
// 4 another 8 for the second set, which moves the bitmap count to offset 30.
size_t headerBytes(uint32_t version) { return version >= 4 ? 34 : version == 3 ? 26 : 22; }

std::vector<uint8_t> image(const Contents& c) {
  Out out;
  const bool split = c.version >= 4;
  // Without a split, 2 first and 3 second records are announced as 5.
  const uint32_t first = static_cast<uint32_t>(c.first.size() + (split ? 0 : c.second.size()));
  out.u32(c.magic);
  out.u32(c.version);
  out.u32(c.wordLimit);
  out.u16(c.wordLimitEnabled);
  out.u32(c.lastWordId);
  out.u32(c.firstCount.value_or(first));
  if (split) {
    out.u32(c.secondCount.value_or(static_cast<uint32_t>(c.second.size())));
    out.u32(c.lastSecondWordId);
  }
  if (c.version >= 3) out.u32(c.bitmapCount.value_or(static_cast<uint32_t>(c.bitmaps.size())));
  for (const Record& r : c.first) record(c, r, &out);
  for (const Record& r : c.second) record(c, r, &out);
  if (c.version >= 3) {
    for (const Bitmap& b : c.bitmaps) {
      out.u32(b.id);
      out.u8(static_cast<uint8_t>(b.bytes.size()));
      for (uint8_t byte : b.bytes) out.u8(byte);
    }
  }
  if (c.version >= 2) {
    out.u32(c.rowCount.value_or(static_cast<uint32_t>(c.rows.size())));
    for (const SpecialRow& row : c.rows) {
      // Row characters go through u16(), so they are big-endian, unlike record text.
      out.u16(row.base);
      out.u32(static_cast<uint32_t>(row.alternatives.size()));
      for (char16_t alternative : row.alternatives) out.u16(alternative);
    }
  }
  return out.bytes;
}

std::vector<uint8_t> scramble(std::vector<uint8_t> bytes) {
  FileScrambler scrambler;
  scrambler.rollingXor(bytes.data(), bytes.size());
  return bytes;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& plain) {
  const std::vector<uint8_t> scrambled = scramble(plain);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(scrambled.data()),
             static_cast<std::streamsize>(scrambled.size()));
  return static_cast<bool>(file);
}

std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return {};
  // The extra parentheses keep this from being parsed as a function declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                             std::istreambuf_iterator<char>());
  return scramble(std::move(bytes));
}

}  // namespace userwordfile
