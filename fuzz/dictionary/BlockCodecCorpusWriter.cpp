// Writes the seed corpus of the block_codec fuzz target: small blocks of each coding, each file
// the output capacity (u16, little-endian) followed by the block.

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/dictionary/BlockCodec.h"
#include "engine/dictionary/BlockEncoder.h"

namespace {

// Each of the three codings packs each of the six texts, which gives 18 seeds named after coding
// and text. The texts range from nothing at all through common word endings and long repeats to
// Chinese in two byte layouts. The first block that cannot be encoded or written ends the run with
// exit code 1.
std::vector<uint8_t> ascii(const std::string& text) { return {text.begin(), text.end()}; }

// Units in the compact layout: U+0001 to U+00FF as one byte, else 0, high byte, low byte.
std::vector<uint8_t> compact(const std::u16string& text) {
  std::vector<uint8_t> bytes;
  for (char16_t unit : text) {
    // A zero byte announces the three-byte form, so U+0000 has to take that form too. U+4E2D
    // becomes 00 4E 2D.
    if (unit != 0 && unit < 0x100) {
      bytes.push_back(static_cast<uint8_t>(unit));
    } else {
      bytes.insert(bytes.end(), {0, static_cast<uint8_t>(unit >> 8), static_cast<uint8_t>(unit)});
    }
  }
  return bytes;
}

std::vector<uint8_t> twoBytePerUnit(const std::u16string& text) {
  std::vector<uint8_t> bytes;
  for (char16_t unit : text) {
    // The low byte comes first here, unlike in the compact form: U+4E2D becomes 2D 4E.
    bytes.insert(bytes.end(), {static_cast<uint8_t>(unit), static_cast<uint8_t>(unit >> 8)});
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  // None of the nine units is below 0x100, so the compact layout takes 27 bytes and the other 18.
  const std::u16string chinese = u"\u4E2D\u6587\u5B57\u5178\u4E2D\u6587\u8F93\u5165\u6CD5";
  const struct {
    const char* name;
    std::vector<uint8_t> text;
  } texts[] = {
      {"empty", {}},
      {"banana", ascii("banana")},
      {"suffixes", ascii("ableacusaddressedaptedagonalogyoundoundsoundedsoundingly")},
      {"repeats", ascii("abcabcabcabcabcabcabcabcabcabcabcabcabcabcxyzxyzxyzxyzxyzxyz")},
      {"chinese-compact", compact(chinese)},
      {"chinese-two-byte", twoBytePerUnit(chinese)},
  };
  const struct {
    uint32_t type;
    const char* name;
  } codings[] = {
      {kCodecHuffman, "huffman"}, {kCodecQuickLz, "quicklz"}, {kCodecBriefLz, "brieflz"}};
  // The seed does not store its coding type, since the target tries each block with types 0 to 11.
  for (const auto& coding : codings) {
    for (const auto& text : texts) {
      std::vector<uint8_t> block;
      if (!encodeBlock(coding.type, text.text, &block)) return 1;
      // 256 is stored as 00 01 and leaves room for the longest text. It has to stay a compile-time
      // constant, or the shift inside the braces below becomes a narrowing error.
      const uint16_t capacity = 256;
      std::vector<uint8_t> seed = {static_cast<uint8_t>(capacity), capacity >> 8};
      seed.insert(seed.end(), block.begin(), block.end());
      const std::string path = std::string(argv[1]) + "/" + coding.name + "-" + text.name;
      std::ofstream out(path, std::ios::binary);
      out.write(reinterpret_cast<const char*>(seed.data()),
                static_cast<std::streamsize>(seed.size()));
      if (!out) return 1;
    }
  }
  return 0;
}
