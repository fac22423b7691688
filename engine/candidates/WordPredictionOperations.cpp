/*
 * Revises one word-split record at a time and keeps the completion results of recently typed
 * texts. A record holds an earlier, a previous and a current word part; the operations fill a part
 * from dictionary counts, turn a record into linked token nodes for the suggestion steps, replace
 * its words in place, or weigh it against a one-word reading. The cache half copies the shared
 * correction and context lists into a slot and back, so those lists must hold the results for a
 * text before its slot is claimed. Not-found results of count queries are mostly taken as
 * acceptable, while other failures are passed up.
 */
#include "engine/candidates/WordPredictionOperations.h"

// Correction costs are in thousandths of an edit (1000 per edit). A revision may cost at most one
// edit per three typed units, rounded up: cost <= 1000 x ceil(typed length / 3).
//
// Split against one word (compareSplitScores), each reading r scored over both readings:
//   F(r) = the reading's mean word count      (split: (previous + current) / 2; one word: count)
//   P(r) = the reading's pair count           (split: the current word's after the previous)
//   C(r) = the reading's correction cost      (split: previous + current)
//   W(r) = the number of words it reads       (split: 2; one word: 1)
//   score(r) = 0.1 x F(r) / (F(split) + F(one))  + 0.2 x P(r) / (P(split) + P(one))
//            + 0.25 x (1 - C(r) / (1000 x ceil(L / 3)))  - 0.05 x (W(r) - 1)
// a term whose divisor is 0 counting 0, the cost term not below 0. The weights are those of the
// split scoring; the last term makes a second word cost something, so that equal evidence keeps
// the one word.
#include <algorithm>
#include <cstring>

#include "CharClass.h"
#include "EngineAllocation.h"
#include "UnicodeCase.h"
#include "engine/candidates/SuggestionPass.h"
#include "engine/candidates/WordSplitFields.h"
#include "engine/candidates/WordSplitScoring.h"
#include "engine/context/ContextStore.h"
#include "engine/core/RankedSuggestion.h"
#include "engine/core/WordLookup.h"
#include "engine/dictionary/DictionaryManager.h"
#include "input/LocaleRegistry.h"
#include "input/Token.h"
#include "input/TokenNode.h"

namespace {

using wordsplit::acceptable;

constexpr EngineResult kResultIndexOutOfRange = 108;
constexpr uint16_t kPredictionLimit = 300;
// Compared with a strict greater-than: a count of 40 is not frequent, 41 is. The thresholds by
// typed length are inclusive instead.
constexpr uint32_t kFrequentCharacterCount = 40;
constexpr uint32_t kLocaleBreakProperty = 4;
constexpr uint8_t kJoiningKind = 4;
constexpr uint8_t kWordKind = 1;
// Live slots have ages from 1 (oldest) to 4 (newest), and 0 marks a free slot. The cycle of 5 is
// the modulus for stepping an age by one.
constexpr uint8_t kRecentAgeNewest = 4;
constexpr uint8_t kRecentAgeCycle = 5;

// The float literals are widened on purpose of value: 0.1f as a double is slightly above 0.1.
// Writing plain double literals would shift scores by a tiny amount and could turn near ties.
constexpr double kFrequencyWeight = static_cast<double>(0.1f);
constexpr double kPairWeight = static_cast<double>(0.2f);
constexpr double kCostWeight = 0.25;
constexpr double kSecondWordPenalty = 0.05;

// The count a word needs, by typed length, to count as frequent.
uint32_t frequentThreshold(uint64_t typedLength) {
  // Short words need more evidence, but the scale does not extend below two units: lengths 0 and 1
  // take the default of 15, as do lengths of six and more.
  switch (typedLength) {
    case 2:
      return 100;
    case 3:
      return 50;
    case 4:
      return 40;
    case 5:
      return 20;
    default:
      return 15;
  }
}

struct Reading {
  double frequency;
  double pair;
  uint64_t cost;
  int words;
};

// Returns 0 when neither reading has any evidence, which keeps a 0/0 NaN out of the score
// comparison.
double share(double value, double total) { return total != 0.0 ? value / total : 0.0; }

// Here r is one of a and b, so the two readings' shares of a count add up to 1 when there is any.
// For the cost term, 7 typed units give a bound of 3000; a cost of 1000 then leaves 1 - 1/3, which
// adds about 0.167 after weighting. A cost above the bound adds 0 rather than a negative amount.
double readingScore(const Reading& r, const Reading& a, const Reading& b, uint64_t typedLength) {
  const double bound = static_cast<double>(kCorrectionCostPerEdit * ceilThird(typedLength));
  const double costTerm =
      bound != 0.0 ? std::max(0.0, 1.0 - static_cast<double>(r.cost) / bound) : 0.0;
  return kFrequencyWeight * share(r.frequency, a.frequency + b.frequency) +
         kPairWeight * share(r.pair, a.pair + b.pair) + kCostWeight * costTerm -
         kSecondWordPenalty * (r.words - 1);
}

// Reads up to the NUL, so the text must be terminated. An empty text is refused, which lets
// callers use text[0] as a real letter afterwards.
bool allLetters(const char16_t* text) {
  if (text[0] == 0) return false;
  for (; *text != 0; ++text)
    if (!unicodeIsLetter(*text)) return false;
  return true;
}

// The context predictions after a word, best first.
class Predictions {
 public:
  // The object owns the list storage from init to release; copying is deleted because two copies
  // would release the same storage.
  Predictions() { list_.init(kPredictionLimit); }
  ~Predictions() { list_.release(); }
  Predictions(const Predictions&) = delete;
  Predictions& operator=(const Predictions&) = delete;

  EngineResult collect(DictionaryManager* manager, WordId previous, uint32_t context,
                       uint8_t allContexts) {
    // The constructor cannot report a failed allocation, so a capacity of 0 is turned into an
    // error here, before the list is used.
    if (list_.capacity == 0) return kResultOutOfMemory;
    // Emptying the list first lets one object collect for several words in turn, as
    // boostContextCompletions does.
    list_.reset(0);
    const EngineResult result = manager->collectContextPredictions(
        previous, context, kContextKindPairs, &list_, allContexts, nullptr, 0);
    if (result == kResultSuccess) list_.sort();
    return result;
  }
  const BestNList& list() const { return list_; }

 private:
  BestNList list_{};
};

// Stops at the count or at the end of the chain, whichever comes first. Whole nodes are copied,
// links included, but the stored links still refer to the live list and must not be followed.
void copyList(const RankedList& list, std::vector<RankedListNode>* out) {
  out->clear();
  const RankedListNode* node = list.head;
  for (uint16_t i = 0; i < list.count && node != nullptr; ++i, node = node->next)
    out->push_back(*node);
}

// Writes the stored values into the nodes still chained from the list's head after clear, and
// leaves their links alone. No node is allocated: when the chain is shorter than the stored
// entries, the remaining entries are dropped.
void restoreList(const std::vector<RankedListNode>& stored, RankedList* list) {
  list->clear();
  RankedListNode* node = list->head;
  uint16_t n = 0;
  for (const RankedListNode& entry : stored) {
    if (node == nullptr) break;
    node->item = entry.item;
    node->primaryKey = entry.primaryKey;
    node->secondaryKey = entry.secondaryKey;
    node->score = entry.score;
    node->flag = entry.flag;
    node = node->next;
    ++n;
  }
  // Both counts take the number of nodes really written, not the stored size, so they never reach
  // past the chain.
  list->count = n;
  list->frozenCount = n;
}

}  // namespace

EngineResult WordPredictionOperations::clearSplitSlot(uint64_t index) {
  if (index >= kSplitSlotCount) return kResultIndexOutOfRange;
  state_.split.slots[index] = SplitSlot{};
  return kResultSuccess;
}

// A word that fails a test is no error: the result is success with *found 0, and the part stays as
// it was. Callers must therefore read *found and not rely on the result alone.
EngineResult WordPredictionOperations::fillSplitWordPart(const char16_t* typed, uint64_t length,
                                                         const char16_t* word, SplitWordPart* part,
                                                         WordId pairWord, WordId contextWord,
                                                         uint64_t cost, uint8_t* found,
                                                         uint8_t* frequent) {
  if (typed == nullptr || word == nullptr || part == nullptr || found == nullptr ||
      frequent == nullptr)
    return kResultMissingObject;
  *found = 0;
  *frequent = 0;
  if (length > kSplitTextUnits) return kResultSuccess;
  const uint64_t wordLength = std::char_traits<char16_t>::length(word);
  if (wordLength == 0 || wordLength > kSplitTextUnits) return kResultSuccess;
  WordId id = 0;
  uint8_t language = services_.words.currentLanguageId();
  EngineResult result = services_.words.lookupWordIdInDictionary(word, &id, &language);
  if (result != kResultSuccess) return acceptable(result) ? kResultSuccess : result;
  uint32_t count = 0;
  result = steps_.splitWordCount(id, &count);
  if (!acceptable(result)) return result;
  // A word without any count is refused unless it comes from the user dictionary or contains a
  // digit, since such words can be valid before they have been counted.
  if (count == 0 && wordIdSlotByte(id) != kDictionaryUser &&
      !wordsplit::containsDigit(word, wordLength))
    return kResultSuccess;
  uint16_t contextPair = 0;
  // The context word acts as a filter: a pair count of 0 ends the fill. The pair word below merely
  // adds evidence, and a count of 0 there is accepted.
  if (contextWord != 0) {
    result = steps_.splitPairCount(contextWord, id, &contextPair);
    if (!acceptable(result)) return result;
    if (contextPair == 0) return kResultSuccess;
  }
  uint16_t pair = 0;
  if (pairWord != 0) {
    result = steps_.splitPairCount(pairWord, id, &pair);
    if (!acceptable(result)) return result;
  }
  // Built aside and assigned once everything has succeeded, so a failing query cannot leave a
  // half-filled part.
  SplitWordPart filled{};
  if (!wordsplit::setTyped(filled, typed, length) ||
      !wordsplit::setCompleted(filled, word, wordLength))
    return wordsplit::kResultFieldOverflow;
  filled.wordId = id;
  filled.count = count;
  filled.cost = cost;
  // The context pair counts half, rounded down: 10 and 7 give 10 + 3 = 13. The sum can reach
  // 98302, so it is capped at 65535 before narrowing instead of wrapping to a small count.
  filled.pairCount = static_cast<uint16_t>(std::min<uint32_t>(pair + contextPair / 2, 0xFFFF));
  *part = filled;
  *found = 1;
  *frequent = count >= frequentThreshold(length) ? 1 : 0;
  return kResultSuccess;
}

// On success the caller owns the nodes and hands them to releaseSplitNodes. On failure the nodes
// already built are released and the three pointers are null again.
EngineResult WordPredictionOperations::splitRecordTokens(const SplitRecord& record,
                                                         TokenNode** earlier, TokenNode** previous,
                                                         TokenNode** current) {
  *earlier = *previous = *current = nullptr;
  TokenNode** nodes[] = {earlier, previous, current};
  const SplitWordPart* parts[] = {&record.slot.earlier, &record.slot.previous,
                                  &record.slot.current};
  // Holds the last node built, not the last part visited, so an empty part in the middle is
  // bridged and its neighbours are linked directly.
  TokenNode* before = nullptr;
  for (int i = 0; i < 3; ++i) {
    const SplitWordPart& part = *parts[i];
    if (part.typedLength == 0 && part.completedLength == 0) continue;
    char16_t text[kWordTextUnits] = {};
    uint8_t attribute = 0;
    if (part.wordId != 0) services_.words.getWordText(part.wordId, text, &attribute);
    const bool joins = (attribute & kAttributeWantsFollowingWord) != 0;
    Token* token = createEngineObject<Token>();
    // The completed text wins over the typed one. predictSplitRecord relies on this when it sets
    // the completed length to 0 to get a node with the typed units.
    const char16_t* shown = part.completedLength != 0 ? part.completed : part.typed;
    const auto length =
        static_cast<uint64_t>(part.completedLength != 0 ? part.completedLength : part.typedLength);
    if (token == nullptr || !token->assign(joins ? kJoiningKind : kWordKind, shown, length)) {
      delete token;
      releaseSplitNodes(earlier, previous, current);
      return kResultOutOfMemory;
    }
    token->setWordId(part.wordId);
    TokenNode* node = newTokenNode(token);
    if (node == nullptr) {
      // The token has no node to hold it yet, so it is deleted separately here; releaseSplitNodes
      // deals with nodes alone.
      delete token;
      releaseSplitNodes(earlier, previous, current);
      return kResultOutOfMemory;
    }
    node->linkAside(before, nullptr);
    *nodes[i] = node;
    before = node;
  }
  return kResultSuccess;
}

// Each pointer is set to null after its node is deleted, so a repeated call does nothing. Null
// arguments are skipped as well.
void WordPredictionOperations::releaseSplitNodes(TokenNode** earlier, TokenNode** previous,
                                                 TokenNode** current) {
  for (TokenNode** node : {earlier, previous, current}) {
    if (node == nullptr) continue;
    delete *node;
    *node = nullptr;
  }
}

// Example with 6 typed units (bound 2000): a split with counts 30 and 50, pair count 10 and cost 0
// scores 0.04 + 0.2 + 0.25 - 0.05 = 0.44. One word with count 60, no pair and cost 1000 scores
// 0.06 + 0 + 0.125 = 0.185, so the flag becomes 1. Equal scores give 0.
EngineResult WordPredictionOperations::compareSplitScores(const SplitRecord& record,
                                                          const SplitWordPart& alternative,
                                                          uint64_t typedLength,
                                                          uint8_t* alternativeLower) {
  if (alternativeLower == nullptr) return kResultMissingObject;
  const SplitWordPart& before = record.slot.previous;
  const SplitWordPart& current = record.slot.current;
  // The first count is converted before the addition, so the sum of two 32-bit counts cannot wrap.
  const Reading split{(static_cast<double>(before.count) + current.count) / 2.0,
                      static_cast<double>(current.pairCount), before.cost + current.cost, 2};
  const Reading one{static_cast<double>(alternative.count),
                    static_cast<double>(alternative.pairCount), alternative.cost, 1};
  *alternativeLower =
      readingScore(one, split, one, typedLength) < readingScore(split, split, one, typedLength) ? 1
                                                                                                : 0;
  return kResultSuccess;
}

// The best replacement (the elided split of the current word's typed units, else the first
// candidate of a suggestion pass for them after the previous word) is taken when the previous
// word's cost plus its own stays within the bound and the counts justify it: the pair with the
// previous word was seen, or the replacement is counted more often than the current word.
EngineResult WordPredictionOperations::predictSplitRecord(TokenNode* context, SplitRecord* record,
                                                          uint64_t typedLength, uint8_t* changed) {
  if (record == nullptr || changed == nullptr) return kResultMissingObject;
  *changed = 0;
  SplitWordPart& before = record->slot.previous;
  SplitWordPart& current = record->slot.current;
  // Two known words already seen as a pair are left alone, which saves the whole suggestion pass.
  if (current.wordId != 0 && before.wordId != 0 && current.pairCount != 0) return kResultSuccess;
  if (before.wordId == 0 || current.typedLength == 0) return kResultSuccess;

  // A working copy: clearing the completed length makes the token builder use the typed units of
  // the current word, while the caller's record keeps its completion in case nothing better turns
  // up.
  SplitRecord typed = *record;
  typed.slot.current.completedLength = 0;
  TokenNode* earlierNode = nullptr;
  TokenNode* previousNode = nullptr;
  TokenNode* currentNode = nullptr;
  EngineResult result = splitRecordTokens(typed, &earlierNode, &previousNode, &currentNode);
  if (result != kResultSuccess) return result;
  // Without an earlier word, the caller's context node takes the place before the previous word.
  // It is not among the three nodes handed to releaseSplitNodes below.
  if (previousNode != nullptr && earlierNode == nullptr) previousNode->linkAside(context, nullptr);
  RankedSuggestion** array = state_.tables.wordPrediction;
  uint16_t count = 0;
  int32_t counter = 0;
  result = steps_.addElisionSplitCandidate(currentNode, previousNode, array, &count, &counter, 0);
  // The suggestion pass runs when the elision split succeeded but produced no candidate. One
  // result is enough, because nothing beyond array[0] is read.
  if (result == kResultSuccess && count == 0) {
    SuggestionPassArgs args;
    args.earlier = earlierNode != nullptr ? earlierNode : context;
    args.previous = previousNode;
    args.current = currentNode;
    args.resultLimit = 1;
    args.candidates = array;
    args.capacity = state_.tables.capacity;
    result = steps_.runSuggestionPass(args, &count);
  }
  if (result == kResultSuccess && count != 0 && array[0]->word.wordId != 0) {
    const SuggestionWord& best = array[0]->word;
    // Both words share one budget. With 7 typed units the bound is 3000, so a previous cost of
    // 1000 leaves room for a replacement costing up to 2000.
    const uint64_t cost = before.cost + best.correctionCost;
    uint32_t bestCount = 0;
    uint16_t pair = 0;
    result = steps_.splitWordCount(best.wordId, &bestCount);
    if (acceptable(result)) result = steps_.splitPairCount(before.wordId, best.wordId, &pair);
    if (acceptable(result)) {
      result = kResultSuccess;
      const uint64_t length = best.text.length();
      // setCompleted stands last because it writes into the record: it must run after the other
      // tests have passed, and when it refuses the text the remaining fields stay unchanged too.
      if (withinCorrectionBound(cost, typedLength) && (pair != 0 || bestCount > current.count) &&
          length <= kSplitTextUnits && wordsplit::setCompleted(current, best.text.data(), length)) {
        current.wordId = best.wordId;
        current.count = bestCount;
        current.cost = best.correctionCost;
        current.pairCount = pair;
        *changed = 1;
      }
    }
  }
  // The candidate array is shared state, so it is reset on every path that reached the steps
  // above. This has to come after the copy, as best refers into that array.
  steps_.resetWordPredictionCandidates();
  releaseSplitNodes(&earlierNode, &previousNode, &currentNode);
  return result == kResultNotFound ? kResultSuccess : result;
}

// A failed lookup, not-found included, is returned as it is and leaves the part untouched. On
// success the unit is both the typed and the completed text, and the cost stays at the part's
// initial value.
EngineResult WordPredictionOperations::lookupCharacterWithCounts(char16_t unit, WordId previous,
                                                                 SplitWordPart* part,
                                                                 uint8_t* frequent) {
  if (part == nullptr || frequent == nullptr) return kResultMissingObject;
  *frequent = 0;
  WordId word = 0;
  uint16_t pair = 0;
  EngineResult result =
      steps_.lookupCharacterWord(unit, &word, services_.words.currentLanguageId(), &pair, previous);
  if (result != kResultSuccess) return result;
  uint32_t count = 0;
  result = steps_.splitWordCount(word, &count);
  if (!acceptable(result)) return result;
  *part = SplitWordPart{};
  wordsplit::setTyped(*part, &unit, 1);
  wordsplit::setCompleted(*part, &unit, 1);
  part->wordId = word;
  part->count = count;
  part->pairCount = pair;
  *frequent = count > kFrequentCharacterCount ? 1 : 0;
  return kResultSuccess;
}

// Walks the predictions from the best down and takes the first match, so rank decides among words
// with the same first letter. Words with anything but letters, such as an apostrophe or a hyphen,
// are passed over.
EngineResult WordPredictionOperations::findPredictionByKey(WordId previous, char16_t key,
                                                           SplitWordPart* part) {
  if (part == nullptr) return kResultMissingObject;
  if (services_.dictionaries == nullptr) return kResultMissingObject;
  Predictions predictions;
  EngineResult result =
      predictions.collect(services_.dictionaries, previous,
                          static_cast<uint32_t>(services_.appCategory), services_.allContexts);
  if (result != kResultSuccess) return result;
  DictionaryBase* dictionary =
      services_.dictionaries->findDictionary(services_.words.currentLanguageId());
  const char16_t wanted = unicodeToLowerChar(key);
  const BestNList& list = predictions.list();
  for (uint16_t i = 0; i < list.count; ++i) {
    char16_t text[kWordTextUnits] = {};
    uint8_t attribute = 0;
    if (services_.words.getWordText(list.entries[i].id, text, &attribute) != kResultSuccess ||
        !allLetters(text))
      continue;
    // The word's first letter is lowered, mapped by the dictionary and lowered again, in case the
    // mapping yields a capital. The key is lowered but not mapped, so it is compared as a base
    // letter.
    char16_t first = unicodeToLowerChar(text[0]);
    if (dictionary != nullptr) dictionary->mapCharacter(first, &first);
    if (unicodeToLowerChar(first) != wanted) continue;
    const uint64_t length = std::char_traits<char16_t>::length(text);
    if (length > kSplitTextUnits) continue;
    *part = SplitWordPart{};
    wordsplit::setTyped(*part, &key, 1);
    wordsplit::setCompleted(*part, text, length);
    part->wordId = list.entries[i].id;
    // The prediction score counts double as pair evidence, capped at 65535: a score of 40 gives
    // 80. matchPredictionToTyped takes the score undoubled.
    part->pairCount = static_cast<uint16_t>(std::min<uint32_t>(2 * list.entries[i].score, 0xFFFF));
    // The part has already been overwritten at this point, so a failing count query returns an
    // error with the new word in place.
    result = steps_.splitWordCount(part->wordId, &part->count);
    return acceptable(result) ? kResultSuccess : result;
  }
  return kResultNotFound;
}

EngineResult WordPredictionOperations::isLocaleBreakCharacter(char16_t character, uint8_t* flag) {
  if (flag == nullptr) return kResultMissingObject;
  *flag = 0;
  if (!unicodeIsPunctuation(character) || services_.localeRegistry == nullptr)
    return kResultSuccess;
  const LocaleCharacterEntry* entry =
      services_.localeRegistry->findCurrentCharacterEntry(character);
  // The properties are bit flags: the entry may carry others besides this one, hence the mask
  // instead of an equality test.
  if (entry != nullptr && (entry->properties & kLocaleBreakProperty) != 0) *flag = 1;
  return kResultSuccess;
}

EngineResult WordPredictionOperations::findLocaleBreak(const char16_t* text, uint64_t count,
                                                       uint8_t* flag) {
  if (text == nullptr || flag == nullptr) return kResultMissingObject;
  *flag = 0;
  // Stops at the first break character. The text is bounded by count and needs no NUL; a count of
  // 0 leaves the flag at 0.
  for (uint64_t i = 0; i < count && *flag == 0; ++i) {
    const EngineResult result = isLocaleBreakCharacter(text[i], flag);
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}

// Takes back a correction of the previous word when the units as typed are themselves a word that
// was seen before the current word. Without such a pair the correction stands.
EngineResult WordPredictionOperations::reviseSplitPart(SplitRecord* record) {
  if (record == nullptr) return kResultMissingObject;
  SplitWordPart& before = record->slot.previous;
  const SplitWordPart& current = record->slot.current;
  // A cost of 0 means the previous word was not corrected, so there is nothing to take back.
  if (before.cost == 0 || before.typedLength == 0 || current.wordId == 0) return kResultSuccess;
  WordId typedWord = 0;
  uint16_t pair = 0;
  EngineResult result = steps_.lookupSplitWord(before.typed, &typedWord,
                                               services_.words.currentLanguageId(), &pair, 0);
  if (result != kResultSuccess) return acceptable(result) ? kResultSuccess : result;
  // Replaces the pair count from the lookup, which was made with no previous word, by the count
  // that matters here: the current word after the typed one.
  result = steps_.splitPairCount(typedWord, current.wordId, &pair);
  if (!acceptable(result)) return result;
  if (pair == 0) return kResultSuccess;
  uint32_t count = 0;
  result = steps_.splitWordCount(typedWord, &count);
  if (!acceptable(result)) return result;
  // The record is written from here on, after the last query that can fail, so an error leaves it
  // as it was.
  wordsplit::setCompleted(before, before.typed, static_cast<uint64_t>(before.typedLength));
  before.wordId = typedWord;
  before.cost = 0;
  before.count = count;
  // The pair count belongs to the current part, though the previous word is what changed: it
  // counts the current word after that word and would otherwise describe the old pair.
  record->slot.current.pairCount = pair;
  return kResultSuccess;
}

// Completes the current word with the best prediction after the previous word that begins with the
// typed units. The part is changed only when a prediction matches.
EngineResult WordPredictionOperations::matchPredictionToTyped(SplitRecord* record) {
  if (record == nullptr || services_.dictionaries == nullptr) return kResultMissingObject;
  const SplitWordPart& before = record->slot.previous;
  SplitWordPart& current = record->slot.current;
  if (before.wordId == 0 || current.typedLength == 0) return kResultNotFound;
  Predictions predictions;
  EngineResult result =
      predictions.collect(services_.dictionaries, before.wordId,
                          static_cast<uint32_t>(services_.appCategory), services_.allContexts);
  if (result != kResultSuccess) return result;
  DictionaryBase* dictionary =
      services_.dictionaries->findDictionary(services_.words.currentLanguageId());
  // Applied to both sides, unlike in findPredictionByKey, so letters that differ in case or that
  // the dictionary maps to the same base compare equal.
  const auto base = [&](char16_t unit) {
    char16_t mapped = unicodeToLowerChar(unit);
    if (dictionary != nullptr) dictionary->mapCharacter(mapped, &mapped);
    return unicodeToLowerChar(mapped);
  };
  const auto typedLength = static_cast<uint64_t>(current.typedLength);
  const BestNList& list = predictions.list();
  for (uint16_t i = 0; i < list.count; ++i) {
    char16_t text[kWordTextUnits] = {};
    uint8_t attribute = 0;
    if (services_.words.getWordText(list.entries[i].id, text, &attribute) != kResultSuccess)
      continue;
    const uint64_t length = std::char_traits<char16_t>::length(text);
    // A shorter word cannot begin with all the typed units, and a longer one than the field holds
    // could not be stored.
    if (length < typedLength || length > kSplitTextUnits) continue;
    bool matches = true;
    for (uint64_t k = 0; k < typedLength && matches; ++k)
      matches = base(text[k]) == base(current.typed[k]);
    if (!matches) continue;
    wordsplit::setCompleted(current, text, length);
    current.wordId = list.entries[i].id;
    current.pairCount = static_cast<uint16_t>(std::min<uint32_t>(list.entries[i].score, 0xFFFF));
    // The typed units are a prefix of the word, so completing it costs nothing; case and
    // mapped-letter differences are not charged either.
    current.cost = 0;
    result = steps_.splitWordCount(current.wordId, &current.count);
    return acceptable(result) ? kResultSuccess : result;
  }
  return kResultNotFound;
}

EngineResult WordPredictionOperations::restoreCachedCompletions(const char16_t* text,
                                                                uint64_t length) {
  if (text == nullptr) return kResultMissingObject;
  // Cut in the same way as in claimRecentInputSlot, so a longer text is found by its first
  // kSplitTextUnits units. Two long texts that share those units share a slot.
  const uint64_t n = std::min<uint64_t>(length, kSplitTextUnits);
  for (const RecentInputSlot& slot : state_.split.recentInputs) {
    if (slot.age == 0 || slot.length != n || !std::equal(text, text + n, slot.text)) continue;
    // Completions go to the correction list and corrections to the context list, the same pairing
    // claimRecentInputSlot uses when saving; change both together. Restoring does not renew the
    // slot's age.
    restoreList(slot.completions, &correctionList());
    restoreList(slot.corrections, &contextList());
    return kResultSuccess;
  }
  return kResultNotFound;
}

// Works in two steps: prediction scores are first added to the keys in the correction list, then
// both lists have their scores raised by each key's share. Keys and scores are changed in place,
// so a second call on the same lists adds the boost again.
EngineResult WordPredictionOperations::boostContextCompletions(WordId previous, WordId earlier) {
  if (services_.dictionaries == nullptr) return kResultMissingObject;
  Predictions predictions;
  for (const WordId word : {previous, earlier}) {
    if (word == 0) continue;
    const EngineResult result =
        predictions.collect(services_.dictionaries, word,
                            static_cast<uint32_t>(services_.appCategory), services_.allContexts);
    if (!acceptable(result)) return result;
    const BestNList& list = predictions.list();
    RankedListNode* node = correctionList().head;
    for (uint16_t i = 0; i < correctionList().count && node != nullptr; ++i, node = node->next) {
      const int found = list.findId(static_cast<uint32_t>(node->item));
      if (found >= 0) node->primaryKey += list.entries[found].score;
    }
  }
  // Each entry gains up to 0.1 by its share of its list's keys: keys 30 and 10 add 0.075 and
  // 0.025. A total of 0 skips the division, and the list is sorted afterwards because the gains
  // can change the order.
  for (RankedList* ranked : {&correctionList(), &contextList()}) {
    uint64_t total = 0;
    RankedListNode* node = ranked->head;
    for (uint16_t i = 0; i < ranked->count && node != nullptr; ++i, node = node->next)
      total += node->primaryKey;
    node = ranked->head;
    for (uint16_t i = 0; total != 0 && i < ranked->count && node != nullptr; ++i, node = node->next)
      node->score += 0.1 * static_cast<double>(node->primaryKey) / static_cast<double>(total);
    ranked->sortFrozenByScore();
  }
  return kResultSuccess;
}

EngineResult WordPredictionOperations::claimRecentInputSlot(const char16_t* text, uint64_t length,
                                                            uint64_t* slot) {
  if (text == nullptr || slot == nullptr) return kResultMissingObject;
  if (length == 2) return kResultNotFound;
  RecentInputSlot* slots = state_.split.recentInputs;
  const uint64_t n = std::min<uint64_t>(length, kSplitTextUnits);
  // The slot count serves as "none chosen yet". The choice goes from the slot that already holds
  // the text, to a free slot, to the one with the lowest age; the first rule keeps a text from
  // occupying two slots.
  uint64_t chosen = kSplitSlotCount;
  for (uint64_t i = 0; i < kSplitSlotCount && chosen == kSplitSlotCount; ++i)
    if (slots[i].age != 0 && slots[i].length == n && std::equal(text, text + n, slots[i].text))
      chosen = i;
  for (uint64_t i = 0; i < kSplitSlotCount && chosen == kSplitSlotCount; ++i)
    if (slots[i].age == 0) chosen = i;
  if (chosen == kSplitSlotCount) {
    chosen = 0;
    for (uint64_t i = 1; i < kSplitSlotCount; ++i)
      if (slots[i].age < slots[chosen].age) chosen = i;
  }
  // Read before the claimed slot gets its new age. Slots newer than it step down by one, which
  // keeps live ages distinct: with ages 4, 3, 2, 1 a new text takes the slot aged 1 and the others
  // become 3, 2, 1. Claiming the slot aged 2 moves 4 and 3 down and leaves 1 alone.
  const uint8_t former = slots[chosen].age;
  for (uint64_t i = 0; i < kSplitSlotCount; ++i)
    if (i != chosen && slots[i].age > former)
      slots[i].age = static_cast<uint8_t>((slots[i].age + kRecentAgeCycle - 1) % kRecentAgeCycle);
  RecentInputSlot& claimed = slots[chosen];
  claimed.age = kRecentAgeNewest;
  wordsplit::copyInto(claimed.text, kSplitTextUnits + 1, text, n);
  claimed.length = n;
  // A repeated claim also refreshes the cached lists, since the current ones replace whatever the
  // slot held.
  copyList(correctionList(), &claimed.completions);
  copyList(contextList(), &claimed.corrections);
  *slot = chosen;
  return kResultSuccess;
}

EngineResult WordPredictionOperations::releaseRecentInputSlot(const char16_t* text) {
  if (text == nullptr) return kResultMissingObject;
  const uint64_t n = std::min<uint64_t>(std::char_traits<char16_t>::length(text), kSplitTextUnits);
  RecentInputSlot* slots = state_.split.recentInputs;
  for (uint64_t i = 0; i < kSplitSlotCount; ++i) {
    RecentInputSlot& slot = slots[i];
    if (slot.age == 0 || slot.length != n || !std::equal(text, text + n, slot.text)) continue;
    const uint8_t former = slot.age;
    slot.age = 0;
    slot.length = 0;
    slot.text[0] = 0;
    slot.completions.clear();
    slot.corrections.clear();
    // Closes the gap left by the released slot: older live slots move up by one, so releasing age
    // 3 from 4, 3, 2, 1 leaves 4, 3, 2. Free slots keep age 0, or they would look live.
    for (uint64_t j = 0; j < kSplitSlotCount; ++j)
      if (j != i && slots[j].age != 0 && slots[j].age < former)
        slots[j].age = static_cast<uint8_t>((slots[j].age + 1) % kRecentAgeCycle);
    return kResultSuccess;
  }
  return kResultNotFound;
}

// All slots become free at once, so no ages need shifting as in a single release.
void WordPredictionOperations::clearRecentInputSlots() {
  for (RecentInputSlot& slot : state_.split.recentInputs) {
    slot.age = 0;
    slot.length = 0;
    slot.text[0] = 0;
    slot.completions.clear();
    slot.corrections.clear();
  }
}
