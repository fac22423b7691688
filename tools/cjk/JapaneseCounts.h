// The counts of the default Japanese data set: how often each word and each pair of words is met
// in Japanese running text, blended with mecab-ipadic's word costs for the words the text never
// uses.
//
// The running text is counted elsewhere (ja_corpus_tool counts) into two tables:
//   words: surface, reading (hiragana), count          one line each, tab-separated
//   pairs: surface, reading, next surface, next reading, count
// A word's count is its text count plus its share of a prior kPriorWeight times as large as the
// text, all on one scale that puts the most counted word at kMostCountedWord: no count reaches the
// word cache's renormalisation, which would flatten every count to its logarithm, and learning
// keeps room below 16 bits. Every word counts at least 1.
//
// IPADIC's costs rank the words within a class (an entry's right context id: a part of speech and
// inflection), not across classes: its suffixes (協会) and sentence-final particles carry costs
// that only their joins balance. The prior is therefore shared out by class, each class as large as
// its share of the text's words (kUnseenClassWeight of it by the class's costs, for the classes
// the text lacks), then over the class's entries by exp(-(cost - kPriorCostBase) /
// kPriorCostScale), a cost counting as at least kLeastPriorCost. A class of particles or
// auxiliaries takes at least kLeastFunctionClassShare, so that one the text never uses (the
// sentence-final ね of speech) still counts as the frequent word it is. A word that EDICT marks
// common, or an inflected form of one, costs kCommonWordBonus less: the text is help pages, and the
// common marks keep everyday words (今日, 私, 交差点) ahead of their rare homophones (教派, 渡し).
// A word that EDICT writes in kana in every sense, which the help text writes in kanji (此の,
// 塩っぱい), counts in kana (この) one more than in kanji.
//
// The scale is a power (kCountExponent) of the blended count, which keeps the order of the words
// while it draws the rare ones (the everyday words the help text seldom uses) off the floor of 1.
// A pair count is on the same scale as the words, its text count raised to the same power, so
// that a pair count over its first word's count is the chance of the second word after the first
// raised to that power: a chain of frequent words (し ない) keeps its weight against a single rare
// word (市内), which the power lifted as well. Words of one class are followed alike by
// function words: each word of the class gets a pair with each function word that follows the
// class, its count times the class's chance of that follower to the power (ます after every verb
// stem the text has not met), unless the text's own pair is higher. The chance is the larger of
// the text's, where its pairs after the class are many (kLeastClassFollowers), and that of
// IPADIC's joins: exp(-(connection cost + word cost) / kConnectionCostScale) over the same for
// every word (たい after 行き, which the help text never joins). After a class that closes a clause
// (the て of 帰って, 行く, ます), the sentence-final particles that EDICT marks common (ね, よ,
// not the dialects' べ) take the chance IPADIC's joins give them over the end of the sentence and
// the other particles: the help text seldom ends a sentence as speech does (帰ってね, 行くよ), and
// IPADIC's chance over every word sets them below the least kept. A text pair under 1 and a class
// pair under kLeastClassPair are left out, except after the stem of a verb or adjective (an
// inflected form that does not end a clause: 聞き, 休も), which is followed by its ending: every
// follower its joins allow keeps a pair of 1 or more there (たい after 聞き, which IPADIC joins
// far more dearly than ます), or the reading splits into a noun (ききたい read き 期待).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "JapaneseCostTableWriter.h"
#include "JapaneseDefaultData.h"

namespace cjktable {

inline constexpr uint32_t kMostCountedWord = 30000;
inline constexpr double kPriorCostBase = 3000.0;
// IPADIC gives a few compounds costs below any word's (市内 -2006, 協会 -5716) that only their
// joins balance; a cost counts as at least this much, or しない would read as 市内.
inline constexpr double kLeastPriorCost = 3000.0;
inline constexpr double kPriorCostScale = 1600.0;
inline constexpr double kPriorWeight = 2.0;
inline constexpr double kUnseenClassWeight = 0.2;
inline constexpr double kLeastFunctionClassShare = 0.002;
inline constexpr double kCommonWordBonus = 4000.0;
inline constexpr uint64_t kLeastClassFollowers = 50;
// The least pair a class follower is given: rarer ones would grow the pair cache manyfold for
// joins the word counts already weigh.
inline constexpr double kLeastClassPair = 4.0;
// The counts are the blended counts to this power, scaled: the help text's function words count
// tens of thousands of times the everyday words, which would all round to the same few counts.
inline constexpr double kCountExponent = 0.7;
// A spelling of kanji the counted text uses this often, never read one of its readings, is not
// offered for that reading (rareReadings). First candidate exact on the development sets
// (everyday, help pages, Debian Reference): 78.9 %, 91.0 %, 84.7 % at 1; 80.0 %, 91.0 %, 84.7 % at
// 5; 80.4 %, 90.9 %, 84.7 % at 100; 80.0 %, 90.8 %, 84.6 % at 300.
inline constexpr uint64_t kLeastSpellingUses = 100;
// IPADIC's word and connection costs are log-chances times this factor (its cost-factor).
inline constexpr double kConnectionCostScale = 800.0;
// The least chance of a function word after a class by IPADIC's joins that is kept.
inline constexpr double kLeastJoinChance = 0.001;

// Words of EDICT as {headword, reading in hiragana}.
using WordSet = std::set<std::pair<std::u16string, std::u16string>>;

struct JapaneseTextCounts {
  std::map<std::pair<std::u16string, std::u16string>, uint64_t> words;  // {surface, reading}
  std::map<std::pair<std::u16string, std::u16string>, uint64_t> pairs;  // {surface, next}
  // {surface, class}: the class as IpadicEntry::partOfSpeech; may be empty.
  std::map<std::pair<std::u16string, std::u16string>, uint64_t> classes;
};

// Reads the two tables into counts; false with a message naming the file and line of a bad line
// or a file that cannot be read. Readings of the pair table are not kept: pairs are of surfaces.
bool readJapaneseTextCounts(const std::string& wordsPath, const std::string& pairsPath,
                            JapaneseTextCounts* counts, std::string& error);
// Reads the table of the text's words by class (surface, class and count a line) into
// counts->classes, as readJapaneseTextCounts reads the others.
bool readJapaneseTextClasses(const std::string& path, JapaneseTextCounts* counts,
                             std::string& error);

// The surfaces of each triple of the text (a noun, a particle, the next word) with its count.
using JapaneseTextTriples = std::map<std::array<std::u16string, 3>, uint64_t>;
// Reads the triple table (three surfaces and readings and a count a line) into triples, as
// readJapaneseTextCounts does the pairs.
bool readJapaneseTextTriples(const std::string& path, JapaneseTextTriples* triples,
                             std::string& error);

// The everyday text's verbs and adjectives with kanji: {surface, reading, class} (the class as
// IpadicEntry::partOfSpeech) and how often the text uses each.
using JapaneseEverydayForms = std::map<std::array<std::u16string, 3>, uint64_t>;
// Reads the table of them (surface, reading, class and count a line), as readJapaneseTextCounts
// reads the others.
bool readJapaneseEverydayForms(const std::string& path, JapaneseEverydayForms* forms,
                               std::string& error);

// What a factor of everyday uses between two spellings of one inflected form is worth in cost:
// kEverydayFormCost x ln of the factor (see weighEverydayForms).
inline constexpr double kEverydayFormCost = 200.0;
// The least everyday uses of a spelling that weighs against the costs.
inline constexpr uint64_t kLeastEverydayFormUses = 5;

// The open dictionary prices a verb's or adjective's form by every use of its surface: 付き (the
// stem of 付く, the suffix of 条件付き) costs 1580 less than 着き, which everyday text writes 36
// times to 付き's 3. Where the everyday text uses a spelling of a form (one reading, one class of
// the tokens) at least kLeastEverydayFormUses times and more often than a cheaper spelling of it,
// the spelling costs kEverydayFormCost x ln((1 + its uses) / (1 + the other's)) less than the
// other. A token's class is the inflected form (part of speech, its sub-class and the inflected
// form, 動詞,自立,連用形) that IPADIC's entries of the same spelling and reading give most tokens
// of the class; a class that is no verb's or adjective's is left as it is, and so is a spelling
// without kanji.
void weighEverydayForms(const std::vector<IpadicEntry>& entries, const JapaneseEverydayForms& forms,
                        std::vector<JapaneseToken>* tokens);

// The {surface, reading} pairs of the kana set (readings: {reading, surface}) that running text
// hardly reads so: a spelling with kanji that the text uses kLeastSpellingUses times or more, never
// under that reading (音 read ね, 先 read せん, which the open dictionary's costs let take 値 and
// 線 read so; 役 read えき, 後 read うしろ). A spelling the text seldom uses keeps every reading.
std::set<std::pair<std::u16string, std::u16string>> rareReadings(
    const JapaneseTextCounts& text,
    const std::set<std::pair<std::u16string, std::u16string>>& readings);

// Counts each hiragana word of the text for the word it spells in kanji as well, and each pair
// that holds one for the pair of the kanji spellings: the help text writes everyday verbs in kana
// (さがして) that a converter gives in kanji (探して). The kanji spelling is the entry of the same
// reading and class that costs least (common words kCommonWordBonus less); a word is left as it is
// where an entry of it is a function word or a dependent word (こと, いる), or where EDICT marks
// every sense of the kanji spelling's dictionary form, so read, as usually written in kana
// (kanaWords: 居る read いる).
void addKanjiSpellings(const std::vector<IpadicEntry>& entries, const WordSet& common,
                       const WordSet& kanaWords, JapaneseTextCounts* text);

// Counts each pair of the text that joins a subsidiary verb to a clause (て 来る) for the verb's
// kana spelling: a verb that IPADIC also lists as dependent (非自立) is written in kana after the
// particle that closes the clause before it (持っていく, 降ってきた). A kanji spelling whose
// dependent entries are of several readings (来: き, こ, く), or whose reading is no dependent
// kana word, loses the pair.
void spellSubsidiaryVerbsInKana(const std::vector<IpadicEntry>& entries, JapaneseTextCounts* text);

class JapaneseCountModel {
 public:
  // The entries and the text must outlive the model; common holds EDICT's common words
  // (readEdictCommonWords), and may be empty; with IPADIC's connection costs, every class is
  // followed by the function words its joins favour; kanaWords are the words EDICT writes in kana
  // in every sense (readEdictCommonWords), whose kana spelling counts above the kanji one.
  JapaneseCountModel(const std::vector<IpadicEntry>& entries, const JapaneseTextCounts& text,
                     const WordSet& common, const ConnectionMatrix* matrix = nullptr,
                     const WordSet& kanaWords = {});

  // The count of a surface over all its readings.
  uint32_t wordCount(const std::u16string& surface) const;
  // The count of a surface read so (a row of the kana set).
  uint32_t readingCount(const std::u16string& surface, const std::u16string& reading) const;
  // The scaled pairs of the text, at least 1 each, and the pairs of the class followers.
  std::vector<std::pair<std::pair<std::u16string, std::u16string>, uint32_t>> pairCounts() const;

 private:
  // How often the text uses the surface read so.
  uint64_t textCount(const std::u16string& surface, const std::u16string& reading) const;
  // A text count plus a prior share on the scale, before rounding.
  double scaled(double raw) const;
  // A text count plus a prior share, on the scale, rounded into [1, kMostCountedWord].
  uint32_t blended(uint64_t textCount, double prior) const;
  // Puts the kana entry of a word written in kana (この, しょっぱい) above its kanji spelling of
  // the same reading and class (此の, 塩っぱい), where no other kanji spelling of the reading
  // counts more: a kana spelling stands for each homophone (だし for 出し as well as 出汁).
  void raiseKanaSpellings(const std::vector<IpadicEntry>& entries, const WordSet& kanaWords);
  // A verb's or adjective's stem that shares its surface with other words (付き: the stem of 付く,
  // the suffix of 条件付き) takes no larger share of the surface's count, and so of the followers
  // its class gives it, than the text's uses of the surface as that stem, where the text counts
  // the surface by class; the shares by IPADIC's costs alone credit 付き ます with the suffix's
  // uses.
  void limitStemShares(const std::vector<IpadicEntry>& entries);
  // The text's function-word followers of each class, and the class's pairs in all.
  void countClassFollowers();
  // Each class's function-word followers by IPADIC's joins.
  void countMatrixFollowers(const std::vector<IpadicEntry>& entries, const WordSet& common,
                            const ConnectionMatrix& matrix);
  // Gives the particles their chance after a class that closes a clause.
  static void addClosingParticles(const std::vector<const IpadicEntry*>& particles,
                                  const ConnectionMatrix& matrix, uint16_t right,
                                  std::map<std::u16string, double>* chances);
  // A class's chance of each function word after it: the text's or the joins', the larger.
  std::map<std::u16string, double> followerChances(uint16_t rightId) const;
  void addClassPairs(std::map<std::pair<std::u16string, std::u16string>, uint32_t>* pairs) const;

  const JapaneseTextCounts& text_;
  std::unordered_map<std::u16string, uint64_t> surfaceText_;
  std::unordered_map<std::u16string, double> surfacePrior_;  // prior shares, in text counts
  std::unordered_map<std::pair<std::u16string, std::u16string>, double, TextPairHash> readingPrior_;
  // {surface, right id}
  std::unordered_map<std::pair<std::u16string, uint16_t>, double, TextPairHash> classShare_;
  std::unordered_map<std::u16string, const IpadicEntry*> cheapest_;  // a surface's cheapest entry
  std::map<uint16_t, std::vector<std::pair<uint64_t, std::u16string>>> classFollowers_;
  std::map<uint16_t, uint64_t> classPairs_;
  std::map<uint16_t, std::map<std::u16string, double>> matrixFollowers_;
  std::set<uint16_t> stems_;  // the classes of verb and adjective stems
  std::unordered_map<std::u16string, uint32_t> kanaFloors_;  // a kana spelling's least count
  double most_ = 1.0;  // the most counted word's text count and prior
};

}  // namespace cjktable
