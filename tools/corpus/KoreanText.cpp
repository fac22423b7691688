/*
 * Cuts text into sentences and sentences into eojeol, counts the dictionary words and word pairs
 * they hold, and prints the counts as tab-separated tables. The counter's constructor fills the
 * lookup maps from the count table's rows, and nothing changes them later. The add methods then
 * look up prefixes in them and add to the uses, the pairs and the eojeol totals. The table
 * functions only read the counter, so they belong after the last add.
 */
#include "corpus/KoreanText.h"

#include <algorithm>
#include <cmath>

#include "corpus/HelpPageText.h"
#include "corpus/JapaneseText.h"
#include "corpus/KoreanWordList.h"
#include "dictionary/GlossFrequencies.h"

namespace kocorpus {
namespace {

bool isSentenceEnd(char32_t c) { return c == U'.' || c == U'!' || c == U'?'; }

bool isSpace(char32_t c) { return c == U' ' || c == U'\t' || c == U'\u00A0' || c == U'\u3000'; }

// Decides where the leading punctuation of a unit ends. The range from U+00C0 takes in accented
// Latin letters, so a unit such as é한 stops at é and stands for no word, where skipping é would
// make it count as 한.
bool isLetterOrDigit(char32_t c) {
  return isHangulSyllable(c) || jacorpus::isLatinOrDigit(c) || jacorpus::isKanji(c) ||
         jacorpus::isKana(c) || (c >= 0xC0 && c <= 0x24F);
}

// Splits text on spaces.
std::vector<std::u32string> units(std::u32string_view text) {
  std::vector<std::u32string> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isSpace(text[i])) ++i;
    const size_t begin = i;
    while (i < text.size() && !isSpace(text[i])) ++i;
    // Spaces at the end of the text leave begin at its end, and the test keeps that from becoming
    // an empty unit.
    if (i > begin) out.emplace_back(text.substr(begin, i - begin));
  }
  return out;
}

}  // namespace

// Precomposed syllables only, one code point each, which is why string lengths here can be
// compared with limits given in syllables.
bool isHangulSyllable(char32_t c) { return c >= 0xAC00 && c <= 0xD7A3; }

std::vector<std::string> koreanSentences(std::string_view text) {
  std::vector<std::string> sentences;
  std::u32string sentence;
  const auto finish = [&] {
    const size_t syllables = std::count_if(sentence.begin(), sentence.end(), isHangulSyllable);
    const size_t first = sentence.find_first_not_of(U' ');
    const size_t last = sentence.find_last_not_of(U' ');
    if (syllables >= kMinSentenceSyllables && first != std::u32string::npos) {
      sentences.push_back(
          jacorpus::encodeUtf8(std::u32string_view(sentence).substr(first, last - first + 1)));
    }
    // Cleared for a dropped sentence too, or its text would run into the next one.
    sentence.clear();
  };
  const std::u32string code = jacorpus::decodeUtf8(text);
  for (size_t i = 0; i < code.size(); ++i) {
    if (code[i] == U'\n') {
      finish();
      continue;
    }
    sentence.push_back(code[i]);
    // Of several marks in a row only the last can end the sentence, so 정말요?! stays whole; a mark
    // with a closing quote right after it does not end one.
    if (isSentenceEnd(code[i]) &&
        (i + 1 == code.size() || code[i + 1] == U' ' || code[i + 1] == U'\n')) {
      finish();
    }
  }
  // Keeps a last sentence that has neither mark nor line end; with an empty buffer it adds
  // nothing.
  finish();
  return sentences;
}

std::vector<std::string> helpPageKoreanSentences(std::string_view html) {
  return koreanSentences(jacorpus::helpPageText(html));
}

std::vector<Eojeol> sentenceEojeol(std::string_view sentence) {
  std::vector<Eojeol> out;
  bool previousEndsInHangul = false;
  for (const std::u32string& unit : units(jacorpus::decodeUtf8(sentence))) {
    size_t begin = 0;
    while (begin < unit.size() && !isLetterOrDigit(unit[begin])) ++begin;
    size_t end = begin;
    while (end < unit.size() && isHangulSyllable(unit[end])) ++end;
    Eojeol eojeol;
    eojeol.hangul = unit.substr(begin, end - begin);
    eojeol.followsDirectly = previousEndsInHangul && begin == 0 && !eojeol.hangul.empty();
    // Set after followsDirectly has read the value of the unit before. In "한국어, 사용" the comma
    // makes this false, and in "한국어 (사용" begin is 1, so neither is a pair.
    previousEndsInHangul = !eojeol.hangul.empty() && end == unit.size();
    // A unit without a word is kept as well: it counts in the eojeol total and breaks the chain of
    // pairs.
    out.push_back(std::move(eojeol));
  }
  return out;
}

KoreanWordCounter::KoreanWordCounter(const std::vector<contextfile::CountRow>& rows) {
  for (const contextfile::CountRow& row : rows) {
    std::u32string word = jacorpus::decodeUtf8(row.spelling);
    longestWord_ = std::max(longestWord_, word.size());
    lengthOf_.emplace(row.index, word.size());
    textOf_.emplace(row.index, word);
    // Last, because it moves word away. A spelling that occurs twice keeps the index of its first
    // row, and the uses go to that row alone.
    indexOf_.emplace(std::move(word), row.index);
  }
}

std::vector<uint32_t> KoreanWordCounter::prefixWords(const std::u32string& hangul) const {
  std::vector<uint32_t> words;
  const size_t longest = std::min(hangul.size(), longestWord_);
  for (size_t length = 1; length <= longest; ++length) {
    const auto found = indexOf_.find(hangul.substr(0, length));
    if (found != indexOf_.end()) words.push_back(found->second);
  }
  return words;
}

// With 한, 한국 and 한국어 in the dictionary, 한국어의 credits 한국어 and 한국 but not 한. The test for the last
// element relies on prefixWords giving the shortest first.
void KoreanWordCounter::credit(const std::vector<uint32_t>& words, double uses) {
  // The longest word the eojeol begins with, and the shorter ones of two syllables or more.
  for (size_t i = 0; i < words.size(); ++i) {
    if (i + 1 == words.size() || lengthOf_.at(words[i]) >= kMinPrefixSyllables)
      uses_[words[i]] += uses;
  }
}

void KoreanWordCounter::addSentence(std::string_view sentence) {
  uint32_t previous = 0;  // the entry the eojeol before is, 0 when it is no dictionary word
  for (const Eojeol& eojeol : sentenceEojeol(sentence)) {
    ++eojeol_;
    const std::vector<uint32_t> words = prefixWords(eojeol.hangul);
    if (!words.empty()) {
      ++credited_;
      credit(words, 1);
      if (previous != 0 && eojeol.followsDirectly) pairs_[{previous, words.back()}] += 1;
    }
    const auto whole = eojeol.hangul.empty() ? indexOf_.end() : indexOf_.find(eojeol.hangul);
    // Needs the whole eojeol as an entry, unlike the credit above: 한국어의 may credit 한국어 and still
    // start no pair.
    previous = whole == indexOf_.end() ? 0 : whole->second;
  }
}

// Leaves the two eojeol totals alone, so they describe only the text given to addSentence.
void KoreanWordCounter::addEojeolUses(const std::u32string& hangul, double uses) {
  const std::vector<uint32_t> words = prefixWords(hangul);
  if (!words.empty()) credit(words, uses);
}

void KoreanWordCounter::addPair(const std::u32string& first, const std::u32string& next,
                                double count) {
  const auto whole = indexOf_.find(first);
  const std::vector<uint32_t> words = prefixWords(next);
  if (whole != indexOf_.end() && !words.empty()) pairs_[{whole->second, words.back()}] += count;
}

bool KoreanWordCounter::pairKey(const std::u32string& first, const std::u32string& next,
                                std::pair<uint32_t, uint32_t>* key) const {
  const auto whole = indexOf_.find(first);
  const std::vector<uint32_t> words = prefixWords(next);
  if (whole == indexOf_.end() || words.empty()) return false;
  *key = {whole->second, words.back()};
  return true;
}

std::u32string KoreanWordCounter::pairedWord(const std::u32string& next) const {
  const std::vector<uint32_t> words = prefixWords(next);
  return words.empty() ? std::u32string() : textOf_.at(words.back());
}

// Fractions add up unrounded and are rounded only here: two credits of 0.4 give 1, a single one
// gives 0.
uint32_t KoreanWordCounter::uses(uint32_t index) const {
  const auto found = uses_.find(index);
  return found == uses_.end() ? 0 : static_cast<uint32_t>(std::lround(found->second));
}

bool KoreanWordCounter::stemUsed(uint32_t index) const {
  const auto text = textOf_.find(index);
  if (text == textOf_.end()) return false;
  const std::vector<uint32_t> words = prefixWords(text->second);
  for (auto word = words.rbegin(); word != words.rend(); ++word) {
    const size_t length = lengthOf_.at(*word);
    // The word is among its own prefixes, hence the length test. The longest remaining stem
    // decides alone: if it is unused, a shorter used one does not help.
    if (length < text->second.size() && length >= kMinPrefixSyllables) return uses(*word) != 0;
  }
  return false;
}

std::string weightedCountTable(const std::vector<contextfile::CountRow>& rows,
                               const KoreanWordCounter& counter, const std::set<std::string>& forms,
                               const std::set<std::string>& written) {
  std::string table;
  for (const contextfile::CountRow& row : rows) {
    // The middle term is a bool and adds 0 or 1: a form with 5 uses of its own and a used stem has
    // 6 before the written words' share.
    const uint32_t uses = counter.uses(row.index) +
                          (forms.contains(row.spelling) && counter.stemUsed(row.index)) +
                          (written.contains(row.spelling) ? kWrittenWordUses : 0);
    table += std::to_string(row.index) + "\t" + row.spelling + "\t" +
             std::to_string(dictionaryfile::weightedCount(row.count, uses)) + "\n";
  }
  return table;
}

// A pair's count as the pair cache stores it; 0 for a pair left out.
static long long storedPairCount(double counted) {
  // Rounded before the limit is applied, so 1.5 is kept as 2 and 1.4 is left out.
  const auto count = std::llround(counted);
  if (count < kMinPairCount) return 0;
  // A count of 100 is stored as 9 (2 x 4.61), and 2 would come to 1 (2 x 0.69) without the lower
  // bound.
  return std::max<long long>(kMinPairCount,
                             std::llround(kPairCountScale * std::log(static_cast<double>(count))));
}

std::string pairTable(const KoreanWordCounter& counter) {
  std::string table;
  for (const auto& [pair, counted] : counter.pairs()) {
    const long long stored = storedPairCount(counted);
    if (stored == 0) continue;
    table += std::to_string(pair.first) + "\t" + std::to_string(pair.second) + "\t" +
             std::to_string(stored) + "\n";
  }
  return table;
}

std::string completionOnlyTable(const KoreanWordCounter& counter,
                                const std::set<std::pair<uint32_t, uint32_t>>& notNextWords) {
  std::string table;
  for (const auto& [pair, counted] : counter.pairs()) {
    // The same test as in pairTable, so that no pair is listed here that the pair table lacks.
    if (storedPairCount(counted) == 0 || !notNextWords.contains(pair)) continue;
    table += std::to_string(pair.first) + "\t" + std::to_string(pair.second) + "\n";
  }
  return table;
}

}  // namespace kocorpus
