// The candidate-list edits that follow what the user typed: the typed word and text, the key
// sequence, a fixed first entry, Japanese letter-case variants, and the letter case and
// per-character attributes each candidate takes from the typed input.
#include <algorithm>

#include "CharClass.h"
#include "UnicodeCase.h"
#include "engine/core/CandidateRequest.h"
#include "input/TextContext.h"
#include "input/session/EngineSession.h"
#include "input/session/SessionEntries.h"

namespace {

constexpr uint32_t kFlagShiftLock = 0x04;
constexpr uint32_t kFlagFollowTypedCase = 0x20;
constexpr uint32_t kFlagBeforeCursor = 0x40;
constexpr uint32_t kFlagFirstLetterUpper = 0x80;
constexpr uint32_t kFlagOfferTypedWord = 0x4000;
constexpr uint32_t kFlagDefaultRequest = 0x800;
// Any one of these bits makes addTypedWordCandidate run applyTypedCasing on its entries.
constexpr uint32_t kCasingFlags =
    kFlagShiftLock | kFlagFollowTypedCase | kFlagBeforeCursor | kFlagFirstLetterUpper;
constexpr uint32_t kEntryFlagInsideToken = 0x40;
// Either bit stops applyCandidateToTypedText from rewriting the typed text, though the word id is
// still taken over.
constexpr uint32_t kEntryFlagsKeepTypedText = 0x10 | 0x20;
constexpr int32_t kKindFixedFirst = 1;
// Includes the terminator: addTypedWordCandidate copies at most 254 units and a 0, so the buffer
// its caller passes must hold 255.
constexpr size_t kTypedWordUnits = 255;

// The lengths are compared first, which keeps std::equal from reading past the entry. Letter case
// counts.
bool sameText(const SuggestionEntry& entry, const char16_t* text, size_t length) {
  return entry.text.length() == length && std::equal(text, text + length, entry.text.data());
}

bool isAutoTextKind(int32_t kind) {
  return kind == kSuggestionAutoText || kind == kSuggestionAutoTextAlt;
}

// The upper case of character when it is a single unit, else character unchanged.
bool upperCaseUnit(char16_t character, char16_t* out) {
  char16_t units[2] = {0, 0};
  // Callers replace one unit in place, so a result of another length cannot be used. On false out
  // is not written and must not be read.
  if (unicodeToUpperChar(character, units) != 1) return false;
  *out = units[0];
  return true;
}

bool isAsciiUpper(uint16_t code) { return code >= u'A' && code <= u'Z'; }

// Puts entry into list after index m (at the end when the list is shorter).
void insertAfter(SuggestionEntryList* list, size_t m, SuggestionEntry* entry) {
  // In a list of three, m = 0 gives position 1 and m = 5 gives the end, 3.
  const size_t at = std::min(list->size(), m + 1);
  list->insert(list->begin() + static_cast<std::ptrdiff_t>(at), entry);
}

// A word typed in capitals, two letters or more and no lower-case one, is typed with the shift
// lock on even when the keyboard does not say so: the letters not yet typed follow it.
bool typedInCapitals(const InputSequence& sequence, uint64_t from, uint64_t to) {
  // Units that are not letters are passed over: "A1B" has two capitals and counts, "AB" with a
  // lower-case letter after it does not, nor does a single "A".
  size_t capitals = 0;
  for (uint64_t i = from; i < to && i < sequence.length(); ++i) {
    if (!unicodeIsLetter(sequence.text().data()[i])) continue;
    if ((sequence.attribute(i) & kInputAttrUppercase) == 0) return false;
    ++capitals;
  }
  return capitals >= 2;
}

}  // namespace

// Units between the start of the composition and the cursor: start 10 and cursor 13 give 3. A
// cursor at or before the start gives 0 instead of wrapping around.
uint64_t EngineSession::typedCount() const {
  const uint64_t cursor = inputList_ != nullptr ? inputList_->cursor() : 0;
  return cursor > composition_.start() ? cursor - composition_.start() : 0;
}

// First hands back the typed word, then offers it as a candidate if nothing better is listed, and
// last gives the entries their replacement range and letter case. The buffer holds the text up to
// the end of the composition, but length counts only as far as the cursor.
EngineResult EngineSession::addTypedWordCandidate(CandidateRequest* request, char16_t* buffer,
                                                  uint64_t* length) {
  if (request == nullptr || request->candidates == nullptr || buffer == nullptr ||
      length == nullptr) {
    return kResultMissingObject;
  }
  buffer[0] = 0;
  *length = 0;
  const TokenNode* current = inputList_ != nullptr ? inputList_->current() : nullptr;
  if (current != nullptr && current->kind() == kTokenEmoji) return kResultSuccess;

  Mark* mark = nullptr;
  const bool join = inputList_ != nullptr && inputList_->findMarkForCurrent(&mark);
  uint64_t start = 0;
  uint64_t end = 0;
  uint8_t ignore = 0;
  const EngineResult range = getMarkedRange(&start, &end, &ignore, join ? kMarkedRangeJoin : 0);
  const uint64_t cursor = inputList_ != nullptr ? inputList_->cursor() : 0;
  uint64_t wordStart = composition_.start() + start;
  // With the marked range ignored, the replacement range becomes empty at the cursor, so a
  // candidate replaces none of the text before it.
  if (ignore != 0) {
    start = end = 0;
    wordStart = cursor;
  }
  const size_t sequenceLength = composition_.length();
  if (sequenceLength > 0) {
    const size_t from = std::min<size_t>(start, sequenceLength);
    const size_t copied = std::min<size_t>(sequenceLength - from, kTypedWordUnits - 1);
    std::copy_n(composition_.text().data() + from, copied, buffer);
    buffer[copied] = 0;
    // The typed word never reaches past what the buffer holds, nor back before its start.
    *length = std::min<uint64_t>(cursor > wordStart ? cursor - wordStart : 0, copied);
  }
  // Returned only now, so that the caller has the typed text even when the range could not be
  // found.
  if (range != kResultSuccess) return range;

  SuggestionEntryList* list = request->candidates;
  const uint32_t flags = request->flags;
  bool applyToTypedText = false;
  if ((flags & kFlagOfferTypedWord) != 0 &&
      (flags & (kFlagDefaultRequest | kFlagBeforeCursor | kRequestTraceBits)) == 0 &&
      sequenceLength > 0) {
    // Also true for an empty list, so the typed word is then offered on its own. A null entry
    // makes it false. When other candidates exist the word is not added, and an ambiguous
    // composition may follow the first candidate instead.
    const bool onlyAutoText = std::all_of(list->begin(), list->end(), [](SuggestionEntry* e) {
      return e != nullptr && isAutoTextKind(e->kind);
    });
    if (onlyAutoText) {
      SuggestionEntry* typed = newSessionEntry(kSuggestionTypedWord, buffer, *length, 0, flags);
      if (typed == nullptr) return kResultOutOfMemory;
      list->insert(list->begin(), typed);
    } else {
      applyToTypedText = composition_.hasAmbiguousFlag() != 0;
    }
  }

  const bool insideToken = current != nullptr && inputList_->offsetInToken() < current->length();
  for (SuggestionEntry* entry : *list) {
    if (entry == nullptr) continue;
    if (insideToken) entry->flags &= ~kEntryFlagInsideToken;
    entry->replaceEnd = cursor;
    entry->replaceStart = wordStart;
    if ((flags & kCasingFlags) != 0 && entry->kind != kSuggestionExpression) {
      const EngineResult cased = applyTypedCasing(entry, flags, start, end);
      if (cased != kResultSuccess) return cased;
    }
  }
  // Has to wait for the loop, since it reads the replacement range and the cased text that the
  // loop gives the front entry.
  if (applyToTypedText && !list->empty()) return applyCandidateToTypedText(list->front());
  return kResultSuccess;
}

// A text that is already listed, in the same letter case, keeps its place and is not moved to the
// front.
EngineResult EngineSession::addTypedTextCandidate(CandidateRequest* request, const char16_t* text,
                                                  uint64_t length) {
  if (request == nullptr || request->candidates == nullptr) return kResultMissingObject;
  if (text == nullptr || length == 0) return kResultSuccess;
  SuggestionEntryList* list = request->candidates;
  for (SuggestionEntry* entry : *list) {
    if (entry != nullptr && sameText(*entry, text, length)) return kResultSuccess;
  }
  SuggestionEntry* typed = newSessionEntry(kSuggestionTypedWord, text, length, 0, request->flags);
  if (typed == nullptr) return kResultOutOfMemory;
  list->insert(list->begin(), typed);
  return kResultSuccess;
}

// A fallback for an empty list only. It offers the keys before the cursor, not the whole key
// buffer.
EngineResult EngineSession::addKeySequenceCandidate(CandidateRequest* request) {
  if (request == nullptr || request->candidates == nullptr) return kResultMissingObject;
  SuggestionEntryList* list = request->candidates;
  if (!list->empty()) return kResultSuccess;
  const uint64_t keys = std::min<uint64_t>(input_.keyCursor, kInputBufferUnits - 1);
  if (!candidateText_.assign(input_.keyBuffer, keys)) return kResultOutOfMemory;
  SuggestionEntry* entry = newSessionEntry(kSuggestionTypedWord, candidateText_.data(),
                                           candidateText_.length(), 0, request->flags);
  if (entry == nullptr) return kResultOutOfMemory;
  list->push_back(entry);
  return kResultSuccess;
}

// Moves a matching entry to the front by deleting it and building a new one with its word id. Only
// when no entry matches is the id looked up from the text, and an unknown word gets 0.
EngineResult EngineSession::addFrontCandidate(const char16_t* text, uint64_t length,
                                              uint8_t /*languageId*/, CandidateRequest* request) {
  if (request == nullptr || request->candidates == nullptr) return kResultMissingObject;
  if (text == nullptr || length == 0) return kResultBadArgument;
  SuggestionEntryList* list = request->candidates;
  int32_t value = 0;
  bool found = false;
  for (auto it = list->begin(); it != list->end(); ++it) {
    SuggestionEntry* entry = *it;
    if (entry == nullptr) continue;
    // A single unit matches an entry that merely begins with it; a longer text must match in full.
    const bool same = length == 1 ? !entry->text.isEmpty() && entry->text.data()[0] == text[0]
                                  : sameText(*entry, text, length);
    if (!same) continue;
    value = entry->wordId;
    // Erasing makes the iterator invalid, so the loop must end here. The list holds plain
    // pointers, hence the separate delete.
    list->erase(it);
    delete entry;
    found = true;
    break;
  }
  if (!found) {
    WideString lookup;
    if (!lookup.assign(text, length)) return kResultOutOfMemory;
    WordId word = 0;
    const EngineResult result = engineCore_ != nullptr
                                    ? engineCore_->lookupWordIdFromText(&word, &lookup, 0)
                                    : kResultNotFound;
    // Real lookup errors leave before the list is changed; not found is an ordinary outcome.
    if (result != kResultSuccess && result != kResultNotFound) return result;
    value = result == kResultSuccess ? static_cast<int32_t>(word) : 0;
  }
  SuggestionEntry* front = newSessionEntry(kKindFixedFirst, text, length, value, request->flags);
  if (front == nullptr) return kResultOutOfMemory;
  list->insert(list->begin(), front);
  // The insertion added one entry at most, so removing one from the back is enough to return a
  // list that kept its limits to them.
  if (list->size() > request->wantedCount || list->size() > request->listLimit) {
    delete list->back();
    list->pop_back();
  }
  return kResultSuccess;
}

// Carries typed capitals over to the candidates, then adds the keys in lower and in upper case.
// For the keys "Ab" the candidate "about" becomes "About", and the variants are "ab" and "AB".
EngineResult EngineSession::addLetterCaseCandidates(const uint16_t* keys, uint16_t count,
                                                    CandidateRequest* request) {
  if (request == nullptr || request->candidates == nullptr) return kResultMissingObject;
  if (keys == nullptr) count = 0;
  SuggestionEntryList* list = request->candidates;
  bool someUpper = false;
  bool allUpper = count > 0;
  for (size_t j = 0; j < count; ++j) {
    if (isAsciiUpper(keys[j])) {
      someUpper = true;
    } else {
      allUpper = false;
    }
  }
  size_t match = 0;
  for (size_t index = 0; index < list->size(); ++index) {
    SuggestionEntry* entry = (*list)[index];
    if (entry == nullptr) continue;
    char16_t* units = entry->text.text();
    for (size_t j = 0; j < count && j < entry->text.length(); ++j) {
      char16_t upper = 0;
      if (isAsciiUpper(keys[j]) && upperCaseUnit(units[j], &upper)) units[j] = upper;
    }
    // Finds the first later entry that equals the keys apart from letter case. Index 0 is never
    // recorded, so 0 also stands for no match, and the variants then go behind the first entry.
    if (match == 0 && index > 0 && entry->text.length() == count) {
      bool equal = true;
      for (size_t j = 0; j < count && equal; ++j) {
        equal = unicodeToLowerChar(units[j]) == unicodeToLowerChar(keys[j]);
      }
      if (equal) match = index;
    }
  }
  WideString variant;
  if (!variant.assign(reinterpret_cast<const char16_t*>(keys), count)) return kResultOutOfMemory;
  if (someUpper) {
    WideString lower;
    if (!lower.assignLower(variant)) return kResultOutOfMemory;
    SuggestionEntry* entry =
        newSessionEntry(kSuggestionKeySequence, lower.data(), lower.length(), 0, request->flags);
    if (entry == nullptr) return kResultOutOfMemory;
    insertAfter(list, match, entry);
  }
  // Keys all in capitals are already their own upper case, so only the lower-case variant was
  // added.
  if (allUpper) return kResultSuccess;
  WideString upper;
  if (!upper.assignUpper(variant)) return kResultOutOfMemory;
  for (SuggestionEntry* entry : *list) {
    if (entry != nullptr && sameText(*entry, upper.data(), upper.length())) return kResultSuccess;
  }
  SuggestionEntry* entry =
      newSessionEntry(kSuggestionKeySequence, upper.data(), upper.length(), 0, request->flags);
  if (entry == nullptr) return kResultOutOfMemory;
  // Goes to the same position as the lower-case variant, so with an entry already in the list
  // before both, the upper case ends up ahead of the lower.
  insertAfter(list, match, entry);
  return kResultSuccess;
}

// wordStart and typed are positions in the composition, typed being the end and not a count: unit
// j of the entry belongs to composition unit wordStart + j. Units below that end take the typed
// attributes, the rest get their own.
EngineResult EngineSession::applyTypedCasing(SuggestionEntry* entry, uint32_t flags,
                                             uint64_t wordStart, uint64_t typed) {
  if (entry == nullptr) return kResultMissingObject;
  entry->inputFlags = flags;
  if ((flags & kFlagBeforeCursor) != 0) entry->recordedValue = savedOffset_;
  // Text behind the cursor does not count as typed, even when the marked range covers it.
  typed = std::min(typed, typedCount());
  const size_t length = entry->text.length();
  // Gives each unit of the text an attribute, which the loop below relies on when it indexes both
  // with j.
  if (!entry->attributes.assignFilled(length, kInputAttrSuggested)) return kResultOutOfMemory;
  const int32_t kind = entry->kind;
  // These kinds keep their text exactly as it is, with every unit marked as suggested.
  if (kind == kSuggestionTypedWord || kind == kSuggestionContextEntry ||
      kind == kSuggestionTypedWordAlt || kind == kSuggestionContextEntryAlt) {
    return kResultSuccess;
  }
  if (engineCore_ != nullptr) {
    // Paired with resetCaseFolding at the end. A return added between the two would leave this
    // word's casing selected in the core.
    engineCore_->selectCasingForWord(0, static_cast<WordId>(entry->wordId));
  }
  char16_t* units = entry->text.text();
  uint8_t* attributes = entry->attributes.data();
  const size_t sequenceLength = composition_.length();
  // Decides the units not yet typed. "Hel" turns "hello" into "Hello", while "HEL" counts as typed
  // in capitals and gives "HELLO".
  const bool shiftLock =
      (flags & kFlagShiftLock) != 0 ||
      ((flags & kFlagFollowTypedCase) != 0 && typedInCapitals(composition_, wordStart, typed));
  for (size_t j = 0; j < length; ++j) {
    const uint64_t i = wordStart + j;
    bool upper = false;
    if (i < typed && i < sequenceLength) {
      attributes[j] = composition_.attribute(i);
      upper = (flags & kFlagFollowTypedCase) != 0
                  ? (composition_.attribute(i) & kInputAttrUppercase) != 0
                  : (flags & kFlagShiftLock) != 0;
    } else {
      attributes[j] = characterAttributes(units[j], nullptr);
      upper = shiftLock;
    }
    char16_t upperUnit = 0;
    if (upper && upperCaseUnit(units[j], &upperUnit)) {
      units[j] = upperUnit;
      attributes[j] |= kInputAttrUppercase;
    }
  }
  // Raises the first letter after the cursor, or the first of the word when nothing is typed: with
  // three units typed, "macdonald" becomes "macDonald". Under shift lock that letter is already a
  // capital, and a cursor past the end of the entry changes nothing.
  if ((flags & kFlagFirstLetterUpper) != 0 && !shiftLock && length > 0) {
    uint64_t position = 0;
    if (sequenceLength > 0 && typed != 0) {
      const uint64_t cursor = typedCount();
      position = cursor > wordStart ? cursor - wordStart : 0;
    }
    char16_t upperUnit = 0;
    if (position < length && (attributes[position] & kInputAttrUppercase) == 0 &&
        upperCaseUnit(units[position], &upperUnit)) {
      units[position] = upperUnit;
      attributes[position] |= kInputAttrUppercase;
    }
  }
  if (engineCore_ != nullptr) engineCore_->resetCaseFolding();
  return kResultSuccess;
}

// Puts the chosen text over the start of the suggestion and leaves the rest of the word. "Hel"
// over "hello" gives "Hello", or "HelLO" with shift lock. The replacement range comes from the
// chosen entry as well.
EngineResult EngineSession::copyWordCasing(const SuggestionEntry* chosen,
                                           SuggestionEntry* suggestion, uint32_t flags) {
  if (chosen == nullptr || suggestion == nullptr) return kResultMissingObject;
  const size_t length = suggestion->text.length();
  if (!suggestion->attributes.assignFilled(length, kInputAttrSuggested)) {
    return kResultOutOfMemory;
  }
  suggestion->replaceStart = chosen->replaceStart;
  suggestion->replaceEnd = chosen->replaceEnd;
  if (engineCore_ != nullptr) {
    engineCore_->selectCasingForWord(wordIdSlotByte(static_cast<WordId>(chosen->wordId)),
                                     static_cast<WordId>(suggestion->wordId));
  }
  char16_t* units = suggestion->text.text();
  uint8_t* attributes = suggestion->attributes.data();
  // Bounded by both lengths, so that a chosen entry with fewer attributes than units is not read
  // past either end.
  const size_t kept = std::min(chosen->attributes.length(), chosen->text.length());
  for (size_t i = 0; i < length; ++i) {
    if (i < kept) {
      units[i] = chosen->text.data()[i];
      attributes[i] = *chosen->attributes.at(i);
      continue;
    }
    uint8_t attribute = 0;
    char16_t upperUnit = 0;
    if ((flags & kFlagShiftLock) != 0 && upperCaseUnit(units[i], &upperUnit)) {
      units[i] = upperUnit;
      attribute = kInputAttrUppercase;
    }
    // Taken after the upper-casing, so the attributes describe the unit that is finally stored.
    attributes[i] = attribute | characterAttributes(units[i], nullptr) | kInputAttrSuggested;
  }
  if (engineCore_ != nullptr) engineCore_->resetCaseFolding();
  return kResultSuccess;
}

// Changes only typed units marked ambiguous, so letters the user fixed stay. With a range from 10
// to 13 and the entry "good", at most its first three units are applied; the fourth is beyond what
// was typed.
EngineResult EngineSession::applyCandidateToTypedText(const SuggestionEntry* entry) {
  if (entry == nullptr) return kResultNotInitialised;
  if (entry->wordId != 0) currentWordId_ = static_cast<uint32_t>(entry->wordId);
  const size_t sequenceLength = composition_.length();
  if (sequenceLength == 0 || (entry->flags & kEntryFlagsKeepTypedText) != 0) {
    return kResultSuccess;
  }
  // Checked before the subtraction below, which would wrap for a range that begins ahead of the
  // composition.
  if (entry->replaceStart < composition_.start()) return kResultBadArgument;
  uint64_t i = entry->replaceStart - composition_.start();
  const uint64_t span =
      entry->replaceEnd > entry->replaceStart ? entry->replaceEnd - entry->replaceStart : 0;
  const uint64_t limit = std::min<uint64_t>(entry->text.length(), span);
  bool changed = false;
  for (uint64_t j = 0; j < limit && i < sequenceLength; ++j, ++i) {
    if ((composition_.attribute(i) & kInputAttrAmbiguous) == 0) continue;
    const char16_t unit = entry->text.data()[j];
    if (composition_.character(i) == unit) continue;
    // The attribute and key record go back unchanged, so the unit stays ambiguous and a later
    // candidate can replace it again.
    if (!composition_.replaceAt(i, unit, composition_.attribute(i), composition_.keyRecordAt(i))) {
      return kResultOutOfMemory;
    }
    changed = true;
  }
  // Written back once for all units, and not at all when the text already agreed.
  if (changed && context_ != nullptr) return context_->writeBackComposition();
  return kResultSuccess;
}
