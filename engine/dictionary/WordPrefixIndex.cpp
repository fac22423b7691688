// Building the word prefix index in one pass over the words in ascending order, and the checks
// and queries on its tables.
#include "engine/dictionary/WordPrefixIndex.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "EngineAllocation.h"
#include "engine/base/RecordList.h"
#include "engine/dictionary/CjkBridgeInterface.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "zomsystem/zomstrings.h"

namespace {

// The count wraps to 0 at kPrefixChildWordLimit, so a stored 0 means no child words or a whole
// multiple of the limit. The two flags are masked out and put back, since they share the byte with
// the count.
void addChildWord(PrefixEntry* entry) {
  const uint8_t count = (entry->childWords() + 1) % kPrefixChildWordLimit;
  entry->flags =
      static_cast<uint8_t>((entry->flags & (kPrefixExactWord | kPrefixFirstChildAfterWord)) |
                           (count << kPrefixChildWordShift));
}

// Tells equality only and does not stop at a NUL: both arrays must hold count units, so callers
// compare the word's length first.
bool sameUnits(const char16_t* a, const char16_t* b, size_t count) {
  return std::memcmp(a, b, count * sizeof(char16_t)) == 0;
}

// ZOMStrings_Compare16's order: unit by unit, as unsigned numbers. A missing word sorts as an
// empty one.
bool readingBefore(const char16_t* a, const char16_t* b) {
  int32_t difference = 0;
  // Two missing words compare as equal and give false, as the strict order std::sort needs.
  ZOMStrings_Compare16(a != nullptr ? a : u"", b != nullptr ? b : u"", &difference);
  return difference < 0;
}

// Swapping with an empty temporary frees the array at once, where clear() would keep its capacity.
template <typename T>
void releaseVector(std::vector<T>* list) {
  std::vector<T>().swap(*list);
}

}  // namespace

// The current entry of each prefix length while the words pass. A level's entry is appended to
// its table when a word with other first units arrives or a word too short for the level ends
// its run, so each entry is appended exactly once, in word order.
class WordPrefixIndex::Builder {
 public:
  Builder(std::vector<PrefixEntry>* tables, bool cjk) : tables_(tables), cjk_(cjk) {}

  // False when an append runs out of memory.
  bool add(const char16_t* word, size_t length, uint32_t entry) {
    // Levels go from short to long because open() updates the parent level, which must already
    // stand for this word. Take "a" 10, "ab" 11, "abc" 12, "b" 13: the first three open one level
    // each and stretch the shorter ones. Then "b" appends "a" as 10-12, "ab" as 11-12 and "abc" as
    // 12-12, and its own entry, 13-13, waits for finish().
    for (uint32_t k = 1; k <= kPrefixMaxLength; ++k) {
      Level& level = levels_[k - 1];
      if (length >= k) {
        if (!level.open || !sameUnits(level.entry.units, word, k)) {
          if (level.open && !appendRecord(&tables_[k - 1], level.entry)) return false;
          open(k, word, length, entry);
        }
        // Moves on with each word of the run, longer ones included, so first to last spans all
        // words under the prefix.
        level.entry.last = entry;
      } else if (level.open) {
        if (!appendRecord(&tables_[k - 1], level.entry)) return false;
        level.open = false;
      }
    }
    // Runs after the loop, when the third level surely holds this word's first three units. In a
    // word list "abcd" counts once for "abc", and "abcde" after it adds nothing. In a readings
    // list "abcde" counts even when no "abcd" came before.
    if (length > kPrefixMaxLength && !sameUnits(lastFour_, word, 4)) {
      std::memcpy(lastFour_, word, sizeof lastFour_);
      // A readings list counts every new four-unit prefix; a word list only four-unit words.
      if (cjk_ || length == 4) addChildWord(&levels_[2].entry);
    }
    return true;
  }

  // Must follow the last add(): the entries still open exist only in levels_ until they are
  // appended here.
  bool finish() {
    for (uint32_t k = 1; k <= kPrefixMaxLength; ++k) {
      Level& level = levels_[k - 1];
      if (level.open && !appendRecord(&tables_[k - 1], level.entry)) return false;
      level.open = false;
    }
    return true;
  }

 private:
  struct Level {
    PrefixEntry entry{};
    bool open = false;
    bool childOpened = false;  // levels 1 and 2: an entry of the next level began under this one
  };

  // Overwrites the level's entry, so add() has to append the old one first.
  void open(uint32_t k, const char16_t* word, size_t length, uint32_t entry) {
    Level& level = levels_[k - 1];
    level.entry = PrefixEntry{};
    std::memcpy(level.entry.units, word, k * sizeof(char16_t));
    // Settled by the word that opens the run. In ascending order a prefix that is itself a word
    // comes before the longer words that begin with it, so no later word needs to set the flag.
    level.entry.flags = length == k ? kPrefixExactWord : 0;
    level.entry.first = entry;
    level.open = true;
    level.childOpened = false;
    if (k < 2) return;
    Level& parent = levels_[k - 2];
    // Only the first child entry can take the flag: with "a" a word, "ab" gets it and a following
    // "ac" does not. childOpened is set even when the parent is no word, so later children are
    // never mistaken for the first.
    if (!parent.childOpened) {
      if (parent.entry.exactWord()) level.entry.flags |= kPrefixFirstChildAfterWord;
      parent.childOpened = true;
    }
    // Only words exactly one unit longer than the parent count: "ab" counts for "a", "abc" for
    // "ab" but not for "a".
    if (length == k) addChildWord(&parent.entry);
  }

  std::vector<PrefixEntry>* tables_;
  bool cjk_;
  Level levels_[kPrefixMaxLength];
  char16_t lastFour_[4] = {};
};

WordPrefixIndex::~WordPrefixIndex() { clear(); }

// A failed reservation does not stop the others, and the tables remain usable, as appending can
// still grow them.
bool WordPrefixIndex::reserveTables(size_t oneUnit, size_t twoUnit, size_t threeUnit) {
  const size_t capacities[kPrefixMaxLength] = {oneUnit, twoUnit, threeUnit};
  bool reserved = true;
  for (uint32_t i = 0; i < kPrefixMaxLength; ++i) {
    try {
      tables_[i].reserve(capacities[i]);
    } catch (const std::bad_alloc&) {
      reserved = false;
    }
  }
  return reserved;
}

void WordPrefixIndex::releaseSpecialRows() {
  rows_.reset();
  rowCount_ = 0;
}

void WordPrefixIndex::clear() {
  releaseSpecialRows();
  for (std::vector<PrefixEntry>& table : tables_) releaseVector(&table);
  dictionaryId_ = 0;
  dataVersion_ = 0;
  loaded_ = 0;
}

// Keeps the two- and three-unit tables. Afterwards oneUnitWordRange() reports zeros and
// checkAgainstDictionary() refuses a dictionary that is not CJK, as both look at the one-unit
// table.
void WordPrefixIndex::releaseBuildTables() {
  releaseSpecialRows();
  releaseVector(&tables_[0]);
}

// Marks the index as loaded before build() has filled any table; the clear() on build's failure
// path takes the mark back.
EngineResult WordPrefixIndex::setHeader(uint8_t dictionaryId, uint32_t dataVersion) {
  dictionaryId_ = dictionaryId;
  dataVersion_ = dataVersion;
  loaded_ = 1;
  return kResultSuccess;
}

// Copies the alternatives too, so the index owns its rows. A dictionary without special rows is a
// success. Running out of memory midway leaves the rows copied so far in place, for the caller to
// clear.
EngineResult WordPrefixIndex::copySpecialRows(CompressedDictionary* dictionary) {
  const SpecialCharacterRow* rows = nullptr;
  const uint32_t count = dictionary->specialCharacterTable(&rows);
  if (count == 0 || rows == nullptr) return kResultSuccess;
  rows_.reset(new (kEngineAlloc) PrefixIndexRow[count]);
  if (!rows_) return kResultOutOfMemory;
  rowCount_ = count;
  for (uint32_t r = 0; r < count; ++r) {
    PrefixIndexRow& copy = rows_[r];
    copy.base = rows[r].base;
    if (rows[r].alternativeCount == 0) continue;
    copy.alternatives.reset(new (kEngineAlloc) char16_t[rows[r].alternativeCount]);
    if (!copy.alternatives) return kResultOutOfMemory;
    std::memcpy(copy.alternatives.get(), rows[r].alternatives,
                rows[r].alternativeCount * sizeof(char16_t));
    // Set only once the array is there and filled, so a row does not claim alternatives it lacks.
    copy.alternativeCount = rows[r].alternativeCount;
  }
  return kResultSuccess;
}

EngineResult WordPrefixIndex::buildFromDictionary(CompressedDictionary* dictionary,
                                                  Builder* builder) {
  uint32_t first = 0;
  uint32_t count = 0;
  EngineResult result = dictionary->getEntryRange(&first, &count);
  if (result != kResultSuccess) return result;
  char16_t text[kWordBufferUnits];
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t attribute = 0;
    result = dictionary->getWord(first + i, text, &attribute);
    if (result != kResultSuccess) return result;
    const size_t length = std::char_traits<char16_t>::length(text);
    // The entry number is the WordId itself, unlike in buildFromReadings(), where it is a
    // position. The words are not sorted here: the builder relies on WordId order being text
    // order.
    if (!builder->add(text, length, first + i)) return kResultOutOfMemory;
  }
  return kResultSuccess;
}

EngineResult WordPrefixIndex::buildFromReadings(CompressedDictionary* dictionary,
                                                Builder* builder) {
  CjkBridgeInterface* bridge = dictionary->cjkBridge();
  if (bridge == nullptr) return kResultMissingObject;
  CjkWordList list;
  EngineResult result = bridge->collectAllWords(&list, bridge->inputType());
  if (result != kResultSuccess) return result;
  // From here on errors are kept in result instead of returned, so that the list reaches
  // releaseWordList() on every path.
  const uint64_t count = list.words != nullptr ? list.count : 0;
  // Entry numbers are positions in the sorted list, held in 32 bits.
  if (count > UINT32_MAX) result = kResultBadData;
  // The builder needs words with the same prefix side by side; unsorted, one prefix would get
  // several entries. The sort moves only the pointers in the bridge's list.
  if (result == kResultSuccess) std::sort(list.words, list.words + count, readingBefore);
  for (uint64_t i = 0; result == kResultSuccess && i < count; ++i) {
    // Empty words sort to the front and open no entry but still use up positions: after two of
    // them the first real word is number 2.
    const char16_t* word = list.words[i] != nullptr ? list.words[i] : u"";
    const size_t length = std::char_traits<char16_t>::length(word);
    if (!builder->add(word, length, static_cast<uint32_t>(i))) result = kResultOutOfMemory;
  }
  bridge->releaseWordList(&list);
  return result;
}

EngineResult WordPrefixIndex::build(CompressedDictionary* dictionary) {
  if (dictionary == nullptr) return kResultBadArgument;
  clear();
  // The result is ignored on purpose: without the reserve the tables grow as they are filled.
  reserveTables(kOneUnitReserve, kTwoUnitReserve, kThreeUnitReserve);
  uint8_t id = 0;
  uint32_t version = 0;
  EngineResult result = dictionary->getDictionaryId(&id);
  if (result == kResultSuccess) result = dictionary->getDataVersion(&version);
  if (result == kResultSuccess) {
    setHeader(id, version);
    result = copySpecialRows(dictionary);
  }
  if (result == kResultSuccess) {
    const bool cjk = isCjkDictionaryId(id);
    Builder builder(tables_, cjk);
    result =
        cjk ? buildFromReadings(dictionary, &builder) : buildFromDictionary(dictionary, &builder);
    // Skipped after an error, since the whole index is then cleared.
    if (result == kResultSuccess && !builder.finish()) result = kResultOutOfMemory;
  }
  // A half-built index would pass for a whole one: it goes.
  if (result != kResultSuccess) clear();
  return result;
}

EngineResult WordPrefixIndex::checkAgainstDictionary(CompressedDictionary* dictionary) const {
  if (dictionary == nullptr) return kResultBadArgument;
  uint8_t id = 0;
  EngineResult result = dictionary->getDictionaryId(&id);
  if (result != kResultSuccess) return result;
  // Their entry numbers are positions in the converter's readings, not WordIds.
  if (isCjkDictionaryId(id)) return kResultSuccess;
  uint32_t first = 0;
  uint32_t count = 0;
  result = dictionary->getEntryRange(&first, &count);
  if (result != kResultSuccess) return result;
  // An index without one-unit entries is refused even when the ids match.
  if (dictionaryId_ != id || tables_[0].empty()) return kResultBadFileHeader;
  // The dictionary's WordIds are [first, end); the range stays inside the id byte's slot.
  const uint64_t end = uint64_t{first} + count;
  for (const std::vector<PrefixEntry>& table : tables_) {
    for (const PrefixEntry& entry : table) {
      // With first 100 and count 50, end is 150: an entry 120-149 passes, while 120-150 or 99-110
      // fails. For an empty dictionary end equals first, so no entry can pass.
      if (entry.first < first || entry.first > entry.last || entry.last >= end) {
        return kResultBadFileHeader;
      }
    }
  }
  return kResultSuccess;
}

EngineResult WordPrefixIndex::oneUnitWordRange(uint32_t* first, uint32_t* last,
                                               uint32_t* span) const {
  if (first == nullptr || last == nullptr || span == nullptr) return kResultBadArgument;
  *first = 0;
  *last = 0;
  *span = 0;
  const std::vector<PrefixEntry>& table = tables_[0];
  // An empty table is no error; the caller recognizes it by a span of 0.
  if (table.empty()) return kResultSuccess;
  // Starting from the opposite extremes lets the first entry replace both values. Entries 5-9 and
  // 10-10 give first 5, last 10 and span 6, both ends counted.
  uint32_t lowest = UINT32_MAX;
  uint32_t highest = 0;
  for (const PrefixEntry& entry : table) {
    lowest = std::min(lowest, entry.first);
    highest = std::max(highest, entry.last);
  }
  *first = lowest;
  *last = highest;
  *span = highest >= lowest ? highest - lowest + 1 : 0;
  return kResultSuccess;
}
