/*
 * Turns two kinds of text into a map from lower-case words to numbers, and separately scales a
 * weight by such a number. Both readers add to the caller's map without clearing it, but merge
 * differently: the gloss path adds one per occurrence, while the ARPA path keeps the larger of two
 * values. When either returns false, entries stored before the failure stay in the map.
 */
#include "dictionary/GlossFrequencies.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace dictionaryfile {

namespace {

constexpr uint32_t kLargestCount = 65535;
// ARPA writes log10(0) as -99; anything below is not a probability.
constexpr double kLeastLog10 = 99.5;

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

void countGloss(const std::string& gloss, WordFrequencies* out) {
  size_t i = 0;
  while (i < gloss.size()) {
    if (!isAsciiLetter(gloss[i])) {
      ++i;
      continue;
    }
    std::u16string word;
    while (i < gloss.size()) {
      const char c = gloss[i];
      if (isAsciiLetter(c)) {
        word.push_back(static_cast<char16_t>(c | 0x20));
        ++i;
      } else if (c == '\'' && i + 1 < gloss.size() && isAsciiLetter(gloss[i + 1])) {
        // The lookahead guarantees that the next pass takes a letter, so a word never ends in an
        // apostrophe: "dogs'" yields "dogs".
        word.push_back(u'\'');
        ++i;
      } else {
        break;
      }
    }
    if (word.size() > 2 && word.ends_with(u"'s")) word.resize(word.size() - 2);
    ++(*out)[word];
  }
}

}  // namespace

void countGlossWords(const std::string& text, WordFrequencies* out) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // The empty test must come first, as it guards line[0].
    if (line.empty() || line[0] == ' ') continue;
    const size_t bar = line.find(" | ");
    if (bar != std::string::npos) countGloss(line.substr(bar + 3), out);
  }
}

bool countGlossFolder(const std::string& folder, WordFrequencies* out,
                      std::vector<std::string>* filesRead, std::string& error) {
  for (const char* name : kGlossFiles) {
    const std::string path = folder + "/" + name;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      error = "cannot read " + path;
      return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    countGlossWords(text, out);
    filesRead->push_back(path);
  }
  return true;
}

bool readArpaUnigrams(const std::string& text, WordFrequencies* out, std::string& error) {
  std::istringstream lines(text);
  std::string line;
  uint64_t declared = 0;
  bool haveCount = false;
  size_t number = 0;
  while (std::getline(lines, line)) {
    ++number;
    if (line.rfind("ngram 1=", 0) == 0) {
      char* end = nullptr;
      declared = std::strtoull(line.c_str() + 8, &end, 10);
      // Requires at least one digit and nothing after the number.
      haveCount = end != line.c_str() + 8 && *end == '\0';
    }
    if (line == "\\1-grams:") break;
  }
  if (!haveCount || line != "\\1-grams:") {
    error = "no unigram count or no unigram section";
    return false;
  }
  uint64_t read = 0;
  while (std::getline(lines, line) && !line.empty() && line[0] != '\\') {
    ++number;
    std::istringstream fields(line);
    double logProbability = 0;
    std::string word;
    if (!(fields >> logProbability >> word) || logProbability > 0 || logProbability < -kLeastLog10) {
      error = "line " + std::to_string(number) + ": not a unigram";
      return false;
    }
    // Counted before the markers are skipped, because the declared total includes them.
    ++read;
    if (word == "<s>" || word == "</s>" || word == "<unk>") continue;
    std::u16string lowered;
    for (const unsigned char c : word) lowered.push_back(static_cast<char16_t>(c >= 'A' && c <= 'Z' ? c | 0x20 : c));
    // A log10 of -3 gives 0.001 x 1e9 = 1000000. The -99 that stands for zero rounds to 0, so such
    // a word is still entered, with 0 occurrences.
    const double expected = std::round(std::pow(10.0, logProbability) * kModelWords);
    const uint32_t occurrences = static_cast<uint32_t>(std::min(expected, 4294967295.0));
    // A new key starts at 0, so max serves both the first spelling and later ones that lower to
    // the same word.
    uint32_t& kept = (*out)[lowered];
    kept = std::max(kept, occurrences);
  }
  if (read != declared) {
    error = std::to_string(read) + " unigrams where the header declares " + std::to_string(declared);
    return false;
  }
  return true;
}

uint32_t weightedCount(uint32_t weight, uint32_t occurrences) {
  // Weight 10 with 99 occurrences gives 10 x (1 + ln 100) = 56.05, so 56. The cap is applied while
  // the value is still a double, since converting one too large for uint32_t is undefined.
  const double count =
      std::round(static_cast<double>(weight) * (1.0 + std::log1p(static_cast<double>(occurrences))));
  return static_cast<uint32_t>(std::min(count, static_cast<double>(kLargestCount)));
}

}  // namespace dictionaryfile
