/*
 * Turns the typed keys into suggestion entries in four steps: a dictionary search fills a
 * completion list and a correction list, scoring brings both onto one scale, merging moves the
 * best words into the letter predictions, and the last step wraps those in entries for the
 * request. The steps hand their results on through the shared builder state, not through return
 * values. Merging relies on the sort that ends the scoring, and the search buffers are rotated
 * only after a lookup has gone through to its end, so the order of the calls matters.
 */
#include "engine/candidates/LetterPredictions.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "CharClass.h"
#include "EngineAllocation.h"
#include "EngineStatus.h"
#include "UnicodeCase.h"
#include "UnicodeText.h"
#include "engine/candidates/CandidateText.h"
#include "engine/candidates/SuggestionPass.h"
#include "engine/cjk/CjkBridge.h"
#include "engine/cjk/CjkTypes.h"
#include "engine/core/CoreResults.h"
#include "engine/core/WordLookup.h"
#include "engine/dictionary/AutoCorrectList.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/keyboard/EditDistanceMatrix.h"
#include "input/session/SessionRecords.h"

namespace {

constexpr int32_t kKindLetterPrediction = 14;
constexpr uint32_t kLetterPredictionFlags = 0x11;  // context prediction and error correction
constexpr uint8_t kNodeTypedPrefix = 0x01;         // starts with the typed text, no edit needed
constexpr uint64_t kCostStep = 1000;
constexpr double kCostWeight = 0.8;
// One unit more than the phrase capacity, so that a text of full length still has room for its
// terminator.
constexpr size_t kNodeTextUnits = kPhraseTextCapacity + 1;

constexpr auto reported = reportedBy<kStatusModulePredictionCore>;

// The length test comes first because std::equal reads prefixLength units of the word; an empty
// prefix matches any word.
bool startsWith(const char16_t* word, uint64_t wordLength, const char16_t* prefix,
                uint64_t prefixLength) {
  return wordLength >= prefixLength && std::equal(prefix, prefix + prefixLength, word);
}

// The nodes of a list in order, at most its count.
template <typename Visit>
void forEachNode(RankedList& list, Visit visit) {
  // The walk stops at the count even when the chain goes on, and at the end of the chain even when
  // the count is larger. Visitors may change a node's cost, score or flag, but must not relink it,
  // since next is read after the visit.
  RankedListNode* node = list.head;
  for (uint16_t i = 0; i < list.count && node != nullptr; ++i, node = node->next) visit(*node);
}

// A node's word: the converter's phrase text, else (when allowed) the user dictionary's word.
bool letterNodeText(CjkBridge* bridge, DictionaryBase* user, const RankedListNode& node,
                    bool userFallback, char16_t text[kNodeTextUnits], uint64_t* length) {
  *length = 0;
  text[0] = 0;
  // The length the bridge reports is clamped before the terminator is written, which keeps that
  // write inside the buffer. A phrase of length 0 still returns true; the merge drops it later.
  if (bridge != nullptr &&
      bridge->phraseText(node.item, static_cast<uint32_t>(node.secondaryKey), text, length,
                         static_cast<int32_t>(node.secondaryKey)) == kResultSuccess) {
    *length = std::min<uint64_t>(*length, kNodeTextUnits - 1);
    text[*length] = 0;
    return true;
  }
  // The merge asks for corrections without the fallback, so a correction the bridge has no phrase
  // for ends here.
  if (!userFallback || user == nullptr) return false;
  uint8_t attribute = 0;
  if (user->getWord(static_cast<WordId>(node.item), text, &attribute) != kResultSuccess) {
    return false;
  }
  *length = unicodeStringLengthWithin(text, kWordTextUnits);
  return true;
}

}  // namespace

EngineResult LetterPredictions::addLetterPredictions(InputRecord* input, int32_t spellToken,
                                                     uint8_t dictionaryId,
                                                     CandidateRequest* request) {
  // Tested before the pointers, so a switched-off option returns quietly and reports nothing even
  // when a service is absent.
  if (state_.conversion.letterPredictionEnabled == 0) return kResultFalse;
  if (request == nullptr || services_.dictionaries == nullptr ||
      services_.userDictionary == nullptr || request->candidates == nullptr || input == nullptr) {
    return reported(kResultMissingObject, __LINE__);
  }
  if (input->keyCount == 0 || input->keyCursor == 0) return kResultSuccess;
  // Must happen before the lookup: the entries are appended even when the lookup fails, and would
  // otherwise come from the predictions of an earlier call.
  state_.conversion.letterPredictions.clear();
  const uint64_t typed = std::min<uint64_t>(input->keyCursor, kInputBufferUnits - 1);
  uint16_t count = 0;
  const EngineResult status = collectLetterPredictions(
      input->keyBuffer, typed, spellToken, dictionaryId, request->pinyinCorrectionCount, &count);
  // The lookup's status is held back until the entries are made, and an error from appending takes
  // precedence over it.
  const EngineResult appended =
      appendLetterPredictionEntries(input->keyBuffer, typed, request->candidates);
  if (appended != kResultSuccess) return reported(appended, __LINE__);
  return status;
}

EngineResult LetterPredictions::appendLetterPredictionEntries(const char16_t* typed,
                                                              uint64_t typedLength,
                                                              SuggestionEntryList* output) {
  if (output == nullptr) return kResultMissingObject;
  for (const LetterPrediction& prediction : state_.conversion.letterPredictions) {
    const WideString& text = prediction.text;
    const char16_t* units = text.data() != nullptr ? text.data() : u"";
    // Compares with the text as typed, before lowering: for typed "Ab" the word "ab" still becomes
    // an entry, while "Ab" is left out.
    if (typed != nullptr && text.length() == typedLength &&
        std::equal(units, units + typedLength, typed)) {
      continue;
    }
    auto* entry = createEngineObject<SuggestionEntry>(kKindLetterPrediction, units, text.length(),
                                                      static_cast<int32_t>(prediction.wordId));
    if (entry == nullptr) return kResultOutOfMemory;
    entry->flags = prediction.flags;
    if (!appendEntry(output, entry)) return kResultOutOfMemory;
  }
  return kResultSuccess;
}

EngineResult LetterPredictions::collectLetterPredictions(const char16_t* text, uint64_t length,
                                                         int32_t spellToken, uint8_t dictionaryId,
                                                         uint16_t limit, uint16_t* count) {
  if (text == nullptr || length == 0) return kResultNullText;
  // The lists belong to the shared candidate tables, so nodes left there by other work must go
  // before the search adds its own.
  EngineResult result = letterCompletionList().clear();
  if (result == kResultSuccess) result = letterCorrectionList().clear();
  if (result != kResultSuccess) return result;
  std::vector<char16_t> lowered;
  // Text that is too long is cut, not refused; the last unit is kept for the terminator.
  if (length >= kWordTextUnits) length = kWordTextUnits - 1;
  lowered.assign(text, text + length);
  lowered.push_back(0);
  for (uint64_t i = 0; i < length; ++i) lowered[i] = unicodeToLowerChar(lowered[i]);

  // Trailing punctuation is no part of the lookup; the first unit always is.
  uint64_t trimmed = length;
  while (trimmed > 1 && unicodeIsPunctuation(lowered[trimmed - 1])) --trimmed;

  SuggestionPassState& s = state_.pass;
  // The buffers are prepared with the nested mark switched off, then the caller's mark is put back
  // at once, so that no later return can leave it changed.
  const uint8_t nested = s.nestedPass;
  s.nestedPass = 0;
  prepareSearchBuffers(s, lowered.data(), trimmed);
  s.nestedPass = nested;
  ResultIdRecord work;
  result = services_.dictionaries->collectCompletions(
      lowered.data(), trimmed, spellToken, services_.editDistance, 0, dictionaryId,
      &s.buffers[s.previous], &s.buffers[s.current], &work, &letterCompletionList(),
      &letterCorrectionList(), &s.stateWord, 1, 0);
  // Finding nothing is no failure: scoring and merging still run, and the predictions simply stay
  // empty if both lists are.
  if (result != kResultSuccess && result != kResultNotFound) {
    // Forgets the remembered text, so that the next lookup does not continue from buffers a failed
    // search may have left half filled.
    s.lastLength = 0;
    s.lastInput[0] = 0;
    return reported(result, __LINE__);
  }
  result = scoreLetterPredictions(lowered.data(), trimmed);
  if (result != kResultSuccess) return result;
  *count = 0;
  // Both lengths are passed on: typed "ab." is searched as "ab", but corrections are compared with
  // the whole "ab.".
  result = mergeLetterPredictions(lowered.data(), length, trimmed, limit, count);
  if (result != kResultSuccess) return result;
  // Reached only when search, scoring and merge all succeeded, so an early return above leaves the
  // buffers unrotated.
  rotateSearchBuffers(s, lowered.data(), trimmed);
  return result;
}

EngineResult LetterPredictions::scoreLetterPredictions(const char16_t* lowered,
                                                       uint64_t trimmedLength) {
  if (services_.dictionaries == nullptr || services_.bridge == nullptr) return kResultMissingObject;
  DictionaryBase* dictionary =
      services_.dictionaries->findDictionary(services_.words.currentLanguageId());
  if (dictionary == nullptr) return kResultMissingObject;
  RankedList& completions = letterCompletionList();
  RankedList& corrections = letterCorrectionList();

  uint64_t topCost = 0;
  double best = 0.0;
  double sum = 0.0;
  forEachNode(completions, [&](RankedListNode& node) {
    topCost = std::max(topCost, node.primaryKey);
    char16_t word[kNodeTextUnits];
    uint64_t wordLength = 0;
    if (!letterNodeText(services_.bridge, services_.userDictionary, node, true, word, &wordLength))
      return;
    uint32_t kind = 0;
    services_.autoCorrectList.scoreEdit(lowered, trimmedLength, word, wordLength, &kind,
                                        &node.primaryKey, dictionary, &node.score);
    // The mark needs both an edit kind of 0 and a literal match of the trimmed, lowered text. The
    // merge uses it to order nodes and to drop them.
    if (kind == 0 && startsWith(word, wordLength, lowered, trimmedLength)) {
      node.flag |= kNodeTypedPrefix;
    }
    // best and sum are taken before the cost bonus is added. As best starts at 0, lifting by it
    // never lowers a correction.
    best = std::max(best, node.score);
    sum += node.score;
  });
  // Without a completion there is no average to lift the corrections by.
  const double average = completions.count != 0 ? sum / completions.count : 0.0;

  // A negative limit becomes 0 here; cast directly to an unsigned type it would turn into a huge
  // cost and flatten the bonuses.
  const uint64_t limit =
      services_.editDistance != nullptr
          ? static_cast<uint64_t>(std::max<int32_t>(0, services_.editDistance->costLimit()))
          : 0;
  topCost = std::max(topCost, limit) + kCostStep;
  // Corrections pay one extra step, and the ceiling moves up to stay above them. With a top cost
  // of 500 and a limit of 2000 the ceiling starts at 3000; a correction of cost 2500 becomes 3500
  // and raises the ceiling to 4500.
  forEachNode(corrections, [&](RankedListNode& node) {
    node.primaryKey += kCostStep;
    if (node.primaryKey >= topCost) topCost = node.primaryKey + kCostStep;
  });
  const double ceiling = static_cast<double>(topCost);
  // Uses doubles, so the subtraction cannot wrap as unsigned costs would. The ceiling is at least
  // one step, so the division is never by zero. With a ceiling of 4500, cost 0 gains 0.8 and cost
  // 3500 gains about 0.18.
  const auto costBonus = [&](const RankedListNode& node) {
    return (ceiling - static_cast<double>(node.primaryKey)) / ceiling * kCostWeight;
  };
  forEachNode(completions, [&](RankedListNode& node) { node.score += costBonus(node); });
  const int32_t mode = state_.conversion.correctionScoreMode;
  forEachNode(corrections, [&](RankedListNode& node) {
    // Any mode other than 0, 1 and 2 leaves the corrections without a lift; they still get the
    // cost bonus.
    if (mode == 0) {
      node.score += average;
    } else if (mode == 1 || mode == 2) {
      node.score += best;
    }
    node.score += costBonus(node);
  });
  // The merge compares only the two front nodes, so both lists must be in score order before it
  // starts.
  completions.sortFrozenByScore();
  corrections.sortFrozenByScore();
  return kResultSuccess;
}

EngineResult LetterPredictions::mergeLetterPredictions(const char16_t* lowered,
                                                       uint64_t untrimmedLength,
                                                       uint64_t trimmedLength, uint16_t limit,
                                                       uint16_t* count) {
  (void)trimmedLength;
  std::vector<LetterPrediction>& results = state_.conversion.letterPredictions;
  // The count is the caller's running total and is not reset here; if it is already at the limit,
  // the lists are not even checked.
  if (*count >= limit) return kResultSuccess;
  RankedList& completions = letterCompletionList();
  RankedList& corrections = letterCorrectionList();
  if (completions.head == nullptr || corrections.head == nullptr) return kResultMissingObject;
  const bool romaji = isRomajiInputType(services_.inputType);

  RankedListNode* completion = completions.head;
  RankedListNode* correction = corrections.head;
  uint16_t completionLeft = completions.count;
  uint16_t correctionLeft = corrections.count;
  while (*count < limit && (completionLeft != 0 || correctionLeft != 0)) {
    // Ties go to the completion, and a marked completion at the front goes ahead of a better
    // correction. Unmarked completions of 0.9 and 0.4 with a correction of 0.6 come out as 0.9,
    // 0.6, 0.4.
    const bool takeCompletion =
        completionLeft != 0 && (correctionLeft == 0 || completion->score >= correction->score ||
                                (completion->flag & kNodeTypedPrefix) != 0);
    RankedListNode* node = takeCompletion ? completion : correction;
    if (takeCompletion) {
      completion = completion->next;
      --completionLeft;
    } else {
      correction = correction->next;
      --correctionLeft;
    }
    char16_t word[kNodeTextUnits];
    uint64_t wordLength = 0;
    if (takeCompletion) {
      // Outside romaji input, words that merely continue the typed text are consumed without
      // becoming predictions. The cursor has already moved on, so continue cannot loop on the same
      // node.
      if ((node->flag & kNodeTypedPrefix) != 0 && !romaji) continue;
      if (!letterNodeText(services_.bridge, services_.userDictionary, *node, true, word,
                          &wordLength))
        continue;
    } else {
      if (!letterNodeText(services_.bridge, nullptr, *node, false, word, &wordLength)) continue;
      if (startsWith(word, wordLength, lowered, untrimmedLength)) continue;
    }
    if (wordLength == 0) continue;
    // The first occurrence of a text wins, which is the one taken earlier in merge order; the
    // later node is dropped with its id and score.
    const bool merged = std::any_of(results.begin(), results.end(), [&](const LetterPrediction& r) {
      return r.text.length() == wordLength && std::equal(word, word + wordLength, r.text.data());
    });
    if (merged) continue;
    LetterPrediction prediction;
    if (!prediction.text.assign(word, wordLength)) return kResultOutOfMemory;
    prediction.wordId = static_cast<uint32_t>(node->item);
    prediction.phraseEntry = node->secondaryKey != 0 ? 1 : 0;
    prediction.flags = kLetterPredictionFlags;
    prediction.score = node->score;
    // Growing the vector can throw; the exception is turned into a status here, so callers need to
    // handle only results.
    try {
      results.push_back(std::move(prediction));
    } catch (...) {
      return kResultOutOfMemory;
    }
    // Only stored predictions count, so skipped and duplicate nodes do not use up the limit.
    ++*count;
  }
  return kResultSuccess;
}
