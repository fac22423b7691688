/*
 * Offers a PredictionCore's prediction, completion and scoring functions in the form source
 * builders use. Most calls make a helper over the core, translate the arguments into its request
 * type and copy the results back. Completions for another language keep state in this object:
 * collectLanguageCompletions fills typed_, lists_, ranges_ and userIds_, then
 * addContextPredictions and addDictionaryCompletions draw on them until releaseCompletions or the
 * next collection clears them.
 */
#include "engine/corebuilders/SourceBuilderServices.h"

#include <algorithm>

#include "UnicodeText.h"
#include "engine/candidates/SuggestionSources.h"
#include "engine/core/CoreResults.h"
#include "engine/corebuilders/CoreCandidateAdding.h"
#include "engine/corebuilders/CoreContextPredictions.h"
#include "engine/corebuilders/CoreSentenceConverter.h"
#include "engine/corebuilders/CoreSuggestionServices.h"
#include "input/TokenNode.h"

// The core reads a local copy and not text itself, so text need not be terminated and out may be
// the same buffer.
EngineResult SourceBuilderServices::applyStoredCase(PredictionCore& core, WordId word,
                                                    const char16_t* text, uint64_t length,
                                                    char16_t* out) {
  if (text == nullptr || out == nullptr) return kResultNotFound;
  char16_t source[kWordTextUnits] = {};
  // At most kWordTextUnits - 1 units are copied into the zeroed buffer, so the last unit stays
  // zero and longer text is cut.
  std::copy_n(text, std::min<uint64_t>(length, kWordTextUnits - 1), source);
  return core.applyStoredCase(word, out, source);
}

// A null best falls back to the core's own best-word list. The unnamed byte argument is ignored.
EngineResult SourceBuilderServices::collectNextWords(PredictionCore& core,
                                                     const NextWordQuery& query, uint8_t,
                                                     BestNList* best, NextWordPrediction* entries,
                                                     uint16_t* count) {
  if (count == nullptr || entries == nullptr) return kResultMissingObject;
  *count = 0;
  ContextPredictionRequest request;
  request.twoBack = query.beforePrevious;
  request.previous = query.previous;
  request.noInput = 1;
  // The limit is capped before it is narrowed; a capacity of 70000 cast directly to 16 bits would
  // become 4464.
  request.limit = static_cast<uint16_t>(std::min<uint32_t>(query.capacity, kContextPredictionCap));
  return CoreContextPredictions(core).mergeContextPredictions(
      request, core.candidateCapacity(), best != nullptr ? best : &core.bestWords(), entries, count,
      1);
}

namespace {

// The first n predictions of the core's table into the cache table, scores as counts.
void copyPredictions(const NextWordPrediction* from, uint16_t n, CacheCandidate* table,
                     uint64_t* count) {
  // There is no bounds check here, so callers cut n to the table's capacity first.
  for (uint16_t i = 0; i < n; ++i) {
    // Adding 0.5 before the cast rounds to the nearest count: 2.6 becomes 3.1 and is stored as 3,
    // and 2.4 becomes 2.9 and is stored as 2.
    const double score = from[i].score + 0.5;
    table[i].wordId = from[i].wordId;
    // The negated test sends NaN to 0 along with negative scores. Both ends are handled before the
    // cast because converting a double outside the uint32_t range is undefined.
    table[i].count = !(score > 0.0)          ? 0
                     : score >= 4294967295.0 ? UINT32_MAX
                                             : static_cast<uint32_t>(score);
  }
  *count = n;
}

}  // namespace

EngineResult SourceBuilderServices::fillCandidateText(PredictionCore& core, SuggestionWord* word) {
  return CoreCandidateAdding(core).fillWordText(word);
}

// The helper leaves its results in the core's next-word table, and they are copied out at once. On
// failure count stays 0 and the caller's table is untouched.
EngineResult SourceBuilderServices::collectCacheCandidates(PredictionCore& core,
                                                           const CacheCollectionArgs& args,
                                                           uint8_t languageId, uint32_t mode,
                                                           CacheCandidate* table, uint64_t capacity,
                                                           uint64_t* count) {
  if (count == nullptr || table == nullptr) return kResultMissingObject;
  *count = 0;
  // The cast is unchecked: context must be null or point to a ContextFilter. With null, the
  // collection keeps its default lists.
  const auto* filter = static_cast<const ContextFilter*>(args.context);
  CacheCollection collection;
  collection.bestWords = mode == kCollectBestWords ? 1 : 0;
  if (filter != nullptr) {
    collection.rangeLists = filter->rangeLists;
    collection.userIds = filter->userIds;
    collection.userIdCount = filter->userIdCount;
  }
  collection.capacity = static_cast<uint16_t>(std::min<uint64_t>(capacity, UINT16_MAX));
  collection.dictionaryId = languageId;
  uint16_t n = 0;
  const EngineResult result = CoreCandidateAdding(core).collectCacheCandidates(collection, &n);
  if (result != kResultSuccess) return result;
  // n is cut to capacity once more, so the copy stays inside the table whatever number the helper
  // reports.
  copyPredictions(core.nextWordTable(), static_cast<uint16_t>(std::min<uint64_t>(n, capacity)),
                  table, count);
  return kResultSuccess;
}

// Differs from collectNextWords in that the predictions go through the core's next-word table and
// come out with rounded counts instead of scores.
EngineResult SourceBuilderServices::collectNextWordsIntoCacheTable(
    PredictionCore& core, WordId previous, WordId beforePrevious, CacheCandidate* table,
    uint64_t capacity, uint64_t* count) {
  if (count == nullptr || table == nullptr) return kResultMissingObject;
  *count = 0;
  ContextPredictionRequest request;
  request.twoBack = beforePrevious;
  request.previous = previous;
  request.noInput = 1;
  request.limit = static_cast<uint16_t>(std::min<uint64_t>(capacity, kContextPredictionCap));
  uint16_t n = 0;
  const EngineResult result = CoreContextPredictions(core).predictContextWords(request, &n);
  if (result != kResultSuccess) return result;
  copyPredictions(core.nextWordTable(), static_cast<uint16_t>(std::min<uint64_t>(n, request.limit)),
                  table, count);
  return kResultSuccess;
}

EngineResult SourceBuilderServices::classifyByNgram(PredictionCore& core,
                                                    const NextWordPrediction* entries,
                                                    uint64_t count, WordFrequencyRecord* record) {
  if (record == nullptr) return kResultMissingObject;
  NgramCandidateWord word;
  word.wordId = record->wordId;
  word.score = record->score;
  word.pairCount = record->count;
  word.previous = record->ngramKey;
  // Entries past the first 65535 are not searched, since the scoring takes a 16-bit count.
  const uint16_t searched = static_cast<uint16_t>(std::min<uint64_t>(count, UINT16_MAX));
  const EngineResult result =
      coreNgramScoring(core).classifySegmentByNgrams(entries, searched, 0, &word);
  // The fields are written back whatever the result says, so the record may change even when an
  // error is returned.
  record->score = word.score;
  record->count = word.pairCount;
  record->wordClass = word.evidence;
  return result;
}

EngineResult SourceBuilderServices::findWordBefore(PredictionCore& core, TokenNode* node,
                                                   WordId* word, TokenNode** found) {
  if (word == nullptr || found == nullptr) return kResultMissingObject;
  *word = 0;
  *found = nullptr;
  // Having no earlier node is not an error: the call succeeds with word 0 and a null found.
  if (node == nullptr || node->previous() == nullptr) return kResultSuccess;
  uint8_t language = 0;
  return coreContextWords(core).findPreviousWord(node->previous(), word, &language, found);
}

// Old completions are released before any check, so a call that stops at a missing manager or null
// text leaves the object empty.
EngineResult SourceBuilderServices::collectLanguageCompletions(
    PredictionCore& core, const SecondaryCompletion& completion) {
  releaseCompletions(core);
  DictionaryManager* manager = core.dictionaryManager();
  if (manager == nullptr) return kResultNoDictionaryManager;
  if (completion.text == nullptr) return kResultNullText;
  // Memory for the copies is the only thing that can throw here.
  try {
    // The text is copied because completionFilter later hands out a pointer to it, after the
    // caller's buffer may be gone.
    typed_.assign(completion.text, completion.length);
    ResultIdRecord user;
    const EngineResult result = manager->collectCompletionsForLanguage(
        typed_.c_str(), typed_.size(), completion.lineBreak,
        core.candidateSettings().completionOptionA, core.candidateSettings().completionOptionB,
        &lists_, &user, completion.languageId, nullptr, nullptr);
    if (result != kResultSuccess) return result;
    if (user.ids != nullptr) userIds_.assign(user.ids, user.ids + user.count);
    // Sorting makes addDictionaryCompletions offer these words in ascending id order.
    std::sort(userIds_.begin(), userIds_.end());
    ranges_.resize(kDictionaryListCount);
    for (size_t i = 0; i < kDictionaryListCount; ++i) ranges_[i] = lists_[i];
  } catch (...) {
    releaseCompletions(core);
    return kResultOutOfMemory;
  }
  return kResultSuccess;
}

// The filter only points into this object's members, so it must not be used after the next
// collection or release, or after the object is destroyed.
ContextFilter SourceBuilderServices::completionFilter() const {
  ContextFilter filter;
  filter.text = typed_.c_str();
  filter.rangeLists = &lists_;
  filter.ranges.ranges = &ranges_;
  filter.userIds = userIds_.data();
  filter.userIdCount = userIds_.size();
  return filter;
}

EngineResult SourceBuilderServices::addContextPredictions(PredictionCore& core, WordId previous,
                                                          WordId beforePrevious, uint16_t wanted,
                                                          uint16_t* filled) {
  if (filled == nullptr) return kResultMissingObject;
  // Kept in a local because the request stores its address, which has to stay valid until the
  // prediction call returns.
  const ContextFilter filter = completionFilter();
  ContextPredictionRequest request;
  request.twoBack = beforePrevious;
  request.previous = previous;
  request.filter = &filter;
  request.limit = wanted;
  return CoreContextPredictions(core).addContextPredictions(request, core.workingCandidates(),
                                                            core.candidateCapacity(), filled);
}

// Appends after the *filled candidates already present, first from the language's dictionary
// ranges and then from the user ids.
EngineResult SourceBuilderServices::addDictionaryCompletions(PredictionCore& core, uint8_t language,
                                                             uint16_t wanted, uint16_t* filled) {
  RankedSuggestion** candidates = core.workingCandidates();
  if (filled == nullptr || candidates == nullptr) return kResultMissingObject;
  // room limits the total and not the number added: with wanted 10 and *filled 6, at most four
  // words are appended.
  const uint16_t room = std::min(wanted, core.candidateCapacity());
  auto add = [&](WordId word) {
    // A word already in the list is skipped without using up a slot.
    if (candidatesHoldWord(candidates, *filled, word)) return;
    RankedSuggestion* candidate = candidates[*filled];
    // With a null slot *filled does not advance, so later words meet the same slot and nothing
    // more is added.
    if (candidate == nullptr) return;
    candidate->word.wordId = word;
    ++*filled;
  };
  // Language ids count from 1 and lists_ from 0, so language 1 reads lists_[0]. Id 0 or one past
  // the last list leaves only the user words.
  if (language != 0 && language <= kDictionaryListCount) {
    for (const WordIdRange& range : lists_[language - 1]) {
      // Ranges include their last id, so 5 to 7 gives three words. The 64-bit counter lets the
      // loop end even if last is the largest WordId, where a counter of that type could wrap to 0.
      for (uint64_t word = range.first; word <= range.last && *filled < room; ++word)
        add(static_cast<WordId>(word));
    }
  }
  for (size_t i = 0; i < userIds_.size() && *filled < room; ++i) add(userIds_[i]);
  return kResultSuccess;
}

// Each list in lists_ is emptied but stays in place, while ranges_ shrinks to nothing and is
// resized by the next collection.
void SourceBuilderServices::releaseCompletions(PredictionCore&) {
  typed_.clear();
  for (std::vector<WordIdRange>& list : lists_) list.clear();
  ranges_.clear();
  userIds_.clear();
}

// The length is measured within kInputBufferUnits, and the converter is made for this one call so
// that it sees the core's current language and input type.
EngineResult SourceBuilderServices::phraseScoreOfText(PredictionCore& core, const char16_t* text,
                                                      uint8_t languageId, double* score) {
  if (text == nullptr || score == nullptr) return kResultMissingObject;
  return CoreSentenceConverter(core).phraseScoreOfText(
      text, unicodeStringLengthWithin(text, kInputBufferUnits), languageId, score);
}
