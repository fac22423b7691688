// The profile order of the dictionary set: the priority order of dictionary ids, its
// normalisation against the language records, client changes, the exported dictionary list and
// the same-language test.
//
// Invariant after sortByProfileOrder: every id appears once, each id has a language record, and
// 161 (when a record has it) is the last one, so the order never holds more ids than there are
// records.
#include <algorithm>
#include <cstring>
#include <new>

#include "EngineAllocation.h"
#include "UnicodeCase.h"
#include "engine/command/ResultBlock.h"
#include "engine/install/DictionarySetManager.h"
#include "engine/install/SetReports.h"

using dictionaryset::report;

namespace {

// This id is kept out of the normal placing in sortByProfileOrder and appended at the end there,
// whatever place the client or the profile gave it.
constexpr uint8_t kLastId = kDictionaryNoSuggestions;
constexpr size_t kLanguagePartUnits = 3;

// A new array of count zero ids; null when memory runs out.
std::unique_ptr<uint8_t[]> newOrder(size_t count) {
  std::unique_ptr<uint8_t[]> order(new (kEngineAlloc) uint8_t[count]);
  if (order != nullptr) std::memset(order.get(), 0, count);
  return order;
}

// Appends ids to a fixed array, each once, never beyond its capacity.
class OrderBuilder {
 public:
  OrderBuilder(uint8_t* ids, size_t capacity) : ids_(ids), capacity_(capacity) {}
  bool contains(uint8_t id) const { return std::find(ids_, ids_ + count_, id) != ids_ + count_; }
  void add(uint8_t id) {
    // Ids past the capacity are dropped silently. The linear search stays short because ids are
    // bytes, so at most 256 different ones can be placed.
    if (count_ < capacity_ && !contains(id)) ids_[count_++] = id;
  }
  size_t count() const { return count_; }

 private:
  uint8_t* ids_;
  size_t capacity_;
  size_t count_ = 0;
};

// The copy comes from engineMalloc because the exported list that holds it is released by the
// engine's own free routine. An empty text gives a one-byte string holding only the terminator,
// without reading from cStr, which may be null then.
char* copyText(const NarrowString& text) {
  const size_t length = text.length();
  auto* copy = static_cast<char*>(engineMalloc(length + 1));
  if (copy == nullptr) return nullptr;
  if (length != 0) std::memcpy(copy, text.cStr(), length);
  copy[length] = '\0';
  return copy;
}

char16_t* copyText16(const char16_t* text) {
  size_t length = 0;
  while (text[length] != 0) ++length;
  auto* copy = static_cast<char16_t*>(engineMalloc((length + 1) * sizeof(char16_t)));
  if (copy == nullptr) return nullptr;
  // The count above leaves out the terminator, so one more unit is copied to bring it along.
  std::memcpy(copy, text, (length + 1) * sizeof(char16_t));
  return copy;
}

}  // namespace

// Compares the ids as the records hold them now and opens nothing, unlike findDictionaryById. When
// records share an id, the first in list order is returned.
const DictionaryInfo* DictionarySetManager::recordWithId(uint8_t id) const {
  for (const auto& record : dictionaries_) {
    if (record->dictionaryId == id) return record.get();
  }
  return nullptr;
}

void DictionarySetManager::clearProfileOrder() {
  profileOrder_.reset();
  profileOrderCount_ = 0;
}

// The pointer stays owned by the set and is good only until the order is next replaced or cleared;
// moveInProfileOrder changes the same bytes in place. An empty order gives count 0.
EngineResult DictionarySetManager::getProfileOrder(const uint8_t** ids, int32_t* count) {
  if (ids == nullptr || count == nullptr) return report(kResultMissingObject, __LINE__);
  *ids = profileOrder_.get();
  *count = profileOrderCount_;
  return kResultSuccess;
}

EngineResult DictionarySetManager::getPreferenceOrder(uint8_t id, uint64_t* position) {
  if (position == nullptr) return report(kResultMissingObject, __LINE__);
  for (uint16_t i = 0; i < profileOrderCount_; ++i) {
    if (profileOrder_[i] == id) {
      *position = i;
      return kResultSuccess;
    }
  }
  return report(kResultNotFound, __LINE__);
}

// Merges the old order with the language list: surviving ids keep their relative places, and new
// ones follow. With the order 161, 5, 9, 5 and records 7, 5, 161, the first loop places 5 and
// drops 9, the second adds 7, and the result is 5, 7, 161.
EngineResult DictionarySetManager::sortByProfileOrder() {
  if (dictionaries_.empty()) {
    clearProfileOrder();
    return kResultSuccess;
  }
  // One slot per record is enough, since each placed id belongs to a record and is placed once.
  // The cap keeps the count within the 16-bit member.
  const size_t capacity = std::min<size_t>(dictionaries_.size(), UINT16_MAX);
  std::unique_ptr<uint8_t[]> order = newOrder(capacity);
  if (order == nullptr) return report(kResultOutOfMemory, __LINE__);
  OrderBuilder builder(order.get(), capacity);
  bool lastIdPresent = false;
  for (uint16_t i = 0; i < profileOrderCount_; ++i) {
    const uint8_t id = profileOrder_[i];
    if (!hasRecordWithId(id)) continue;
    if (id == kLastId) {
      lastIdPresent = true;
    } else {
      builder.add(id);
    }
  }
  for (const auto& record : dictionaries_) {
    if (record->dictionaryId == kLastId) {
      lastIdPresent = true;
    } else {
      builder.add(record->dictionaryId);
    }
  }
  if (lastIdPresent) builder.add(kLastId);
  // The old array is read up to this point, so it is replaced only now; a failed allocation above
  // leaves the previous order in force.
  profileOrder_ = std::move(order);
  // Records that share an id place it once; the order holds only the placed ids.
  profileOrderCount_ = static_cast<uint16_t>(builder.count());
  return kResultSuccess;
}

EngineResult DictionarySetManager::setProfileOrder(const DictionaryListRecord* records,
                                                   int32_t count) {
  if (records == nullptr) return report(kResultMissingObject, __LINE__);
  // With count at most 65534, the extra slot for the last id still fits the 16-bit count.
  if (count <= 0 || count >= UINT16_MAX) return report(kResultBadArgument, __LINE__);
  // Must be read before clearProfileOrder, which frees the array it looks at.
  const bool keptLast = profileOrderCount_ != 0 && profileOrder_[profileOrderCount_ - 1] == kLastId;
  clearProfileOrder();
  std::unique_ptr<uint8_t[]> order = newOrder(static_cast<size_t>(count) + 1);
  if (order == nullptr) return report(kResultOutOfMemory, __LINE__);
  bool hasLast = false;
  for (int32_t i = 0; i < count; ++i) {
    order[i] = records[i].dictionaryId;
    hasLast = hasLast || order[i] == kLastId;
  }
  uint16_t placed = static_cast<uint16_t>(count);
  if (keptLast && !hasLast) order[placed++] = kLastId;
  profileOrder_ = std::move(order);
  profileOrderCount_ = placed;
  // The client's ids are taken unchecked above; this call drops repeated ids and those without a
  // record, and adds the records the client left out.
  return sortByProfileOrder();
}

// Moves one id and shifts those between its old and new places by one. With 3, 5, 9, 161, moving 3
// to position 10 first limits the position to 2, then shifts 5 and 9 down, giving 5, 9, 3, 161.
// Only the order in memory changes; the profile file is not written here.
EngineResult DictionarySetManager::moveInProfileOrder(uint8_t id, uint64_t position) {
  if (id == kLastId) return kResultSuccess;
  uint64_t current = 0;
  const EngineResult found = getPreferenceOrder(id, &current);
  if (found != kResultSuccess) return found;
  if (position >= profileOrderCount_) {
    // The count is at least 1 here, because the id was just found, so the subtraction cannot wrap.
    position = profileOrderCount_ - 1;
    if (profileOrder_[position] == kLastId && position > 0) --position;
  }
  if (position == current) return kResultSuccess;
  uint8_t* ids = profileOrder_.get();
  if (position < current) {
    // The ranges overlap, which memmove allows and memcpy does not.
    std::memmove(ids + position + 1, ids + position, current - position);
  } else {
    std::memmove(ids + current, ids + current + 1, position - current);
  }
  ids[position] = id;
  return kResultSuccess;
}

// Changes the search order of the language list and leaves the profile order alone. The position
// counts in the list without the moved record: moving A to 2 in A, B, C, D gives B, C, A, D. A
// position past the end appends.
EngineResult DictionarySetManager::moveDictionary(const char* name, uint64_t position) {
  size_t index = 0;
  const EngineResult found = findIndex(dictionaries_, name, &index);
  if (found != kResultSuccess) return report(found, __LINE__);
  std::unique_ptr<DictionaryInfo> record = std::move(dictionaries_[index]);
  dictionaries_.erase(dictionaries_.begin() + static_cast<std::ptrdiff_t>(index));
  // The list had room for the record a moment ago, so neither insertion allocates.
  if (position < dictionaries_.size()) {
    dictionaries_.insert(dictionaries_.begin() + static_cast<std::ptrdiff_t>(position),
                         std::move(record));
  } else {
    dictionaries_.push_back(std::move(record));
  }
  return kResultSuccess;
}

EngineResult DictionarySetManager::exportDictionaryList(DictionaryListRecord** records,
                                                        int32_t* count) {
  if (records == nullptr || count == nullptr) return report(kResultMissingObject, __LINE__);
  *records = nullptr;
  *count = 0;
  if (profileOrderCount_ == 0) return kResultSuccess;
  const uint16_t total = profileOrderCount_;
  DictionaryListRecord* list = newDictionaryListRecords(total);
  if (list == nullptr) return report(kResultOutOfMemory, __LINE__);
  EngineResult result = kResultSuccess;
  EngineResult firstMissing = kResultSuccess;
  uint16_t exported = 0;
  for (uint16_t i = 0; i < total && result == kResultSuccess; ++i) {
    DictionaryInfo* record = nullptr;
    // Looking up may open a dictionary to learn its id; with keepOpen 0 it is closed again. The
    // record keeps its identity after closing, so the fields below can still be read.
    const EngineResult found = findDictionaryById(profileOrder_[i], &record, 0, 0);
    // A dictionary whose file cannot be opened (reported where it failed) is left out of the
    // list: the client still gets every sound one.
    if (found != kResultSuccess || record == nullptr) {
      if (firstMissing == kResultSuccess) {
        firstMissing = found != kResultSuccess ? found : report(kResultMissingObject, __LINE__);
      }
      continue;
    }
    // Advances only for found dictionaries, so the list has no gaps: if the second of three ids
    // fails, the client gets two records in profile order.
    DictionaryListRecord& out = list[exported++];
    out.name = copyText(record->name);
    out.displayName = copyText16(record->displayName);
    if (out.name == nullptr || out.displayName == nullptr) {
      result = report(kResultOutOfMemory, __LINE__);
      break;
    }
    out.dictionaryId = record->dictionaryId;
    out.dataVersion = static_cast<uint32_t>(record->dataVersion);
    out.reserved = 0;
    // Borrowed: the record still belongs to the set, whereas the two texts above are copies made
    // for the client.
    out.info = record;
    uint8_t restricted = 0;
    isLanguageRestricted(record, &restricted);
    out.enabled = restricted == 0 ? 1 : 0;
    std::memcpy(out.languageCode, record->languageCode, kDictionaryListLanguageBytes);
    out.imvLoaded = static_cast<uint32_t>(record->imvLoaded);
    out.hasTransliterationTable = record->hasTransliterationTable;
    out.extraValue1 = static_cast<uint32_t>(record->extraValue1);
    out.extraValue2 = static_cast<uint32_t>(record->extraValue2);
  }
  // Nothing sound to list: the client learns why.
  if (result == kResultSuccess && exported == 0) result = firstMissing;
  if (result != kResultSuccess) {
    // Freed by total, the number allocated, not by the number filled.
    freeStringPairArray(list, total, sizeof(DictionaryListRecord));
    return result;
  }
  *records = list;
  *count = exported;
  return kResultSuccess;
}

EngineResult DictionarySetManager::isLanguageRestricted(DictionaryInfo* record,
                                                        uint8_t* restricted) {
  if (record == nullptr || restricted == nullptr) return report(kResultMissingObject, __LINE__);
  *restricted = 0;
  return kResultSuccess;
}

// The user dictionary goes with any language, as does a dictionary whose language code is empty.
// Otherwise the first three units decide, ignoring case, so "abcde" and "ABCxy" count as the same
// language.
EngineResult DictionarySetManager::checkSameLanguage(uint8_t first, uint8_t second) {
  if (first == second || first == kDictionaryUser || second == kDictionaryUser) {
    return kResultSuccess;
  }
  const char16_t* codes[2] = {nullptr, nullptr};
  size_t found = 0;
  for (const auto& record : dictionaries_) {
    if (found == 2) break;
    if (record->dictionaryId == first || record->dictionaryId == second) {
      codes[found++] = record->languageCode;
    }
  }
  // Fewer than two matching records gives the other-language answer, returned without a report, as
  // is a mismatch below.
  if (found < 2) return kSetResultOtherLanguage;
  if (codes[0][0] == 0 || codes[1][0] == 0) return kResultSuccess;
  for (size_t i = 0; i < kLanguagePartUnits; ++i) {
    if (unicodeToLowerChar(codes[0][i]) != unicodeToLowerChar(codes[1][i])) {
      return kSetResultOtherLanguage;
    }
  }
  return kResultSuccess;
}

// Reads only the stored order and opens no dictionary.
EngineResult DictionarySetManager::listDictionaryIds(std::vector<uint8_t>* ids) {
  if (ids == nullptr) return report(kResultMissingObject, __LINE__);
  // Id 0 is a dictionary never opened, which the exported list leaves out.
  try {
    ids->clear();
    for (uint16_t i = 0; i < profileOrderCount_; ++i) {
      if (profileOrder_[i] != 0) ids->push_back(profileOrder_[i]);
    }
  } catch (const std::bad_alloc&) {
    return report(kResultOutOfMemory, __LINE__);
  }
  return kResultSuccess;
}
