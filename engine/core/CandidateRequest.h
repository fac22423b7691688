// The requests with which the engine session asks the engine core for candidates, and the
// per-request state the prediction core keeps from the last one.
//
// Entries the builders append to a request's output list are owned by the list's owner.
#pragma once

#include <cstdint>
#include <vector>

#include "input/SuggestionEntry.h"

// A finger trace over the keyboard; its layout is the trace decoder's.
struct TraceInput;

using SuggestionEntryList = std::vector<SuggestionEntry*>;

// Request flags the core reads itself; the other bits are the builders'.
inline constexpr uint32_t kRequestStoredCase = 0x1;
inline constexpr uint32_t kRequestSentenceCase = 0x2;
inline constexpr uint32_t kRequestRestrictDictionaries = 0x200;
inline constexpr uint32_t kRequestFlag400 = 0x400;
inline constexpr uint32_t kRequestFlag800 = 0x800;
inline constexpr uint32_t kRequestFlag1000 = 0x1000;
inline constexpr uint32_t kRequestCapitalise = 0x2000;
inline constexpr uint32_t kRequestFlag20000 = 0x20000;
inline constexpr uint32_t kRequestSeparatorGivesWay = 0x40000;
inline constexpr uint32_t kRequestConversion = 0x80000;
inline constexpr uint32_t kRequestTraceBits = 0x200000 | 0x400000 | 0x800000;
inline constexpr uint32_t kRequestTraceAnchor = 0x2000000;

struct CandidateRequest {
  uint64_t headWord = 0;
  uint64_t reserved = 0;
  uint64_t secondHeadWord = 0;
  uint64_t phraseWordCount = 0;
  uint64_t wantedCount = 0;
  uint32_t flags = 0;
  uint32_t listLimit = 0;  // Japanese: a shorter output list marks its last entry as the final page
  SuggestionEntryList* candidates = nullptr;
  uint64_t restrictIdCount = 0;  // entries of restrictIds the core may read
  const uint32_t* restrictIds = nullptr;
  uint16_t page = 0;  // 0: the first page of a request
  uint16_t pinyinCorrectionCount = 0;
  const TraceInput* trace = nullptr;     // null for typed input
  const int16_t* readingKeys = nullptr;  // the reading's keys of a request with flag 0x100
  // The ids the caller's word-list candidates are filtered by (filterCount 0: none).
  uint64_t filterCount = 0;
  const uint32_t* filterIds = nullptr;
};

// The word-suggestion request: the same flags and id list at its own places.
struct KeySuggestionRequest {
  const uint16_t* keyCodes = nullptr;
  uint32_t keyCount = 0;
  uint64_t wantedCount = 0;
  uint32_t flags = 0;
  SuggestionEntryList* candidates = nullptr;
  uint64_t restrictIdCount = 0;
  const uint32_t* restrictIds = nullptr;
};

// Suggestions that follow a chosen candidate: the session builds a CandidateRequest of mode 1 from
// it. kind 1 asks for count following words (0 or more than 3: 3).
struct WordSuggestionRequest {
  const SuggestionEntry* entry = nullptr;
  uint32_t kind = 0;
  const char16_t* text = nullptr;
  uint64_t count = 0;
  uint32_t flags = 0;
  SuggestionEntryList* candidates = nullptr;
  uint64_t restrictIdCount = 0;
  const uint32_t* restrictIds = nullptr;
};

// The word list of the association dictionary's most used words.
struct WordListRequest {
  uint64_t limit = 0;
  SuggestionEntryList* candidates = nullptr;
};

// The dictionary ids of a request: at most count entries, ending before the first id whose low 16
// bits are 0, so that the reader never passes the caller's array.
std::vector<uint32_t> requestDictionaryIds(uint64_t count, const uint32_t* ids);

// What the prediction core keeps of the last request.
struct CandidateRequestState {
  // The case requests: the stored capitalisation of words, sentence case at a sentence start,
  // a capital first letter on every candidate.
  uint8_t upperCaseRequest = 0;
  uint8_t sentenceCaseRequest = 0;
  uint8_t capitaliseRequest = 0;
  uint8_t flag400 = 0;
  uint8_t flag800 = 0;
  uint8_t notFlag1000 = 0;
  uint8_t flag20000 = 0;
  uint8_t japaneseConversion = 0;
  uint8_t cjkConversion = 0;
  uint64_t producedCount = 0;
  uint8_t sentenceListSwitches[2] = {0, 0};
  uint8_t discardSentences = 0;
  // Set by the CJK builder from request bit 0x8000000; the association queries answer only at 1.
  uint8_t associationSwitch = 0;

  // Copies the request bits the core reads, the ones of mask only.
  void copyFrom(uint32_t flags, uint32_t mask);
};
