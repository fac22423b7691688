/*
 * Serves a key search from what earlier searches left behind. An exact repeat is answered by find,
 * a longer text can be answered by narrow filtering a kept predictive search, and a fresh result
 * is handed over through store, which evicts old entries first. A counter stamped on an entry at
 * each use orders the evictions, and a running byte total has to match the entries held.
 */
#include "KeySearchCache.h"

#include <algorithm>
#include <utility>

bool KeySearchCache::Found::add(uint32_t id, const char16_t* text, uint64_t length,
                                const KeyHeader& header) {
  // The four lists grow together: a failure leaves the key out of all of them.
  const size_t keys = ids.size();
  const size_t units = pool.size();
  try {
    pool.append(text, length);
    ids.push_back(id);
    ends.push_back(static_cast<uint32_t>(pool.size()));
    headers.push_back(header);
  } catch (...) {
    // Cuts each list back to its length on entry. The headers are pushed last, so they may be
    // shorter than the ids here; the minimum keeps the resize from ever growing them.
    ids.resize(keys);
    ends.resize(keys);
    headers.resize(std::min(headers.size(), keys));
    pool.resize(units);
    return false;
  }
  return true;
}

void KeySearchCache::Found::clear() {
  found = false;
  trie = -1;
  batchSize = 0;
  complete = true;
  ids.clear();
  ends.clear();
  headers.clear();
  pool.clear();
}

const KeySearchCache::Found* KeySearchCache::find(const char16_t* text, uint64_t length,
                                                  uint8_t exactOnly, int32_t startLength,
                                                  uint32_t variant) {
  for (Entry& entry : entries_) {
    if (entry.exactOnly == exactOnly && entry.startLength == startLength &&
        entry.variant == variant && entry.text.size() == length &&
        std::equal(text, text + length, entry.text.begin())) {
      entry.lastUse = ++clock_;
      return &entry.found;
    }
  }
  return nullptr;
}

bool KeySearchCache::narrow(const char16_t* text, uint64_t length, uint8_t exactOnly,
                            int32_t startLength, int32_t firstTrie, Found* out) {
  out->clear();
  Entry* base = nullptr;
  for (Entry& entry : entries_) {
    const Found& f = entry.found;
    // An exact-only entry may hold just the equal key, and an incomplete one may lack keys, so
    // neither can stand for all continuations of its text.
    if (entry.exactOnly != 0 || entry.startLength != startLength || entry.variant != 0 ||
        !f.found || !f.complete || f.trie != firstTrie || entry.text.size() > length ||
        !std::equal(entry.text.begin(), entry.text.end(), text)) {
      continue;
    }
    // The longest matching prefix leaves the fewest keys to filter.
    if (base == nullptr || entry.text.size() > base->text.size()) base = &entry;
  }
  if (base == nullptr) return false;
  base->lastUse = ++clock_;
  const Found& from = base->found;
  for (uint64_t k = 0; k < from.size(); ++k) {
    const uint64_t m = from.length(k);
    if (m < length || !std::equal(text, text + length, from.text(k))) continue;
    // With kept keys "a", "ab", "abc" and the text "ab", exact-only drops whatever was gathered
    // and returns "ab" alone; otherwise "ab" and "abc" are returned. If no key equals the text,
    // exact-only also returns the longer keys.
    if (exactOnly != 0 && m == length) {
      out->clear();
      if (!out->add(from.ids[k], from.text(k), m, from.header(k))) break;
      out->found = true;
      out->trie = firstTrie;
      out->batchSize = 1;
      return true;
    }
    if (!out->add(from.ids[k], from.text(k), m, from.header(k))) {
      out->clear();
      return false;
    }
  }
  if (out->size() == 0) return false;
  out->found = true;
  out->trie = firstTrie;
  out->batchSize = out->size();
  return true;
}

const KeySearchCache::Found* KeySearchCache::store(const char16_t* text, uint64_t length,
                                                   uint8_t exactOnly, int32_t startLength,
                                                   Found* found, uint32_t variant) {
  // Measured before the swap below empties the caller's lists.
  const uint64_t bytes = bytesOf(*found);
  if (bytes > kRoomBytes) return nullptr;
  while (!entries_.empty() && (entries_.size() >= kSearches || bytes_ + bytes > kRoomBytes)) {
    dropLeastRecent();
  }
  Entry entry;
  try {
    entry.text.assign(text, length);
    entries_.push_back(std::move(entry));
  } catch (...) {
    return nullptr;
  }
  Entry& kept = entries_.back();
  kept.exactOnly = exactOnly;
  kept.startLength = startLength;
  kept.variant = variant;
  kept.lastUse = ++clock_;
  // Nothing after the push can throw, so a failed store leaves the caller's result intact, though
  // older entries may already be gone.
  std::swap(kept.found, *found);
  bytes_ += bytes;
  return &kept.found;
}

void KeySearchCache::dropLeastRecent() {
  const auto oldest =
      std::min_element(entries_.begin(), entries_.end(),
                       [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; });
  // The total must be reduced while the entry still exists.
  bytes_ -= bytesOf(oldest->found);
  entries_.erase(oldest);
}

void KeySearchCache::clear() {
  entries_.clear();
  bytes_ = 0;
}
