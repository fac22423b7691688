// Suggestion entries from the working conversion candidates, and the replay of a recorded page.
//
// An entry is refused for an excluded symbol, a text already listed (same length, same or no
// WordId, equal ignoring case), a lone symbol while nothing is typed, or a text above 254 units.
// A replayed page is delivered group by group (a run of records of equal kind and input length);
// a group longer than the working array is delivered in pieces, so the array is never indexed
// past its capacity. The first failing delivery is the replay's answer, though the rest of the
// page is still delivered.
#include <algorithm>
#include <cstring>

#include "CharClass.h"
#include "EngineAllocation.h"
#include "EngineStatus.h"
#include "UnicodeText.h"
#include "engine/candidates/CandidateText.h"
#include "engine/candidates/ConversionPages.h"
#include "engine/cjk/CjkBridge.h"
#include "engine/core/CandidateSelection.h"
#include "engine/core/PredictionRecords.h"
#include "engine/core/RankedSuggestion.h"
#include "engine/core/WordLookup.h"
#include "engine/dictionary/UserDictionary.h"

namespace {

// Both bits must be set for the stored case to apply: an attribute of 0x02 or 0x04 alone leaves
// the candidate to the general case rule.
constexpr uint8_t kStoredCase = 0x02 | 0x04;
constexpr int32_t kKindReadingRange = 13;
// The kind given to entries made from letterPredictions, which go out for input types 64 and 128.
constexpr int32_t kKindSentence = 18;

// Looks at the first unit alone, and only at the ASCII ranges, so a full-width letter does not
// count and its text gets no case treatment.
bool startsWithAsciiLetter(const char16_t* text, uint64_t length) {
  if (length == 0) return false;
  const char16_t c = text[0];
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// Reduces a candidate kind to the few kinds an entry may carry. The Japanese test comes first and
// overrides the kind: while the cursor stands anywhere but behind the last key, each entry is of
// kind 13. Otherwise 256 becomes 13, 11 stays 11, and a kind not named here, such as 5, becomes 1.
// The original number is not lost, because appendSuggestionEntries also puts it into the entry's
// flags.
int32_t entryKind(int32_t kind, const InputRecord* input, uint32_t inputType) {
  if (input != nullptr && input->keyCursor != input->keyCount && isJapaneseInputType(inputType)) {
    return kKindReadingRange;
  }
  if (kind == 1 || kind == 11 || kind == 12 || kind == 25) return kind;
  if (kind == 256 || kind == 512) return kKindReadingRange;
  return 1;
}

// The WordId test is one-sided. A listed entry without an id matches any candidate of equal text,
// but a listed entry with id 7 does not match a candidate whose id is 0. The comparison is handed
// no length, so text must be terminated.
bool listed(const SuggestionEntryList& list, const char16_t* text, uint64_t length, WordId word) {
  for (const SuggestionEntry* entry : list) {
    if (entry == nullptr || entry->text.length() != length) continue;
    if (entry->wordId != 0 && static_cast<WordId>(entry->wordId) != word) continue;
    if (length == 0 || unicodeCompareIgnoreCase(entry->text.data(), text) == 0) return true;
  }
  return false;
}

// A null input switches this test off; emitCachedCandidates uses that for groups that end with a
// text record.
bool lonelySymbol(const InputRecord* input, const char16_t* text, uint64_t length) {
  return input != nullptr && input->keyCount == 0 && length == 1 &&
         (unicodeCharClass(text[0]) & (kCharClassSymbol | kCharClassWideSymbol)) != 0;
}

}  // namespace

// Turns the first count candidates into entries at the end of output. Refused candidates are
// skipped without an error, while a missing candidate or lack of memory ends the call and leaves
// the entries appended so far in output. The duplicate test runs against the whole of output, so
// entries of earlier calls count too.
EngineResult ConversionPages::appendSuggestionEntries(RankedSuggestion** candidates, uint16_t count,
                                                      int32_t kind, uint8_t inputLength,
                                                      SuggestionEntryList* output,
                                                      const InputRecord* input) {
  if (output == nullptr || (candidates == nullptr && count != 0)) return kResultMissingObject;
  const uint32_t inputType = services_.inputType;
  for (uint16_t n = 0; n < count; ++n) {
    RankedSuggestion* r = candidates[n];
    if (r == nullptr || r->word.text.data() == nullptr) {
      reportEngineStatus(kResultMissingObject, kStatusModulePredictionCore, __LINE__);
      return kResultMissingObject;
    }
    char16_t text[kWordTextUnits] = {};
    // One unit less than the buffer is copied, so the zero that the initialisation put behind the
    // text stays as its terminator.
    uint64_t length = std::min<uint64_t>(r->word.text.length(), kWordTextUnits - 1);
    std::copy_n(r->word.text.data(), length, text);
    if (std::any_of(text, text + length,
                    [length](char16_t c) { return isExcludedSymbol(c, length); })) {
      continue;
    }
    // Tested before the case is changed below; this works because the comparison ignores case.
    if (listed(*output, text, length, r->word.wordId)) continue;
    if (lonelySymbol(input, text, length)) continue;
    if (length > kLookupMaxUnits) continue;
    if (startsWithAsciiLetter(text, length)) {
      char16_t stored[kWordTextUnits] = {};
      uint8_t attribute = 0;
      // Only the attribute is wanted here; the stored text itself is not used.
      services_.words.getWordText(r->word.wordId, stored, &attribute);
      char16_t cased[kWordTextUnits] = {};
      // The stored case is tried only with both bits set. If that step fails, the text goes
      // through the general case rule like any other.
      if ((attribute & kStoredCase) == kStoredCase &&
          steps_.applyStoredCase(r->word.wordId, cased, text) == kResultSuccess) {
        length = std::min<uint64_t>(std::char_traits<char16_t>::length(cased), kLookupMaxUnits);
        std::copy_n(cased, length, text);
        // The cased text may be shorter than the one it overwrites, so the end must be marked
        // again.
        text[length] = 0;
      } else {
        steps_.applyCandidateCase(text, &length, kWordTextUnits, attribute, 0);
      }
    }
    auto* entry = createEngineObject<SuggestionEntry>(entryKind(kind, input, inputType), text,
                                                      length, static_cast<int32_t>(r->word.wordId));
    if (entry == nullptr) {
      reportEngineStatus(kResultOutOfMemory, kStatusModulePredictionCore, __LINE__);
      return kResultOutOfMemory;
    }
    const WordCandidate& c = r->source;
    if (isJapaneseInputType(inputType)) entry->characterMask = r->word.reserved;
    // Kinds 1 and 12 add nothing to the flags. Any other kind is merged in as a number: 256 sets
    // the bit 0x100, while 11 sets 0x08, 0x02 and 0x01 together.
    entry->flags = (kind != 1 && kind != 12 ? static_cast<uint32_t>(kind) : 0) | r->word.flags;
    entry->sourceValueA = r->word.valueA;
    entry->sourceDetail = r->word.valueC;
    // The candidate's own input length wins; the group's length only stands in when that is 0.
    entry->readingLength = c.inputLength != 0 ? static_cast<uint8_t>(c.inputLength) : inputLength;
    // A zero ends the list, so lengths 2, 1, 0 copy two counts. The last slot of readingKeyCounts
    // is never written here.
    for (size_t i = 0; i + 1 < kSuggestionReadingUnits && c.segmentLengths[i] != 0; ++i) {
      entry->readingKeyCounts[i] = c.segmentLengths[i];
    }
    const size_t readingUnits = std::char_traits<char16_t>::length(c.text);
    // A reading that leaves no room for a terminator is left out whole instead of being cut.
    if (readingUnits < kSuggestionReadingUnits) std::copy_n(c.text, readingUnits, entry->reading);
    entry->sourceFlag = c.readingBacked;
    entry->selectionValue = static_cast<int32_t>(static_cast<uint32_t>(c.wordId));
    entry->producerValue = c.value;
    // Only an entry made from the last candidate passes the state's lastPageReached on. The replay
    // clears that value around this call when the page is not the last one.
    entry->entryFlag = n + 1 == count ? state_.conversion.lastPageReached : 0;
    if (!appendEntry(output, entry)) {
      reportEngineStatus(kResultOutOfMemory, kStatusModulePredictionCore, __LINE__);
      return kResultOutOfMemory;
    }
  }
  return kResultSuccess;
}

// Rebuilds a candidate from the ids in the record by looking the texts up again. Success with
// *taken still false means the record is to be skipped, so the caller must test both. The target
// is written only after the lookups and checks are done.
EngineResult ConversionPages::replayRecord(const CandidateWithText& record, uint8_t dictionaryId,
                                           RankedSuggestion* target, bool* taken) {
  *taken = false;
  const WordCandidate& c = record.candidate;
  CandidateText text;
  WordId word = 0;
  const uint8_t recordId = c.dictionaryId != 0 ? c.dictionaryId : dictionaryId;
  if (isNonCjkDictionaryId(recordId) != 0) {
    // The WordId is split over two units, the low 16 bits first: 0x5678 and 0x0012 give
    // 0x00125678.
    word = c.unitIds[0] | (c.unitIds[1] << 16);
    char16_t found[kWordTextUnits] = {};
    uint8_t attribute = 0;
    services_.words.getWordText(word, found, &attribute);
    text.append(found, std::char_traits<char16_t>::length(found));
    steps_.applyCandidateCase(text.text, &text.length, kWordTextUnits, attribute, 0);
  } else {
    uint32_t entries[kReadingKeyLimit] = {};
    uint32_t k = std::min<uint32_t>(c.unitCount, kWordCandidateUnits);
    // A reading-backed record does not use its unitIds; its keys are fetched from the user
    // dictionary by word index and value, and their count replaces unitCount.
    if (c.readingBacked != 0) {
      auto* user = static_cast<UserDictionary*>(services_.words.userDictionary());
      if (user == nullptr) return kResultMissingObject;
      int32_t keys[kUserReadingKeyCapacity] = {};
      uint32_t count = 0;
      uint8_t language = 0;
      const EngineResult fetched =
          user->getReadingKeys(wordIdIndex(static_cast<WordId>(c.wordId)),
                               static_cast<uint16_t>(c.value), keys, &count, &language);
      if (fetched != kResultSuccess) return fetched;
      // Must come before the copy below, since entries has room for kReadingKeyLimit keys only.
      if (count > kReadingKeyLimit) return kResultBadFileHeader;
      // A reading in another language is no error: the record is passed over and the replay goes
      // on.
      if (language != state_.conversion.readingLanguage) return kResultSuccess;
      k = count;
      // Only the index part is kept; makeWordId joins it with dictionaryId again for the lookup
      // below.
      for (uint32_t i = 0; i < k; ++i) entries[i] = wordIdIndex(static_cast<WordId>(keys[i]));
    } else {
      if (c.unitCount > kWordCandidateUnits) return kResultBadFileHeader;
      for (uint32_t i = 0; i < k; ++i) entries[i] = wordIdIndex(c.unitIds[i]);
    }
    uint8_t firstAttribute = 0;
    for (uint32_t i = 0; i < k; ++i) {
      char16_t found[kWordTextUnits] = {};
      uint8_t attribute = 0;
      // A unit whose text is not found is left out, and the texts of the others are joined without
      // it.
      if (services_.words.getWordText(makeWordId(entries[i], dictionaryId), found, &attribute) !=
          kResultSuccess) {
        continue;
      }
      if (i == 0) firstAttribute = attribute;
      text.append(found, std::char_traits<char16_t>::length(found));
    }
    // The attribute describes a single word, so text joined from several units keeps its case.
    if (k == 1 && startsWithAsciiLetter(text.text, text.length)) {
      steps_.applyCandidateCase(text.text, &text.length, kWordTextUnits, firstAttribute, 0);
    }
    // For several units the WordId is that of the first one; the full list of units travels in
    // target->source.
    word = k != 0 ? makeWordId(entries[0], dictionaryId) : 0;
  }
  if (!target->word.text.assign(text.text, text.length)) return kResultOutOfMemory;
  target->word.textLength = text.length;
  target->word.wordId = word;
  target->source = c;
  *taken = true;
  return kResultSuccess;
}

// Fills up to two slots from one record: its own text for Japanese input, then the English word
// while the English mix is active. It may also fill none. The caller ensures one free slot, so
// each step checks the room for itself: with 9 of 10 slots used, the Japanese text takes the last
// one and no English word follows.
EngineResult ConversionPages::replayTextRecord(const CandidateWithText& record,
                                               RankedSuggestion** working, uint16_t capacity,
                                               uint16_t* used) {
  const WordCandidate& c = record.candidate;
  // *used advances only after the text was stored, so a failed assignment does not leave a
  // half-filled slot counted.
  const auto take = [&](const char16_t* text, uint64_t length) {
    RankedSuggestion* target = working[*used];
    if (!target->word.text.assign(text, length)) return false;
    target->word.textLength = length;
    target->word.wordId = 0;
    target->source = c;
    ++*used;
    return true;
  };
  if (isJapaneseInputType(services_.inputType) && record.text.length() != 0 && *used < capacity) {
    if (!take(record.text.data(), record.text.length())) return kResultOutOfMemory;
  }
  if (services_.bridge != nullptr && services_.bridge->isEnglishMixActive() != 0 &&
      record.englishWordId != 0 && *used < capacity) {
    char16_t english[kWordTextUnits] = {};
    uint8_t attribute = 0;
    services_.bridge->englishWordText(record.englishWordId, english, &attribute);
    uint64_t length = std::char_traits<char16_t>::length(english);
    steps_.applyCandidateCase(english, &length, kWordTextUnits, attribute, 0);
    if (!take(english, length)) return kResultOutOfMemory;
  }
  return kResultSuccess;
}

// Takes candidates that repeat a given one-unit text out of the working list. The pointer is kept:
// it moves behind the new *end, so the array still holds all its objects.
EngineResult ConversionPages::moveMatchingCandidatesBack(RankedSuggestion* const* given,
                                                         uint16_t count, RankedSuggestion** working,
                                                         uint16_t* end, uint16_t last) {
  if (given == nullptr || working == nullptr || end == nullptr) return kResultBadArgument;
  if (*end == 0 || count == 0) return kResultSuccess;
  // Only the first last - count slots are searched: last 20 and count 3 give 17. If last is not
  // above count, the bound is 0 and nothing moves.
  const uint64_t bound = last > count ? std::min<uint64_t>(last - count, candidateCapacity()) : 0;
  uint64_t from = 0;
  for (uint16_t g = 0; g < count && *end != 0; ++g) {
    // The first given candidate that is missing or not one unit long ends the whole pass; those
    // after it are not looked at.
    if (given[g] == nullptr || given[g]->word.text.length() != 1) break;
    for (uint64_t i = from; i < bound && i < *end; ++i) {
      if (!working[i]->sameTexts(*given[g])) continue;
      working[i]->reset();
      // With *end at 5 and a match in slot 1, the order becomes 0, 2, 3, 4, 1 and *end drops to 4.
      // The others keep their order.
      std::rotate(working + i, working + i + 1, working + *end);
      --*end;
      from = i + 1;
      break;
    }
  }
  return kResultSuccess;
}

// Records are rebuilt into the working slots and turned into entries whenever a group ends or the
// slots are full. Failures differ: one while rebuilding a record returns at once and leaves the
// pending slots undelivered, whereas one in a delivery is remembered and the loop carries on.
EngineResult ConversionPages::emitCachedCandidates(InputRecord* input,
                                                   const std::vector<CandidateWithText>* page,
                                                   RankedSuggestion** working, uint8_t dictionaryId,
                                                   uint16_t* outCount, SuggestionEntryList* output,
                                                   uint16_t pageIndex, uint16_t limit) {
  if (page == nullptr || working == nullptr || output == nullptr) return kResultMissingObject;
  ConversionCandidateState& state = state_.conversion;
  const size_t n = std::min<size_t>(page->size(), limit);
  const uint16_t capacity = state_.tables.capacity;
  EngineResult result = kResultSuccess;
  EngineResult firstFailure = kResultSuccess;
  uint16_t used = 0;
  bool endsWithComponents = false;
  const auto deliver = [&](const CandidateWithText& group) {
    const uint8_t reached = state.lastPageReached;
    // pageIndex counts from 0 and lastPageNumber from 1, so index 2 is the last page when the
    // number is 3. For other pages the shared flag is cleared during the call and put back
    // afterwards.
    if (uint32_t{pageIndex} + 1 != state.lastPageNumber) state.lastPageReached = 0;
    const uint64_t stamped = group.candidate.inputLength;
    const auto length = static_cast<uint8_t>(stamped != 0 ? stamped : group.inputLength);
    // Whether input is handed on depends on the latest record of the group. Without it, neither
    // the lone-symbol test nor the Japanese cursor rule of entryKind applies.
    result = appendSuggestionEntries(working, used, group.kind, length, output,
                                     endsWithComponents ? input : nullptr);
    state.lastPageReached = reached;
    if (result != kResultSuccess && firstFailure == kResultSuccess) firstFailure = result;
    // The entries hold what they need by now, so the slots can be emptied and filled again from 0.
    steps_.resetCandidates();
    used = 0;
  };
  size_t groupStart = 0;
  for (size_t j = 0; j < n; ++j) {
    const CandidateWithText& record = (*page)[j];
    // Must precede any use of working[used]. groupStart stays where it is, so the later pieces
    // keep the kind and length of the same first record: with 10 slots, a run of 25 goes out as
    // 10, 10 and 5.
    if (used == capacity) deliver((*page)[groupStart]);
    working[used]->word.text.clear();
    if (record.candidate.unitCount != 0) {
      bool taken = false;
      const EngineResult replayed = replayRecord(record, dictionaryId, working[used], &taken);
      if (replayed != kResultSuccess) return replayed;
      // A record that was not taken leaves used alone, and the next one reuses the slot.
      if (taken) ++used;
      endsWithComponents = true;
    } else {
      const EngineResult replayed = replayTextRecord(record, working, capacity, &used);
      if (replayed != kResultSuccess) return replayed;
      endsWithComponents = false;
    }
    const bool last = j + 1 == n;
    // The test for the last record comes first, which keeps the look at j + 1 inside the page.
    if (last || (*page)[j + 1].kind != record.kind ||
        (*page)[j + 1].inputLength != record.inputLength) {
      deliver((*page)[groupStart]);
      groupStart = j + 1;
    }
  }
  // Counts the records gone through, not the entries made, so refused ones are included. It must
  // be set before emitLetterPredictions, which adds to it.
  if (outCount != nullptr) *outCount = static_cast<uint16_t>(n);
  if (pageIndex == 0) {
    const EngineResult extra = emitLetterPredictions(input, outCount, output);
    if (extra != kResultSuccess) return extra;
  }
  return firstFailure != kResultSuccess ? firstFailure : result;
}

// Adds predictions behind the first page. Type 2 with transliteration mode 1 leaves the work to a
// step that gets the typed keys; types 64 and 128 turn the stored letterPredictions into entries.
// Other input leaves output and count untouched.
EngineResult ConversionPages::emitLetterPredictions(const InputRecord* input, uint16_t* outCount,
                                                    SuggestionEntryList* output) {
  ConversionCandidateState& state = state_.conversion;
  const uint32_t type = services_.inputType;
  const bool letters = type == 2 && state_.pass.transliterationMode == 1;
  const bool sentences = type == 64 || type == 128;
  if (!letters && !sentences) return kResultSuccess;
  if (letters) {
    // The keys run up to the cursor only, capped at one less than the buffer size; without an
    // input the length is 0.
    const uint64_t typed =
        input != nullptr ? std::min<uint64_t>(input->keyCursor, kInputBufferUnits - 1) : 0;
    const EngineResult appended = steps_.appendLetterPredictionEntries(
        input != nullptr ? input->keyBuffer : nullptr, typed, output);
    if (appended != kResultSuccess) return appended;
  } else {
    for (const LetterPrediction& prediction : state.letterPredictions) {
      const WideString& text = prediction.text;
      auto* entry = createEngineObject<SuggestionEntry>(
          kKindSentence, text.data() != nullptr ? text.data() : u"", text.length(),
          static_cast<int32_t>(prediction.wordId));
      if (entry == nullptr) return kResultOutOfMemory;
      entry->flags = prediction.flags;
      if (!appendEntry(output, entry)) return kResultOutOfMemory;
    }
  }
  const auto extra = static_cast<uint16_t>(state.letterPredictions.size());
  // Added to the count already there, so the caller must have set it.
  if (outCount != nullptr) *outCount = static_cast<uint16_t>(*outCount + extra);
  // Marked only for types 64 and 128, and only when there was at least one prediction.
  if (sentences && extra != 0) state.sentenceCandidatesDelivered = 1;
  return kResultSuccess;
}
