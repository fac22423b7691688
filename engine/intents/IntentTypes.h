// Records and ids shared by the intents model and its tables.
//
// Word ids: a word of the reference dictionary (id byte 96) is named by its WordId; any other
// word of the rules by kModelWordIdBase OR'ed with its key id in the model's word index. While
// the rules compile, such a word is known by its 1-based registration number instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "EngineResult.h"

class QvrReader;
class QvrWriter;

inline constexpr uint8_t kReferenceDictionaryId = 96;
inline constexpr uint32_t kModelWordIdBase = 0xFFC00000;

struct CategoryEntry {
  std::u16string name;
  uint32_t code = 0;

  // The record that follows a category's id in the compiled model: u32 code, text name.
  EngineResult write(QvrWriter& out) const;
  EngineResult read(QvrReader& in);
};

struct TypeEntry {
  std::u16string name;
  uint8_t code = 0;

  // The record that follows a type's id in the compiled model: u8 code, text name.
  EngineResult write(QvrWriter& out) const;
  EngineResult read(QvrReader& in);
};

struct AttributeRange {
  std::u16string name;
  uint8_t minimum = 0;
  uint8_t maximum = 0;
};

struct IntentEntity {
  std::u16string name;
  std::u16string value;
};

struct CategoryWeight {
  uint32_t category = 0;
  uint8_t weight = 0;
};

using WordIdSequence = std::vector<uint32_t>;

// Word-id sequences ordered as vectors of signed 32-bit numbers, a shorter prefix first: the
// order in which the compiled tables receive their keys.
struct SignedSequenceLess {
  bool operator()(const WordIdSequence& a, const WordIdSequence& b) const {
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < common; ++i) {
      const auto x = static_cast<int32_t>(a[i]);
      const auto y = static_cast<int32_t>(b[i]);
      if (x != y) return x < y;
    }
    return a.size() < b.size();
  }
};

using RuleIdMap = std::map<WordIdSequence, std::vector<uint16_t>, SignedSequenceLess>;
using CategoryPhraseMap = std::map<WordIdSequence, std::vector<CategoryWeight>, SignedSequenceLess>;
