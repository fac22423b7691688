// The engine core's word operations that decide something themselves: the dictionary restriction
// of a candidate request, the user dictionary's size, capacity and state, and word lookups by
// text and by WordId; and the forwarding of the candidate, context-word and learning requests to
// the prediction core.
#include <algorithm>

#include "EngineStatus.h"
#include "WideString.h"
#include "engine/core/CandidateRequest.h"
#include "engine/core/CoreReports.h"
#include "engine/core/CoreResults.h"
#include "engine/core/EngineCore.h"
#include "engine/core/PredictionCore.h"
#include "engine/dictionary/UserDictionary.h"

namespace {

using corereports::reported;

// Prepares word requests for the prediction core and manages the dictionary states and the user
// dictionary behind them. A build request that carries a dictionary restriction first has the ids
// of disabled words removed from the caller's token chain, then goes to the prediction core. The
// build methods here only filter; the restriction marks are set by restrictDictionaries and lifted
// by enableAllDictionaries. User dictionary methods go through the dictionary manager and so work
// without a prediction core, except that lowering the capacity needs one to delete surplus words.
constexpr uint32_t kFilteredTokens = 5;

// The restriction list ends at its first 0 whatever the request's id count says: the suggestion
// component hands over the active dictionary list without a count.
std::vector<uint32_t> restrictionIds(const uint32_t* ids) {
  std::vector<uint32_t> list;
  if (ids == nullptr) return list;
  // Only the low 16 bits decide where the list ends, while entries are stored whole. For example,
  // {0x10003, 5, 0x20000} gives two entries, 0x10003 and 5. A list without such an end entry would
  // be read past its end.
  for (const uint32_t* id = ids; (*id & 0xFFFFu) != 0; ++id) list.push_back(*id);
  return list;
}

// Uses the same low 16 bit test as restrictionIds, so a request that passes here yields at least
// one id there. The flag alone is not enough: a null or empty list counts as no restriction.
bool restricts(uint32_t flags, const uint32_t* ids) {
  return (flags & kRequestRestrictDictionaries) != 0 && ids != nullptr && (ids[0] & 0xFFFFu) != 0;
}

// Fixes the status module to the engine core, so a caller gives only the result and its line.
constexpr auto reportedUnlessSuccess = reportedUnlessSuccessBy<kStatusModuleEngineCore>;

}  // namespace

// Sets the word id to 0 in tokens whose dictionary is disabled, changing the caller's chain in
// place. The tokens themselves stay linked, so the chain keeps its length.
void EngineCore::filterDisabledWords(TokenNode* first) {
  DictionaryStateTable* table = dictionaryStateTable();
  TokenNode* node = first;
  // Nodes without a token also use up one of the five steps, since continue still advances both
  // the counter and the node.
  for (uint32_t i = 0; i < kFilteredTokens && node != nullptr; ++i, node = node->next()) {
    Token* token = node->token();
    if (token == nullptr) continue;
    const uint8_t slot = wordIdSlotByte(token->wordId());
    // Ids with slot 0 are left alone. Without a state table no dictionary can be shown to be
    // enabled, so every other id is cleared.
    if (slot != 0 && (table == nullptr || table->isDisabled(slot))) token->setWordId(0);
  }
}

EngineResult EngineCore::buildCandidates(InputRecord* input, TokenNode** node, uint32_t offset,
                                         CandidateRequest* request) {
  if (predictionCore_ == nullptr) return reported(kResultMissingObject, __LINE__);
  // A navigation list the loader has finished becomes searchable from this request on.
  collectNaviLoader(false);
  // node is tested because it is dereferenced here; a null *node is fine, as the filter's loop
  // then does not run.
  if (request != nullptr && node != nullptr && restricts(request->flags, request->restrictIds)) {
    filterDisabledWords(*node);
  }
  // Capped before the conversion to signed: an offset of 300 becomes 255, and a huge one cannot
  // turn negative.
  const int32_t cursor = static_cast<int32_t>(std::min<uint32_t>(offset, 255));
  // A traced request builds without the CJK input option, which comes back afterwards.
  const bool traced = request != nullptr && (request->flags & kRequestTraceBits) != 0 &&
                      cjkBridge_ != nullptr && cjkBridge_->inputType() != kInputTypeAlphabetic;
  if (!traced) return predictionCore_->buildCandidates(input, node, cursor, request);
  // Taken before the option is set to 0, so that the value put back after the build is the one in
  // force on entry.
  const uint32_t option = cjkBridge_->fuzzyMask();
  setCjkInputOption(0);
  const EngineResult result = predictionCore_->buildCandidates(input, node, cursor, request);
  // Runs before the result is returned, so a failed build also gets the option back.
  setCjkInputOption(option);
  return result;
}

EngineResult EngineCore::buildSuggestions(TokenNode* node, CandidateRequest* request) {
  if (predictionCore_ == nullptr) return reported(kResultMissingObject, __LINE__);
  if (request != nullptr && restricts(request->flags, request->restrictIds))
    filterDisabledWords(node);
  return predictionCore_->buildSuggestions(node, request);
}

EngineResult EngineCore::buildWordSuggestions(TokenNode* node, uint32_t position,
                                              KeySuggestionRequest* request) {
  if (predictionCore_ == nullptr) return reported(kResultMissingObject, __LINE__);
  if (request != nullptr && restricts(request->flags, request->restrictIds))
    filterDisabledWords(node);
  return predictionCore_->buildWordSuggestions(
      node, static_cast<int32_t>(std::min<uint32_t>(position, 255)), request);
}

EngineResult EngineCore::collectContextWords(TokenNode* node, ContextWordList* words,
                                             uint8_t force) {
  if (predictionCore_ == nullptr) return reported(kResultMissingObject, __LINE__);
  return predictionCore_->collectContextWords(node, words, force);
}

EngineResult EngineCore::fillWordList(WordListRequest* request) {
  if (predictionCore_ == nullptr) return reported(kResultMissingObject, __LINE__);
  return predictionCore_->fillWordList(request);
}

EngineResult EngineCore::learnWordPair(const char16_t* first, const char16_t* second) {
  if (predictionCore_ == nullptr) return reported(kResultMissingObject, __LINE__);
  return predictionCore_->associations().learnWordPair(first, second);
}

// Learning.

EngineResult EngineCore::learnCommittedTokens(TokenNode* first, CountedWordList* exclusions,
                                              uint32_t mode, uint32_t value, uint32_t source) {
  if (predictionCore_ == nullptr) return reported(kResultMissingObject, __LINE__);
  return predictionCore_->learnCommittedTokens(first, exclusions, mode, value, source);
}

EngineResult EngineCore::learnCommittedWord(TokenNode* node) {
  if (predictionCore_ == nullptr) return reported(kResultMissingObject, __LINE__);
  return predictionCore_->learnCommittedWord(node);
}

EngineResult EngineCore::learnWordTriple(WordId word, WordId previous, WordId earlier) {
  if (predictionCore_ == nullptr) return reported(kResultMissingObject, __LINE__);
  return predictionCore_->learnWordTriple(word, previous, earlier);
}

EngineResult EngineCore::forgetWordInContext(TokenNode* earlier, TokenNode* previous,
                                             TokenNode* word, uint32_t mode) {
  if (predictionCore_ == nullptr) return reported(kResultMissingObject, __LINE__);
  return predictionCore_->forgetWordInContext(earlier, previous, word, mode);
}

EngineResult EngineCore::forgetFollowingContext(TokenNode* secondNext, TokenNode* next,
                                                TokenNode* word, uint32_t mode) {
  if (predictionCore_ == nullptr) return reported(kResultMissingObject, __LINE__);
  return predictionCore_->forgetFollowingContext(secondNext, next, word, mode);
}

// Dictionary restriction.

EngineResult EngineCore::restrictDictionaries(const CandidateRequest* request) {
  if (dictionaryManager_ == nullptr) return reported(kResultMissingObject, __LINE__);
  if (request == nullptr) return kResultFalse;
  // kResultFalse tells the caller that the request restricts nothing; the state table is then left
  // as it was, including marks from an earlier restriction.
  if (!restricts(request->flags, request->restrictIds)) return kResultFalse;
  const std::vector<uint32_t> ids = restrictionIds(request->restrictIds);
  DictionaryStateTable* table = dictionaryManager_->stateTable();
  // Marks every dictionary first, then the loop takes the mark off the listed ones. The reverse
  // order would mark the listed ones again. With ids 3 and 5, all but 3 and 5 end up restricted.
  table->setAndClearAll(kStateRestricted, 0);
  for (uint32_t id : ids)
    table->setAndClear(static_cast<uint16_t>(id & 0xFFu), 0, kStateRestricted);
  // The marks are complete at this point, so they are applied once for the whole list and not once
  // per id.
  dictionaryManager_->applyDictionaryStates();
  return kResultSuccess;
}

EngineResult EngineCore::enableAllDictionaries() {
  if (dictionaryManager_ == nullptr) return reported(kResultMissingObject, __LINE__);
  // Clears only the restriction bit, so a dictionary's other state bits are not touched by this
  // call.
  dictionaryManager_->stateTable()->setAndClearAll(0, kStateRestricted);
  return dictionaryManager_->applyDictionaryStates();
}

// The user dictionary.

EngineResult EngineCore::getUserDictionarySize(uint32_t* wordCount, uint32_t* limit) {
  UserDictionary* user =
      dictionaryManager_ != nullptr ? dictionaryManager_->userDictionary() : nullptr;
  if (user == nullptr) return reported(kResultMissingObject, __LINE__);
  // Either output may be null when the caller wants just the other number.
  if (wordCount != nullptr) *wordCount = user->wordCount();
  if (limit != nullptr) *limit = user->wordLimit();
  return kResultSuccess;
}

EngineResult EngineCore::setUserDictionaryCapacity(uint32_t maximum, uint32_t flag) {
  UserDictionary* user =
      dictionaryManager_ != nullptr ? dictionaryManager_->userDictionary() : nullptr;
  if (user == nullptr) return reported(kResultMissingObject, __LINE__);
  // A capacity of 0 would delete every user word.
  if (maximum == 0) return reported(kResultBadArgument, __LINE__);
  // Trimming is needed only when the new maximum is below the present count, and it needs the
  // prediction core for the deletions. Otherwise the limit is set directly with the caller's flag.
  if (predictionCore_ != nullptr && maximum < user->wordCount()) {
    uint8_t id = 0;
    // The entries carry ids local to the user dictionary; its dictionary id is needed to build the
    // full WordId that the deletion expects.
    EngineResult result = user->getDictionaryId(&id);
    if (result != kResultSuccess) return reported(result, __LINE__);
    // The last of the id-ordered words goes first, through the prediction core so that no
    // cache keeps it; a deletion that does not shrink the dictionary ends the trimming.
    while (user->wordCount() > maximum) {
      const uint32_t before = user->wordCount();
      // Fetched anew on each pass, because the deletion before it changed the list. With 1003
      // words and a maximum of 1000, three passes remove the last three by id.
      const UserWordEntry* last = user->wordsById().back();
      result = predictionCore_->userWords().deleteUserWordById(
          makeWordId(static_cast<uint32_t>(last->id), id));
      // Leaves before the limit is set, so the old limit stays while words already deleted remain
      // deleted.
      if (result != kResultSuccess) return reported(result, __LINE__);
      // Without this test a deletion that reports success but removes nothing would repeat
      // forever.
      if (user->wordCount() >= before) return reported(kResultFalse, __LINE__);
    }
    // The words already fit, so the limit is set with flag 0 in place of the caller's value.
    flag = 0;
  }
  return reportedUnlessSuccess(user->setWordLimit(maximum, static_cast<uint8_t>(flag)), __LINE__);
}

EngineResult EngineCore::setUserDictionaryEnabled(uint32_t state) {
  UserDictionary* user =
      dictionaryManager_ != nullptr ? dictionaryManager_->userDictionary() : nullptr;
  if (user == nullptr) return reported(kResultMissingObject, __LINE__);
  return reportedUnlessSuccess(user->setCompletionEnabled(state), __LINE__);
}

EngineResult EngineCore::getUserDictionaryEnabled(uint32_t* state) {
  UserDictionary* user =
      dictionaryManager_ != nullptr ? dictionaryManager_->userDictionary() : nullptr;
  if (user == nullptr) return reported(kResultMissingObject, __LINE__);
  // Hands back the dictionary's completion setting, the one setUserDictionaryEnabled changes.
  if (state != nullptr) *state = user->completionEnabled();
  return kResultSuccess;
}

EngineResult EngineCore::isUserDictionaryFull(uint8_t* full) {
  UserDictionary* user =
      dictionaryManager_ != nullptr ? dictionaryManager_->userDictionary() : nullptr;
  if (user == nullptr) return reported(kResultMissingObject, __LINE__);
  if (full != nullptr) *full = user->isFull() ? 1 : 0;
  return kResultSuccess;
}

// Words.

EngineResult EngineCore::lookupWordIdFromText(WordId* word, const WideString* text, uint8_t flag) {
  // Returned without a report, unlike a null argument on the next line.
  if (predictionCore_ == nullptr) return kResultNoManager;
  if (word == nullptr || text == nullptr) return reported(kResultMissingObject, __LINE__);
  *word = 0;
  // A nonzero flag selects the lookup for the language with user words included; 0 selects the
  // plain lookup by text and length.
  EngineResult result =
      flag != 0 ? predictionCore_->words().lookupWordForLanguage(word, *text, kLookupWithUserWords)
                : predictionCore_->words().lookupWordId(text->data(), text->length(), word);
  // Success and every failure but ambiguity end here. Only an ambiguous text is tried again in
  // lower case, and that second result replaces the first.
  if (result != kResultAmbiguousWord) return result;
  WideString lower;
  if (!lower.assignLower(text->data(), text->length()))
    return reported(kResultOutOfMemory, __LINE__);
  uint8_t id = 0;
  // The call also delivers the dictionary's id, which is not used here; the caller gets just the
  // word and the result.
  result = predictionCore_->words().lookupWordIdInDictionary(lower.data(), word, &id);
  if (result != kResultSuccess) reportEngineStatus(result, kStatusModulePredictionCore, __LINE__);
  return result;
}

EngineResult EngineCore::getWordText(WideString* text, WordId word) {
  if (predictionCore_ == nullptr) return kResultNoManager;
  if (text == nullptr) return reported(kResultMissingObject, __LINE__);
  // Emptied before the lookup, so a failed one leaves an empty text and not that of an earlier
  // word.
  text->clear();
  char16_t buffer[kWordTextUnits] = {};
  uint8_t attribute = 0;
  const EngineResult result = predictionCore_->words().getWordText(word, buffer, &attribute);
  if (result != kResultSuccess) return result;
  // Counts units up to the terminator but stops at kWordTextUnits - 1, so the scan stays inside
  // the buffer even if no 0 is found.
  size_t length = 0;
  while (length < kWordTextUnits - 1 && buffer[length] != 0) ++length;
  // A failed copy gives kResultFalse although the lookup itself succeeded, so success means that
  // the text was stored.
  if (!text->assign(buffer, length)) return kResultFalse;
  return result;
}
