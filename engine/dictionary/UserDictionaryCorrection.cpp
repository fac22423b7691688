// UserDictionary: the error-tolerant search of the user's words against the typed keys.
//
// One or two keys: every word of a set is scored; words that begin alike (ignoring case) share
// the verdict of the first of them. Three or more keys: a first pass keeps the words whose first
// n - 1 units pass against the typed keys, a second pass scores them against all n keys. A word
// found only by the prefix match costs the matrix's row cost at its own length when it is within
// the length tolerance, else at the input length, on every path. Found words go into the
// whole-word list (within the length tolerance) or the completion list, by cost ascending and
// frequency descending.
#include <algorithm>

#include "EditDistanceMatrix.h"
#include "RankedList.h"
#include "engine/base/RecordList.h"
#include "engine/dictionary/UserDictionary.h"
#include "zomsystem/zomstrings_case.h"

namespace {

constexpr int32_t kCompareLanguage = 1;

bool beginsAlike(const char16_t* a, const char16_t* b, uint64_t n) {
  int32_t difference = 0;
  ZOMStrings_CompareNoCaseN16(a, b, n, kCompareLanguage, &difference);
  return difference == 0;
}

}  // namespace

struct UserDictionary::CorrectionVerdict {
  bool found = false;
  bool withinTolerance = false;
  int32_t cost = 0;
};

EngineResult UserDictionary::judgeCorrection(const UserWordEntry* entry, bool fullScore,
                                             CorrectionVerdict* verdict) {
  EditDistanceMatrix* matrix = correction_.matrix;
  *verdict = {};
  const auto units = static_cast<uint32_t>(entry->length);
  if (fullScore && (entry->flags & kUserWordJamo) == 0) {
    int32_t cost = 0;
    int32_t within = 0;
    int32_t valid = 0;
    const EngineResult scored =
        matrix->scoreCandidate(entry->text, units, &cost, &within, &valid, this);
    if (scored != kResultSuccess) return scored;
    if (valid == 1) {
      verdict->found = true;
      verdict->withinTolerance = within == 1;
      verdict->cost = cost;
      return kResultSuccess;
    }
  }
  int32_t within = 0;
  const EngineResult matched = matrix->matchPrefix(entry->text, units, &within, this);
  if (matched != kResultSuccess || within != 1) return matched;
  const bool tolerated = matrix->withinLengthTolerance(units);
  verdict->found = true;
  verdict->withinTolerance = tolerated;
  verdict->cost = matrix->rowCost(tolerated ? units : matrix->inputLength());
  return kResultSuccess;
}

EngineResult UserDictionary::rankCorrection(const UserWordEntry* entry,
                                            const CorrectionVerdict& verdict) {
  const WordId id = makeWordId(static_cast<uint32_t>(entry->id), kDictionaryUser);
  uint32_t frequency = 0;
  if (correction_.readingsWanted != 0) {
    const UserReadingRecord* record = readingRecordOf(*entry);
    for (uint32_t r = 0; record != nullptr && r < record->readingCount; ++r) {
      const uint32_t index = record->valueIndexes[r];
      if (index < readingValues_.size()) frequency = std::max(frequency, readingValues_[index]);
    }
  } else {
    const EngineResult counted = correction_.counts->getWordCount(id, &frequency);
    if (counted != kResultSuccess) return counted;
  }
  RankedList* list = verdict.withinTolerance ? correction_.whole : correction_.completions;
  if (list == nullptr) return kResultSuccess;
  return list->insert(static_cast<int32_t>(id), static_cast<uint32_t>(std::max(verdict.cost, 0)),
                      frequency);
}

EngineResult UserDictionary::collectShortCorrections(const UserWordVector& words, uint32_t set,
                                                     uint64_t* matches) {
  const char16_t* typed = correction_.text;
  const uint64_t n = correction_.length;
  if (n == 1) resetCorrectionCache(set == 0 ? kUserFirstSetMask : kUserSecondSetMask);
  EngineResult result = correction_.matrix->setInput(typed, static_cast<uint32_t>(n), this);
  if (result != kResultSuccess) return result;
  const UserWordEntry* leader = nullptr;
  CorrectionVerdict verdict;
  for (UserWordEntry* entry : words) {
    entry->searchMark = 0;
    const bool opensPrefix = leader == nullptr || !beginsAlike(entry->text, leader->text, n);
    if (opensPrefix) {
      leader = entry;
      if ((result = judgeCorrection(entry, true, &verdict)) != kResultSuccess) return result;
    }
    if (!verdict.found || !showsNavigation(static_cast<uint32_t>(entry->id))) continue;
    ++*matches;
    // Every found word, not only the first of its prefix: a word that shares the prefix but not
    // the next key is kept by the next search's first pass only when it is marked.
    entry->searchMark = 1;
    if ((result = rankCorrection(entry, verdict)) != kResultSuccess) return result;
  }
  return kResultSuccess;
}

EngineResult UserDictionary::keepCorrectionCandidates(const UserWordVector& words, bool cached) {
  const char16_t* typed = correction_.text;
  const uint64_t n = correction_.length;
  correctionCandidates_.clear();
  const auto keys = static_cast<uint32_t>(std::max<uint64_t>(n - 1, 3));
  EngineResult result = correction_.matrix->setInput(typed, keys, this);
  if (result != kResultSuccess) return result;
  const UserWordEntry* leader = nullptr;
  bool kept = false;
  for (size_t j = 0; j < words.size(); ++j) {
    UserWordEntry* entry = words[j];
    const auto units = static_cast<uint64_t>(entry->length);
    if (units < n - 1) continue;
    if (cached && entry->searchMark == 0 && !beginsAlike(entry->text, typed, n)) continue;
    entry->searchMark = 0;
    if (leader == nullptr || !beginsAlike(entry->text, leader->text, n - 1)) {
      leader = entry;
      int32_t match = 0;
      if ((entry->flags & kUserWordJamo) == 0) {
        result = correction_.matrix->isKeyboardNeighbourMatch(
            entry->text, static_cast<uint32_t>(n - 1), 0, &match, this);
        if (result != kResultSuccess) return result;
      }
      if (match != 1) {
        result = correction_.matrix->matchPrefix(entry->text, static_cast<uint32_t>(n - 1), &match,
                                                 this);
        if (result != kResultSuccess) return result;
      }
      kept = match == 1;
    }
    if (kept && !appendRecord(&correctionCandidates_, static_cast<uint32_t>(j))) {
      return kResultOutOfMemory;
    }
  }
  return kResultSuccess;
}

EngineResult UserDictionary::collectLongCorrections(const UserWordVector& words, bool cached,
                                                    uint64_t* matches) {
  EngineResult result = keepCorrectionCandidates(words, cached);
  if (result != kResultSuccess) return result;
  result = correction_.matrix->setInput(correction_.text, static_cast<uint32_t>(correction_.length),
                                        this);
  if (result != kResultSuccess) return result;
  for (const uint32_t j : correctionCandidates_) {
    UserWordEntry* entry = words[j];
    CorrectionVerdict verdict;
    if ((result = judgeCorrection(entry, true, &verdict)) != kResultSuccess) return result;
    if (!verdict.found) continue;
    if (correction_.readingsWanted != 0) {
      if (entry->readingIndex == -1) continue;
      if (!appendRecord(correction_.list,
                        makeWordId(static_cast<uint32_t>(entry->id), kDictionaryUser))) {
        return kResultOutOfMemory;
      }
    } else {
      if (entry->readingIndex != -1 || !showsNavigation(static_cast<uint32_t>(entry->id))) {
        continue;
      }
      ++*matches;
      entry->searchMark = 1;
    }
    if ((result = rankCorrection(entry, verdict)) != kResultSuccess) return result;
  }
  return kResultSuccess;
}

EngineResult UserDictionary::collectCorrections(uint32_t set) {
  const UserWordVector& words = set == 0 ? wordsByText_ : secondWordsByText_;
  const char16_t* typed = correction_.text;
  const uint64_t n = correction_.length;
  if (keyMap_ == nullptr || typed == nullptr) return kResultBadArgument;
  if (n == 0 || words.empty()) return kResultNotFound;
  const uint64_t cachedLength = correctionCacheLength_[set];
  // The remembered input narrows only where a search without it answers the same: the same
  // input again, and the third key after two. Beyond three keys a word may pass the prefix match
  // of n keys (a third of the keys may be wrong) that missed the one of n - 1, so such a search
  // starts afresh.
  const bool followsOn = cachedLength == n || (n == 3 && cachedLength == 2);
  const bool cacheStays = correctionCacheValid_[set] != 0 && cachedLength != 0 && followsOn &&
                          beginsAlike(typed, correctionCacheText_[set], cachedLength);
  if (!cacheStays) resetCorrectionCache(set == 0 ? kUserFirstSetMask : kUserSecondSetMask);
  uint64_t matches = 0;
  const EngineResult result = n <= 2 ? collectShortCorrections(words, set, &matches)
                                     : collectLongCorrections(words, cacheStays, &matches);
  if (result != kResultSuccess) return result;
  if (matches == 0) {
    resetCorrectionCache(set == 0 ? kUserFirstSetMask : kUserSecondSetMask);
    return kResultNotFound;
  }
  if (n == 1) return kResultSuccess;
  const uint64_t stored = std::min<uint64_t>(n, kUserWordTextUnits - 1);
  std::char_traits<char16_t>::copy(correctionCacheText_[set], typed, stored);
  correctionCacheText_[set][stored] = 0;
  correctionCacheLength_[set] = stored;
  correctionCacheCount_[set] = matches;
  correctionCacheValid_[set] = 1;
  return kResultSuccess;
}

EngineResult UserDictionary::findCorrections(const char16_t* text, uint64_t length, uint32_t,
                                             EditDistanceMatrix* matrix, uint32_t,
                                             std::vector<uint32_t>* list, RankedList* whole,
                                             RankedList* completions, WordCountSource* counts,
                                             uint8_t readingsWanted) {
  if (completionEnabled_ != 1) return kResultSuccess;
  if (matrix == nullptr || list == nullptr || (counts == nullptr && readingsWanted == 0) ||
      length > kUserWordMaxUnits) {
    return kResultBadArgument;
  }
  correction_ = {text, length, matrix, list, whole, completions, counts, readingsWanted};
  EngineResult result = wordsByText_.empty() ? kResultNotFound : collectCorrections(0);
  if ((result == kResultSuccess || result == kResultNotFound) && !secondWordsByText_.empty()) {
    result = collectCorrections(1);
  }
  if (result != kResultSuccess || length <= 3) return result;
  for (const RankedList* ranked : {whole, completions}) {
    const RankedListNode* node = ranked != nullptr ? ranked->head : nullptr;
    for (uint16_t i = 0; ranked != nullptr && i < ranked->count && node != nullptr;
         ++i, node = node->next) {
      const auto id = static_cast<WordId>(node->item);
      if (wordIdSlot(id) != kDictionaryUser || !showsNavigation(id)) continue;
      if (!appendRecord(list, id)) return kResultOutOfMemory;
    }
  }
  std::sort(list->begin(), list->end());
  return kResultSuccess;
}
