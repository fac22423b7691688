// The records of the option and context query commands (0x191 to 0x19A).
#pragma once

#include <cstdint>

// kOpSetOptionValue, kOpGetOptionValue: value points at size bytes.
struct ZOMOptionRequest {
  uint32_t id;
  uint32_t size;
  void* value;
};

// kOpLookupWordId.
struct ZOMWordLookup {
  const char16_t* text;
  uint32_t wordId;  // out
};

// kOpApplyAutoCorrection: the typed text and a candidate, compared by the core.
struct ZOMAutoCorrectionRequest {
  const char16_t* typed;
  uint64_t typedLength;
  const char16_t* candidate;
  uint64_t candidateLength;
  int32_t* editKind;  // out
  double* score;      // out
};

// kOpGetCurrentToken: text is malloc'ed with its terminator and belongs to the caller.
struct ZOMCurrentToken {
  char16_t* text;
  uint8_t kind;
};

// kOpGetContextTokens: first is the place for a pointer to the list. The list, its entries and
// their texts are malloc'ed and belong to the caller (freeContextTokenList releases them).
struct ZOMContextToken {
  char16_t* text;
  uint64_t length;  // units, without the terminator
  uint8_t kind;
};
static_assert(sizeof(ZOMContextToken) == 24, "a context token entry is 24 bytes");

struct ZOMContextTokenList {
  ZOMContextToken* entries;
  uint64_t count;
};

// kOpGetAutoCorrectionText: first the request, second the two texts, which the core keeps.
struct ZOMAutoCorrectionTextRequest {
  const char16_t* text;
  uint64_t length;
};
struct ZOMAutoCorrectionTexts {
  const char16_t* first;
  const char16_t* second;
};

// Frees a list that kOpGetContextTokens handed out: every text, the entries and the list. Null
// does nothing.
void freeContextTokenList(ZOMContextTokenList* list);
