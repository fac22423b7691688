#include "JapaneseCounts.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "PhraseTableWriter.h"

namespace cjktable {

namespace {

// Splits a tab-separated line into exactly n fields.
bool splitTabs(const std::string& line, size_t n, std::vector<std::string>* fields) {
  fields->clear();
  std::string field;
  std::istringstream stream(line);
  while (std::getline(stream, field, '\t')) fields->push_back(field);
  return fields->size() == n;
}

bool parseCount(const std::string& text, uint64_t* count) {
  if (text.empty() || text.size() > 12 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  *count = std::stoull(text);
  return *count != 0;
}

// Reads a table of n fields, the last a count, handing the decoded texts to take.
template <typename Take>
bool readTable(const std::string& path, size_t n, Take take, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::string line;
  std::vector<std::string> fields;
  for (uint64_t number = 1; std::getline(in, line); ++number) {
    if (line.empty()) continue;
    std::vector<std::u16string> texts;
    uint64_t count = 0;
    bool ok = splitTabs(line, n, &fields) && parseCount(fields.back(), &count);
    for (size_t i = 0; ok && i + 1 < n; ++i) {
      const auto text = decodeUtf8(fields[i]);
      ok = text && !text->empty();
      if (ok) texts.push_back(*text);
    }
    if (!ok) {
      error = path + ":" + std::to_string(number) + ": bad line";
      return false;
    }
    take(texts, count);
  }
  return true;
}

double priorOfCost(int32_t cost) {
  return std::exp(-(static_cast<double>(cost) - kPriorCostBase) / kPriorCostScale);
}

}  // namespace

bool readJapaneseTextCounts(const std::string& wordsPath, const std::string& pairsPath,
                            JapaneseTextCounts* counts, std::string& error) {
  return readTable(
             wordsPath, 3,
             [&](const std::vector<std::u16string>& t, uint64_t count) {
               counts->words[{t[0], t[1]}] += count;
             },
             error) &&
         readTable(
             pairsPath, 5,
             [&](const std::vector<std::u16string>& t, uint64_t count) {
               counts->pairs[{t[0], t[2]}] += count;
             },
             error);
}

JapaneseCountModel::JapaneseCountModel(const std::vector<IpadicEntry>& entries,
                                       const JapaneseTextCounts& text)
    : text_(text) {
  uint64_t most = 0;
  uint64_t total = 0;
  for (const auto& [word, count] : text.words) {
    total += count;
    most = std::max(most, surfaceText_[word.first] += count);
  }
  if (most != 0) scale_ = static_cast<double>(kMostCountedWord) / static_cast<double>(most);
  double priorSum = 0.0;
  for (const IpadicEntry& entry : entries) {
    const double prior = priorOfCost(entry.cost);
    surfacePrior_[entry.surface] += prior;
    double& reading = readingPrior_[{entry.surface, entry.reading}];
    reading = std::max(reading, prior);
    priorSum += prior;
  }
  // The prior weighs kPriorWeight times the scaled text; without text, the most likely word takes
  // kMostCountedWord.
  double mostPrior = 0.0;
  for (const auto& [surface, prior] : surfacePrior_) mostPrior = std::max(mostPrior, prior);
  if (priorSum > 0.0) {
    priorMass_ = total != 0 ? kPriorWeight * scale_ * static_cast<double>(total) / priorSum
                            : static_cast<double>(kMostCountedWord) / mostPrior;
  }
}

uint32_t JapaneseCountModel::blended(uint64_t textCount, double prior) const {
  const double count = scale_ * static_cast<double>(textCount) + priorMass_ * prior;
  return static_cast<uint32_t>(
      std::clamp(std::round(count), 1.0, static_cast<double>(kMostCountedWord) * 2));
}

uint32_t JapaneseCountModel::wordCount(const std::u16string& surface) const {
  const auto text = surfaceText_.find(surface);
  const auto prior = surfacePrior_.find(surface);
  return blended(text != surfaceText_.end() ? text->second : 0,
                 prior != surfacePrior_.end() ? prior->second : 0.0);
}

uint32_t JapaneseCountModel::readingCount(const std::u16string& surface,
                                          const std::u16string& reading) const {
  const auto text = text_.words.find({surface, reading});
  const auto prior = readingPrior_.find({surface, reading});
  return blended(text != text_.words.end() ? text->second : 0,
                 prior != readingPrior_.end() ? prior->second : 0.0);
}

std::vector<std::pair<std::pair<std::u16string, std::u16string>, uint32_t>>
JapaneseCountModel::pairCounts() const {
  std::vector<std::pair<std::pair<std::u16string, std::u16string>, uint32_t>> out;
  out.reserve(text_.pairs.size());
  for (const auto& [pair, count] : text_.pairs) out.push_back({pair, blended(count, 0.0)});
  return out;
}

}  // namespace cjktable
