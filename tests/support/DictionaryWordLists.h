#pragma once

// Word lists from Debian packages (installed by scripts/install-deps.sh) turned into the coded
// text of dictionary sub-blocks, for the tests and benchmarks of the block codecs.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// wamerican: one English word per line.
inline constexpr const char* kEnglishWordListPath = "/usr/share/dict/american-english";
// friso-dict: one simplified Chinese word per line, followed by "/" and annotations.
inline constexpr const char* kChineseWordListPath = "/usr/share/friso/dict/UTF-8/lex-main.lex";

// Reads every `stride`-th word of a list, at most `maxWords` of them: the text of each line up to
// the first '/', UTF-8 decoded to UTF-16 (malformed sequences become U+FFFD). Empty lines are
// skipped. Returns an empty list when the file cannot be read.
std::vector<std::u16string> readWordList(const std::string& path, size_t maxWords = SIZE_MAX,
                                         size_t stride = 1);

// The words of a list with A-Z lowered, each once, in list order, leaving out words longer than
// `maxUnits`: the corpus of the user dictionary's tests and benchmarks.
std::vector<std::u16string> distinctLowerCaseWords(const std::string& path, size_t maxUnits);

enum class SuffixLayout {
  kCompact,         // a unit of U+0001 to U+00FF as one byte, else 0, high byte, low byte
  kTwoBytePerUnit,  // every unit as two bytes, low byte first
};

struct SubBlockText {
  std::vector<uint8_t> bytes;  // the suffix text to be coded
  uint32_t unitBytes;          // twice the suffix units: the `a` of BlockCodec::outputBound
};

// Groups the words as a compressed dictionary does, by their first two units, and returns the
// suffix text (every unit after the first two, words in unit order) of each group that has any.
std::vector<SubBlockText> subBlockTexts(std::vector<std::u16string> words, SuffixLayout layout);
