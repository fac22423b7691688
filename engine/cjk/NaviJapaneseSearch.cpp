// Japanese navigation searches: the written forms paired with a typed reading, then those of the
// longer readings that start with it, and after a chosen word the words that follow it in names.
//
// Candidates carry the reading id as their id; the frequency key is the written id.
#include <algorithm>

#include "UnicodeText.h"
#include "engine/cjk/NaviText.h"
#include "engine/cjk/NaviWordDatabase.h"
#include "input/SuggestionEntry.h"

namespace {

// Answers typed readings and chosen words from the loaded tables by turning text into trie ids,
// following the postings of a reading to the names holding it, and gathering scored pairs of
// written and reading ids. The searches end in emitJapanesePairs, which sorts the pairs, drops
// repeats and appends to the caller's list up to kNaviMaxCandidates. Earlier calls therefore rank
// higher: exact matches come before completions, and directly following words before later ones.
// The shared state is tables_, read under mutex_, which must stay recursive because the searches
// call one another while holding it.
constexpr uint32_t kKeyBytes = 255;

// Name numbers count from one, so number 1 is names[0]. The loader rejects numbers past the names
// but lets 0 through, which is why 0 has to give null here.
const NaviJapaneseNameRecord* nameOf(const std::vector<NaviJapaneseNameRecord>& names,
                                     uint32_t number) {
  if (number == 0 || number > names.size()) return nullptr;
  return &names[number - 1];
}

// Bounds the walks over a name's id arrays by their capacity, whatever the stored word count says.
size_t positionsOf(const NaviJapaneseNameRecord& name) {
  return std::min<size_t>(name.wordCount, kNaviMaxNameWords);
}

// The first position of the name holding the reading (and the written form when it is not -1);
// the word count when there is none.
size_t firstPosition(const NaviJapaneseNameRecord& name, uint32_t reading, int64_t written) {
  size_t j = 0;
  // A negative written id matches whatever stands beside the reading. With readings 5 7 5 and
  // written ids 1 2 9, the pair (5, 9) gives position 2, while (5, -1) gives position 0.
  while (j < positionsOf(name) &&
         !(name.readingIds[j] == reading && (written < 0 || name.writtenIds[j] == written))) {
    ++j;
  }
  return j;
}

uint16_t score16(uint32_t weight) {
  // Clamped instead of cut: 70000 becomes 65535, where a bare cast would leave 4464 and rank a
  // heavy word low.
  return weight > UINT16_MAX ? UINT16_MAX : static_cast<uint16_t>(weight);
}

// The pair with the same written and reading id gains one, or a new pair is appended.
void countPair(std::vector<NaviScoredPair>& pairs, uint32_t written, uint32_t reading) {
  for (NaviScoredPair& pair : pairs) {
    if (pair.writtenId == written && pair.readingId == reading) {
      // The count stops at 65535, the same ceiling as score16, so a very common pair stays at the
      // top.
      if (pair.score < UINT16_MAX) ++pair.score;
      return;
    }
  }
  pairs.push_back({1, written, reading});
}

bool sameIgnoringCase(const WideString& text, const char16_t* other, size_t length) {
  // Equal lengths are required first, so the loop below stays inside both texts.
  if (text.length() != length) return false;
  for (size_t i = 0; i < length; ++i) {
    if (unicodeCompareCharIgnoreCase(text.data()[i], other[i]) != 0) return false;
  }
  return true;
}

}  // namespace

EngineResult NaviWordDatabase::emitJapanesePairs(std::vector<NaviScoredPair>& pairs,
                                                 std::vector<SuggestionEntry*>* list,
                                                 size_t earlier) {
  // The sort is stable, so pairs of equal score keep the order in which the postings gave them.
  std::stable_sort(
      pairs.begin(), pairs.end(),
      [](const NaviScoredPair& a, const NaviScoredPair& b) { return a.score > b.score; });
  std::vector<uint32_t> emitted;
  for (const NaviScoredPair& pair : pairs) {
    // The limit counts what the list held before this call too.
    if (list->size() >= kNaviMaxCandidates) break;
    // One written form may come with several readings, and the best scored one wins: of {3,
    // written 8, reading 2} and {1, written 8, reading 5}, just reading 2 is offered.
    if (std::find(emitted.begin(), emitted.end(), pair.writtenId) != emitted.end()) continue;
    emitted.push_back(pair.writtenId);
    // Zeroed first, so that an id for which no text gets written has length 0 and is skipped
    // below.
    char16_t text[kNaviTextUnits] = {};
    japaneseWrittenText(static_cast<int32_t>(pair.writtenId), text);
    const size_t length = navitext::boundedLength(text, kNaviTextUnits);
    if (length == 0) continue;
    bool shown = false;
    // Compares with the first `earlier` entries alone, not with those added by this call;
    // `earlier` must not exceed the list's size.
    for (size_t i = 0; i < earlier && !shown; ++i) {
      shown = (*list)[i] != nullptr && sameIgnoringCase((*list)[i]->text, text, length);
    }
    if (shown) continue;
    const EngineResult result = addCandidate(text, static_cast<int32_t>(pair.readingId), list,
                                             static_cast<int32_t>(pair.writtenId));
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}

EngineResult NaviWordDatabase::findJapanese(const char16_t*, const char16_t*,
                                            const char16_t* reading,
                                            std::vector<SuggestionEntry*>* list) {
  if (reading == nullptr) return kNaviNoText;
  if (list == nullptr) return kResultMissingObject;
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const NaviTables& tables = *tables_;
  if (tables.koreanLoaded == 0 && tables.japaneseLoaded == 0) return kNaviNotLoaded;
  if (reading[0] == 0) return kNaviNoText;
  int32_t exact = -1;
  std::vector<uint32_t> longer;
  EngineResult result = japaneseReadingIds(reading, &exact, &longer, false);
  if (result != kResultSuccess) return result;
  // The loader does not compare the number of reading keys with the number of posting lists, so a
  // found id may still have no list.
  if (exact >= 0 && static_cast<size_t>(exact) < tables.readingPostings.size()) {
    const uint32_t e = static_cast<uint32_t>(exact);
    std::vector<NaviScoredPair> pairs;
    for (uint32_t number : tables.readingPostings[e]) {
      const NaviJapaneseNameRecord* name = nameOf(tables.japaneseNames, number);
      if (name == nullptr) continue;
      // The reading's first position in a name decides the written form, so a name adds at most
      // one to a pair's score.
      const size_t j = firstPosition(*name, e, -1);
      if (j < positionsOf(*name)) countPair(pairs, name->writtenIds[j], e);
    }
    result = emitJapanesePairs(pairs, list);
    if (result != kResultSuccess) return result;
  }
  if (list->size() < kNaviMaxCandidates && !longer.empty()) {
    return completeJapaneseReadings(navitext::boundedLength(reading, kKeyBytes), longer, list);
  }
  return kResultSuccess;
}

EngineResult NaviWordDatabase::completeJapaneseReadings(size_t readingLength,
                                                        const std::vector<uint32_t>& readingIds,
                                                        std::vector<SuggestionEntry*>* list) {
  if (readingIds.empty() || list == nullptr) return kResultSuccess;
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const NaviTables& tables = *tables_;
  // Taken before anything is appended, so it marks the exact matches that completions must not
  // repeat.
  const size_t earlier = list->size();
  // Each posting adds at most one pair, so the sum of the list sizes is an upper limit for
  // `filled`.
  size_t capacity = 0;
  for (uint32_t r : readingIds) {
    if (r < tables.readingPostings.size()) capacity += tables.readingPostings[r].size();
  }
  std::vector<NaviScoredPair> filled;
  for (uint32_t r : readingIds) {
    if (r >= tables.readingPostings.size()) continue;
    for (uint32_t number : tables.readingPostings[r]) {
      if (filled.size() >= capacity) break;
      const NaviJapaneseNameRecord* name = nameOf(tables.japaneseNames, number);
      if (name == nullptr) continue;
      const size_t m = firstPosition(*name, r, -1);
      if (m >= positionsOf(*name)) continue;
      const uint32_t written = name->writtenIds[m];
      // Longer readings score a pair by the number of names that hold it.
      if (readingLength > 1) {
        countPair(filled, written, r);
      } else {
        // A one-unit reading ranks its completions by the stored weights alone.
        filled.push_back({score16(tables.writtenWeights[written]), written, r});
      }
    }
  }
  // A completion whose written form the list already shows (ignoring case) is not repeated.
  return emitJapanesePairs(filled, list, earlier);
}

EngineResult NaviWordDatabase::predictJapaneseNextWords(const char16_t* twoBack,
                                                        const char16_t* previous, int32_t readingId,
                                                        std::vector<SuggestionEntry*>* list) {
  if (readingId == -1) return kNaviNoText;
  if (list == nullptr || previous == nullptr) return kResultMissingObject;
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  int32_t written = -1;
  int32_t writtenTwoBack = -1;
  EngineResult result = kResultSuccess;
  // An empty or unknown previous word leaves -1, and the call then succeeds without adding
  // anything.
  if (previous[0] != 0) result = japaneseWrittenId(previous, &written);
  if (result != kResultSuccess) return result;
  if (twoBack != nullptr && twoBack[0] != 0) result = japaneseWrittenId(twoBack, &writtenTwoBack);
  if (result != kResultSuccess) return result;
  // Two words of context are tried first, and an unknown word two back skips this step.
  if (written != -1 && writtenTwoBack != -1) {
    result = predictJapaneseAfterPair(readingId, written, writtenTwoBack, list);
    if (result != kResultSuccess) return result;
  }
  // Falls back to one word of context when the list is still empty, so entries the caller left in
  // it also suppress the fallback.
  if (written != -1 && list->empty()) return predictJapaneseAfterWord(readingId, written, list);
  return kResultSuccess;
}

EngineResult NaviWordDatabase::predictJapaneseAfterWord(int32_t readingId, int32_t previousWritten,
                                                        std::vector<SuggestionEntry*>* list) {
  if (readingId == -1 || previousWritten == -1) return kNaviNoText;
  return predictJapaneseAfter(readingId, previousWritten, -1, list);
}

EngineResult NaviWordDatabase::predictJapaneseAfterPair(int32_t readingId, int32_t previousWritten,
                                                        int32_t writtenTwoBack,
                                                        std::vector<SuggestionEntry*>* list) {
  // The check on writtenTwoBack matters because predictJapaneseAfter reads -1 as no condition on
  // the word before.
  if (readingId == -1 || previousWritten == -1 || writtenTwoBack == -1) return kNaviNoText;
  return predictJapaneseAfter(readingId, previousWritten, writtenTwoBack, list);
}

EngineResult NaviWordDatabase::predictJapaneseAfter(int32_t readingId, int32_t written,
                                                    int32_t writtenTwoBack,
                                                    std::vector<SuggestionEntry*>* list) {
  if (list == nullptr) return kResultMissingObject;
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const NaviTables& tables = *tables_;
  if (readingId < 0 || static_cast<size_t>(readingId) >= tables.readingPostings.size())
    return kResultSuccess;
  const uint32_t r = static_cast<uint32_t>(readingId);
  std::vector<NaviScoredPair> next, later;
  for (uint32_t number : tables.readingPostings[r]) {
    const NaviJapaneseNameRecord* name = nameOf(tables.japaneseNames, number);
    if (name == nullptr) continue;
    const size_t count = positionsOf(*name);
    const size_t j = firstPosition(*name, r, written);
    if (j >= count) continue;
    // Testing j == 0 first keeps j - 1 from wrapping below zero, and rejects names that begin with
    // the chosen word.
    if (writtenTwoBack != -1 &&
        (j == 0 || name->writtenIds[j - 1] != static_cast<uint32_t>(writtenTwoBack))) {
      continue;
    }
    if (j + 1 >= count) continue;
    // For a name A B C D and chosen word B, C is counted in `next` by names, while D goes to
    // `later` with its stored weight. The two scores are on different scales, so the vectors are
    // emitted separately.
    countPair(next, name->writtenIds[j + 1], name->readingIds[j + 1]);
    for (size_t k = j + 2; k < count; ++k) {
      const uint32_t id = name->writtenIds[k];
      later.push_back({score16(tables.writtenWeights[id]), id, name->readingIds[k]});
    }
  }
  const EngineResult result = emitJapanesePairs(next, list);
  if (result != kResultSuccess || list->size() >= kNaviMaxCandidates) return result;
  return emitJapanesePairs(later, list);
}

EngineResult NaviWordDatabase::japaneseReadingIds(const char16_t* reading, int32_t* exact,
                                                  std::vector<uint32_t>* longer, bool exactOnly) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const SuccinctTrie& trie = tables_->readingTrie;
  if (trie.empty()) return kResultBadArgument;
  if (reading == nullptr || exact == nullptr || (!exactOnly && longer == nullptr))
    return kResultMissingObject;
  *exact = -1;
  char key[kKeyBytes];
  uint32_t length = 0;
  // A reading that cannot be made into a key counts as unknown: success, with `exact` at -1 and
  // `longer` unchanged.
  if (!navitext::toKey(reading, key, kKeyBytes, &length)) return kResultSuccess;
  const int64_t found = navitext::lookupId(trie, key, length);
  if (found >= 0) *exact = static_cast<int32_t>(found);
  // Returns before `longer` is used, which is why it may be null when exactOnly is set.
  if (exactOnly) return kResultSuccess;
  TrieCursor cursor;
  cursor.setQuery(key, length);
  while (trie.predictiveSearch(cursor)) {
    // The search by prefix also yields the reading itself, which is left out here; with no exact
    // match `found` is negative and excludes nothing.
    if (static_cast<int64_t>(cursor.key().id()) != found) longer->push_back(cursor.key().id());
  }
  return kResultSuccess;
}

// Unknown text is a success with the id at -1, so callers must test the id as well as the result.
EngineResult NaviWordDatabase::japaneseWrittenId(const char16_t* text, int32_t* id) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (tables_->writtenTrie.empty()) return kResultBadArgument;
  if (text == nullptr || id == nullptr) return kResultMissingObject;
  *id = -1;
  char key[kKeyBytes];
  uint32_t length = 0;
  if (!navitext::toKey(text, key, kKeyBytes, &length)) return kResultSuccess;
  const int64_t found = navitext::lookupId(tables_->writtenTrie, key, length);
  if (found >= 0) *id = static_cast<int32_t>(found);
  return kResultSuccess;
}

// The buffer must hold kNaviTextUnits units; for id -1 it is left untouched.
EngineResult NaviWordDatabase::japaneseWrittenText(int32_t id, char16_t* text) {
  if (text == nullptr) return kResultMissingObject;
  if (id == -1) return kNaviNoText;
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  navitext::keyText(tables_->writtenTrie, id, text, kNaviTextUnits);
  return kResultSuccess;
}
