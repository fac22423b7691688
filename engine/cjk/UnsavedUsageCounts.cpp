/*
 * Tries each kept range in turn, dropping the written ones and going on past failures, so that one
 * file that cannot be written does not hold back the rest.
 */
#include "UnsavedUsageCounts.h"

#include "PhraseTableFile.h"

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
