// Fixtures of the word prefix index tests: a CJK bridge that hands out a fixed list of readings,
// prefix entries written as readable rows, and a small encoder of ".itn" images for files that
// the index's own writer would never make.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dictionary/DictionaryWriter.h"
#include "engine/dictionary/CjkBridgeInterface.h"
#include "engine/dictionary/WordPrefixIndex.h"

namespace prefixtest {

using Bytes = std::vector<uint8_t>;

// Hands out copies of its readings, in the order given; counts what it was asked.
class FakeCjkBridge : public CjkBridgeInterface {
 public:
  explicit FakeCjkBridge(std::vector<std::u16string> readings, EngineResult answer = 1)
      : readings_(std::move(readings)), answer_(answer) {}

  EngineResult collectAllWords(CjkWordList* list, uint32_t inputType) override {
    askedInputType_ = inputType;
    if (answer_ != 1) return answer_;
    list->count = readings_.size();
    list->words = new char16_t*[readings_.size()];
    for (size_t i = 0; i < readings_.size(); ++i) {
      list->words[i] = new char16_t[readings_[i].size() + 1];
      readings_[i].copy(list->words[i], readings_[i].size());
      list->words[i][readings_[i].size()] = 0;
    }
    ++outstandingLists_;
    return 1;
  }
  void releaseWordList(CjkWordList* list) override {
    for (uint64_t i = 0; i < list->count; ++i) delete[] list->words[i];
    delete[] list->words;
    *list = {};
    --outstandingLists_;
  }
  uint32_t inputType() const override { return 4; }
  EngineResult predictPhrases(const char16_t*, uint64_t, std::vector<PhraseKeyRecord>*,
                              uint32_t) override {
    return kResultNotFound;
  }
  EngineResult findPhraseId(const char16_t*, uint32_t*, uint32_t*, int32_t*, uint32_t) override {
    return kResultNotFound;
  }

  int outstandingLists() const { return outstandingLists_; }
  uint32_t askedInputType() const { return askedInputType_; }

 private:
  std::vector<std::u16string> readings_;
  EngineResult answer_;
  int outstandingLists_ = 0;
  uint32_t askedInputType_ = 0;
};

// A prefix entry as a test states it.
struct Row {
  std::u16string units;
  uint32_t first;
  uint32_t last;
  bool exact;
  bool firstChild;
  uint8_t children;

  bool operator==(const Row&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Row& row) {
  out << "{";
  for (char16_t unit : row.units) out << static_cast<char>(unit < 0x80 ? unit : '?');
  return out << " " << row.first << ".." << row.last << (row.exact ? " exact" : "")
             << (row.firstChild ? " first-child" : "") << " children " << int{row.children} << "}";
}

// The table of prefixes of the length as rows; first and last keep only their entry index
// (bits 0 to 23) when `indexOnly` is set.
inline std::vector<Row> rows(const WordPrefixIndex& index, uint32_t length, bool indexOnly) {
  std::vector<Row> out;
  for (const PrefixEntry& entry : index.table(length)) {
    out.push_back({std::u16string(entry.units, length),
                   indexOnly ? wordIdIndex(entry.first) : entry.first,
                   indexOnly ? wordIdIndex(entry.last) : entry.last, entry.exactWord(),
                   entry.firstChildAfterWord(), entry.childWords()});
  }
  return out;
}

// The bytes of an ".itn" file before scrambling, field by field.
class ItnImage {
 public:
  ItnImage& u8(uint32_t value) {
    bytes_.push_back(static_cast<uint8_t>(value));
    return *this;
  }
  ItnImage& u16(uint32_t value) { return u8(value >> 8).u8(value); }
  ItnImage& u32(uint32_t value) { return u16(value >> 16).u16(value); }
  ItnImage& header(uint8_t id, uint32_t version, uint32_t rowCount) {
    return u8(id).u32(version).u32(rowCount);
  }
  ItnImage& record(const std::u16string& units, uint32_t first, uint32_t last, uint8_t exact = 1,
                   uint8_t children = 0, uint8_t firstChild = 0) {
    u8(static_cast<uint32_t>(units.size()));
    for (char16_t unit : units) u16(unit);
    return u32(first).u32(last).u8(exact).u8(children).u8(firstChild);
  }
  ItnImage& end() { return u8(0); }
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

// Writes the plain bytes scrambled with scheme 0, as the index reads its files.
inline void writeItn(const std::string& path, const Bytes& plain) {
  std::string error;
  ASSERT_TRUE(dictionaryfile::writeDictionaryFile(path, plain, 0, &error)) << error;
}

}  // namespace prefixtest
