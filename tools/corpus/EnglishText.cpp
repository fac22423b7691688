/*
 * Cuts page text into sentences and sentences into chains of lowered words, whose adjacent pairs
 * are counted and written as a table. Text is decoded to code points first, so that a curly
 * apostrophe or an accented letter is one element to test, and encoded again on the way out. What
 * outlives a call is the map in SequenceCounts: addSentence fills it through wordChains, and
 * sequenceTable filters and sorts a copy.
 */
#include "corpus/EnglishText.h"

#include <algorithm>

#include "corpus/HelpPageText.h"
#include "corpus/JapaneseText.h"

namespace encorpus {
namespace {

bool isAsciiLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }

bool isSentenceMark(char32_t c) { return c == U'.' || c == U'!' || c == U'?'; }

bool isSpace(char32_t c) { return c == U' ' || c == U'\u00A0' || c == U'\t'; }

// A character that makes letters next to it part of a longer token: a digit, an underscore, a
// letter of another script.
bool isWordPart(char32_t c) {
  // U+2000 to U+206F is left out because curly quotes and dashes lie there, and they may touch a
  // word without making it part of a longer token. The signs U+00D7 and U+00F7 sit among the
  // accented letters and are left out likewise.
  return (c >= U'0' && c <= U'9') || c == U'_' || (c >= U'\u00C0' && c != U'\u00D7' &&
                                                   c != U'\u00F7' && (c < U'\u2000' || c > U'\u206F'));
}

bool joinsLetters(char32_t c) { return c == U'\'' || c == U'\u2019' || c == U'-'; }

size_t wordCount(std::u32string_view sentence) {
  size_t words = 0;
  bool inWord = false;
  for (char32_t c : sentence) {
    const bool letter = isAsciiLetter(c);
    // Counted at the first letter of a run, so "Press F5 now" gives 3.
    if (letter && !inWord) ++words;
    inWord = letter;
  }
  return words;
}

}  // namespace

std::vector<std::string> englishSentences(std::string_view text) {
  std::vector<std::string> sentences;
  const std::u32string chars = jacorpus::decodeUtf8(text);
  std::u32string sentence;
  const auto finish = [&] {
    const size_t first = sentence.find_first_not_of(U' ');
    const size_t last = sentence.find_last_not_of(U' ');
    if (first != std::u32string::npos) {
      const std::u32string_view kept = std::u32string_view(sentence).substr(first, last - first + 1);
      if (wordCount(kept) >= kMinSentenceWords) sentences.push_back(jacorpus::encodeUtf8(kept));
    }
    sentence.clear();
  };
  for (size_t i = 0; i < chars.size(); ++i) {
    const char32_t c = chars[i];
    if (c == U'\n') {
      finish();
      continue;
    }
    sentence.push_back(c);
    // A mark inside a token does not cut: in "Version 3.5 is out." the first point has a digit
    // after it, so only the last one ends the sentence.
    const bool beforeBreak = i + 1 == chars.size() || chars[i + 1] == U' ' || chars[i + 1] == U'\n';
    if (isSentenceMark(c) && beforeBreak) finish();
  }
  finish();
  return sentences;
}

std::vector<std::string> helpPageEnglishSentences(std::string_view html) {
  return englishSentences(jacorpus::helpPageText(html));
}

std::vector<std::vector<std::string>> wordChains(std::string_view sentence) {
  std::vector<std::vector<std::string>> chains;
  std::vector<std::string> chain;
  const auto endChain = [&] {
    if (!chain.empty()) chains.push_back(std::move(chain));
    // A moved-from vector has no promised contents, so it is cleared before the next chain uses
    // it.
    chain.clear();
  };
  const std::u32string chars = jacorpus::decodeUtf8(sentence);
  size_t i = 0;
  while (i < chars.size()) {
    const char32_t c = chars[i];
    if (isSpace(c)) {
      ++i;
      continue;
    }
    if (!isAsciiLetter(c)) {
      endChain();
      ++i;
      continue;
    }
    // Looked up before the loop below moves i past the word. In "5th" the digit has already ended
    // the chain, and this keeps "th" from starting a new one.
    const bool glued = i > 0 && isWordPart(chars[i - 1]);
    std::string word;
    while (i < chars.size()) {
      if (isAsciiLetter(chars[i])) {
        word.push_back(static_cast<char>(chars[i] | 0x20));
        ++i;
      } else if (joinsLetters(chars[i]) && i + 1 < chars.size() && isAsciiLetter(chars[i + 1])) {
        // Both apostrophes are stored as U+0027, so either spelling of "don't" gives the same key.
        word.push_back(chars[i] == U'-' ? '-' : '\'');
        ++i;
      } else {
        break;
      }
    }
    // Letters run together with digits or another script ("F5", "5th") are no word.
    if (glued || (i < chars.size() && isWordPart(chars[i]))) {
      endChain();
      continue;
    }
    chain.push_back(std::move(word));
  }
  endChain();
  return chains;
}

void SequenceCounts::addSentence(std::string_view sentence) {
  for (const std::vector<std::string>& chain : wordChains(sentence)) {
    for (size_t i = 0; i + 1 < chain.size(); ++i) ++pairs[chain[i] + ' ' + chain[i + 1]];
  }
}

std::string sequenceTable(const std::unordered_map<std::string, uint32_t>& counts,
                          uint32_t leastCount) {
  std::vector<std::pair<std::string, uint32_t>> kept;
  for (const auto& [words, count] : counts) {
    if (count >= leastCount) kept.emplace_back(words, count);
  }
  // A hash map has no set order; sorting makes equal counts give the same table.
  std::sort(kept.begin(), kept.end());
  std::string table;
  for (auto& [words, count] : kept) {
    std::replace(words.begin(), words.end(), ' ', '\t');
    table += words;
    table += '\t';
    table += std::to_string(count);
    table += '\n';
  }
  return table;
}

}  // namespace encorpus
