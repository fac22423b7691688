/*
 * Keeps a table of records for the engine and its dictionaries, and carries their available and
 * enabled flags between a file and the core's dictionary state table. load fills the table from
 * the file, synchronise brings in what the session reports, and apply turns the flags into state
 * bits and has the core act on them. The event handlers chain these steps in that order: a load
 * clears the records first, so running it after synchronise would discard that work.
 */
#include "engine/command/components/DictionaryEnableListComponent.h"

#include "engine/command/DictionaryListRecord.h"
#include "engine/command/ResultBlock.h"
#include "engine/command/WordFileHandle.h"
#include "engine/dictionary/DictionaryInterface.h"
#include "engine/dictionary/DictionaryStateTable.h"
#include "engine/install/PackageRegistry.h"

namespace {

// A file is three header words (tag, version, count) and then six words a record, so two records
// take 12 + 48 = 60 bytes.
constexpr uint32_t kRecordWords = 6;
constexpr uint64_t kRecordBytes = kRecordWords * sizeof(uint32_t);

uint32_t packVersion(const EngineDataVersion& v) {
  return v.major << 24 | (v.minor & 0xFF) << 16 | (v.build & 0xFF) << 8 | (v.revision & 0xFF);
}

}  // namespace

// The pointer belongs to filePath_ and ends with releasePath. On null, load succeeds without
// touching the records and onSave writes nothing.
const char* DictionaryEnableListComponent::filePath() {
  if (session_ == nullptr) return nullptr;
  if (session_->buildDataPath(&filePath_, kEnableListFileName) != kResultSuccess ||
      filePath_.cStr() == nullptr)
    return nullptr;
  return filePath_.cStr();
}

void DictionaryEnableListComponent::releasePath() { filePath_.release(); }

CommandStatus DictionaryEnableListComponent::load() {
  const char* path = filePath();
  if (path == nullptr) return kCommandSuccess;
  return loadFile(path);
}

CommandStatus DictionaryEnableListComponent::loadFile(const char* path) {
  const CommandStatus status = readFile(path);
  // Failure statuses such as 0xC1160019 are negative as int32_t. Clearing here drops the records
  // read before the failure, so the table never holds half a file.
  if (static_cast<int32_t>(status) < 0) records_.clear();
  return status;
}

CommandStatus DictionaryEnableListComponent::readFile(const char* path) {
  WordFileHandle file;
  records_.clear();
  // A missing file means an empty table, not an error.
  if (!WordFileHandle::fileExists(path)) return kCommandSuccess;
  if (const CommandStatus status = file.openForReading(path); status != kCommandSuccess)
    return status;
  uint32_t tag = 0;
  if (const CommandStatus status = file.readU32(&tag); status != kCommandSuccess) return status;
  if (tag == kEnableListTagSwapped) {
    file.toggleByteSwap();
  } else if (tag != kEnableListTag) {
    return kStatusRecordBadFile;
  }
  uint32_t version = 0;
  if (const CommandStatus status = file.readU32(&version); status != kCommandSuccess) return status;
  if (version != kEnableListVersion) return kStatusRecordBadFile;
  // The size check below multiplies in 64 bits: a count of 0x20000000 times 24 would wrap to 0 in
  // 32 bits and pass.
  uint32_t count = 0;
  if (const CommandStatus status = file.readU32(&count); status != kCommandSuccess) return status;
  // A damaged count must not reserve more than the file can hold: it is a file cut short.
  if (static_cast<uint64_t>(count) * kRecordBytes > file.remainingBytes())
    return kStatusWordFileShort;
  if (const CommandStatus status = records_.reserve(count); status != kCommandSuccess)
    return status;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t words[kRecordWords] = {};
    for (uint32_t& word : words) {
      if (const CommandStatus status = file.readU32(&word); status != kCommandSuccess)
        return status;
    }
    // The stored id in words[0] is read only to keep the position; kind, key and version name the
    // record.
    DataRecord* record = records_.findOrAdd(words[1], words[2], words[3]);
    if (record == nullptr) return kStatusRecordOutOfMemory;
    record->available = words[4] != 0 ? 1 : 0;
    record->enabled = words[5] != 0 ? 1 : 0;
  }
  return file.close(false);
}

CommandStatus DictionaryEnableListComponent::save(const char* path) {
  WordFileHandle file;
  if (const CommandStatus status = file.openForWriting(path); status != kCommandSuccess)
    return status;
  CommandStatus status = file.writeU32(kEnableListTag);
  if (status == kCommandSuccess) status = file.writeU32(kEnableListVersion);
  if (status == kCommandSuccess) status = file.writeU32(static_cast<uint32_t>(records_.count()));
  // The status is tested here too because the break below leaves only the inner loop.
  for (uint64_t i = 0; i < records_.count() && status == kCommandSuccess; ++i) {
    const DataRecord& r = records_[i];
    const uint32_t words[kRecordWords] = {
        r.id, r.kind, r.key, r.version, r.available != 0 ? 1u : 0u, r.enabled != 0 ? 1u : 0u};
    for (const uint32_t word : words) {
      status = file.writeU32(word);
      if (status != kCommandSuccess) break;
    }
  }
  if (status != kCommandSuccess) {
    file.close(false);
    return status;
  }
  return file.close(true);
}

CommandStatus DictionaryEnableListComponent::loadPackageRegistry() {
  EngineInterface* core = session_ != nullptr ? session_->core() : nullptr;
  NarrowString folder;
  const EngineResult result = core != nullptr ? core->getDataFolder(&folder)
                                              : static_cast<EngineResult>(kResultMissingObject);
  if (result != kResultSuccess) return statusFromResult(kCommandModuleEngineData, result);
  // The reset follows the folder lookup, so a failed lookup leaves the registry as it was.
  PackageRegistry::reset();
  return PackageRegistry::load(folder.cStr());
}

// Finds or adds the engine's record, then one for each dictionary the session lists; the list is
// requested only if the engine record could be made. The answer is success even when steps were
// skipped.
CommandStatus DictionaryEnableListComponent::synchronise() {
  records_.clearPresent();
  EngineDataVersion version{};
  DataRecord* engine = nullptr;
  if (session_ != nullptr && session_->getEngineDataVersion(&version) == kResultSuccess)
    engine = records_.findOrAdd(kDataRecordEngine, 0, packVersion(version));
  if (engine != nullptr) {
    DictionaryListRecord* list = nullptr;
    uint32_t count = 0;
    if (session_->getDictionaryList(&list, &count) == kResultSuccess && list != nullptr) {
      if (records_.reserve(records_.count() + count + 1) == kCommandSuccess) {
        for (uint32_t i = 0; i < count; ++i) {
          if (records_.findOrAdd(kDataRecordDictionary, list[i].dictionaryId,
                                 list[i].dataVersion) == nullptr)
            break;
        }
      }
    }
    // Tested apart from the call's result, so a list that was handed out is freed even if the call
    // or the reserve failed.
    if (list != nullptr) freeStringPairArray(list, count, sizeof(DictionaryListRecord));
  }
  records_.sortAndTrim();
  // Drops the path that load built; filePath builds it again for the next save.
  releasePath();
  return kCommandSuccess;
}

// Works by subtraction: every entry first gets both not-listed bits, and the records then take
// them away. A record with available 1 and enabled 0 loses kStateNotListedFirst and keeps
// kStateNotListedSecond.
CommandStatus DictionaryEnableListComponent::apply() {
  EngineInterface* core = session_ != nullptr ? session_->core() : nullptr;
  DictionaryStateTable* table = core != nullptr ? core->dictionaryStateTable2() : nullptr;
  if (table == nullptr) return kStatusRecordRefused;
  constexpr uint16_t kBoth = kStateNotListedSecond | kStateNotListedFirst;
  table->setAndClearAll(kBoth, 0);
  // The user dictionary, and the auto-text one after the loop, lose both bits whatever the records
  // say.
  table->setAndClear(kDictionaryUser, 0, kBoth);
  for (uint64_t i = 0; i < records_.count(); ++i) {
    const DataRecord& r = records_[i];
    // The range test must precede the cast to 16 bits, which would turn a key of 0x10001 into id
    // 1.
    if (r.kind != kDataRecordDictionary || r.key >= DictionaryStateTable::kEntries) continue;
    const uint16_t id = static_cast<uint16_t>(r.key);
    if (r.available != 0) table->setAndClear(id, 0, kStateNotListedFirst);
    if (r.enabled != 0) table->setAndClear(id, 0, kStateNotListedSecond);
  }
  table->setAndClear(kDictionaryAutoText, 0, kBoth);
  const EngineResult result = core->applyDictionaryStates();
  return statusFromResult(kCommandModuleDataRecords, result);
}

// Leaves the enabled flags alone, so the record of what is switched on survives the withdrawal.
void DictionaryEnableListComponent::withdrawAll() {
  for (uint64_t i = 0; i < records_.count(); ++i) {
    if (records_[i].kind != kDataRecordEngine) records_[i].available = 0;
  }
}

void DictionaryEnableListComponent::unloadRecords() {
  PackageRegistry::reset();
  records_.clear();
  // With no records left, this sets both bits on every dictionary but the user and auto-text ones.
  apply();
}

// No status is checked: after a failed load the table is empty, and synchronise fills it from the
// session.
void DictionaryEnableListComponent::onLanguageDataLoaded(const LanguageDataRecord*) {
  loadPackageRegistry();
  load();
  synchronise();
  apply();
}

void DictionaryEnableListComponent::onLanguageDataUnloaded(const LanguageDataUnloadRecord*) {
  unloadRecords();
}

// The file is not read here. Withdrawing before apply keeps kStateNotListedFirst set on every
// dictionary but the user and auto-text ones.
void DictionaryEnableListComponent::onSessionStarted() {
  loadPackageRegistry();
  synchronise();
  withdrawAll();
  apply();
}

void DictionaryEnableListComponent::onBeforeShutdown() {
  withdrawAll();
  apply();
}

void DictionaryEnableListComponent::onSave() {
  // The table is empty only while no language data are loaded (a refused file is followed by a
  // synchronise that re-adds every dictionary): writing it then would wipe the user's flags.
  if (records_.empty()) return;
  if (const char* path = filePath(); path != nullptr) save(path);
  releasePath();
}

// Does not load, which would replace the flags in memory with those last saved.
void DictionaryEnableListComponent::onDataAdded() {
  synchronise();
  apply();
}

void DictionaryEnableListComponent::onDataRemoved() {
  synchronise();
  apply();
}

// Reads the file again, so flags changed since the last save give way to the stored ones.
void DictionaryEnableListComponent::onKeymapsChanged(const KeymapFolderRecord*) {
  load();
  synchronise();
  apply();
}

// Leaves the table empty, so an onSave that follows directly writes nothing and the file keeps its
// flags.
void DictionaryEnableListComponent::onKeymapSelected(const KeymapSelectionRecord*) {
  unloadRecords();
}
