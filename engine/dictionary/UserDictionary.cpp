// UserDictionary: construction, the dictionary interface, and the small operations the word
// sets share with their neighbours (lengths, the user's word store, the second set's removal).
#include "engine/dictionary/UserDictionary.h"

#include <atomic>
#include <new>

#include "CharClass.h"
#include "EngineAllocation.h"

namespace {

// Builds and tears down the dictionary object and keeps its change bookkeeping. Both vectors of a
// set point at the same heap entries, so the teardown paths free entries through the id vector
// alone and then clear the text vector. Edits pass through the mark functions, which set the dirty
// flag, take a new revision and flag the key indexes as stale. The word store and caches are
// handed in by the caller and addressed by WordIds rebuilt from entry ids.
constexpr char16_t kDisplayName[] = u"USER";

}  // namespace

// The slot is tested too, because the set bit is defined only for this dictionary's ids.
bool isSecondSetUserWordId(WordId id) {
  return wordIdSlot(id) == kDictionaryUser && (id & kUserWordSecondSet) != 0;
}

bool textLess(const char16_t* a, const char16_t* b) {
  // Stops at the first difference or at the end of a, so a prefix sorts first: for "ab" and "abc"
  // the NUL is compared with c and the result is true.
  while (*a != 0 && *a == *b) {
    ++a;
    ++b;
  }
  return *a < *b;
}

UserDictionary* UserDictionary::create() { return createEngineObject<UserDictionary>(); }

const void* UserDictionary::classTag() {
  // Only the address serves as the tag; the value is irrelevant.
  static const char tag = 0;
  return &tag;
}

UserDictionary::UserDictionary() {
  dictionaryId_ = kDictionaryUser;
  active_ = 1;
  displayName_ = kDisplayName;
  // A constructor has no result to return, so failed allocations are reported through this global.
  if (!workText_.allocate(kUserWordTextUnits + 1)) gConstructionFailed = 1;
  try {
    correctionCandidates_.reserve(kUserCorrectionCandidateReserve);
  } catch (const std::bad_alloc&) {
    gConstructionFailed = 1;
  }
  initLanguageFlags();
}

UserDictionary::~UserDictionary() {
  freeAllWords();
  releaseKeyIndexes();
  newWordPending_ = 0;
  navigationMode_ = 0;
}

void UserDictionary::freeAllWords() {
  for (UserWordEntry* entry : wordsById_) destroyEntry(entry);
  for (UserWordEntry* entry : secondWordsById_) destroyEntry(entry);
  wordsById_.clear();
  wordsByText_.clear();
  secondWordsById_.clear();
  secondWordsByText_.clear();
  capsBitmaps_.clear();
  readingRecords_.clear();
  wordAssociations_.clear();
  revision_ = newRevision();
}

EngineResult UserDictionary::getDictionaryId(uint8_t* out) {
  if (out == nullptr) return kResultBadArgument;
  *out = dictionaryId_;
  return kResultSuccess;
}

const char16_t* UserDictionary::getDisplayName() { return loaded_ != 0 ? displayName_ : nullptr; }

EngineResult UserDictionary::getDataVersion(uint32_t* out) {
  if (out == nullptr) return kResultBadArgument;
  *out = fileVersion_;
  return kResultSuccess;
}

void UserDictionary::markListChange() {
  if (listHandleCount_ > 0) listChanged_ = 1;
  listChangeMark_ = lastListHandle_;
}

uint64_t UserDictionary::newRevision() {
  // Shared by all dictionaries and incremented before use, so the first revision is 1 and 0 is
  // never issued.
  static std::atomic<uint64_t> last{0};
  return ++last;
}

void UserDictionary::markWordsChanged() {
  markDirty();
  keyIndexStale_ = 1;
  markListChange();
}

void UserDictionary::resetCorrectionCache(uint32_t mask) {
  for (uint32_t set = 0; set < 2; ++set) {
    const uint32_t bit = set == 0 ? kUserFirstSetMask : kUserSecondSetMask;
    // A mask of 5 (1 | 4) resets both sets; a mask of 4 leaves the first set's cache valid.
    if ((mask & bit) == 0 || correctionCacheValid_[set] == 0) continue;
    correctionCacheValid_[set] = 0;
    correctionCacheLength_[set] = 0;
    correctionCacheCount_[set] = 0;
  }
}

uint32_t UserDictionary::wordLength(WordId id) {
  const UserWordEntry* entry = findEntryById(wordIdIndex(id));
  return entry != nullptr ? static_cast<uint32_t>(entry->length) : 0;
}

bool UserDictionary::isRankableWord(WordId id) {
  char16_t text[kUserWordTextUnits];
  uint8_t flags = 0;
  if (getWord(id, text, &flags) != kResultSuccess) return false;
  // Two or more units are enough; a single unit must be a letter or digit, so a lone punctuation
  // mark is refused.
  return (text[0] != 0 && text[1] != 0) || unicodeIsLetterOrDigit(text[0]);
}

EngineResult UserDictionary::syncContextStore(ContextWordStore* store) {
  if (store == nullptr) return kResultMissingObject;
  if (store->dictionaryId() != kDictionaryUser || store->kind() != kContextKindWords) {
    return kResultFalse;
  }
  if (store->itemCount() == wordsById_.size() + secondWordsById_.size()) return kResultSuccess;
  for (const UserWordVector* set : {&wordsById_, &secondWordsById_}) {
    for (const UserWordEntry* entry : *set) {
      if (entry->id == 0) continue;
      const WordId id = makeWordId(static_cast<uint32_t>(entry->id), kDictionaryUser);
      uint32_t count = 0;
      // Counts the store already holds are left alone.
      if (store->wordCount(id, &count) == kResultNotFound) store->setWordCount(id, 1);
    }
  }
  return kResultSuccess;
}

EngineResult UserDictionary::removeSecondSetWords(WordCacheRemover* caches, uint8_t force) {
  if (active_ == 0 && force == 0) return kResultRefused;
  if (secondWordsById_.empty()) return kResultSuccess;
  if (caches == nullptr) return kResultMissingObject;
  // Caches go first, while the entries still exist: a failure returns before any entry is freed,
  // though earlier words have already left the caches.
  for (const UserWordEntry* entry : secondWordsById_) {
    const WordId id = makeWordId(static_cast<uint32_t>(entry->id), dictionaryId_);
    if (caches->removeWordFromCaches(id) != kResultSuccess) return kResultFalse;
  }
  for (UserWordEntry* entry : secondWordsById_) destroyEntry(entry);
  secondWordsById_.clear();
  secondWordsByText_.clear();
  // Uses the old last id, so it must precede the reset below. First-set bitmaps have smaller keys
  // and stay.
  if (lastSecondWordId_ >= kUserWordFirstSecondSetId) {
    capsBitmaps_.erase(capsBitmaps_.lower_bound(kUserWordFirstSecondSetId),
                       capsBitmaps_.upper_bound(lastSecondWordId_));
  }
  lastSecondWordId_ = kUserWordSecondSet;
  keyIndexStale_ = 1;
  markDirty();
  return kResultSuccess;
}
