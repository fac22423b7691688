/*
 * Turns UTF-8 word list files into UTF-16 words, and words into the suffix bytes that block codecs
 * are tested with. Reading cuts each line down to its word and decodes it, putting a replacement
 * character where the bytes are malformed. Grouping then sorts the words, so that those sharing
 * their first two units lie together, and codes what follows these units in the chosen layout. The
 * functions share no state.
 */
#include "DictionaryWordLists.h"

#include <algorithm>
#include <fstream>
#include <set>

namespace {

constexpr char16_t kReplacement = 0xFFFD;

void appendUtf16(char32_t c, std::u16string* out) {
  if (c < 0x10000) {
    out->push_back(static_cast<char16_t>(c));
  } else {
    // Splits the 20 bits left after the subtraction into a surrogate pair: U+20000 leaves 0x10000
    // and gives D840 DC00.
    c -= 0x10000;
    out->push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out->push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  }
}

std::u16string utf8ToUtf16(const std::string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    const uint8_t lead = static_cast<uint8_t>(text[i]);
    // 9 marks a continuation byte standing where a lead byte should be; the extra < 4 test below
    // refuses it.
    const size_t extra = lead < 0x80    ? 0
                         : lead >= 0xF0 ? 3
                         : lead >= 0xE0 ? 2
                         : lead >= 0xC0 ? 1
                                        : 9;
    // The mask keeps the lead byte's payload bits, and each continuation byte adds six. E4 BD A0
    // starts with 4 and ends as U+4F60.
    char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    bool valid = extra < 4 && extra < text.size() - i;
    for (size_t k = 1; valid && k <= extra; ++k) {
      const uint8_t next = static_cast<uint8_t>(text[i + k]);
      valid = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    if (!valid || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
      out.push_back(kReplacement);
      // Skips one byte only, so a good character right after a broken lead byte is still decoded.
      ++i;
      continue;
    }
    appendUtf16(c, &out);
    i += extra + 1;
  }
  return out;
}

// In the compact layout a 0 byte announces a two-byte unit, so U+0000 itself must take the long
// form 0, 0, 0. U+4E2D becomes 00 4E 2D there and 2D 4E in the other layout.
void appendUnit(char16_t unit, SuffixLayout layout, std::vector<uint8_t>* out) {
  if (layout == SuffixLayout::kCompact && unit != 0 && unit < 0x100) {
    out->push_back(static_cast<uint8_t>(unit));
  } else if (layout == SuffixLayout::kCompact) {
    out->insert(out->end(), {0, static_cast<uint8_t>(unit >> 8), static_cast<uint8_t>(unit)});
  } else {
    out->insert(out->end(), {static_cast<uint8_t>(unit), static_cast<uint8_t>(unit >> 8)});
  }
}

}  // namespace

std::vector<std::u16string> readWordList(const std::string& path, size_t maxWords, size_t stride) {
  std::vector<std::u16string> words;
  std::ifstream in(path);
  std::string line;
  for (size_t index = 0; words.size() < maxWords && std::getline(in, line);) {
    line = line.substr(0, line.find('/'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    // index counts non-empty lines only; a stride of 3 keeps words 0, 3 and 6. The stride must not
    // be 0.
    if (index++ % stride == 0) words.push_back(utf8ToUtf16(line));
  }
  return words;
}

std::vector<SubBlockText> subBlockTexts(std::vector<std::u16string> words, SuffixLayout layout) {
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  std::vector<SubBlockText> blocks;
  for (size_t i = 0; i < words.size();) {
    const std::u16string prefix = words[i].substr(0, 2);
    SubBlockText block{{}, 0};
    for (; i < words.size() && words[i].substr(0, 2) == prefix; ++i) {
      for (size_t k = 2; k < words[i].size(); ++k) appendUnit(words[i][k], layout, &block.bytes);
      // Counts two bytes per unit whatever the layout: "cab", "car" and "cat" give 3 compact bytes
      // but unitBytes 6.
      if (words[i].size() > 2) block.unitBytes += static_cast<uint32_t>(2 * (words[i].size() - 2));
    }
    if (!block.bytes.empty()) blocks.push_back(std::move(block));
  }
  return blocks;
}

std::vector<std::u16string> distinctLowerCaseWords(const std::string& path, size_t maxUnits) {
  std::set<std::u16string> seen;
  std::vector<std::u16string> distinct;
  for (std::u16string word : readWordList(path)) {
    for (char16_t& unit : word) {
      if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit + 32);
    }
    // The set only detects repeats; the vector keeps list order. Length is in UTF-16 units, so a
    // surrogate pair counts as two.
    if (word.size() <= maxUnits && seen.insert(word).second) distinct.push_back(word);
  }
  return distinct;
}
