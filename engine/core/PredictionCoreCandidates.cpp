// The prediction core's operations on its candidate arrays: preparing candidates, keeping the
// complete ones, placing the typed word, the best correction and the secondary dictionary's best
// word, context rescoring, sorting and cutting, and the store of phrase-completion pairs.
#include <algorithm>

#include "EngineAllocation.h"
#include "EngineStatus.h"
#include "Hangul.h"
#include "UnicodeText.h"
#include "engine/core/CoreResults.h"
#include "engine/core/PredictionCore.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/DictionaryManager.h"
#include "input/Token.h"
#include "input/TokenNode.h"

namespace {

constexpr auto reported = reportedBy<kStatusModulePredictionCore>;

constexpr uint16_t kPairKind = 2;
constexpr uint16_t kTripleKind = 3;

// Moves the candidate at from to the earlier index to; the ones between shift back, order kept.
void moveBack(RankedSuggestion** array, uint64_t from, uint64_t to) {
  // With from 3 and to 1, A B C D becomes A D B C. Nothing moves when from is not greater than to,
  // so callers can pass a candidate that already stands in its place.
  if (from > to) std::rotate(array + to, array + from, array + from + 1);
}

// A word that wants a following word is complete once it has one or is marked as free to stand
// without it; other words are complete as they are. compactCandidates uses this test, not the
// result of the search, to decide what stays.
bool isComplete(const RankedSuggestion& candidate) {
  return (candidate.word.attribute & kAttributeWantsFollowingWord) == 0 ||
         candidate.freeFollowingWord != 0 || candidate.followingWord.wordId != 0;
}

// Not found means no following word turned up, which leaves one candidate incomplete but is no
// reason to stop the pass over the others.
bool preparationFailed(EngineResult result) {
  return result != kResultSuccess && result != kResultNotFound;
}

}  // namespace

// Fills in what a candidate lacks: its text when that is empty, then its following word when the
// request completes phrases and the word wants one. Both steps are skipped once done, so a later
// pass over the same array can call this again cheaply.
EngineResult PredictionCore::prepareCandidate(const SuggestionPassRequest& request,
                                              RankedSuggestion* candidate) {
  if (candidate == nullptr) return reported(kResultMissingObject, __LINE__);
  if (candidate->word.text.length() == 0) {
    const EngineResult result = candidateBuilders_->fillCandidateText(*this, &candidate->word);
    if (result != kResultSuccess) return result;
  }
  if (request.phraseCompletion == 0 ||
      (candidate->word.attribute & kAttributeWantsFollowingWord) == 0 ||
      candidate->followingWordTried == 1)
    return kResultSuccess;
  const EngineResult result = candidateBuilders_->searchFollowingWord(*this, request, candidate);
  // Set whatever the search answered, so it runs at most once per candidate. A later call then
  // returns success even if the first one returned not found, which is why callers must look at
  // the candidate itself.
  candidate->followingWordTried = 1;
  return result;
}

// Gives the candidate composed Hangul. An empty text is fetched by WordId from the first Korean
// dictionary in the list; a text already there is composed from its jamo in place. The dictionary
// is looked up before that choice, so without one the call fails in both cases.
EngineResult PredictionCore::fillKoreanCandidateText(RankedSuggestion* candidate) {
  if (candidate == nullptr) return reported(kResultMissingObject, __LINE__);
  DictionaryBase* module = nullptr;
  for (DictionaryBase* each : words_.languageDictionaries()) {
    if (each == nullptr) {
      reportEngineStatus(kResultMissingObject, kStatusModulePredictionDictionaries, __LINE__);
      return kResultMissingObject;
    }
    uint8_t id = 0;
    // A dictionary that cannot tell its ID is passed over, while a null entry met before the
    // Korean one ends the search with an error.
    if (each->getDictionaryId(&id) == kResultSuccess &&
        (id == kDictionaryKoreanB || id == kDictionaryKoreanS)) {
      module = each;
      break;
    }
  }
  if (module == nullptr) {
    reportEngineStatus(kResultMissingObject, kStatusModulePredictionDictionaries, __LINE__);
    return kResultMissingObject;
  }
  SuggestionWord& word = candidate->word;
  char16_t buffer[kWordTextUnits] = {};
  if (word.text.length() == 0) {
    uint8_t attribute = 0;
    // The cast is unchecked: it relies on the dictionaries with the two Korean IDs being
    // CompressedDictionary objects.
    const EngineResult result = static_cast<CompressedDictionary*>(module)->getComposedWord(
        word.wordId, buffer, &attribute);
    if (result != kResultSuccess) return result;
    if (!word.text.assign(buffer)) return reported(kResultOutOfMemory, __LINE__);
    word.textLength = word.text.length();
    word.attribute = attribute;
    // An empty composed word is accepted as success. An empty text after a buffer that held
    // something counts as a failed allocation.
    if (buffer[0] != 0 && word.text.length() == 0) return reported(kResultOutOfMemory, __LINE__);
    return kResultSuccess;
  }
  // Composing never lengthens a text: the buffer holds the word and its NUL.
  const uint64_t units = std::min<uint64_t>(word.text.length(), kLookupMaxUnits);
  char16_t jamo[kWordTextUnits] = {};
  std::copy_n(word.text.data(), units, jamo);
  // When the jamo cannot be composed, the candidate keeps the text and length it had.
  if (hangulComposeJamo(jamo, buffer) != kResultSuccess) return kResultFalse;
  if (!word.text.assign(buffer)) return reported(kResultOutOfMemory, __LINE__);
  word.textLength = word.text.length();
  return kResultSuccess;
}

// Moves the complete candidates to the front in their order and cuts the count to limit; the
// incomplete ones stay in the array behind them. With five candidates of which 0, 2 and 4 are
// complete, and limit 2, a phrase-completion pass leaves the order 0 2 4 1 3 and a count of 2. A
// failed preparation returns with the count unchanged, though the array may already be partly
// reordered.
EngineResult PredictionCore::compactCandidates(const SuggestionPassRequest& request,
                                               RankedSuggestion** array, uint16_t* count,
                                               uint16_t limit) {
  if (array == nullptr || count == nullptr) return reported(kResultMissingObject, __LINE__);
  const uint16_t entered = *count;
  // Without phrase completion a candidate past the limit is neither kept nor stored, and reading
  // its text can cost the decoding of a whole dictionary sub-block.
  const bool stopAtLimit = request.phraseCompletion == 0 && state_.phrasePairCount == 0;
  uint16_t complete = 0;
  // In the same example without phrase completion and without stored pairs, the loop ends after
  // index 2, and candidates 3 and 4 are not prepared.
  for (uint16_t i = 0; i < entered && !(stopAtLimit && complete == limit); ++i) {
    const EngineResult result = prepareCandidate(request, array[i]);
    if (preparationFailed(result)) return result;
    if (!isComplete(*array[i])) continue;
    moveBack(array, i, complete);
    ++complete;
  }
  if (request.typedToken != nullptr && state_.phrasePairCount != 0 &&
      entered < state_.tables.capacity)
    sortPhrasePairs(state_.phrasePairs, state_.phrasePairCount);
  *count = std::min(complete, limit);
  // Takes the number before the cut to limit, so it can be larger than the count handed back.
  state_.phrasePairsKept = complete;
  return kResultSuccess;
}

// Keeps up to limit words that want no following word, in their order, and shifts those that do
// want one behind them. Here such a word is dropped even if it has found its following word,
// unlike in compactCandidates.
EngineResult PredictionCore::dropPhraseCandidates(const SuggestionPassRequest& request,
                                                  RankedSuggestion** array, uint16_t* count,
                                                  uint16_t limit) {
  if (array == nullptr || count == nullptr) return reported(kResultMissingObject, __LINE__);
  const uint16_t entered = *count;
  uint16_t kept = 0;
  int64_t phraseSlot = -1;
  for (uint16_t i = 0; i < entered && kept < limit; ++i) {
    const EngineResult result = prepareCandidate(request, array[i]);
    if (preparationFailed(result)) {
      *count = kept;
      return result;
    }
    if ((array[i]->word.attribute & kAttributeWantsFollowingWord) != 0) {
      // From the first phrase word on, phraseSlot equals kept: it is the index where the next kept
      // word belongs. For W1 P1 P2 W2 the slot is 1; W2 moves from 3 to 1, giving W1 W2 P1 P2, and
      // the slot becomes 2.
      if (phraseSlot < 0) phraseSlot = i;
      continue;
    }
    ++kept;
    if (phraseSlot >= 0) {
      moveBack(array, i, static_cast<uint64_t>(phraseSlot));
      ++phraseSlot;
    }
  }
  *count = kept;
  return kResultSuccess;
}

// Puts the typed word at index 0. A candidate with the same text, ignoring case, is moved there;
// otherwise a new entry is made if a dictionary knows the word or addUnknown allows an unknown
// one. Without a typed text the list stays as it is.
EngineResult PredictionCore::placeTypedWordFirst(TokenNode* typed, RankedSuggestion** array,
                                                 uint16_t* count, uint8_t addUnknown,
                                                 uint8_t fullList, uint16_t limit) {
  if (typed == nullptr || typed->token() == nullptr || !typed->token()->hasText())
    return kResultSuccess;
  if (array == nullptr || count == nullptr) return reported(kResultMissingObject, __LINE__);
  const WideString& source = typed->token()->text();
  char16_t text[kWordTextUnits] = {};
  const uint64_t units = std::min<uint64_t>(source.length(), kLookupMaxUnits);
  std::copy_n(source.data(), units, text);
  // fillKoreanCandidateText leaves composed syllables in the candidates, so typed jamo are
  // composed before the comparison; otherwise the word could miss its own entry and be listed
  // twice.
  if (std::any_of(text, text + units, hangulIsKoreanChar)) {
    char16_t composed[kWordTextUnits] = {};
    hangulComposeJamo(text, composed);
    std::copy(std::begin(composed), std::end(composed), text);
  }
  const WideString typedText(text);
  for (uint16_t i = 0; i < *count; ++i) {
    if (!textsEqualIgnoringCase(array[i]->word.text, typedText)) continue;
    moveBack(array, i, 0);
    return kResultSuccess;
  }
  if (*count >= state_.tables.capacity && fullList == 0) return kResultSuccess;
  WordId word = 0;
  uint8_t id = words_.currentLanguageId();
  const EngineResult result = words_.lookupWordIdInDictionary(text, &word, &id);
  // An ambiguous word does not stop the call, but it does not count as found either: it is added
  // only under addUnknown, with WordId 0.
  if (result != kResultSuccess && result != kResultNotFound && result != kResultAmbiguousWord)
    return result;
  uint16_t target = *count;
  const bool found = result == kResultSuccess && word != 0;
  // A list at its limit gives up its last candidate. With limit 5 and count 5, entry 4 is reset
  // and refilled with the typed word, the count drops to 4, and after the move to the front it is
  // 5 again. With a count of 0 there is nothing to give up, so a limit of 0 adds nothing.
  if (*count >= limit && (found || addUnknown != 0)) {
    if (*count == 0) return kResultSuccess;
    array[*count - 1]->reset();
    --*count;
    target = *count;
  }
  if (!found && addUnknown == 0) return kResultSuccess;
  // With fullList set, a full array gets this far when limit exceeds the capacity; the target
  // would then lie past the last slot.
  if (target >= state_.tables.capacity) return kResultSuccess;
  SuggestionWord& entry = array[target]->word;
  entry.wordId = found ? word : 0;
  if (!entry.text.assign(typedText)) return reported(kResultOutOfMemory, __LINE__);
  entry.textLength = typedText.length();
  entry.flags = 0;
  entry.attribute = 0;
  moveBack(array, target, 0);
  ++*count;
  return kResultSuccess;
}

// The syllable shown ends in a consonant (한), yet its jamo also begin words that carry that
// consonant into the next syllable (하나, 하는). Those follow the words that keep the syllable as
// shown (한국), each group in its order: the user sees 한 and reads the list from it.
void PredictionCore::keepTypedSyllablesFirst(const Token& typed, RankedSuggestion** array,
                                             uint16_t count) {
  char16_t text[kWordTextUnits] = {};
  const uint64_t units = std::min<uint64_t>(typed.textLength(), kLookupMaxUnits);
  std::copy_n(typed.textData(), units, text);
  char16_t composed[kWordTextUnits] = {};
  // Text that does not compose leaves the order untouched.
  if (hangulComposeJamo(text, composed) != 1) return;
  const size_t length = std::char_traits<char16_t>::length(composed);
  // A syllable's final is (its offset from 가) modulo 28, 0 for none.
  constexpr char16_t kFirstSyllable = 0xAC00;
  constexpr int kFinals = 28;
  // For 한 (0xD55C) the offset from 가 is 10588, which leaves 4 modulo 28, so it has a final
  // consonant. For 하 (0xD558) the remainder is 0 and there is nothing to separate.
  if (length == 0 || !hangulIsSyllable(composed[length - 1]) ||
      (composed[length - 1] - kFirstSyllable) % kFinals == 0)
    return;
  // The whole composed text must match, earlier syllables included. Words shorter than it go to
  // the second group.
  std::stable_partition(array, array + count, [&](const RankedSuggestion* candidate) {
    const WideString& word = candidate->word.text;
    return word.length() >= length && std::equal(composed, composed + length, word.data());
  });
}

// Moves the best correction, the head of the correction list, to the place of the first candidate
// flagged as a correction. It thus leads the corrections without passing the plain words above
// them: in P C1 C2 B, B moves to index 1. If it is not among the candidates, the order stays.
EngineResult PredictionCore::promote(uint16_t count, RankedSuggestion** array, bool korean) {
  RankedList& corrections = state_.tables.correctionList;
  if (corrections.count == 0 || corrections.head == nullptr || array == nullptr)
    return kResultSuccess;
  const int32_t mode = settings_.typedWordParameters.promotionMode;
  const uint64_t cost = corrections.head->primaryKey;
  // A cost of 1500 is refused in mode 2 but accepted in the other modes; mode 0 sets no bound.
  if ((mode == 2 && cost > 1000) || (mode != 0 && mode != 2 && cost > 2000)) return kResultSuccess;
  const auto best = static_cast<WordId>(corrections.head->item);
  int64_t firstFlagged = -1;
  for (uint16_t i = 0; i < count; ++i) {
    SuggestionWord& word = array[i]->word;
    if (firstFlagged < 0 && (word.flags & kCandidateCorrection) != 0) firstFlagged = i;
    if (word.wordId != best) continue;
    // The best word may have entered the list without the flag. If no flagged candidate precedes
    // it, it becomes the first correction itself and stays where it is.
    if ((word.flags & kCandidateCorrection) == 0) {
      word.flags |= kCandidateCorrection;
      if (firstFlagged < 0) firstFlagged = i;
    }
    // The highest index that counts as shown: 2 in general, 1 for Korean, and 0 for Korean in mode
    // 2. It is compared with the index held before the move below.
    const uint16_t shownWithin = korean ? (mode == 2 ? 0 : 1) : 2;
    if (i <= shownWithin) word.flags |= kCandidateBestCorrectionShown;
    if (firstFlagged == i) return kResultSuccess;
    moveBack(array, i, static_cast<uint64_t>(firstFlagged));
    return kResultSuccess;
  }
  return kResultSuccess;
}

EngineResult PredictionCore::promoteBestCorrection(uint16_t count, RankedSuggestion** array) {
  return promote(count, array, false);
}

EngineResult PredictionCore::promoteBestCorrectionKorean(uint16_t count, RankedSuggestion** array) {
  return promote(count, array, true);
}

// Brings one word of the kDictionaryIntents dictionary to index 1, leaving the first candidate in
// place. A word of that dictionary already in the list is used first; otherwise the best one is
// collected from the cache. The word is optional, so a failed collection or text lookup still
// returns success.
EngineResult PredictionCore::placeSecondaryDictionaryWord(const CacheCollectionArgs& context,
                                                          RankedSuggestion** array,
                                                          uint16_t* count) {
  if (array == nullptr || count == nullptr) return reported(kResultMissingObject, __LINE__);
  for (uint16_t i = 0; i < *count; ++i) {
    if (!wordIdInSlot(array[i]->word.wordId, kDictionaryIntents)) continue;
    if (i >= 2) moveBack(array, i, 1);
    return kResultSuccess;
  }
  // In a full array the last candidate is the one to be replaced.
  const uint16_t target = *count < state_.tables.capacity ? *count : *count - 1;
  uint64_t filled = 0;
  if (state_.tables.cacheCandidates == nullptr ||
      candidateBuilders_->collectCacheCandidates(
          *this, context, kDictionaryIntents, kCollectBestWords, state_.tables.cacheCandidates,
          state_.tables.combinedCount, &filled) != kResultSuccess ||
      filled == 0)
    return kResultSuccess;
  const WordId best = state_.tables.cacheCandidates[0].wordId;
  char16_t text[kWordTextUnits] = {};
  uint8_t attribute = 0;
  if (words_.getWordText(best, text, &attribute) != kResultSuccess) return kResultSuccess;
  const WideString bestText(text);
  // The same text may already be listed under another WordId. That candidate is moved up instead,
  // so the text does not appear twice.
  for (uint16_t i = 0; i < *count; ++i) {
    if (!textsEqualIgnoringCase(array[i]->word.text, bestText)) continue;
    if (i >= 2) moveBack(array, i, 1);
    return kResultSuccess;
  }
  // A list with fewer than two candidates gets no added word.
  if (target <= 1) return kResultSuccess;
  RankedSuggestion* candidate = array[target];
  candidate->reset();
  candidate->word.wordId = best;
  if (!candidate->word.text.assign(bestText)) return kResultSuccess;
  candidate->word.textLength = bestText.length();
  candidate->word.attribute = attribute;
  moveBack(array, target, 1);
  // With capacity 10, a count of 6 fills slot 6 and becomes 7, while a count of 10 reuses slot 9
  // and stays 10.
  if (*count < state_.tables.capacity) ++*count;
  return kResultSuccess;
}

// Rescores the candidates, sorts them by the new scores and cuts the list to limit. The cut must
// follow the sort, since a candidate from beyond the limit can rise into it. The cut entries are
// reset but stay in the array as free slots.
EngineResult PredictionCore::rankCandidates(TokenNode* previous, RankedSuggestion** array,
                                            uint16_t limit, uint16_t* count) {
  if (array == nullptr || count == nullptr) return reported(kResultMissingObject, __LINE__);
  EngineResult result = kResultSuccess;
  if (previous != nullptr && previous->token() != nullptr && previous->kind() != 4) {
    result = rescoreByContext(previous->token()->wordId(), array, *count);
  } else {
    result = rescoreByPairs(array, *count);
  }
  if (result != kResultSuccess) return result;
  sortByScore(array, *count);
  if (limit < *count) {
    resetRankedSuggestionRange(array, limit, *count);
    *count = limit;
  }
  return kResultSuccess;
}

namespace {

// A count answer of the manager: 1 and 3 go on (3 leaves the count 0), anything else stops.
bool countAnswerStops(EngineResult result) {
  return result != kResultSuccess && result != kResultNotFound;
}

}  // namespace

// Scores each candidate by how often it follows the previous word. With a previous WordId of 0 the
// scores stay, and rankCandidates sorts by them as they are.
EngineResult PredictionCore::rescoreByContext(WordId previous, RankedSuggestion** array,
                                              uint16_t count) {
  if (previous == 0) return kResultSuccess;
  if (dictionaryManager() == nullptr) return reported(kResultMissingObject, __LINE__);
  double highest = 0.0;
  // Taken before the loop below, which overwrites the scores it is drawn from.
  for (uint16_t i = 0; i < count; ++i) highest = std::max(highest, array[i]->word.score);
  const auto context = static_cast<uint32_t>(appCategory_);
  for (uint16_t i = 0; i < count; ++i) {
    SuggestionWord& word = array[i]->word;
    const WordId following = array[i]->followingWord.wordId;
    uint16_t pair = 0;
    EngineResult result = dictionaryManager()->getPairCount(
        previous, word.wordId, context, kPairKind, settings_.allContexts, &pair);
    if (countAnswerStops(result)) return result;
    const double saved = word.score;
    double score = pair;
    // The following word counts only when the candidate itself has been seen after the previous
    // word.
    if (following != 0 && pair != 0) {
      uint16_t next = 0;
      result = dictionaryManager()->getPairCount(word.wordId, following, context, kPairKind,
                                                 settings_.allContexts, &next);
      if (countAnswerStops(result)) return result;
      uint16_t triple = 0;
      result = dictionaryManager()->getTripleCount(previous, word.wordId, following, context,
                                                   kTripleKind, settings_.allContexts, &triple);
      if (countAnswerStops(result)) return result;
      score += static_cast<double>(next) + static_cast<double>(triple);
    }
    // Adding the highest old score lifts candidates with a count above those without. With old
    // scores 8, 5 and 3 and a count of 2 for the last one, it gets 10 and passes both others,
    // which keep 8 and 5.
    word.score = score != 0.0 ? score + highest : saved;
  }
  return kResultSuccess;
}

// Used when no previous word gives context: a candidate with a following word is scored by the
// count of that pair. The count replaces the score without the old maximum being added, and
// candidates without a following word keep theirs.
EngineResult PredictionCore::rescoreByPairs(RankedSuggestion** array, uint16_t count) {
  bool anyFollowing = false;
  for (uint16_t i = 0; i < count && !anyFollowing; ++i)
    anyFollowing = array[i]->followingWord.wordId != 0;
  if (!anyFollowing) return kResultSuccess;
  if (dictionaryManager() == nullptr) return reported(kResultMissingObject, __LINE__);
  for (uint16_t i = 0; i < count; ++i) {
    RankedSuggestion& candidate = *array[i];
    if (candidate.followingWord.wordId == 0) continue;
    uint16_t pair = 0;
    const EngineResult result = dictionaryManager()->getPairCount(
        candidate.word.wordId, candidate.followingWord.wordId, static_cast<uint32_t>(appCategory_),
        kPairKind, settings_.allContexts, &pair);
    if (countAnswerStops(result)) return result;
    candidate.word.score = pair;
  }
  return kResultSuccess;
}

// Resizes the store to count pairs, in either direction despite the name, and 0 releases it.
// Growing from 4 to 8 moves the first four over and leaves four new ones behind them. Pointers
// into the old array are invalid afterwards.
EngineResult PredictionCore::growPhrasePairs(uint64_t count) {
  if (count == 0) {
    releasePhrasePairs();
    return kResultSuccess;
  }
  auto* grown = new (kEngineAlloc) PhraseCompletionPair[count];
  // The old store is still untouched here, so a failed allocation loses no pairs.
  if (grown == nullptr) return kResultOutOfMemory;
  const uint64_t moved = std::min(count, state_.phrasePairCount);
  for (uint64_t i = 0; i < moved; ++i) {
    // Swapping hands the contents over without copying them; what the new pairs held goes away
    // with the old array.
    grown[i].word.swap(state_.phrasePairs[i].word);
    grown[i].followingWord.swap(state_.phrasePairs[i].followingWord);
  }
  delete[] state_.phrasePairs;
  state_.phrasePairs = grown;
  state_.phrasePairCount = count;
  // After shrinking, the kept number must not exceed the pairs that remain.
  state_.phrasePairsKept = std::min(state_.phrasePairsKept, count);
  return kResultSuccess;
}

// Deleting a null array does nothing, so this can be called again or before a store exists.
// Pointer and both counts are cleared together, as other methods go by the count before using the
// pairs.
void PredictionCore::releasePhrasePairs() {
  delete[] state_.phrasePairs;
  state_.phrasePairs = nullptr;
  state_.phrasePairCount = 0;
  state_.phrasePairsKept = 0;
}
