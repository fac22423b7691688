// Predictions from context for the CJK builders: next-word predictions after the nearest context
// word (or the sentence start) from the context caches, as probabilities, and conversions that
// follow the words before an empty reading, which the active converter makes.
#include "engine/candidates/ConversionContextPredictions.h"

#include <algorithm>
#include <string>
#include <vector>

#include "EngineStatus.h"
#include "engine/candidates/SuggestionSources.h"
#include "engine/cjk/CjkBridge.h"
#include "engine/core/CandidateBuilders.h"
#include "engine/core/CoreResults.h"
#include "engine/core/RankedSuggestion.h"
#include "engine/core/WordLookup.h"
#include "engine/dictionary/DictionaryManager.h"
#include "input/Token.h"
#include "input/TokenNode.h"

namespace {

// The context words the converter is handed at most.
constexpr uint64_t kContextWordTable = 255;
// The most predictions reported, whatever was collected.
constexpr uint16_t kReportedPredictions = 60;
constexpr uint16_t kPairKind = 2;

// Higher probability first; equal ones by smaller WordId. Stable.
void orderByProbability(NextWordPrediction* table, uint16_t count) {
  std::stable_sort(table, table + count,
                   [](const NextWordPrediction& a, const NextWordPrediction& b) {
                     if (a.secondScore != b.secondScore) return a.secondScore > b.secondScore;
                     return a.wordId < b.wordId;
                   });
}

// A follower gives way to a longer one that begins with its text when that holds at least this
// share of its chance (letStemsGiveWay). Next words of the everyday development sentences by whole
// words, top-1 / top-3 (tools/predict_eval --japanese-next; the first 480 words): 15.0 / 30.2 %
// without the rule, 15.4 / 30.6 % at 0.5; measured by morphemes 0.3 lost more than 0.5
// (docs/data-tuning.md).
constexpr double kStemShare = 0.5;

// The Japanese pairs count the converter's morphemes (ござい ます) and the whole words a user
// picks (ございます) alike. A follower whose text begins a longer follower's that holds at least
// kStemShare of its chance is taken for that word's stem, which no one picks alone (ござい of
// ございます, 撮っ of 撮って): the longer word takes its chance, and it goes.
void letStemsGiveWay(WordLookup& words, NextWordPrediction* table, uint16_t* count) {
  const uint16_t n = *count;
  std::vector<std::u16string> texts(n);
  for (uint16_t i = 0; i < n; ++i) {
    char16_t text[kWordTextUnits] = {};
    uint8_t attribute = 0;
    if (words.getWordText(table[i].wordId, text, &attribute) == kResultSuccess) texts[i] = text;
  }
  std::vector<bool> gone(n, false);
  for (uint16_t i = 0; i < n; ++i) {
    if (texts[i].empty()) continue;
    int best = -1;
    for (uint16_t j = 0; j < n; ++j) {
      if (gone[j] || texts[j].size() <= texts[i].size() || !texts[j].starts_with(texts[i]) ||
          table[j].secondScore < kStemShare * table[i].secondScore) {
        continue;
      }
      if (best < 0 || table[j].secondScore > table[best].secondScore) best = j;
    }
    if (best < 0) continue;
    table[best].secondScore = std::max(table[best].secondScore, table[i].secondScore);
    gone[i] = true;
  }
  uint16_t kept = 0;
  for (uint16_t i = 0; i < n; ++i) {
    if (!gone[i]) table[kept++] = table[i];
  }
  *count = kept;
}

}  // namespace

EngineResult ConversionContextPredictions::collectContextPredictions(
    const WordId* context, uint16_t count, uint8_t predict, uint16_t capacity, uint16_t* outCount,
    NextWordPrediction* table, const ContextFilter* typed, uint8_t typedLookup) {
  if (outCount == nullptr || table == nullptr) return kResultMissingObject;
  WordId slots[2] = {context != nullptr && count > 0 ? context[0] : 0,
                     context != nullptr && count > 1 ? context[1] : 0};
  const bool startKnown = wordIdIndex(services_.sentenceStartWordId) != 0;
  if (services_.atSentenceStart != 0) {
    if (startKnown) slots[0] = services_.sentenceStartWordId;
    ++count;
  }
  if (services_.oneContextWord != 0) {
    if (startKnown) slots[1] = services_.sentenceStartWordId;
    ++count;
  }
  *outCount = 0;
  if (count == 0) return kResultSuccess;

  uint16_t n = 0;
  DictionaryManager* manager = services_.words.dictionaryManager();
  if (slots[0] != 0 && manager != nullptr) {
    // The manager offers the pairs of the language it was last told of, which only the suggestion
    // pass of alphabetic input tells it: a conversion builder's context word is of the language in
    // use.
    manager->setCurrentLanguageId(services_.words.currentLanguageId());
    BestNList& best = state_.tables.bestWords;
    best.reset(1);
    const uint16_t wanted = services_.inputType == 1 ? state_.tables.capacity : capacity;
    best.limit = std::min(wanted, best.capacity);
    EngineResult collected = kResultNotFound;
    if (predict != 0 && typedLookup == 0) {
      collected = manager->collectContextPredictionsForContext(slots[0], 1, kPairKind, &best, 1,
                                                               nullptr, 0);
    } else {
      // Only the followers the typed text admits.
      const ContextFilter none;
      const ContextFilter& filter = typed != nullptr ? *typed : none;
      collected =
          manager->collectContextCandidates(slots[0], 1, kPairKind, filter.ranges, filter.userIds,
                                            filter.userIdCount, filter.autoTextKeyIds, &best);
    }
    const auto limit =
        static_cast<uint16_t>(std::max<int16_t>(state_.sources.cacheCandidateLimit, 0));
    for (uint16_t i = 0; collected == kResultSuccess && i < best.count && n < limit && n < capacity;
         ++i) {
      NextWordPrediction& p = table[n++];
      p = NextWordPrediction{};
      p.wordId = best.entries[i].id;
      p.value = best.entries[i].orderKey;
      p.secondScore = best.entries[i].score;
    }
  }
  if (isJapaneseInputType(services_.inputType)) letStemsGiveWay(services_.words, table, &n);
  double sum = 0;
  for (uint16_t i = 0; i < n; ++i) sum += table[i].secondScore;
  for (uint16_t i = 0; i < n; ++i) {
    if (sum != 0) table[i].secondScore /= sum;
    table[i].score = table[i].secondScore;
  }
  orderByProbability(table, n);
  *outCount = n;
  const EngineResult boosted =
      steps_.applyNgramBoosts(1, slots[0], slots[1], capacity, outCount, typed, predict, table, 0);
  if (boosted != kResultSuccess && boosted != kResultNotFound) return boosted;
  *outCount = std::min(*outCount, kReportedPredictions);
  return kResultSuccess;
}

EngineResult ConversionContextPredictions::fillContextPredictions(
    const WordId* context, uint16_t count, uint8_t predict, RankedSuggestion** candidates,
    uint16_t end, uint16_t* position, const ContextFilter* typed, uint8_t typedLookup) {
  if (position == nullptr) return kResultMissingObject;
  const uint16_t start = *position;
  uint16_t collected = start;
  const uint16_t room = static_cast<uint16_t>(std::min<uint64_t>(end, kNextWordTableSize));
  const EngineResult result = collectContextPredictions(
      context, count, predict, room, &collected, state_.tables.nextWords, typed, typedLookup);
  if (result != kResultSuccess) return result;
  const uint16_t stop = std::min(end, collected);
  for (uint16_t i = start; i < stop; ++i) {
    if (candidates == nullptr || candidates[i] == nullptr) {
      reportEngineStatus(kResultMissingObject, kStatusModulePredictionCore, __LINE__);
      return kResultMissingObject;
    }
    SuggestionWord& word = candidates[i]->word;
    const NextWordPrediction& p = state_.tables.nextWords[i];
    word.wordId = p.wordId;
    word.flags = kCandidateFromContext;
    word.textLength = static_cast<uint64_t>(static_cast<int64_t>(p.value));
    word.score = p.score;
  }
  *position = std::max(start, stop);
  return kResultSuccess;
}

EngineResult ConversionContextPredictions::predictFromContextWord(
    TokenNode* contextNode, InputRecord* input, WordCandidateList* primary,
    WordCandidateList* secondary, WordId nearest, uint8_t dictionaryId) {
  if (input == nullptr || input->selectedSegment == -1) return kResultNullText;
  if (services_.inputType == kInputTypeZhuyinSentence) return kResultNoHandler;
  const auto prefix = static_cast<int16_t>(input->compositionLength - input->keyCount);
  if (static_cast<int64_t>(input->compositionCursor) < prefix) return kResultNotInitialised;

  // However many context words the record names, the table the converter reads holds 255.
  const uint64_t n = std::min<uint64_t>(input->contextWordCount, kContextWordTable);
  uint32_t words[kContextWordTable] = {};
  uint32_t complete = 1;
  TokenNode* node = contextNode;
  for (uint64_t k = n; k-- > 0;) {
    if (node == nullptr) {
      complete = 0;
      break;
    }
    const Token* token = node->token();
    const char16_t* text = token != nullptr ? token->textData() : nullptr;
    if (text == nullptr) return kResultMissingObject;
    WordId word = 0;
    const EngineResult found =
        services_.words.lookupWordId(text, std::char_traits<char16_t>::length(text), &word);
    if (found != kResultSuccess && found != kResultNotFound && found != kResultAmbiguousWord) {
      return found;
    }
    if (word == 0) {
      uint8_t id = dictionaryId;
      const EngineResult preferred = services_.words.lookupWordIdInDictionary(text, &word, &id);
      if (preferred != kResultSuccess) return preferred;
    }
    words[k] = word;
    node = node->previous();
  }

  std::vector<uint64_t> keys;
  const auto selected = static_cast<uint64_t>(input->selectedSegment);
  for (const KeySequenceEntry& entry : state_.conversion.duplicateKeyTable) {
    if (entry.data != selected) continue;
    keys.assign(entry.keys, entry.keys + entry.keyCount);
    break;
  }
  keys.push_back(selected);
  if (services_.bridge == nullptr) return kResultMissingObject;
  return services_.bridge->buildPhraseCandidates(&keys, words, input, primary, secondary, nearest,
                                                 dictionaryId, complete);
}
