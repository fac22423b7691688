// Writes locale files (".abn") from a LocaleFileSpec, field by field as the engine's reader
// expects them (the layout is at the top of engine/input/LocaleFile.cpp).
//
// The writer writes exactly what it is given: it neither sorts nor checks, so that tests can
// make damaged and out-of-order files too. parseLocaleDescription (LocaleDescription.h) builds
// well-formed specs.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace localefile {

struct CharacterSpec {
  char16_t character = 0;
  uint32_t properties = 0;
  uint32_t secondValue = 0;
};

struct ConditionSpec {
  uint8_t kind = 1;
  int16_t value = 0;
  std::vector<std::u16string> texts;
  uint8_t flags = 0;  // written only when there are texts
};

struct RuleSpec {
  int16_t position = -2;  // below -1: any index
  std::vector<ConditionSpec> conditions;
  std::u16string first;
  std::u16string second;
  uint8_t advance = 0;
};

struct RuleGroupSpec {
  char16_t key = 0;
  std::vector<RuleSpec> rules;
};

struct LocaleFileSpec {
  uint32_t version = 6;
  uint32_t headerValue = 0;
  std::vector<CharacterSpec> characters;
  std::vector<std::u16string> strings;
  std::u16string language;  // written with its own length (the reader wants 3)
  std::u16string region;    // the reader wants 2
  // Version 3 and later: end the file right after the codes.
  bool endAfterCodes = false;
  std::vector<std::pair<std::u16string, std::u16string>> textPairs;
  std::vector<RuleGroupSpec> groups;
  std::vector<std::pair<uint32_t, uint32_t>> codePairs;
};

std::vector<uint8_t> writeLocaleFile(const LocaleFileSpec& spec);

}  // namespace localefile
