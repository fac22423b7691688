// The writer of navigation data files ("NaviKoreanData.bin", "NaviJapaneseData.bin") and their
// frequency files ("NaviKoreanFreq.bin", "NaviJapaneseFreq.bin"). The layouts are given at the
// top of engine/cjk/NaviDataFile.cpp (data) and engine/core/PredictionCoreNavigation.cpp
// (frequencies).
//
// Text input, UTF-8, one destination name per line, its words separated by spaces; empty lines
// and lines starting with '#' are skipped:
//   Korean    서울 특별시
//   Japanese  とうきょう/東京 えき/駅      (each word reading/written form)
// Frequency text: one record per line, "id count".
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace navifile {

struct Head {
  uint16_t headerWord = 0;
  std::string version;
};

struct JapaneseWord {
  std::u16string reading;
  std::u16string written;
};

using KoreanName = std::vector<std::u16string>;
using JapaneseName = std::vector<JapaneseWord>;

bool parseKoreanText(const std::string& text, std::vector<KoreanName>* names, std::string* error);
bool parseJapaneseText(const std::string& text, std::vector<JapaneseName>* names,
                       std::string* error);
bool parseFrequencyText(const std::string& text,
                        std::vector<std::pair<uint32_t, uint16_t>>* records, std::string* error);

// Words become trie keys (Korean ones as jamo); a word's postings list the names holding it,
// each once. A Japanese written form weighs the number of names holding it. False (with the
// reason) for a name of more than 20 words, an empty word or a version over 259 bytes.
// otherWords: Korean words of no name, keys with empty postings (the names' words stay as they
// are when listed again).
bool writeKorean(const Head& head, const std::vector<KoreanName>& names, std::vector<uint8_t>* out,
                 std::string* error, const std::vector<std::u16string>& otherWords = {});
bool writeJapanese(const Head& head, const std::vector<JapaneseName>& names,
                   std::vector<uint8_t>* out, std::string* error);
void writeFrequencies(const std::vector<std::pair<uint32_t, uint16_t>>& records,
                      std::vector<uint8_t>* out);

// Text helpers shared with the tool's callers.
bool toUtf16(const std::string& utf8, std::u16string* out);
bool toUtf8(const std::u16string& text, std::string* out);
// The syllables of a Korean word as jamo.
std::u16string jamoOf(const std::u16string& word);

}  // namespace navifile
