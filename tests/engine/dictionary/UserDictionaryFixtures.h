// User dictionaries for tests: a temporary data folder with the paths of the word file, its
// reading files and the special-character text file, the system context whose byte-order flag the
// file's numbers follow, word files made by the independent test writer, and fakes of the caches
// and the user's word store.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/dictionary/UserDictionary.h"
#include "support/UserReadingFileWriter.h"
#include "support/UserWordFileWriter.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"

namespace usertest {

using userwordfile::Contents;
using userwordfile::Record;

class UserFiles {
 public:
  std::string word() const { return dir_ / "User.vqu"; }
  std::string reading() const { return dir_ / "User.iv"; }
  std::string imv() const { return dir_ / "User.imv"; }
  std::string damaged() const { return dir_ / "User.vqu.damaged"; }
  std::string special() const { return dir_ / "qvrspchr.txt"; }
  const zomtest::TempDir& dir() const { return dir_; }

  std::unique_ptr<UserDictionary> open(EngineResult* result) {
    auto dictionary = std::make_unique<UserDictionary>();
    *result = dictionary->openUserFiles(word().c_str(), reading().c_str(), imv().c_str());
    return dictionary;
  }
  // Opens; the test fails when the open does not answer 1.
  std::unique_ptr<UserDictionary> open() {
    EngineResult result = 0;
    auto dictionary = open(&result);
    EXPECT_EQ(result, kResultSuccess);
    return dictionary;
  }
  void write(const Contents& contents) { writePlain(userwordfile::image(contents)); }
  void writePlain(const std::vector<uint8_t>& plain) {
    ASSERT_TRUE(userwordfile::writeFile(word(), plain));
  }
  // Writes the file, with a reading file beside it or none.
  std::unique_ptr<UserDictionary> load(const Contents& contents, bool readingFile = true) {
    write(contents);
    if (readingFile) {
      zomtest::writeFile(reading(), std::string("\x02\0\0\0\0", 5));
    } else {
      std::filesystem::remove(reading());
    }
    return open();
  }
  // Writes the word file and the reading file.
  std::unique_ptr<UserDictionary> load(const Contents& contents,
                                       const userreadingfile::Contents& readings) {
    write(contents);
    writeReadings(readings);
    return open();
  }
  void writeReadings(const userreadingfile::Contents& readings) {
    const std::vector<uint8_t> bytes = userreadingfile::image(readings);
    zomtest::writeFile(reading(), std::string(bytes.begin(), bytes.end()));
  }
  bool exists(const std::string& path) const { return std::filesystem::exists(path); }

 private:
  zomtest::ScopedSystemContext context_;
  zomtest::TempDir dir_;
};

inline std::u16string wordText(UserDictionary& dictionary, WordId id, uint8_t* flags = nullptr) {
  char16_t text[kUserWordTextUnits] = {};
  uint8_t stored = 0;
  if (dictionary.getWord(id, text, &stored) != kResultSuccess) return u"<none>";
  if (flags != nullptr) *flags = stored;
  return text;
}

inline std::vector<std::u16string> texts(const UserWordVector& words) {
  std::vector<std::u16string> out;
  for (const UserWordEntry* entry : words) out.emplace_back(entry->text);
  return out;
}

inline WordId userId(uint32_t index) { return makeWordId(index, kDictionaryUser); }

// Every field that the word file keeps, for comparing two dictionaries.
struct Snapshot {
  struct Word {
    int32_t id;
    uint8_t flags;
    uint8_t learned;
    std::u16string text;
    int16_t readingIndex;
    bool operator==(const Word&) const = default;
  };
  std::vector<Word> first;
  std::vector<Word> second;
  std::map<uint32_t, std::vector<uint8_t>> bitmaps;
  std::vector<std::pair<char16_t, std::u16string>> rows;
  uint32_t wordLimit;
  uint16_t wordLimitEnabled;
  uint32_t lastWordId;
  uint32_t lastSecondWordId;
  bool operator==(const Snapshot&) const = default;
};

inline Snapshot snapshot(const UserDictionary& dictionary) {
  Snapshot s;
  for (const auto& [set, out] : {std::pair{&dictionary.wordsById(), &s.first},
                                 std::pair{&dictionary.secondWordsById(), &s.second}}) {
    for (const UserWordEntry* e : *set) {
      out->push_back({e->id, e->flags, e->learnedFromText, e->text, e->readingIndex});
      if (const auto* bitmap = dictionary.capsBitmap(wordIdIndex(static_cast<uint32_t>(e->id)))) {
        s.bitmaps[wordIdIndex(static_cast<uint32_t>(e->id))] = *bitmap;
      }
    }
  }
  const SpecialCharacterRow* rows = nullptr;
  const uint32_t count = dictionary.specialCharacterTable(&rows);
  for (uint32_t r = 0; r < count; ++r) {
    s.rows.emplace_back(
        rows[r].base,
        std::u16string(rows[r].alternatives, rows[r].alternatives + rows[r].alternativeCount));
  }
  s.wordLimit = dictionary.wordLimit();
  s.wordLimitEnabled = dictionary.wordLimitEnabled();
  s.lastWordId = dictionary.lastWordId();
  s.lastSecondWordId = dictionary.lastSecondWordId();
  return s;
}

// The dictionary manager's cache removal: records the words and fails at a chosen one.
class FakeCaches : public WordCacheRemover {
 public:
  EngineResult removeWordFromCaches(WordId id) override {
    removed.push_back(id);
    return id == failAt ? 16 : kResultSuccess;
  }
  std::vector<WordId> removed;
  WordId failAt = 0;
};

// The user's word store of a context cache.
class FakeWordStore : public ContextWordStore {
 public:
  FakeWordStore(uint8_t id, uint16_t kind) : id_(id), kind_(kind) {}
  uint8_t dictionaryId() const override { return id_; }
  uint16_t kind() const override { return kind_; }
  uint32_t itemCount() const override { return static_cast<uint32_t>(counts.size()); }
  EngineResult wordCount(WordId id, uint32_t* count) override {
    const auto found = counts.find(id);
    if (found == counts.end()) return kResultNotFound;
    *count = found->second;
    return kResultSuccess;
  }
  EngineResult setWordCount(WordId id, uint32_t count) override {
    counts[id] = count;
    return kResultSuccess;
  }
  std::map<WordId, uint32_t> counts;

 private:
  uint8_t id_;
  uint16_t kind_;
};

}  // namespace usertest
