/*
 * Measures how far candidate words are from the typed keys, with a limit on the cost. The input is
 * set first; scoreCandidate then compares position by position and, for a candidate of tolerable
 * length, lets matchPrefix fill a cell matrix that may give a lower cost. Rows stand for candidate
 * keys and columns for typed keys, with row 0 and column 0 for the empty prefixes. Keys and rows
 * of the previous candidate are kept, so one with the same beginning reuses them. New input
 * therefore has to forget the candidate.
 */
#include "EditDistanceMatrix.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#include "EngineAllocation.h"
#include "UnicodeCase.h"

namespace {

// The column minimum of row 0 and column 0: above every cost limit, so that the empty candidate
// prefix never counts as a match, whatever the sizes the storage grew to.
constexpr int32_t kUnreachable = INT32_MAX;

// The empty parentheses value-initialise the array: numbers become zero and owning pointers null.
template <typename T>
std::unique_ptr<T[]> zeroed(uint64_t count) {
  return std::unique_ptr<T[]>(new (kEngineAlloc) T[count]());
}

}  // namespace

EngineResult EditDistanceMatrix::create(EditDistanceMatrix** out) {
  if (out == nullptr) return kResultMissingObject;
  *out = nullptr;
  auto* matrix = new (kEngineAlloc) EditDistanceMatrix();
  if (matrix == nullptr) return kResultOutOfMemory;
  if (matrix->reserveInput(kReservedKeys) != kResultSuccess ||
      matrix->reserveCandidate(kReservedKeys) != kResultSuccess) {
    // The caller's pointer is still null here, so no half-reserved matrix gets out.
    delete matrix;
    return kResultOutOfMemory;
  }
  *out = matrix;
  return kResultSuccess;
}

EngineResult EditDistanceMatrix::destroy(EditDistanceMatrix** matrix) {
  if (matrix != nullptr) {
    delete *matrix;
    *matrix = nullptr;
  }
  return kResultSuccess;
}

// Belongs before setInput, which looks up the typed keys in this map and stores the entries; a
// later change of map does not renew them.
EngineResult EditDistanceMatrix::setKeyMap(const KeyMap* keyMap) {
  keyMap_ = keyMap;
  return kResultSuccess;
}

EngineResult EditDistanceMatrix::setShortCandidateFilter(uint8_t refuse) {
  refuseShortCandidates_ = refuse;
  return kResultSuccess;
}

// Sets the border costs: c typed keys against an empty candidate cost c edits, and so do that many
// candidate keys against no input. Rows other than 0 have only their first cell set.
void EditDistanceMatrix::initialiseRow(uint32_t row, uint32_t firstColumn) {
  Cell* cells = rows_[row].get();
  if (row == 0) {
    for (uint32_t c = firstColumn; c < rowWidth_; ++c) {
      cells[c] = {static_cast<int32_t>(c) * kCostPerEdit, kUnreachable};
    }
  }
  cells[0] = {static_cast<int32_t>(row) * kCostPerEdit, kUnreachable};
}

// Every row is replaced by a zeroed one of the new width: their contents belong to an input that
// setInput is about to replace.
EngineResult EditDistanceMatrix::widenRows(uint32_t width) {
  auto rows = zeroed<std::unique_ptr<Cell[]>>(rowCount_);
  if (rows == nullptr) return kResultOutOfMemory;
  for (uint32_t r = 0; r < rowCount_; ++r) {
    rows[r] = zeroed<Cell>(width);
    if (rows[r] == nullptr) return kResultOutOfMemory;
  }
  // The old rows are replaced only now that all new ones exist, so a failed allocation leaves the
  // matrix as it was.
  for (uint32_t r = 0; r < rowCount_; ++r) rows_[r] = std::move(rows[r]);
  rowWidth_ = width;
  for (uint32_t r = 0; r < rowCount_; ++r) initialiseRow(r, 0);
  return kResultSuccess;
}

EngineResult EditDistanceMatrix::addRows(uint32_t width, uint32_t height) {
  auto rows = zeroed<std::unique_ptr<Cell[]>>(height);
  if (rows == nullptr) return kResultOutOfMemory;
  // The first call finds no width and takes the requested one. Later rows take the width in use,
  // which ensureCells has already made large enough.
  const uint32_t cells = rowWidth_ != 0 ? rowWidth_ : width;
  for (uint32_t r = rowCount_; r < height; ++r) {
    rows[r] = zeroed<Cell>(cells);
    if (rows[r] == nullptr) return kResultOutOfMemory;
  }
  // Existing rows are moved, not rebuilt, so the costs cached for the previous candidate survive
  // the growth.
  for (uint32_t r = 0; r < rowCount_; ++r) rows[r] = std::move(rows_[r]);
  const uint32_t before = rowCount_;
  rows_ = std::move(rows);
  rowWidth_ = cells;
  rowCount_ = height;
  for (uint32_t r = before; r < height; ++r) initialiseRow(r, 0);
  return kResultSuccess;
}

// One extra row and column hold the borders: 5 typed keys and 8 candidate keys need 6 columns and
// 9 rows. Widening comes first so that added rows get the final width. Sizes never shrink.
EngineResult EditDistanceMatrix::ensureCells(uint32_t typed, uint32_t candidate) {
  const uint32_t width = typed + 1;
  const uint32_t height = candidate + 1;
  if (rowWidth_ < width && rowCount_ != 0 && widenRows(width) != kResultSuccess) {
    return kResultOutOfMemory;
  }
  if (rowCount_ < height && addRows(width, height) != kResultSuccess) return kResultOutOfMemory;
  return kResultSuccess;
}

EngineResult EditDistanceMatrix::reserveInput(uint32_t count) {
  // The capacity includes the closing NUL, so a capacity of 11 serves 10 keys and a count of 11
  // has to grow.
  if (count >= inputCapacity_) {
    auto keys = zeroed<char16_t>(uint64_t{count} + 1);
    if (keys == nullptr) return kResultOutOfMemory;
    inputKeys_ = std::move(keys);
    inputCapacity_ = count + 1;
    keyIsVariant_ = zeroed<uint8_t>(uint64_t{count} + 1);
    if (keyIsVariant_ == nullptr) {
      // A capacity of 0 makes the next call allocate keys and flags again instead of using the
      // missing flag array.
      inputCapacity_ = 0;
      return kResultOutOfMemory;
    }
    inputKeyEntries_.clear();
    try {
      // Reserved here, where running out of memory is caught, so that the push_back calls in
      // setInput need no further allocation.
      inputKeyEntries_.reserve(inputCapacity_);
    } catch (const std::bad_alloc&) {
      return kResultOutOfMemory;
    }
  }
  return ensureCells(count, kReservedKeys);
}

EngineResult EditDistanceMatrix::reserveCandidate(uint32_t length) {
  if (length >= candidateCapacity_) {
    auto keys = zeroed<char16_t>(uint64_t{length} + 1);
    if (keys == nullptr) return kResultOutOfMemory;
    cachedKeys_ = std::move(keys);
    candidateCapacity_ = length + 1;
    // The new key array is blank, so the old cached length no longer describes it.
    cachedLength_ = 0;
  }
  return ensureCells(kReservedKeys, length);
}

EngineResult EditDistanceMatrix::setInput(const char16_t* keys, uint32_t count,
                                          CorrectionDictionary* dictionary) {
  if (reserveInput(count) != kResultSuccess) return kResultOutOfMemory;
  if (dictionary == nullptr) return kResultNoDictionary;
  if (count != 0 && keys == nullptr) return kResultBadArgument;
  forgetCandidate();
  inputLength_ = count;
  // Candidates are folded to base characters only if no typed key is itself an alternative and at
  // least one typed key has alternatives. If e has them, typed "ete" is compared with "été" as
  // "ete"; one typed é turns folding off for the whole input.
  mapCandidates_ = 1;
  bool anyAlternatives = false;
  inputKeyEntries_.clear();
  for (uint32_t i = 0; i < count; ++i) {
    char16_t base = keys[i];
    dictionary->mapCharacter(keys[i], &base);
    keyIsVariant_[i] = base != keys[i] ? 1 : 0;
    if (base != keys[i]) mapCandidates_ = 0;
    uint16_t row = 0;
    if (dictionary->findSpecialCharacter(keys[i], &row) != 0) anyAlternatives = true;
    inputKeys_[i] = keys[i];
    inputKeyEntries_.push_back(keyMap_ != nullptr ? keyMap_->findCodeEntry(keys[i]) : nullptr);
  }
  inputKeys_[count] = 0;
  if (!anyAlternatives) mapCandidates_ = 0;
  // One tolerated key for every three typed, rounded up: 3 keys give 1, 4 give 2 and 7 give 3.
  // With 7 keys, candidates are examined up to 10 keys deep.
  tolerance_ = static_cast<uint32_t>(std::ceil(count / 3.0));
  maxLength_ = count + tolerance_;
  costLimit_ = static_cast<int32_t>(tolerance_) * kCostPerToleratedKey;
  return kResultSuccess;
}

void EditDistanceMatrix::forgetCandidate() {
  lastResult_ = 0;
  lastLength_ = 0;
  if (cachedKeys_ != nullptr) cachedKeys_[0] = 0;
  // A cached length of 0 makes cacheCandidate report no shared prefix, so all rows are computed
  // again. lastRow_ and matchedColumns_ can therefore keep their old values.
  cachedLength_ = 0;
}

// The rows cached for the previous candidate were computed against the old keys, so the
// candidate is forgotten here too.
EngineResult EditDistanceMatrix::setLoweredInput(const char16_t* text, size_t length) {
  if (length != 0 && text == nullptr) return kResultBadArgument;
  // Leaves room for count + 1, which would wrap to 0 in 32 bits.
  if (length >= UINT32_MAX) return kResultBadArgument;
  const auto count = static_cast<uint32_t>(length);
  if (reserveInput(count) != kResultSuccess) return kResultOutOfMemory;
  forgetCandidate();
  for (uint32_t i = 0; i < count; ++i) inputKeys_[i] = unicodeToLowerChar(text[i]);
  inputKeys_[count] = 0;
  inputLength_ = count;
  maxLength_ = count + 1;
  return kResultSuccess;
}

char16_t EditDistanceMatrix::candidateKey(char16_t key, CorrectionDictionary* dictionary) const {
  if (mapCandidates_ == 0) return key;
  char16_t base = key;
  dictionary->mapCharacter(key, &base);
  return base;
}

// Stores the candidate's keys and returns how many leading ones equal the previous candidate's, or
// -1 if the last answer still holds. After "keyboard", "keyed" gives 3, so the rows for "key" can
// be reused. Keys beyond maxLength_ are neither compared nor stored.
int64_t EditDistanceMatrix::cacheCandidate(const char16_t* keys, uint32_t length,
                                           CorrectionDictionary* dictionary) {
  const uint32_t cacheable = std::min(maxLength_, length);
  uint32_t shared = 0;
  uint32_t next = 0;
  if (cachedLength_ != 0) {
    while (shared < cacheable && cachedKeys_[shared] == candidateKey(keys[shared], dictionary)) {
      ++shared;
    }
    // A candidate of another length has another column limit and cost limit: only one that
    // reaches past the rows ever examined, or has the previous candidate's length, keeps its
    // answer.
    if (shared >= maxLength_ || (shared >= length && length == lastLength_ && lastRow_ >= shared)) {
      return -1;
    }
    next = shared;
  }
  for (uint32_t i = next; i < cacheable; ++i) cachedKeys_[i] = candidateKey(keys[i], dictionary);
  cachedKeys_[cacheable] = 0;
  cachedLength_ = cacheable;
  lastLength_ = length;
  return shared;
}

// Goes through the typed keys column by column and gives 1 if each column up to limitColumn has a
// cost within the limit in some row. Otherwise it adds candidate rows while there are any, and
// gives 0 when none is left.
int32_t EditDistanceMatrix::fillColumns(uint32_t start, uint32_t lastRow, uint32_t limitColumn,
                                        int32_t limit, uint32_t length) {
  bool fromTop = false;
  for (uint32_t c = 1; c <= limitColumn; ++c) {
    // Rows above start were computed only for the columns the last match got through.
    if (matchedColumns_ < c) fromTop = true;
    const uint32_t first = fromTop ? 0 : start;
    const char16_t typed = inputKeys_[c - 1];
    // Takes up the minimum of the rows above, which are not visited again. From row 0 it starts as
    // unreachable, so the empty prefix cannot satisfy the limit.
    int32_t running = cell(first, c).columnMinimum;
    for (uint32_t r = first + 1; r <= lastRow; ++r) {
      const int32_t substitution = typed == cachedKeys_[r - 1] ? 0 : kCostPerEdit;
      // The three ways to get here: an extra candidate key, an extra typed key, or the two keys
      // paired, which is free if they are equal.
      int32_t v = std::min({cell(r - 1, c).cost + kCostPerEdit, cell(r, c - 1).cost + kCostPerEdit,
                            cell(r - 1, c - 1).cost + substitution});
      // Two neighbouring keys in swapped order cost one edit instead of two. For typed "hte" and
      // "the", cell (1, 1) already holds one edit for h against t, and cell (2, 2) takes that cost
      // over unchanged.
      if (r == c && r > 1 && typed == cachedKeys_[r - 2] &&
          inputKeys_[c - 2] == cachedKeys_[r - 1]) {
        v = std::min(v, cell(r - 1, c - 1).cost);
      }
      running = std::min(running, v);
      cell(r, c) = {v, running};
    }
    if (running <= limit) continue;
    if (lastRow < length && lastRow < maxLength_) {
      // One more candidate key may bring the column back within the limit.
      ++lastRow;
      // The added row needs a value in all columns, so the scan restarts; the loop's increment
      // turns 0 into column 1. Columns before c have their upper rows filled and resume at start,
      // while c and later ones begin at the top.
      matchedColumns_ = c - 1;
      c = 0;
      fromTop = false;
      continue;
    }
    // These fields outlast the call: cacheCandidate uses lastRow_ to decide whether the answer can
    // be repeated, rowCost reads the column in matchedColumns_, and matchPrefix returns
    // lastResult_ again.
    lastRow_ = lastRow + 1;
    matchedColumns_ = c;
    lastResult_ = 0;
    return 0;
  }
  lastRow_ = lastRow;
  matchedColumns_ = limitColumn;
  lastResult_ = 1;
  return 1;
}

// Tells whether the beginning of the candidate stays within the cost limit of the input. A missing
// dictionary or missing keys count as no match, not as an error; only a failed allocation is
// reported.
EngineResult EditDistanceMatrix::matchPrefix(const char16_t* keys, uint32_t length, int32_t* within,
                                             CorrectionDictionary* dictionary) {
  int32_t ignored = 0;
  int32_t& flag = within != nullptr ? *within : ignored;
  flag = 0;
  if (length >= candidateCapacity_ && reserveCandidate(length) != kResultSuccess) {
    return kResultOutOfMemory;
  }
  if (dictionary == nullptr || (length != 0 && keys == nullptr)) return kResultSuccess;
  // A short candidate is held only against the typed keys it could reach: with 9 typed keys, a
  // tolerance of 3 and 2 candidate keys, columns 1 to 5 are checked. The sum is 64-bit so that it
  // cannot wrap.
  const uint32_t limitColumn =
      static_cast<uint32_t>(std::min<uint64_t>(inputLength_, uint64_t{tolerance_} + length));
  const int64_t shared = cacheCandidate(keys, length, dictionary);
  if (shared < 0) {
    flag = lastResult_;
    return kResultSuccess;
  }
  uint32_t start = static_cast<uint32_t>(shared);
  uint32_t lastRow = cachedLength_;
  // The shared prefix covers the whole input here, yet the last match may have stopped in an
  // earlier row. Start goes back to the rows examined, and at most tolerance_ rows beyond it are
  // filled at first.
  if (start >= inputLength_) {
    start = std::min(start, lastRow_);
    lastRow =
        static_cast<uint32_t>(std::min<uint64_t>(cachedLength_, uint64_t{tolerance_} + start));
  }
  // A short candidate gets a tighter limit from its own length: a single key allows the cost of
  // one tolerated key, even if the input would allow three.
  const int32_t limit =
      static_cast<int32_t>(std::min<int64_t>(costLimit_, int64_t{length} * kCostPerToleratedKey));
  flag = fillColumns(start, lastRow, limitColumn, limit, length);
  return kResultSuccess;
}

// Compares the typed keys with the same positions of the candidate and adds to *cost. Equal keys
// and plain typed letters for their alternatives are free; a swap or a neighbouring key costs one
// edit; anything else fails. The candidate must be at least as long as the input, and its further
// keys are not looked at. After a failure *cost may hold a partial sum.
bool EditDistanceMatrix::positionsMatch(const char16_t* keys, uint32_t length,
                                        CorrectionDictionary* dictionary, int32_t* cost) const {
  for (uint32_t i = 0; i < inputLength_; ++i) {
    const char16_t typed = inputKeys_[i];
    if (typed == keys[i]) continue;
    // Only a plain typed key is matched through the base character: typed e accepts é for free,
    // but typed é does not accept e this way.
    if (keyIsVariant_[i] == 0) {
      char16_t base = keys[i];
      dictionary->mapCharacter(keys[i], &base);
      if (base == typed) continue;
    }
    // A swap needs both next units: the typed keys and the candidate end somewhere.
    if (i + 1 < inputLength_ && i + 1 < length && inputKeys_[i + 1] == keys[i] &&
        typed == keys[i + 1]) {
      *cost += kCostPerEdit;
      // The swap has used up two positions; the loop's own increment takes the second.
      ++i;
      continue;
    }
    const KeyCodeIndexEntry* entry = i < inputKeyEntries_.size() ? inputKeyEntries_[i] : nullptr;
    if (keyMap_ == nullptr || keyMap_->entryIsNear(entry, keys[i]) == 0) return false;
    *cost += kCostPerEdit;
  }
  return true;
}

// *cost is both input and output: its incoming value is the base to which the errors are added,
// and it changes only if the candidate is valid. A refused candidate still returns success, so
// callers have to look at valid.
EngineResult EditDistanceMatrix::scoreCandidate(const char16_t* keys, uint32_t length,
                                                int32_t* cost, int32_t* withinLength,
                                                int32_t* valid, CorrectionDictionary* dictionary) {
  int32_t ignoredValid = 0;
  int32_t& isValid = valid != nullptr ? *valid : ignoredValid;
  isValid = 0;
  if (cost == nullptr) return kResultBadArgument;
  if (inputLength_ > length || dictionary == nullptr || keys == nullptr) return kResultSuccess;
  if (length >= 1 && length <= 3 && refuseShortCandidates_ != 0) return kResultSuccess;
  int32_t x = *cost;
  if (!positionsMatch(keys, length, dictionary, &x)) return kResultSuccess;
  if (withinLengthTolerance(length)) {
    if (withinLength != nullptr) *withinLength = 1;
    // With a limit of 300 and x = 400, log(400) is about 5.99, so the excess of 100 shrinks to
    // just under 15 and x becomes 314.
    if (x > costLimit_) {
      // Beyond the limit further errors count less and less.
      x = static_cast<int32_t>(costLimit_ + (x - costLimit_) * (std::log(x) / 40.0));
    }
    const int32_t positional = x;
    // Candidate keys beyond the input cost one edit each until the matrix confirms the match.
    x += static_cast<int32_t>(length - inputLength_) * kCostPerEdit;
    int32_t within = 0;
    const EngineResult result = matchPrefix(keys, length, &within, dictionary);
    if (result != kResultSuccess) return result;
    if (within == 1) {
      // With no positional cost the candidate begins with the input, so its remaining keys
      // together cost one edit, however many there are. The matrix can lower this further: an
      // identical word has a row cost of 0.
      if (positional == 0) x = kCostPerEdit;
      x = std::min(x, rowCost(length));
    }
  }
  *cost = x;
  isValid = 1;
  return kResultSuccess;
}

// The position test of scoreCandidate alone, without length tolerance or score: the cost is
// dropped, and a longer candidate matches if its beginning does.
EngineResult EditDistanceMatrix::isKeyboardNeighbourMatch(const char16_t* keys, uint32_t length,
                                                          uint32_t, int32_t* match,
                                                          CorrectionDictionary* dictionary) {
  if (match == nullptr) return kResultBadArgument;
  int32_t cost = 0;
  *match = inputLength_ <= length && dictionary != nullptr && keys != nullptr &&
                   positionsMatch(keys, length, dictionary, &cost)
               ? 1
               : 0;
  return kResultSuccess;
}

// The cost of the candidate's first row keys against the typed keys the last match got through.
// Outside the matrix it gives the largest value, which a caller's minimum ignores.
int32_t EditDistanceMatrix::rowCost(uint32_t row) const {
  if (row >= rowCount_ || matchedColumns_ >= rowWidth_) return kUnreachable;
  return cell(row, matchedColumns_).cost;
}

// Compares row candidate keys with one typed key fewer: row 5 reads the cell for 4 typed keys. Row
// 0 is refused first because row - 1 would wrap.
bool EditDistanceMatrix::withinLimitOneKeyShort(uint32_t row) const {
  if (row == 0 || row >= rowCount_ || row - 1 >= rowWidth_) return false;
  return cell(row, row - 1).cost <= costLimit_;
}
