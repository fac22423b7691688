/*
 * Keeps data records in one growable array that is searched from front to back, by id or by kind,
 * key and version together. clearPresent, then findOrAdd for each record still wanted, then
 * sortAndTrim refreshes the table and drops what was not found again. Returned pointers lead into
 * the array, so adding or sorting can make them stale.
 */
#include "engine/command/DataRecordTable.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "engine/base/EngineAllocation.h"

namespace {

// Spaces the starting ids of the kinds 65536 apart: kind 2 with key 5 starts at 0x20005.
constexpr uint32_t kIdKindStep = 0x10000;

}  // namespace

DataRecordTable::~DataRecordTable() { std::free(records_); }

// Grows to exactly n records. The limit test keeps the byte count from wrapping, and on failure
// the members stay unchanged.
CommandStatus DataRecordTable::reserve(uint64_t n) {
  if (n <= capacity_) return kCommandSuccess;
  if (n > SIZE_MAX / sizeof(DataRecord)) return kStatusRecordOutOfMemory;
  void* grown = engineRealloc(records_, static_cast<size_t>(n) * sizeof(DataRecord));
  if (grown == nullptr) return kStatusRecordOutOfMemory;
  records_ = static_cast<DataRecord*>(grown);
  capacity_ = n;
  return kCommandSuccess;
}

bool DataRecordTable::idInUse(uint32_t id) const {
  return std::any_of(records_, records_ + count_, [id](const DataRecord& r) { return r.id == id; });
}

// A match only gets its present flag set; available and enabled keep their values. A different
// version of the same key is no match and becomes a further record: if version 1 holds id 0x20005,
// version 2 gets 0x20006 when that is free. New records start with all three flags at 1. Null
// means that memory ran out.
DataRecord* DataRecordTable::findOrAdd(uint32_t kind, uint32_t key, uint32_t version) {
  if (DataRecord* record = find(kind, key, version); record != nullptr) {
    record->present = 1;
    return record;
  }
  if (reserve(count_ + 1) != kCommandSuccess) return nullptr;
  // At most count_ ids are taken, so the search ends within count_ + 1 steps.
  uint32_t id = key + kind * kIdKindStep;
  while (idInUse(id)) ++id;
  records_[count_] = {id, kind, version, key, 1, 1, 1};
  return &records_[count_++];
}

DataRecord* DataRecordTable::findById(uint32_t id) {
  for (uint64_t i = 0; i < count_; ++i) {
    if (records_[i].id == id) return &records_[i];
  }
  return nullptr;
}

DataRecord* DataRecordTable::find(uint32_t kind, uint32_t key, uint32_t version) {
  for (uint64_t i = 0; i < count_; ++i) {
    DataRecord& r = records_[i];
    if (r.kind == kind && r.key == key && r.version == version) return &r;
  }
  return nullptr;
}

void DataRecordTable::clearPresent() {
  for (uint64_t i = 0; i < count_; ++i) records_[i].present = 0;
}

// The value is stored as given, not reduced to 0 or 1.
CommandStatus DataRecordTable::setAvailable(uint32_t id, uint32_t value) {
  DataRecord* record = findById(id);
  if (record == nullptr) return kStatusRecordUnknown;
  record->available = value;
  return kCommandSuccess;
}

CommandStatus DataRecordTable::setPresent(uint32_t id, uint32_t value) {
  DataRecord* record = findById(id);
  if (record == nullptr) return kStatusRecordUnknown;
  record->present = value;
  return kCommandSuccess;
}

CommandStatus DataRecordTable::setEnabled(uint32_t id, uint32_t value) {
  DataRecord* record = findById(id);
  if (record == nullptr) return kStatusRecordUnknown;
  record->enabled = value;
  return kCommandSuccess;
}

// An unknown id reads as 0, just like a cleared flag; findById can tell the two apart.
uint32_t DataRecordTable::getAvailable(uint32_t id) {
  const DataRecord* record = findById(id);
  return record != nullptr ? record->available : 0;
}

uint32_t DataRecordTable::getPresent(uint32_t id) {
  const DataRecord* record = findById(id);
  return record != nullptr ? record->present : 0;
}

uint32_t DataRecordTable::getEnabled(uint32_t id) {
  const DataRecord* record = findById(id);
  return record != nullptr ? record->enabled : 0;
}

// Puts present records first, by ascending id, and cuts the count at the first absent one. Ids 7
// (present), 3 (absent) and 5 (present) become 5, 7, 3 with a count of 2. The capacity stays, so
// later additions reuse the freed places.
void DataRecordTable::sortAndTrim() {
  if (count_ == 0) return;
  // Compared as unsigned values: ids come from stored keys and kinds, and a signed difference of
  // two far-apart ids would not give a consistent order.
  std::sort(records_, records_ + count_, [](const DataRecord& a, const DataRecord& b) {
    const bool aPresent = a.present != 0;
    const bool bPresent = b.present != 0;
    if (aPresent != bPresent) return aPresent;
    return a.id < b.id;
  });
  uint64_t kept = 0;
  while (kept < count_ && records_[kept].present != 0) ++kept;
  count_ = kept;
}
