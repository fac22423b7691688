// IntentEngine: turns the English text the user commits or types into intents, categories and
// entities, counts what it found and offers the text's sentiment value.
//
// It works with the English (India) data: the compiled model "english_in.qvr", the sentiment
// data "english_in.asd" and the reference dictionary (id byte 96), whose WordIds are the model's
// vocabulary. The engine core owns one engine; the prediction core feeds it every committed or
// typed text (analyseCommittedText, analyseTypedText, scoreSentiment) and the engine core reads
// its results (getIntents, getTrendingCategories).
//
// The analysis keeps a window of at most kTokenWindow analysed words. After every word the
// current results are rebuilt from the whole window; the results of words that leave the window,
// and of a text that does not continue, move to the history, which keeps the last
// kHistoryLimit results. Counts: a result's phrase is counted once; its candidates' categories
// and intents raise the recent counts, which a reset adds to the accumulated counts.
//
// Nothing is written to a file; everything lives for the engine's lifetime. Not thread-safe: used
// only on the engine's command thread under the engine lock.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "EngineResult.h"
#include "intents/IntentModel.h"
#include "intents/IntentResult.h"
#include "intents/SentimentClassifier.h"

class DictionaryBase;
class DictionaryManager;
class DictionarySetManager;
class Token;
class TokenNode;
class UserDictionary;

inline constexpr size_t kTokenWindow = 13;
inline constexpr size_t kHistoryLimit = 100;
inline constexpr char kIntentsRulesFile[] = "english_in.rules";
inline constexpr char kIntentsModelFile[] = "english_in.qvr";

class IntentEngine {
 public:
  IntentEngine();
  ~IntentEngine();
  IntentEngine(const IntentEngine&) = delete;
  IntentEngine& operator=(const IntentEngine&) = delete;

  // Hierarchy of category ids: three 8-bit levels in bits 16-23, 8-15 and 0-7.
  static int32_t levelOf(uint32_t id);
  static uint32_t parentOf(uint32_t id);
  static uint32_t levelBits(uint32_t id, int32_t level);
  // Half away from zero.
  static int32_t roundPercent(double value);

  // Set-up and loading (the engine core).
  void setDataSources(DictionaryManager* manager, const char* folder,
                      DictionarySetManager* dictionarySet);
  // Mode 1 compiles "english_in.rules" into "english_in.qvr" first; any other mode loads the
  // compiled model. A null folder is the one given by setDataSources.
  EngineResult load(const char* folder, uint32_t mode, const char16_t* dictionaryVersion,
                    const char16_t* fileVersion);
  // 18 without a reference dictionary; else the classifier's load.
  EngineResult loadSentiment(const char* folder, uint32_t mode);
  EngineResult resetIntents();
  EngineResult setIntentsValue(uint32_t value);
  uint32_t intentsValue() const { return intentsValue_; }
  // Empties the model (the engine's own lists stay).
  EngineResult clear() { return model_.clear(); }
  bool isLoaded() const { return model_.isLoaded(); }
  IntentModel& model() { return model_; }
  const SentimentClassifier& classifier() const { return classifier_; }

  // Output (IntentOutput.cpp): appends at most maximum stored results to out (trending
  // categories may be added beyond it).
  void getIntents(std::vector<IntentResult>* out, uint32_t maximum, bool withTexts, bool needIntent,
                  bool needCategory, bool addTrending);
  bool getTrendingCategories(TrendingCategoryHolder* holder) const;

  // The three learning paths of the prediction core. The tokens are the committed words in
  // reading order; the dictionary is that of the current language, or null.
  // node: the committed text, most recent node first (separators included), walked backwards.
  EngineResult matchAttributePhrase(const TokenNode* node, uint32_t mode, uint8_t flag);
  EngineResult analyseCommittedText(const std::vector<const Token*>& tokens,
                                    DictionaryBase* currentDictionary);
  EngineResult analyseTypedText(const std::vector<const Token*>& tokens,
                                DictionaryBase* currentDictionary, uint8_t builderFlag,
                                uint8_t lastWordFlag);
  EngineResult scoreSentiment(const std::vector<const Token*>& tokens, double* out,
                              DictionaryBase* currentDictionary);
  // Empties the recent attribute phrases (before the phrases of a new committed text).
  void clearRecentPhrases() { recentPhrases_.clear(); }

  // Results (IntentResults.cpp).
  void fillResultTexts(IntentResult* result, bool withTexts) const;
  static bool isDuplicateResult(const IntentResult& result, const std::vector<IntentResult>& list);
  static bool hasSameCategory(const IntentResult& result, const std::vector<IntentResult>& list);

  // Counts.
  void learnResult(const IntentResult& result, uint32_t amount);
  void unlearnResult(const IntentResult& result, uint32_t amount);
  EngineResult rememberAttributePhrase(const char16_t* text);

  // State, for the engine core's queries and for tests.
  const std::deque<IntentResult>& history() const { return history_; }
  const std::vector<IntentResult>& currentResults() const { return current_; }
  const std::vector<IntentToken>& window() const { return window_; }
  const std::vector<RecentAttributePhrase>& recentPhrases() const { return recentPhrases_; }
  bool recentPhrasesReordered() const { return reordered_ != 0; }
  uint32_t recentCategoryCount(uint32_t category) const;
  uint32_t recentCategoryTotal() const { return recentCategoryTotal_; }
  uint32_t accumulatedCategoryCount(uint32_t category) const;
  uint32_t categoryScore(uint32_t category) const;

 private:
  friend struct IntentEngineTestPeer;

  // Analysis (IntentAnalysis.cpp).
  bool canAnalyse() const;
  void addToken(IntentToken token, bool windowFlag);
  void matchLastToken();
  void linkToContext(size_t index);
  void attachTimePhrase(size_t index);
  void releaseToken(size_t index);
  void updateTokenSentiment(IntentToken* token);
  void rebuildResults();
  void emitResults(std::vector<IntentResult>* list, const IntentToken& token, bool learn);
  void appendToHistory(IntentResult result);
  void commitTokens();
  bool classifyContinuation(const std::vector<IntentToken>& tokens, bool* isNew) const;
  bool tailMatches(const std::vector<IntentToken>& tokens, size_t windowIndex, size_t count) const;
  void learnNgrams(const std::vector<IntentToken>& tokens);
  uint32_t lookupIntentsWord(const std::u16string& text) const;
  void resolveIntentsWordId(IntentToken* token) const;
  uint32_t findWordInDictionaries(const std::u16string& text, bool withUser) const;
  void mergeRecentCounts();
  void addAnalysedWord(IntentToken token);

  // Output (IntentOutput.cpp).
  struct Selection;
  void collectResult(IntentResult* result, Selection* selection);
  bool pickByNgram(IntentResult* result, const std::vector<IntentCandidate>& working,
                   Selection* selection);
  void addTrendingCategories(std::vector<IntentResult>* out, bool withTexts) const;
  uint32_t ngramScore(uint32_t category) const;
  bool applyRecentAttributes(const IntentResult& result);

  uint32_t intentsValue_ = 0;
  uint32_t recentPhraseCountSeen_ = 0;
  uint8_t reordered_ = 0;
  IntentModel model_;
  DictionaryManager* manager_ = nullptr;
  DictionarySetManager* dictionarySet_ = nullptr;
  UserDictionary* userDictionary_ = nullptr;
  DictionaryBase* currentDictionary_ = nullptr;
  std::string folder_;
  // Bounded: the oldest results leave once kHistoryLimit are kept.
  std::deque<IntentResult> history_;
  std::vector<IntentResult> current_;
  std::vector<IntentToken> window_;
  std::vector<RecentAttributePhrase> recentPhrases_;
  std::map<uint32_t, uint32_t> accumulatedCategories_;
  uint32_t accumulatedCategoryTotal_ = 0;
  std::map<uint8_t, uint32_t> accumulatedIntents_;
  uint32_t accumulatedIntentTotal_ = 0;
  std::map<uint32_t, uint32_t> recentCategories_;
  uint32_t recentCategoryTotal_ = 0;
  std::map<uint8_t, uint32_t> recentIntents_;
  uint32_t recentIntentTotal_ = 0;
  std::map<std::vector<uint32_t>, uint32_t> phraseCounts_;
  SentimentClassifier classifier_;
};
