// The best-word list of a word cache and the ranking of words by their counts.
#include <algorithm>

#include "TraceOutput.h"
#include "engine/context/ContextCache.h"
#include "engine/dictionary/CompressedDictionary.h"

namespace {

// Keeps a cached ranking of a word cache's words by count and copies words with their counts into
// lists owned by callers. Changes to the words only mark the cached list stale, and the next
// reader refills it from the stored counts, while a change to one word's count can be patched in
// directly. The ranking methods that take ranges or ids go past the cached list and read counts
// straight from the store. Dictionary id 161 makes the export and both ranking methods succeed
// without adding a word.
constexpr uint8_t kNoSuggestionsDictionaryId = 161;

}  // namespace

// The type tag is compared before the static_cast, so a dictionary of another type gives null, as
// does the user's store. Callers must be ready for null.
CompressedDictionary* ContextCache::compressedDictionary() const {
  if (isUserStore() || dictionary_ == nullptr ||
      dictionary_->typeTag() != CompressedDictionary::classTag()) {
    return nullptr;
  }
  return static_cast<CompressedDictionary*>(dictionary_);
}

bool ContextCache::isMeaningful(WordId id) {
  if (isUserStore()) return isMeaningfulUserWord(id);
  CompressedDictionary* dictionary = compressedDictionary();
  return dictionary != nullptr && dictionary->isMeaningfulWord(id) != 0;
}

// Refilling is left to the next reader, so several changes in a row cost one rebuild.
void ContextCache::invalidateBestList() {
  bestList_.reset(0);
  bestListStale_ = 1;
}

void ContextCache::updateBestList(WordId id, uint32_t count, int32_t orderKey) {
  if (bestList_.capacity == 0) return;
  const int index = bestList_.findId(id);
  if (index >= 0) {
    bestList_.entries[index].score = count;
    // The new score can make a different entry the lowest, so the worst entry is worked out again.
    bestList_.updateWorst();
  } else {
    bestList_.insert(id, count, orderKey);
  }
}

void ContextCache::rebuildBestList() {
  if (!bestListStale_) return;
  bestList_.reset(0);
  if (bestList_.capacity != 0) {
    for (uint32_t position = 0; position < wordCount_; ++position) {
      const WordId id = storedWordId(position);
      const int32_t orderKey = owner_ != nullptr ? owner_->wordOrderKey(id) : 0;
      bestList_.insert(id, countAt(position), orderKey);
    }
  }
  // Cleared even when the capacity is 0, so later calls return at once; setBestListCapacity marks
  // the list stale again.
  bestListStale_ = 0;
}

const BestNList& ContextCache::bestList() {
  rebuildBestList();
  return bestList_;
}

EngineResult ContextCache::setBestListCapacity(uint16_t capacity) {
  // An equal capacity is a reason to stop only once entries exist; otherwise init still has to
  // run.
  if (!isWordCache() || (bestList_.entries != nullptr && capacity == bestList_.capacity)) {
    return kResultSuccess;
  }
  bestList_.release();
  bestListStale_ = 1;
  return bestList_.init(capacity);
}

EngineResult ContextCache::selectBestList(uint32_t) {
  bestListIndex_ = 0;
  return kResultSuccess;
}

// Only the index of a candidate's first unit is used. It is combined with the given dictionary id
// before the comparison, and null pages exclude nothing.
bool ContextCache::isExcludedByCandidates(const CandidatePages* pages, WordId id,
                                          uint8_t dictionaryId) {
  if (pages == nullptr) return false;
  for (const auto& page : *pages) {
    for (const CandidateWithText& entry : page) {
      // The whole-word flag marks a candidate that is one dictionary word.
      if (entry.candidate.readingBacked == 1 &&
          makeWordId(wordIdIndex(entry.candidate.unitIds[0]), dictionaryId) == id) {
        return true;
      }
    }
  }
  return false;
}

EngineResult ContextCache::exportBestWords(BestNList* out, const CandidatePages* exclusions,
                                           uint8_t slotFilter) {
  if (out == nullptr) return kResultBadArgument;
  if (!isLoadedWordCache()) return kResultNotInitialised;
  if (isDictionaryDisabled(dictionaryId_)) return kResultNotFound;
  if (dictionaryId_ == kNoSuggestionsDictionaryId) return kResultSuccess;
  // When this holds, words go out without a lookup, so the compressed dictionary may be absent.
  const bool everyWord = hasMeaningfulSingleCharacters(dictionaryId_);
  if (!everyWord && compressedDictionary() == nullptr) return kResultDictionaryMissing;
  rebuildBestList();
  // Only words already in the best list are considered. Filtered ones are not replaced by
  // lower-ranked words, so fewer may come out than the list holds.
  for (uint16_t i = 0; i < bestList_.count; ++i) {
    const BestNEntry& entry = bestList_.entries[i];
    if (slotFilter && isNoneSlot(wordIdSlotByte(entry.id))) continue;
    if (isExcludedByCandidates(exclusions, entry.id, dictionaryId_)) continue;
    if (isUserStore() && !offersUserWord(entry.id)) continue;
    if (everyWord || isMeaningful(entry.id)) out->insert(entry.id, entry.score, entry.orderKey);
  }
  return kResultSuccess;
}

EngineResult ContextCache::addRangeWords(const std::vector<WordIdRange>* ranges, BestNList* out,
                                         uint8_t meaningfulOnly) {
  if (ranges == nullptr || out == nullptr) return kResultSuccess;
  for (const WordIdRange& range : *ranges) {
    // A zero at either end skips the range. Ownership is tested on the first id alone; of the last
    // id only the index is used.
    if (range.first == 0 || range.last == 0 || !ownsWordId(range.first)) continue;
    // Entry index i lies at position i - 1; indexes beyond the words have no count.
    const uint32_t firstIndex = std::max<uint32_t>(wordIdIndex(range.first), 1);
    const uint32_t lastIndex = std::min(wordIdIndex(range.last), wordCount_);
    for (uint32_t index = firstIndex; index <= lastIndex; ++index) {
      // Adding the distance keeps the rest of the first id intact. With a first index of 5, index
      // 7 gives first + 2, and its count is at position 6.
      const WordId id = range.first + (index - wordIdIndex(range.first));
      if (meaningfulOnly && !isMeaningful(id)) continue;
      out->insert(id, countAt(index - 1), 0);
    }
  }
  return kResultSuccess;
}

EngineResult ContextCache::addWordRange(WordId first, WordId last, BestNList* out) {
  if (out == nullptr) return kResultBadArgument;
  if (!ownsWordId(first) || last < first) return kResultSuccess;
  uint32_t position = 0;
  findWordPosition(first, &position);
  if (!isUserStore()) {
    // With 3000 words, a last index of 5000 is cut to 3000, whose count is at position 2999.
    const uint32_t lastIndex = std::min(wordIdIndex(last), wordCount_);
    for (uint32_t index = std::max<uint32_t>(wordIdIndex(first), 1); index <= lastIndex; ++index) {
      out->insert(makeWordId(index, dictionaryId_), countAt(index - 1), 0);
    }
    return kResultSuccess;
  }
  // The user's words are sorted without the variant bit.
  const WordId lastKey = last & ~kUserWordVariantBit;
  // Masking both sides keeps a variant of the last word inside the range, and the sort order lets
  // the loop stop at the first greater key.
  for (; position < wordCount_ && (wordIds_[position] & ~kUserWordVariantBit) <= lastKey;
       ++position) {
    out->insert(wordIds_[position], countAt(position), 0);
  }
  return kResultSuccess;
}

EngineResult ContextCache::rankWords(const std::vector<WordIdRange>* ranges,
                                     const std::vector<WordId>& ids, BestNList* out) {
  if (out == nullptr) return kResultBadArgument;
  if (!isLoadedWordCache()) return kResultNotInitialised;
  if (wordCount_ == 0) return kResultSuccess;
  if (isDictionaryDisabled(dictionaryId_)) return kResultNotFound;
  if (dictionaryId_ == kNoSuggestionsDictionaryId) return kResultSuccess;
  // The user's store ignores ranges and ranks only the listed ids; a dictionary store takes both.
  if (!isUserStore()) addRangeWords(ranges, out, 0);
  for (WordId id : ids) {
    uint32_t count = 0;
    const EngineResult found = wordCount(id, &count);
    if (found == kResultNotFound) continue;
    // Words inserted before the failure stay in the caller's list.
    if (found != kResultSuccess) return found;
    out->insert(id, count, 0);
  }
  return kResultSuccess;
}

EngineResult ContextCache::rankWordIds(const std::vector<WordIdRange>* ranges, const WordId* ids,
                                       uint32_t length, BestNList* out, uint8_t meaningfulOnly) {
  if (!isLoadedWordCache()) return kResultNotInitialised;
  if (out == nullptr || (ids == nullptr && length != 0)) return kResultBadArgument;
  if (wordCount_ == 0) return kResultSuccess;
  if (isDictionaryDisabled(dictionaryId_)) return kResultNotFound;
  if (dictionaryId_ == kNoSuggestionsDictionaryId) return kResultSuccess;
  // Unlike rankWords, a dictionary store uses only the ranges here and ignores the ids.
  if (!isUserStore()) return addRangeWords(ranges, out, meaningfulOnly);
  for (uint32_t i = 0; i < length; ++i) {
    uint32_t count = 0;
    const EngineResult found = wordCount(ids[i], &count);
    if (found == kResultNotFound) continue;
    if (found != kResultSuccess) return found;
    if (!meaningfulOnly || isMeaningfulUserWord(ids[i])) out->insert(ids[i], count, 0);
  }
  return kResultSuccess;
}

EngineResult ContextCache::dumpBestList() {
  if (!isWordCache()) return kind_;
  // Prints the list as it stands, without a rebuild, so pending changes do not show.
  debugPrintFormat("Cache\t%d\n", static_cast<int>(bestListIndex_));
  debugPrintFormat("Size\t%d\n", bestList_.count);
  debugPrintFormat("Capacity\t%d\n", bestList_.capacity);
  debugPrintFormat("Replace\t%d\n", bestList_.worst);
  debugPrint("id\tindex\tlength\tcount\n");
  for (uint16_t i = 0; i < bestList_.count; ++i) {
    const BestNEntry& entry = bestList_.entries[i];
    debugPrintFormat("%02d\t%08X\t%02d\t%d\n", i, entry.id, entry.orderKey,
                     static_cast<int>(entry.score));
  }
  return kResultSuccess;
}

// Returns n even when entries is null and only the heading was printed.
uint32_t dumpBestEntries(int32_t number, const BestNEntry* entries, uint32_t n) {
  debugPrintFormat("Context Pairs %d\n", number);
  for (uint32_t i = 0; entries != nullptr && i < n; ++i) {
    debugPrintFormat("%d\t%08X\t%d\t%d\n", static_cast<int>(i), entries[i].id,
                     static_cast<int>(entries[i].score), entries[i].orderKey);
  }
  return n;
}
