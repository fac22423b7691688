/*
 * Learns which word follows which and turns the learned associations into candidate records.
 * Learning reads a word's present associations through the word lookup and writes the new pair to
 * the user dictionary. The reading methods gather and order the entries with sortedAssociations,
 * then resolve them one by one with associationText; an entry whose text cannot be had is passed
 * over and does not fail the call. attachAssociations and joinAssociations leave their number in
 * valueB, which dropTypedDuplicates reads, so valueB must be filled before duplicates are dropped.
 */
#include "engine/core/WordAssociations.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "EngineStatus.h"
#include "UnicodeCase.h"
#include "engine/core/CandidateRequest.h"
#include "engine/core/RankedSuggestion.h"
#include "engine/core/WordLookup.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/dictionary/UserDictionary.h"

namespace {

constexpr auto reported = reportedBy<kStatusModulePredictionCore>;

constexpr uint8_t kAssociationDictionary = 161;
constexpr uint64_t kExpandedLimit = 60;
// Records whose associations are attached or whose typed twins are dropped: the first two.
constexpr uint16_t kLeadingRecords = 2;
constexpr uint32_t kNoAssociations = 0x40;
constexpr char16_t kAssociationSeparator = u' ';
// Attribute bits of a word stored in mixed case.
constexpr uint8_t kMixedCaseBits = 0x06;

// Stops at limit even without a terminator, so a text that fills its whole array is read within
// its bounds.
uint64_t measured(const char16_t* text, uint64_t limit) {
  uint64_t length = 0;
  while (length < limit && text[length] != 0) ++length;
  return length;
}

// Inline associations of texts that are no word share an entry index; their texts tell them apart.
bool sameAssociation(const WordAssociation& a, const WordAssociation& b) {
  // Two inline entries with index 0 and the texts "ab" and "ac" pass this test and are told apart
  // by the text below; for two dictionary entries the equal index is enough.
  if (a.followingIndex != b.followingIndex || a.inlineFlag != b.inlineFlag) return false;
  return a.inlineFlag == 0 || std::u16string_view(a.text, measured(a.text, kWordTextUnits)) ==
                                  std::u16string_view(b.text, measured(b.text, kWordTextUnits));
}

// A text shorter than two units shares nothing, so a one-unit association is not held back by the
// other record.
bool sharesFirstTwoUnits(const std::u16string& a, const std::u16string& b) {
  return a.size() >= 2 && b.size() >= 2 && a.compare(0, 2, b, 0, 2) == 0;
}

}  // namespace

// The result is that of the collecting call. The callers here ignore it and walk whatever the list
// holds, so a word without associations simply yields no entries.
EngineResult WordAssociations::sortedAssociations(WordId word, std::vector<WordAssociation>* list) {
  list->clear();
  const EngineResult result = words_.collectAssociations(word, list);
  // Entries (index 9, 3 uses), (index 4, 3 uses) and (index 2, 7 uses) come out as 2, 4, 9. The
  // sort is stable, so entries equal in both keys keep the order in which they were collected.
  std::stable_sort(list->begin(), list->end(),
                   [](const WordAssociation& a, const WordAssociation& b) {
                     if (a.useCount != b.useCount) return a.useCount > b.useCount;
                     return a.followingIndex < b.followingIndex;
                   });
  return result;
}

// An inline entry carries its own text and cannot fail; any other entry is just an index whose
// text must be looked up, which can.
EngineResult WordAssociations::associationText(const WordAssociation& association,
                                               char16_t text[kWordTextUnits], uint8_t* attribute,
                                               WordId* id) {
  *attribute = 0;
  *id = 0;
  if (association.inlineFlag != 0) {
    // One unit less than the buffer holds, which leaves room for the terminator.
    const uint64_t length = measured(association.text, kWordTextUnits - 1);
    std::copy_n(association.text, length, text);
    text[length] = 0;
    return kResultSuccess;
  }
  const WordId word = makeWordId(association.followingIndex, kAssociationDictionary);
  const EngineResult result = words_.getWordText(word, text, attribute);
  if (result == kResultSuccess) *id = word;
  return result;
}

// Runs in two passes because the records are both source and target: the words of all of them are
// read before the first is overwritten. The array must have usable records for the number written,
// which can exceed the incoming *count.
EngineResult WordAssociations::expandAssociations(RankedSuggestion** records, uint16_t* count,
                                                  uint16_t limit) {
  if (records == nullptr || count == nullptr) return kResultBadArgument;
  std::vector<WordAssociation> gathered;
  std::vector<WordAssociation> list;
  for (uint16_t i = 0; i < *count; ++i) {
    if (records[i] == nullptr) return kResultBadArgument;
    sortedAssociations(records[i]->word.wordId, &list);
    for (const WordAssociation& association : list) {
      const bool listed = std::any_of(
          gathered.begin(), gathered.end(),
          [&](const WordAssociation& other) { return sameAssociation(association, other); });
      if (!listed) gathered.push_back(association);
    }
  }
  // With 75 gathered, a limit of 40 gives 40 and a limit of 100 gives 60. When an entry has no
  // text, a later one takes its place, so the number is still reached if enough of them resolve.
  const auto wanted = static_cast<uint16_t>(
      std::min<uint64_t>({kExpandedLimit, limit, static_cast<uint64_t>(gathered.size())}));
  uint16_t written = 0;
  for (const WordAssociation& association : gathered) {
    if (written == wanted) break;
    char16_t text[kWordTextUnits] = {};
    uint8_t attribute = 0;
    WordId id = 0;
    if (associationText(association, text, &attribute, &id) != kResultSuccess) continue;
    RankedSuggestion* record = records[written];
    if (record == nullptr) return kResultBadArgument;
    SuggestionWord& word = record->word;
    if (!word.text.assign(text)) return reported(kResultOutOfMemory, __LINE__);
    word.wordId = id;
    word.byteA = association.inlineFlag;
    // The use count is signed; without the clamp a negative one would become a huge unsigned
    // value.
    word.valueA = static_cast<uint64_t>(std::max<int16_t>(association.useCount, 0));
    word.attribute = attribute;
    word.textLength = word.text.length();
    // *count still holds the incoming number here. Records past it were not in the caller's list,
    // so their companionId is reset, while the earlier ones keep theirs.
    if (written >= *count) word.companionId = -1;
    ++written;
  }
  *count = written;
  return kResultSuccess;
}

// The first record is served first, so its texts hold back those of the second and not the
// reverse. With "abc" on the first record, "abd" is passed over for the second, while "acd" is
// taken.
EngineResult WordAssociations::attachAssociations(RankedSuggestion** records, uint16_t count) {
  if (records == nullptr) return kResultBadArgument;
  const uint16_t leading = std::min(count, kLeadingRecords);
  std::vector<std::u16string> attached[kLeadingRecords];
  std::vector<WordAssociation> list;
  for (uint16_t i = 0; i < leading; ++i) {
    RankedSuggestion* record = records[i];
    if (record == nullptr) return kResultBadArgument;
    // A flagged record keeps its companionText and valueB as they were, and its empty attached
    // list holds nothing back from the other record.
    if ((record->word.flags & kNoAssociations) != 0) continue;
    record->word.companionText.clear();
    record->word.valueB = 0;
    sortedAssociations(record->word.wordId, &list);
    for (const WordAssociation& association : list) {
      char16_t text[kWordTextUnits] = {};
      uint8_t attribute = 0;
      WordId id = 0;
      if (associationText(association, text, &attribute, &id) != kResultSuccess) continue;
      const std::u16string candidate(text);
      bool taken = false;
      for (uint16_t other = 0; other < leading && !taken; ++other) {
        if (other == i) continue;
        taken =
            std::any_of(attached[other].begin(), attached[other].end(),
                        [&](const std::u16string& t) { return sharesFirstTwoUnits(t, candidate); });
      }
      if (taken) continue;
      WideString& joined = record->word.companionText;
      if ((joined.length() > 0 && !joined.append(kAssociationSeparator)) ||
          !joined.append(candidate.data(), candidate.size())) {
        return reported(kResultOutOfMemory, __LINE__);
      }
      attached[i].push_back(candidate);
      ++record->word.valueB;
    }
  }
  return kResultSuccess;
}

// Unlike attachAssociations this ignores flag 0x40 and holds no text back. The word may differ
// from the record's own wordId, which is left as it is.
EngineResult WordAssociations::joinAssociations(RankedSuggestion* record, WordId word) {
  if (record == nullptr) return kResultBadArgument;
  WideString& joined = record->word.companionText;
  joined.clear();
  record->word.valueB = 0;
  std::vector<WordAssociation> list;
  sortedAssociations(word, &list);
  for (const WordAssociation& association : list) {
    char16_t text[kWordTextUnits] = {};
    uint8_t attribute = 0;
    WordId id = 0;
    if (associationText(association, text, &attribute, &id) != kResultSuccess) continue;
    if ((joined.length() > 0 && !joined.append(kAssociationSeparator)) || !joined.append(text))
      return reported(kResultOutOfMemory, __LINE__);
    ++record->word.valueB;
  }
  return kResultSuccess;
}

// The caller must have checked that the word's text is length units long, because the comparisons
// read that many units without looking at its real length.
bool WordAssociations::equalsTypedText(const SuggestionWord& word, const char16_t* typed,
                                       const char16_t* folded, uint64_t length) {
  const char16_t* text = word.text.data();
  if (std::equal(text, text + length, typed)) return true;
  // Both bits must be set; a word with just one of them goes on to the lower-case comparison.
  if ((word.attribute & kMixedCaseBits) == kMixedCaseBits) {
    // A word stored in mixed case is the typed one only with its own capitals.
    char16_t stored[kWordTextUnits] = {};
    return storedCase_.apply(word.wordId, stored, text) == kResultSuccess &&
           std::equal(stored, stored + length, typed);
  }
  // Only the stored side is lowered, as folded arrives in lower case: a stored "Paris" without the
  // mixed-case bits matches a typed "PARIS" through "paris".
  for (uint64_t i = 0; i < length; ++i) {
    if (unicodeToLowerChar(text[i]) != folded[i]) return false;
  }
  return true;
}

EngineResult WordAssociations::dropTypedDuplicates(RankedSuggestion** records,
                                                   const char16_t* typed, const char16_t* folded,
                                                   uint64_t length, uint16_t* count) {
  if (records == nullptr || typed == nullptr || folded == nullptr || count == nullptr ||
      length == 0 || length >= kWordTextUnits) {
    return kResultBadArgument;
  }
  uint16_t i = 0;
  // Counts the records examined, dropped ones included. Records with associations are stepped over
  // and do not use up the two.
  uint16_t seen = 0;
  while (i < *count && seen < kLeadingRecords) {
    RankedSuggestion* record = records[i];
    if (record == nullptr) return kResultBadArgument;
    if (record->word.valueB != 0) {
      ++i;
      continue;
    }
    ++seen;
    if (record->word.text.length() == length &&
        equalsTypedText(record->word, typed, folded, length)) {
      // Moved behind the counted records, where it stays in the array but out of the list.
      std::rotate(records + i, records + i + 1, records + *count);
      // i stays where it is, because the rotation has brought the next record to this position.
      // Dropping B from A, B, C leaves A, C, B with a count of 2, and C is looked at next.
      --*count;
      continue;
    }
    ++i;
  }
  return kResultSuccess;
}

// The first word need not be known: without a WordId there are no associations to compare with,
// and the pair is stored with a use count of 1.
EngineResult WordAssociations::learnWordPair(const char16_t* first, const char16_t* second) {
  if (words_.userDictionary() == nullptr || words_.dictionaryManager() == nullptr)
    return reported(kResultMissingObject, __LINE__);
  if (first == nullptr || second == nullptr) return reported(kResultMissingObject, __LINE__);
  uint64_t secondLength = 0;
  while (secondLength <= kLookupMaxUnits && second[secondLength] != 0) ++secondLength;
  WordId secondId = 0;
  const EngineResult found = words_.lookupWordId(second, secondLength, &secondId);
  // A second word that the lookup does not find goes in with index 0, and its text alone
  // identifies it.
  const uint16_t entryIndex =
      found == kResultSuccess ? static_cast<uint16_t>(wordIdIndex(secondId)) : 0;
  int16_t useCount = 1;
  uint64_t firstLength = 0;
  while (firstLength <= kLookupMaxUnits && first[firstLength] != 0) ++firstLength;
  WordId firstId = 0;
  const bool known = words_.lookupWordId(first, firstLength, &firstId) == kResultSuccess;
  if (known) {
    std::vector<WordAssociation> list;
    words_.collectAssociations(firstId, &list);
    for (const WordAssociation& association : list) {
      const bool sameText = association.inlineFlag != 0 &&
                            std::u16string_view(association.text) == std::u16string_view(second);
      if (sameText || (found == kResultSuccess && association.inlineFlag == 0 &&
                       association.followingIndex == entryIndex))
        return kResultSuccess;
      // Existing counts of 2 and 5 give the new pair 6, which sorts it ahead of both.
      useCount = std::max<int16_t>(useCount, static_cast<int16_t>(association.useCount + 1));
    }
  }
  // Starts as the WordId found for the first word, 0 if there was none, and is handed over by
  // address, so the call may replace it. Learning below falls back to firstId when it is 0
  // afterwards.
  WordId stored = firstId;
  const EngineResult result =
      static_cast<UserDictionary*>(words_.userDictionary())
          ->addWordAssociation(second, first, &stored, entryIndex, known ? 1 : 0, useCount, 0);
  if (result != kResultSuccess) return result;
  return words_.dictionaryManager()->learnWordDefault(stored != 0 ? stored : firstId, 0);
}

EngineResult WordAssociations::firstAssociation(WordId word, WordId* out,
                                                char16_t text[kWordTextUnits]) {
  if (out != nullptr) *out = 0;
  // Tested before the pointers, so with the switch off a null text or out is no error.
  if (requests_.associationSwitch != 1) return kResultSuccess;
  if (text == nullptr || out == nullptr) return reported(kResultMissingObject, __LINE__);
  std::vector<WordAssociation> list;
  sortedAssociations(word, &list);
  // If no entry has a text, the loop ends in success with *out still 0, so a caller has to test
  // *out and not just the result.
  for (const WordAssociation& association : list) {
    uint8_t attribute = 0;
    WordId id = 0;
    if (associationText(association, text, &attribute, &id) != kResultSuccess) continue;
    if (association.inlineFlag == 0) {
      *out = id;
      return kResultSuccess;
    }
    size_t length = 0;
    while (length < kWordTextUnits - 1 && text[length] != 0) ++length;
    // An inline entry has no WordId, so its text is looked up like a typed word. The text stays
    // filled in even when that lookup finds nothing.
    return words_.lookupWordId(text, length, out);
  }
  return kResultSuccess;
}
