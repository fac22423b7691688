// DictionaryListComponent: the command interface's view of the installed dictionaries.
//
// It keeps one item per installed dictionary that has a record in the data record table, derives
// from the items, the records' flags and the caller's filter the list of dictionary id bytes that
// candidate building may use (the active dictionary id list), applies the enable flags and the
// order that the dictionary state command brings, and fills the records the dictionary list
// commands hand out. Its state lives only in memory and follows the engine's dictionary list on
// the life events. Statuses are of group 0x04.
//
// The active list reads [0] when every installed dictionary may be used, else the usable id bytes
// followed by 255 (the user dictionary), 125 (the auto-text store) and 0.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "engine/api/ZOMEngine.h"
#include "engine/base/RecordArray.h"
#include "engine/command/ComponentBase.h"
#include "engine/command/DataRecordTable.h"
#include "engine/command/DictionaryListRecord.h"
#include "engine/command/LanguageList.h"
#include "engine/dictionary/DictionaryInterface.h"

inline constexpr uint8_t kCommandModuleDictionaryList = 0x04;

inline constexpr CommandStatus kStatusDictionaryListMode =
    commandError(kCommandModuleDictionaryList, 0x01);  // 0xC1040001
inline constexpr CommandStatus kStatusDictionaryUnknown =
    commandError(kCommandModuleDictionaryList, 0x02);  // 0xC1040002
inline constexpr CommandStatus kStatusDictionaryPosition =
    commandError(kCommandModuleDictionaryList, 0x04);  // 0xC1040004
inline constexpr CommandStatus kStatusDictionaryNullText =
    commandError(kCommandModuleDictionaryList, kReasonInvalidArgument);  // 0xC1040005
inline constexpr CommandStatus kStatusDictionaryRefused =
    commandError(kCommandModuleDictionaryList, kReasonWrongState);  // 0xC1040007
inline constexpr CommandStatus kStatusDictionaryOutOfMemory =
    commandError(kCommandModuleDictionaryList, kReasonOutOfMemory);  // 0xC104000A
inline constexpr CommandStatus kStatusDictionaryNullOutput =
    commandError(kCommandModuleDictionaryList, 0x0F);  // 0xC104000F


// Field mask bits of a dictionary state entry.
inline constexpr uint32_t kDictionaryStateEnabled = 0x1;
inline constexpr uint32_t kDictionaryStatePriority = 0x2;
inline constexpr uint32_t kDictionaryStateAvailable = 0x8;

// The engine's dictionary list as the session hands it out; released on destruction.
class DictionaryList {
 public:
  DictionaryList() = default;
  ~DictionaryList() { release(); }
  DictionaryList(const DictionaryList&) = delete;
  DictionaryList& operator=(const DictionaryList&) = delete;

  // Releases what was held and fetches the list anew; the session's result.
  EngineResult fetch(SessionOperations* session);
  void release();
  // Hands the records over to the caller, who releases them with freeStringPairArray.
  DictionaryListRecord* take();
  // Keeps only the records whose index `keep` marks, in order; false when memory runs out (the
  // list is released then).
  template <typename Keep>
  bool filter(Keep keep);

  DictionaryListRecord* records() const { return records_; }
  uint32_t count() const { return count_; }

 private:
  DictionaryListRecord* records_ = nullptr;
  uint32_t count_ = 0;
};

class DictionaryListComponent final : public ComponentBase {
 public:
  explicit DictionaryListComponent(LanguageList* languages) : languages_(languages) {}
  virtual ~DictionaryListComponent() = default;

  void setRecordTable(DataRecordTable* table) { records_ = table; }

  // Drops the items of records that are gone, adds or updates an item for every installed
  // dictionary that has a record, and rebuilds the active list.
  CommandStatus synchronise();
  // With ids and a count, only those records' dictionaries (mode 1); else no filter.
  CommandStatus setRecordFilter(const uint32_t* ids, uint64_t count);
  // With keys and a count, only the dictionaries of those languages (mode 2); else no filter.
  CommandStatus setLanguageFilter(const uint32_t* keys, uint64_t count);
  // Valid until the next change of the component; never null.
  const uint32_t* activeDictionaryIds() const;

  // Mask bit 1 applies `enabled`, bit 2 moves the dictionary to `priority` in the engine's
  // order. Enable flags written before a failure stay; the order reaches the engine only when
  // every move was possible.
  CommandStatus applyStates(const ZOMDictionaryState* entries, uint64_t count);
  CommandStatus setRecordEnabled(uint32_t recordId, uint32_t value, uint32_t* previous);
  CommandStatus isRecordActive(uint32_t recordId, uint32_t* flag);
  CommandStatus dictionaryIdOf(uint32_t recordId, uint16_t* id);
  // The index of the record's dictionary in records, or -1.
  int64_t positionOf(uint32_t recordId, const DictionaryListRecord* records, uint64_t count);

  // Bytes the language texts of a dictionary id byte take in a text area (both terminators
  // counted); 0 when the id byte has no language.
  CommandStatus languageTextSize(uint8_t dictionaryId, uint64_t* size);
  // Copies the language texts into the text area of capacity bytes and points the entry at them;
  // used receives the bytes taken. 0xC1040005 without a text area, 0xC104000A when the texts do
  // not fit.
  CommandStatus fillLanguageEntry(uint8_t dictionaryId, ZOMLanguageEntry* entry, char* textArea,
                                  uint64_t capacity, uint64_t* used);
  CommandStatus fillDictionaryInfo(ZOMDictionaryInfo* info, const DictionaryListRecord& record,
                                   char* textArea, uint64_t capacity, uint64_t* used);
  // The record is found or added in the data record table.
  CommandStatus fillStateEntry(ZOMDictionaryState* entry, const DictionaryListRecord& record,
                               uint32_t position);

  uint32_t filterMode() const { return filterMode_; }
  uint64_t itemCount() const { return items_.count(); }
  DataRecordTable* recordTable() const { return records_; }
  LanguageList* languages() const { return languages_; }
  SessionOperations* session() const { return session_; }

  void attachSession(SessionOperations* session) override { session_ = session; }
  void detachSession() override { session_ = nullptr; }
  void onSessionStarted() override { resetAndSynchronise(); }
  void onBeforeShutdown() override { resetAndSynchronise(); }
  void onKeymapsChanged(const KeymapFolderRecord*) override { resetAndSynchronise(); }
  void onKeymapSelected(const KeymapSelectionRecord*) override { resetAndSynchronise(); }
  void onLanguageDataLoaded(const LanguageDataRecord*) override { resetAndSynchronise(); }
  void onLanguageDataUnloaded(const LanguageDataUnloadRecord*) override { resetAndSynchronise(); }
  void onDataAdded() override { synchronise(); }
  void onDataRemoved() override { synchronise(); }
  void onDictionaryStatesChanged() override { synchronise(); }

 private:
  struct Item {
    uint32_t recordId;
    uint32_t languageKey;
    uint32_t dictionaryId;
    uint32_t flag;
  };
  struct OrderRequest {
    uint32_t dictionaryId;
    uint32_t position;
  };

  void resetAndSynchronise() {
    filterMode_ = 0;
    synchronise();
  }
  CommandStatus upsertItems(const DictionaryList& list);
  CommandStatus rebuildActiveList();
  CommandStatus applyOrder();
  const DataRecord* activeRecord(uint32_t recordId);

  SessionOperations* session_ = nullptr;
  RecordArray<Item> items_;
  RecordArray<uint32_t> recordFilter_;
  RecordArray<uint32_t> languageFilter_;
  uint32_t filterMode_ = 0;
  RecordArray<uint32_t> activeIds_;
  RecordArray<OrderRequest> orderRequests_;
  DataRecordTable* records_ = nullptr;
  LanguageList* languages_ = nullptr;
};

template <typename Keep>
bool DictionaryList::filter(Keep keep) {
  uint32_t kept = 0;
  for (uint32_t i = 0; i < count_; ++i) kept += keep(i) ? 1 : 0;
  DictionaryListRecord* fresh = kept != 0 ? newDictionaryListRecords(kept) : nullptr;
  if (kept != 0 && fresh == nullptr) {
    release();
    return false;
  }
  uint32_t at = 0;
  for (uint32_t i = 0; i < count_; ++i) {
    if (keep(i)) {
      fresh[at++] = records_[i];
    } else {
      std::free(records_[i].name);
      std::free(records_[i].displayName);
    }
  }
  std::free(records_);
  records_ = fresh;
  count_ = kept;
  return true;
}
