/*
 * Walks the list line by line, decoding each to test its characters but storing the original UTF-8
 * bytes.
 */
#include "corpus/KoreanWordList.h"

#include <algorithm>

#include "corpus/JapaneseText.h"
#include "corpus/KoreanText.h"

namespace kocorpus {

std::set<std::string> writtenHangulWords(std::string_view list) {
  std::set<std::string> words;
  while (!list.empty()) {
    const size_t end = list.find('\n');
    std::string_view line = list.substr(0, end);
    // Without a final newline, npos + 1 would wrap to 0 and the loop would never end.
    list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    const std::u32string word = jacorpus::decodeUtf8(line);
    // all_of is true of an empty word, so blank lines need their own test.
    if (!word.empty() && std::all_of(word.begin(), word.end(), isHangulSyllable))
      words.emplace(line);
  }
  return words;
}

}  // namespace kocorpus
