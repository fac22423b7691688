// mecab's analysis of the corpus (mecab-ipadic-utf8) and what the corpus tool takes from it:
// word and word-pair counts, and the items of the kana-kanji evaluation sets.
//
// mecab writes one line for each morpheme, `surface\tfeatures`, and "EOS" after each sentence.
// The features are comma-separated: part of speech, three sub-classes, conjugation type and
// form, base form, reading (katakana) and pronunciation. Unknown words have the first seven
// only, no reading.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace jacorpus {

struct Morpheme {
  std::string surface;
  std::string partOfSpeech;  // the first feature: 名詞, 助詞, 記号 ...
  std::string reading;       // as mecab gives it, in katakana
  bool hasReading = false;
  std::string features;  // all of them, as mecab gives them

  bool operator==(const Morpheme&) const = default;
};
using Analysis = std::vector<Morpheme>;

// Reads mecab's output one sentence at a time.
class MecabReader {
 public:
  explicit MecabReader(std::istream& in) : in_(in) {}

  // The next sentence's analysis; false at the end of the input or on a malformed line
  // (error() says which).
  bool next(Analysis& analysis);
  // The next sentence's analysis without taking it: next() gives it again.
  const Analysis* peek();
  const std::string& error() const { return error_; }

 private:
  bool read(Analysis& analysis);

  std::istream& in_;
  uint64_t line_ = 0;
  std::string error_;
  std::optional<Analysis> peeked_;
};

// The reading of a morpheme in hiragana: its reading field, or its surface when it has none and
// is all kana; nullopt otherwise.
std::optional<std::string> hiraganaReading(const Morpheme& m);

// Symbols (記号) and words with Latin letters or digits are no words of the counts.
bool isCountSkipped(const Morpheme& m);

// Whether `m` is an ending of the word whose last morpheme is `before`, written and picked with
// it as one word: an auxiliary after a verb, an adjective or another auxiliary (ござい ます, 行き
// ませ ん, でし た; not でし after a noun), a verb's suffix after a verb (書か れ) and the て or
// で that closes a verb's or adjective's clause (撮っ て).
bool endsWord(const Morpheme& before, const Morpheme& m);

// The most nouns a triple's first word is made of: a converter's word is often a compound that
// mecab splits (救急 車).
inline constexpr size_t kMostTripleNouns = 3;

// Word and adjacent-word counts of a segmented text. A skipped morpheme or one without a
// reading is not counted and breaks the pairs; so does the end of a sentence. The pairs are of
// morphemes, which the converter joins, and of whole words as well, a morpheme with the endings
// that follow it (endsWord), where either word of the pair has endings: the word a user picks
// after another (ありがとう ございます, ございます か), for ござい alone is never picked. Not after
// a particle, a prefix or a noun, whose followers stay the morphemes the converter joins: counted
// again as whole words, they took the counted chance of their other followers (を 持ち read もち,
// ご 存知 read 存じ, ご存じ でしょう read ご存じ), and a prefix is never picked alone. The triples
// are three adjacent words of which the first is a noun and the second a particle (写真 を 撮っ, 雨
// が 降り), the first also the compound of the nouns before the particle (救急車 を 呼ん): the word
// that decides a homophone after a particle stands before the particle, where a pair does not
// reach. So are an adverb or a time word, a verb with kanji and its ending (今 着い た, やっと 着い
// た): the word before the verb tells it from its homophones, which its ending does not.
struct CorpusCounts {
  std::map<std::pair<std::string, std::string>, uint64_t> words;  // (surface, reading)
  // First surface and reading, next surface and reading.
  using Pair = std::tuple<std::string, std::string, std::string, std::string>;
  std::map<Pair, uint64_t> pairs;
  // Surface and reading of each of the three words.
  using Triple = std::array<std::string, 6>;
  std::map<Triple, uint64_t> triples;
  // The pairs of an inflected word (a verb or adjective) and the function word after it: the form
  // (着い た, 着き まし).
  std::set<Pair> forms;
  // Each counted word by its class: (surface, the analysis's features from the part of speech to
  // the inflected form, 動詞,自立,*,*,五段・カ行イ音便,連用形), the same as IPADIC's entry's.
  std::map<std::pair<std::string, std::string>, uint64_t> classes;
  // Each verb or adjective with kanji by surface, reading and class (着き, つき,
  // 動詞,自立,*,*,五段・カ行イ音便,連用形): the everyday text's choice among the spellings of an
  // inflected form.
  using Inflection = std::tuple<std::string, std::string, std::string>;
  std::map<Inflection, uint64_t> inflections;

  void add(const Analysis& sentence);
};

// Everyday text's pairs at this weight of their counts (rounded; a pair that rounds to nothing is
// left out). Its words are not added: at any weight they moved the help pages' spellings.
inline constexpr double kEverydayPairWeight = 0.3;

// Adds the pairs of `everyday` to `counts` where they do not overrule a choice of the counted
// text, for everyday text spells its homophones otherwise than the help pages do. A pair is left
// out when the counted text joins its first word to other spellings of the second word's reading
// at least as often as the pair's weighted count (の+前面 18 times keeps の+全面 out; the one
// に+付き of the help text does not keep out everyday text's に+着き, 19 times), or spells the
// first word's reading some other way more often (前面 keeps 全面+を out; いま and 居間 do not keep
// 今+着い out). A pair the counted text has as well adds to it.
// A form of a word with kanji (`forms`: 着い+た, 着き+まし) is weighed against the counted text's
// same form instead: it is left out only where the counted text joins other spellings with kanji
// of its reading to the same ending at least as often (付け+て keeps 着け+て out). How often the
// counted text spells the reading otherwise says nothing of the form: 付い and 付き, which the
// help text writes for 気が付い and 条件付き, kept everyday text's 着い+た and 着き+まし out while
// its 付い+た joined, so that everyday text only ever added to the help text's spelling.
void addEverydayPairs(CorpusCounts* counts, const CorpusCounts& everyday);

// Adds the triples of `everyday` to `counts` at their full count, but those whose first two words
// the counted text joins to the third word's reading already (in any spelling): the help text's
// choice of a spelling stands (名前 を 付け keeps 名前 を つけ out).
void addEverydayTriples(CorpusCounts* counts, const CorpusCounts& everyday);

// Keeps of the triples of one noun, particle and reading of the third word only the spelling of
// the third word counted most (all spellings counted as often, on a tie): a triple marks the
// spelling its context chooses, and one of every homophone would choose none (写真 を 撮っ 37
// times, 取っ once, とっ 3 times keeps 撮っ).
void keepChosenTripleSpellings(CorpusCounts* counts);

// An evaluation item: the reading a user types (hiragana) and the text expected.
struct EvaluationItem {
  std::string reading;
  std::string surface;

  auto operator<=>(const EvaluationItem&) const = default;
};

constexpr size_t kShortestItem = 5;  // kana
constexpr size_t kLongestItem = 25;

// The phrases and sentence fragments of an analysed sentence: it is cut at symbols, words with
// Latin letters or digits and unknown words; a fragment longer than kLongestItem kana is cut
// after a particle or auxiliary that a word of another class follows, into pieces as long as
// fit. Pieces of kShortestItem..kLongestItem kana are kept when their text holds a kanji or a
// katakana and their reading is hiragana. With `second` (mecab's second-best analysis of the
// same sentence), a piece that it reads differently is left out.
std::vector<EvaluationItem> evaluationItems(const Analysis& best, const Analysis* second);

// Pairs each sentence of an analysis with the second-best one from mecab's `-N 2` output of the
// same sentences (each sentence's best analysis, then its second-best when there is one).
class SecondBestReader {
 public:
  explicit SecondBestReader(std::istream& in) : reader_(in) {}

  // The second-best analysis of the sentence whose best one is `best`, which must be the next
  // sentence of the input; false with error() when the input does not follow.
  bool next(const Analysis& best, std::optional<Analysis>& second);
  const std::string& error() const { return error_; }

 private:
  MecabReader reader_;
  std::string error_;
};

}  // namespace jacorpus
