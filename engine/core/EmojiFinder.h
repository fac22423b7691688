// EmojiFinder: emoji for the words before the cursor, from the tables of "default.emj"
// (EmojiTables.h). The last one to three words are looked up as a phrase, as pairs and one by
// one; a keyword among them ("emoji") asks for the phrases of the other words. Queries are
// lower-cased and converted to UTF-8 in 255-byte buffers; a query that does not fit finds
// nothing, never a cut part of itself.
//
// Single-threaded: every call arrives under the engine's command lock.
#pragma once

#include <cstdint>
#include <vector>

#include "EngineResult.h"
#include "WideString.h"
#include "ZOMPal.h"
#include "engine/core/EmojiTables.h"

class WordLookup;

class EmojiFinder {
 public:
  EmojiFinder();
  ~EmojiFinder();
  EmojiFinder(const EmojiFinder&) = delete;
  EmojiFinder& operator=(const EmojiFinder&) = delete;

  // 12 when the file cannot be opened, else the result of closing it; a truncated file keeps
  // what could be read. A load clears what was loaded before.
  EngineResult loadEmojiData(const char* path);
  void clearEmojiData();
  // Append the values of the lower-cased UTF-8 query's key (exact) or of every key that begins
  // with it, each value once.
  void collectWordEmoji(const char* query, uint32_t length, std::vector<uint16_t>* values,
                        bool exact);
  void collectPhraseEmoji(const char* query, uint32_t length, std::vector<uint16_t>* values,
                          bool exact);
  // The emoji values of the last one to three words, the word before the cursor first. 1; 0 when
  // lower-casing fails; 18 for a null result. No words leave the result as it was.
  EngineResult findEmojiForWords(const std::vector<WideString>& words,
                                 std::vector<uint16_t>* values);
  // The same over a copy of the words.
  EngineResult findEmojiForWordList(const std::vector<WideString>& words,
                                    std::vector<uint16_t>* values);
  // Whether a word that the lookup knows has an emoji of its own (the word's exact key in the
  // word table): its text, at most four units and the NUL, goes to shortText and found becomes 1.
  // 1 also when the word is unknown or has none; 18 for a null argument; a lookup's failure.
  EngineResult findWordEmoji(WordLookup& words, const char16_t* word, char16_t* shortText,
                             uint8_t* found);
  const EmojiTables& tables() const { return tables_; }

 private:
  ZOMPalContext palContext_;
  EmojiTables tables_;
};
