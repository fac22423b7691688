// Helpers for tests of the engine core and the prediction core: creation settings, a dictionary
// manager that holds the dictionaries it is given, with chosen disabled ids and word counts, a
// CJK bridge with a chosen input type, and a hook that refuses one engine allocation.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>

#include "EngineAllocation.h"
#include "engine/core/CoreServices.h"
#include "engine/core/EngineCreateSettings.h"

namespace coretest {

// Creation settings as the framework fills them, with every field the core copies set.
inline EngineCreateSettings creationSettings() {
  EngineCreateSettings settings;
  std::memset(&settings, 0, sizeof settings);
  settings.version = 5;
  std::memcpy(settings.primaryLanguage, u"zh-TW", sizeof settings.primaryLanguage);
  settings.keyMapFolder = "/data/Lang";
  settings.folderPaths[0] = "/data/Dictionaries";
  settings.folderPaths[3] = "/data/Lang";
  settings.installKind = 8;
  settings.keyMapVariant = 2;
  settings.flatLayout = 1;
  static const char16_t extra[] = u"en-USja-JP";
  settings.extraLanguageCount = 2;
  settings.extraLanguages = extra;
  settings.vendorText = "ZOMextra";
  settings.vendorTextLength = 3;
  settings.deviceText = "smartphone";
  settings.deviceTextLength = 10;
  return settings;
}

// The real dictionary manager, filled directly: dictionaries listed without context files, ids
// disabled through the state table, and word counts kept in a word cache of the dictionary that
// is never saved (its path names no folder that exists).
class TestDictionaryManager final : public DictionaryManager {
 public:
  TestDictionaryManager() : DictionaryManager(nullptr, kDefaultCacheCapacity) {}

  void hold(DictionaryBase* dictionary) { addDictionary(dictionary); }
  void drop(uint8_t id) {
    if (DictionaryBase* dictionary = findDictionary(id)) removeDictionary(dictionary);
  }
  void disable(const std::set<uint8_t>& ids) {
    stateTable()->reset();
    for (uint8_t id : ids) stateTable()->setAndClear(id, kStateRestricted, 0);
  }
  // The count of a word of the user dictionary.
  void count(DictionaryBase* user, WordId id, uint32_t value) {
    if (findWordCache(kDictionaryUser) == nullptr) {
      ASSERT_EQ(addUserContextCache(kContextKindWords, "/nonexistent/unsaved/User_0.vqc", user),
                kResultSuccess);
    }
    ASSERT_EQ(setWordCount(id, value), kResultSuccess);
  }
};

// Counts the engine allocations made while it lives and refuses the one numbered refuse (from 1;
// 0 refuses none).
class AllocationCounter {
 public:
  explicit AllocationCounter(int refuse = 0) : refuse_(refuse) {
    setEngineAllocationHook(count, this);
  }
  ~AllocationCounter() { setEngineAllocationHook(nullptr, nullptr); }
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;

  int seen() const { return seen_; }

 private:
  static bool count(size_t, void* context) {
    auto* self = static_cast<AllocationCounter*>(context);
    return ++self->seen_ != self->refuse_;
  }

  int refuse_;
  int seen_ = 0;
};

}  // namespace coretest
