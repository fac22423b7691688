// Korean navigation searches: words for typed jamo, ranked by the context they continue, words
// for initial consonants, and the words that follow the previous ones in some name.
//
// A typed search keeps three work lists: pair matches (the word continues both previous words
// inside a name), word matches (it continues the previous word) and plain matches. Once a higher
// list holds an entry the lower ones stay empty, so only the best kind of match is proposed.
#include <algorithm>

#include "Hangul.h"
#include "engine/cjk/NaviText.h"
#include "engine/cjk/NaviWordDatabase.h"
#include "input/SuggestionEntry.h"

namespace {

// Caps the UTF-8 form of a typed query. A Hangul jamo takes three bytes in UTF-8, so at most 85 of
// them fit; a longer query fails the conversion in searchKorean and ends as a success with nothing
// added.
constexpr uint32_t kQueryBytes = 255;
// Holds the longest key toKey can produce: 254 UTF-16 units at no more than three bytes each make
// 762 bytes.
constexpr uint32_t kLookupBytes = 1024;
constexpr size_t kKeyUnits = 255;

// The name a 1-based name number designates, or null for 0 and numbers past the table.
const NaviNameRecord* nameOf(const std::vector<NaviNameRecord>& names, uint32_t number) {
  if (number == 0 || number > names.size()) return nullptr;
  return &names[number - 1];
}

// The count is a byte and could say up to 255, while wordIds has 20 slots, so every loop over a
// name's words takes its bound from here to stay inside the array.
size_t positionsOf(const NaviNameRecord& name) {
  return std::min<size_t>(name.wordCount, kNaviMaxNameWords);
}

// A word of some destination name (a place) before every word of none (the nouns the list holds
// beside the names), whatever the weights the user's choices added: a destination search offers
// 부산 before 부산물 and 서울 before 서울말. Within each, by score.
void sortPlacesFirst(std::vector<NaviScoredWord>& words, const NaviTables& tables) {
  const auto place = [&tables](const NaviScoredWord& word) {
    return word.wordId < tables.postings.size() && !tables.postings[word.wordId].names.empty();
  };
  std::stable_sort(words.begin(), words.end(),
                   [&place](const NaviScoredWord& a, const NaviScoredWord& b) {
                     // Place status decides first and the score only breaks ties within a group: a
                     // place of weight 3 precedes a plain noun of weight 900. Words equal in both
                     // respects keep the order in which they were collected, because the sort is
                     // stable.
                     const bool placeA = place(a);
                     if (placeA != place(b)) return placeA;
                     return a.score > b.score;
                   });
}

}  // namespace

EngineResult NaviWordDatabase::findKorean(int32_t twoBack, int32_t previous, const char16_t* jamo,
                                          std::vector<SuggestionEntry*>* list) {
  return searchKorean(twoBack, previous, jamo, false, list);
}

EngineResult NaviWordDatabase::findKoreanByInitials(int32_t twoBack, int32_t previous,
                                                    const char16_t* jamo,
                                                    std::vector<SuggestionEntry*>* list) {
  return searchKorean(twoBack, previous, jamo, true, list);
}

// Walks every trie key that starts with the query and files each word under the best match its
// names allow. The caller's list is touched only after the walk, so an id past the postings table
// returns an error with the list unchanged. An empty query, or one of 255 units or more, is a
// success without candidates.
EngineResult NaviWordDatabase::searchKorean(int32_t twoBack, int32_t previous, const char16_t* jamo,
                                            bool initials, std::vector<SuggestionEntry*>* list) {
  if (jamo == nullptr) return kNaviNoText;
  if (list == nullptr) return kResultMissingObject;
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const NaviTables& tables = *tables_;
  if (tables.koreanLoaded == 0 && tables.japaneseLoaded == 0) return kNaviNotLoaded;
  const size_t queryLength = navitext::boundedLength(jamo, kKeyUnits);
  if (queryLength == 0 || queryLength >= kKeyUnits) return kResultSuccess;
  // A query made only of consonants is matched by initials even when it arrives through
  // findKorean, so both entry points treat it alike.
  if (!initials && hangulIsConsonantQuery(jamo, queryLength)) initials = true;

  char query[kQueryBytes];
  uint32_t queryBytes = 0;
  // For initials only the first jamo can serve as the trie prefix, since a key holds whole
  // syllables: 부산 is stored as ㅂㅜㅅㅏㄴ, which does not start with ㅂㅅ. The walk therefore covers
  // every word beginning with ㅂ, and the full query is tested against each key below.
  if (ZOMPal_Utf16ToUtf8(jamo, initials ? 1 : static_cast<uint32_t>(queryLength), query,
                         kQueryBytes, &queryBytes) != kResultSuccess) {
    return kResultSuccess;
  }
  std::vector<NaviScoredWord> pairs, words, plain;
  TrieCursor cursor;
  cursor.setQuery(query, queryBytes);
  while (tables.koreanTrie.predictiveSearch(cursor)) {
    const uint32_t w = cursor.key().id();
    if (w >= tables.postings.size()) return kNaviIdPastTable;
    if (initials) {
      char16_t keyText[kKeyUnits + 1];
      char16_t composed[kKeyUnits + 1];
      uint32_t units = 0;
      if (ZOMPal_Utf8ToUtf16(cursor.key().bytes(), cursor.key().length(), keyText, kKeyUnits,
                             &units) != kResultSuccess) {
        continue;
      }
      // The array has one unit more than the conversion may fill, so this terminator fits even
      // after 255 units.
      keyText[units] = 0;
      if (hangulComposeJamo(keyText, composed) != kResultSuccess ||
          hangulMatchConsonantQuery(keyText, jamo, queryLength) != 0) {
        continue;
      }
    }
    const NaviWordPostings& posting = tables.postings[w];
    const NaviScoredWord scored{posting.weight, w};
    // With the name {3, 8, 12}, twoBack 3 and previous 8, word 12 matches at j = 2 and becomes a
    // pair match. With twoBack 4 the same name yields only a word match in the next block. A word
    // found at several places is pushed several times; emitKoreanCandidates drops the repeats.
    if (twoBack != -1 && previous != -1) {
      for (uint32_t number : posting.names) {
        const NaviNameRecord* name = nameOf(tables.names, number);
        if (name == nullptr) continue;
        for (size_t j = 2; j < positionsOf(*name); ++j) {
          if (name->wordIds[j] == w && name->wordIds[j - 1] == uint32_t(previous) &&
              name->wordIds[j - 2] == uint32_t(twoBack)) {
            pairs.push_back(scored);
          }
        }
      }
      // The first pair match discards what earlier keys left in the lower lists. From then on the
      // emptiness tests below keep those lists from filling again, so the result does not depend
      // on the order in which the trie delivers its keys.
      if (!pairs.empty()) {
        words.clear();
        plain.clear();
      }
    }
    if (previous != -1 && pairs.empty()) {
      for (uint32_t number : posting.names) {
        const NaviNameRecord* name = nameOf(tables.names, number);
        if (name == nullptr) continue;
        for (size_t j = 1; j < positionsOf(*name); ++j) {
          if (name->wordIds[j] == w && name->wordIds[j - 1] == uint32_t(previous))
            words.push_back(scored);
        }
      }
      if (!words.empty()) plain.clear();
    }
    if (pairs.empty() && words.empty()) plain.push_back(scored);
  }
  if (!pairs.empty()) return emitKoreanCandidates(pairs, list);
  return emitKoreanCandidates(words.empty() ? plain : words, list);
}

// Sorts, then turns ids into entries until the list holds 48, counting those it already held on
// entry. An error stops the loop but leaves the entries added so far in the list. The work list is
// emptied in either case.
EngineResult NaviWordDatabase::emitKoreanCandidates(std::vector<NaviScoredWord>& words,
                                                    std::vector<SuggestionEntry*>* list) {
  sortPlacesFirst(words, *tables_);
  std::vector<uint32_t> taken;
  EngineResult result = kResultSuccess;
  for (const NaviScoredWord& word : words) {
    if (list->size() >= kNaviMaxCandidates) break;
    // Since the words are sorted and repeats of an id carry the same weight, keeping the first
    // occurrence loses nothing.
    if (std::find(taken.begin(), taken.end(), word.wordId) != taken.end()) continue;
    taken.push_back(word.wordId);
    char16_t jamo[kNaviTextUnits] = {};
    koreanWordText(static_cast<int32_t>(word.wordId), jamo);
    // koreanWordText reports success even when it finds no text or the text exceeds 19 units, so
    // the empty buffer is the only sign that this word must be skipped.
    if (jamo[0] == 0) continue;
    char16_t composed[kNaviTextUnits] = {};
    result = hangulComposeJamo(jamo, composed);
    if (result != kResultSuccess) break;
    result = addCandidate(composed, static_cast<int32_t>(word.wordId), list, -1);
    if (result != kResultSuccess) break;
  }
  words.clear();
  return result;
}

// Finds the first place in each name where the context occurs and collects all the words after it,
// not just the next one. For the name {5, 9, 5, 7} and previous 5 without a pair, j stops at 0 and
// 9, 5 and 7 are collected, so the previous word itself may be proposed again.
EngineResult NaviWordDatabase::predictKoreanAfter(int32_t twoBack, int32_t previous, bool pair,
                                                  std::vector<SuggestionEntry*>* list) {
  if (previous == -1 || (pair && twoBack == -1)) return kNaviNoText;
  if (list == nullptr) return kResultMissingObject;
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const NaviTables& tables = *tables_;
  const uint32_t b = static_cast<uint32_t>(previous);
  if (previous < 0 || b >= tables.postings.size()) return kNaviIdPastTable;
  std::vector<NaviScoredWord> later;
  for (uint32_t number : tables.postings[b].names) {
    const NaviNameRecord* name = nameOf(tables.names, number);
    if (name == nullptr) continue;
    const size_t count = positionsOf(*name);
    // A pair needs a word before position j, so its scan starts at 1 to keep j - 1 valid. When
    // nothing matches, j ends at or beyond count and the loop over k does not run.
    size_t j = pair ? 1 : 0;
    while (j < count && !(name->wordIds[j] == b &&
                          (!pair || name->wordIds[j - 1] == static_cast<uint32_t>(twoBack)))) {
      ++j;
    }
    for (size_t k = j + 1; k < count; ++k) {
      const uint32_t id = name->wordIds[k];
      if (id < tables.postings.size()) later.push_back({tables.postings[id].weight, id});
    }
  }
  return emitKoreanCandidates(later, list);
}

EngineResult NaviWordDatabase::predictKoreanAfterPair(int32_t twoBack, int32_t previous,
                                                      std::vector<SuggestionEntry*>* list) {
  return predictKoreanAfter(twoBack, previous, true, list);
}

EngineResult NaviWordDatabase::predictKoreanAfterWord(int32_t previous,
                                                      std::vector<SuggestionEntry*>* list) {
  return predictKoreanAfter(-1, previous, false, list);
}

// Holding the mutex across both attempts makes them read the same tables, even if a loader is
// waiting to publish. The fallback looks at the whole list, so entries the caller had already put
// there suppress it too.
EngineResult NaviWordDatabase::predictKoreanNextWords(int32_t twoBack, int32_t previous,
                                                      std::vector<SuggestionEntry*>* list) {
  if (previous == -1) return kNaviNoText;
  if (list == nullptr) return kResultMissingObject;
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (twoBack != -1) {
    const EngineResult result = predictKoreanAfterPair(twoBack, previous, list);
    if (result != kResultSuccess) return result;
  }
  if (!list->empty()) return kResultSuccess;
  return predictKoreanAfterWord(previous, list);
}

// Success alone does not mean the word exists: a text that is too long or not in the trie also
// returns success and leaves the id at -1, which callers must test.
EngineResult NaviWordDatabase::koreanWordId(const char16_t* jamo, int32_t* id) {
  if (jamo == nullptr || jamo[0] == 0) return kNaviNoText;
  if (id == nullptr) return kResultMissingObject;
  *id = -1;
  char key[kLookupBytes];
  uint32_t length = 0;
  if (!navitext::toKey(jamo, key, kLookupBytes, &length)) return kResultSuccess;
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const int64_t found = navitext::lookupId(tables_->koreanTrie, key, length);
  if (found < 0) return kResultSuccess;
  if (static_cast<uint64_t>(found) >= tables_->postings.size()) return kNaviIdPastTable;
  *id = static_cast<int32_t>(found);
  return kResultSuccess;
}

EngineResult NaviWordDatabase::koreanWordText(int32_t id, char16_t* text) {
  if (text == nullptr) return kResultMissingObject;
  if (id == -1) return kNaviNoText;
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  navitext::keyText(tables_->koreanTrie, id, text, kNaviTextUnits);
  return kResultSuccess;
}
