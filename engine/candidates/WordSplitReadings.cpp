// Word-split readings: the steps the word-split pass runs for each typed unit. Every slot in use
// is extended by the new unit into a split record (a two-word slot grows its current word,
// correcting it when it is no word; a one-word slot starts a new current word with the unit),
// the records are scored and the best become the slots of the new length, the whole typed text
// as one word takes the slot after them, and the slots are packed into the history entry of
// that length.
//
// Scoring of a record with two words (wordCount 2):
//   frequency = (current count + previous count) / wordCount   (unsigned integer division)
//   pair      = (current pair count + previous pair count) / wordCount
//   score     = frequency x 0.1 / sum(frequency) + pair x 0.2 / sum(pair)
//               + (maxCost - costSum) / maxCost x 0.25
// each term only when its divisor is non-zero; the sums and maxCost run over the records with
// two words. The weights are the single-precision constants 0.1f and 0.2f: the scores stay
// exactly those of the readings learned before. A record without two words scores 0 and is kept,
// so that the next unit can complete its second word.
#include <algorithm>
#include <cstring>

#include "EngineStatus.h"
#include "Hangul.h"
#include "UnicodeCase.h"
#include "engine/candidates/WordSplitFields.h"
#include "engine/candidates/WordSplitPrediction.h"
#include "engine/context/ContextStore.h"
#include "engine/core/CoreResults.h"
#include "engine/core/WordLookup.h"
#include "engine/dictionary/AutoCorrectList.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/DictionaryManager.h"
#include "input/LocaleRegistry.h"
#include "input/Token.h"
#include "input/TokenNode.h"

namespace {

using wordsplit::acceptable;

// Each weight is a budget shared among the two-word records: their frequency terms add up to about
// 0.1 and their pair terms to about 0.2, while a single record can earn up to 0.25 for a low cost.
constexpr double kFrequencyWeight = static_cast<double>(0.1f);
constexpr double kPairWeight = static_cast<double>(0.2f);
constexpr double kCostWeight = 0.25;
// Words a correction may end in; one unit less than the field so the text stays comparable with
// the typed units it replaces.
constexpr uint64_t kLongestCorrection = 14;
// Room for the jamo of a typed Hangul run of at most a field's units.
constexpr uint64_t kJamoUnits = (kSplitTextUnits + 1) * 5;

constexpr uint32_t kFirstSubstitutionKind = 9;
constexpr uint32_t kLastSubstitutionKind = 12;

constexpr auto reported = reportedBy<kStatusModulePredictionCore>;

// A record that fails this test takes no part in the sums and keeps score 0.
bool bothWords(const SplitSlot& slot) {
  return slot.current.wordId != 0 && slot.previous.wordId != 0;
}

}  // namespace

// Asked for anew on each use, and may be null; the callers test it before going on.
DictionaryManager* WordSplitPrediction::dictionaries() const {
  return services_.words.dictionaryManager();
}

// The order of the ids matters: first is the word written before second. The count is zeroed up
// front, so it reads 0 on a missing manager.
EngineResult WordSplitPrediction::splitPairCount(WordId first, WordId second, uint16_t* count) {
  *count = 0;
  if (dictionaries() == nullptr) return reported(kResultMissingObject, __LINE__);
  return dictionaries()->getPairCount(first, second, static_cast<uint32_t>(services_.appCategory),
                                      kContextKindPairs, services_.allContexts, count);
}

EngineResult WordSplitPrediction::splitWordCount(WordId word, uint32_t* count) {
  *count = 0;
  if (dictionaries() == nullptr) return reported(kResultMissingObject, __LINE__);
  return dictionaries()->getWordCount(word, count);
}

// Looks the text up, then counts its pair with the previous word. pairCount stays untouched when
// there is no word or no previous word, so callers start it at 0. A result of "not found" is
// passed on and is no failure to callers, which test for acceptable results first.
EngineResult WordSplitPrediction::lookupSplitWord(const char16_t* text, WordId* word,
                                                  uint8_t languageId, uint16_t* pairCount,
                                                  WordId previous) {
  uint8_t id = languageId;
  *word = 0;
  const EngineResult found = services_.words.lookupWordIdInDictionary(text, word, &id);
  if (found != kResultSuccess) return found;
  if (*word != 0 && previous != 0) {
    const EngineResult counted = splitPairCount(previous, *word, pairCount);
    // A pair without a count does not spoil the lookup: the word was found, and the function still
    // answers success.
    if (!acceptable(counted)) return counted;
  }
  return kResultSuccess;
}

// Wraps the unit in a terminated string, as the lookup takes no length.
EngineResult WordSplitPrediction::lookupCharacterWord(char16_t unit, WordId* word,
                                                      uint8_t languageId, uint16_t* pairCount,
                                                      WordId previous) {
  const char16_t text[2] = {unit, 0};
  return lookupSplitWord(text, word, languageId, pairCount, previous);
}

// Searches completions of the typed text, scores the edit from the typed text to each and takes
// the first in list order that is a single substitution. Success does not mean a match: the
// callers set the word to 0 before the call and test it afterwards.
EngineResult WordSplitPrediction::findCorrectedCompletion(const char16_t* typed, uint64_t length,
                                                          uint8_t /*languageId*/,
                                                          char16_t text[kSplitTextUnits + 1],
                                                          uint64_t* textLength, WordId* word,
                                                          uint64_t* count, uint64_t* cost) {
  const uint8_t language = services_.words.currentLanguageId();
  DictionaryBase* dictionary =
      dictionaries() != nullptr ? dictionaries()->findDictionary(language) : nullptr;
  if (dictionary == nullptr || services_.localeRegistry == nullptr)
    return kResultNoLanguageDictionary;
  // Set before the search so that it runs with the record of this dictionary's language. The type
  // tag is compared first because the cast to the compressed kind is unchecked.
  if (dictionary->typeTag() == CompressedDictionary::classTag())
    static_cast<CompressedDictionary*>(dictionary)
        ->setLocaleRecord(
            services_.localeRegistry->findByLanguageTag(dictionary->getLanguageCode()));
  // With corrections switched off for the request this is a success without a match, which makes
  // extendSplitSlots drop a reading whose current word is unknown.
  if (services_.requests.notFlag1000 == 0 || services_.correctionParameter == 0 ||
      services_.requests.flag800 == 1)
    return kResultSuccess;
  if (length > kSplitTextUnits) return kResultSuccess;

  const bool hangul = wordsplit::isHangul(language);
  char16_t source[kJamoUnits] = {};
  std::copy_n(typed, length, source);
  uint64_t searched = length;
  char16_t jamo[kJamoUnits] = {};
  // Hangul is searched by jamo, so the searched length can exceed the typed one. The limit below
  // applies to the jamo: five syllables of three jamo each make 15 and get no correction. If
  // decomposing fails the typed units are searched as they are.
  if (hangul && hangulDecomposeSyllables(source, jamo) == kResultSuccess) {
    searched = std::char_traits<char16_t>::length(jamo);
    std::copy_n(jamo, kJamoUnits, source);
  }
  if (searched > kLongestCorrection) return kResultSuccess;
  // Search and edit scoring work on the lower-case text, so a capital in the typed word does not
  // count as an edit of its own.
  if (!hangul)
    for (uint64_t i = 0; i < searched; ++i) source[i] = unicodeToLowerChar(source[i]);

  // The buffers are part of the shared state and are reused by each search; what an earlier one
  // left must go first.
  for (PhraseKeyLists& buffer : state_.split.searchBuffers)
    for (auto& list : buffer) list.clear();
  ResultIdRecord user;
  uint8_t state = 0;
  // The search works on the shared correction and context lists. The completions are then read
  // from the correction list, so its contents before this call do not survive as the caller's own.
  const EngineResult searchedResult = dictionaries()->collectCompletions(
      source, searched, 0, services_.editDistance, 0, language, &state_.split.searchBuffers[0],
      &state_.split.searchBuffers[1], &user, &correctionList(), &contextList(), &state, 1, 0);
  if (searchedResult == kResultNotFound) return kResultSuccess;
  if (searchedResult != kResultSuccess) return reported(searchedResult, __LINE__);

  RankedList& completions = correctionList();
  RankedListNode* node = completions.head;
  // Bounded by the count and by the end of the chain, whichever comes first. The first fitting
  // node wins, so the order of the list decides between several corrections.
  for (uint16_t i = 0; i < completions.count && node != nullptr; ++i, node = node->next) {
    if (node->primaryKey == 0) continue;
    char16_t candidate[kWordTextUnits] = {};
    uint8_t attribute = 0;
    const EngineResult got =
        services_.words.getWordText(static_cast<WordId>(node->item), candidate, &attribute);
    if (got != kResultSuccess) return got;
    const uint64_t n = std::char_traits<char16_t>::length(candidate);
    // Measured before composing, so for Hangul this limit counts jamo as well and compares like
    // with like.
    if (n > kLongestCorrection) continue;
    uint32_t kind = 0;
    // Takes the addresses of the node's primaryKey and score and may rewrite both; the cost handed
    // out below is the primaryKey as it stands after this call.
    services_.autoCorrectList.scoreEdit(source, searched, candidate, n, &kind, &node->primaryKey,
                                        dictionary, &node->score);
    if (kind < kFirstSubstitutionKind || kind > kLastSubstitutionKind) continue;
    char16_t composed[kWordTextUnits] = {};
    const char16_t* result = candidate;
    // The edit was scored on jamo, but the slots hold syllables like the typed text, so the match
    // is composed before it is handed out.
    if (hangul) {
      const int made = hangulComposeJamo(candidate, composed);
      if (made != kResultSuccess) return made;
      result = composed;
    }
    const uint64_t resultLength = std::char_traits<char16_t>::length(result);
    // The text is copied before the other outputs are set, so a text that does not fit leaves the
    // word at the caller's 0.
    if (!wordsplit::copyInto(text, kSplitTextUnits + 1, result, resultLength))
      return wordsplit::kResultFieldOverflow;
    *textLength = resultLength;
    *word = static_cast<WordId>(node->item);
    *count = node->secondaryKey;
    *cost = node->primaryKey;
    return kResultSuccess;
  }
  return kResultSuccess;
}

// Turns the slots of length - 1 units into records of length units without changing the slots. The
// caller passes cleared records. r moves on just for readings that are kept, so the records lie
// without gaps and in slot order, which later decides between equal scores.
EngineResult WordSplitPrediction::extendSplitSlots(const char16_t* typed, uint64_t length,
                                                   uint8_t languageId, SplitRecord* records,
                                                   uint32_t* count) {
  *count = 0;
  if (length > kSplitTextUnits || length == 0) return kResultSuccess;
  const char16_t last = typed[length - 1];
  uint32_t r = 0;
  // The scoring fills the slots from 0 upwards, so the first one without typed units ends the
  // readings in use.
  for (uint64_t j = 0; j < kSplitSlotCount && state_.split.slots[j].current.typedLength != 0; ++j) {
    const SplitSlot& slot = state_.split.slots[j];
    SplitRecord& record = records[r];
    SplitWordPart& current = record.slot.current;
    SplitWordPart& previous = record.slot.previous;
    // A completed previous word marks a two-word reading. Its split point stays where it is and
    // the new unit goes to the second word.
    if (slot.previous.completedLength != 0) {
      // The current word grows by the unit.
      previous = slot.previous;
      current = SplitWordPart{};
      // Grows the typed units, not the completed text: if "thw" was corrected to "the", the next
      // unit is appended to "thw", and the longer text is looked up and corrected afresh.
      uint64_t grown = static_cast<uint64_t>(slot.current.typedLength);
      if (!wordsplit::copyInto(current.typed, kSplitTextUnits + 1, slot.current.typed, grown) ||
          !wordsplit::appendInto(current.typed, kSplitTextUnits + 1, &grown, &last, 1))
        return wordsplit::kResultFieldOverflow;
      current.typedLength = static_cast<int64_t>(grown);
      WordId word = 0;
      uint16_t pair = 0;
      EngineResult result =
          lookupSplitWord(current.typed, &word, languageId, &pair, previous.wordId);
      if (!acceptable(result)) return result;
      if (result == kResultSuccess && word != 0) {
        current.wordId = word;
        current.pairCount = pair;
        // A text found as typed is its own completion and keeps cost 0, which favours it over a
        // corrected one in the scoring.
        wordsplit::setCompleted(current, current.typed, grown);
        result = splitWordCount(word, &current.count);
        if (!acceptable(result)) return result;
        record.wordCount = 2;
        ++r;
        continue;
      }
      char16_t corrected[kSplitTextUnits + 1] = {};
      uint64_t correctedLength = 0;
      uint64_t wordCount = 0;
      uint64_t cost = 0;
      word = 0;
      result = findCorrectedCompletion(current.typed, grown, languageId, corrected,
                                       &correctedLength, &word, &wordCount, &cost);
      if (result != kResultSuccess) return result;
      // Neither a word nor correctable: the reading ends here. The record is emptied because r
      // stays put and the next slot writes into the same one.
      if (word == 0) {
        current = SplitWordPart{};
        previous = SplitWordPart{};
        continue;
      }
      // The correction brings its word count and cost but no pair count, so the pair with the
      // previous word is counted separately.
      result = splitPairCount(previous.wordId, word, &current.pairCount);
      if (!acceptable(result)) return result;
      wordsplit::setCompleted(current, corrected, correctedLength);
      current.wordId = word;
      current.count = static_cast<uint32_t>(wordCount);
      current.cost = cost;
      record.wordCount = 2;
      ++r;
    } else if (slot.current.wordId != 0) {
      // A one-word reading: the unit starts the next word.
      previous = slot.current;
      // The whole word of the slot has become the previous word, and the split point falls just
      // before the new unit. A one-word slot without a WordId reaches neither branch and yields no
      // record.
      current = SplitWordPart{};
      wordsplit::setTyped(current, &last, 1);
      WordId word = 0;
      uint16_t pair = 0;
      EngineResult result = lookupCharacterWord(last, &word, languageId, &pair, previous.wordId);
      if (!acceptable(result)) return result;
      if (result == kResultSuccess && word != 0) {
        current.wordId = word;
        current.pairCount = pair;
        wordsplit::setCompleted(current, &last, 1);
        result = splitWordCount(word, &current.count);
        if (!acceptable(result)) return result;
        record.wordCount = 2;
      }
      // Counted even when the single unit is no word: "go" + "t" stays with wordCount 0 and no
      // score, so that the next unit can make it "go" + "to".
      ++r;
    }
  }
  *count = r;
  return kResultSuccess;
}

// Ranks the records, writes the best back as the slots of the new length and leaves the slot for
// the whole text to storeWholeWordSlot. best receives the index of the top record, or -1 when a
// text of two or more units has none.
EngineResult WordSplitPrediction::scoreSplitRecords(TokenNode* previous, const char16_t* typed,
                                                    uint64_t length, uint8_t languageId,
                                                    int32_t* best, SplitRecord* records,
                                                    uint32_t count) {
  // The records hold copies of the words they grew from, so the old slots can go before the new
  // ones are written.
  steps_.clearSplitSlots();
  struct Ranked {
    double score;
    int32_t index;
  };
  Ranked ranking[kSplitRecordCount] = {};
  uint64_t slotIndex = 0;
  *best = 0;
  count = std::min<uint32_t>(count, kSplitRecordCount);
  // A single unit cannot be split: no ranking takes place and the unit goes to slot 0 as a
  // one-word reading.
  if (length > 1) {
    double sumFrequency = 0.0, sumPair = 0.0;
    uint64_t maxCost = 0;
    for (uint32_t i = 0; i < count; ++i) {
      SplitRecord& record = records[i];
      if (!bothWords(record.slot)) continue;
      const SplitWordPart& current = record.slot.current;
      const SplitWordPart& before = record.slot.previous;
      const auto words = static_cast<uint32_t>(record.wordCount);
      // The division is done in integers before the conversion: counts of 7 and 4 give 11 / 2 = 5.
      // The pair term below divides as double, so pair counts of 3 and 2 give 2.5.
      record.frequencyTerm =
          words != 0 ? static_cast<double>((current.count + before.count) / words) : 0.0;
      sumFrequency += record.frequencyTerm;
      record.pairTerm = words != 0 ? static_cast<double>(current.pairCount + before.pairCount) /
                                         static_cast<double>(record.wordCount)
                                   : 0.0;
      sumPair += record.pairTerm;
      record.costSum = current.cost + before.cost;
      maxCost = std::max(maxCost, record.costSum);
    }
    // Dividing the weight by the sum once turns each term into a share of it. A zero sum gives
    // weight 0 and the term is left out, which also avoids a division by zero.
    const double frequencyWeight = sumFrequency != 0.0 ? kFrequencyWeight / sumFrequency : 0.0;
    const double pairWeight = sumPair != 0.0 ? kPairWeight / sumPair : 0.0;
    // Example: frequencies 30 and 10, pairs 4 and 1, cost sums 0 and 200. The weights are 0.1 / 40
    // = 0.0025 and 0.2 / 5 = 0.04, so the first record scores 0.075 + 0.16 + 0.25 = 0.485 and the
    // second 0.025 + 0.04 + 0 = 0.065.
    for (uint32_t i = 0; i < count; ++i) {
      SplitRecord& record = records[i];
      record.score = 0.0;
      if (!bothWords(record.slot)) continue;
      if (frequencyWeight != 0.0) record.score += record.frequencyTerm * frequencyWeight;
      if (pairWeight != 0.0) record.score += record.pairTerm * pairWeight;
      // maxCost is the largest cost sum, so the unsigned difference cannot wrap. The costliest
      // record gains nothing here, one without cost the full 0.25; when no record has a cost the
      // term is left out.
      if (maxCost != 0)
        record.score += static_cast<double>(maxCost - record.costSum) /
                        static_cast<double>(maxCost) * kCostWeight;
    }
    // A record goes before the first ranked one of a strictly lower score, so equal scores keep
    // the order of the slots they grew from.
    uint32_t ranked = 0;
    // Marks the places as empty. Zero would read as record 0; with -1 the copying below stops at
    // the end of the ranking, and best becomes -1 when there are no records.
    for (Ranked& r : ranking) r.index = -1;
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t at = 0;
      while (at < ranked && ranking[at].score >= records[i].score) ++at;
      // Moves the lower-ranked records one place down, from the back because the ranges overlap.
      // Scores 0.3, 0.5 and 0.3 end in the order 1, 0, 2.
      std::copy_backward(ranking + at, ranking + ranked, ranking + ranked + 1);
      ranking[at] = {records[i].score, static_cast<int32_t>(i)};
      ++ranked;
    }
    uint64_t copied = 0;
    for (; copied < kSplitSlotCount && ranking[copied].index >= 0; ++copied) {
      const SplitRecord& record = records[ranking[copied].index];
      // Copies both words by value; the earlier part of the slot stays as the clearing left it.
      state_.split.slots[copied].current = record.slot.current;
      state_.split.slots[copied].previous = record.slot.previous;
    }
    *best = ranking[0].index;
    // When the readings fill all slots, the whole text replaces the lowest-ranked one. A one-word
    // reading must remain, since new split points grow from it alone.
    slotIndex = copied == kSplitSlotCount ? kSplitSlotCount - 1 : copied;
  }
  return storeWholeWordSlot(previous, typed, length, slotIndex, languageId, records, *best);
}

// Adds the reading of the typed text as one undivided word, marks whether the best split is a pair
// seen before and packs the slots in use into the history. It has to run after the ranking,
// because it packs the slots the ranking has just written.
EngineResult WordSplitPrediction::storeWholeWordSlot(TokenNode* previous, const char16_t* typed,
                                                     uint64_t length, uint64_t slotIndex,
                                                     uint8_t languageId, const SplitRecord* records,
                                                     int32_t best) {
  // length - 1 indexes the history and slotIndex the slots; both are checked before either is
  // touched.
  if (length == 0 || length > kSplitHistoryCount || slotIndex >= kSplitSlotCount)
    return kResultBadArgument;
  const WordId previousWord =
      previous != nullptr && previous->token() != nullptr ? previous->token()->wordId() : 0;
  // While a word is rebuilt, typed runs on past length. The copy ends after length units, so the
  // lookup sees just this prefix.
  char16_t whole[kSplitTextUnits + 1] = {};
  if (!wordsplit::copyInto(whole, kSplitTextUnits + 1, typed, length))
    return wordsplit::kResultFieldOverflow;
  WordId word = 0;
  uint8_t id = languageId;
  EngineResult result = services_.words.lookupWordIdInDictionary(whole, &word, &id);
  if (!acceptable(result)) return result;
  SplitSlot& slot = state_.split.slots[slotIndex];
  // The slot may still hold the lowest-ranked split. The emptied previous part is what marks the
  // reading as a single word for the next extendSplitSlots.
  slot.current = SplitWordPart{};
  wordsplit::setTyped(slot.current, whole, length);
  slot.previous = SplitWordPart{};
  SplitWordPart& current = slot.current;
  if (result == kResultSuccess && word != 0) {
    result = splitWordCount(word, &current.count);
    if (!acceptable(result)) return result;
    if (previousWord != 0) {
      result = splitPairCount(previousWord, word, &current.pairCount);
      if (!acceptable(result)) return result;
    }
    wordsplit::setCompleted(current, whole, length);
    current.wordId = word;
  } else if (length > 1) {
    char16_t corrected[kSplitTextUnits + 1] = {};
    uint64_t correctedLength = 0, wordCount = 0, cost = 0;
    word = 0;
    result = findCorrectedCompletion(whole, length, languageId, corrected, &correctedLength, &word,
                                     &wordCount, &cost);
    if (result != kResultSuccess) return result;
    if (word != 0) {
      if (previousWord != 0) {
        result = splitPairCount(previousWord, word, &current.pairCount);
        if (!acceptable(result)) return result;
      }
      wordsplit::setCompleted(current, corrected, correctedLength);
      current.wordId = word;
      current.count = static_cast<uint32_t>(wordCount);
      current.cost = cost;
    }
  }
  // predictWordSplit offers nothing for this length without the mark. For a single unit best is 0
  // although nothing was ranked; the cleared record 0 then has pair count 0 and the mark stays
  // off.
  if (best >= 0 && best < static_cast<int32_t>(kSplitSlotCount) &&
      records[best].slot.current.pairCount != 0)
    state_.split.history[length - 1].seenPair = 1;
  // Includes slotIndex itself, so the whole-word reading is packed along with the splits. The
  // entry for a length lies at length - 1.
  for (uint64_t k = 0; k <= slotIndex; ++k)
    packSplitSlot(state_.split.history, state_.split.slots[k], length - 1, k);
  return kResultSuccess;
}

// Stores what unpackSplitSlots needs to rebuild the slot: WordIds, the split point and rounded
// costs. Texts and counts are left out and looked up again.
void WordSplitPrediction::packSplitSlot(SplitHistoryEntry* history, const SplitSlot& slot,
                                        uint64_t entry, uint64_t slotIndex) {
  if (entry >= kSplitHistoryCount || slotIndex >= kSplitSlotCount) return;
  PackedSplitSlot& packed = history[entry].slots[slotIndex];
  const auto hundreds = [](uint64_t cost) {
    // Rounds down and caps at one byte: 1250 becomes 12, and 30000 becomes 255, which reads back
    // as 25500. Without the cap a high cost would wrap to a low one.
    return static_cast<uint8_t>(std::min<uint64_t>(cost / 100, 0xFF));
  };
  packed.currentWordId = slot.current.wordId;
  packed.previousWordId = slot.previous.wordId;
  // The previous word's typed length goes to the high four bits, 3 as 0x30, and the low four keep
  // their value. The current word's length is not stored, as it is what remains of the entry's
  // length.
  packed.lengths |= static_cast<uint8_t>((slot.previous.typedLength & 0x0F) << 4);
  packed.currentCost = hundreds(slot.current.cost);
  packed.previousCost = hundreds(slot.previous.cost);
  packed.earlierCost = hundreds(slot.earlier.cost);
}
