/*
 * Keeps texts keyed by item and group in a sorted array that is searched by bisection. Both
 * fillFromGroups and fillFromPairs build a plain record list and hand it to fill, which copies the
 * texts into one shared buffer, points the records at the copies and sorts them. A successful fill
 * replaces the former contents, and find relies on the order it leaves.
 */
#include "engine/dictionary/ReplacementPairTable.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string>

// Item decides before group, so group 5, item 0 sorts ahead of group 0, item 1.
int compareReplacementPairs(const ReplacementPair& a, const ReplacementPair& b) {
  if (a.item != b.item) return a.item < b.item ? -1 : 1;
  if (a.group != b.group) return a.group < b.group ? -1 : 1;
  return 0;
}

void ReplacementPairTable::clear() {
  records_ = {};
  texts_ = {};
  capacity_ = 0;
}

// Takes a size in bytes and leaves the table empty whether it succeeds or fails.
bool ReplacementPairTable::reserve(uint64_t size) {
  try {
    if (size > capacity_) {
      // The room only grows; the fill then takes what it needs of it for records and texts.
      texts_.reserve(static_cast<size_t>(size / sizeof(char16_t)));
      capacity_ = size;
    }
  } catch (const std::bad_alloc&) {
    clear();
    return false;
  } catch (const std::length_error&) {
    clear();
    return false;
  }
  records_.clear();
  texts_.clear();
  return true;
}

// The input texts must lie outside this table, since its own buffer is emptied before they are
// copied.
bool ReplacementPairTable::fill(std::vector<ReplacementPair> records) {
  uint64_t units = 0;
  for (const ReplacementPair& r : records) {
    if (r.text == nullptr || r.length > UINT64_MAX / 4 - units) return false;
    // One extra unit holds the terminating NUL: lengths 3 and 0 need 4 + 1 = 5 units.
    units += r.length + 1;
  }
  const uint64_t records64 = records.size();
  if (units > (UINT64_MAX - records64 * sizeof(ReplacementPair)) / sizeof(char16_t)) return false;
  if (!reserve(records64 * sizeof(ReplacementPair) + units * sizeof(char16_t))) return false;
  try {
    texts_.reserve(static_cast<size_t>(units));
    records_.reserve(records.size());
  } catch (const std::exception&) {
    clear();
    return false;
  }
  // The room is reserved: the texts never move while the records point into them.
  for (ReplacementPair& r : records) {
    const size_t at = texts_.size();
    texts_.insert(texts_.end(), r.text, r.text + r.length);
    texts_.push_back(0);
    r.text = texts_.data() + at;
    records_.push_back(r);
  }
  // Sorting moves only the records; their pointers into the text buffer stay valid.
  std::sort(records_.begin(), records_.end(),
            [](const ReplacementPair& a, const ReplacementPair& b) {
              return compareReplacementPairs(a, b) < 0;
            });
  return true;
}

bool ReplacementPairTable::fillFromGroups(const ReplacementGroupList& list) {
  if (list.groupCount > 0 && list.groups == nullptr) return false;
  std::vector<ReplacementPair> records;
  try {
    for (uint64_t g = 0; g < list.groupCount; ++g) {
      const ReplacementGroup& group = list.groups[g];
      if (group.itemCount > 0 && group.texts == nullptr) return false;
      for (uint64_t i = 0; i < group.itemCount; ++i) {
        const char16_t* text = group.texts[i];
        if (text == nullptr) return false;
        // Without a length array the text must end in NUL; a given length is taken as it is, zero
        // included.
        const uint64_t length =
            group.lengths != nullptr ? group.lengths[i] : std::char_traits<char16_t>::length(text);
        records.push_back({static_cast<int64_t>(g), static_cast<uint32_t>(i), text, length});
      }
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return fill(std::move(records));
}

bool ReplacementPairTable::fillFromPairs(const ReplacementPair* input, uint64_t count) {
  if (count > 0 && input == nullptr) return false;
  std::vector<ReplacementPair> records;
  try {
    records.assign(input, input + count);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (ReplacementPair& r : records) {
    // Here a zero length means "measure up to the NUL", unlike in fillFromGroups.
    if (r.text != nullptr && r.length == 0) r.length = std::char_traits<char16_t>::length(r.text);
  }
  return fill(std::move(records));
}

// Returns 1 when the key is found and 0 otherwise, leaving *position untouched on a miss. With
// duplicate keys, it reports whichever one the bisection meets first.
int ReplacementPairTable::find(int64_t group, uint32_t item, uint64_t* position) const {
  const ReplacementPair wanted{group, item, nullptr, 0};
  uint64_t low = 0;
  uint64_t high = records_.size();
  // The key, if present, lies in [low, high); an empty table skips the loop.
  while (low < high) {
    const uint64_t middle = low + (high - low) / 2;
    const int order = compareReplacementPairs(records_[middle], wanted);
    if (order == 0) {
      if (position != nullptr) *position = middle;
      return 1;
    }
    if (order > 0) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return 0;
}
