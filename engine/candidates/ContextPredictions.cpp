#include "engine/candidates/ContextPredictions.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "EngineStatus.h"
#include "Hangul.h"
#include "engine/candidates/SuggestionSources.h"
#include "engine/cjk/CjkBridge.h"
#include "engine/context/ContextCache.h"
#include "engine/core/BuilderState.h"
#include "engine/core/CandidateBuilders.h"
#include "engine/core/WordLookup.h"
#include "engine/dictionary/DictionaryBase.h"
#include "engine/dictionary/DictionaryInterface.h"
#include "engine/install/DictionarySetManager.h"

namespace {

constexpr uint16_t kPairKind = 2;
constexpr double kAppendedStep = 0.9;
constexpr double kExistingBoost = 0.001;
constexpr double kSmallestStart = 100000.0;
// A Korean stem is two syllables or more: one syllable (만, 덕) is as often a word of its own.
constexpr size_t kMinStemLength = 2;
// The suggestions a list shows: an eojeol with fewer pairs of its own gets its ending class's
// after them (the everyday development set's keystroke savings 40.0 % to 40.1 %, next-word top-3
// 5.3 % to 5.4 %; its stem's and the sentence start's after them as well: 39.9 %).
constexpr uint16_t kFilledKoreanList = 6;
// The dictionaries' words whose pairs stand for a context: the sentence start's, and an ending
// class's, this text and the last syllable of the eojeol it stands for.
constexpr char16_t kSentenceStartText[] = u"XXY";
constexpr char16_t kEndingClassText[] = u"XXE";

bool isChineseLanguage(uint8_t id) { return id == 68 || id == 69 || id == 195; }
bool isCjkLanguage(uint8_t id) { return id == kJapaneseDictionaryId || isChineseLanguage(id); }

void appendPrediction(NextWordPrediction* table, uint16_t* count, const NextWordPrediction& e) {
  table[*count] = e;
  ++*count;
}

}  // namespace

bool candidatesHoldWord(RankedSuggestion* const* candidates, uint16_t count, WordId word) {
  for (uint16_t i = 0; i < count; ++i) {
    if (candidates[i] != nullptr && candidates[i]->word.wordId == word) return true;
  }
  return false;
}

uint16_t ContextPredictions::candidateCapacity() const { return state_.tables.capacity; }

EngineResult ContextPredictions::addContextPredictions(const ContextPredictionRequest& request,
                                                       RankedSuggestion** candidates,
                                                       uint16_t capacity, uint16_t* count) {
  if (count == nullptr) return kResultMissingObject;
  const uint16_t first = *count;
  uint16_t tableCount = *count;
  const EngineResult result = predictContextWords(request, &tableCount);
  if (result != kResultSuccess) return result;
  const uint16_t end = std::min({request.limit, tableCount, capacity, candidateCapacity()});
  const NextWordPrediction* table = state_.tables.nextWords;
  for (uint16_t i = first; i < end; ++i) {
    RankedSuggestion* candidate = candidates != nullptr ? candidates[i] : nullptr;
    if (candidate == nullptr) {
      reportEngineStatus(kResultMissingObject, kStatusModulePredictionCore, __LINE__);
      return kResultMissingObject;
    }
    candidate->word.wordId = table[i].wordId;
    candidate->word.flags = kCandidateFromContext;
    candidate->word.textLength = static_cast<uint64_t>(static_cast<int64_t>(table[i].value));
    candidate->word.score = table[i].score;
  }
  *count = std::max(first, end);
  return kResultSuccess;
}

EngineResult ContextPredictions::addContextPredictionsOnce(const ContextPredictionRequest& request,
                                                           uint32_t flags,
                                                           RankedSuggestion** candidates,
                                                           uint16_t* count) {
  if (count == nullptr || candidates == nullptr) return kResultMissingObject;
  // The sources' auto-text list, and no auto-text key ids.
  ContextPredictionRequest own = request;
  own.autoTextIds = &state_.sources.autoTextIds;
  ContextFilter filter;
  if (own.filter != nullptr) {
    filter = *own.filter;
    filter.autoTextKeyIds = nullptr;
    own.filter = &filter;
  }
  uint16_t found = 0;
  const EngineResult result = predictContextWords(own, &found);
  if (result != kResultSuccess) return result;
  const uint16_t end = std::min(request.limit, found);
  const NextWordPrediction* table = state_.tables.nextWords;
  for (uint16_t i = 0; i < end && *count < candidateCapacity(); ++i) {
    if (candidatesHoldWord(candidates, *count, table[i].wordId)) continue;
    RankedSuggestion* candidate = candidates[*count];
    if (candidate == nullptr) return kResultMissingObject;
    candidate->word.wordId = table[i].wordId;
    candidate->word.flags = kCandidateFromContext | flags;
    candidate->word.score = table[i].score;
    candidate->word.textLength = static_cast<uint64_t>(static_cast<int64_t>(table[i].value));
    ++*count;
  }
  return kResultSuccess;
}

EngineResult ContextPredictions::predictContextWords(const ContextPredictionRequest& request,
                                                     uint16_t* count) {
  // The shared next-word table has kNextWordTableSize entries, whatever limit the caller names.
  ContextPredictionRequest bounded = request;
  bounded.limit = static_cast<uint16_t>(std::min<uint64_t>(request.limit, kNextWordTableSize));
  return mergeContextPredictions(bounded, candidateCapacity(), &state_.tables.bestWords,
                                 state_.tables.nextWords, count, 1);
}

EngineResult ContextPredictions::mergeContextPredictions(const ContextPredictionRequest& request,
                                                         uint16_t capacity, BestNList* best,
                                                         NextWordPrediction* table, uint16_t* count,
                                                         int mode) {
  if (count == nullptr || table == nullptr || best == nullptr) return kResultMissingObject;
  ContextPredictionRequest words = request;
  const bool sentenceStart = wordIdIndex(services_.sentenceStartWordId) != 0;
  if (state_.sources.noContextWords != 0 && sentenceStart) {
    if (request.previousJoins != 0) {
      words.twoBack = services_.sentenceStartWordId;
    } else {
      // Also after a sentence end, whose earlier words say nothing of the new sentence.
      words.previous = services_.sentenceStartWordId;
      words.twoBack = 0;
    }
  }
  if (services_.oneContextWord != 0 && sentenceStart) words.twoBack = services_.sentenceStartWordId;
  state_.nextWordsWithheld = false;
  // Before a Korean eojeol's first key, only next words.
  nextWordsAfter_ =
      request.noInput != 0 && request.previousJoins == 0 && followsKoreanWord(words.previous)
          ? words.previous
          : 0;
  const uint32_t category = static_cast<uint32_t>(services_.ngram.appCategory);
  EngineResult result =
      NgramScoring(state_, services_.ngram)
          .applyNgramBoosts(category, words.twoBack, words.previous, request.limit, count,
                            request.filter, request.noInput, table, 0);
  if (result != kResultSuccess) return result;
  result = mergeCachePredictions(category, words, capacity, best, table, count, mode);
  if (result == kResultSuccess && *count < kFilledKoreanList && followsKoreanWord(words.previous)) {
    // Memory for a long eojeol's text is the only thing that can throw here.
    try {
      result = backOffKorean(category, words, capacity, best, table, count, mode);
    } catch (...) {
      result = kResultOutOfMemory;
    }
  }
  if (result != kResultSuccess) return result;
  *count = std::min(*count, kContextPredictionCap);
  return kResultSuccess;
}

bool ContextPredictions::followsKoreanWord(WordId previous) {
  const uint8_t slot = wordIdSlotByte(previous);
  return isKoreanDictionaryId(slot) ||
         (slot == kUserStoreId && isKoreanDictionaryId(services_.words.currentLanguageId()));
}

// A Korean eojeol the pair caches have never seen first is followed as its stem is, one whose
// stem they do not know either as the eojeol of its ending class (the last syllable's: its
// particle or ending), and one without a class as a sentence's start: an eojeol is a stem with
// its particle or ending, and what follows depends mostly on the stem (만나서 as 만나, 덕분에 as
// 덕분), then on the ending (늦어서 as the eojeol ending in 서), while an empty list after a word
// helps nobody. An eojeol with fewer pairs of its own than a list shows gets its class's after
// them. Before its first key, an eojeol of which the pair cache holds a pair for completions only
// takes no other road: the data knows what follows it and says that pair is no next word (only
// the movie reviews write it, or the text that does is unsure of the eojeol), and a road would
// bring such pairs back (a pair pruned from a long list is no follower to leave out) or a list
// no better; with no next word of its own it shows no list at all, not even the user's most
// used words.
EngineResult ContextPredictions::backOffKorean(uint32_t category,
                                               const ContextPredictionRequest& request,
                                               uint16_t capacity, BestNList* best,
                                               NextWordPrediction* table, uint16_t* count,
                                               int mode) {
  const bool ownPairs = *count != 0;
  if (nextWordsAfter_ != 0 && holdsCompletionOnlyPair(nextWordsAfter_)) {
    state_.nextWordsWithheld = !ownPairs;
    return kResultSuccess;
  }
  const KoreanBackoffWords& backoff = backoffWordsOf(request.previous);
  ContextPredictionRequest words = request;
  EngineResult result = kResultSuccess;
  // Follows the eojeol as word while the list holds fewer than `below`.
  const auto followAs = [&](WordId word, uint16_t below) {
    if (word == 0 || result != kResultSuccess || *count >= below) return;
    words.previous = word;
    result = mergeCachePredictions(category, words, capacity, best, table, count, mode);
  };
  for (size_t i = 0; i < backoff.stemCount && !ownPairs; ++i) followAs(backoff.stems[i], 1);
  followAs(backoff.ending, ownPairs ? kFilledKoreanList : 1);
  followAs(services_.sentenceStartWordId != 0 ? services_.sentenceStartWordId : backoff.start, 1);
  return result;
}

bool ContextPredictions::holdsCompletionOnlyPair(WordId eojeol) {
  DictionaryManager* manager = services_.ngram.dictionaries;
  ContextCache* pairs =
      manager != nullptr ? manager->findPairCache(wordIdSlotByte(eojeol)) : nullptr;
  return pairs != nullptr && pairs->holdsCompletionOnlyPair(eojeol);
}

const KoreanBackoffWords& ContextPredictions::backoffWordsOf(WordId eojeol) {
  KoreanBackoffWords& words = state_.koreanBackoff;
  const uint8_t language = services_.words.currentLanguageId();
  if (words.eojeol == eojeol && words.language == language) return words;
  // Marked as the eojeol's only once whole.
  words = KoreanBackoffWords{};
  for (WordId stem = stemOf(eojeol); stem != 0 && words.stemCount < KoreanBackoffWords::kMostStems;
       stem = stemOf(stem))
    words.stems[words.stemCount++] = stem;
  words.ending = endingClassOf(eojeol);
  words.start = koreanWord(kSentenceStartText);
  words.eojeol = eojeol;
  words.language = language;
  return words;
}

WordId ContextPredictions::koreanWord(const std::u16string& text) {
  DictionaryBase* dictionary = services_.words.currentLanguageDictionary();
  WordId word = 0;
  return dictionary != nullptr && isKoreanDictionaryId(services_.words.currentLanguageId()) &&
                 dictionary->findWord(text.c_str(), &word) == kResultSuccess
             ? word
             : 0;
}

WordId ContextPredictions::endingClassOf(WordId word) {
  const std::u16string whole = syllablesOf(word);
  if (whole.size() < kMinStemLength || !hangulIsSyllable(whole.back())) return 0;
  std::u16string ending(kEndingClassText);
  ending.push_back(whole.back());
  return koreanWord(ending);
}

std::u16string ContextPredictions::syllablesOf(WordId word) {
  char16_t text[kWordTextUnits] = {};
  char16_t composed[kWordTextUnits + 1] = {};
  uint8_t attribute = 0;
  if (word == 0 || services_.words.getWordText(word, text, &attribute) != kResultSuccess ||
      hangulComposeJamo(text, composed) != kResultSuccess)
    return {};
  return composed;
}

WordId ContextPredictions::stemOf(WordId word) {
  if (word == services_.sentenceStartWordId) return 0;
  const std::u16string whole = syllablesOf(word);
  for (size_t length = whole.size() - 1; length >= kMinStemLength && length < whole.size();
       --length) {
    WordId stem = 0;
    if (services_.words.lookupWordId(whole.c_str(), length, &stem) == kResultSuccess &&
        isKoreanDictionaryId(wordIdSlotByte(stem)))
      return stem;
  }
  return 0;
}

EngineResult ContextPredictions::mergeCacheWork(uint32_t category,
                                                const ContextPredictionRequest& request,
                                                uint16_t capacity, BestNList* best,
                                                NextWordPrediction* table, uint16_t* count,
                                                int mode) {
  const double weight = NgramScoring(state_, services_.ngram).categoryWeight(category);
  DictionaryManager* manager = services_.ngram.dictionaries;
  std::vector<NextWordPrediction> work;
  if (request.previous != 0 && manager != nullptr) {
    best->reset(1);
    best->limit = std::min(capacity, best->capacity);
    EngineResult result;
    if (request.noInput != 0 && request.previousJoins == 0) {
      result = manager->collectContextPredictionsForContext(
          request.previous, category, kPairKind, best, 1, nullptr, 0, nextWordsAfter_ != 0);
    } else {
      const ContextFilter none;
      const ContextFilter& filter = request.filter != nullptr ? *request.filter : none;
      result = manager->collectContextCandidates(request.previous, category, kPairKind,
                                                 filter.ranges, filter.userIds, filter.userIdCount,
                                                 filter.autoTextKeyIds, best);
    }
    double sum = 0.0;
    if (result == kResultSuccess) {
      work.reserve(best->count);
      for (uint16_t i = 0; i < best->count; ++i) {
        NextWordPrediction e{};
        e.wordId = best->entries[i].id;
        e.value = best->entries[i].orderKey;
        e.score = static_cast<double>(best->entries[i].score);
        sum += e.score;
        work.push_back(e);
      }
    }
    if (sum != 0.0) {
      for (NextWordPrediction& e : work) e.score = e.score * kCountScoreRate * weight;
    }
    // A word that the eojeol's own pairs hold for completions only is no next word after it,
    // whichever road (its stem, its ending class, the sentence start) brings it.
    ContextCache* pairs = nextWordsAfter_ != 0 && request.previous != nextWordsAfter_
                              ? manager->findPairCache(wordIdSlotByte(nextWordsAfter_))
                              : nullptr;
    if (pairs != nullptr) {
      std::erase_if(work, [&](const NextWordPrediction& e) {
        return pairs->isCompletionOnlyPair(nextWordsAfter_, e.wordId);
      });
    }
  }
  // Stable: equal scores keep the smaller WordId first.
  std::stable_sort(work.begin(), work.end(),
                   [](const NextWordPrediction& a, const NextWordPrediction& b) {
                     if (a.score != b.score) return a.score > b.score;
                     return a.wordId < b.wordId;
                   });
  std::vector<uint32_t>* autoTexts = request.autoTextIds;
  const bool listWasEmpty = autoTexts == nullptr || autoTexts->empty();
  std::vector<NextWordPrediction> kept;
  kept.reserve(work.size());
  for (const NextWordPrediction& e : work) {
    if (wordIdSlotByte(e.wordId) != kAutoTextSlot) {
      kept.push_back(e);
      continue;
    }
    if (autoTexts == nullptr) continue;
    if (listWasEmpty ||
        std::find(autoTexts->begin(), autoTexts->end(), e.wordId) == autoTexts->end())
      autoTexts->push_back(e.wordId);
  }

  if (*count == 0) {
    for (const NextWordPrediction& e : kept) {
      if (*count >= request.limit) break;
      appendPrediction(table, count, e);
    }
    return kResultSuccess;
  }
  double smallest = kSmallestStart;
  for (uint16_t p = 0; p < *count; ++p) {
    for (NextWordPrediction& e : kept) {
      if (e.wordId == 0 || e.wordId != table[p].wordId) continue;
      if (state_.sources.boostExistingPredictions != 0) table[p].score += kExistingBoost * e.score;
      e.wordId = 0;
      break;
    }
    smallest = std::min(smallest, table[p].score);
  }
  smallest *= kAppendedStep;
  for (const NextWordPrediction& e : kept) {
    if (e.wordId == 0) continue;
    if (*count >= request.limit) break;
    NextWordPrediction appended = e;
    if (mode == 1) {
      appended.score = smallest;
      smallest *= kAppendedStep;
    }
    appendPrediction(table, count, appended);
  }
  return kResultSuccess;
}

EngineResult ContextPredictions::mergeCachePredictions(uint32_t category,
                                                       const ContextPredictionRequest& request,
                                                       uint16_t capacity, BestNList* best,
                                                       NextWordPrediction* table, uint16_t* count,
                                                       int mode) {
  if (count == nullptr || table == nullptr || best == nullptr) return kResultMissingObject;
  // Memory for the work tables is the only thing that can throw here.
  try {
    return mergeCacheWork(category, request, capacity, best, table, count, mode);
  } catch (...) {
    return kResultOutOfMemory;
  }
}

EngineResult ContextPredictions::addCacheCandidates(const CacheCandidateRequest& request,
                                                    RankedSuggestion** candidates,
                                                    uint16_t capacity, uint16_t* count) {
  if (count == nullptr || candidates == nullptr) return kResultMissingObject;
  const uint16_t room = std::min(capacity, candidateCapacity());
  if (*count >= room) return kResultSuccess;

  std::vector<uint8_t> languages;
  try {
    if (request.languageId != 0) languages.push_back(request.languageId);
    languages.insert(languages.end(), services_.words.languageIds(),
                     services_.words.languageIds() + services_.words.languageCount());
  } catch (...) {
    return kResultOutOfMemory;
  }
  const bool alphabetic = services_.inputType == kInputTypeAlphabetic;
  const bool scaling = services_.scaleLanguages;

  bool anyUsed = false;
  bool haveReference = false;
  double reference = 0.0;
  // fromList: the id comes from the language list (not the given id or the user store).
  auto skipped = [&](uint8_t id, bool fromList) {
    if (id == request.languageId && *count != 0) return true;
    if (request.languageId == kAssociationDictionaryId || id == kAssociationDictionaryId)
      return true;
    if (alphabetic ? isChineseLanguage(id) : (fromList && !isCjkLanguage(id))) return true;
    // Japanese and Chinese share no words: after a word of one, the other's caches fill nothing,
    // nor does the user store, which holds the picks of every language, after its followers.
    if (isCjkLanguage(request.languageId) &&
        ((fromList &&
          (request.languageId == kJapaneseDictionaryId) != (id == kJapaneseDictionaryId)) ||
         (id == kUserStoreId && *count != 0))) {
      return true;
    }
    if (!services_.words.isEnabled(id) || id == request.skippedLanguage) return true;
    if (request.previousJoins != 0 && id != request.previousLanguage && id != kUserStoreId) {
      return services_.dictionarySets == nullptr ||
             services_.dictionarySets->checkSameLanguage(id, request.previousLanguage) !=
                 kResultSuccess;
    }
    return false;
  };

  auto useLanguage = [&](uint8_t id) -> EngineResult {
    CacheCollection collection;
    collection.excluded = request.excluded;
    collection.bestWords = request.noInput;
    collection.forceRanking = request.previousJoins;
    if (request.filter != nullptr) {
      collection.rangeLists = request.filter->rangeLists;
      collection.userIds = request.filter->userIds;
      collection.userIdCount = request.filter->userIdCount;
    }
    collection.dictionaryId = id;
    collection.userWordsOnly = request.userWordsOnly;
    if (request.useLimit != 0) {
      collection.capacity = request.limit;
      collection.exclusions = request.exclusions;
      collection.filter = request.filterFlag;
    } else {
      collection.capacity = candidateCapacity();
    }
    uint16_t n = 0;
    const EngineResult result = steps_.collectCacheCandidates(collection, &n);
    if (result != kResultSuccess) return result;
    const uint16_t firstAdded = *count;
    const NextWordPrediction* table = state_.tables.nextWords;
    for (uint16_t i = 0; i < n && *count < room; ++i) {
      if (candidatesHoldWord(candidates, *count, table[i].wordId)) continue;
      RankedSuggestion* candidate = candidates[*count];
      if (candidate == nullptr) return kResultMissingObject;
      candidate->word.wordId = table[i].wordId;
      candidate->word.flags = request.flags;
      candidate->word.score = table[i].score;
      candidate->word.textLength = static_cast<uint64_t>(static_cast<int64_t>(table[i].value));
      ++*count;
    }
    if (*count == firstAdded) return kResultSuccess;
    anyUsed = true;
    // A later language's first candidate ranks languageScoreFactor below the last candidate of
    // the languages before it. A first score of 0 gives no factor: the language stays unscaled
    // rather than making an infinite or undefined score.
    const double own = candidates[firstAdded]->word.score;
    if (scaling && haveReference && own != 0.0) {
      const double factor = state_.sources.languageScoreFactor * reference / own;
      if (std::isfinite(factor)) {
        for (uint16_t i = firstAdded; i < *count; ++i) candidates[i]->word.score *= factor;
      }
    }
    reference = candidates[*count - 1]->word.score;
    haveReference = true;
    return kResultSuccess;
  };

  for (size_t i = 0; i < languages.size() && request.userStoreOnly == 0; ++i) {
    const uint8_t id = languages[i];
    const bool fromList = !(i == 0 && request.languageId != 0);
    if (skipped(id, fromList)) continue;
    const EngineResult result = useLanguage(id);
    if (result != kResultSuccess) return result;
    if (*count >= room) return kResultSuccess;
  }
  if (!anyUsed && !skipped(kUserStoreId, false)) {
    const EngineResult result = useLanguage(kUserStoreId);
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}
