// The association helpers of the prediction core for the candidate records of the CJK builders.
//
// A word's associations come ordered by use count, higher first, then by entry index, lower first.
// The record fields they use (SuggestionWord): wordId, text and attribute of the word; byteA the
// inline flag and valueA the use count of a record that is itself an association; companionText
// the texts of the associations attached to the record, joined with kAssociationSeparator, and
// valueB their number; flag kNoAssociations keeps a record without attached associations.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "EngineStatus.h"
#include "UnicodeCase.h"
#include "engine/core/PredictionCore.h"

namespace {

constexpr auto reported = reportedBy<kStatusModulePredictionCore>;

constexpr uint8_t kAssociationDictionary = 161;
// Upper bound of one expansion whatever limit the caller passes; it also keeps the narrowing to
// uint16_t in expandAssociations lossless.
constexpr uint64_t kExpandedLimit = 60;
// Records whose associations are attached or whose typed twins are dropped: the first two.
constexpr uint16_t kLeadingRecords = 2;
constexpr uint32_t kNoAssociations = 0x40;
constexpr char16_t kAssociationSeparator = u' ';
// Attribute bits of a word stored in mixed case.
constexpr uint8_t kMixedCaseBits = 0x06;

// Stops at the limit, so a text that fills its array without a terminator is not read past its
// end.
uint64_t measured(const char16_t* text, uint64_t limit) {
  uint64_t length = 0;
  while (length < limit && text[length] != 0) ++length;
  return length;
}

// Inline associations of texts that are no word share an entry index; their texts tell them apart.
bool sameAssociation(const WordAssociation& a, const WordAssociation& b) {
  // The use count takes no part, so one following word reached from two records counts as the same
  // association, and the entry gathered first keeps its count.
  if (a.followingIndex != b.followingIndex || a.inlineFlag != b.inlineFlag) return false;
  return a.inlineFlag == 0 || std::u16string_view(a.text, measured(a.text, kWordTextUnits)) ==
                                  std::u16string_view(b.text, measured(b.text, kWordTextUnits));
}

// Texts shorter than two units never match, so a one-unit text can be attached to both leading
// records.
bool sharesFirstTwoUnits(const std::u16string& a, const std::u16string& b) {
  return a.size() >= 2 && b.size() >= 2 && a.compare(0, 2, b, 0, 2) == 0;
}

}  // namespace

// Replaces the content of the list. The sort is stable because inline associations can tie on both
// use count and index; those stay in the order in which they were collected. Whatever was
// collected gets sorted before the lookup result is passed on.
EngineResult PredictionCore::sortedAssociations(WordId word, std::vector<WordAssociation>* list) {
  list->clear();
  const EngineResult result = words_.collectAssociations(word, list);
  std::stable_sort(list->begin(), list->end(),
                   [](const WordAssociation& a, const WordAssociation& b) {
                     if (a.useCount != b.useCount) return a.useCount > b.useCount;
                     return a.followingIndex < b.followingIndex;
                   });
  return result;
}

// An inline association carries its own text and yields id 0 and attribute 0. Any other is looked
// up by its entry index, and the id is set only when that lookup succeeds.
EngineResult PredictionCore::associationText(const WordAssociation& association,
                                             char16_t text[kWordTextUnits], uint8_t* attribute,
                                             WordId* id) {
  *attribute = 0;
  *id = 0;
  if (association.inlineFlag != 0) {
    // One unit less than the buffer holds, which leaves room for the terminator written below.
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

// Overwrites the records with the associations of the words they held. Everything is gathered
// before the first write, since writing replaces the word ids that the gathering reads.
// Associations of an earlier record come before those of a later one; use counts order them only
// within one record. The array may be filled beyond the incoming count, so it needs usable records
// up to the limit or 60, whichever is lower.
EngineResult PredictionCore::expandAssociations(RankedSuggestion** records, uint16_t* count,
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
  // With 75 gathered, a limit of 100 gives 60 and a limit of 20 gives 20.
  const auto wanted = static_cast<uint16_t>(
      std::min<uint64_t>({kExpandedLimit, limit, static_cast<uint64_t>(gathered.size())}));
  uint16_t written = 0;
  for (const WordAssociation& association : gathered) {
    if (written == wanted) break;
    char16_t text[kWordTextUnits] = {};
    uint8_t attribute = 0;
    WordId id = 0;
    // A failed text takes no slot, so the next association moves up and the list stays without
    // gaps.
    if (associationText(association, text, &attribute, &id) != kResultSuccess) continue;
    RankedSuggestion* record = records[written];
    if (record == nullptr) return kResultBadArgument;
    SuggestionWord& word = record->word;
    if (!word.text.assign(text)) return reported(kResultOutOfMemory, __LINE__);
    word.wordId = id;
    word.byteA = association.inlineFlag;
    // Clamped before the cast, because a negative count such as -1 would otherwise turn into the
    // largest 64-bit value.
    word.valueA = static_cast<uint64_t>(std::max<int16_t>(association.useCount, 0));
    word.attribute = attribute;
    word.textLength = word.text.length();
    // The count still holds its incoming value here. With 3 records coming in and 5 written, only
    // records 3 and 4 are reset; the first three keep their companionId.
    if (written >= *count) word.companionId = -1;
    ++written;
  }
  *count = written;
  return kResultSuccess;
}

// The records are handled in order, so the first finds nothing attached to the other and keeps all
// its texts, while the second loses those that begin like one of the first. After "abc" on the
// first record, "abd" is left out of the second.
EngineResult PredictionCore::attachAssociations(RankedSuggestion** records, uint16_t count) {
  if (records == nullptr) return kResultBadArgument;
  const uint16_t leading = std::min(count, kLeadingRecords);
  std::vector<std::u16string> attached[kLeadingRecords];
  std::vector<WordAssociation> list;
  for (uint16_t i = 0; i < leading; ++i) {
    RankedSuggestion* record = records[i];
    if (record == nullptr) return kResultBadArgument;
    // A record skipped here keeps its companionText and valueB, and its empty list filters nothing
    // from the other record.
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
        // Texts of the same record are not compared, so two of them may begin alike.
        if (other == i) continue;
        taken =
            std::any_of(attached[other].begin(), attached[other].end(),
                        [&](const std::u16string& t) { return sharesFirstTwoUnits(t, candidate); });
      }
      if (taken) continue;
      WideString& joined = record->word.companionText;
      // The separator goes in only once there is text before it, so the joined string never starts
      // with one.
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

// Joins the associations of the given word, which need not be the record's own. Neither
// kNoAssociations nor the two-unit comparison applies here.
EngineResult PredictionCore::joinAssociations(RankedSuggestion* record, WordId word) {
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

// All three texts must hold at least the given number of units. Only the word is lowered in the
// last comparison, so the folded text must arrive in lower case already.
bool PredictionCore::equalsTypedText(const SuggestionWord& word, const char16_t* typed,
                                     const char16_t* folded, uint64_t length) {
  const char16_t* text = word.text.data();
  if (std::equal(text, text + length, typed)) return true;
  // Both bits have to be set; a word with just one of them, such as 0x02, is compared without
  // regard to case.
  if ((word.attribute & kMixedCaseBits) == kMixedCaseBits) {
    // A word stored in mixed case is the typed one only with its own capitals.
    char16_t stored[kWordTextUnits] = {};
    // If the stored case cannot be applied, the word counts as different and its record stays.
    return applyStoredCase(word.wordId, stored, text) == kResultSuccess &&
           std::equal(stored, stored + length, typed);
  }
  for (uint64_t i = 0; i < length; ++i) {
    if (unicodeToLowerChar(text[i]) != folded[i]) return false;
  }
  return true;
}

// Examines at most two records without associations. Those with a nonzero valueB, as
// attachAssociations and joinAssociations set it, are passed over and do not use up that number.
EngineResult PredictionCore::dropTypedDuplicates(RankedSuggestion** records, const char16_t* typed,
                                                 const char16_t* folded, uint64_t length,
                                                 uint16_t* count) {
  if (records == nullptr || typed == nullptr || folded == nullptr || count == nullptr ||
      length == 0 || length >= kWordTextUnits) {
    return kResultBadArgument;
  }
  uint16_t i = 0;
  uint16_t seen = 0;
  while (i < *count && seen < kLeadingRecords) {
    RankedSuggestion* record = records[i];
    if (record == nullptr) return kResultBadArgument;
    if (record->word.valueB != 0) {
      ++i;
      continue;
    }
    // A dropped record counts as well, so its removal does not bring a third record under
    // examination.
    ++seen;
    // Equal lengths are checked first, since equalsTypedText reads that many units without
    // checking the word's length itself.
    if (record->word.text.length() == length &&
        equalsTypedText(record->word, typed, folded, length)) {
      // Moved behind the counted records, where it stays in the array but out of the list.
      std::rotate(records + i, records + i + 1, records + *count);
      // Lowered only after the rotation, which needs the old count as its end. With A, B, C, D and
      // B typed, the array becomes A, C, D, B and the count 3.
      --*count;
      // The index stays, because the following record has moved into this position.
      continue;
    }
    ++i;
  }
  return kResultSuccess;
}
