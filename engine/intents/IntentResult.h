// The records of the intent analysis: what a recognised phrase yields (IntentResult with its
// candidates and entities), the analysed word of the token window (IntentToken with its rule
// hits) and a recent attribute phrase.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "intents/IntentTypes.h"

struct RuleNode;

struct IntentCandidate {
  uint32_t intent = 0;
  uint32_t category = 0;
  // 0 in stored results; the category's score while output is chosen.
  uint32_t score = 0;
  uint8_t typeCode = 0;
};

struct IntentResult {
  uint32_t intent = 0;
  uint32_t category = 0;
  std::u16string phraseText;
  std::u16string intentName;
  std::u16string categoryName;
  std::vector<IntentEntity> entities;
  uint32_t categoryCode = 0;
  std::u16string timePhraseText;
  uint32_t timeValue = 0;
  std::vector<uint32_t> timePhraseWordIds;
  // The key of the engine's phrase counts.
  std::vector<uint32_t> phraseWordIds;
  std::vector<std::u16string> phraseWords;
  // 0 to 100; the n-gram score for results chosen by n-gram or added as trending categories.
  uint32_t recentPercentage = 0;
  uint32_t accumulatedPercentage = 0;
  double sentiment = 0.5;
  uint8_t typeCode = 0;
  std::vector<IntentCandidate> candidates;
  uint8_t isNew = 0;
};

// The caller's list of output results (EngineCore::getIntents).
struct IntentResultList {
  std::vector<IntentResult> results;
};

struct RuleHit {
  const RuleNode* node = nullptr;
  uint8_t typeCode = 0;
  std::vector<uint32_t> wordIds;
  std::vector<std::u16string> texts;
};

// One analysed word of the token window.
struct IntentToken {
  IntentToken() = default;
  IntentToken(uint32_t id, std::u16string word)
      : wordId(id), intentsWordId(id), text(std::move(word)) {}

  uint32_t wordId = 0;
  uint32_t intentsWordId = 0;
  std::vector<RuleHit> hits;
  // The model's list; null when no sequence ending here matched.
  const std::vector<uint16_t>* ruleIds = nullptr;
  std::vector<RuleHit> linkedHits;
  uint8_t sequenceLength = 0;
  // The earlier words of the matched sequence, oldest first.
  std::vector<uint32_t> phraseWordIds;
  std::vector<std::u16string> phraseWords;
  double sentiment = 0.5;
  int32_t linkCount = 0;
  std::vector<int32_t> linkDistances;
  uint8_t timePhrase = 0;
  uint8_t matched = 0;
  int32_t timePhraseOffset = -1;
  std::vector<uint32_t> timePhraseWordIds;
  uint32_t timeValue = 0;
  std::u16string text;
};

struct RecentAttributePhrase {
  uint8_t attributeId = 0;
  std::u16string text;  // at most kAttributePhraseUnits units
};

inline constexpr size_t kAttributePhraseUnits = 1023;

// One exported trending category; the caller owns the array and every name.
struct TrendingCategoryItem {
  uint32_t categoryId;
  uint32_t categoryCode;
  char16_t* name;
  uint32_t nameLength;
};

struct TrendingCategoryHolder {
  TrendingCategoryItem* items = nullptr;
  int32_t count = 0;
};

// Frees what IntentEngine::getTrendingCategories allocated; the holder is emptied.
inline void releaseTrendingCategories(TrendingCategoryHolder* holder) {
  if (holder == nullptr || holder->items == nullptr) return;
  for (int32_t i = 0; i < holder->count; ++i) delete[] holder->items[i].name;
  delete[] holder->items;
  holder->items = nullptr;
  holder->count = 0;
}
