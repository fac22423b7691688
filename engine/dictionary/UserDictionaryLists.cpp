// UserDictionary: listings of the words: numbered list handles that tell a pager whether the
// words changed since its listing began, pages of word texts in display form, and the plain
// word lists of the engine core and the data upgrader.
//
// A page's texts are restored to the capitalisation they were added with, which may make a text
// longer than its stored form (a capital sharp s becomes "SS"). Each text is restored in a work
// buffer with room for the longest restoration and collected before the caller's buffer is
// sized, so nothing is ever written past a buffer.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "EngineAllocation.h"
#include "Hangul.h"
#include "engine/base/RecordList.h"
#include "engine/dictionary/UserDictionary.h"

namespace {

// Every unit may upper-case into three.
constexpr size_t kRestoredTextUnits = kUserWordTextUnits * 3 + 1;

}  // namespace

// Hands out the next number, counting up from 1, so a later listing has a higher handle than an
// earlier one and hasChangedSince can compare by order. Returns 0, which is no valid handle, when
// the table is full; a handle stays open until releaseListHandle.
uint32_t UserDictionary::newListHandle() {
  if (listHandleCount_ >= kUserListHandleCapacity) return 0;
  const uint32_t handle = lastListHandle_ + 1;
  lastListHandle_ = handle;
  listHandles_[listHandleCount_++] = handle;
  return handle;
}

// A range test, not a search of the table: a handle that was released while later ones stay open
// still passes here. Code that needs an open handle must look it up as well, as releaseListHandle
// does.
EngineResult UserDictionary::checkListHandle(uint32_t handle) const {
  if (handle == 0 || handle > lastListHandle_) return kResultBadArgument;
  if (listHandleCount_ == 0) return kResultNotInitialised;
  return kResultSuccess;
}

EngineResult UserDictionary::releaseListHandle(uint32_t handle) {
  const EngineResult checked = checkListHandle(handle);
  if (checked != kResultSuccess) return checked;
  uint32_t* const end = listHandles_ + listHandleCount_;
  uint32_t* const found = std::find(listHandles_, end, handle);
  if (found == end) return kResultBadArgument;
  // Closing the gap keeps the open handles packed at the front and in ascending order, so the next
  // one can go at index listHandleCount_.
  std::copy(found + 1, end, found);
  --listHandleCount_;
  // Numbering restarts once no listing is open, and the change marks must go with it. A mark of 3
  // left behind would make the next handle, 1, look changed from the start, because 3 >= 1.
  if (listHandleCount_ == 0) {
    lastListHandle_ = 0;
    listChanged_ = 0;
    listChangeMark_ = 0;
  }
  return kResultSuccess;
}

EngineResult UserDictionary::hasChangedSince(uint32_t handle, uint8_t* changed) const {
  const EngineResult checked = checkListHandle(handle);
  if (checked != kResultSuccess) return checked;
  // The mark is a handle number, and listings up to that number count as changed. With a mark of
  // 2, handles 1 and 2 report a change and handle 3 does not.
  if (changed != nullptr) *changed = listChanged_ != 0 && listChangeMark_ >= handle ? 1 : 0;
  return kResultSuccess;
}

// The word's display form into out (kRestoredTextUnits units): 1 with its length.
EngineResult UserDictionary::displayForm(const UserWordEntry* entry, char16_t* out,
                                         uint64_t* length) {
  // Words stored as jamo are composed instead of having their case restored. The length is
  // measured on the result, since composing can leave fewer units than were stored.
  if ((entry->flags & kUserWordJamo) != 0) {
    hangulComposeJamo(entry->text, out);
    *length = std::char_traits<char16_t>::length(out);
    return kResultSuccess;
  }
  const auto units = static_cast<size_t>(entry->length);
  // The extra unit carries the terminator along, so out is a complete string before restoreCase
  // rewrites it in place.
  std::memcpy(out, entry->text, (units + 1) * sizeof(char16_t));
  *length = units;
  const EngineResult restored = restoreCase(entry, out, length, kRestoredTextUnits, entry->flags);
  // Measured again because the restored text may be longer than the stored one.
  if (restored == kResultSuccess) *length = std::char_traits<char16_t>::length(out);
  return restored;
}

// Builds one page from positions first to last, both included, in either direction. The outputs
// are handed over only once both arrays exist, so a failed call leaves the caller nothing to free;
// the count is then 0 if the three output pointers were given. An empty vector fails the range
// test, as no position is below its size.
EngineResult UserDictionary::listWordTexts(const UserWordVector& words, const PageRequest& request,
                                           std::vector<int32_t>* positions) {
  if (request.pointers == nullptr || request.buffer == nullptr || request.count == nullptr) {
    return kResultBadArgument;
  }
  *request.count = 0;
  if (request.handle == nullptr) return kResultBadArgument;
  if (request.first >= words.size() || request.last >= words.size()) return kResultBadArgument;
  // A zero handle asks for a new listing, and a non-zero one continues it on a later page. This
  // comes after the range test so that a bad request uses up no handle. If a later step fails, the
  // new handle stays open in *request.handle.
  if (*request.handle == 0 && (*request.handle = newListHandle()) == 0) {
    return kUserResultNoneAvailable;
  }
  const bool upward = request.last >= request.first;
  // Subtracting the smaller position avoids unsigned wrap-around, and the 1 counts the last
  // position: first 7 and last 3 give 4 + 1 = 5 words, visited as 7, 6, 5, 4, 3.
  const uint64_t range = (upward ? request.last - request.first : request.first - request.last) + 1;
  std::vector<char16_t> texts;
  std::vector<size_t> offsets;
  std::unique_ptr<char16_t[]> work(new (kEngineAlloc) char16_t[kRestoredTextUnits]);
  // Reserving an offset per position up front is what lets the push_back in the loop stand outside
  // the try block.
  if (!work || !reserveRecords(&offsets, range)) return kResultOutOfMemory;
  for (uint64_t step = 0; step < range; ++step) {
    const uint64_t p = upward ? request.first + step : request.first - step;
    const UserWordEntry* entry = words[p];
    // Skipped words leave no gap in the page, so the returned count can be smaller than the range.
    if (!showsNavigation(static_cast<uint32_t>(entry->id))) continue;
    uint64_t length = 0;
    const EngineResult shown = displayForm(entry, work.get(), &length);
    if (shown != kResultSuccess) return shown;
    // Offsets are kept instead of pointers because texts may move while it grows.
    offsets.push_back(texts.size());
    try {
      texts.insert(texts.end(), work.get(), work.get() + length + 1);
    } catch (const std::bad_alloc&) {
      return kResultOutOfMemory;
    }
    const UserReadingRecord* record = readingRecordOf(*entry);
    // Notes words whose reading record has more than one code; jamo words and words without a
    // record are passed over.
    if (positions != nullptr && (entry->flags & kUserWordJamo) == 0 && record != nullptr &&
        record->codeCount > 1) {
      const auto position = static_cast<int32_t>(upward ? p : range - p);
      if (!appendRecord(positions, position)) return kResultOutOfMemory;
    }
  }
  // The spare element keeps both arrays non-empty when no word of the range is shown. Ownership
  // passes to the caller, who gives the pair back through releaseWordPage.
  std::unique_ptr<char16_t[]> buffer(new (kEngineAlloc) char16_t[texts.size() + 1]);
  std::unique_ptr<char16_t*[]> pointers(new (kEngineAlloc) char16_t*[offsets.size() + 1]);
  if (!buffer || !pointers) return kResultOutOfMemory;
  std::copy(texts.begin(), texts.end(), buffer.get());
  buffer[texts.size()] = 0;
  for (size_t i = 0; i < offsets.size(); ++i) pointers[i] = buffer.get() + offsets[i];
  *request.buffer = buffer.release();
  *request.pointers = pointers.release();
  *request.count = offsets.size();
  return kResultSuccess;
}

EngineResult UserDictionary::listWordTextsByText(const PageRequest& request) {
  return listWordTexts(wordsByText_, request, nullptr);
}

EngineResult UserDictionary::listWordTextsById(const PageRequest& request) {
  return listWordTexts(wordsById_, request, nullptr);
}

// Adds to a page the positions noted by listWordTexts. rangeSize receives the width of the
// request, which may exceed the number of texts, and positionCount is added to rather than set, so
// the caller must give it a starting value.
EngineResult UserDictionary::listWordTextsWithReadings(const UserWordVector& words,
                                                       const PageRequest& request,
                                                       int32_t** positions, uint64_t* positionCount,
                                                       uint64_t* rangeSize) {
  if (positions == nullptr || positionCount == nullptr || rangeSize == nullptr) {
    return kResultBadArgument;
  }
  std::vector<int32_t> kept;
  const EngineResult result = listWordTexts(words, request, &kept);
  if (result != kResultSuccess) return result;
  const uint64_t range = (request.last >= request.first ? request.last - request.first
                                                        : request.first - request.last) +
                         1;
  // At most one position is noted per word of the range, so an array of that size holds whatever
  // was kept.
  std::unique_ptr<int32_t[]> array(new (kEngineAlloc) int32_t[range]);
  // The page already belongs to the caller at this point, so it is freed and cleared here to keep
  // the rule that a failed call leaves nothing to release. The list handle stays open.
  if (!array) {
    delete[] * request.buffer;
    delete[] * request.pointers;
    *request.buffer = nullptr;
    *request.pointers = nullptr;
    *request.count = 0;
    return kResultOutOfMemory;
  }
  std::copy(kept.begin(), kept.end(), array.get());
  *positions = array.release();
  *positionCount += kept.size();
  *rangeSize = range;
  return kResultSuccess;
}

EngineResult UserDictionary::listWordTextsWithReadingsByText(const PageRequest& request,
                                                             int32_t** positions,
                                                             uint64_t* positionCount,
                                                             uint64_t* rangeSize) {
  return listWordTextsWithReadings(wordsByText_, request, positions, positionCount, rangeSize);
}

EngineResult UserDictionary::listWordTextsWithReadingsById(const PageRequest& request,
                                                           int32_t** positions,
                                                           uint64_t* positionCount,
                                                           uint64_t* rangeSize) {
  return listWordTextsWithReadings(wordsById_, request, positions, positionCount, rangeSize);
}

// The texts share one buffer and the pointers lead into it, so two deletes free a whole page. Null
// arguments do no harm.
void UserDictionary::releaseWordPage(char16_t** pointers, char16_t* buffer) {
  delete[] pointers;
  delete[] buffer;
}

EngineResult UserDictionary::listWords(std::vector<UserWordListRecord>* list, uint64_t first,
                                       uint64_t maximum) const {
  if (list == nullptr) return kResultBadArgument;
  list->clear();
  // Comparing p - first with maximum avoids the sum first + maximum, which would wrap for a caller
  // passing the largest value to mean no limit.
  for (uint64_t p = first; p < wordsByText_.size() && p - first < maximum; ++p) {
    const UserWordEntry* entry = wordsByText_[p];
    const UserWordListRecord record{makeWordId(static_cast<uint32_t>(entry->id), kDictionaryUser),
                                    entry->text};
    if (!appendRecord(list, record)) return kResultOutOfMemory;
  }
  return list->empty() ? kResultNotFound : kResultSuccess;
}

// Appends without clearing, so listAllWords can join two vectors in one list. A first position
// past the end adds nothing and still succeeds; the callers turn an empty list into
// kResultNotFound.
EngineResult UserDictionary::appendWordDetails(std::vector<UserWordDetail>* list,
                                               const UserWordVector& words, uint64_t first,
                                               uint64_t maximum) const {
  for (uint64_t p = first; p < words.size() && p - first < maximum; ++p) {
    const UserWordEntry* entry = words[p];
    const UserWordDetail detail{makeWordId(static_cast<uint32_t>(entry->id), kDictionaryUser),
                                entry->flags, entry->length, entry->text};
    if (!appendRecord(list, detail)) return kResultOutOfMemory;
  }
  return kResultSuccess;
}

EngineResult UserDictionary::listWordDetails(std::vector<UserWordDetail>* list, uint64_t first,
                                             uint64_t maximum) const {
  if (list == nullptr) return kResultBadArgument;
  list->clear();
  const EngineResult result = appendWordDetails(list, wordsByText_, first, maximum);
  if (result != kResultSuccess) return result;
  return list->empty() ? kResultNotFound : kResultSuccess;
}

EngineResult UserDictionary::listAllWords(std::vector<UserWordDetail>* list) const {
  if (list == nullptr) return kResultBadArgument;
  list->clear();
  // The words of the second set follow those of the first, each in its own text order; the two are
  // not merged. When memory runs out, the list keeps what was appended so far.
  for (const UserWordVector* words : {&wordsByText_, &secondWordsByText_}) {
    const EngineResult result = appendWordDetails(list, *words, 0, words->size());
    if (result != kResultSuccess) return result;
  }
  return list->empty() ? kResultNotFound : kResultSuccess;
}
