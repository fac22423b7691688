/*
 * Keeps counted words as separately allocated records behind a growing array of pointers. Both
 * ways of filling the list make a record with newEntry and hand it to append, which owns it from
 * then on; addOrCount searches first, while loadFromFile does not. Searches walk the array from
 * the start, so their cost grows with the list.
 */
#include "CountedWordList.h"

#include <cstdlib>

#include "TextFileReader.h"
#include "UnicodeText.h"
#include "zomsystem/zomstrings.h"

namespace {

constexpr size_t kReservedEntries = 20;

// The whole text, ignoring case; the length first, so a prefix never matches.
bool matches(const CountedWord* entry, const char16_t* key, size_t keyLength) {
  return entry->length == keyLength &&
         (keyLength == 0 ||
          unicodeStartsWithIgnoreCase(entry->text, entry->length, key, keyLength) == 1);
}

}  // namespace

CountedWordList::CountedWordList() {
  // A failed allocation is not an error yet: the capacity stays 0 and append tries again.
  entries_ = static_cast<CountedWord**>(std::malloc(kReservedEntries * sizeof(CountedWord*)));
  if (entries_ != nullptr) capacity_ = kReservedEntries;
}

CountedWordList::~CountedWordList() {
  for (size_t i = 0; i < count_; ++i) freeEntry(entries_[i]);
  std::free(entries_);
}

EngineResult CountedWordList::newEntry(CountedWord** entry, const char16_t* text) {
  if (entry == nullptr) return kResultBadArgument;
  *entry = nullptr;
  uint64_t length = 0;
  if (text == nullptr || ZOM_STATUS_FAILED(ZOMStrings_Length16(text, &length))) {
    return kResultBadArgument;
  }
  auto* made = static_cast<CountedWord*>(std::malloc(sizeof(CountedWord)));
  auto* copy = static_cast<char16_t*>(std::malloc((length + 1) * sizeof(char16_t)));
  // One of the two blocks may exist while the other does not; free ignores null, so both can be
  // released here. A failed copy is reported as lack of memory too.
  if (made == nullptr || copy == nullptr ||
      ZOM_STATUS_FAILED(ZOMStrings_Copy16(copy, length + 1, text))) {
    std::free(made);
    std::free(copy);
    return kResultOutOfMemory;
  }
  *made = CountedWord{1, length, copy};
  *entry = made;
  return kResultSuccess;
}

void CountedWordList::freeEntry(CountedWord* entry) {
  if (entry == nullptr) return;
  std::free(entry->text);
  std::free(entry);
}

// Takes over the entry in either case: it is stored, or freed when the array cannot grow, so
// callers must not free it after a failure.
EngineResult CountedWordList::append(CountedWord* entry) {
  if (count_ == capacity_) {
    // The capacity goes 20, 40, 80 and so on, growing when the 21st, 41st or 81st entry arrives.
    // From 0 it starts at 20, with realloc of a null array acting as malloc.
    const size_t grown = capacity_ == 0 ? kReservedEntries : capacity_ * 2;
    void* larger = std::realloc(entries_, grown * sizeof(CountedWord*));
    // A failed realloc leaves the old array valid, so the list stays usable.
    if (larger == nullptr) {
      freeEntry(entry);
      return kResultOutOfMemory;
    }
    entries_ = static_cast<CountedWord**>(larger);
    capacity_ = grown;
  }
  entries_[count_++] = entry;
  return kResultSuccess;
}

EngineResult CountedWordList::loadFromFile(const char* path) {
  char16_t* text = nullptr;
  if (TextFileReader::readFile(path, &text) != kResultSuccess) return kResultBadData;
  EngineResult result = kResultSuccess;
  const char16_t* cursor = text;
  char16_t line[kLineCapacity];
  // Stops at the first entry that cannot be made or stored, or when nextLine has no further line
  // to give, which counts as success.
  while (result == kResultSuccess &&
         TextFileReader::nextLine(&cursor, kLineCapacity, line, 1, nullptr) == kResultSuccess) {
    CountedWord* entry = nullptr;
    result = newEntry(&entry, line);
    if (result == kResultSuccess) result = append(entry);
  }
  std::free(text);
  return result;
}

bool CountedWordList::find(const WideString& word, size_t* position) const {
  const char16_t* key = word.data() != nullptr ? word.data() : u"";
  const size_t keyLength = word.length();
  // The first match wins. If a file held "cat" twice, a later addOrCount raises only the first
  // entry, leaving counts 2 and 1.
  for (size_t i = 0; i < count_; ++i) {
    if (matches(entries_[i], key, keyLength)) {
      if (position != nullptr) *position = i;
      return true;
    }
  }
  if (position != nullptr) *position = count_;
  return false;
}

bool CountedWordList::contains(const WideString& word) const { return find(word, nullptr); }

EngineResult CountedWordList::addOrCount(const WideString& word) {
  size_t position = 0;
  if (find(word, &position)) {
    ++entries_[position]->count;
    return kResultSuccess;
  }
  CountedWord* entry = nullptr;
  const EngineResult made = newEntry(&entry, word.data() != nullptr ? word.data() : u"");
  return made == kResultSuccess ? append(entry) : made;
}

EngineResult CountedWordList::getEntry(size_t index, WideString* word, uint64_t* count) const {
  if (index >= count_ || word == nullptr || count == nullptr) return kResultBadArgument;
  const CountedWord* entry = entries_[index];
  // The count is written only once the text has been copied.
  if (!word->assign(entry->text, entry->length)) return kResultOutOfMemory;
  *count = entry->count;
  return kResultSuccess;
}
