/*
 * Turns typed words into emoji values. loadEmojiData fills three tries and two tables from one
 * file; each search then lower-cases its text, converts it to UTF-8, looks it up in a trie and
 * uses the key id found there as the row of the matching table, so tries and tables have to come
 * from the same load. Values gather in the caller's vector without duplicates and their order is
 * their rank: ordinary matches append, while the swapped-pair and keyword searches move theirs to
 * the front.
 */
#include "engine/core/EmojiFinder.h"

#include <algorithm>
#include <cstring>

#include "EngineStatus.h"
#include "UnicodeText.h"
#include "ZOMPal.h"
#include "engine/core/CoreResults.h"
#include "engine/core/WordLookup.h"

namespace {

constexpr auto reported = reportedBy<kStatusModulePredictionCore>;

constexpr uint32_t kQueryBytes = 255;

// A lower-cased UTF-8 query; fits is false when it did not fit its buffer.
struct EmojiQuery {
  // Not initialised: only the first length bytes mean anything, and only while fits is true.
  char bytes[kQueryBytes];
  uint32_t length = 0;
  bool fits = false;
};

// False only when lower-casing fails.
bool makeQuery(const WideString& text, EmojiQuery* query) {
  WideString lowered;
  if (text.length() == 0) {
    query->length = 0;
    query->fits = true;
    return true;
  }
  if (!lowered.assignLower(text.data(), text.length())) return false;
  // The length is checked before the cast to 32 bits, which would otherwise cut it silently.
  query->fits = lowered.length() <= UINT32_MAX &&
                ZOMPal_Utf16ToUtf8(lowered.data(), static_cast<uint32_t>(lowered.length()),
                                   query->bytes, kQueryBytes, &query->length) == kResultSuccess;
  return true;
}

// a + " " + b (+ " " + c); false when the text cannot grow.
bool joined(WideString* out, std::initializer_list<const WideString*> words) {
  out->clear();
  bool first = true;
  for (const WideString* word : words) {
    if (!first && !out->append(u" ")) return false;
    if (!out->append(*word)) return false;
    first = false;
  }
  return true;
}

// A value already present keeps its earlier, better place. Appending {7, 9} to {5, 7} gives {5, 7,
// 9}.
void appendValues(const std::vector<uint16_t>& list, std::vector<uint16_t>* values) {
  for (uint16_t value : list) {
    if (std::find(values->begin(), values->end(), value) == values->end()) values->push_back(value);
  }
}

// Each value is inserted at the very front, so the list ends up reversed: {7, 9} moved into {5, 7}
// gives {7, 5} and then {9, 7, 5}. A value already present is erased first, which keeps the values
// unique.
void moveToFront(const std::vector<uint16_t>& list, std::vector<uint16_t>* values) {
  for (uint16_t value : list) {
    const auto found = std::find(values->begin(), values->end(), value);
    if (found != values->end()) values->erase(found);
    values->insert(values->begin(), value);
  }
}

// Visits the key ids of the query's key (exact) or of every key beginning with it.
template <typename Visit>
void visitKeys(const SuccinctTrie& trie, const char* query, uint32_t length, bool exact,
               Visit visit) {
  TrieCursor cursor;
  if (!cursor.setQuery(query, length)) return;
  if (exact) {
    if (trie.lookup(cursor)) visit(cursor.key().id());
    return;
  }
  while (trie.predictiveSearch(cursor)) visit(cursor.key().id());
}

void collect(const SuccinctTrie& trie, const std::vector<std::vector<uint16_t>>& table,
             const char* query, uint32_t length, std::vector<uint16_t>* values, bool exact) {
  // A null result vector makes the search do nothing.
  if (values == nullptr) return;
  visitKeys(trie, query, length, exact, [&](uint32_t id) {
    // A load that stopped early can leave a trie with more keys than its table has rows; such keys
    // count as having no emoji.
    if (id < table.size()) appendValues(table[id], values);
  });
}

// n records of {u16 key, u16 m, m u16 values}; false at the first failed read, the lists read so
// far staying.
bool readTable(ZOMPalContext* context, ZOMPalFile* file,
               std::vector<std::vector<uint16_t>>* table) {
  uint16_t n = 0;
  if (ZOMPal_Read(context, file, sizeof n, &n) != kResultSuccess) return false;
  // All n rows exist before the first list is read, so after a failed read the remaining rows are
  // simply empty.
  table->assign(n, {});
  for (uint16_t i = 0; i < n; ++i) {
    // The key is read to step past it. A list goes into row i, its position in the file, and the
    // searches find it there by key id.
    uint16_t key = 0;
    uint16_t m = 0;
    if (ZOMPal_Read(context, file, sizeof key, &key) != kResultSuccess ||
        ZOMPal_Read(context, file, sizeof m, &m) != kResultSuccess)
      return false;
    for (uint16_t j = 0; j < m; ++j) {
      uint16_t value = 0;
      if (ZOMPal_Read(context, file, sizeof value, &value) != kResultSuccess) return false;
      (*table)[i].push_back(value);
    }
  }
  return true;
}

}  // namespace

EmojiFinder::EmojiFinder() { ZOMPal_InitContext(&palContext_); }

EmojiFinder::~EmojiFinder() { ZOMPal_ReleaseContext(&palContext_); }

void EmojiFinder::clearEmojiData() {
  tables_.keywordTrie.clear();
  tables_.wordTrie.clear();
  tables_.phraseTrie.clear();
  tables_.wordTable.clear();
  tables_.phraseTable.clear();
}

EngineResult EmojiFinder::loadEmojiData(const char* path) {
  ZOMPalFile* file = path != nullptr ? ZOMPal_OpenFileForRead(&palContext_, path) : nullptr;
  // The old data is cleared only after the file has opened, so a path that cannot be opened leaves
  // the tables as they were.
  if (file == nullptr) return reported(kResultFileOpenFailed, __LINE__);
  clearEmojiData();
  // The order is the order of the parts in the file. The chain stops at the first part that fails,
  // and the parts after it stay empty from the clearing above.
  const bool read = tables_.keywordTrie.read(file) == kTrieSuccess &&
                    tables_.wordTrie.read(file) == kTrieSuccess &&
                    tables_.phraseTrie.read(file) == kTrieSuccess &&
                    readTable(&palContext_, file, &tables_.wordTable) &&
                    readTable(&palContext_, file, &tables_.phraseTable);
  (void)read;  // a truncated file keeps what could be read
  return ZOMPal_CloseFileEx(&palContext_, file, 0, 1);
}

void EmojiFinder::collectWordEmoji(const char* query, uint32_t length,
                                   std::vector<uint16_t>* values, bool exact) {
  collect(tables_.wordTrie, tables_.wordTable, query, length, values, exact);
}

void EmojiFinder::collectPhraseEmoji(const char* query, uint32_t length,
                                     std::vector<uint16_t>* values, bool exact) {
  collect(tables_.phraseTrie, tables_.phraseTable, query, length, values, exact);
}

EngineResult EmojiFinder::findEmojiForWords(const std::vector<WideString>& words,
                                            std::vector<uint16_t>* values) {
  if (values == nullptr) return reported(kResultMissingObject, __LINE__);
  const size_t n = words.size();
  // This return comes before the clear, so that a call without words keeps the caller's values.
  if (n == 0) return kResultSuccess;
  values->clear();
  const bool several = n == 2 || n == 3;
  // w0 is the word before the cursor; the texts run from the earliest word to w0.
  WideString combined;
  WideString pairs[2];
  bool built = true;
  if (n == 3) {
    // The words arrive nearest first and are joined in typing order: {cake, birthday, happy} gives
    // "happy birthday cake", with the pairs "birthday cake" and "happy birthday".
    built = joined(&combined, {&words[2], &words[1], &words[0]}) &&
            joined(&pairs[0], {&words[1], &words[0]}) && joined(&pairs[1], {&words[2], &words[1]});
  } else if (n == 2) {
    built = joined(&combined, {&words[1], &words[0]});
  } else if (n == 1) {
    built = joined(&combined, {&words[0]});
  }
  EmojiQuery query;
  if (!built || !makeQuery(combined, &query)) return kResultFalse;

  const auto phrases = [&](const EmojiQuery& q, bool exact) {
    if (q.fits) collectPhraseEmoji(q.bytes, q.length, values, exact);
  };
  if (several) {
    // The whole text also matches longer phrases that begin with it; the inner pairs must match a
    // key exactly. Two words need no pairs, as their text is the pair itself.
    phrases(query, false);
    for (int i = 0; n == 3 && i < 2; ++i) {
      EmojiQuery pair;
      if (!makeQuery(pairs[i], &pair)) return kResultFalse;
      phrases(pair, true);
    }
  }
  // Taken before the single words add their values: the keyword test and the swapped pair below
  // depend on whether the phrases alone found anything.
  const bool emptyAfterPhrases = values->empty();

  int keyword = -1;
  if (several) {
    for (size_t i = 0; i < n; ++i) {
      EmojiQuery word;
      if (!makeQuery(words[i], &word)) return kResultFalse;
      if (!word.fits) continue;
      TrieCursor cursor;
      if (emptyAfterPhrases && cursor.setQuery(word.bytes, word.length) &&
          tables_.keywordTrie.lookup(cursor)) {
        // A keyword contributes no emoji of its own. When several words are keywords, the one with
        // the highest index, typed earliest, is kept, and the others stay part of the text
        // searched for below.
        keyword = static_cast<int>(i);
        continue;
      }
      // Only the word next to the cursor (i is 0) matches as a prefix; the words before it must
      // match a key exactly.
      collectWordEmoji(word.bytes, word.length, values, i != 0);
      phrases(word, i != 0);
    }
  } else if (query.fits) {
    collectWordEmoji(query.bytes, query.length, values, false);
    phrases(query, false);
  }

  if (keyword < 0 && emptyAfterPhrases && several) {
    // The forward pair w0 w1, for a phrase typed the other way round.
    WideString forward;
    EmojiQuery q;
    if (!joined(&forward, {&words[0], &words[1]}) || !makeQuery(forward, &q)) return kResultFalse;
    if (q.fits) {
      visitKeys(tables_.phraseTrie, q.bytes, q.length, true, [&](uint32_t id) {
        if (id < tables_.phraseTable.size()) moveToFront(tables_.phraseTable[id], values);
      });
    }
  }
  // With {emoji, cat, black} the keyword is word 0 and the rest becomes "black cat", built from
  // the highest index down to restore typing order. Phrases beginning with it move ahead of the
  // values the single words gave.
  if (keyword >= 0) {
    WideString rest;
    for (size_t i = n; i-- > 0;) {
      if (static_cast<int>(i) == keyword) continue;
      if ((!rest.isEmpty() && !rest.append(u" ")) || !rest.append(words[i])) return kResultFalse;
    }
    EmojiQuery q;
    if (!makeQuery(rest, &q)) return kResultFalse;
    if (q.fits) {
      visitKeys(tables_.phraseTrie, q.bytes, q.length, false, [&](uint32_t id) {
        if (id < tables_.phraseTable.size()) moveToFront(tables_.phraseTable[id], values);
      });
    }
  }
  return kResultSuccess;
}

EngineResult EmojiFinder::findEmojiForWordList(const std::vector<WideString>& words,
                                               std::vector<uint16_t>* values) {
  const std::vector<WideString> copy(words);
  return findEmojiForWords(copy, values);
}

EngineResult EmojiFinder::findWordEmoji(WordLookup& words, const char16_t* word,
                                        char16_t* shortText, uint8_t* found) {
  if (word == nullptr || shortText == nullptr || found == nullptr)
    return reported(kResultMissingObject, __LINE__);
  *found = 0;
  shortText[0] = 0;
  const uint64_t length = unicodeStringLengthWithin(word, kWordTextUnits);
  // An empty word, or one that reaches the limit, is answered as having no emoji, not as an error.
  if (length == 0 || length >= kWordTextUnits) return kResultSuccess;
  WordId id = 0;
  const EngineResult looked = words.lookupWordId(word, length, &id);
  if (looked == kResultNotFound) return kResultSuccess;
  // An ambiguous word is still a known word, so the search goes on.
  if (looked != kResultSuccess && looked != kResultAmbiguousWord) return looked;
  const WideString text(word, length);
  EmojiQuery query;
  // A copy shorter than the word shows that the text could not be stored.
  if (text.length() != length || !makeQuery(text, &query)) return kResultFalse;
  if (!query.fits) return kResultSuccess;
  std::vector<uint16_t> values;
  collectWordEmoji(query.bytes, query.length, &values, true);
  // The phrase table is asked only when the word table has nothing for this exact key.
  if (values.empty()) collectPhraseEmoji(query.bytes, query.length, &values, true);
  if (values.empty()) return kResultSuccess;
  char16_t emoji[3] = {};
  const uint32_t units = emojiValueText(values.front(), emoji);
  // The first value ranks highest. 0xF600, for example, becomes the pair 0xD83D 0xDE00; units is
  // then 2 and three units are copied, the last being the NUL. A caller's buffer therefore needs
  // room for at least three.
  std::memcpy(shortText, emoji, (units + 1) * sizeof(char16_t));
  *found = 1;
  return kResultSuccess;
}
