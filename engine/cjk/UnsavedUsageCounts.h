// UnsavedUsageCounts: the usage counts of phrase table files whose converter closed or went away
// while the file could not be written (a data folder that is read-only or full). They wait here,
// for as long as the engine lives, until a save writes them or a converter loads the same file
// again and takes them back; so what was learned meanwhile is not lost to a switch of language or
// input type. Each is kept as the bytes the write-back would put in its file's range of usage
// tables (phrasefile::rewriteFileRange).
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "ByteArray.h"
#include "EngineResult.h"

class UnsavedUsageCounts {
 public:
  struct Range {
    ByteArray bytes;
    size_t offset = 0;       // where the usage tables start in the file
    size_t expectedEnd = 0;  // where they end
  };

  // Keeps the range for path, replacing one kept before; false when memory runs out.
  bool keep(const char* path, const Range& range);
  // Moves the range kept for path into *out; false when none is kept.
  bool take(const char* path, Range* out);
  // Writes every kept range into its file; a written one is dropped. kResultSuccess, or the
  // first failure (the ranges that failed stay).
  EngineResult writeAll();
  bool empty() const { return ranges_.empty(); }

 private:
  std::map<std::string, Range> ranges_;
};
