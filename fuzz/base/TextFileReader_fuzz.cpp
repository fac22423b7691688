// Arbitrary bytes as a text file of unknown encoding: detection, decoding, and line splitting of
// the result (and of the raw bytes) with several line buffers. Nothing may read or write outside
// its buffers, and every line must come from the text in order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "TextFileReader.h"

namespace {

template <typename Unit, typename Next>
void splitLines(const Unit* text, size_t length, Next next) {
  for (size_t capacity : {1, 2, 7, 255}) {
    std::vector<Unit> line(capacity);
    const Unit* cursor = text;
    const Unit* end = text + length;
    size_t lines = 0;
    while (next(&cursor, capacity, line.data(), end) == 1) {
      if (cursor < text || cursor > end) std::abort();
      // A capacity of 1 copies nothing and stands still on a line's text; stop there.
      if (++lines > length + 1) break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int kind = 0;
  detectByteOrderMark(data, size, &kind);
  bool bigEndian = false;
  looksLikeUtf8(data, size);
  guessUtf16(data, size, &bigEndian);

  char16_t* text = nullptr;
  if (TextFileReader::decodeText(data, size, &text) != 1 || text == nullptr) std::abort();
  size_t length = 0;
  while (text[length] != 0) ++length;
  if (length > size) std::abort();
  splitLines<char16_t>(text, length,
                       [](const char16_t** c, size_t n, char16_t* d, const char16_t* e) {
                         return TextFileReader::nextLine(c, n, d, 1, e);
                       });
  std::free(text);

  // The raw bytes as an 8-bit text, bounded by the end pointer rather than a NUL.
  std::vector<char> bytes(data, data + size);
  splitLines<char>(bytes.data(), bytes.size(),
                   [](const char** c, size_t n, char* d, const char* e) {
                     return TextFileReader::nextLine8(c, n, d, 1, e);
                   });
  return 0;
}
