// The Chinese text corpus of the Chinese evaluation sets: the sentences of the Traditional
// Chinese LibreOffice help pages (libreoffice-help-zh-tw) and the items typed from them.
//
// Sentences: a page's text (jacorpus::helpPageText) is cut into sentences after 。！？ and ；
// and at each line end. So is each translated message of LibreOffice's interface, less the
// marks of its keyboard mnemonics ("檔案(~F)" reads 檔案, "~Yes" Yes). A sentence is kept when it
// holds kMinSentenceHan to kMaxSentenceHan Han characters, at least twice as many as Latin letters
// and digits, and no menu path (" - ", "」-「" or "→" between the steps, as the pages write
// "「工具」-「選項」").
//
// Items: from a sentence cut into words (jieba over our Traditional word list, one line of
// tab-separated words a sentence), the runs of words made of Han characters only. Phrases are
// taken along each run, each time the most words (2 to 4) that hold at most kMaxPhraseHan
// characters, and the next phrase starts after them; a word that fits in no phrase is passed
// over. A sentence of Han characters only (but for its closing mark) of kMinSentenceItemHan to
// kMaxSentenceItemHan characters is an item of its own, and then not a phrase as well. Every item
// has a reading (WordReadings); an item with a character without a reading (or a syllable
// without Zhuyin) is left out.
#pragma once

#include <optional>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "cjk/ChineseReadings.h"
#include "cjk/TerraPinyin.h"

namespace zhcorpus {

inline constexpr size_t kMinSentenceHan = 4;
inline constexpr size_t kMaxSentenceHan = 40;
inline constexpr size_t kMinPhraseWords = 2;
inline constexpr size_t kMaxPhraseWords = 4;
inline constexpr size_t kMaxPhraseHan = 8;
inline constexpr size_t kMinSentenceItemHan = 5;
inline constexpr size_t kMaxSentenceItemHan = 16;

// The kept sentences of text as jacorpus::helpPageText gives it.
std::vector<std::string> chineseSentences(std::string_view text);
std::vector<std::string> helpPageChineseSentences(std::string_view html);
std::vector<std::string> interfaceChineseSentences(std::string_view message);

// The readings of words: a word terra_pinyin lists is read as it lists it. Any other word, and
// each run of single-character words, is read by the longest listed word at each place within
// it that reads no character by a rare reading, else character by character, each character by
// its reading with the largest share (so "了解", cut into "了" and "解", still reads liao3 jie3,
// but "條目" "的" never reads "目的", nor "中" "的" the rare zhong4 di4 of "中的").
class WordReadings {
 public:
  WordReadings(cjkdata::TerraPinyinReadings readings, size_t maxWordLength)
      : readings_(std::move(readings)), maxWordLength_(maxWordLength) {}
  // The syllables of the words in a row; nullopt when a character has no reading.
  std::optional<std::vector<cjkdata::Syllable>> reading(
      const std::vector<std::u16string>& words) const;

 private:
  std::optional<cjkdata::Syllable> characterReading(char16_t c) const;
  bool readText(std::u16string_view text, std::vector<cjkdata::Syllable>* syllables) const;
  // Whether a listed word's reading reads one of its characters by a rare reading.
  bool rareReading(std::u16string_view word, const std::vector<cjkdata::Syllable>& syllables) const;

  cjkdata::TerraPinyinReadings readings_;
  size_t maxWordLength_;
};

struct EvaluationItem {
  std::string kind;    // "phrase" or "sentence"
  std::string zhuyin;  // Zhuyin syllables with their tone marks, separated by spaces
  std::string pinyin;  // toneless Pinyin syllables (ü as v), separated by spaces
  std::string text;
};

// The items of one sentence given as its words, phrases first.
std::vector<EvaluationItem> evaluationItems(const std::vector<std::string>& words,
                                            const WordReadings& readings);

}  // namespace zhcorpus
