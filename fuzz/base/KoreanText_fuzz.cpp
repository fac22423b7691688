// Runs arbitrary UTF-16 text through the text functions that take what the user typed: Hangul
// composition, decomposition and queries, emoji measuring, case mapping and width toggling. Each
// must stay inside the buffers sized as their callers size them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "CharClass.h"
#include "Hangul.h"
#include "UnicodeCase.h"
#include "UnicodeText.h"
#include "WideString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<char16_t> text(size / 2 + 1, 0);
  if (size >= 2) std::memcpy(text.data(), data, size / 2 * 2);
  std::replace(text.begin(), text.end() - 1, char16_t{0}, char16_t{0x3131});
  const size_t length = text.size() - 1;

  std::vector<char16_t> composed(length + 1);
  hangulComposeJamo(text.data(), composed.data());
  std::vector<char16_t> decomposed(5 * length + 1);
  hangulDecomposeSyllables(text.data(), decomposed.data());
  hangulIsConsonantQuery(text.data(), length);
  hangulMatchConsonantQuery(decomposed.data(), text.data(), length);
  hangulCompareJamoPrefix(decomposed.data(), text.data(), length);
  char16_t rows[8][kHangulRowUnits];
  uint32_t count = 0;
  hangulExpandTrailingStroke(text.data(), rows, &count);

  size_t units = 0;
  unicodeScanEmojiSequence(text.data(), 0, &units);
  if (units > length) __builtin_trap();
  unicodeEmojiLength(text.data(), 0, &units);
  if (units > length) __builtin_trap();

  std::vector<char16_t> toggled(2 * length + 1);
  unicodeToggleWidth(text.data(), toggled.data());
  WideString wide(text.data(), length);
  wide.toUpper();
  wide.toLower();
  wide.replaceAll(u"\u3131", u"\u3131\u314F");
  return 0;
}
