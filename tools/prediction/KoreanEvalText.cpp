/*
 * Cuts Korean text into the units the evaluation types and composes what the keys of an eojeol
 * show. Both readers pass decoded lines through splitKoreanSentence, which holds the mark after
 * one eojeol back until the next arrives, so a mark stands only between two Hangul eojeol and
 * closing punctuation leaves none. Marks and empty units share the list with eojeol, so counts and
 * checks go through isEojeol.
 */
#include "prediction/KoreanEvalText.h"

#include <algorithm>
#include <cctype>

#include "Hangul.h"
#include "cjk/Utf16Text.h"
#include "navi/NaviDataWriter.h"

namespace predicteval {

const std::u16string kSentenceEnd = u".";
const std::u16string kPunctuation = u",";

namespace {

// ASCII punctuation and that of the General Punctuation and CJK Symbols blocks.
bool isPunctuation(char16_t c) {
  // The range test comes first because std::ispunct is undefined for values beyond unsigned char.
  return (c < 0x80 && std::ispunct(c) != 0) || (c >= 0x2000 && c <= 0x206F) ||
         (c >= 0x3000 && c <= 0x303F);
}

// The mark that punctuation after an eojeol puts before the next one, or null.
const std::u16string* markOf(std::u16string_view trailing) {
  // A sentence end wins over a pause in the same run: "?," gives kSentenceEnd.
  if (trailing.find_first_of(u".!?") != std::u16string_view::npos) return &kSentenceEnd;
  if (trailing.find_first_of(u",;:") != std::u16string_view::npos) return &kPunctuation;
  return nullptr;
}

// An eojeol to measure: neither a mark nor a unit that ends the context.
bool isEojeol(const std::u16string& unit) {
  return !unit.empty() && unit != kSentenceEnd && unit != kPunctuation;
}

bool isTopic(const std::string& topic) {
  // all_of holds for an empty range, hence the separate test for an empty topic.
  return !topic.empty() &&
         std::all_of(topic.begin(), topic.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

}  // namespace

KoreanSentence splitKoreanSentence(const std::u16string& text) {
  KoreanSentence sentence;
  const std::u16string* mark = nullptr;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find(u' ', start);
    if (end == std::u16string::npos) end = text.size();
    size_t first = start, last = end;
    while (first < last && isPunctuation(text[first])) ++first;
    while (last > first && isPunctuation(text[last - 1])) --last;
    const std::u16string unit = text.substr(first, last - first);
    if (!unit.empty()) {
      const bool hangul = std::all_of(unit.begin(), unit.end(), hangulIsSyllable);
      // An empty unit on either side drops the mark: "3개, 사과" gives an empty unit and 사과.
      if (hangul && mark != nullptr && !sentence.empty() && !sentence.back().empty())
        sentence.push_back(*mark);
      sentence.push_back(hangul ? unit : u"");
      mark = nullptr;
    }
    // For punctuation alone, trimming has moved last to the end, so the scan restarts at start: "네
    // ! 좋아" still gets a sentence end.
    const size_t after = unit.empty() ? start : last;
    const std::u16string_view trailing(text.data() + after, end - after);
    // A later comma cannot weaken a pending sentence end, but a sentence end replaces a pending
    // comma.
    if (const std::u16string* found = markOf(trailing); found != nullptr && mark != &kSentenceEnd)
      mark = found;
    start = end + 1;
  }
  return sentence;
}

std::vector<KoreanSentence> readKoreanSentences(std::istream& in, size_t mostEojeol) {
  std::vector<KoreanSentence> sentences;
  size_t eojeol = 0;
  // The limit is tested between lines, so the last sentence stays whole and the total may exceed
  // mostEojeol.
  for (std::string line; eojeol < mostEojeol && std::getline(in, line);) {
    KoreanSentence sentence = splitKoreanSentence(cjktable::decodeUtf8(line).value_or(u""));
    if (sentence.empty()) continue;
    eojeol += static_cast<size_t>(std::count_if(sentence.begin(), sentence.end(), isEojeol));
    sentences.push_back(std::move(sentence));
  }
  return sentences;
}

bool readTopicSentences(std::istream& in, std::vector<TopicSentence>* out, std::string* error) {
  size_t number = 0;
  for (std::string line; std::getline(in, line);) {
    // Skipped lines count too, so the number matches the file.
    ++number;
    if (line.empty() || line[0] == '#') continue;
    const auto fail = [&](const char* what) {
      *error = "line " + std::to_string(number) + ": " + what;
      return false;
    };
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) return fail("no TAB between topic and sentence");
    TopicSentence item{line.substr(0, tab), {}};
    if (!isTopic(item.topic)) return fail("the topic is not ASCII lower-case letters");
    const std::optional<std::u16string> text = cjktable::decodeUtf8(line.substr(tab + 1));
    if (!text) return fail("the sentence is not UTF-8");
    item.units = splitKoreanSentence(*text);
    if (std::none_of(item.units.begin(), item.units.end(), isEojeol))
      return fail("the sentence has no Hangul eojeol");
    out->push_back(std::move(item));
  }
  return true;
}

TwoSetTyping::TwoSetTyping(const std::u16string& eojeol) : keys_(navifile::jamoOf(eojeol)) {}

std::u16string TwoSetTyping::shownAfter(size_t typedKeys) const {
  const std::u16string typed = keys_.substr(0, typedKeys);
  // One place a key plus the terminator; the composed text must fit in that.
  std::u16string text(typed.size() + 1, u'\0');
  hangulComposeJamo(typed.c_str(), text.data());
  // Cuts the unused tail: ㄷㅏㄹㄱ takes four keys but leaves one syllable, 닭.
  text.resize(std::char_traits<char16_t>::length(text.c_str()));
  return text;
}

}  // namespace predicteval
