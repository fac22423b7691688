// Writes locale files (".abn") from a LocaleFileModel, field by field as the engine's reader
// expects them (the layout is at the top of engine/input/LocaleFile.cpp).
//
// The writer writes exactly what it is given: it neither sorts nor checks, so that tests can
// make damaged and out-of-order files too. parseLocaleDescription (LocaleDescription.h) builds
// well-formed models.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace localefile {

struct CharacterModel {
  char16_t character = 0;
  uint32_t properties = 0;
  uint32_t secondValue = 0;
};

struct ConditionModel {
  uint8_t kind = 1;
  int16_t value = 0;
  std::vector<std::u16string> texts;
  uint8_t flags = 0;  // written only when there are texts
};

struct RuleModel {
  int16_t position = -2;  // below -1: any index
  std::vector<ConditionModel> conditions;
  std::u16string first;
  std::u16string second;
  uint8_t advance = 0;
};

struct RuleGroupModel {
  char16_t key = 0;
  std::vector<RuleModel> rules;
};

struct LocaleFileModel {
  uint32_t version = 6;
  uint32_t headerValue = 0;
  std::vector<CharacterModel> characters;
  std::vector<std::u16string> strings;
  std::u16string language;  // written with its own length (the reader wants 3)
  std::u16string region;    // the reader wants 2
  // Version 3 and later: end the file right after the codes.
  bool endAfterCodes = false;
  std::vector<std::pair<std::u16string, std::u16string>> textPairs;
  std::vector<RuleGroupModel> groups;
  std::vector<std::pair<uint32_t, uint32_t>> codePairs;
};

std::vector<uint8_t> writeLocaleFile(const LocaleFileModel& model);

}  // namespace localefile
