/*
 * Packs a class join matrix and the tokens of numbered dictionary entries into one little-endian
 * byte block. Tokens are checked, matched to their entry, sorted and thinned first, and the matrix
 * rows are compressed. The bytes then go out in a fixed order: header, row defaults, row starts,
 * cells, entry starts, words. Both start arrays hold running totals, so a run ends where the next
 * one starts.
 */
#include "JapaneseCostTableWriter.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>

#include "engine/cjk/JapaneseCostTable.h"

namespace cjktable {

namespace {

void put16(std::vector<uint8_t>* out, uint32_t value) {
  out->push_back(static_cast<uint8_t>(value));
  out->push_back(static_cast<uint8_t>(value >> 8));
}

void put32(std::vector<uint8_t>* out, uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

// A cost of 40000 is stored as 32767; a plain cast would wrap it to a negative, cheap cost.
uint16_t clamped(int32_t cost) {
  return static_cast<uint16_t>(
      static_cast<int16_t>(std::clamp<int32_t>(cost, INT16_MIN, INT16_MAX)));
}

// The commonest cost of each row, and the cells that differ from it.
struct CompressedRows {
  std::vector<int16_t> defaults;
  std::vector<uint32_t> starts{0};
  std::vector<std::pair<uint16_t, int16_t>> cells;
};

CompressedRows compressRows(const ConnectionMatrix& matrix) {
  CompressedRows rows;
  for (uint32_t r = 0; r < matrix.rights; ++r) {
    std::unordered_map<int16_t, uint32_t> tally;
    int16_t common = 0;
    uint32_t most = 0;
    for (uint32_t l = 0; l < matrix.lefts; ++l) {
      const int16_t cost = static_cast<int16_t>(matrix.cost(r, l));
      const uint32_t seen = ++tally[cost];
      // A tie goes to the lower cost: the row 7 7 3 3 9 gets the default 3 and the cells (0, 7),
      // (1, 7) and (4, 9).
      if (seen > most || (seen == most && cost < common)) {
        most = seen;
        common = cost;
      }
    }
    rows.defaults.push_back(common);
    for (uint32_t l = 0; l < matrix.lefts; ++l) {
      const int16_t cost = static_cast<int16_t>(matrix.cost(r, l));
      if (cost != common) rows.cells.emplace_back(static_cast<uint16_t>(l), cost);
    }
    rows.starts.push_back(static_cast<uint32_t>(rows.cells.size()));
  }
  return rows;
}

}  // namespace

bool writeJapaneseCostTable(const ConnectionMatrix& matrix,
                            const std::vector<JapaneseToken>& tokens,
                            const std::map<std::u16string, uint32_t>& entryIndex,
                            uint32_t entryCount, uint32_t dictionaryFingerprint,
                            std::vector<uint8_t>* out, std::string& error) {
  // {entry, reading key, left, right, cost}, sorted, then only the cheapest of each key kept.
  std::vector<std::tuple<uint32_t, uint16_t, uint16_t, uint16_t, int32_t>> words;
  words.reserve(tokens.size());
  for (const JapaneseToken& token : tokens) {
    // This comes before the entry lookup, so a bad class fails the whole table even on a token
    // that would be left out. `out` is still untouched then.
    if (token.left >= matrix.lefts || token.right >= matrix.rights) {
      error = "a word class beyond the join matrix";
      return false;
    }
    const auto found = entryIndex.find(token.surface);
    // The bound on the entry number also keeps the index entry + 1 inside `starts` below, which
    // has entryCount + 2 slots.
    if (found == entryIndex.end() || found->second > entryCount) continue;
    words.emplace_back(found->second,
                       japaneseReadingKey(token.reading.data(), token.reading.size()), token.left,
                       token.right, token.cost);
  }
  // The cost is the last member of the tuple, so the cheapest token of a key sorts first, and
  // std::unique keeps the first of a run.
  std::sort(words.begin(), words.end());
  const auto sameKey = [](const auto& a, const auto& b) {
    return std::get<0>(a) == std::get<0>(b) && std::get<1>(a) == std::get<1>(b) &&
           std::get<2>(a) == std::get<2>(b) && std::get<3>(a) == std::get<3>(b);
  };
  words.erase(std::unique(words.begin(), words.end(), sameKey), words.end());
  const CompressedRows rows = compressRows(matrix);

  out->clear();
  out->insert(out->end(), {'J', 'C', 'S', 'T'});
  put32(out, 2);
  put32(out, kJapaneseRecordedCountCost);
  put32(out, dictionaryFingerprint);
  put32(out, matrix.rights);
  put32(out, matrix.lefts);
  put32(out, static_cast<uint32_t>(rows.cells.size()));
  put32(out, entryCount);
  put32(out, static_cast<uint32_t>(words.size()));
  // The defaults take two bytes each, so an odd number of rows needs two zero bytes to bring the
  // 32-bit starts back to a multiple of four.
  for (const int16_t cost : rows.defaults) put16(out, static_cast<uint16_t>(cost));
  while (out->size() % 4 != 0) out->push_back(0);
  for (const uint32_t start : rows.starts) put32(out, start);
  for (const auto& [left, cost] : rows.cells) {
    put16(out, left);
    put16(out, static_cast<uint16_t>(cost));
  }
  // The words are ordered by entry: each entry's run starts where the one before it ended.
  std::vector<uint32_t> starts(size_t{entryCount} + 2, 0);
  // Counting one slot ahead makes the running sum give starts. With three entries, two words of
  // entry 1 and one of entry 3 give 0 0 2 2 3: entry 1 has words 0 to 1, entry 2 none, entry 3
  // word 2.
  for (const auto& word : words) ++starts[std::get<0>(word) + 1];
  for (size_t e = 1; e < starts.size(); ++e) starts[e] += starts[e - 1];
  for (const uint32_t start : starts) put32(out, start);
  for (const auto& [entry, reading, left, right, cost] : words) {
    put16(out, reading);
    put16(out, left);
    put16(out, right);
    put16(out, clamped(cost));
  }
  return true;
}

}  // namespace cjktable
