// Helpers for tests of the prediction core's candidate arrays: a core with its tables, candidates
// set by text and score, a token node holding a text, and builder services scripted per test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/PredictionCore.h"
#include "input/Token.h"
#include "input/TokenNode.h"

namespace coretest {

inline std::unique_ptr<PredictionCore> coreWithTables() {
  std::unique_ptr<PredictionCore> core(PredictionCore::create());
  EXPECT_EQ(core->createCandidateTables(), kResultSuccess);
  return core;
}

inline void setCandidate(RankedSuggestion* candidate, const std::u16string& text, double score,
                         WordId word = 0, uint8_t attribute = 0) {
  candidate->reset();
  candidate->word.text.assign(text.c_str(), text.size());
  candidate->word.textLength = text.size();
  candidate->word.score = score;
  candidate->word.wordId = word;
  candidate->word.attribute = attribute;
}

inline std::vector<std::u16string> texts(RankedSuggestion* const* array, uint64_t count) {
  std::vector<std::u16string> out;
  for (uint64_t i = 0; i < count; ++i)
    out.emplace_back(array[i]->word.text.data() != nullptr ? array[i]->word.text.data() : u"");
  return out;
}

// A token node that owns a token of the kind with the text.
inline std::unique_ptr<TokenNode> nodeOf(const std::u16string& text, uint8_t kind = kTokenWord,
                                         WordId word = 0) {
  auto* token = new Token();
  token->assign(kind, text.c_str(), text.size());
  token->setWordId(word);
  return std::make_unique<TokenNode>(token);
}

// Builder services whose answers each test sets: texts by WordId, cache words, next words.
class ScriptedBuilderServices : public CandidateBuilders {
 public:
  struct Text {
    WordId word;
    std::u16string text;
    uint8_t attribute;
  };
  std::vector<Text> wordTexts;
  std::vector<CacheCandidate> cacheWords;
  std::vector<CacheCandidate> nextWords;
  int followingSearches = 0;

  EngineResult fillCandidateText(PredictionCore&, SuggestionWord* word) override {
    for (const Text& each : wordTexts) {
      if (each.word != word->wordId) continue;
      word->text.assign(each.text.c_str(), each.text.size());
      word->textLength = each.text.size();
      word->attribute = each.attribute;
      return kResultSuccess;
    }
    return kResultNotFound;
  }
  EngineResult collectCacheCandidates(PredictionCore&, const CacheCollectionArgs&, uint8_t,
                                      uint32_t, CacheCandidate* table, uint64_t capacity,
                                      uint64_t* count) override {
    return copy(cacheWords, table, capacity, count);
  }
  EngineResult collectNextWordsIntoCacheTable(PredictionCore&, WordId, WordId,
                                              CacheCandidate* table, uint64_t capacity,
                                              uint64_t* count) override {
    return copy(nextWords, table, capacity, count);
  }
  EngineResult searchFollowingWord(PredictionCore&, const SuggestionPassRequest&,
                                   RankedSuggestion*) override {
    ++followingSearches;
    return kResultNotFound;
  }

  // The next-word collection: copies what fits of predictions but claims them all, as a
  // collection that overstates its count would.
  std::vector<NextWordPrediction> predictions;
  uint8_t lastUnordered = 0;
  EngineResult collectNextWords(PredictionCore&, const NextWordQuery& query, uint8_t unordered,
                                BestNList*, NextWordPrediction* entries, uint16_t* count) override {
    lastUnordered = unordered;
    for (size_t i = 0; i < predictions.size() && i < query.capacity; ++i)
      entries[i] = predictions[i];
    *count = static_cast<uint16_t>(predictions.size());
    return kResultSuccess;
  }
  uint32_t ngramClass = 0;
  EngineResult classifyByNgram(PredictionCore&, const NextWordPrediction*, uint64_t,
                               WordFrequencyRecord* record) override {
    record->wordClass = ngramClass;
    return kResultSuccess;
  }
  double phraseScore = 0.0;
  EngineResult phraseScoreOfText(PredictionCore&, const char16_t*, uint8_t,
                                 double* score) override {
    *score = phraseScore;
    return kResultSuccess;
  }

  // Completions in a secondary dictionary: the WordIds the two fills put into the working
  // candidates, the languages collected and completed in, and the context words handed on. The
  // word before a node is the nearest word token before it, with the WordId its token holds.
  std::vector<WordId> contextWords;
  std::vector<WordId> completionWords;
  std::vector<uint8_t> collectedLanguages;
  std::vector<uint8_t> completionLanguages;
  std::vector<std::pair<WordId, WordId>> contextPairs;
  EngineResult findWordBefore(PredictionCore&, TokenNode* node, WordId* word,
                              TokenNode** found) override {
    *word = 0;
    *found = nullptr;
    for (TokenNode* at = node != nullptr ? node->previous() : nullptr; at != nullptr;
         at = at->previous()) {
      if (at->token() == nullptr || at->kind() == kTokenSpace) continue;
      *word = at->token()->wordId();
      *found = at;
      break;
    }
    return kResultSuccess;
  }
  EngineResult collectLanguageCompletions(PredictionCore&,
                                          const SecondaryCompletion& completion) override {
    collectedLanguages.push_back(completion.languageId);
    return kResultSuccess;
  }
  EngineResult addContextPredictions(PredictionCore& core, WordId previous, WordId beforePrevious,
                                     uint16_t wanted, uint16_t* filled) override {
    contextPairs.emplace_back(previous, beforePrevious);
    return fill(core, contextWords, wanted, filled);
  }
  EngineResult addDictionaryCompletions(PredictionCore& core, uint8_t language, uint16_t wanted,
                                        uint16_t* filled) override {
    completionLanguages.push_back(language);
    return fill(core, completionWords, wanted, filled);
  }

 private:
  static EngineResult fill(PredictionCore& core, const std::vector<WordId>& words, uint16_t wanted,
                           uint16_t* filled) {
    for (WordId word : words) {
      if (*filled >= wanted) break;
      core.workingCandidates()[(*filled)++]->word.wordId = word;
    }
    return kResultSuccess;
  }
  static EngineResult copy(const std::vector<CacheCandidate>& from, CacheCandidate* table,
                           uint64_t capacity, uint64_t* count) {
    *count = 0;
    for (const CacheCandidate& each : from) {
      if (*count == capacity) break;
      table[(*count)++] = each;
    }
    return *count != 0 ? kResultSuccess : kResultNotFound;
  }
};

}  // namespace coretest
