// UserDictionary: adding, finding, classifying and deleting words.
//
// Both vectors of a set hold the same entries. A deletion finds the entry itself (not merely an
// equal id or text) in both, so a word file that holds two equal texts or ids can never leave a
// freed entry behind in one of them.
#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "CharClass.h"
#include "EngineAllocation.h"
#include "Hangul.h"
#include "UnicodeCase.h"
#include "engine/base/RecordList.h"
#include "engine/dictionary/UserDictionary.h"
#include "engine/dictionary/UserWordLanguage.h"

namespace {

// The view takes its length from the entry, so no NUL is searched for. It borrows the entry's
// buffer and must not outlive the entry.
std::u16string_view viewOf(const UserWordEntry* entry) {
  return {entry->text, static_cast<size_t>(entry->length)};
}

// nextId sets the navigation bit according to the mode at the time of adding, so whole ids need
// not ascend even though their counters do. Comparing ids without that bit keeps the id vectors
// fit for bisection.
uint32_t orderedId(uint32_t id) { return id & ~kUserWordNavigation; }

// The bound is tested before the unit is read, so text[length] is never touched. Without a NUL in
// the range the result is length itself.
uint64_t unitsBeforeNul(const char16_t* text, uint64_t length) {
  uint64_t n = 0;
  while (n < length && text[n] != 0) ++n;
  return n;
}

// Length of a NUL-terminated text, or limit + 1 when it is longer than limit.
uint64_t measureUpTo(const char16_t* text, uint64_t limit) {
  // The one extra unit tells a text of exactly limit units from a longer one: with limit 3, "abc"
  // gives 3 and "abcd" gives 4.
  return unitsBeforeNul(text, limit + 1);
}

bool holdsKorean(const char16_t* text, uint64_t n) {
  for (uint64_t i = 0; i < n; ++i) {
    if (hangulIsKoreanChar(text[i])) return true;
  }
  return false;
}

bool holdsSyllable(const char16_t* text, uint64_t n) {
  for (uint64_t i = 0; i < n; ++i) {
    if (hangulIsSyllable(text[i])) return true;
  }
  return false;
}

// The jamo of the first n units; false (nothing written) for a text longer than a word, whose
// decomposition could outgrow the buffer.
bool decomposeKorean(const char16_t* text, uint64_t n,
                     char16_t (&jamo)[kUserKoreanDecomposeUnits]) {
  // The buffer has room for five units for each unit of the longest word, plus the NUL.
  static_assert(kUserWordMaxUnits * 5 + 1 <= kUserKoreanDecomposeUnits);
  if (n > kUserWordMaxUnits) return false;
  // The first n units of text need not be followed by a NUL, and hangulDecomposeSyllables is given
  // no length, so it works on a terminated copy. The length test above keeps that copy within
  // bounds.
  char16_t source[kUserWordTextUnits];
  std::memcpy(source, text, n * sizeof(char16_t));
  source[n] = 0;
  return hangulDecomposeSyllables(source, jamo) == kResultSuccess;
}

// The form a word's text is stored in: a text with a Hangul syllable as its jamo (in buffer),
// any other text as it is. False for a text longer than a word, which no entry can hold.
bool storedForm(const char16_t* text, const char16_t** form,
                char16_t (&buffer)[kUserKoreanDecomposeUnits]) {
  const uint64_t length = measureUpTo(text, kUserWordMaxUnits);
  if (length > kUserWordMaxUnits) return false;
  *form = text;
  // Here form still equals text. Callers compare the two pointers to learn whether the text was
  // decomposed, and a form that points into buffer is valid only as long as the caller's buffer.
  if (!holdsSyllable(text, length)) return true;
  if (!decomposeKorean(text, length, buffer)) return false;
  *form = buffer;
  return true;
}

// The capitalisation flags of a word being added. Every character counts, whatever the first
// one is: a word that opens with a sign or a character without case ("+ab", "漢ab") is
// capitalised by its letters, never taken for one in capitals.
uint8_t capitalisationClass(const char16_t* text, uint64_t n) {
  // A capital in first place is kept apart from later ones, because only a later capital together
  // with a small letter makes a word mixed. "ab" is all lower, "Ab" initial cap, "AB" and "12"
  // have no lower, "aB" and "ABc" are mixed. The caller must pass at least one unit, since text[0]
  // is read unconditionally.
  bool firstUpper = false;
  bool hasLower = false;
  bool laterUpper = false;
  const CharClassMask first = unicodeCharClass(text[0]);
  if ((first & kCharClassUppercase) != 0) {
    firstUpper = true;
  } else if ((first & kCharClassLowercase) != 0) {
    hasLower = true;
  }
  for (uint64_t i = 1; i < n && text[i] != 0; ++i) {
    const CharClassMask classes = unicodeCharClass(text[i]);
    if ((classes & kCharClassUppercase) != 0) laterUpper = true;
    if ((classes & kCharClassLowercase) != 0) hasLower = true;
    // Both facts can only go from false to true, so the answer is settled here and the rest of the
    // word need not be read.
    if (laterUpper && hasLower) return kUserWordMixedCase;
  }
  if (!hasLower) return kUserWordNoLower;
  return firstUpper ? kUserWordInitialCap : kUserWordAllLower;
}

bool isCapitalOrMark(char16_t unit) {
  if (unicodeIsUpperCase(unit) != 0) return true;
  return (unicodeCharClass(unit) & (kCharClassDigit | kCharClassPunctuation)) != 0;
}

// The typed text starts upper case, a digit or punctuation, has a later capital and nothing later
// but capitals, digits and punctuation.
bool typedInCapitals(const char16_t* text, uint64_t length) {
  // "AB", "1B" and "A-B" pass; "Ab" fails on the small letter and "A1" for want of a later
  // capital. The text must not be empty, which checkTypedCase ensures for its callers.
  if (!isCapitalOrMark(text[0])) return false;
  bool laterUpper = false;
  for (uint64_t i = 1; i < length && text[i] != 0; ++i) {
    if (!isCapitalOrMark(text[i])) return false;
    if (unicodeIsUpperCase(text[i]) != 0) laterUpper = true;
  }
  return laterUpper;
}

}  // namespace

// Copies the text and adds a NUL, so the source may be a buffer that is soon reused, such as
// workText_. The caller owns the entry until both vectors of a set hold it. A readingIndex of -1
// means the entry has no reading.
UserWordEntry* UserDictionary::createEntry(const char16_t* text, uint64_t length) {
  auto* entry = new (kEngineAlloc) UserWordEntry{};
  if (entry == nullptr) return nullptr;
  entry->text = new (kEngineAlloc) char16_t[length + 1];
  if (entry->text == nullptr) {
    delete entry;
    return nullptr;
  }
  std::memcpy(entry->text, text, length * sizeof(char16_t));
  entry->text[length] = 0;
  entry->length = static_cast<int64_t>(length);
  entry->readingIndex = -1;
  return entry;
}

// Frees the entry but leaves the vectors alone. The caller has to take its pointer out of both
// vectors of the set, or clear them, before they are searched again.
void UserDictionary::destroyEntry(UserWordEntry* entry) {
  if (entry == nullptr) return;
  delete[] entry->text;
  delete entry;
}

// Plain order by code unit, with a shorter text ahead of its extensions ("ab" before "abc").
// findPosition and hasPrefix bisect by the same order, so a change here has to be made there too.
bool UserDictionary::compareEntryText(const UserWordEntry* a, const UserWordEntry* b) {
  return viewOf(a) < viewOf(b);
}

EngineResult UserDictionary::insertByText(UserWordVector* byText, UserWordEntry* entry) {
  // The lower bound places a new entry ahead of any entries with an equal text.
  const auto place = std::lower_bound(byText->begin(), byText->end(), entry, compareEntryText);
  try {
    byText->insert(place, entry);
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  return kResultSuccess;
}

// The id vectors use only id and the text vectors use only text, which must then be
// NUL-terminated. The position is written only on success, and it stays valid only until the
// vector next changes.
bool UserDictionary::findPosition(WordVector vector, const char16_t* text, uint32_t id,
                                  size_t* position) const {
  const UserWordVector& list = vector == WordVector::kById         ? wordsById_
                               : vector == WordVector::kByText     ? wordsByText_
                               : vector == WordVector::kSecondById ? secondWordsById_
                                                                   : secondWordsByText_;
  if (vector == WordVector::kById || vector == WordVector::kSecondById) {
    const uint32_t key = orderedId(id);
    auto it =
        std::lower_bound(list.begin(), list.end(), key, [](const UserWordEntry* e, uint32_t k) {
          return orderedId(static_cast<uint32_t>(e->id)) < k;
        });
    // Ids that differ only in the navigation bit share one key and stand side by side, so the run
    // is walked until the whole id matches. With counter 5 stored both with and without the bit,
    // the bisection stops at the first of the two and the loop picks the right one.
    for (; it != list.end() && orderedId(static_cast<uint32_t>((*it)->id)) == key; ++it) {
      if (static_cast<uint32_t>((*it)->id) == id) {
        *position = static_cast<size_t>(it - list.begin());
        return true;
      }
    }
    return false;
  }
  if (text == nullptr) return false;
  const std::u16string_view key(text);
  const auto it =
      std::lower_bound(list.begin(), list.end(), key,
                       [](const UserWordEntry* e, std::u16string_view k) { return viewOf(e) < k; });
  // The bisection yields the first entry not less than the key, which may be a longer or quite
  // different text, so equality has to be tested separately.
  if (it == list.end() || viewOf(*it) != key) return false;
  *position = static_cast<size_t>(it - list.begin());
  return true;
}

const UserWordEntry* UserDictionary::findEntryById(uint32_t id) const {
  // The set is encoded in the id itself, so only one of the two id vectors has to be searched.
  const bool second = (id & kUserWordSecondSet) != 0;
  size_t position = 0;
  if (!findPosition(second ? WordVector::kSecondById : WordVector::kById, nullptr, id, &position)) {
    return nullptr;
  }
  return second ? secondWordsById_[position] : wordsById_[position];
}

EngineResult UserDictionary::findWord(const char16_t* text, WordId* out) {
  if (loaded_ == 0 || (wordsByText_.empty() && secondWordsByText_.empty())) {
    return kResultNotFound;
  }
  if (text == nullptr) return kResultBadArgument;
  char16_t jamo[kUserKoreanDecomposeUnits];
  const char16_t* form = nullptr;
  // Words with Hangul syllables are stored as jamo, so the search has to use the same form.
  // Letters are not lowered here: a caller that passes capitals will not meet an entry that was
  // stored in lower case.
  if (!storedForm(text, &form, jamo)) return kResultNotFound;
  size_t position = 0;
  const UserWordEntry* entry = nullptr;
  if (findPosition(WordVector::kByText, form, 0, &position)) {
    entry = wordsByText_[position];
  } else if (form == text && findPosition(WordVector::kSecondByText, form, 0, &position)) {
    // An equal pointer means the text was not decomposed; only such a text is also looked up in
    // the second set.
    entry = secondWordsByText_[position];
  }
  if (entry == nullptr) return kResultNotFound;
  if (out != nullptr) *out = makeWordId(static_cast<uint32_t>(entry->id), kDictionaryUser);
  return kResultSuccess;
}

EngineResult UserDictionary::getWord(WordId id, char16_t text[255], uint8_t* attribute) {
  // An empty dictionary or an id from another dictionary's slot is reported as not found before
  // the output pointers are examined.
  if (loaded_ == 0 || (wordsById_.empty() && secondWordsById_.empty()) ||
      wordIdSlot(id) != kDictionaryUser) {
    return kResultNotFound;
  }
  if (text == nullptr || attribute == nullptr) return kResultBadArgument;
  const UserWordEntry* entry = findEntryById(wordIdIndex(id));
  if (entry == nullptr) return kResultNotFound;
  if ((entry->flags & kUserWordJamo) != 0) {
    // Composing never lengthens a text.
    char16_t composed[kUserWordTextUnits];
    hangulComposeJamo(entry->text, composed);
    std::memcpy(text, composed, sizeof composed);
  } else {
    // The extra unit carries the terminating NUL that createEntry placed after the text.
    std::memcpy(text, entry->text, (static_cast<size_t>(entry->length) + 1) * sizeof(char16_t));
  }
  *attribute = entry->flags;
  return kResultSuccess;
}

EngineResult UserDictionary::hasPrefix(const char16_t* text, uint16_t length,
                                       uint32_t* matchFlags) {
  if (matchFlags != nullptr) *matchFlags = 0;
  if (text == nullptr) return kResultBadArgument;
  // The given length is only an upper bound; an earlier NUL ends the prefix. The limit test that
  // follows keeps the lowered copy inside its buffer.
  const uint64_t n = unitsBeforeNul(text, length);
  if (n > kUserWordMaxUnits) return kResultNotFound;
  char16_t lower[kUserWordTextUnits];
  for (uint64_t i = 0; i < n; ++i) lower[i] = unicodeToLowerChar(text[i]);
  const std::u16string_view prefix(lower, n);
  const auto startsWith = [&prefix](const UserWordVector& list) {
    // Texts that begin with the prefix sort directly from the prefix's own place, so looking at
    // one entry is enough. Among "car", "cart" and "dog", the prefix "ca" lands on "car" and
    // matches, while "cb" lands on "dog" and fails. An empty prefix matches any set that has
    // words.
    const auto it = std::lower_bound(
        list.begin(), list.end(), prefix,
        [](const UserWordEntry* e, std::u16string_view k) { return viewOf(e) < k; });
    return it != list.end() && viewOf(*it).substr(0, prefix.size()) == prefix;
  };
  uint32_t mask = 0;
  // The second set is consulted only when the first has no match, so the mask names one set even
  // if both would match.
  if (startsWith(wordsByText_)) {
    mask = kUserFirstSetMask;
  } else if (startsWith(secondWordsByText_)) {
    mask = kUserSecondSetMask;
  }
  if (matchFlags != nullptr) *matchFlags = mask;
  return mask != 0 ? kResultSuccess : kResultNotFound;
}

EngineResult UserDictionary::addWord(const char16_t* text, uint64_t length, WordId* out,
                                     uint8_t force, uint32_t kind) {
  if (active_ == 0 && force == 0) return kResultRefused;
  if (text == nullptr || length == 0) return kResultBadArgument;
  const uint64_t n = unitsBeforeNul(text, length);
  if (n == 0) return kResultBadArgument;
  // The keys of a reading are no word of any language.
  if (isTypedReading(text, n)) return kResultRefused;
  // Korean text is stored as jamo under the jamo flag, while other text gets capitalisation flags
  // and is lowered by addPreparedWord. The class has to be taken here, from the text as typed,
  // because lowering loses it.
  if (!holdsKorean(text, n)) {
    return addPreparedWord(text, n, out, capitalisationClass(text, n), force, kind);
  }
  char16_t jamo[kUserKoreanDecomposeUnits];
  if (!decomposeKorean(text, n, jamo)) return kResultBadArgument;
  // The jamo can be longer than the syllables they came from, so a text that passed the length
  // test before decomposition may still be refused by addPreparedWord.
  return addPreparedWord(jamo, measureUpTo(jamo, kUserKoreanDecomposeUnits), out, kUserWordJamo,
                         force, kind);
}

EngineResult UserDictionary::addWordText(const char16_t* text, WordId* out, uint8_t force) {
  if (text == nullptr) return kResultBadArgument;
  // Measuring stops soon after the buffer size, which is far above the longest word. An overlong
  // text therefore still arrives with a length that gets it refused, without being scanned to its
  // end.
  return addWord(text, measureUpTo(text, kUserKoreanDecomposeUnits), out, force,
                 kUserWordKindOrdinary);
}

EngineResult UserDictionary::addWordString(const WideString& text, WordId* out, uint8_t force,
                                           uint32_t kind) {
  return addWord(text.data(), text.length(), out, force, kind);
}

EngineResult UserDictionary::addWordWithCaps(const char16_t* text, uint64_t length, WordId* out,
                                             uint8_t flags, uint8_t force) {
  // The caller supplies the capitalisation, so this path skips the classification, the
  // typed-reading test and the Korean decomposition of addWord.
  return addPreparedWord(text, length, out, flags & kUserWordCapsMask, force,
                         kUserWordKindOrdinary);
}

// Hands out ascending numbers, which lets insertEntryIntoSet append to the id vector without a
// search. A number is used up once handed out: if the insertion then fails, it is skipped.
EngineResult UserDictionary::nextId(uint32_t kind, uint32_t* id) {
  if (kind == kUserWordKindSecondSet) {
    // The second set's counter carries the set bit within itself. A next value without that bit,
    // or one that has reached the limit bit, lies outside the set's range and leaves the counter
    // unchanged.
    const uint32_t next = lastSecondWordId_ + 1;
    if ((next & kUserWordSecondSet) == 0 || (next & kUserWordIdLimitBit) != 0) {
      return kUserResultIdsExhausted;
    }
    lastSecondWordId_ = next;
    *id = next;
    return kResultSuccess;
  }
  // Beyond the last counter value the navigation bit would come from the counter itself.
  if (lastWordId_ >= kUserWordLastFirstSetCounter) return kUserResultIdsExhausted;
  // The counter is kept without the navigation bit; the bit is added only to the id that is
  // returned.
  lastWordId_ += 1;
  *id = lastWordId_ | (navigationMode_ != 0 ? kUserWordNavigation : 0);
  return kResultSuccess;
}

EngineResult UserDictionary::addPreparedWord(const char16_t* text, uint64_t length, WordId* out,
                                             uint8_t flags, uint8_t force, uint32_t kind) {
  if (active_ == 0 && force == 0) return kResultRefused;
  if (text == nullptr || length == 0 || text[0] == 0) return kResultBadArgument;
  const uint64_t n = unitsBeforeNul(text, length);
  if (n > kUserWordMaxUnits) return kResultBadArgument;
  // Jamo are stored unchanged, everything else in lower case. workText_ is a member shared with
  // the deletion and typed-case methods, so its content holds only until the next of these calls.
  const bool stored =
      (flags & kUserWordJamo) != 0 ? workText_.assign(text, n) : workText_.assignLower(text, n);
  if (!stored) return kResultOutOfMemory;
  if (workText_.isEmpty() || workText_.length() > kUserWordMaxUnits) return kResultBadArgument;

  size_t position = 0;
  const UserWordEntry* existing = nullptr;
  // A second-set word is compared with its own set only, so it may repeat a word of the first.
  // Other kinds look in both sets, and a word already in the second is not added to the first.
  if (kind == kUserWordKindSecondSet) {
    if (findPosition(WordVector::kSecondByText, workText_.data(), 0, &position)) {
      existing = secondWordsByText_[position];
    }
  } else if (findPosition(WordVector::kByText, workText_.data(), 0, &position)) {
    existing = wordsByText_[position];
  } else if (findPosition(WordVector::kSecondByText, workText_.data(), 0, &position)) {
    existing = secondWordsByText_[position];
  }
  // Adding a known word succeeds and returns the id it already has. Its flags stay as they were
  // and no new id is used.
  if (existing != nullptr) {
    if (out != nullptr) *out = makeWordId(static_cast<uint32_t>(existing->id), kDictionaryUser);
    return kResultSuccess;
  }

  // Testing for a full set before nextId keeps a refused word from using up an id.
  if (kind != kUserWordKindSecondSet && isFull()) return kUserResultFirstSetFull;
  uint32_t id = 0;
  const EngineResult idResult = nextId(kind, &id);
  if (idResult != kResultSuccess) return idResult;
  const EngineResult inserted = insertEntry(id, workText_.data(), workText_.length(), flags, -1,
                                            kind == kUserWordKindLearned ? 1 : 0, false);
  if (inserted != kResultSuccess) return inserted;
  if (out != nullptr) *out = makeWordId(id, kDictionaryUser);
  // The stored text has lost its capitals, so for mixed case their places are recorded from the
  // original text. The word is already in the dictionary by then: if this step fails, the error is
  // returned but the word and its id remain.
  if ((flags & kUserWordMixedCase) == kUserWordMixedCase) return storeCapsBitmap(text, n, id);
  return kResultSuccess;
}

// The index must not be negative, as it would turn into a huge row number. Index 4 in a table of
// two rows grows it to five. An existing row is reset as well, and a failed resize is not
// reported, so the caller has to check the size.
void UserDictionary::ensureReadingRow(int16_t readingIndex) {
  const size_t row = static_cast<size_t>(readingIndex);
  if (readingRecords_.size() <= row && !resizeRecords(&readingRecords_, row + 1)) return;
  readingRecords_[row] = UserReadingRecord{};
  readingRecords_[row].navigationMode = navigationMode_;
}

// Builds the entry and keeps ownership until insertEntryIntoSet succeeds; every failure after
// creation destroys it. Only a stored word sets loaded_, which the lookups require, and
// newWordPending_, which applyTypedCase uses up.
EngineResult UserDictionary::insertEntry(uint32_t id, const char16_t* text, uint64_t length,
                                         uint8_t flags, int16_t readingIndex, uint8_t learned,
                                         bool loading) {
  if (length == 0 || length > kUserWordMaxUnits) return kResultBadArgument;
  revision_ = newRevision();
  UserWordEntry* entry = createEntry(text, length);
  if (entry == nullptr) return kResultOutOfMemory;
  entry->id = static_cast<int32_t>(id);
  entry->flags = flags;
  entry->learnedFromText = learned;
  entry->readingIndex = readingIndex >= 0 ? readingIndex : -1;
  if (entry->readingIndex >= 0) {
    ensureReadingRow(entry->readingIndex);
    // ensureReadingRow returns nothing, so a table that is still too short is the sign that memory
    // ran out.
    if (readingRecords_.size() <= static_cast<size_t>(entry->readingIndex)) {
      destroyEntry(entry);
      return kResultOutOfMemory;
    }
  }
  const EngineResult result = insertEntryIntoSet(entry, loading);
  if (result != kResultSuccess) {
    destroyEntry(entry);
    return result;
  }
  loaded_ = 1;
  markWordsChanged();
  newWordPending_ = 1;
  // Only the correction cache of the set that received the word is reset.
  resetCorrectionCache((id & kUserWordSecondSet) != 0 ? kUserSecondSetMask : kUserFirstSetMask);
  return kResultSuccess;
}

EngineResult UserDictionary::insertEntryIntoSet(UserWordEntry* entry, bool loading) {
  const bool second = (static_cast<uint32_t>(entry->id) & kUserWordSecondSet) != 0;
  UserWordVector& byId = second ? secondWordsById_ : wordsById_;
  UserWordVector& byText = second ? secondWordsByText_ : wordsByText_;
  if (!second && isFull()) return kUserResultFirstSetFull;
  if (!appendRecord(&byId, entry)) return kResultOutOfMemory;
  // During loading the entry goes to the end of the text vector without a search. The bisections
  // need that vector in text order, so a caller that loads this way is responsible for the order.
  const bool placed =
      loading ? appendRecord(&byText, entry) : insertByText(&byText, entry) == kResultSuccess;
  if (!placed) {
    // Takes the entry back out of the id vector, so both vectors hold the same entries again and
    // the caller can destroy this one.
    byId.pop_back();
    return kResultOutOfMemory;
  }
  return kResultSuccess;
}

// The limit counts only while it is enabled; an enabled limit of 0 makes the set full from the
// start.
bool UserDictionary::isFull() const { return wordLimitEnabled_ != 0 && wordCount() >= wordLimit_; }

EngineResult UserDictionary::eraseEntry(UserWordVector* byId, UserWordVector* byText,
                                        size_t idPosition) {
  revision_ = newRevision();
  UserWordEntry* entry = (*byId)[idPosition];
  // Equal texts form a run, which is walked until the pointer itself matches. With two entries
  // "cat", deleting the second starts at the first and steps once.
  auto textPlace = std::lower_bound(byText->begin(), byText->end(), entry, compareEntryText);
  while (textPlace != byText->end() && *textPlace != entry && viewOf(*textPlace) == viewOf(entry)) {
    ++textPlace;
  }
  if (textPlace == byText->end() || *textPlace != entry) {
    // If the bisection did not lead to the entry, a linear search over the whole vector follows.
    // Only when that fails too is the deletion given up, with both vectors still untouched.
    textPlace = std::find(byText->begin(), byText->end(), entry);
    if (textPlace == byText->end()) return kResultNotFound;
  }
  byText->erase(textPlace);
  byId->erase(byId->begin() + static_cast<std::ptrdiff_t>(idPosition));
  // The entry's id is needed as the key here, so this has to come before the entry is destroyed.
  capsBitmaps_.erase(wordIdIndex(static_cast<uint32_t>(entry->id)));
  destroyEntry(entry);
  markWordsChanged();
  return kResultSuccess;
}

EngineResult UserDictionary::deleteWord(WordId id, uint8_t force) {
  if (active_ == 0 && force == 0) return kResultRefused;
  // The set bit in the id decides which pair of vectors is searched; the second set has its own
  // method with the same checks.
  if ((id & kUserWordSecondSet) != 0) return deleteSecondSetWord(id);
  if (loaded_ == 0) return kResultNotFound;
  if (wordIdSlot(id) != kDictionaryUser) return kResultBadArgument;
  size_t position = 0;
  if (wordsById_.empty() || !findPosition(WordVector::kById, nullptr, wordIdIndex(id), &position)) {
    return kResultNotFound;
  }
  const EngineResult result = eraseEntry(&wordsById_, &wordsByText_, position);
  if (result == kResultSuccess) resetCorrectionCache(kUserFirstSetMask);
  return result;
}

EngineResult UserDictionary::deleteSecondSetWord(WordId id) {
  if (loaded_ == 0) return kResultNotFound;
  if (wordIdSlot(id) != kDictionaryUser) return kResultBadArgument;
  size_t position = 0;
  if (secondWordsById_.empty() ||
      !findPosition(WordVector::kSecondById, nullptr, wordIdIndex(id), &position)) {
    return kResultNotFound;
  }
  const EngineResult result = eraseEntry(&secondWordsById_, &secondWordsByText_, position);
  if (result == kResultSuccess) resetCorrectionCache(kUserSecondSetMask);
  return result;
}

EngineResult UserDictionary::deleteWordByText(const char16_t* text, WordId* out, uint8_t force) {
  if (active_ == 0 && force == 0) return kResultRefused;
  if (loaded_ == 0) return kResultFalse;
  if (text == nullptr || text[0] == 0) return kResultBadArgument;
  if (wordsById_.empty()) return kResultNotFound;
  const uint64_t n = measureUpTo(text, kUserWordMaxUnits);
  if (n > kUserWordMaxUnits) return kResultNotFound;
  if (!workText_.assignLower(text, n)) return kResultOutOfMemory;
  if (workText_.isEmpty()) return kResultFalse;
  size_t position = 0;
  if (!findPosition(WordVector::kByText, workText_.data(), 0, &position)) {
    char16_t jamo[kUserKoreanDecomposeUnits];
    const char16_t* form = nullptr;
    // The lowered text is tried first, then its jamo. If form still points at workText_, nothing
    // was decomposed and a second search would only repeat the first.
    if (!storedForm(workText_.data(), &form, jamo) || form == workText_.data() ||
        !findPosition(WordVector::kByText, form, 0, &position)) {
      return kResultNotFound;
    }
  }
  const UserWordEntry* entry = wordsByText_[position];
  // The id is handed out before eraseEntry frees the entry it is read from.
  if (out != nullptr) *out = makeWordId(static_cast<uint32_t>(entry->id), kDictionaryUser);
  // The entry is located by pointer and not by id, so with duplicate ids the one whose text
  // matched is the one removed.
  const auto idPlace = std::find(wordsById_.begin(), wordsById_.end(), entry);
  if (idPlace == wordsById_.end()) return kResultNotFound;
  return eraseEntry(&wordsById_, &wordsByText_, static_cast<size_t>(idPlace - wordsById_.begin()));
}

EngineResult UserDictionary::removeWords(WordCacheRemover* caches, uint8_t force,
                                         uint8_t learnedOnly) {
  if (active_ == 0 && force == 0) return kResultRefused;
  if (wordsById_.empty()) return kResultSuccess;
  if (caches == nullptr) return kResultMissingObject;
  if (learnedOnly != 0) {
    // The position advances only past words that are kept. After a deletion the next entry has
    // moved to the same position; stepping on would skip it.
    for (size_t p = 0; p < wordsByText_.size();) {
      const UserWordEntry* entry = wordsByText_[p];
      if (entry->learnedFromText == 0) {
        ++p;
        continue;
      }
      const WordId id = makeWordId(static_cast<uint32_t>(entry->id), kDictionaryUser);
      // The caches are told before the entry is erased. A refusal stops the loop, and words
      // removed up to then stay removed.
      if (caches->removeWordFromCaches(id) != kResultSuccess) return kResultFalse;
      const auto idPlace = std::find(wordsById_.begin(), wordsById_.end(), entry);
      if (idPlace == wordsById_.end() ||
          eraseEntry(&wordsById_, &wordsByText_,
                     static_cast<size_t>(idPlace - wordsById_.begin())) != kResultSuccess) {
        return kResultFalse;
      }
      resetCorrectionCache(kUserFirstSetMask);
    }
    return kResultSuccess;
  }
  // All caches are cleared in a pass of their own before any entry is freed, so a refusal here
  // leaves the word list whole.
  for (const UserWordEntry* entry : wordsById_) {
    const WordId id = makeWordId(static_cast<uint32_t>(entry->id), kDictionaryUser);
    if (caches->removeWordFromCaches(id) != kResultSuccess) return kResultFalse;
  }
  for (UserWordEntry* entry : wordsById_) {
    // The second set keeps its words, and with them their capitalisation.
    capsBitmaps_.erase(wordIdIndex(static_cast<uint32_t>(entry->id)));
    // The text vector holds the same pointers, so one pass frees everything. Until both vectors
    // are cleared below, their pointers must not be followed.
    destroyEntry(entry);
  }
  wordsById_.clear();
  wordsByText_.clear();
  clearAndSaveReadings();
  // No first-set id is in use any more, so numbering starts again and the next word gets counter
  // 1. The second set's counter is left alone because its words remain.
  lastWordId_ = 0;
  wordAssociations_.clear();
  markWordsChanged();
  resetCorrectionCache(kUserFirstSetMask);
  return kResultSuccess;
}

EngineResult UserDictionary::setWordLimit(uint32_t limit, uint8_t trim) {
  if (active_ == 0) return kResultSuccess;
  // An inactive dictionary returns above without storing the limit. Once stored, the limit stays
  // in force even if trimming or reserving fails below.
  wordLimit_ = limit;
  if (wordsById_.size() >= limit) {
    while (trim != 0 && wordsById_.size() > limit) {
      // Trimming takes words from the end of the id vector, where new words are appended. With
      // five words and a limit of three, positions 4 and 3 are erased. Without trim, the surplus
      // words stay.
      const EngineResult result = eraseEntry(&wordsById_, &wordsByText_, wordsById_.size() - 1);
      if (result != kResultSuccess) return result;
      resetCorrectionCache(kUserFirstSetMask);
    }
    markDirty();
    markListChange();
  } else if (trim != 0) {
    // The first set never holds more words than it has ids.
    const size_t room = std::min<size_t>(limit, kUserWordLastFirstSetCounter);
    try {
      wordsById_.reserve(room);
      wordsByText_.reserve(room);
    } catch (const std::bad_alloc&) {
      return kResultOutOfMemory;
    }
  }
  return kResultSuccess;
}

EngineResult UserDictionary::setCompletionEnabled(uint32_t value) {
  completionEnabled_ = value;
  return kResultSuccess;
}

EngineResult UserDictionary::checkTypedCase(const char16_t* text, uint64_t length,
                                            uint8_t force) const {
  if (loaded_ == 0) return kResultNotInitialised;
  if (text == nullptr || length == 0) return kResultBadArgument;
  if (active_ == 0 && force == 0) return kResultRefused;
  // A single character has no later letter to judge by. The callers go on only after success, so
  // applyTypedCase can count on at least two units.
  if (length == 1 || length > kUserWordMaxUnits || wordsById_.empty()) return kResultNotFound;
  return kResultSuccess;
}

EngineResult UserDictionary::applyTypedCase(UserWordEntry* entry, const char16_t* text,
                                            uint64_t length, uint8_t mark, bool byText) {
  const bool firstUpper = unicodeIsUpperCase(text[0]) != 0;
  // A word marked as starting with a capital is not changed by being typed with a small first
  // letter. This return also leaves the typed mark and newWordPending_ untouched.
  if (!firstUpper && (entry->flags & kUserWordFirstUpper) != 0) return kResultSuccess;
  const uint8_t before = entry->flags;
  // A word found by its text takes the case it was typed with right after it was added.
  if (byText && newWordPending_ != 0) {
    // Flags are only ever added here, never cleared. A new word typed "NATO" and found by its text
    // gets the initial-cap flags first and then the no-lower flag below.
    entry->flags |= firstUpper ? kUserWordInitialCap : kUserWordAllLower;
  }
  if (newWordPending_ != 0 && typedInCapitals(text, length)) entry->flags |= kUserWordNoLower;
  // The pending state belongs to the dictionary, not to an entry: the first call to get this far
  // uses it up, whichever word it concerns.
  newWordPending_ = 0;
  if (mark != 0) entry->flags |= kUserWordTypedMark;
  if (entry->flags != before) markDirty();
  return kResultSuccess;
}

EngineResult UserDictionary::recordTypedCase(const char16_t* text, uint64_t length, WordId id,
                                             uint8_t mark, uint8_t force) {
  const EngineResult checked = checkTypedCase(text, length, force);
  if (checked != kResultSuccess) return checked;
  size_t position = 0;
  // Only the first set's id vector is searched, so an id from the second set is reported as not
  // found.
  if (!findPosition(WordVector::kById, nullptr, wordIdIndex(id), &position)) {
    return kResultNotFound;
  }
  return applyTypedCase(wordsById_[position], text, length, mark, false);
}

EngineResult UserDictionary::recordTypedCaseByText(const char16_t* text, uint64_t length,
                                                   uint8_t mark, uint8_t force) {
  const EngineResult checked = checkTypedCase(text, length, force);
  if (checked != kResultSuccess) return checked;
  if (!workText_.assignLower(text, unitsBeforeNul(text, length))) return kResultOutOfMemory;
  size_t position = 0;
  if (!findPosition(WordVector::kByText, workText_.data(), 0, &position)) return kResultNotFound;
  // The search used the lowered copy, but the typed text itself is passed on, because its capitals
  // are what is being recorded.
  return applyTypedCase(wordsByText_[position], text, length, mark, true);
}
