/*
 * Counts eojeol and their pairs in running text, writes the counts as tables, reads such tables
 * back, and derives from them what the choice of next words needs. countEverydayText fills an
 * EverydayCounts, which the two table writers print; the two readers check each line and add it to
 * ordered maps of code points. From those maps come the film vocabulary, which bringsFilmWord
 * applies to single pairs, and the eojeol whose lists are unsure, while endingClassPairs works on
 * pairs with fractional counts. The maps' order matters: unsureLists relies on it, and it makes
 * the results repeatable.
 */
#include "corpus/KoreanEveryday.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "corpus/JapaneseText.h"
#include "corpus/KoreanText.h"

namespace kocorpus {
namespace {

// previous has three states: the start marker before the first eojeol, the last word, or empty
// after an eojeol without Hangul. An empty one makes no pair, so a sentence that opens with such
// an eojeol gives the start marker no pair at all.
void countLine(std::string_view line, EverydayCounts* counts) {
  const std::string start = jacorpus::encodeUtf8(kSentenceStartMarker);
  for (const std::string& sentence : koreanSentences(line)) {
    std::string previous = start;
    for (const Eojeol& eojeol : sentenceEojeol(sentence)) {
      if (eojeol.hangul.empty()) {
        previous.clear();
        continue;
      }
      std::string word = jacorpus::encodeUtf8(eojeol.hangul);
      ++counts->words[word];
      // The first eojeol pairs with the marker whatever followsDirectly says, as no eojeol stands
      // before it. The marker is Latin text, so no Hangul word can be mistaken for it.
      if (!previous.empty() && (previous == start || eojeol.followsDirectly))
        ++counts->pairs[previous + "\t" + word];
      previous = std::move(word);
    }
  }
}

std::string table(const std::unordered_map<std::string, uint64_t>& counted) {
  // The views point at the keys of counted, which must stay unchanged until the text is built.
  std::vector<std::pair<std::string_view, uint64_t>> kept;
  for (const auto& [key, count] : counted) {
    if (count >= kMinEverydayCount) kept.emplace_back(key, count);
  }
  // An unordered_map has no fixed order, so equal counts are ordered by the bytes of the key; the
  // same counts then give the same table.
  std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  std::string out;
  for (const auto& [key, count] : kept) {
    out.append(key);
    out += '\t';
    out += std::to_string(count);
    out += '\n';
  }
  return out;
}

bool allHangul(const std::u32string& word) {
  return !word.empty() && std::all_of(word.begin(), word.end(), isHangulSyllable);
}

// Splits a line at the separator into fields; false when the count of fields differs or the last
// is no positive number.
bool splitCounted(std::string_view line, char separator, size_t fields,
                  std::vector<std::u32string>* words, uint64_t* count) {
  // fields includes the count: a pair line has 3 fields and leaves two words here.
  words->clear();
  size_t begin = 0;
  for (size_t i = 0; i + 1 < fields; ++i) {
    const size_t end = line.find(separator, begin);
    if (end == std::string_view::npos) return false;
    words->push_back(jacorpus::decodeUtf8(line.substr(begin, end - begin)));
    begin = end + 1;
  }
  // The number is all that remains of the line, so a field too many ends up in it and from_chars
  // stops before the end. A minus sign, an empty field or a number past 64 bits fails as well.
  const std::string_view number = line.substr(begin);
  const auto [end, failure] = std::from_chars(number.data(), number.data() + number.size(), *count);
  return failure == std::errc() && end == number.data() + number.size() && *count != 0;
}

// Hands the fields of each line to add and stops at the first line that fails. What add stored
// from earlier lines stays, so after false the result is only a part of the table. Blank lines are
// passed over but still counted, which keeps the line number in the error that of the table.
template <typename Add>
bool readLines(std::string_view table, char separator, size_t fields, std::string* error, Add add) {
  std::vector<std::u32string> words;
  uint64_t count = 0;
  size_t number = 0;
  while (!table.empty()) {
    ++number;
    const size_t end = table.find('\n');
    std::string_view line = table.substr(0, end);
    table = end == std::string_view::npos ? std::string_view() : table.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    if (!splitCounted(line, separator, fields, &words, &count)) {
      *error = "line " + std::to_string(number) + " is not " + std::to_string(fields - 1) +
               " word(s) and a count";
      return false;
    }
    if (!add(words, count)) {
      *error = "line " + std::to_string(number) + " takes the count of its word(s) past " +
               std::to_string(kMaxEverydayCount);
      return false;
    }
  }
  return true;
}

// Adds a line's count to its key's sum, which stays within kMaxEverydayCount; false when it would
// pass it.
bool addCount(uint64_t& sum, uint64_t count) {
  // Comparing with the room left cannot overflow, as sum + count could. It needs a sum that is not
  // already past the maximum, or the subtraction would wrap.
  if (count > kMaxEverydayCount - sum) return false;
  sum += count;
  return true;
}

}  // namespace

void countEverydayText(std::string_view text, EverydayCounts* counts) {
  for (uint64_t number = 0; !text.empty(); ++number) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const uint64_t place = number % kHeldOutEvery;
    if (place == kTestLine || place == kDevLine) {
      std::string& part = place == kTestLine ? counts->test : counts->dev;
      part.append(line);
      part += '\n';
    } else {
      countLine(line, counts);
    }
  }
}

std::string everydayWordTable(const EverydayCounts& counts) { return table(counts.words); }

std::string everydayPairTable(const EverydayCounts& counts) { return table(counts.pairs); }

bool readEverydayWords(std::string_view table, bool subtitleList,
                       std::map<std::u32string, uint64_t>* words, std::string* error) {
  return readLines(table, subtitleList ? ' ' : '\t', 2, error,
                   [words](const std::vector<std::u32string>& fields, uint64_t count) {
                     // True for a word that is not all Hangul means passed over, not failed; its
                     // line must still have the right shape.
                     return !allHangul(fields[0]) || addCount((*words)[fields[0]], count);
                   });
}

bool readEverydayPairs(std::string_view table,
                       std::map<std::pair<std::u32string, std::u32string>, uint64_t>* pairs,
                       std::string* error) {
  return readLines(table, '\t', 3, error,
                   [pairs](const std::vector<std::u32string>& fields, uint64_t count) {
                     // The marker is let through as the first word only; as the second it fails
                     // allHangul and the pair is passed over.
                     const bool start = fields[0] == kSentenceStartMarker;
                     return !(start || allHangul(fields[0])) || !allHangul(fields[1]) ||
                            addCount((*pairs)[{fields[0], fields[1]}], count);
                   });
}

// Compares a word's share of films with the mean of its shares in the everyday tables, by natural
// logarithm. Say 400 of 100,000 in films (0.004), 2 of 10,000 in one table (0.0002), and missing
// from a table of 50,000 whose least count is 5 (2.5 / 50,000 = 0.00005). The mean is 0.000125,
// the ratio 32 and its logarithm 3.47, which passes 2.5.
std::set<std::u32string> filmVocabulary(
    const std::map<std::u32string, uint64_t>& films,
    const std::vector<const std::map<std::u32string, uint64_t>*>& everyday, double logRatio) {
  const auto total = [](const std::map<std::u32string, uint64_t>& words) {
    double sum = 0;
    for (const auto& [word, count] : words) sum += double(count);
    return sum;
  };
  struct Table {
    const std::map<std::u32string, uint64_t>* words;
    double total;
    double absent;  // the count of an eojeol the table lacks
  };
  std::vector<Table> tables;
  for (const std::map<std::u32string, uint64_t>* words : everyday) {
    // An empty table has total 0 and would make the shares divide by zero; it also must not count
    // in the mean.
    if (words->empty()) continue;
    uint64_t least = UINT64_MAX;
    for (const auto& [word, count] : *words) least = std::min(least, count);
    tables.push_back({words, total(*words), double(least) / 2});
  }
  std::set<std::u32string> film;
  const double filmTotal = total(films);
  if (tables.empty() || filmTotal == 0) return film;
  for (const auto& [word, count] : films) {
    double share = 0;
    for (const Table& table : tables) {
      const auto found = table.words->find(word);
      share += (found != table.words->end() ? double(found->second) : table.absent) / table.total;
    }
    share /= double(tables.size());
    if (std::log(double(count) / filmTotal / share) >= logRatio) film.insert(word);
  }
  return film;
}

bool bringsFilmWord(const std::set<std::u32string>& film, const std::u32string& first,
                    const std::u32string& next, const OfferedWord& offered) {
  if (film.contains(first) || first == kSentenceStartMarker) return false;
  // offered is tested before the call because calling an empty std::function throws.
  return film.contains(next) || (offered && film.contains(offered(next)));
}

std::u32string endingClassOf(const std::u32string& eojeol) {
  if (eojeol.size() < 2 || !std::all_of(eojeol.begin(), eojeol.end(), isHangulSyllable)) return {};
  return std::u32string(kEndingClassMarker) + eojeol.back();
}

// Sums the followers of each class over its eojeol first and ranks them after, since a follower's
// place depends on the whole sum. Followers summed to 40 and 10 come out as 1000 and 250.
std::map<std::pair<std::u32string, std::u32string>, double> endingClassPairs(
    const std::map<std::pair<std::u32string, std::u32string>, double>& pairs,
    const std::set<std::u32string>& plainWords) {
  std::map<std::u32string, std::map<std::u32string, double>> followers;
  for (const auto& [pair, count] : pairs) {
    if (plainWords.contains(pair.first)) continue;
    const std::u32string ending = endingClassOf(pair.first);
    if (!ending.empty()) followers[ending][pair.second] += count;
  }
  std::map<std::pair<std::u32string, std::u32string>, double> classes;
  for (const auto& [ending, counted] : followers) {
    std::vector<std::pair<double, std::u32string>> ranked;
    for (const auto& [next, count] : counted) ranked.emplace_back(count, next);
    // ranked has at least one entry, as a class enters followers only together with a follower, so
    // ranked[0] exists below.
    const size_t kept = std::min(ranked.size(), kEndingClassFollowers);
    std::partial_sort(ranked.begin(), ranked.begin() + kept, ranked.end(),
                      [](const auto& a, const auto& b) {
                        return a.first != b.first ? a.first > b.first : a.second < b.second;
                      });
    for (size_t i = 0; i < kept; ++i)
      classes[{ending, ranked[i].second}] =
          kEndingClassTopCount * ranked[i].first / ranked[0].first;
  }
  return classes;
}

std::set<std::u32string> unsureLists(
    const std::map<std::u32string, uint64_t>& words,
    const std::map<std::pair<std::u32string, std::u32string>, uint64_t>& pairs) {
  // The pairs are in the order of their first eojeol.
  std::set<std::u32string> unsure;
  // Each round takes the run of pairs that share a first eojeol, and end becomes the start of the
  // next run. For an eojeol used 70 times with followers counted 2, 2, 2 and 2, the top three give
  // 6, below 7, so it is unsure although all four give 8.
  for (auto begin = pairs.begin(); begin != pairs.end();) {
    const std::u32string& first = begin->first.first;
    std::vector<uint64_t> counts;
    auto end = begin;
    for (; end != pairs.end() && end->first.first == first; ++end) counts.push_back(end->second);
    const size_t top = std::min(counts.size(), kSureListFollowers);
    std::partial_sort(counts.begin(), counts.begin() + top, counts.end(), std::greater<>());
    uint64_t sure = 0;
    for (size_t i = 0; i < top; ++i) sure += counts[i];
    // A first word that words lacks has no number of uses to compare with and is not reported.
    const auto used = words.find(first);
    if (used != words.end() && double(sure) < kMinListConfidence * double(used->second))
      unsure.insert(first);
    begin = end;
  }
  return unsure;
}

}  // namespace kocorpus
