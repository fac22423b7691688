/*
 * Answers two listing opcodes with a single result block, and two switching opcodes by changing a
 * record's available flag and notifying the framework. A listing walks the table twice: the first
 * pass sizes the block, the second writes the entries and, through fillDetail, the dictionary
 * details behind them. The engine's dictionary list is fetched when a dictionary record first
 * needs it and is then kept in the block, so that releasing the block also releases the list.
 */
#include "engine/command/DataRecordCommands.h"

#include <cstring>

#include "engine/command/EngineFramework.h"
#include "engine/command/ResultBlock.h"

namespace {

constexpr uint32_t kOpcodeGetDataRecords = 0xB5;
constexpr uint32_t kOpcodeGetAvailableDataRecords = 0xB6;
constexpr uint32_t kOpcodeEnableDataRecord = 0xB7;
constexpr uint32_t kOpcodeDisableDataRecord = 0xB8;

struct DictionaryListArea {
  DictionaryListRecord* list;
  uint32_t count;
};
// The entries take 32 bytes each and this area 16, so the first detail starts at a multiple of 8
// within the payload.
static_assert(sizeof(DictionaryListArea) == 16);

CommandStatus statusOf(EngineResult result) {
  return statusFromResult(kCommandModuleDataRecords, result);
}

// Details hold pointers: each starts on an 8-byte boundary, so its size is rounded up to 8.
uint64_t roundUp8(uint64_t size) { return (size + 7) & ~uint64_t{7}; }

// Finds the area from block->count alone: with 3 entries it lies 3 * 32 = 96 bytes into the
// payload. The count must be set before the first call and must not change while the area is in
// use.
DictionaryListArea* areaOf(ResultBlock* block) {
  return reinterpret_cast<DictionaryListArea*>(block->payload() +
                                               block->count * sizeof(ZOMDataRecordEntry));
}

// The area has to be located before block->count is zeroed, because its position depends on the
// count. The details lie inside the block itself; only the dictionary list is a separate
// allocation to free here.
void releaseRecordListResult(ResultBlock* block) {
  DictionaryListArea* area = areaOf(block);
  if (area->count != 0 && area->list != nullptr) {
    freeStringPairArray(area->list, area->count, sizeof(DictionaryListRecord));
  }
  area->list = nullptr;
  area->count = 0;
  block->count = 0;
  block->owned = nullptr;
}

// A record that is not present is left out of both listings. Counting and filling share this test
// so that they choose the same records.
bool listed(const DataRecord& record, bool availableOnly) {
  return record.present != 0 && (!availableOnly || record.available != 0);
}

// Room for one detail and its language texts. If the two add up to 101 bytes, the result is (101 +
// 7) & ~7 = 104. Only the low 8 bits of key reach the component.
uint64_t detailSize(DictionaryListComponent& component, uint32_t key) {
  uint64_t texts = 0;
  component.languageTextSize(static_cast<uint8_t>(key), &texts);
  return roundUp8(texts + sizeof(ZOMDictionaryDetail));
}

// Points the entry at a detail of its installed dictionary, at *next; the detail's room was
// counted for it. A dictionary not installed keeps a null detail.
CommandStatus fillDetail(EngineFramework* framework, ResultBlock* block, uint32_t recordId,
                         uint32_t key, uint8_t** next, ZOMDataRecordEntry* entry) {
  DictionaryListComponent& component = framework->dictionaryList();
  DictionaryListArea* area = areaOf(block);
  // A null list means that it has not been fetched yet; later dictionaries reuse it. After take()
  // the array belongs to the block, so it is released with the block even when a later step fails.
  if (area->list == nullptr) {
    DictionaryList list;
    const EngineResult result = list.fetch(framework->session());
    if (result != kResultSuccess) return statusOf(result);
    area->count = list.count();
    area->list = list.take();
  }
  const int64_t position = component.positionOf(recordId, area->list, area->count);
  // Leaves *next where it is, so the next detail takes this place and the room counted for this
  // record stays spare at the end of the block.
  if (position < 0) return kCommandSuccess;
  const DictionaryListRecord& dictionary = area->list[position];
  auto* detail = reinterpret_cast<ZOMDictionaryDetail*>(*next);
  detail->kind = kDataRecordDictionary;
  // This has to match the size counted in the first pass, or the details would outgrow the block.
  // The texts may use everything behind the fixed part, including the rounding bytes.
  const uint64_t size = detailSize(component, key);
  char* text = reinterpret_cast<char*>(detail + 1);
  uint64_t used = 0;
  CommandStatus status = component.fillDictionaryInfo(&detail->info, dictionary, text,
                                                      size - sizeof(ZOMDictionaryDetail), &used);
  if (status == kCommandSuccess)
    status = component.fillStateEntry(&detail->state, dictionary, static_cast<uint32_t>(position));
  // The entry gets its detail, and *next moves on, only after both parts were filled.
  if (status != kCommandSuccess) return status;
  entry->detail = detail;
  *next += size;
  return kCommandSuccess;
}

CommandStatus listRecords(EngineFramework* framework, uintptr_t first, bool availableOnly) {
  auto* handle = reinterpret_cast<ZOMDataRecordListHandle*>(first);
  if (handle == nullptr) return kStatusRecordNullHandle;
  DataRecordTable& table = framework->dataRecordTable();
  DictionaryListComponent& component = framework->dictionaryList();
  // Filling may add records to the table (a dictionary whose version changed): only the records
  // counted here are listed, so the fill never passes the room sized for them.
  const uint64_t tableCount = table.count();
  uint64_t entries = 0;
  uint64_t details = 0;
  for (uint64_t i = 0; i < tableCount; ++i) {
    if (!listed(table[i], availableOnly)) continue;
    ++entries;
    if (table[i].kind == kDataRecordDictionary) details += detailSize(component, table[i].key);
  }
  // Registered before a block of this kind can be freed. The failure path below depends on it too,
  // since it may have a fetched dictionary list to give back.
  setResultPayloadRelease(kResultKindRecordSnapshot, releaseRecordListResult);
  const uint64_t areaAt = entries * sizeof(ZOMDataRecordEntry);
  // With two entries and one detail, the area starts at 64 and the detail at 80.
  ResultBlock* block = ZOMEngine_AllocResult(handle, areaAt + sizeof(DictionaryListArea) + details);
  if (block == nullptr) return kStatusRecordOutOfMemory;
  block->count = entries;
  block->kind = kResultKindRecordSnapshot;
  block->handleSize = sizeof(ZOMDataRecordListHandle);
  block->owned = nullptr;
  auto* out = reinterpret_cast<ZOMDataRecordEntry*>(block->payload());
  handle->entries = out;
  handle->count = entries;
  uint8_t* next = block->payload() + areaAt + sizeof(DictionaryListArea);
  uint64_t at = 0;
  for (uint64_t i = 0; i < tableCount && at < entries; ++i) {
    // A copy, because fillDetail may add records and a growing table can move its storage, which
    // would leave a reference dangling.
    const DataRecord record = table[i];
    if (!listed(record, availableOnly)) continue;
    ZOMDataRecordEntry& entry = out[at++];
    entry = {record.id, record.kind, record.version, record.available, record.enabled, 1, nullptr};
    if (record.kind != kDataRecordDictionary) continue;
    const CommandStatus status = fillDetail(framework, block, record.id, record.key, &next, &entry);
    // One failed detail gives up the whole listing; the entries already written go with the block.
    if (status != kCommandSuccess) {
      ZOMEngine_FreeResult(handle);
      return status;
    }
  }
  return kCommandSuccess;
}

// The argument is the record id itself, cut to 32 bits, not a pointer. A record that is not
// present is treated like an unknown id.
DataRecord* presentRecord(EngineFramework* framework, uintptr_t first) {
  DataRecord* record = framework->dataRecordTable().findById(static_cast<uint32_t>(first));
  return record != nullptr && record->present != 0 ? record : nullptr;
}

// The session hears of a language change even if the record was already available. Only an
// unavailable dictionary gets its flag set and the framework notified, and the status of that
// notification becomes the result. In the remaining cases the input sequence is reset and the
// command succeeds.
CommandStatus enableRecord(EngineFramework* framework, uintptr_t first) {
  DataRecord* record = presentRecord(framework, first);
  if (record == nullptr) return kStatusRecordUnknown;
  SessionOperations* session = framework->session();
  if (session != nullptr) session->onLanguageChanged();
  if (record->available != 0 || record->kind != kDataRecordDictionary) {
    if (session != nullptr) session->resetInputSequence();
    return kCommandSuccess;
  }
  record->available = 1;
  return framework->notifyDataAdded();
}

CommandStatus disableRecord(EngineFramework* framework, uintptr_t first) {
  DataRecord* record = presentRecord(framework, first);
  if (record == nullptr) return kStatusRecordUnknown;
  // Refused before the session or the record is touched, so a refusal has no side effects.
  if (record->kind == kDataRecordEngine) return kStatusRecordRefused;
  SessionOperations* session = framework->session();
  if (session != nullptr) session->resetInputSequence();
  // The flag is cleared before the framework is told. A dictionary that is already unavailable, or
  // a record of another kind, succeeds without a notification.
  if (record->available != 0 && record->kind == kDataRecordDictionary) {
    record->available = 0;
    return framework->notifyDataRemoved();
  }
  if (session != nullptr) session->resetInputSequence();
  return kCommandSuccess;
}

}  // namespace

// For the listings first is a pointer to the caller's handle, for the switches a record id.
CommandStatus dataRecordCommand(EngineFramework* framework, uint32_t opcode, uintptr_t first,
                                uintptr_t) {
  switch (opcode) {
    case kOpcodeGetDataRecords:
      return listRecords(framework, first, false);
    case kOpcodeGetAvailableDataRecords:
      return listRecords(framework, first, true);
    case kOpcodeEnableDataRecord:
      return enableRecord(framework, first);
    case kOpcodeDisableDataRecord:
      return disableRecord(framework, first);
    default:
      return statusOf(kResultNoHandler);
  }
}
