// The Korean text corpus of the default Korean data: the sentences of the Korean LibreOffice help
// pages (libreoffice-help-ko) and how often their eojeol use the words of the Korean dictionary.
//
// Sentences: a page's text (jacorpus::helpPageText) is cut at each line end and after '.', '!'
// and '?' that a space or the line end follows (so "3.5" and "file.odt" stay whole); a sentence
// is kept when it holds at least kMinSentenceSyllables Hangul syllables.
//
// Eojeol: the space-separated units of a sentence. Leading punctuation is passed over; a unit
// that then begins with a Hangul syllable stands for the run of syllables it begins with
// ("(한국어의)," is 한국어의); a unit that begins otherwise ("Calc에서", "3개") stands for no word.
//
// Word uses: a Korean user types an eojeol syllable by syllable, and a word helps as a completion
// whenever the eojeol begins with it: choosing 한국 and typing 어 gives 한국어, choosing 사용 and
// typing 하려면 gives 사용하려면. So an eojeol counts once for the longest dictionary word it
// begins with in whole syllables, and once for each shorter one of kMinPrefixSyllables syllables or
// more (한국어의 for 한국어 and 한국, 사용하려면 for 사용). That credits a stem with all its
// particles and endings without a list of them, which would never be complete. A word of one
// syllable counts only where no longer word follows it: as a completion it saves a jamo or two, and
// crediting it with every eojeol it begins would put 삽 and 상 before 삽입 and 상자. A word's count
// in the word cache is then weightedCount(its count table count, its uses), as for the English
// words.
//
// Pairs, for next-word prediction: two adjacent eojeol with nothing but spaces between them,
// counted as the word the first one is (the engine finds a previous word by its whole text, so
// only an eojeol that is a dictionary word can be one) and the longest dictionary word the second
// begins with (the word to offer after it). Pairs seen fewer than kMinPairCount times are left out.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "context/CountTable.h"

namespace kocorpus {

inline constexpr size_t kMinSentenceSyllables = 3;
inline constexpr size_t kMinPrefixSyllables = 2;
inline constexpr uint32_t kMinPairCount = 2;
// A kept pair's count in the pair cache: kPairCountScale x ln(count), kMinPairCount at least. The
// engine adds 2 to a pair each time the user writes it; counted as they are (the chat's pairs
// weigh 30 and their sums reach thousands) no pair the user writes ever passes the text's, on
// this scale one written two to five times does. On the everyday development set (tools/
// predict_eval --korean): keystroke savings 39.3 % to 39.4 %, next-word top-1 2.4 % to 2.6 %, top-3
// 4.7 % to 4.8 %; the help pages' 52.8 % to 53.1 % and top-3 18.4 % to 20.6 %; a scale of 1 or 3
// 39.4 % or 39.3 % with top-3 4.6 % or 4.5 %, the counts divided by 10 or 30 39.4 % or 39.3 %.
inline constexpr double kPairCountScale = 2.0;

bool isHangulSyllable(char32_t c);

// The kept sentences of text as jacorpus::helpPageText gives it.
std::vector<std::string> koreanSentences(std::string_view text);
std::vector<std::string> helpPageKoreanSentences(std::string_view html);

struct Eojeol {
  std::u32string hangul;  // empty: the unit stands for no word
  // Nothing but spaces between this unit and the one before it in the sentence.
  bool followsDirectly = false;
};

// The eojeol of one sentence, in order.
std::vector<Eojeol> sentenceEojeol(std::string_view sentence);

// Counts the uses of the words of a dictionary's count table (entry index, spelling, count) in
// sentences of running text, and the pairs of adjacent words, by entry index.
class KoreanWordCounter {
 public:
  explicit KoreanWordCounter(const std::vector<contextfile::CountRow>& rows);

  void addSentence(std::string_view sentence);
  // Credits an eojeol counted elsewhere with uses as addSentence credits one it meets; uses may
  // be a weighed count.
  void addEojeolUses(const std::u32string& hangul, double uses);
  // Counts a pair of eojeol counted elsewhere as addSentence counts adjacent ones.
  void addPair(const std::u32string& first, const std::u32string& next, double count);

  // Eojeol that began with a dictionary word, and all eojeol seen.
  uint64_t creditedEojeol() const { return credited_; }
  uint64_t eojeol() const { return eojeol_; }
  uint32_t uses(uint32_t index) const;
  // Whether the text uses the longest shorter word of kMinPrefixSyllables syllables or more that
  // the word begins with (감사 for 감사합니다, 학교 for 학교에서).
  bool stemUsed(uint32_t index) const;
  const std::map<std::pair<uint32_t, uint32_t>, double>& pairs() const { return pairs_; }
  // The word a pair counts for its next eojeol: the longest dictionary word it begins with, or
  // empty.
  std::u32string pairedWord(const std::u32string& next) const;
  // The entries addPair counts a pair for: the first eojeol as a whole word, the next as
  // pairedWord; false when either is none.
  bool pairKey(const std::u32string& first, const std::u32string& next,
               std::pair<uint32_t, uint32_t>* key) const;

 private:
  // The entry indexes of the dictionary words the eojeol begins with, shortest first.
  std::vector<uint32_t> prefixWords(const std::u32string& hangul) const;
  // Credits the words of prefixWords(hangul) (not empty) with uses.
  void credit(const std::vector<uint32_t>& words, double uses);

  std::unordered_map<std::u32string, uint32_t> indexOf_;
  std::unordered_map<uint32_t, size_t> lengthOf_;  // in syllables
  std::unordered_map<uint32_t, std::u32string> textOf_;
  size_t longestWord_ = 0;
  std::unordered_map<uint32_t, double> uses_;
  std::map<std::pair<uint32_t, uint32_t>, double> pairs_;
  uint64_t credited_ = 0;
  uint64_t eojeol_ = 0;
};

// The count table again, each count made weightedCount(count, uses); an inflected form (a
// spelling in forms) whose stem the text uses counts one use more, so that the forms of the
// words the text knows come first among equals (감사합니다 before 감상합니다 when the text uses
// 감사 and not 감상). Only one: a stem's uses are not its forms', and the forms of the manual's
// commonest words would bury the rest. A word people write (a spelling in written,
// tools/corpus/KoreanWordList.h) counts kWrittenWordUses uses more.
std::string weightedCountTable(const std::vector<contextfile::CountRow>& rows,
                               const KoreanWordCounter& counter,
                               const std::set<std::string>& forms = {},
                               const std::set<std::string>& written = {});

// `first\tnext\tcount` for each pair counted kMinPairCount times or more (rounded), by entry
// index, its count scaled as kPairCountScale says.
std::string pairTable(const KoreanWordCounter& counter);

// `first\tnext` for each pair of pairTable that is one of notNextWords (by entry index): the pair
// cache holds them for completions only, never offered before a word's first key.
std::string completionOnlyTable(const KoreanWordCounter& counter,
                                const std::set<std::pair<uint32_t, uint32_t>>& notNextWords);

}  // namespace kocorpus
