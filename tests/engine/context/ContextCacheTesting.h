// Fixtures of the context cache tests: a fake dictionary manager as the caches' owner, a small
// user dictionary, compressed dictionaries made by the project's writer, and a registry that is
// reset around every test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/context/ContextCache.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/DictionaryBase.h"
#include "engine/dictionary/DictionaryFixtures.h"
#include "engine/dictionary/UserDictionary.h"
#include "support/ContextFileImages.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"

namespace contexttest {

constexpr WordId user(uint32_t index) { return makeWordId(index, 255); }

// Every dictionary is enabled unless disabled here; order keys are looked up in a table.
class FakeOwner : public ContextCacheOwner {
 public:
  bool isDictionaryEnabled(uint8_t id) const override { return disabled.count(id) == 0; }
  int32_t wordOrderKey(WordId id) override {
    const auto found = orderKeys.find(id);
    return found == orderKeys.end() ? 0 : found->second;
  }

  std::set<uint8_t> disabled;
  std::map<WordId, int32_t> orderKeys;
};

// The words of a compressed test dictionary (id 2): "!" and "#", which are not meaningful
// words, the 26 letters and two-letter words, 300 in all, sorted: word i has entry index i + 1.
inline std::vector<std::u16string> dictionaryWords() {
  std::vector<std::u16string> words = {u"!", u"#"};
  for (char16_t c = u'a'; c <= u'z'; ++c) words.push_back(std::u16string(1, c));
  for (char16_t c = u'a'; c <= u'z' && words.size() < 300; ++c) {
    for (char16_t d = u'a'; d <= u'z' && words.size() < 300; ++d) {
      words.push_back(std::u16string{c, d});
    }
  }
  std::sort(words.begin(), words.end());
  return words;
}

inline uint32_t entryIndexOf(const std::u16string& word) {
  const std::vector<std::u16string> words = dictionaryWords();
  return static_cast<uint32_t>(std::find(words.begin(), words.end(), word) - words.begin()) + 1;
}

constexpr uint8_t kTestDictionaryId = 2;
constexpr WordId entry(uint32_t index) { return makeWordId(index, kTestDictionaryId); }

// Opens the test dictionary written into the folder.
inline std::unique_ptr<CompressedDictionary> openTestDictionary(const zomtest::TempDir& dir) {
  dictionarytest::Source source;
  source.header = dictionarytest::header(kTestDictionaryId);
  for (const std::u16string& word : dictionaryWords()) source.words.push_back({word, 0});
  const dictionarytest::Image image = dictionarytest::buildImage(source);
  std::string error;
  const std::string path = dir / "test.vqd";
  EXPECT_TRUE(dictionaryfile::writeDictionaryFile(path, image.bytes, 0, &error)) << error;
  auto dictionary = std::make_unique<CompressedDictionary>(kMaxCacheSlots);
  EXPECT_EQ(dictionary->open(path.c_str()), kResultSuccess);
  return dictionary;
}

// A word file of the test dictionary, record r with count counts[r] (0 beyond them).
inline WordFile dictionaryFile(const std::vector<uint32_t>& counts, uint32_t records = 300) {
  WordFile file;
  file.dictionaryId = kTestDictionaryId;
  for (uint32_t r = 0; r < records; ++r) {
    file.records.push_back({0, r < counts.size() ? counts[r] : 0, 0, 0});
  }
  return file;
}

struct CacheDeleter {
  void operator()(ContextCache* cache) const { delete cache; }
};
using CachePtr = std::unique_ptr<ContextCache, CacheDeleter>;

class ContextCacheTest : public ::testing::Test {
 protected:
  ContextCacheTest() {
    ContextCacheRegistry::instance().reset();
    EXPECT_EQ(userWords_.openUserFiles((dir_ / "User.vqu").c_str(), (dir_ / "User.iv").c_str(),
                                       (dir_ / "User.imv").c_str()),
              kResultSuccess);
  }
  ~ContextCacheTest() override { ContextCacheRegistry::instance().reset(); }

  // A word of the user dictionary; its WordId.
  WordId addUserWord(const std::u16string& text) {
    WordId id = 0;
    EXPECT_EQ(userWords_.addWord(text.data(), text.size(), &id, 1, 0), kResultSuccess);
    return id;
  }

  CachePtr userCache(uint16_t kind = kContextKindWords) {
    return CachePtr(ContextCache::create(&owner_, 255, 3, kind));
  }
  // A cache loaded from a file of the project's test writer.
  CachePtr loadedCache(const std::string& path, DictionaryBase* dictionary,
                       EngineResult expected = kResultSuccess) {
    CachePtr cache(ContextCache::create(&owner_, 0, 0, 0));
    uint16_t kind = 0;
    EXPECT_EQ(cache->load(path.c_str(), path.c_str(), dictionary, &kind), expected) << path;
    return cache;
  }
  std::string path(const std::string& name) const { return dir_ / name; }

  zomtest::ScopedSystemContext context_;
  zomtest::TempDir dir_;
  FakeOwner owner_;
  UserDictionary userWords_;
};

// The counts of every position, in order.
inline std::vector<uint32_t> countsOf(const ContextCache& cache) {
  std::vector<uint32_t> counts;
  for (uint32_t p = 1; p <= cache.numberOfWords(); ++p) {
    uint32_t count = 0;
    cache.countAtPosition(p, &count);
    counts.push_back(count);
  }
  return counts;
}

// The entries of a best list sorted best first, as (WordId, score) pairs.
inline std::vector<std::pair<WordId, uint32_t>> entriesOf(BestNList list) {
  std::vector<std::pair<WordId, uint32_t>> entries;
  for (uint16_t i = 0; i < list.count; ++i) {
    entries.emplace_back(list.entries[i].id, list.entries[i].score);
  }
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  return entries;
}

// An owned best list of a capacity.
struct OwnedBestList {
  explicit OwnedBestList(uint16_t capacity) { list.init(capacity); }
  ~OwnedBestList() { list.release(); }
  OwnedBestList(const OwnedBestList&) = delete;
  OwnedBestList& operator=(const OwnedBestList&) = delete;
  BestNList list;
};

}  // namespace contexttest
