// What the default Japanese data set is made of: the words of mecab-ipadic (its EUC-JP CSV
// files) and the fixed texts that the RJ set and the numeral forms look up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cjktable {

struct IpadicEntry {
  std::u16string surface;
  std::u16string reading;  // hiragana
  int32_t cost = 0;
};

// Every "*.csv" of the folder, in file name order, converted from EUC-JP: surface (field 1), cost
// (field 4) and reading (field 12, katakana, turned into hiragana). Rows
// without a reading ("*") or with a field that does not convert are skipped. False with a message
// when the folder holds no CSV or a file cannot be read.
bool readIpadic(const std::string& folder, std::vector<IpadicEntry>* out,
                std::vector<std::string>* filesRead, std::string& error);

// The kana of the romaji table, the half- and full-width digits, the numeral characters and the
// grouping separators U+FF0C and U+201A.
std::vector<std::u16string> fixedJapaneseWords();

}  // namespace cjktable
