// EngineCore: the tab-separated debug dumps of the dictionaries, their entries, the context
// caches and the key map (DictionaryDumps.h).
#include <new>
#include <vector>

#include "engine/core/EngineCore.h"
#include "engine/dictionary/DictionaryDumps.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/install/DictionaryInfo.h"
#include "engine/install/DictionarySetManager.h"

namespace {

// The set's dictionaries in its order, then the user dictionary when there is one. A record whose
// dictionary is not open has nothing to dump and is left out.
EngineResult dumpedDictionaries(DictionarySetManager* set, std::vector<DumpedDictionary>* out) {
  std::vector<DictionaryInfo*> records;
  const EngineResult result = set->listDictionaries(&records);
  if (result != kResultSuccess) return result;
  DictionaryInfo* user = nullptr;
  // A set without a user dictionary is no failure: the record is left out and the dump goes on
  // with the listed ones.
  if (set->getUserDictionaryInfo(&user) == kResultSuccess) records.push_back(user);
  for (DictionaryInfo* record : records) {
    if (record == nullptr || record->dictionary == nullptr) continue;
    uint64_t position = 0;
    // Preference counts from 1, so a dictionary at position 0 is dumped as 1 and one at position 3
    // as 4. The value 0 is left for a dictionary that has no place in the preference order.
    const uint64_t preference =
        set->getPreferenceOrder(record->dictionaryId, &position) == kResultSuccess ? position + 1
                                                                                   : 0;
    try {
      // The list borrows the dictionary pointer and the record keeps ownership, so the list must
      // be used while the set still holds its records.
      out->push_back({record->dictionary.get(), record->name.cStr(), preference});
    } catch (const std::bad_alloc&) {
      return kResultOutOfMemory;
    }
  }
  return kResultSuccess;
}

}  // namespace

EngineResult EngineCore::dumpDictionaries(const char* folder) {
  if (dictionarySetManager_ == nullptr) return kResultMissingObject;
  std::vector<DumpedDictionary> dictionaries;
  const EngineResult result = dumpedDictionaries(dictionarySetManager_, &dictionaries);
  return result != kResultSuccess ? result : dumpDictionarySummaries(folder, dictionaries);
}

EngineResult EngineCore::dumpDictionaryEntries(const char* folder) {
  if (dictionarySetManager_ == nullptr) return kResultMissingObject;
  std::vector<DumpedDictionary> dictionaries;
  const EngineResult result = dumpedDictionaries(dictionarySetManager_, &dictionaries);
  // The leading :: picks the free function. Without it the name would resolve to this member,
  // which takes one argument.
  return result != kResultSuccess ? result : ::dumpDictionaryEntries(folder, dictionaries);
}

EngineResult EngineCore::dumpContextCaches(const char* folder) {
  if (dictionarySetManager_ == nullptr || dictionaryManager_ == nullptr) {
    return kResultMissingObject;
  }
  std::vector<DumpedDictionary> dictionaries;
  EngineResult result = dumpedDictionaries(dictionarySetManager_, &dictionaries);
  // The first failure ends the loop and becomes the answer; stores dumped before it stay written.
  // An empty list gives success without a dump.
  for (size_t i = 0; result == kResultSuccess && i < dictionaries.size(); ++i) {
    uint8_t id = 0;
    // The context stores are looked up by dictionary id, which the list does not carry, so it is
    // asked of the dictionary itself.
    result = dictionaries[i].dictionary->getDictionaryId(&id);
    if (result == kResultSuccess) {
      result = dictionaryManager_->dumpContextStores(folder, dictionaries[i].name, id);
    }
  }
  return result;
}

EngineResult EngineCore::dumpKeyMap(const char* folder) {
  return ::dumpKeyMap(folder, keyMapIndex_);
}
