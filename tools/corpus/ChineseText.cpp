/*
 * Cuts Chinese text into sentences, and turns sentences already split into words into typing items
 * with their readings. Help pages and interface messages are first reduced to plain text and then
 * share chineseSentences, which drops what keepSentence refuses. The splitting into words happens
 * between the two halves: evaluationItems takes the words of one sentence, groups them into spans
 * and has makeItem ask WordReadings for the syllables of each span.
 */
#include "corpus/ChineseText.h"

#include <algorithm>
#include <cctype>

#include "corpus/HelpPageText.h"
#include "corpus/JapaneseText.h"

namespace zhcorpus {
namespace {

bool isSentenceEnd(char32_t c) { return c == U'。' || c == U'！' || c == U'？' || c == U'；'; }

// Spaces and punctuation count on neither side. Six Han characters allow three Latin letters or
// digits; a fourth drops the sentence, as 6 is less than 8.
bool keepSentence(std::u32string_view sentence) {
  size_t han = 0;
  size_t latin = 0;
  for (char32_t c : sentence) {
    if (jacorpus::isKanji(c)) ++han;
    if (jacorpus::isLatinOrDigit(c)) ++latin;
  }
  const bool menuPath = sentence.find(U" - ") != std::u32string_view::npos ||
                        sentence.find(U"」-「") != std::u32string_view::npos ||
                        sentence.find(U'→') != std::u32string_view::npos;
  return han >= kMinSentenceHan && han <= kMaxSentenceHan && han >= 2 * latin && !menuPath;
}

std::string utf8(const std::u16string& text) {
  std::u32string code;
  for (char16_t c : text) code.push_back(c);  // Zhuyin and BMP Han only
  return jacorpus::encodeUtf8(code);
}

// The item of words [begin, end), nullopt when a syllable has no reading.
std::optional<EvaluationItem> makeItem(const char* kind, const std::vector<std::u16string>& words,
                                       size_t begin, size_t end, const WordReadings& readings) {
  const std::vector<std::u16string> span(words.begin() + static_cast<ptrdiff_t>(begin),
                                         words.begin() + static_cast<ptrdiff_t>(end));
  const auto syllables = readings.reading(span);
  if (!syllables) return std::nullopt;
  std::u16string zhuyin;
  std::string pinyin;
  // Both strings gain one entry per syllable, so the Zhuyin and the Pinyin stay aligned.
  for (const cjkdata::Syllable& syllable : *syllables) {
    const auto key = cjkdata::zhuyinKey(syllable);
    if (!key) return std::nullopt;
    if (!zhuyin.empty()) zhuyin.push_back(u' ');
    zhuyin.append(*key);
    if (!pinyin.empty()) pinyin.push_back(' ');
    pinyin.append(syllable.letters);
  }
  std::u16string text;
  for (const std::u16string& word : span) text += word;
  return EvaluationItem{kind, utf8(zhuyin), pinyin, utf8(text)};
}

size_t hanLength(const std::vector<std::u16string>& words, size_t begin, size_t end) {
  size_t length = 0;
  for (size_t i = begin; i < end; ++i) length += words[i].size();
  return length;
}

}  // namespace

std::vector<std::string> chineseSentences(std::string_view text) {
  std::vector<std::string> sentences;
  std::u32string sentence;
  // Does nothing for an empty or blank sentence, so the last call is harmless after a final line
  // end. The trimmed text is a view into sentence and must be encoded before the clear.
  const auto finish = [&] {
    const size_t first = sentence.find_first_not_of(U' ');
    const size_t last = sentence.find_last_not_of(U' ');
    if (first != std::u32string::npos) {
      const std::u32string_view trimmed =
          std::u32string_view(sentence).substr(first, last - first + 1);
      if (keepSentence(trimmed)) sentences.push_back(jacorpus::encodeUtf8(trimmed));
    }
    sentence.clear();
  };
  for (char32_t c : jacorpus::decodeUtf8(text)) {
    if (c == U'\n') {
      finish();
      continue;
    }
    // The mark is added before the cut, so a sentence keeps its closing mark, which
    // evaluationItems later tells apart from a break.
    sentence.push_back(c);
    if (isSentenceEnd(c)) finish();
  }
  finish();
  return sentences;
}

std::vector<std::string> helpPageChineseSentences(std::string_view html) {
  return chineseSentences(jacorpus::helpPageText(html));
}

std::vector<std::string> interfaceChineseSentences(std::string_view message) {
  std::string text;
  for (size_t i = 0; i < message.size(); ++i) {
    // "(~F)": a mnemonic the translation gives in brackets, after the words.
    if (message.substr(i, 2) == "(~" && i + 3 < message.size() && message[i + 3] == ')' &&
        std::isalnum(static_cast<unsigned char>(message[i + 2])) != 0) {
      // Together with the loop's own step this passes the four bytes of "(~F)". Comparing single
      // bytes works on UTF-8 because the bytes of a Han character are all above the ASCII range.
      i += 3;
      continue;
    }
    if (message[i] != '~') text.push_back(message[i]);
  }
  return chineseSentences(text);
}

std::optional<cjkdata::Syllable> WordReadings::characterReading(char16_t c) const {
  const auto found = readings_.shares.find(c);
  if (found == readings_.shares.end()) return std::nullopt;
  return cjkdata::mostSharedReading(found->second);
}

// Pairs the characters with the syllables by position. A character without shares cannot count as
// rare.
bool WordReadings::rareReading(std::u16string_view word,
                               const std::vector<cjkdata::Syllable>& syllables) const {
  for (size_t k = 0; k < word.size() && k < syllables.size(); ++k) {
    const auto found = readings_.shares.find(word[k]);
    if (found != readings_.shares.end() && cjkdata::isRareReading(found->second, syllables[k]))
      return true;
  }
  return false;
}

// Greedy from the left: at each place it tries the longest span first and shrinks it down to two
// characters, passing over listed words with a rare reading, then falls back to the single
// character. Empty text succeeds. On false, the syllables read so far stay in the output, so the
// caller must discard them.
bool WordReadings::readText(std::u16string_view text,
                            std::vector<cjkdata::Syllable>* syllables) const {
  size_t i = 0;
  while (i < text.size()) {
    size_t length = std::min(text.size() - i, maxWordLength_);
    for (; length > 1; --length) {
      const auto listed = readings_.words.find(std::u16string(text.substr(i, length)));
      if (listed != readings_.words.end() && !rareReading(text.substr(i, length), listed->second)) {
        syllables->insert(syllables->end(), listed->second.begin(), listed->second.end());
        break;
      }
    }
    if (length <= 1) {
      const auto syllable = characterReading(text[i]);
      if (!syllable) return false;
      syllables->push_back(*syllable);
      // A maxWordLength_ of 0 leaves length at 0, and i would then not advance.
      length = 1;
    }
    i += length;
  }
  return true;
}

std::optional<std::vector<cjkdata::Syllable>> WordReadings::reading(
    const std::vector<std::u16string>& words) const {
  std::vector<cjkdata::Syllable> syllables;
  std::u16string unlisted;
  std::u16string characters;  // single-character words in a row
  for (const std::u16string& word : words) {
    if (word.size() == 1) {
      characters += word;
      continue;
    }
    // The waiting single characters come before this word, so their syllables have to be added
    // first.
    if (!readText(characters, &syllables)) return std::nullopt;
    characters.clear();
    const auto listed = readings_.words.find(word);
    // A word that was given whole keeps its listed reading even if a character in it is read
    // rarely; rareReading guards only the words readText finds itself.
    if (listed != readings_.words.end()) {
      syllables.insert(syllables.end(), listed->second.begin(), listed->second.end());
    } else if (!readText(word, &syllables)) {
      return std::nullopt;
    }
  }
  if (!readText(characters, &syllables)) return std::nullopt;
  return syllables;
}

std::vector<EvaluationItem> evaluationItems(const std::vector<std::string>& words,
                                            const WordReadings& readings) {
  std::vector<EvaluationItem> items;
  // The runs of Han words; with no break but a closing mark the first run is the whole
  // sentence.
  std::vector<std::vector<std::u16string>> runs(1);
  size_t breaks = 0;
  for (size_t i = 0; i < words.size(); ++i) {
    if (const auto han = cjkdata::hanText(words[i])) {
      runs.back().push_back(*han);
      continue;
    }
    // Several non-Han words in a row open just one new run. A non-Han word at the start leaves the
    // first run empty but still counts as a break, so no sentence item is made.
    if (!runs.back().empty()) runs.emplace_back();
    const bool closingMark = i + 1 == words.size() && jacorpus::decodeUtf8(words[i]).size() == 1 &&
                             isSentenceEnd(jacorpus::decodeUtf8(words[i])[0]);
    if (!closingMark) ++breaks;
  }
  const auto& whole = runs.front();
  const size_t length = hanLength(whole, 0, whole.size());
  std::optional<EvaluationItem> sentence;
  if (breaks == 0 && length >= kMinSentenceItemHan && length <= kMaxSentenceItemHan) {
    sentence = makeItem("sentence", whole, 0, whole.size(), readings);
  }
  for (const auto& run : runs) {
    size_t i = 0;
    while (i + 1 < run.size()) {
      size_t end = 0;
      for (size_t n = kMinPhraseWords; n <= kMaxPhraseWords && i + n <= run.size(); ++n) {
        // The length grows with n, so the last n that fits is the longest phrase. Words of 3, 3, 2
        // and 1 characters give 6, 8 and 9: three words are taken and the next phrase starts at
        // the fourth.
        if (hanLength(run, i, i + n) <= kMaxPhraseHan) end = i + n;
      }
      if (end == 0) {
        ++i;
        continue;
      }
      // A short sentence is an item once, as a sentence.
      const bool wholeSentence = sentence && &run == &whole && i == 0 && end == run.size();
      if (!wholeSentence) {
        if (auto item = makeItem("phrase", run, i, end, readings)) items.push_back(std::move(*item));
      }
      // Moves on even when the phrase had no reading; its words are not regrouped.
      i = end;
    }
  }
  if (sentence) items.push_back(std::move(*sentence));
  return items;
}

}  // namespace zhcorpus
