/*
 * Stores converted windows in a map by key and keeps a running total of their candidates, which
 * keep and clear must update together with the map.
 */
#include "engine/core/ConvertedWindows.h"

#include <utility>

void ConvertedWindows::keepOnlyFor(const std::u16string& owner, uint64_t revision) {
  if (owner == owner_ && revision == revision_) return;
  clear();
  owner_ = owner;
  revision_ = revision;
}

const ConvertedWindow* ConvertedWindows::find(const std::u16string& key) const {
  const auto found = windows_.find(key);
  return found != windows_.end() ? &found->second : nullptr;
}

const ConvertedWindow* ConvertedWindows::keep(const std::u16string& key, ConvertedWindow&& window) {
  const size_t added = window.exact.count() + window.completions.count();
  // The replaced window leaves the total before the limit is tested: exchanging 100 candidates for
  // 120 raises it by 20.
  if (const auto old = windows_.find(key); old != windows_.end()) {
    candidates_ -= old->second.exact.count() + old->second.completions.count();
    windows_.erase(old);
  }
  if (candidates_ + added > kCandidatesKept) clear();
  candidates_ += added;
  return &windows_.emplace(key, std::move(window)).first->second;
}

void ConvertedWindows::clear() {
  windows_.clear();
  candidates_ = 0;
}
