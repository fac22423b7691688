#include "dictionary/GlossFrequencies.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

namespace dictionaryfile {

namespace {

constexpr uint32_t kLargestCount = 65535;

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

uint32_t weightedCount(uint32_t weight, uint32_t occurrences) {
  const double count =
      std::round(static_cast<double>(weight) * (1.0 + std::log1p(static_cast<double>(occurrences))));
  return static_cast<uint32_t>(std::min(count, static_cast<double>(kLargestCount)));
}

}  // namespace dictionaryfile
