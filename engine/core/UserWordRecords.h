// The records that the engine interface's user-word and auto-text operations exchange with their
// callers in the command layer.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/dictionary/AutoTextStore.h"
#include "engine/dictionary/UserDictionary.h"

// The user words in text order from position, at most count of them; records receives them with
// the stored texts (valid until the word is deleted).
struct UserWordList {
  uint64_t position = 0;
  uint64_t count = 0;
  std::vector<UserWordListRecord> records;
};

// The command layer's cursor over a listing of the user words: the user dictionary's list handle
// (0 until the first page was read) and the page last read, which the cursor owns and frees
// with UserDictionary::releaseWordPage.
struct UserWordListing {
  uint32_t handle = 0;
  uint32_t kind = 0;
  uint32_t total = 0;
  char16_t** pointers = nullptr;
  char16_t* buffer = nullptr;
};

// One page of a listing: the words at positions first to last (downward when last < first),
// both inside the list. The page's pointer array and text buffer go to the two places; count
// receives the words listed and extraCount grows by the texts listed beyond one a word, so that
// the page holds count + extraCount texts.
struct UserWordPageRequest {
  UserWordListing* listing = nullptr;
  uint64_t first = 0;
  uint64_t last = 0;
  char16_t*** pointers = nullptr;
  char16_t** buffer = nullptr;
  uint64_t* count = nullptr;
  uint64_t* extraCount = nullptr;
};

// The expansion of an auto-text entry, the store's own text (valid until the store changes).
struct AutoTextResult : AutoTextRecord {};

struct AutoTextListEntry {
  WordId id = 0;
  int32_t useCount = 0;
  uint64_t shortcutLength = 0;
  uint64_t expansionLength = 0;
  const char16_t* shortcut = nullptr;
  const char16_t* expansion = nullptr;
  uint8_t userFlag = 0;
};

// The auto-text store lists no entries: the listing stays empty.
struct AutoTextListing {
  std::vector<AutoTextListEntry> entries;
};
