/*
 * Reads evaluation items and adds up how well lists of candidates match the expected texts.
 * readSet checks and decodes each item, filling the UTF-8 and UTF-16 forms that Score::add relies
 * on. add passes the item to count for the overall tally and, where one fits, for the tally of its
 * reading length; rates are worked out from these sums only on request.
 */
#include "cjk/KanjiEvalScore.h"

#include <algorithm>
#include <numeric>
#include <optional>

#include "cjk/PhraseTableWriter.h"

namespace kanjieval {

namespace {

constexpr size_t kTopFew = 5;
constexpr size_t kTopPage = 10;

bool isReadingKana(char16_t c) { return (c >= 0x3041 && c <= 0x3096) || c == 0x30FC; }

// Katakana (but ー) and Han characters: what a reading never holds.
bool isWrittenOnly(char16_t c) {
  // The middle dot ・ (U+30FB) is outside these ranges as well, so it is accepted in a reading and
  // marksKept treats it as a mark.
  return (c >= 0x30A1 && c <= 0x30FA) || (c >= 0x3400 && c <= 0x9FFF) ||
         (c >= 0xF900 && c <= 0xFAFF);
}

// Whether the marks of the reading (what is not hiragana: digits, punctuation, spaces, Latin
// letters) stand in the surface in the same order, as a user typed them.
bool marksKept(const std::u16string& reading, const std::u16string& surface) {
  size_t at = 0;
  for (const char16_t c : reading) {
    if (isReadingKana(c)) continue;
    // Each search starts after the previous match, which enforces the order: the marks 3、4 of a
    // reading are found in "3時、4時" at 0, 2 and 3, but not in "4時、3時".
    at = surface.find(c, at);
    if (at == std::u16string::npos) return false;
    ++at;
  }
  return true;
}

double rate(size_t part, size_t whole) {
  // A group without items gives 0 instead of a division by zero.
  return whole == 0 ? 0.0 : static_cast<double>(part) / static_cast<double>(whole);
}

void count(Tally* tally, const Item& item, const std::vector<std::string>& candidates,
           bool refused) {
  ++tally->items;
  if (refused) ++tally->refused;
  const auto found = std::find(candidates.begin(), candidates.end(), item.surface);
  if (found != candidates.end()) {
    const auto rank = static_cast<size_t>(found - candidates.begin());
    if (rank == 0) ++tally->top1;
    if (rank < kTopFew) ++tally->top5;
    if (rank < kTopPage) ++tally->top10;
  }
  std::u16string first;
  // Without a candidate, or with one that is not UTF-8, this stays empty; the distance is then n
  // and no unit counts as matched.
  if (!candidates.empty()) first = cjktable::decodeUtf8(candidates[0]).value_or(u"");
  const size_t n = item.surface16.size();
  const size_t d = editDistance(first, item.surface16);
  tally->surfaceUnits += n;
  // The sizes are unsigned, so n - d would wrap round when a long wrong candidate makes d exceed
  // n.
  tally->matchedUnits += n > d ? n - d : 0;
}

}  // namespace

bool readSet(std::istream& in, std::vector<Item>* items, std::string& error) {
  // The return type is spelled out because the lambda returns both nullptr and string literals.
  return readSetLines(in, error, [&](const std::string& line) -> const char* {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos || line.find('\t', tab + 1) != std::string::npos)
      return "not two fields \"reading<TAB>surface\"";
    Item item{line.substr(0, tab), line.substr(tab + 1), {}, {}};
    if (item.reading.empty() || item.surface.empty()) return "an empty field";
    const std::optional<std::u16string> kana = cjktable::decodeUtf8(item.reading);
    const std::optional<std::u16string> surface = cjktable::decodeUtf8(item.surface);
    if (!kana || !surface) return "not UTF-8";
    if (std::any_of(kana->begin(), kana->end(), isWrittenOnly))
      return "the reading is not hiragana";
    if (!marksKept(*kana, *surface)) return "a mark of the reading is not in the surface";
    item.kana = *kana;
    item.surface16 = *surface;
    items->push_back(std::move(item));
    return nullptr;
  });
}

size_t editDistance(const std::u16string& a, const std::u16string& b) {
  std::vector<size_t> row(b.size() + 1);
  std::iota(row.begin(), row.end(), size_t{0});
  for (size_t i = 1; i <= a.size(); ++i) {
    // One row serves the whole table: before each update row[j] still holds the value for i - 1,
    // and diagonal keeps the one to its left, already overwritten. For "ab" and "b" the row goes
    // from 0 1 to 1 1 to 2 1, so the distance is 1.
    size_t diagonal = row[0];  // the distance of a[0, i-1) and b[0, j-1)
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

double Tally::top1Rate() const { return rate(top1, items); }
double Tally::top5Rate() const { return rate(top5, items); }
double Tally::top10Rate() const { return rate(top10, items); }
double Tally::characterAccuracy() const { return rate(matchedUnits, surfaceUnits); }

bool Score::add(const Item& item, const std::vector<std::string>& candidates, bool refused) {
  count(&overall_, item, candidates, refused);
  const size_t kana = item.kana.size();
  // The length includes the marks: 12 units fall in the second bucket, while 4 or 26 fall in none.
  const auto bucket = std::find_if(kBuckets.begin(), kBuckets.end(), [kana](const Bucket& b) {
    return kana >= b.fewest && kana <= b.most;
  });
  if (bucket == kBuckets.end()) {
    ++outside_;
  } else {
    count(&buckets_[static_cast<size_t>(bucket - kBuckets.begin())], item, candidates, refused);
  }
  return !candidates.empty() && candidates[0] == item.surface;
}

}  // namespace kanjieval
