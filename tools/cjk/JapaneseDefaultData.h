// What the default Japanese data set is made of: the words of mecab-ipadic (its EUC-JP CSV
// files) and the fixed texts that the RJ set and the numeral forms look up.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ConnectionMatrix.h"
#include "dictionary/DictionaryWriter.h"

namespace cjktable {

struct IpadicEntry {
  std::u16string surface;
  std::u16string reading;  // hiragana
  int32_t cost = 0;
  // The context id by which the word joins the word after it: words of one id share a class (a
  // part of speech and inflection).
  uint16_t rightId = 0;
  // A particle or an auxiliary, not a compound of them.
  bool function = false;
  std::u16string base;       // the dictionary form of an inflected word, else the surface
  bool generalNoun = false;  // a common noun (名詞,一般)
  // A word that leans on the word before it (非自立, 接尾: the こと of 読むこと, the いる of
  // 読んでいる), which is written in kana.
  bool dependent = false;
  bool inflecting = false;  // a verb or an adjective (動詞, 形容詞)
  // The context id by which the word joins the word before it.
  uint16_t leftId = 0;
  bool sentenceFinal = false;  // a sentence-final particle (助詞,終助詞: ね, よ)
  // A word after which a clause can close: a conjunctive particle (the て of 帰って), or a verb,
  // adjective or auxiliary in its final form (行く, 寒い, ます).
  bool closesClause = false;
  // The fields from the part of speech to the inflected form
  // (動詞,自立,*,*,五段・カ行イ音便,連用形), as mecab's analysis names the entry's class.
  std::u16string partOfSpeech;
};

// The header of the Japanese language dictionary jpnjp.vqd (id 67), whose entries the KN set and
// the cost table index.
dictionaryfile::DictionaryHeader japaneseDictionaryHeader();

// A hash of a {text, text} or {text, number} key, for the lookups that need no order.
struct TextPairHash {
  template <typename Second>
  size_t operator()(const std::pair<std::u16string, Second>& key) const {
    return std::hash<std::u16string>()(key.first) * 31 + std::hash<Second>()(key.second);
  }
};

// IPADIC's connection costs (matrix.def; ConnectionMatrix): left id kSentenceEndId stands for
// the end of the sentence. Its first line holds the number of right and of left ids, each later
// line "r l cost".
inline constexpr uint16_t kSentenceEndId = 0;

// Reads matrix.def; false with a message naming the line when a line is malformed, an id lies
// outside the declared sizes or a cell is missing.
bool readConnectionMatrix(const std::string& path, ConnectionMatrix* out, std::string& error);

// Every "*.csv" of the folder, in file name order, converted from EUC-JP: surface (field 1), left
// and right context ids (fields 2 and 3), cost (field 4), part of speech (fields 5 to 7),
// inflection form (field 10), base form (field 11) and reading (field 12, katakana, turned into
// hiragana). Rows without a reading ("*") or with a field that does not convert are skipped, and
// so are the verb forms cut short before ん (体言接続特殊２: 来 read きた). False with a message
// when the folder holds no CSV or a file cannot be read.
bool readIpadic(const std::string& folder, std::vector<IpadicEntry>* out,
                std::vector<std::string>* filesRead, std::string& error);

// The common words of EDICT (the lines marked "(P)", EUC-JP): each headword with its reading (in
// hiragana; a kana headword is its own reading). Headwords usually written in kana ("(uk)") are
// left out. When kanaWords is given, it receives the headword and reading of every line whose
// senses are all usually written in kana (居る read いる, 沢山), common or not: a headword is
// written in kana under one reading and in kanji under another (何時 read いつ, but なんじ).
// False with a message when the file cannot be read.
bool readEdictCommonWords(const std::string& path,
                          std::set<std::pair<std::u16string, std::u16string>>* out,
                          std::string& error,
                          std::set<std::pair<std::u16string, std::u16string>>* kanaWords = nullptr);

// EDICT's expressions (a line whose parts of speech name "exp") and common words ("(P)") as they
// are usually written, one a line for mecab to analyse: the headword, or its reading where a sense
// is usually written in kana ("(uk)"); once each, in the file's order (UTF-8). False with a
// message when the file cannot be read.
bool readEdictPhrases(const std::string& path, std::vector<std::string>* out, std::string& error);

// The cost given to a common word that IPADIC lacks (a compound such as 目的地): that of a
// fairly frequent noun.
inline constexpr int32_t kCommonCompoundCost = 6000;

// Adds each common word of kanji whose surface and reading IPADIC lacks, as a word of its own
// (cost kCommonCompoundCost): a reading of a known surface (何時 read なんじ beside IPADIC's いつ)
// in the class of the surface's cheapest entry, a compound IPADIC lacks (目的地) as a common noun.
void addCommonCompounds(const std::set<std::pair<std::u16string, std::u16string>>& common,
                        std::vector<IpadicEntry>* entries);

// Whether the text holds a CJK ideograph.
bool holdsKanji(const std::u16string& text);

// The kana of the romaji table, the half- and full-width digits, the numeral characters and the
// grouping separators U+FF0C and U+201A.
std::vector<std::u16string> fixedJapaneseWords();

}  // namespace cjktable
