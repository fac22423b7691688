/*
 * Manages ranked suggestions, each a word with a possible following word and the candidate it came
 * from, through creation, reuse, comparison, sorting and release. Callers work on arrays of
 * pointers to records: an array is allocated with all its records, reset in place between uses,
 * filled from an entry list and released with the same count. Sorting such an array moves only the
 * pointers, so a record keeps its address. Phrase pairs are stored by value and are sorted by
 * swapping their contents instead.
 */
#include "engine/core/RankedSuggestion.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "EngineAllocation.h"
#include "EngineStatus.h"
#include "TraceOutput.h"
#include "UnicodeText.h"
#include "UtfConversion.h"

void SuggestionWord::reset() {
  wordId = 0;
  byteA = byteB = 0;
  valueA = 0;
  text.clear();
  attribute = 0;
  valueB = flags = reserved = 0;
  score = 0.0;
  textLength = valueC = correctionCost = 0;
  companionText.clear();
  companionId = -1;
}

// The texts are copied first because only they can fail. On false the numbers are unchanged,
// though text may already hold the new word. A field added to the record has to be handled here,
// in reset() and in swap().
bool SuggestionWord::assign(const SuggestionWord& other) {
  if (this == &other) return true;
  if (!text.assign(other.text) || !companionText.assign(other.companionText)) return false;
  wordId = other.wordId;
  byteA = other.byteA;
  byteB = other.byteB;
  valueA = other.valueA;
  attribute = other.attribute;
  valueB = other.valueB;
  flags = other.flags;
  reserved = other.reserved;
  score = other.score;
  textLength = other.textLength;
  valueC = other.valueC;
  correctionCost = other.correctionCost;
  companionId = other.companionId;
  return true;
}

// Trading the strings' contents avoids copying text, which lets sortPhrasePairs move records
// without a failure path.
void SuggestionWord::swap(SuggestionWord& other) noexcept {
  std::swap(wordId, other.wordId);
  std::swap(byteA, other.byteA);
  std::swap(byteB, other.byteB);
  std::swap(valueA, other.valueA);
  text.swap(other.text);
  std::swap(attribute, other.attribute);
  std::swap(valueB, other.valueB);
  std::swap(flags, other.flags);
  std::swap(reserved, other.reserved);
  std::swap(score, other.score);
  std::swap(textLength, other.textLength);
  std::swap(valueC, other.valueC);
  std::swap(correctionCost, other.correctionCost);
  companionText.swap(other.companionText);
  std::swap(companionId, other.companionId);
}

RankedSuggestion::RankedSuggestion() {
  // reset() touches only some of the source's fields, so init() has to set up the whole candidate
  // once beforehand.
  source.init();
  reset();
}

void RankedSuggestion::reset() {
  position = 0;
  word.reset();
  followingWord.reset();
  source.wordId = kWordCandidateNoWord;
  source.value = 0;
  // A count of 0 is enough to empty the unit list; the stored units themselves are left as they
  // were.
  source.unitCount = 0;
  source.dictionaryId = 0;
  source.readingBacked = 0;
  source.coversWholeReading = 0;
  source.inputLength = 0;
  followingWordTried = 0;
  freeFollowingWord = 1;
}

bool RankedSuggestion::sameTexts(const RankedSuggestion& other) const {
  // Both words must match, and two empty following words count as equal.
  return textsEqualIgnoringCase(word.text, other.word.text) &&
         textsEqualIgnoringCase(followingWord.text, other.followingWord.text);
}

bool RankedSuggestion::sameTextsExact(const RankedSuggestion& other) const {
  return textsEqual(word.text, other.word.text) &&
         textsEqual(followingWord.text, other.followingWord.text);
}

void RankedSuggestion::dictionaryIds(uint8_t* wordSlot, uint8_t* followingSlot) const {
  if (wordSlot != nullptr) *wordSlot = wordIdSlotByte(word.wordId);
  if (followingSlot != nullptr) *followingSlot = wordIdSlotByte(followingWord.wordId);
}

// A word slot that differs from the given one fails unless it is 0, which clears the given one;
// with the flag, a following slot that is not 0 is adopted by a given 0 and must equal any other.
int RankedSuggestion::matchesDictionaryIds(uint8_t* wordSlot, uint8_t* followingSlot,
                                           uint8_t withFollowing) const {
  if (wordSlot == nullptr || followingSlot == nullptr) return 0;
  const uint8_t own = wordIdSlotByte(word.wordId);
  // With an own slot of 0 and a given 67, the given one becomes 0 and the check goes on; an own 68
  // against 67 fails at once.
  if (own != *wordSlot) {
    if (own != 0) return 0;
    *wordSlot = 0;
  }
  if (withFollowing != 0) {
    const uint8_t following = wordIdSlotByte(followingWord.wordId);
    if (following != 0) {
      if (*followingSlot == 0) {
        *followingSlot = following;
      } else if (*followingSlot != following) {
        // The given word slot may already have been cleared here, so a result of 0 does not mean
        // the arguments are unchanged.
        return 0;
      }
    }
  }
  return 1;
}

// The caller owns the array and its records and hands both back through
// releaseRankedSuggestionArray with the same count.
EngineResult createRankedSuggestionArray(RankedSuggestion*** array, uint64_t count) {
  constexpr auto reported = reportedBy<kStatusModulePredictionCore>;
  if (array == nullptr || count == 0) return reported(kResultBadArgument, __LINE__);
  *array = new (kEngineAlloc) RankedSuggestion*[count];
  if (*array == nullptr) return reported(kResultOutOfMemory, __LINE__);
  // The slots start as null so that a failure part way can release the full count. If the third of
  // five records fails, two are deleted and the other three deletes do nothing.
  std::fill(*array, *array + count, nullptr);
  for (uint64_t i = 0; i < count; ++i) {
    (*array)[i] = new (kEngineAlloc) RankedSuggestion();
    if ((*array)[i] == nullptr) {
      releaseRankedSuggestionArray(array, count);
      return reported(kResultOutOfMemory, __LINE__);
    }
  }
  return kResultSuccess;
}

// The count must be the one given at creation. The caller's pointer becomes null, so a second call
// returns at once.
void releaseRankedSuggestionArray(RankedSuggestion*** array, uint64_t count) {
  if (array == nullptr || *array == nullptr) return;
  for (uint64_t i = 0; i < count; ++i) delete (*array)[i];
  delete[] * array;
  *array = nullptr;
}

EngineResult resetRankedSuggestions(RankedSuggestion** array, uint64_t count) {
  if (array == nullptr) return kResultSuccess;
  for (uint64_t i = count; i-- > 0;) {
    if (array[i] != nullptr) array[i]->reset();
  }
  return kResultSuccess;
}

// The range is half open: from 2 to 5 resets records 2, 3 and 4, and from at or above to resets
// none. The caller keeps to within the array.
void resetRankedSuggestionRange(RankedSuggestion** array, uint64_t from, uint64_t to) {
  if (array == nullptr) return;
  for (uint64_t i = from; i < to; ++i) {
    if (array[i] != nullptr) array[i]->reset();
  }
}

bool textsEqual(const WideString& a, const WideString& b) {
  // The comparison below receives no lengths, so they are checked here first; two empty texts are
  // equal without calling it.
  if (a.length() != b.length()) return false;
  if (a.length() == 0) return true;
  return unicodeCompare(a.data(), b.data()) == 0;
}

bool textsEqualIgnoringCase(const WideString& a, const WideString& b) {
  // Lengths must agree even when case is ignored, so a pair whose case forms differ in length,
  // such as "ß" and "SS", is unequal.
  if (a.length() != b.length()) return false;
  if (a.length() == 0) return true;
  return unicodeCompareIgnoreCase(a.data(), b.data()) == 0;
}

namespace {

// qsort passes the address of an array element, which is itself a pointer, hence the double
// dereference. A null element must not reach the comparators.
const RankedSuggestion& at(const void* element) {
  return **static_cast<RankedSuggestion* const*>(element);
}

// Scores are compared rather than subtracted, since a difference such as 0.9 - 0.5 would become 0
// as an int.
int byHigherScore(double a, double b) { return a > b ? -1 : (a < b ? 1 : 0); }

// The difference of the text lengths taken as 32-bit numbers.
int byShorterText(const RankedSuggestion& a, const RankedSuggestion& b) {
  // Lengths 3 and 5 wrap to 4294967294 when subtracted, which reads as -2 when signed, so the
  // shorter text goes first.
  const auto difference = static_cast<int32_t>(static_cast<uint32_t>(a.word.textLength) -
                                               static_cast<uint32_t>(b.word.textLength));
  return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

// This is the last tie-breaker of the two qsort orderings by score and length, because qsort does
// not keep equal elements in order.
int byLowerPosition(const RankedSuggestion& a, const RankedSuggestion& b) {
  return a.position < b.position ? -1 : (a.position > b.position ? 1 : 0);
}

// After pass i, slot i holds the record that goes first among those left. Equal records may change
// places: flags 2, 2, 1 swap the first with the last, putting the former first 2 behind the other.
// Writing the bound as i + 1 < count also keeps a count of 0 from wrapping.
template <typename Before>
void exchangeSort(RankedSuggestion** array, uint64_t count, Before before) {
  if (array == nullptr) return;
  for (uint64_t i = 0; i + 1 < count; ++i) {
    for (uint64_t j = i + 1; j < count; ++j) {
      if (before(*array[j], *array[i])) std::swap(array[i], array[j]);
    }
  }
}

}  // namespace

int compareByScoreThenLength(const void* a, const void* b) {
  const RankedSuggestion& x = at(a);
  const RankedSuggestion& y = at(b);
  // A higher score wins whatever the length; only between equal scores does a text of 3 units go
  // before one of 5.
  if (const int order = byHigherScore(x.word.score, y.word.score); order != 0) return order;
  if (const int order = byShorterText(x, y); order != 0) return order;
  return byLowerPosition(x, y);
}

int compareByLengthThenScore(const void* a, const void* b) {
  const RankedSuggestion& x = at(a);
  const RankedSuggestion& y = at(b);
  // Here length decides first, and the score only separates texts of the same length.
  if (const int order = byShorterText(x, y); order != 0) return order;
  if (const int order = byHigherScore(x.word.score, y.word.score); order != 0) return order;
  return byLowerPosition(x, y);
}

// The arguments point at the pairs themselves, not at pointers to them, so at() does not apply.
// The first word's score plays no part.
int comparePairsByFollowingScore(const void* a, const void* b) {
  return byHigherScore(static_cast<const PhraseCompletionPair*>(a)->followingWord.score,
                       static_cast<const PhraseCompletionPair*>(b)->followingWord.score);
}

// Records with the same id compare as equal, with no tie-breaker, so their order after a qsort is
// unspecified.
int compareByWordId(const void* a, const void* b) {
  const WordId x = at(a).word.wordId;
  const WordId y = at(b).word.wordId;
  return x < y ? -1 : (x > y ? 1 : 0);
}

int compareByPosition(const void* a, const void* b) { return byLowerPosition(at(a), at(b)); }

void sortByScore(RankedSuggestion** array, uint64_t count) {
  if (array != nullptr && count > 1)
    std::qsort(array, count, sizeof *array, compareByScoreThenLength);
}

void sortByLength(RankedSuggestion** array, uint64_t count) {
  if (array != nullptr && count > 1)
    std::qsort(array, count, sizeof *array, compareByLengthThenScore);
}

// Insertion sort that swaps whole records: the pairs hold strings that own their buffers.
void sortPhrasePairs(PhraseCompletionPair* pairs, uint64_t count) {
  if (pairs == nullptr) return;
  for (uint64_t i = 1; i < count; ++i) {
    // A pair moves forward only while its score is strictly higher, so equal pairs keep their
    // order. Following scores 0.3, 0.7, 0.5 become 0.7, 0.3, 0.5 and then 0.7, 0.5, 0.3.
    for (uint64_t j = i; j > 0 && comparePairsByFollowingScore(&pairs[j], &pairs[j - 1]) < 0; --j) {
      pairs[j].word.swap(pairs[j - 1].word);
      pairs[j].followingWord.swap(pairs[j - 1].followingWord);
    }
  }
}

void sortByFlags(RankedSuggestion** array, uint64_t count) {
  exchangeSort(array, count, [](const RankedSuggestion& a, const RankedSuggestion& b) {
    return a.word.flags < b.word.flags;
  });
}

// Unlike sortByScore, this looks at the score alone and leaves the order of ties open.
void sortByScoreDescending(RankedSuggestion** array, uint64_t count) {
  exchangeSort(array, count, [](const RankedSuggestion& a, const RankedSuggestion& b) {
    return a.word.score > b.word.score;
  });
}

void sortByLengthAscending(RankedSuggestion** array, uint64_t count) {
  if (array == nullptr) return;
  for (uint64_t pass = 0; pass + 1 < count; ++pass) {
    // Each pass carries the longest remaining text to the end, so the next one can stop a slot
    // earlier. Lengths 5, 3, 4 become 3, 5, 4 and then 3, 4, 5 in one pass. Equal lengths are not
    // swapped and keep their order.
    for (uint64_t i = 0; i + 1 < count - pass; ++i) {
      if (array[i + 1]->word.textLength < array[i]->word.textLength)
        std::swap(array[i], array[i + 1]);
    }
  }
}

uint32_t flagsForEntryKind(uint32_t kind) {
  // Kinds 1 to 3 give a single bit, 5 gives another, and the rest, including 0 and 4, give 6,
  // which sets two bits.
  if (kind >= 1 && kind <= 3) return 1;
  if (kind == 5) return 16;
  return 6;
}

EngineResult fillFromEntryList(const SuggestionListEntry* entries, uint64_t entryCount,
                               RankedSuggestion** array, uint64_t capacity, uint64_t* filled) {
  // The count is zeroed before the arguments are checked, so a caller reads 0 after a refused call
  // too.
  if (filled != nullptr) *filled = 0;
  if (array == nullptr || filled == nullptr || (entries == nullptr && entryCount != 0))
    return kResultBadArgument;
  // Entries beyond the capacity are dropped: five entries into three records fill three. The array
  // must hold a record in each slot used.
  for (uint64_t i = 0; i < entryCount && i < capacity; ++i) {
    SuggestionWord& word = array[i]->word;
    // If this copy fails, *filled still counts the records completed before it. Fields not written
    // here, such as the following word, keep their earlier values.
    if (!word.text.assign(entries[i].text)) return kResultOutOfMemory;
    word.textLength = entries[i].text.length();
    word.wordId = entries[i].wordId;
    // With the same score everywhere, sortByScore orders these records by length and then
    // position.
    word.score = 1.0;
    word.flags = flagsForEntryKind(entries[i].kind);
    *filled = i + 1;
  }
  return kResultSuccess;
}

// Keeps the first entry of each text and closes the gaps in order: A, B, A, C becomes A, B, C with
// a count of 3. Each entry is checked only against those already kept.
void removeDuplicateTexts(SuggestionListEntry* entries, uint64_t* count) {
  if (entries == nullptr || count == nullptr) return;
  uint64_t kept = 0;
  for (uint64_t i = 0; i < *count; ++i) {
    bool repeated = false;
    for (uint64_t j = 0; j < kept && !repeated; ++j)
      repeated = textsEqual(entries[j].text, entries[i].text);
    if (repeated) continue;
    if (kept != i) {
      // Swapping moves the text without an allocation; the entries past the new count still hold
      // valid leftover strings.
      entries[kept].text.swap(entries[i].text);
      entries[kept].wordId = entries[i].wordId;
      entries[kept].kind = entries[i].kind;
    }
    ++kept;
  }
  *count = kept;
}

void dumpRankedSuggestions(RankedSuggestion* const* array, uint64_t count, const char* title) {
  debugPrintFormat("Suggestions:%s\n", title != nullptr ? title : "");
  if (array == nullptr) return;
  for (uint64_t i = 0; i < count; ++i) {
    const SuggestionWord& word = array[i]->word;
    // One byte is held back from the conversion so the terminator written at its end position
    // fits; the text gets at most 127 bytes.
    uint8_t utf8[128] = {};
    const char16_t* from = word.text.data();
    uint8_t* to = utf8;
    if (from != nullptr)
      utf16ToUtf8(&from, from + word.text.length(), &to, utf8 + sizeof utf8 - 1, 0);
    *to = 0;
    char line[200];
    // The output is cut to the line buffer if it runs long, and the second column is a constant 0.
    std::snprintf(line, sizeof line, "%02d\t%02d\t%02d\t%08X\t%s\t%.9lf\t0x%02X\t%s\n",
                  static_cast<int>(i), 0, static_cast<int>(word.textLength),
                  static_cast<unsigned>(word.wordId), reinterpret_cast<const char*>(utf8),
                  word.score, static_cast<unsigned>(word.flags),
                  (word.flags & kCandidateFromContext) != 0 ? "Context" : "UniFreq");
    debugPrint(line);
  }
}
