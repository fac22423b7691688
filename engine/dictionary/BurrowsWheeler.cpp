#include "engine/dictionary/BurrowsWheeler.h"

#include <array>
#include <utility>

bool InverseBwtDecoder::decode(std::span<const uint8_t> input, std::span<uint8_t> output,
                               uint64_t* written) {
  if (input.size() < 4) return false;
  const std::span<const uint8_t> last = input.subspan(4);
  const size_t n = last.size();
  if (n > output.size() || n > UINT32_MAX) return false;
  const uint32_t primary = (uint32_t{input[0]} << 24) | (uint32_t{input[1]} << 16) |
                           (uint32_t{input[2]} << 8) | uint32_t{input[3]};
  if (n > 0 && primary >= n) return false;
  if (!transform_.ensure(n)) return false;

  // firstRow[b]: the first row of the sorted rotations that begins with byte b. Rotations with
  // equal first bytes keep the order of their last-column positions.
  std::array<uint32_t, 256> firstRow{};
  for (uint8_t b : last) ++firstRow[b];
  uint32_t sum = 0;
  for (uint32_t& slot : firstRow) sum += std::exchange(slot, sum);
  uint32_t* transform = transform_.data();
  for (size_t k = 0; k < n; ++k) transform[firstRow[last[k]]++] = static_cast<uint32_t>(k);

  // transform is a permutation of 0..n-1, so the walk stays inside the column.
  uint32_t row = primary;
  for (size_t i = 0; i < n; ++i) {
    output[i] = last[row];
    row = transform[row];
  }
  *written = n;
  return true;
}

namespace {

// Stable counting sort of `items` by key(item) < keyCount into `sorted`.
template <typename Key>
void countingSort(const std::vector<uint32_t>& items, size_t keyCount, Key key,
                  std::vector<uint32_t>* starts, std::vector<uint32_t>* sorted) {
  starts->assign(keyCount, 0);
  for (uint32_t item : items) ++(*starts)[key(item)];
  uint32_t sum = 0;
  for (uint32_t& slot : *starts) sum += std::exchange(slot, sum);
  for (uint32_t item : items) (*sorted)[(*starts)[key(item)]++] = item;
}

// Rows of the sorted cyclic rotations of `text` (n > 0), by prefix doubling: after the round for
// k, rotations are ordered by their first 2k bytes and `rank` numbers the distinct prefixes.
std::vector<uint32_t> sortRotations(std::span<const uint8_t> text) {
  const uint32_t n = static_cast<uint32_t>(text.size());
  std::vector<uint32_t> order(n), rank(n), shifted(n), nextRank(n), starts;
  for (uint32_t i = 0; i < n; ++i) shifted[i] = i;
  countingSort(
      shifted, 256, [&](uint32_t i) { return text[i]; }, &starts, &order);
  uint32_t classes = 1;
  for (uint32_t i = 0; i < n; ++i) {
    if (i > 0 && text[order[i]] != text[order[i - 1]]) ++classes;
    rank[order[i]] = classes - 1;
  }
  for (uint64_t k = 1; k < n && classes < n; k *= 2) {
    const uint32_t step = static_cast<uint32_t>(k);
    // order lists rotations by their first k bytes, so the rotations starting k bytes earlier
    // come out ordered by their second k bytes; a stable sort by the first k bytes finishes.
    for (uint32_t i = 0; i < n; ++i)
      shifted[i] = order[i] >= step ? order[i] - step : order[i] + n - step;
    countingSort(
        shifted, classes, [&](uint32_t i) { return rank[i]; }, &starts, &order);
    auto second = [&](uint32_t i) { return rank[i + step < n ? i + step : i + step - n]; };
    classes = 1;
    nextRank[order[0]] = 0;
    for (uint32_t i = 1; i < n; ++i) {
      if (rank[order[i]] != rank[order[i - 1]] || second(order[i]) != second(order[i - 1])) {
        ++classes;
      }
      nextRank[order[i]] = classes - 1;
    }
    rank.swap(nextRank);
  }
  return order;
}

}  // namespace

bool burrowsWheelerForward(std::span<const uint8_t> text, std::vector<uint8_t>* stream) {
  if (text.size() > UINT32_MAX - 4) return false;
  const uint32_t n = static_cast<uint32_t>(text.size());
  stream->assign(4 + size_t{n}, 0);
  if (n == 0) return true;
  const std::vector<uint32_t> order = sortRotations(text);
  const uint32_t secondByte = n > 1 ? 1 : 0;
  uint32_t primary = 0;
  for (uint32_t row = 0; row < n; ++row) {
    const uint32_t start = order[row];
    (*stream)[4 + row] = text[start == 0 ? n - 1 : start - 1];
    if (start == secondByte) primary = row;
  }
  for (int i = 0; i < 4; ++i) (*stream)[i] = static_cast<uint8_t>(primary >> (24 - 8 * i));
  return true;
}
