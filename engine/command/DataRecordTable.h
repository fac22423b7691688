// The data record table: one record for the engine itself and one per installed dictionary, each
// with an id that stays stable while the record lives and the flags that decide whether the
// dictionary may be used. The dictionary enable list component owns the table and keeps it in step
// with the installed dictionaries; the dictionary list component and the data record commands
// read and switch it.
//
// Records stay in insertion order until sortAndTrim. Every failure to grow leaves the table as it
// was. Reached only under the engine lock.
#pragma once

#include <cstdint>

#include "engine/base/CommandStatus.h"

inline constexpr uint8_t kCommandModuleDataRecords = 0x0B;

inline constexpr CommandStatus kStatusRecordUnknown =
    commandError(kCommandModuleDataRecords, 0x02);  // 0xC10B0002
inline constexpr CommandStatus kStatusRecordNullHandle =
    commandError(kCommandModuleDataRecords, kReasonInvalidArgument);  // 0xC10B0005
inline constexpr CommandStatus kStatusRecordRefused =
    commandError(kCommandModuleDataRecords, kReasonWrongState);  // 0xC10B0007
inline constexpr CommandStatus kStatusRecordBadFile =
    commandError(kCommandModuleDataRecords, kReasonBadVersion);  // 0xC10B0008
inline constexpr CommandStatus kStatusRecordOutOfMemory =
    commandError(kCommandModuleDataRecords, kReasonOutOfMemory);  // 0xC10B000A

inline constexpr uint32_t kDataRecordEngine = 1;
inline constexpr uint32_t kDataRecordDictionary = 2;

struct DataRecord {
  uint32_t id;         // unique in the table
  uint32_t kind;       // kDataRecordEngine or kDataRecordDictionary
  uint32_t version;    // second key: the packed engine version, or the dictionary's information
  uint32_t key;        // first key: the dictionary id byte; 0 for the engine
  uint32_t available;  // 1: the data may be used
  uint32_t enabled;    // 1: the user has the dictionary enabled
  uint32_t present;    // 1: seen since the last clearPresent (never stored)

  // Both flags set: the dictionary takes part in candidate building.
  bool active() const { return enabled != 0 && available != 0; }
};

class DataRecordTable {
 public:
  DataRecordTable() = default;
  ~DataRecordTable();
  DataRecordTable(const DataRecordTable&) = delete;
  DataRecordTable& operator=(const DataRecordTable&) = delete;

  // Room for n records, grown to exactly n; 0xC10B000A when that fails.
  CommandStatus reserve(uint64_t n);
  // The record with these keys, marked present; otherwise a new one with both flags 1, whose id is
  // key + kind * 0x10000 raised past every id in use. Null when the table cannot grow.
  DataRecord* findOrAdd(uint32_t kind, uint32_t key, uint32_t version);
  DataRecord* findById(uint32_t id);
  DataRecord* find(uint32_t kind, uint32_t key, uint32_t version);

  void clearPresent();
  // 0xC10B0002 when no record has the id.
  CommandStatus setAvailable(uint32_t id, uint32_t value);
  CommandStatus setPresent(uint32_t id, uint32_t value);
  CommandStatus setEnabled(uint32_t id, uint32_t value);
  // 0 when no record has the id.
  uint32_t getAvailable(uint32_t id);
  uint32_t getPresent(uint32_t id);
  uint32_t getEnabled(uint32_t id);

  // Present records first, each part by ascending id; the records not present are dropped.
  void sortAndTrim();
  // Empties the table; its memory is kept.
  void clear() { count_ = 0; }

  uint64_t count() const { return count_; }
  bool empty() const { return count_ == 0; }
  DataRecord& operator[](uint64_t i) { return records_[i]; }
  const DataRecord& operator[](uint64_t i) const { return records_[i]; }
  uint64_t capacity() const { return capacity_; }

 private:
  bool idInUse(uint32_t id) const;

  DataRecord* records_ = nullptr;
  uint64_t count_ = 0;
  uint64_t capacity_ = 0;
};
