// Which readings general use gives a spelling, from UniDic's lexicon as Debian's unidic-mecab
// ships it (/usr/share/mecab/dic/unidic/lex_3_1.csv, UTF-8).
//
// Each line of the lexicon is one entry, comma-separated, a field that holds a comma quoted with
// '"':
//   surface, left id, right id, word cost, then the features: part of speech (4 levels),
//   conjugation type and form, lemma reading, lemma, orthographic form, pronunciation, ...,
//   the kana form (the surface's reading in katakana, feature 20), ... (33 fields in all)
// The costs are trained on the Balanced Corpus of Contemporary Written Japanese (books, magazines,
// newspapers, blogs, Q&A) to pick the analysis of a written text: a cost is minus a log-weight
// times kUnidicCostFactor (the dictionary's cost-factor), so exp(-cost / kUnidicCostFactor)
// compares the entries that compete for one written spelling, its readings: 役 read やく costs
// 2858 and read えき 7893, 1 in 1,300 of its uses. They do not compare the spellings of a reading,
// which never compete in an analysis: 籍 costs less than 席, and the rare 駈け far less than 駆け.
// Even a spelling's readings are compared only roughly (明後日 read あさって comes out at 0.9 % of
// its uses, 十 read じゅっ at 0.6 %).
//
// Only content words spelt with kanji are read (nouns but personal names, pronouns, verbs,
// adjectives, adjectival nouns, adverbs, adnominals, conjunctions, interjections): the readings of
// function words are fixed, and a kana spelling is read as written. A cost below
// zero counts as zero (fillers, 学校 -3193: costs that only their joins balance). The weights of
// the entries of one spelling and reading (the noun and the verb stem 行き) add up; each reading's
// share of its spelling's weight is written in parts per million, at least 1.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace cjktable {

inline constexpr double kUnidicCostFactor = 700.0;
inline constexpr double kReadingShareUnit = 1e6;

// {surface, reading in hiragana} -> the reading's share of the surface's uses, per million.
using ReadingShares = std::map<std::pair<std::u16string, std::u16string>, uint64_t>;

// Reads the lexicon's content words into reading shares; false with a message naming the file
// and line of a malformed line (a quote not closed, too few fields, a cost that is no number, text
// that is not UTF-8), or when the file cannot be read or holds no content word.
bool readUnidicReadings(const std::string& path, ReadingShares* out, std::string& error);

}  // namespace cjktable
