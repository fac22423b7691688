// The locale file reader. The files are made off-line (tools/locale/LocaleFileWriter.cpp); the
// engine only reads them. Layout, all numbers big-endian, sections back to back:
//
//   "LOCL"  u32 version (0-6)  u32 header value
//   u32 N, N x {u16 character, u32 property bits, u32 second value}   ascending by character
//   u32 M, M x text                                                   ascending ignoring case
//   version >= 2: u32 3, 3 x u16 language letters; u32 2, 2 x u16 region letters
//   version >= 3 (the file may end before P):
//     u32 P, P x (text, text)
//     u16 G, G x group {u16 key, u16 R, R x rule}
//       rule: i16 position, u8 C, C x condition, text first output, text second output,
//             u8 advance
//       condition: u8 kind, i16 value, u8 T, T x text, then u8 flags only when T > 0
//   version >= 5: u32 Q, Q x {u32 first, u32 second}
//
// A text is a u32 unit count L and L big-endian UTF-16 units, no terminator.
//
// Every count is checked against the bytes that are left before anything is allocated for it,
// so a damaged count fails with 11 instead of asking for gigabytes. Texts held with a u16 length
// (pairs, outputs, condition texts) longer than 0xFFFF units, and empty condition texts, which
// the format excludes, are malformed (23). The record is filled in place with every array
// zeroed before its elements are read, so that freeing a half-read record is always sound.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ZOMPal.h"
#include "input/LocaleRecord.h"
#include "input/LocaleTables.h"

namespace {

constexpr uint8_t kMagic[4] = {'L', 'O', 'C', 'L'};
constexpr uint32_t kLanguageLetters = 3;
constexpr uint32_t kRegionLetters = 2;
// Smallest encodings, for checking counts against what is left.
constexpr uint64_t kCharacterEntryBytes = 10;
constexpr uint64_t kTextBytes = 4;
constexpr uint64_t kGroupBytes = 4;
constexpr uint64_t kRuleBytes = 2 + 1 + kTextBytes + kTextBytes + 1;
constexpr uint64_t kConditionBytes = 4;
constexpr uint64_t kCodePairBytes = 8;
constexpr uint32_t kShortTextLimit = 0xFFFF;

// Reads big-endian fields from a byte image, never past its end.
class Cursor {
 public:
  Cursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  uint64_t remaining() const { return size_ - position_; }

  EngineResult bytes(void* out, uint64_t count) {
    if (count > remaining()) return kResultBadData;
    if (count != 0) std::memcpy(out, data_ + position_, count);
    position_ += count;
    return kResultSuccess;
  }
  EngineResult u8(uint8_t* value) { return bytes(value, 1); }
  EngineResult u16(uint16_t* value) {
    uint8_t b[2];
    const EngineResult result = bytes(b, sizeof b);
    if (result == kResultSuccess) *value = static_cast<uint16_t>(b[0] << 8 | b[1]);
    return result;
  }
  EngineResult i16(int16_t* value) {
    uint16_t raw = 0;
    const EngineResult result = u16(&raw);
    if (result == kResultSuccess) *value = static_cast<int16_t>(raw);
    return result;
  }
  EngineResult u32(uint32_t* value) {
    uint8_t b[4];
    const EngineResult result = bytes(b, sizeof b);
    if (result == kResultSuccess) {
      *value = static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 |
               static_cast<uint32_t>(b[2]) << 8 | b[3];
    }
    return result;
  }
  // 11 unless count items of at least itemBytes each can still follow.
  EngineResult fits(uint64_t count, uint64_t itemBytes) const {
    return count <= remaining() / itemBytes ? kResultSuccess : kResultBadData;
  }

  // A text as a new NUL-terminated buffer (also for length 0). limit bounds the unit count.
  EngineResult text(char16_t** out, uint32_t* length, uint32_t limit) {
    uint32_t units = 0;
    EngineResult result = u32(&units);
    if (result != kResultSuccess) return result;
    if (units > remaining() / 2) return kResultBadData;
    if (units > limit) return kResultBadFileHeader;
    auto* buffer = static_cast<char16_t*>(std::malloc((uint64_t{units} + 1) * sizeof(char16_t)));
    if (buffer == nullptr) return kResultOutOfMemory;
    for (uint32_t i = 0; i < units; ++i) {
      const uint8_t* unit = data_ + position_ + 2 * uint64_t{i};
      buffer[i] = static_cast<char16_t>(unit[0] << 8 | unit[1]);
    }
    buffer[units] = 0;
    position_ += 2 * uint64_t{units};
    *out = buffer;
    *length = units;
    return kResultSuccess;
  }

  EngineResult shortText(LocaleText* out) {
    uint32_t length = 0;
    const EngineResult result = text(&out->text, &length, kShortTextLimit);
    out->length = static_cast<uint16_t>(length);
    return result;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  uint64_t position_ = 0;
};

// Zeroed room for count items, so that a partly read array frees cleanly; null for count 0.
template <typename Item>
EngineResult zeroedArray(Item** items, uint64_t count) {
  *items = nullptr;
  if (count == 0) return kResultSuccess;
  *items = static_cast<Item*>(std::calloc(count, sizeof(Item)));
  return *items != nullptr ? kResultSuccess : kResultOutOfMemory;
}

#define LOCALE_TRY(expression)                   \
  do {                                           \
    const EngineResult tried_ = (expression);    \
    if (tried_ != kResultSuccess) return tried_; \
  } while (0)

EngineResult readHeader(Cursor& in, LocaleRecord* record) {
  uint8_t magic[4];
  LOCALE_TRY(in.bytes(magic, sizeof magic));
  if (std::memcmp(magic, kMagic, sizeof magic) != 0) return kResultBadMagic;
  uint32_t version = 0;
  LOCALE_TRY(in.u32(&version));
  if (version > kLocaleCurrentVersion) return kResultBadMagic;
  uint32_t headerValue = 0;
  LOCALE_TRY(in.u32(&headerValue));
  record->version = version;
  record->headerValue = headerValue;
  return kResultSuccess;
}

// A u32 count and that many items, each read into the next slot of the table by readItem.
template <typename Table, typename ReadItem>
EngineResult readTable(Cursor& in, Table* table, uint64_t itemBytes, ReadItem readItem) {
  uint32_t count = 0;
  LOCALE_TRY(in.u32(&count));
  LOCALE_TRY(in.fits(count, itemBytes));
  if (count != 0 && !localeReserve(table->items, table->capacity, count)) {
    return kResultOutOfMemory;
  }
  for (uint32_t i = 0; i < count; ++i) {
    auto& item = table->items[table->count];
    item = {};
    LOCALE_TRY(readItem(in, item));
    item.recordCount = 1;
    ++table->count;
  }
  return kResultSuccess;
}

EngineResult readCharacter(Cursor& in, LocaleCharacterEntry& entry) {
  uint16_t character = 0;
  LOCALE_TRY(in.u16(&character));
  LOCALE_TRY(in.u32(&entry.properties));
  LOCALE_TRY(in.u32(&entry.secondValue));
  entry.character = character;
  return kResultSuccess;
}

EngineResult readString(Cursor& in, LocaleStringItem& item) {
  return in.text(&item.text, &item.length, UINT32_MAX);
}

// Length, then that many letters; the length must be exactly letters.
EngineResult readCode(Cursor& in, uint32_t letters, uint32_t* packed) {
  uint32_t length = 0;
  LOCALE_TRY(in.u32(&length));
  if (length != letters) return kResultBadFileHeader;
  char16_t text[4] = {};
  for (uint32_t i = 0; i < letters; ++i) {
    uint16_t unit = 0;
    LOCALE_TRY(in.u16(&unit));
    text[i] = unit;
  }
  return localePackLetters(text, letters, packed);
}

EngineResult readTextPairs(Cursor& in, uint32_t count, LocaleTextPairs* pairs) {
  LOCALE_TRY(in.fits(count, 2 * kTextBytes));
  LOCALE_TRY(zeroedArray(&pairs->pairs, count));
  pairs->count = count;
  for (uint32_t i = 0; i < count; ++i) {
    LocaleTextPair& pair = pairs->pairs[i];
    uint32_t length = 0;
    LOCALE_TRY(in.text(&pair.first, &length, kShortTextLimit));
    pair.firstLength = static_cast<uint16_t>(length);
    LOCALE_TRY(in.text(&pair.second, &length, kShortTextLimit));
    pair.secondLength = static_cast<uint16_t>(length);
  }
  return kResultSuccess;
}

EngineResult readCondition(Cursor& in, LocaleRuleCondition* condition) {
  uint8_t kind = 0;
  LOCALE_TRY(in.u8(&kind));
  condition->kind = kind;
  LOCALE_TRY(in.i16(&condition->value));
  uint8_t textCount = 0;
  LOCALE_TRY(in.u8(&textCount));
  LOCALE_TRY(in.fits(textCount, kTextBytes));
  LOCALE_TRY(zeroedArray(&condition->texts, textCount));
  condition->textCount = textCount;
  for (uint8_t i = 0; i < textCount; ++i) {
    LOCALE_TRY(in.shortText(&condition->texts[i]));
    if (condition->texts[i].length == 0) return kResultBadFileHeader;
  }
  if (textCount > 0) LOCALE_TRY(in.u8(&condition->flags));
  return kResultSuccess;
}

// An empty output text is held as absent.
EngineResult readOutput(Cursor& in, LocaleText* output) {
  LOCALE_TRY(in.shortText(output));
  if (output->length == 0) {
    std::free(output->text);
    output->text = nullptr;
  }
  return kResultSuccess;
}

EngineResult readRule(Cursor& in, LocaleRule* rule) {
  LOCALE_TRY(in.i16(&rule->position));
  uint8_t conditionCount = 0;
  LOCALE_TRY(in.u8(&conditionCount));
  LOCALE_TRY(in.fits(conditionCount, kConditionBytes));
  LOCALE_TRY(zeroedArray(&rule->conditions, conditionCount));
  rule->conditionCount = conditionCount;
  for (uint8_t i = 0; i < conditionCount; ++i) LOCALE_TRY(readCondition(in, &rule->conditions[i]));
  LOCALE_TRY(readOutput(in, &rule->firstOutput));
  LOCALE_TRY(readOutput(in, &rule->secondOutput));
  return in.u8(&rule->advance);
}

EngineResult readRuleGroups(Cursor& in, LocaleRuleGroups* groups) {
  uint16_t count = 0;
  LOCALE_TRY(in.u16(&count));
  LOCALE_TRY(in.fits(count, kGroupBytes));
  LOCALE_TRY(zeroedArray(&groups->groups, count));
  groups->count = count;
  for (uint16_t i = 0; i < count; ++i) {
    LocaleRuleGroup& group = groups->groups[i];
    LOCALE_TRY(in.u16(&group.key));
    uint16_t ruleCount = 0;
    LOCALE_TRY(in.u16(&ruleCount));
    LOCALE_TRY(in.fits(ruleCount, kRuleBytes));
    LOCALE_TRY(zeroedArray(&group.rules, ruleCount));
    group.ruleCount = ruleCount;
    for (uint16_t r = 0; r < ruleCount; ++r) LOCALE_TRY(readRule(in, &group.rules[r]));
  }
  if (count > 1) {
    std::sort(groups->groups, groups->groups + count,
              [](const LocaleRuleGroup& a, const LocaleRuleGroup& b) { return a.key < b.key; });
  }
  return kResultSuccess;
}

EngineResult readCodePairs(Cursor& in, LocaleCodePairs* pairs) {
  uint32_t count = 0;
  LOCALE_TRY(in.u32(&count));
  LOCALE_TRY(in.fits(count, kCodePairBytes));
  LOCALE_TRY(zeroedArray(&pairs->pairs, count));
  pairs->count = count;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t first = 0;
    uint32_t second = 0;
    LOCALE_TRY(in.u32(&first));
    LOCALE_TRY(in.u32(&second));
    pairs->pairs[i] = {static_cast<uint16_t>(first), static_cast<uint16_t>(second)};
  }
  return kResultSuccess;
}

EngineResult readRecord(Cursor& in, LocaleRecord* record) {
  LOCALE_TRY(readHeader(in, record));
  LOCALE_TRY(readTable(in, &record->characterTable, kCharacterEntryBytes, readCharacter));
  LOCALE_TRY(readTable(in, &record->stringTable, kTextBytes, readString));
  if (record->version > 1) {
    LOCALE_TRY(readCode(in, kLanguageLetters, &record->language));
    LOCALE_TRY(readCode(in, kRegionLetters, &record->region));
  }
  record->ruleGroups.count = 0;
  if (record->version > 2) {
    // A file of version 3 or later may end right after its codes; a partial count is damage.
    if (in.remaining() == 0) return kResultSuccess;
    uint32_t pairCount = 0;
    LOCALE_TRY(in.u32(&pairCount));
    LOCALE_TRY(readTextPairs(in, pairCount, &record->textPairs));
    LOCALE_TRY(readRuleGroups(in, &record->ruleGroups));
  }
  if (record->version > 4) LOCALE_TRY(readCodePairs(in, &record->codePairs));
  return kResultSuccess;
}

}  // namespace

EngineResult localeRecordLoadImage(LocaleRecord* record, const uint8_t* data, size_t size) {
  const EngineResult emptied = localeRecordFree(record);
  if (emptied != kResultSuccess) return emptied;
  if (data == nullptr && size != 0) return kResultBadArgument;
  static const uint8_t kNothing[1] = {0};
  Cursor in(data != nullptr ? data : kNothing, data != nullptr ? size : 0);
  const EngineResult result = readRecord(in, record);
  if (result != kResultSuccess) localeRecordFree(record);
  return result;
}

EngineResult localeRecordLoad(LocaleRecord* record, const char* path) {
  const EngineResult emptied = localeRecordFree(record);
  if (emptied != kResultSuccess) return emptied;
  ZOMPalContext context;
  ZOMPal_InitContext(&context);
  ZOMPalFile* file = ZOMPal_OpenFileForRead(&context, path);
  if (file == nullptr) return kResultFileOpenFailed;
  uint32_t size = 0;
  const uint8_t* image = nullptr;
  EngineResult result = ZOMPal_GetFileSize(&context, file, &size);
  // An empty file has no image and ends before its magic.
  if (result == kResultSuccess && size != 0) {
    result = ZOMPal_GetDataAt(&context, file, 0, size, &image);
  }
  if (result == kResultSuccess) result = localeRecordLoadImage(record, image, image ? size : 0);
  ZOMPal_CloseFileNoCommit(&context, file);
  ZOMPal_ReleaseContext(&context);
  return result;
}

EngineResult localeFreeRuleGroups(LocaleRuleGroups* groups) {
  if (groups == nullptr) return kResultBadArgument;
  for (uint16_t g = 0; groups->groups != nullptr && g < groups->count; ++g) {
    LocaleRuleGroup& group = groups->groups[g];
    for (uint16_t r = 0; group.rules != nullptr && r < group.ruleCount; ++r) {
      LocaleRule& rule = group.rules[r];
      for (uint8_t c = 0; rule.conditions != nullptr && c < rule.conditionCount; ++c) {
        LocaleRuleCondition& condition = rule.conditions[c];
        for (uint8_t t = 0; condition.texts != nullptr && t < condition.textCount; ++t) {
          std::free(condition.texts[t].text);
        }
        std::free(condition.texts);
      }
      std::free(rule.conditions);
      std::free(rule.firstOutput.text);
      std::free(rule.secondOutput.text);
    }
    std::free(group.rules);
  }
  std::free(groups->groups);
  groups->groups = nullptr;
  groups->count = 0;
  return kResultSuccess;
}

EngineResult localeFreeTextPairs(LocaleTextPairs* pairs) {
  if (pairs == nullptr) return kResultBadArgument;
  for (uint64_t i = 0; pairs->pairs != nullptr && i < pairs->count; ++i) {
    std::free(pairs->pairs[i].first);
    std::free(pairs->pairs[i].second);
  }
  std::free(pairs->pairs);
  pairs->pairs = nullptr;
  pairs->count = 0;
  return kResultSuccess;
}

EngineResult localeFreeCodePairs(LocaleCodePairs* pairs) {
  if (pairs == nullptr) return kResultBadArgument;
  std::free(pairs->pairs);
  pairs->pairs = nullptr;
  pairs->count = 0;
  return kResultSuccess;
}
