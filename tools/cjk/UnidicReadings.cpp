/*
 * Reads a CSV lexicon into the share each reading has of its spelling's uses. readUnidicReadings
 * splits each line with splitCsv, keeps the content words spelt with kanji, and adds a weight made
 * from the cost to two sums, one per spelling and reading and one per spelling. The shares wait
 * until the last line, when the sums per spelling are complete. A malformed line therefore ends
 * the read before out is touched.
 */
#include "UnidicReadings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "JapaneseDefaultData.h"
#include "RomajiTable.h"
#include "Utf16Text.h"

namespace cjktable {

namespace {

constexpr size_t kSurfaceField = 0;
constexpr size_t kCostField = 3;
constexpr size_t kPartOfSpeechField = 4;
constexpr size_t kPartOfSpeechDetailField = 6;  // 人名 among proper nouns
constexpr size_t kKanaField = 24;

// The comma-separated fields of a line, a quoted field ('"' to a '"' before a comma or the line's
// end: ",") without its quotes; false when a quoted field is not closed.
bool splitCsv(std::string_view line, std::vector<std::string_view>* fields) {
  fields->clear();
  size_t at = 0;
  while (true) {
    if (at < line.size() && line[at] == '"') {
      size_t close = line.find('"', at + 1);
      // A quote followed by neither a comma nor the line's end belongs to the field, so the search
      // goes on.
      while (close != std::string_view::npos && close + 1 != line.size() && line[close + 1] != ',')
        close = line.find('"', close + 1);
      if (close == std::string_view::npos) return false;
      fields->push_back(line.substr(at + 1, close - at - 1));
      at = close + 1;
    } else {
      const size_t end = std::min(line.find(',', at), line.size());
      fields->push_back(line.substr(at, end - at));
      at = end;
    }
    if (at == line.size()) return true;
    // After a comma at the line's end the loop runs once more and adds an empty field: "a," gives
    // "a" and "".
    ++at;
  }
}

bool isContentWord(std::string_view partOfSpeech, std::string_view detail) {
  static const std::set<std::string_view> kContent = {
      "名詞", "代名詞", "動詞", "形容詞", "形状詞", "副詞", "連体詞", "接続詞", "感動詞"};
  return kContent.count(partOfSpeech) != 0 && detail != "人名";
}

}  // namespace

bool readUnidicReadings(const std::string& path, ReadingShares* out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::map<std::pair<std::u16string, std::u16string>, double> weights;
  std::map<std::u16string, double> spellings;
  // The views point into line, so they hold only until the next getline.
  std::vector<std::string_view> fields;
  std::string line;
  for (uint64_t number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    int cost = 0;
    // kKanaField is the highest index used, so this one check covers every field read below.
    bool ok = splitCsv(line, &fields) && fields.size() > kKanaField;
    if (ok) {
      const std::string_view text = fields[kCostField];
      const auto parsed = std::from_chars(text.data(), text.data() + text.size(), cost);
      // from_chars accepts a leading number, so the end pointer is compared too: "12a" fails.
      ok = parsed.ec == std::errc() && parsed.ptr == text.data() + text.size();
    }
    const auto surface = ok ? decodeUtf8(std::string(fields[kSurfaceField])) : std::nullopt;
    const auto kana = ok ? decodeUtf8(std::string(fields[kKanaField])) : std::nullopt;
    // Checked before the filter below, so a malformed line is an error even if its word would have
    // been skipped.
    if (!surface || !kana) {
      error = path + ":" + std::to_string(number) + ": bad line";
      return false;
    }
    if (!holdsKanji(*surface) || kana->empty() || *kana == u"*" ||
        !isContentWord(fields[kPartOfSpeechField], fields[kPartOfSpeechDetailField])) {
      continue;
    }
    // Cost 0 weighs 1, cost 700 about 0.37 and cost 1400 about 0.14.
    const double weight = std::exp(-std::max(cost, 0) / kUnidicCostFactor);
    weights[{*surface, toHiragana(*kana)}] += weight;
    spellings[*surface] += weight;
  }
  if (weights.empty()) {
    error = path + ": no content word";
    return false;
  }
  for (const auto& [word, weight] : weights) {
    // If a spelling's two readings cost 700 and 1400, they get 731059 and 268941.
    const double share = std::round(weight / spellings[word.first] * kReadingShareUnit);
    (*out)[word] = static_cast<uint64_t>(std::max(share, 1.0));
  }
  return true;
}

}  // namespace cjktable
