// Table-backed stand-ins for what the typing-error tolerance asks of a dictionary and of the
// dictionary manager (engine/keyboard/CorrectionDictionary.h), for tests, benchmarks and tools.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "CorrectionDictionary.h"

namespace correctiontest {

// A dictionary of words numbered from WordId (slot, 1) in the order given, with a character
// mapping, special-character counts and elision characters.
class FakeDictionary : public CorrectionDictionary {
 public:
  explicit FakeDictionary(uint8_t id = 2, std::vector<std::u16string> words = {})
      : id_(id), words_(std::move(words)) {}

  // Each alternative maps to base; base gets as many alternatives as listed.
  void addAlternatives(char16_t base, const std::u16string& alternatives) {
    for (char16_t a : alternatives) baseOf_[a] = base;
    // Sets the count rather than adding to it, so one call must list every alternative of a base:
    // a second call for the same base would count its own list only.
    alternativeCount_[base] = static_cast<uint16_t>(alternatives.size());
  }
  void setElisions(std::u16string elisions) { elisions_ = std::move(elisions); }
  void setPhraseLookup(CjkPhraseLookup* lookup) { phrases_ = lookup; }
  // Positions count from 0 and word indexes from 1, so position 0 gets index 1. getWord and
  // wordLength take the 1 off again and refuse index 0.
  WordId idOf(size_t position) const {
    return makeWordId(static_cast<uint32_t>(position + 1), id_);
  }
  const std::vector<std::u16string>& words() const { return words_; }

  EngineResult getDictionaryId(uint8_t* out) override {
    if (out == nullptr) return kResultBadArgument;
    *out = id_;
    return kResultSuccess;
  }
  EngineResult mapCharacter(char16_t character, char16_t* out) override {
    const auto found = baseOf_.find(character);
    *out = found != baseOf_.end() ? found->second : character;
    return kResultSuccess;
  }
  // Only the count carries information; the row is 0 for every character. A character without
  // listed alternatives gives 0.
  uint16_t findSpecialCharacter(char16_t character, uint16_t* row) override {
    const auto found = alternativeCount_.find(character);
    if (row != nullptr) *row = 0;
    return found != alternativeCount_.end() ? found->second : 0;
  }
  uint8_t isElisionCharacter(char16_t character) const override {
    return elisions_.find(character) != std::u16string::npos ? 1 : 0;
  }
  // An id of another slot gives 2, an index of 0 or past the list kResultNotFound. Both leave the
  // buffer untouched and are not counted in wordReads.
  EngineResult getWord(WordId id, char16_t text[255], uint8_t* attribute) override {
    if (!wordIdInSlot(id, id_)) return 2;
    const uint32_t index = wordIdIndex(id);
    if (index == 0 || index > words_.size()) return kResultNotFound;
    const std::u16string& word = words_[index - 1];
    // copy writes no terminator, so at most 254 units are taken and the zero follows them: a
    // 300-unit word is cut to 254 units with the zero at text[254].
    word.copy(text, 254);
    text[std::min<size_t>(word.size(), 254)] = 0;
    if (attribute != nullptr) *attribute = 0;
    ++wordReads;
    return kResultSuccess;
  }
  // Gives the full length, even of a word that getWord cuts, and 0 for an id it does not know.
  uint32_t wordLength(WordId id) override {
    const uint32_t index = wordIdIndex(id);
    if (!wordIdInSlot(id, id_) || index == 0 || index > words_.size()) return 0;
    return static_cast<uint32_t>(words_[index - 1].size());
  }
  // Compares whole words exactly, without the character mapping; of duplicates the first in the
  // list wins.
  EngineResult findWord(const char16_t* text, WordId* out) override {
    for (size_t i = 0; i < words_.size(); ++i) {
      if (words_[i] == text) {
        *out = idOf(i);
        return kResultSuccess;
      }
    }
    return kResultNotFound;
  }
  EngineResult getEntryRange(uint32_t* first, uint32_t* count) const override {
    *first = makeWordId(1, id_);
    *count = static_cast<uint32_t>(words_.size());
    return kResultSuccess;
  }
  CjkPhraseLookup* phraseLookup() const override { return phrases_; }

  // Counts successful getWord calls only, so a test can measure how many words a search reads.
  uint64_t wordReads = 0;

 private:
  uint8_t id_;
  std::vector<std::u16string> words_;
  std::map<char16_t, char16_t> baseOf_;
  std::map<char16_t, uint16_t> alternativeCount_;
  std::u16string elisions_;
  // Borrowed and not deleted here; the caller must keep it alive while the dictionary is in use.
  CjkPhraseLookup* phrases_ = nullptr;
};

// Usage counts from a table: 3 for a word it does not list.
class WordCountTable : public WordCountSource {
 public:
  void set(WordId id, uint32_t count) { counts_[id] = count; }
  // An unlisted word leaves *count as it was, so the result must be checked before the count is
  // used.
  EngineResult getWordCount(WordId id, uint32_t* count) override {
    const auto found = counts_.find(id);
    if (found == counts_.end()) return kResultNotFound;
    *count = found->second;
    return kResultSuccess;
  }

 private:
  std::unordered_map<WordId, uint32_t> counts_;
};

}  // namespace correctiontest
