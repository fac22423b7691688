// LocaleRecord: what the engine knows about the characters and small words of one language and
// region, filled from one locale file (".abn", layout in LocaleFile.cpp):
// - the character table: per character a set of property bits, sorted by character;
// - the string table: short words (abbreviations, elidable prefixes), sorted ignoring case;
// - the rule groups that applyLocaleRules (LocaleRules.h) interprets, sorted by key;
// - pairs of texts and pairs of 16-bit codes, kept as read for their users.
//
// A record is a plain structure of counted arrays and malloc'ed texts; the functions below own
// every allocation. A record that the registry merges from others (merged = 1) has its own
// tables but shares the texts of its string items with the source records, so it must be freed
// before them and never frees those texts.
//
// Every function that returns an EngineResult answers 13 for a null record; lookups answer null.
#pragma once

#include <cstddef>
#include <cstdint>

#include "EngineResult.h"
#include "LocaleCodePairs.h"

// The version of an empty record and the highest version the loader reads.
inline constexpr uint32_t kLocaleCurrentVersion = 6;
// "mul" (the fallback of every language) and "mis" (the language of a merged record), packed.
inline constexpr uint32_t kLocaleLanguageMul = 0x006C756D;
inline constexpr uint32_t kLocaleLanguageMis = 0x0073696D;

struct LocaleStringItem {
  uint32_t recordCount;  // how many records of a merged record hold the string; 1 when loaded
  char16_t* text;        // NUL-terminated; owned by the record that loaded it
  uint32_t length;       // units
};

struct LocaleCharacterEntry {
  uint32_t recordCount;  // 1 when loaded
  char16_t character;
  uint32_t properties;   // bits defined by the data files
  uint32_t secondValue;  // stored as read
};

struct LocaleStringTable {
  LocaleStringItem* items;
  uint64_t count;
  uint64_t capacity;
};

struct LocaleCharacterTable {
  LocaleCharacterEntry* items;
  uint64_t count;
  uint64_t capacity;
};

// An output or condition text; an empty output text is held as absent (null, length 0).
struct LocaleText {
  char16_t* text;  // NUL-terminated
  uint16_t length;
};

enum LocaleConditionFlag : uint8_t {
  kLocaleConditionNegate = 0x01,
  kLocaleConditionAllTexts = 0x02,
};

struct LocaleRuleCondition {
  uint32_t kind;  // 1 to 5 (LocaleRules.h); other kinds are kept and stop the interpreter
  LocaleText* texts;
  uint8_t flags;  // LocaleConditionFlag
  uint8_t textCount;
  int16_t value;
};

struct LocaleRule {
  LocaleRuleCondition* conditions;
  LocaleText firstOutput;
  LocaleText secondOutput;
  int16_t position;  // -1 the last character only, 0 or more that index only, below -1 any index
  uint8_t conditionCount;
  uint8_t advance;  // further characters the rule consumes
};

struct LocaleRuleGroup {
  uint16_t key;  // the character the group's rules fire on
  LocaleRule* rules;
  uint16_t ruleCount;
};

struct LocaleRuleGroups {
  uint16_t count;
  LocaleRuleGroup* groups;  // sorted by key
};

struct LocaleTextPair {
  char16_t* first;  // NUL-terminated
  uint16_t firstLength;
  char16_t* second;
  uint16_t secondLength;
};

struct LocaleTextPairs {
  LocaleTextPair* pairs;
  uint64_t count;
};

struct LocaleRecord {
  LocaleStringTable stringTable;
  LocaleCharacterTable characterTable;
  LocaleRuleGroups ruleGroups;
  LocaleTextPairs textPairs;
  LocaleCodePairs codePairs;
  uint32_t headerValue;  // the third word of the file header, as read
  uint32_t version;
  uint32_t language;  // packed letters (localePackLetters); 0 = none
  uint32_t region;
  uint32_t loaded;  // 1 for a record that the registry keeps
  uint32_t merged;  // 1 for the registry's merged record
};

// Every field 0, version kLocaleCurrentVersion.
EngineResult localeRecordInit(LocaleRecord* record);
// Frees every table (the string texts only when the record is not merged) and initialises.
EngineResult localeRecordFree(LocaleRecord* record);
// ORs the source's characters and adds its strings into target (see LocaleRecord.cpp); takes
// the source's codes when target has none, else makes target "mis" with region 0. Rules and
// pairs are not merged. 16 when a table cannot grow (target keeps what it had merged so far).
EngineResult localeRecordMerge(LocaleRecord* target, const LocaleRecord* source);

const LocaleCharacterEntry* localeRecordFindCharacter(const LocaleRecord* record,
                                                      char16_t character);
// Compares with unicodeCompareIgnoreCase; null for a null text.
const LocaleStringItem* localeRecordFindString(const LocaleRecord* record, const char16_t* text);
// Which proper prefixes of the word (count units of text) are strings of the table: lengths
// gets the prefix lengths in ascending order and a final -1. capacity is the room of lengths in
// values; the lengths stop where it is full (room for count values holds every answer). 13 for
// capacity 0 or a null lengths, else 1. The text is read only below count and up to a NUL.
EngineResult localeRecordMatchPrefixes(const LocaleRecord* record, const char16_t* text,
                                       size_t count, int32_t* lengths, size_t capacity);
EngineResult localeMatchPrefixes(const LocaleStringTable* table, const char16_t* text, size_t count,
                                 int32_t* lengths, size_t capacity);

// A tag of 0 or 3 letters for the language, 0 or 2 for the region; 13 for another length.
EngineResult localeRecordSetLanguage(LocaleRecord* record, const char16_t* tag, size_t length);
EngineResult localeRecordSetRegion(LocaleRecord* record, const char16_t* tag, size_t length);

// Letter i lower-cased (unicodeToLowerChar), its low 8 bits in bits 8i to 8i + 7. 13 for more
// than 4 letters or a null out value; a null text packs to 0.
EngineResult localePackLetters(const char16_t* letters, size_t count, uint32_t* packed);
// letters[i] = bits 8i to 8i + 7, for i below count (at most 4); no terminator is written.
EngineResult localeUnpackLetters(uint32_t packed, char16_t* letters, size_t count);
// A tag of length 0 gives language and region 0; 3 a language; 5 a language and a region (no
// separator, "engus"). 13 for another length or a null out value, with the outputs unset.
EngineResult localeParseLanguageTag(const char16_t* tag, size_t length, uint32_t* language,
                                    uint32_t* region);

// The locale file reader (LocaleFile.cpp). Both empty the record first and leave it empty on a
// failure: 12 the file cannot be opened, 22 bad magic or a version above 6, 23 a bad language or
// region length or a malformed value, 11 the data end before a field that must be present, 16
// out of memory.
EngineResult localeRecordLoad(LocaleRecord* record, const char* path);
EngineResult localeRecordLoadImage(LocaleRecord* record, const uint8_t* data, size_t size);

// Release what the reader built; 13 for a null argument, else 1.
EngineResult localeFreeRuleGroups(LocaleRuleGroups* groups);
EngineResult localeFreeTextPairs(LocaleTextPairs* pairs);
EngineResult localeFreeCodePairs(LocaleCodePairs* pairs);
