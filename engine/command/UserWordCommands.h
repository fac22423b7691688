// The user dictionary commands: count, page through, look up, read, add, delete, export and import
// the user's own words, read and set the dictionary's capacity and state, and link a word pair.
// The handlers keep no state: the listing cursor belongs to the caller between its open and its
// close, and everything else lives in the engine session and its core.
#pragma once

#include <cstdint>

#include "engine/api/ZOMEngine.h"
#include "engine/base/CommandStatus.h"
#include "engine/core/UserWordRecords.h"

class EngineFramework;

inline constexpr uint8_t kCommandModuleUserWords = 0x0F;
inline constexpr uint8_t kCommandModuleWordPairs = 0x19;

inline constexpr uint32_t kOpOpenUserWordList = 0x105;
inline constexpr uint32_t kOpReadUserWordList = 0x106;
inline constexpr uint32_t kOpCloseUserWordList = 0x107;
inline constexpr uint32_t kOpGetUserWordCount = 0x108;
inline constexpr uint32_t kOpAddUserWords = 0x10A;
inline constexpr uint32_t kOpDeleteUserWords = 0x10C;
inline constexpr uint32_t kOpClearUserWords = 0x10D;
inline constexpr uint32_t kOpFindUserWord = 0x10E;
inline constexpr uint32_t kOpGetUserWordText = 0x111;
inline constexpr uint32_t kOpExportUserWords = 0x112;
inline constexpr uint32_t kOpImportUserWords = 0x113;
inline constexpr uint32_t kOpGetUserDictionaryState = 0x114;
inline constexpr uint32_t kOpSetUserDictionaryState = ZOM_CMD_SET_USER_DICTIONARY_STATE;
inline constexpr uint32_t kOpLearnWordPair = 0x116;

inline constexpr CommandStatus kStatusUserWordBufferTooSmall =
    commandError(kCommandModuleUserWords, 0x01);  // 0xC10F0001
inline constexpr CommandStatus kStatusNotAUserWord =
    commandError(kCommandModuleUserWords, 0x02);  // 0xC10F0002
inline constexpr CommandStatus kStatusUserWordBadArgument =
    commandError(kCommandModuleUserWords, kReasonInvalidArgument);  // 0xC10F0005
inline constexpr CommandStatus kStatusUnknownListingKind =
    commandError(kCommandModuleUserWords, 0x06);  // 0xC10F0006
inline constexpr CommandStatus kStatusNoUserWords =
    commandError(kCommandModuleUserWords, kReasonWrongState);  // 0xC10F0007
inline constexpr CommandStatus kStatusListingStale =
    commandError(kCommandModuleUserWords, 0x09);  // 0xC10F0009
inline constexpr CommandStatus kStatusUserWordNoMemory =
    commandError(kCommandModuleUserWords, kReasonOutOfMemory);  // 0xC10F000A
// Every word was added except some that were already known.
inline constexpr CommandStatus kStatusSomeWordsKnown = 0xC108002C;

// Listing kinds: 1 and 2 in text order, 5 and 6 in the order the words were added; 1 and 6 from
// the first word forward, 2 and 5 from the last backward.
inline constexpr uint32_t kUserWordsByTextForward = 1;
inline constexpr uint32_t kUserWordsByTextBackward = 2;
inline constexpr uint32_t kUserWordsByIdBackward = 5;
inline constexpr uint32_t kUserWordsByIdForward = 6;

// kOpOpenUserWordList: first points at the listing kind, second at this record. The cursor is
// the caller's until kOpCloseUserWordList; reads and closes of any other address, or of a cursor
// already closed, are refused with kStatusUserWordBadArgument.
struct ZOMUserWordListOpen {
  UserWordListing* cursor;
  uint64_t total;
};
static_assert(sizeof(UserWordListing) == 32, "the listing cursor is 32 bytes");

// kOpReadUserWordList: first this request, second the page record. The page's texts stay valid
// until the next read on the cursor or its close.
struct ZOMUserWordPageRequest {
  UserWordListing* cursor;
  uint64_t start;     // words from the listing's starting end
  uint64_t pageSize;  // at least 1
};
struct ZOMUserWordPage {
  char16_t** entries;
  uint64_t count;
};

// kOpGetUserWordCount.
struct ZOMUserWordCount {
  uint32_t reserved;  // written 0
  uint32_t count;
};

// kOpAddUserWords.
struct ZOMUserWordTexts {
  uint64_t count;
  const char16_t* const* words;
};

// kOpDeleteUserWords: mode 1 by text, 2 by id, 3 every word when allWords is 1; any other mode
// deletes nothing.
struct ZOMUserWordDeletion {
  uint32_t mode;
  uint64_t count;
  const char16_t* const* words;
  const uint32_t* ids;
  uint32_t allWords;
};

// kOpFindUserWord.
struct ZOMUserWordLookup {
  const char16_t* text;
  uint32_t wordId;  // out
};

// kOpGetUserWordText: first the WordId, second this record. On a buffer too small, capacity
// receives the units needed with the terminator.
struct ZOMUserWordText {
  char16_t* buffer;
  uint64_t capacity;
};

// kOpExportUserWords, kOpImportUserWords: first the 8-bit path, second the value 1.
// kOpGetUserDictionaryState, kOpSetUserDictionaryState: first a ZOMUserDictionaryState.
// kOpLearnWordPair: first and second the two words.

// 0 on success; 0xC1010005 for a missing record; the statuses above; every other engine result
// through the reason table in group 0xC10F (kOpLearnWordPair: 0xC119).
CommandStatus userWordCommand(EngineFramework* framework, uint32_t opcode, uintptr_t first,
                              uintptr_t second);
