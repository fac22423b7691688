// Helpers for tests of the engine core and the prediction core: creation settings, a dictionary
// manager that holds the dictionaries it is given and a state table with chosen disabled ids, a
// CJK bridge with a chosen input type, and a hook that refuses one engine allocation.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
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

class FakeStateTable final : public DictionaryStateTable {
 public:
  bool isEnabled(uint8_t id) const override { return disabled.count(id) == 0; }
  bool isDisabled(uint8_t id) const override { return disabled.count(id) != 0; }
  std::set<uint8_t> disabled;
};

class FakeDictionaryManager final : public DictionaryManager {
 public:
  void hold(DictionaryBase* dictionary) {
    uint8_t id = 0;
    dictionary->getDictionaryId(&id);
    dictionaries[id] = dictionary;
  }

  EngineResult setCacheCapacity(uint32_t capacity) override {
    cacheCapacity = capacity;
    return kResultSuccess;
  }
  DictionaryStateTable* stateTable() override { return &states; }
  DictionaryBase* findDictionary(uint8_t id) override {
    const auto found = dictionaries.find(id);
    return found != dictionaries.end() ? found->second : nullptr;
  }
  EngineResult getWordCount(WordId id, uint32_t* count) override {
    const auto found = wordCounts.find(id);
    if (found == wordCounts.end()) return kResultNotFound;
    *count = found->second;
    return kResultSuccess;
  }
  EngineResult applyDictionaryStates() override { return kResultSuccess; }
  EngineResult setReplacementText(const char16_t*, const char16_t*) override {
    return kResultSuccess;
  }
  EngineResult setRestoreSourceFolder(const char*) override { return kResultSuccess; }
  EngineResult listUserWordCounts(UserWordCountList*, uint32_t) override { return kResultSuccess; }
  EngineResult listUserWordsByCount(UserWordCountList*, uint32_t) override {
    return kResultSuccess;
  }
  bool userDictionaryChanged() override { return userChanged; }
  uint64_t contextUpdateCount() override { return contextUpdates; }
  uint64_t wordCacheUpdateCount() override { return wordCacheUpdates; }

  FakeStateTable states;
  std::map<uint8_t, DictionaryBase*> dictionaries;
  std::map<WordId, uint32_t> wordCounts;
  uint32_t cacheCapacity = 0;
  bool userChanged = false;
  uint64_t contextUpdates = 0;
  uint64_t wordCacheUpdates = 0;
};

class FakeCjkBridge final : public CjkBridge {
 public:
  explicit FakeCjkBridge(uint32_t type) : type_(type) {}
  uint32_t inputType() override { return type_; }
  EngineResult setInputOption(uint32_t) override { return kResultSuccess; }
  EngineResult setEnglishMix(uint32_t) override { return kResultSuccess; }
  EngineResult isEnglishMixActive(uint8_t* active) override {
    *active = 1;
    return kResultSuccess;
  }
  EngineResult incrementPhraseCount(uint16_t, uint32_t) override { return kResultSuccess; }
  const uint8_t* query(uint32_t, uint8_t, int32_t) override { return nullptr; }
  EngineResult lookup(InputRecord*, uint64_t, uint32_t, uint16_t*) override {
    return kResultSuccess;
  }
  EngineResult convert(uint32_t, uint8_t, char16_t*, uint32_t, uint32_t*, uint32_t,
                       uint32_t) override {
    return kResultSuccess;
  }

 private:
  uint32_t type_;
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
