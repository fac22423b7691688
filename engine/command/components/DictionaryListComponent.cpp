/*
 * Combines three sources into the zero-terminated list of dictionary ids for candidate building:
 * the engine's installed list, the flags in the data record table, and a filter by record or by
 * language. synchronise() refreshes the items from the first two and then rebuilds the list; the
 * two filter setters rebuild it from the items at hand. Changes of state go the other way:
 * applyStates() writes flags into the records, sends a new order to the engine and rebuilds last.
 * The language list and the record table are borrowed, and without a table there are no items.
 */
#include "engine/command/components/DictionaryListComponent.h"

#include <algorithm>
#include <cstring>

#include "engine/command/ResultBlock.h"
#include "engine/dictionary/DictionaryInterface.h"

namespace {

constexpr uint32_t kDictionaryInfoKind = 15;
constexpr uint32_t kStateOutputMask =
    kDictionaryStateEnabled | kDictionaryStatePriority | kDictionaryStateAvailable;
constexpr uint32_t kInputModeDefault = 1;

CommandStatus statusOf(EngineResult result) {
  return statusFromResult(kCommandModuleDictionaryList, result);
}

size_t textLength(const char* text) { return text != nullptr ? std::strlen(text) : 0; }

// Copies text with its terminator at area[*at]; the caller has checked the room.
const char* copyText(const char* text, char* area, uint64_t* at) {
  const size_t length = textLength(text);
  char* copy = area + *at;
  // A null text has length 0 and must not reach memcpy; it comes out as an empty string that takes
  // one byte.
  if (length != 0) std::memcpy(copy, text, length);
  copy[length] = '\0';
  *at += length + 1;
  return copy;
}

const uint32_t kUnrestricted[] = {0};

}  // namespace

// The old list is released before the session is looked at, so a failed fetch leaves the object
// empty and not with stale records.
EngineResult DictionaryList::fetch(SessionOperations* session) {
  release();
  if (session == nullptr) return kResultMissingObject;
  DictionaryListRecord* records = nullptr;
  uint32_t count = 0;
  const EngineResult result = session->getDictionaryList(&records, &count);
  if (result != kResultSuccess) {
    // Records handed out along with a failure are freed here, because records_ never comes to own
    // them.
    if (records != nullptr) freeStringPairArray(records, count, sizeof(DictionaryListRecord));
    return result;
  }
  records_ = records;
  // A null array counts as 0 records whatever the session reported, so loops up to count() never
  // touch it.
  count_ = records != nullptr ? count : 0;
  return kResultSuccess;
}

void DictionaryList::release() {
  if (records_ != nullptr) freeStringPairArray(records_, count_, sizeof(DictionaryListRecord));
  records_ = nullptr;
  count_ = 0;
}

// Both members are cleared so that the destructor does not free what the caller now owns.
DictionaryListRecord* DictionaryList::take() {
  DictionaryListRecord* records = records_;
  records_ = nullptr;
  count_ = 0;
  return records;
}

CommandStatus DictionaryListComponent::synchronise() {
  // erase() moves the next item into slot i, so the index advances only when the item stays.
  // Without a record table every item goes.
  for (uint64_t i = 0; i < items_.count();) {
    if (records_ == nullptr || records_->findById(items_[i].recordId) == nullptr) {
      items_.erase(i);
    } else {
      ++i;
    }
  }
  // With no open session or an empty table there is nothing to match, and the list is rebuilt from
  // the items that survived. A failed fetch returns before the rebuild, so the former active list
  // stays in use.
  if (session_ != nullptr && session_->isOpen() && records_ != nullptr && !records_->empty()) {
    DictionaryList list;
    const EngineResult result = list.fetch(session_);
    if (result != kResultSuccess) return statusOf(result);
    if (const CommandStatus status = upsertItems(list); status != kCommandSuccess) return status;
  }
  return rebuildActiveList();
}

CommandStatus DictionaryListComponent::upsertItems(const DictionaryList& list) {
  // Keys are handed out in list order, before any item asks for one.
  for (uint32_t i = 0; i < list.count(); ++i)
    languages_->keyForLanguageId(list.records()[i].dictionaryId);
  for (uint32_t i = 0; i < list.count(); ++i) {
    const DictionaryListRecord& dictionary = list.records()[i];
    // The data version is part of the lookup: an installed dictionary whose record carries another
    // version gets no item in this pass.
    const DataRecord* record =
        records_->find(kDataRecordDictionary, dictionary.dictionaryId, dictionary.dataVersion);
    if (record == nullptr) continue;
    const Item item = {record->id, languages_->keyForLanguageId(dictionary.dictionaryId),
                       dictionary.dictionaryId, 1};
    auto same = std::find_if(items_.begin(), items_.end(), [&](const Item& existing) {
      return existing.recordId == item.recordId;
    });
    if (same != items_.end()) {
      // An existing item is replaced in its slot. Items therefore keep their order, which is also
      // the order of ids in the active list when no record filter is set.
      items_[static_cast<uint64_t>(same - items_.begin())] = item;
    } else if (!items_.append(item)) {
      return kStatusDictionaryOutOfMemory;
    }
  }
  return kCommandSuccess;
}

// Folds three cases into null: no table, no such record, and a record that is not active.
const DataRecord* DictionaryListComponent::activeRecord(uint32_t recordId) {
  const DataRecord* record = records_ != nullptr ? records_->findById(recordId) : nullptr;
  return record != nullptr && record->active() ? record : nullptr;
}

CommandStatus DictionaryListComponent::rebuildActiveList() {
  // Room for the longest usual result: with 3 items of which 2 are usable, the list is 2 ids, the
  // user dictionary, the auto-text store and the closing 0, which makes 5, or 3 + 2.
  if (!activeIds_.reserve(items_.count() + 2)) return kStatusDictionaryOutOfMemory;
  activeIds_.clear();
  bool grown = true;
  // Once an append fails, grown stays false and later appends are skipped, so one check at the end
  // covers them all. With once set, an id already listed is not added again, as a filter may name
  // the same record or language twice.
  auto add = [&](uint32_t id, bool once) {
    if (once && std::find(activeIds_.begin(), activeIds_.end(), id) != activeIds_.end()) return;
    grown = grown && activeIds_.append(id);
  };
  if (filterMode_ == 1) {
    for (const uint32_t recordId : recordFilter_) {
      const DataRecord* record = activeRecord(recordId);
      if (record != nullptr && record->kind == kDataRecordDictionary) add(record->key, true);
    }
  } else if (filterMode_ == 2) {
    for (const uint32_t key : languageFilter_) {
      // Key 0 stands for a dictionary without a known language; letting it through would select
      // all of those together.
      if (key == 0) continue;
      for (const Item& item : items_) {
        if (item.languageKey == key && activeRecord(item.recordId) != nullptr)
          add(item.dictionaryId, true);
      }
    }
  } else {
    for (const Item& item : items_) {
      if (activeRecord(item.recordId) != nullptr) add(item.dictionaryId, false);
    }
  }
  // As many ids as items means nothing is held back, and the list shrinks to the single 0. The
  // same happens with no items at all (0 == 0). If items exist but none is usable, the list still
  // names the user dictionary and the auto-text store.
  if (activeIds_.count() == items_.count()) {
    activeIds_.clear();
  } else {
    add(kDictionaryUser, false);
    add(kDictionaryAutoText, false);
  }
  add(0, false);
  if (!grown) {
    // A list cut short would restrict candidate building to a part of what was asked.
    activeIds_.clear();
    return kStatusDictionaryOutOfMemory;
  }
  return kCommandSuccess;
}

// An empty activeIds_ occurs before the first rebuild and after one that ran out of memory; both
// read as no restriction.
const uint32_t* DictionaryListComponent::activeDictionaryIds() const {
  return activeIds_.count() != 0 ? activeIds_.begin() : kUnrestricted;
}

CommandStatus DictionaryListComponent::setRecordFilter(const uint32_t* ids, uint64_t count) {
  // The mode stays 0 until the filter is copied completely, so a failed reserve never leaves a
  // partial filter in force. A null pointer or a count of 0 is the way to remove the filter.
  filterMode_ = 0;
  if (ids != nullptr && count != 0) {
    recordFilter_.clear();
    if (!recordFilter_.reserve(count)) return kStatusDictionaryOutOfMemory;
    for (uint64_t i = 0; i < count; ++i) recordFilter_.append(ids[i]);
    filterMode_ = 1;
  }
  return rebuildActiveList();
}

CommandStatus DictionaryListComponent::setLanguageFilter(const uint32_t* keys, uint64_t count) {
  filterMode_ = 0;
  if (keys != nullptr && count != 0) {
    languageFilter_.clear();
    if (!languageFilter_.reserve(count)) return kStatusDictionaryOutOfMemory;
    for (uint64_t i = 0; i < count; ++i) languageFilter_.append(keys[i]);
    filterMode_ = 2;
  }
  return rebuildActiveList();
}

// Changes the record alone. The active list does not follow until the next rebuild, which
// applyStates() runs after its last change.
CommandStatus DictionaryListComponent::setRecordEnabled(uint32_t recordId, uint32_t value,
                                                        uint32_t* previous) {
  DataRecord* record = records_ != nullptr ? records_->findById(recordId) : nullptr;
  if (record == nullptr) return kStatusDictionaryUnknown;
  if (previous != nullptr) *previous = record->enabled;
  record->enabled = value;
  return kCommandSuccess;
}

CommandStatus DictionaryListComponent::isRecordActive(uint32_t recordId, uint32_t* flag) {
  if (flag == nullptr) return kStatusDictionaryNullOutput;
  const DataRecord* record = records_ != nullptr ? records_->findById(recordId) : nullptr;
  if (record == nullptr) return kStatusDictionaryUnknown;
  *flag = record->active() ? 1 : 0;
  return kCommandSuccess;
}

CommandStatus DictionaryListComponent::dictionaryIdOf(uint32_t recordId, uint16_t* id) {
  const DataRecord* record = records_ != nullptr ? records_->findById(recordId) : nullptr;
  if (record == nullptr) return kStatusDictionaryUnknown;
  // The record's key is the dictionary id, narrowed here to 16 bits. With a null id the call
  // merely tells whether the record exists.
  if (id != nullptr) *id = static_cast<uint16_t>(record->key);
  return kCommandSuccess;
}

int64_t DictionaryListComponent::positionOf(uint32_t recordId, const DictionaryListRecord* records,
                                            uint64_t count) {
  const DataRecord* record = records_ != nullptr ? records_->findById(recordId) : nullptr;
  if (record == nullptr || records == nullptr) return -1;
  for (uint64_t i = 0; i < count; ++i) {
    // Matched by dictionary id alone; the data version is not compared here, unlike in
    // upsertItems().
    if (records[i].dictionaryId == record->key) return static_cast<int64_t>(i);
  }
  return -1;
}

CommandStatus DictionaryListComponent::languageTextSize(uint8_t dictionaryId, uint64_t* size) {
  TagPair pair{};
  const uint32_t key = languages_ != nullptr ? languages_->keyForLanguageId(dictionaryId) : 0;
  const bool known = key != 0 && languages_->pairForKey(key, &pair);
  // For texts of 2 and 4 characters the size is 2 + 4 + 2 = 8. fillLanguageEntry() uses the same
  // sum for its check, so an area of this size is enough.
  if (size != nullptr) *size = known ? textLength(pair.tag) + textLength(pair.secondText) + 2 : 0;
  return kCommandSuccess;
}

CommandStatus DictionaryListComponent::fillLanguageEntry(uint8_t dictionaryId,
                                                         ZOMLanguageEntry* entry, char* textArea,
                                                         uint64_t capacity, uint64_t* used) {
  if (textArea == nullptr) return kStatusDictionaryNullText;
  const uint32_t key = languages_ != nullptr ? languages_->keyForLanguageId(dictionaryId) : 0;
  *entry = {key, 0, nullptr, nullptr};
  if (used != nullptr) *used = 0;
  TagPair pair{};
  // An unknown language is no error: the entry keeps the key and two null texts, and no bytes of
  // the area are used.
  if (key == 0 || !languages_->pairForKey(key, &pair)) return kCommandSuccess;
  if (textLength(pair.tag) + textLength(pair.secondText) + 2 > capacity)
    return kStatusDictionaryOutOfMemory;
  uint64_t at = 0;
  entry->tag = copyText(pair.tag, textArea, &at);
  entry->script = copyText(pair.secondText, textArea, &at);
  if (used != nullptr) *used = at;
  return kCommandSuccess;
}

CommandStatus DictionaryListComponent::fillDictionaryInfo(ZOMDictionaryInfo* info,
                                                          const DictionaryListRecord& record,
                                                          char* textArea, uint64_t capacity,
                                                          uint64_t* used) {
  *info = {};
  info->kind = kDictionaryInfoKind;
  // The name and description point into the list record, so the list must outlive the info; only
  // the language texts are placed in textArea.
  info->name = record.name;
  info->description = record.displayName;
  info->information = record.dataVersion;
  info->dictionaryId = record.dictionaryId;
  info->values[0] = record.imvLoaded;
  info->values[1] = record.hasTransliterationTable;
  info->values[2] = record.extraValue1;
  info->values[3] = record.extraValue2;
  return fillLanguageEntry(record.dictionaryId, &info->language, textArea, capacity, used);
}

CommandStatus DictionaryListComponent::fillStateEntry(ZOMDictionaryState* entry,
                                                      const DictionaryListRecord& record,
                                                      uint32_t position) {
  // This read has a side effect: a dictionary the table does not know yet gets a record, since the
  // caller needs a record id to send back in a state change.
  const DataRecord* found =
      records_ != nullptr
          ? records_->findOrAdd(kDataRecordDictionary, record.dictionaryId, record.dataVersion)
          : nullptr;
  if (found == nullptr) return kStatusDictionaryOutOfMemory;
  *entry = {kStateOutputMask, found->id, found->active() ? 1u : 0u, position, found->available, 1};
  return kCommandSuccess;
}

CommandStatus DictionaryListComponent::applyStates(const ZOMDictionaryState* entries,
                                                   uint64_t count) {
  uint64_t moves = 0;
  for (uint64_t i = 0; i < count; ++i) {
    if ((entries[i].fieldMask & kDictionaryStateEnabled) != 0) {
      const CommandStatus status =
          setRecordEnabled(entries[i].recordId, entries[i].enabled, nullptr);
      if (status != kCommandSuccess) return status;
    }
    if ((entries[i].fieldMask & kDictionaryStatePriority) != 0) ++moves;
  }
  // The moves were counted first so that one reserve covers the appends below. An unknown record
  // returns here before the engine's order is touched.
  if (moves != 0) {
    orderRequests_.clear();
    if (!orderRequests_.reserve(moves)) return kStatusDictionaryOutOfMemory;
    for (uint64_t i = 0; i < count; ++i) {
      if ((entries[i].fieldMask & kDictionaryStatePriority) == 0) continue;
      const DataRecord* record =
          records_ != nullptr ? records_->findById(entries[i].recordId) : nullptr;
      if (record == nullptr) return kStatusDictionaryUnknown;
      orderRequests_.append({record->key, entries[i].priority});
    }
    if (const CommandStatus status = applyOrder(); status != kCommandSuccess) return status;
  }
  if (session_ == nullptr || session_->setInputMode(kInputModeDefault) != kResultSuccess)
    return kStatusDictionaryRefused;
  // Comes last so that the list reflects the flags written above.
  return rebuildActiveList();
}

// Needs at least one request, because it takes the address of element 0. The sort is stable: of
// two requests for the same position, the one sent later is moved later and displaces the other.
CommandStatus DictionaryListComponent::applyOrder() {
  std::stable_sort(
      &orderRequests_[0], &orderRequests_[0] + orderRequests_.count(),
      [](const OrderRequest& a, const OrderRequest& b) { return a.position > b.position; });
  DictionaryList list;
  const EngineResult result = list.fetch(session_);
  if (result != kResultSuccess) return statusOf(result);
  DictionaryListRecord* records = list.records();
  for (const OrderRequest& request : orderRequests_) {
    if (list.count() == 0) break;
    // Checked before the pointer is formed, so that to + 1 below goes no further than the end of
    // the array.
    if (request.position >= list.count()) return kStatusDictionaryPosition;
    DictionaryListRecord* begin = records;
    DictionaryListRecord* end = records + list.count();
    DictionaryListRecord* from = std::find_if(begin, end, [&](const DictionaryListRecord& r) {
      return r.dictionaryId == request.dictionaryId;
    });
    if (from == end) return kStatusDictionaryUnknown;
    DictionaryListRecord* to = begin + request.position;
    // Moving one record shifts those between by one place and keeps their order. In A B C D,
    // moving A to 2 gives B C A D, and moving D to 1 gives A D B C.
    if (from < to) {
      std::rotate(from, from + 1, to + 1);
    } else if (to < from) {
      std::rotate(to, from, from + 1);
    }
  }
  // The engine applies the order of the whole list; its own failure leaves its order as it was.
  session_->setDictionaryStates(records, list.count());
  return kCommandSuccess;
}
