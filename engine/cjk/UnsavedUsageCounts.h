// UnsavedUsageCounts: the usage counts of phrase table files whose converter closed or went away
// while the file could not be written (a data folder that is read-only or full). They wait here,
// for as long as the engine lives, until a save writes them or a converter loads the same file
// again and takes them back; so what was learned meanwhile is not lost to a switch of language or
// input type. Each is kept as the bytes the write-back would put in its file's range of usage
// tables (phrasefile::rewriteFileRange).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ByteArray.h"
#include "EngineResult.h"
#include "PhraseTableFile.h"

class UnsavedUsageCounts {
 public:
  // Keeps the tables as they go into [offset, end) of the file at path, replacing what was kept
  // for it before; false when memory runs out.
  template <typename CountField, typename Value>
  bool keepTables(const char* path, size_t offset, size_t end, const std::vector<Value>* tables,
                  uint16_t tableCount);
  // Takes back what was kept for path into the tables, whose sections end at tableEnds[k] in the
  // file: only when it was kept for the same range and every table keeps its size (else it would
  // count other phrases). True when the tables took it; what was kept is gone in any case.
  template <typename CountField, typename Value>
  bool takeTables(const char* path, size_t offset, size_t end, const uint32_t* tableEnds,
                  std::vector<Value>* tables, uint16_t tableCount);
  // Writes every kept range into its file; a written one is dropped. kResultSuccess, or the
  // first failure (the ranges that failed stay).
  EngineResult writeAll();
  bool empty() const { return ranges_.empty(); }

 private:
  struct Range {
    ByteArray bytes;
    size_t offset = 0;       // where the usage tables start in the file
    size_t expectedEnd = 0;  // where they end
  };

  std::map<std::string, Range> ranges_;
};

template <typename CountField, typename Value>
bool UnsavedUsageCounts::keepTables(const char* path, size_t offset, size_t end,
                                    const std::vector<Value>* tables, uint16_t tableCount) {
  if (path == nullptr || path[0] == 0) return false;
  ByteArray bytes;
  if (!encodeUsageCountTables<CountField>(tables, tableCount, &bytes)) return false;
  Range& kept = ranges_[path];
  kept.offset = offset;
  kept.expectedEnd = end;
  return kept.bytes.assign(bytes);
}

template <typename CountField, typename Value>
bool UnsavedUsageCounts::takeTables(const char* path, size_t offset, size_t end,
                                    const uint32_t* tableEnds, std::vector<Value>* tables,
                                    uint16_t tableCount) {
  if (path == nullptr) return false;
  const auto found = ranges_.find(path);
  if (found == ranges_.end()) return false;
  std::vector<std::vector<Value>> kept(tableCount);
  const auto decoded = [&](const Range& range) {
    if (range.offset != offset || range.expectedEnd != end ||
        range.expectedEnd - range.offset != range.bytes.length()) {
      return false;
    }
    size_t position = 0;
    for (uint16_t k = 0; k < tableCount; ++k) {
      const uint32_t tableEnd = tableEnds[k] - static_cast<uint32_t>(offset);
      if (readUsageCountTable<CountField>(range.bytes.data(), &position, tableEnd, &kept[k]) !=
              kResultSuccess ||
          kept[k].size() != tables[k].size()) {
        return false;
      }
    }
    return true;
  };
  const bool fits = decoded(found->second);
  ranges_.erase(found);
  if (!fits) return false;
  for (uint16_t k = 0; k < tableCount; ++k) tables[k].swap(kept[k]);
  return true;
}
