// Everyday Korean counts: how often people use each eojeol, and each eojeol after another or at
// the start of a sentence, in what they write and say every day. The help pages the other counts
// come from are a manual: after 지금 or 오늘 they know no word a person writes next.
//
// Two kinds of source:
// - running text (short movie reviews written by the public, everyday chat), one item a line,
//   counted once by `ko_corpus_tool everyday` into two tables each that ship with the project
//   (the texts themselves are six times larger, compressed, than what the build reads of them);
// - a word list with counts (the commonest eojeol of film and TV subtitles, `word count` a line),
//   read as it is.
//
// Held-out parts: line n of a text (from 0) goes to the test part when n % kHeldOutEvery is
// kTestLine, to the development part when it is kDevLine, and is counted otherwise; so both parts
// are fixed, spread over the whole text, and never counted.
//
// Counting a line: it is cut into sentences and eojeol as the help text is (KoreanText.h). An
// eojeol counts as its run of Hangul syllables (재밌어요ㅋㅋ as 재밌어요). Two adjacent eojeol
// count as a pair when nothing but spaces lies between their Hangul, and the first eojeol of a
// sentence counts as a pair after kSentenceStartMarker, the dictionaries' sentence-start word.
// Eojeol and pairs counted fewer than kMinEverydayCount times are left out of the tables: a word
// seen once is as often a typo as a word.
//
// Tables: `eojeol TAB count` and `first TAB next TAB count`, UTF-8, most counted first.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kocorpus {

inline constexpr uint64_t kHeldOutEvery = 100;
inline constexpr uint64_t kTestLine = 0;
inline constexpr uint64_t kDevLine = 50;
inline constexpr uint64_t kMinEverydayCount = 2;
// The most the lines of a table may add up to for one eojeol or pair. Far above anything the texts
// count (the largest count is 88,496), and low enough that the weighted sums of all sources stay
// within the caches' 32-bit counts; a table past it is damaged, and refused rather than read with
// a sum that wrapped to a small count (or to 0, which would make an ending class's shares 0/0).
inline constexpr uint64_t kMaxEverydayCount = 1'000'000'000;
inline constexpr std::u32string_view kSentenceStartMarker = U"XXY";

// How the counts weigh in the word and pair caches (KoreanText.h): an eojeol of a running text
// credits the words it begins with the text's wordWeight uses for each time it was counted, one
// of the subtitle list kSubtitleWordWeight, and a counted pair adds the text's pairWeight to the
// pair count of the help text. Set on the everyday development set (tools/predict_eval --korean,
// six suggestions), keeping the help pages' held-out sentences within 3 points of their 55.2 %
// without these counts; docs/data-tuning.md (Korean everyday text) has what each choice measured.
// - The reviews are 97 % of the running text and mostly about films (영화, 연기, 배우): at full
//   weight their words pass the help text's own in the help pages (everyday 38.8 %, help pages
//   50.9 % at 0.1; 55.2 % with no everyday word counts at all, everyday 33.0 %), so they weigh
//   little, and the chat, which talks as the everyday sentences do, weighs more.
// - Pairs: the chat's pairs are few (13,000 counted twice) and what people say next; the reviews'
//   follow films. Chat pairs at 30 times their count and the reviews' as counted: next-word top-3
//   4.1 % to 4.7 %.
struct EverydayText {
  const char* name;  // the tables are <name>_words.tsv and <name>_pairs.tsv
  double wordWeight;
  double pairWeight;
  bool aboutFilms;  // its words are the films' side of the film vocabulary (see below)
};
inline constexpr EverydayText kEverydayTexts[] = {{"reviews", 0.02, 1.0, true},
                                                  {"chat", 2.0, 30.0, false}};
inline constexpr double kSubtitleWordWeight = 0.2;

// Film vocabulary: the reviews are the largest Korean text at hand, and after an everyday word
// their pairs offer what a review writes next (감사합니다: 감독님; the ending class of 회의: 영화,
// 드라마, 연기가, 명작). An eojeol is film vocabulary when its share of the films' texts' eojeol
// passes its share of everyday speech by a log-ratio of kFilmWordLogRatio or more. The share of
// everyday speech is the mean of its shares in the other running texts and in the subtitle list,
// each weighing alike whatever its size; an eojeol a table lacks counts there as half the least
// count the table lists, as the tables leave out what was counted less. That floor is the rule's
// least count: an eojeol needs some 400 uses in the reviews to be film vocabulary, so a title
// counted a few times (주유소 습격사건) is none, as the counts cannot tell it from a rare word.
// A pair whose next eojeol is film vocabulary is dropped unless its first is film vocabulary
// too: 배우들의 연기가 stays, 이 영화 goes, and 좀 더, which the reviews say as everyone does,
// stays; the sentence start keeps its film words, as a start is no everyday word and the reviews'
// starts are words people begin with too (without them 한국 fell from the completions of 한). The
// rule holds for the chat's pairs as well: the few it drops (장 봤는데, of shopping) were the only
// ones left to offer a film word after an everyday one. An ending class's pairs lose their film
// vocabulary too, as the class
// stands for everyday eojeol (스릴러 영화 stays a pair of its own, but 영화 does not follow
// 세차하러 as a word ending in 러). Set on the everyday development set; docs/data-tuning.md
// (Korean everyday text, film vocabulary) has what each choice measured.
inline constexpr double kFilmWordLogRatio = 2.5;

// The reviews' register: below film vocabulary, the words the reviews use far more than people
// do elsewhere are their verdicts and their endings (재미있어요 1.97, 쓰레기 2.33, 없다 2.00,
// 봐도, 매력이). A pair that brings one after an everyday word, whichever text counts it, is no
// next word (it still ranks completions), as bringsFilmWord decides with this log-ratio; the help
// text's own pairs stay. No next eojeol that a list of the everyday development set held in its
// first six has a log-ratio above 0.5. Chosen on that set: 1.0 lists two more right (net -81.0
// against -81.2) for a key more, at 40.51 %, and takes in words everyone says that the reviews
// say more (정말 1.13, 진짜 1.29); 2.0 measures as 1.5. docs/data-tuning.md (Korean next words)
// has the sweep.
inline constexpr double kReviewRegisterLogRatio = 1.5;

// An eojeol the dictionary lacks joins it as a form when hunspell-ko accepts it and the sources
// count it kMinCheckedWordCount times or more (running text and list together, unweighed), or
// without hunspell's word when they count it kMinRealWordCount times or more: then it is what
// people write, spelt as they spell it (재밌어요, 좋네요). 5 rather than 2: 38,000 forms fewer for
// 0.1 point of the everyday keystroke savings.
inline constexpr uint64_t kMinCheckedWordCount = 5;
inline constexpr uint64_t kMinRealWordCount = 100;

// Ending classes: what follows an eojeol depends much on how it ends (a particle: 을 before a
// verb, 에서; an ending: -어서, -고, -요 closing a sentence), so the pairs of all eojeol of two
// syllables or more that end in the same syllable are counted together as the pairs of that
// syllable's class word, kEndingClassMarker and the syllable (XXE서), which the engine follows
// after an eojeol whose own pairs and stem's it does not know. A class keeps its
// kEndingClassFollowers commonest followers, their counts scaled so that the first has
// kEndingClassTopCount (the class's list ranks by itself; its sums would pass the caches' cap).
// One syllable rather than two: on the everyday development set's eojeol without pairs, the last
// syllable's class ranks the next eojeol among the first three 10 times of 229, the last two
// syllables' 3 of 155.
// Only an eojeol that ends in a particle or an ending counts for its class: a plain word of the
// dictionary (a noun, an adverb: 완전, 필요, 운전) ends in a syllable of its own, and its pairs
// are what follows that word, not the ending (완전 귀엽죠 had made 귀엽죠 a follower of every
// eojeol ending in 전, 필요 없어요 made 없어요 one of every eojeol ending in 요).
inline constexpr std::u32string_view kEndingClassMarker = U"XXE";
inline constexpr size_t kEndingClassFollowers = 20;
inline constexpr double kEndingClassTopCount = 1000.0;

// The class word of an eojeol of two Hangul syllables or more; empty for any other.
std::u32string endingClassOf(const std::u32string& eojeol);

// The class words of the first eojeol of pairs, and the pairs of each class as above; an eojeol
// of plainWords counts for no class.
std::map<std::pair<std::u32string, std::u32string>, double> endingClassPairs(
    const std::map<std::pair<std::u32string, std::u32string>, double>& pairs,
    const std::set<std::u32string>& plainWords = {});

// How sure a text is of an eojeol's next words: the share of its uses of the eojeol that the
// kSureListFollowers commonest pairs after it account for, the chance that a list of them holds
// the next eojeol in its first three. Below kMinListConfidence the list is more often wrong than
// the data can show otherwise: after 오늘, which the chat uses 159 times, its commonest pairs
// (너무 5, 헤어졌어 5, 따라 4) are 9 % of what follows. Such an eojeol's pairs of the text are
// no next words (they still rank completions, and the help text's own pairs stay), and the
// engine takes no other road after it: with nothing left it shows no list rather than another
// road's. Chosen on the everyday development set for the net worth of the lists shown (a list
// holding the next eojeol in its first three counts one, a shown list that does not counts one
// against) with its keystroke savings kept at 40.5 % or more: 0.10 gives a net of -81.2 per 100
// eojeol against -81.9 with no threshold; 0.15 gives -80.8 but 40.48 %. docs/data-tuning.md
// (Korean next words) has the sweep.
inline constexpr size_t kSureListFollowers = 3;
inline constexpr double kMinListConfidence = 0.10;

// The eojeol of a text (its words and pairs) whose pairs give a list below kMinListConfidence.
std::set<std::u32string> unsureLists(
    const std::map<std::u32string, uint64_t>& words,
    const std::map<std::pair<std::u32string, std::u32string>, uint64_t>& pairs);

// The film vocabulary of the words of the films' texts against the everyday tables (the other
// running texts' words and the subtitle list), as above; with kReviewRegisterLogRatio, the
// reviews' register.
std::set<std::u32string> filmVocabulary(
    const std::map<std::u32string, uint64_t>& films,
    const std::vector<const std::map<std::u32string, uint64_t>*>& everyday,
    double logRatio = kFilmWordLogRatio);

// The word the pair cache offers for a next eojeol (the longest dictionary word it begins with);
// empty for none.
using OfferedWord = std::function<std::u32string(const std::u32string&)>;

// Whether a pair brings film vocabulary after an everyday word: its next eojeol is film
// vocabulary, or the word offered for it is (남는다 offered as 남는), and its first is neither
// film vocabulary nor the sentence start (an ending class's word is an everyday word).
bool bringsFilmWord(const std::set<std::u32string>& film, const std::u32string& first,
                    const std::u32string& next, const OfferedWord& offered = {});

// The files of a folder of everyday sources: each text's tables, and the subtitle list.
inline std::string wordTableName(const std::string& text) { return text + "_words.tsv"; }
inline std::string pairTableName(const std::string& text) { return text + "_pairs.tsv"; }
inline constexpr const char* kSubtitleListName = "subtitle_words.txt";

struct EverydayCounts {
  // UTF-8 keys; a pair's key is "first TAB next".
  std::unordered_map<std::string, uint64_t> words;
  std::unordered_map<std::string, uint64_t> pairs;
  std::string dev;  // the held-out lines, one a line
  std::string test;
};

// Counts the lines of one text into counts, holding out its development and test lines.
void countEverydayText(std::string_view text, EverydayCounts* counts);

// The tables of what was counted kMinEverydayCount times or more.
std::string everydayWordTable(const EverydayCounts& counts);
std::string everydayPairTable(const EverydayCounts& counts);

// Reads a table of everydayWordTable's shape, or (subtitleList) a list of `word count` lines, into
// words (adding to what is there); a word that is not all Hangul syllables is passed over. False
// with the line number in error for a line of other shape, or one that takes its word's count past
// kMaxEverydayCount.
bool readEverydayWords(std::string_view table, bool subtitleList,
                       std::map<std::u32string, uint64_t>* words, std::string* error);

// Reads a table of everydayPairTable's shape into pairs, as readEverydayWords does.
bool readEverydayPairs(std::string_view table,
                       std::map<std::pair<std::u32string, std::u32string>, uint64_t>* pairs,
                       std::string* error);

}  // namespace kocorpus
