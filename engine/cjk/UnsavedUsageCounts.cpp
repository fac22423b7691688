#include "UnsavedUsageCounts.h"

#include "PhraseTableFile.h"

bool UnsavedUsageCounts::keep(const char* path, const Range& range) {
  if (path == nullptr || path[0] == 0) return false;
  Range& kept = ranges_[path];
  kept.offset = range.offset;
  kept.expectedEnd = range.expectedEnd;
  return kept.bytes.assign(range.bytes);
}

bool UnsavedUsageCounts::take(const char* path, Range* out) {
  if (path == nullptr || out == nullptr) return false;
  const auto found = ranges_.find(path);
  if (found == ranges_.end()) return false;
  out->offset = found->second.offset;
  out->expectedEnd = found->second.expectedEnd;
  const bool copied = out->bytes.assign(found->second.bytes);
  ranges_.erase(found);
  return copied;
}

EngineResult UnsavedUsageCounts::writeAll() {
  EngineResult first = kResultSuccess;
  for (auto it = ranges_.begin(); it != ranges_.end();) {
    const Range& range = it->second;
    const EngineResult result = phrasefile::rewriteFileRange(it->first.c_str(), range.offset,
                                                             range.bytes, range.expectedEnd);
    if (result == kResultSuccess) {
      it = ranges_.erase(it);
      continue;
    }
    if (first == kResultSuccess) first = result;
    ++it;
  }
  return first;
}
