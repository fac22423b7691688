// Helpers for tests of the engine core and the prediction core: creation settings, a dictionary
// manager that holds the dictionaries it is given, with chosen disabled ids and word counts, a
// CJK bridge with a chosen input type, and a hook that refuses one engine allocation.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "EngineAllocation.h"
#include "engine/core/CoreServices.h"
#include "engine/core/EngineCreateSettings.h"
#include "input/SuggestionEntry.h"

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

// A CJK bridge without data whose input type is type: a set-up without a dictionary set makes a
// Chinese type current. Null for a type no converter can take without data (the Japanese ones).
inline std::unique_ptr<CjkBridge> bridgeOfType(uint32_t type) {
  auto bridge = std::make_unique<CjkBridge>();
  if (bridge->selectConverter(type) != kResultSuccess) return nullptr;
  if (bridge->setUp(type, NarrowString("/nonexistent"), kDictionaryChineseTaiwan) !=
          kResultSuccess ||
      bridge->inputType() != type) {
    return nullptr;
  }
  return bridge;
}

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

// A navigation word database with chosen Korean words: it keeps the frequency records it is
// given, answers the ids of its words and records every search, adding one candidate per call
// whose text names the search.
class FakeNaviWordDatabase : public NaviWordDatabase {
 public:
  EngineResult clear() override { return kResultSuccess; }
  int32_t selectedIndex() override { return selected; }
  void clearSelection() override { selected = -1; }
  void setFrequencies(const std::vector<NaviFrequencyRecord>& records) override {
    frequencies = records;
  }
  EngineResult exportFrequencies(std::vector<NaviFrequencyRecord>* records) override {
    *records = frequencies;
    return kResultSuccess;
  }
  EngineResult koreanWordId(const char16_t* jamo, int32_t* id) override {
    const auto found = words.find(jamo);
    *id = found != words.end() ? found->second : -1;
    return kResultSuccess;
  }
  EngineResult findKorean(int32_t twoBack, int32_t previous, const char16_t* jamo,
                          std::vector<SuggestionEntry*>* list) override {
    searches.push_back(u"find " + std::u16string(jamo) + u" " + ids(twoBack, previous));
    return add(list);
  }
  EngineResult predictKoreanNextWords(int32_t twoBack, int32_t previous,
                                      std::vector<SuggestionEntry*>* list) override {
    searches.push_back(u"next " + ids(twoBack, previous));
    return add(list);
  }

  int32_t selected = -1;
  std::vector<NaviFrequencyRecord> frequencies;
  std::map<std::u16string, int32_t> words;
  std::vector<std::u16string> searches;

 private:
  static std::u16string ids(int32_t twoBack, int32_t previous) {
    const std::string text = std::to_string(twoBack) + " " + std::to_string(previous);
    return std::u16string(text.begin(), text.end());
  }
  EngineResult add(std::vector<SuggestionEntry*>* list) {
    list->push_back(new SuggestionEntry(1, searches.back().c_str(), searches.back().size(), 0));
    return kResultSuccess;
  }
};

}  // namespace coretest
