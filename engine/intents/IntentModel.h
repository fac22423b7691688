// IntentModel: everything the intents rules text "english_in.rules" defines, compiled into
// lookup structures and kept in the compiled file "english_in.qvr".
//
// Compiling (IntentRules.cpp) fills build-time maps (rule id map, category phrase map, attribute
// phrase records, rule build tree) and turns them into the lookup tables; the compiled file
// (IntentModelFile.cpp) holds the lookup tables and the sorted build tree, and loading it fills
// the tables and the loaded rule tree. A freshly compiled model therefore answers rule-tree and
// attribute-phrase questions only after it was saved and loaded again, as the engine always does.
//
// Every failure of a compile or a load leaves the model cleared and not loaded. The dictionary
// links survive clearing; the entity list is working state of the analysis and survives too.
//
// Not thread-safe: used only on the engine's command thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "EngineResult.h"
#include "WideString.h"
#include "intents/IntentTypes.h"
#include "intents/PhraseTables.h"
#include "intents/RuleTree.h"

class DictionaryBase;
class DictionaryManager;
class UserDictionary;

// The only format of the compiled file.
inline constexpr uint32_t kIntentFormatVersion = 6;
// Results of the model beyond the engine-wide ones.
inline constexpr EngineResult kResultIntentsDictionaryVersion = 121;
inline constexpr EngineResult kResultIntentsFileVersion = 122;
inline constexpr EngineResult kResultIntentsFormatVersion = 123;

// The plural of a lower-case word, in place: "y" after a consonant -> "ies"; "s", "x", "ch",
// "sh" -> "es"; anything else (a "y" after a vowel too) -> "s". Nothing for an empty word.
void pluralForm(std::u16string* word);

// True when the texts differ other than in letter case.
bool versionTextsDiffer(const char16_t* expected, const std::u16string& text);

struct IdRange {
  uint32_t first = 0;
  uint32_t count = 0;
  bool contains(uint32_t id) const { return first <= id && id - first < count; }
};

class IntentModel {
 public:
  IntentModel();
  ~IntentModel();
  IntentModel(const IntentModel&) = delete;
  IntentModel& operator=(const IntentModel&) = delete;

  void setDictionaries(DictionaryManager* manager);
  // Empties every table, map and tree and clears the versions and ranges; keeps the dictionary
  // links and the entity list.
  void reset();
  // reset, then the user dictionary's second word set is removed: its result, or 0 without a user
  // dictionary.
  EngineResult clear();

  EngineResult compileRules(const char* path, const char16_t* expectedDictionaryVersion,
                            const char16_t* expectedFileVersion);
  EngineResult save(const char* path) const;
  EngineResult load(const char* path, const char16_t* expectedDictionaryVersion,
                    const char16_t* expectedFileVersion);
  // The intent names of the compiled model: u32 count, then per intent its u32 id and name.
  EngineResult writeIntentNames(QvrWriter& out) const;
  EngineResult readIntentNames(QvrReader& in);

  bool isLoaded() const { return loaded_ != 0; }
  uint32_t formatVersion() const { return formatVersion_; }
  uint32_t dictionaryVersionNumber() const { return dictionaryVersion_; }
  uint32_t fileVersionNumber() const { return fileVersion_; }
  const std::u16string& dictionaryVersionText() const { return dictionaryVersionText_; }
  const std::u16string& fileVersionText() const { return fileVersionText_; }
  // The line numbers of rules whose distance differed from the range of a node they reuse: such
  // a rule keeps the node's first range. Filled by the last compile.
  const std::vector<uint32_t>& conflictingRuleLines() const { return conflictingRuleLines_; }

  // Rule tree (the loaded one). A null node stands for the root.
  const RuleNode* findRuleChild(const RuleNode* node, uint32_t key);
  const RuleNode* walkRuleTree(const RuleNode* node, std::span<const uint32_t> wordIds,
                               size_t first, size_t last);
  const RuleBuildTree& ruleBuildTree() const { return ruleBuildTree_; }
  const RuleNode* ruleTreeRoot() { return ruleTree_.root(); }
  // The build-time maps of the last compile (empty after a load), resolved to model word ids.
  const RuleIdMap& ruleIdMap() const { return ruleIdMap_; }
  const CategoryPhraseMap& categoryPhraseMap() const { return categoryPhraseMap_; }

  // Lookups: an id without an entry leaves the out value as it was (getTypeCode writes 0).
  void getCategoryEntry(uint32_t category, CategoryEntry* out) const;
  void getIntentName(uint32_t intent, WideString* out) const;
  bool getTypeCode(uint16_t ruleId, uint8_t* out) const;
  void findAttributePhrase(const char16_t* text, uint8_t* attributeId) const;
  EngineResult getCategoryAttributeIds(uint32_t category, std::vector<uint8_t>* out) const;
  EngineResult lookupWord(const WideString& word, uint32_t* id) const;
  const std::vector<uint16_t>* matchSequence(std::span<const uint32_t> wordIds, size_t first,
                                             size_t last) const;
  const std::vector<int32_t>* categoryIntents(uint32_t category) const;
  std::map<uint32_t, CategoryEntry> copyTrendingCategories() const { return trending_; }
  bool isTimePhraseRule(uint32_t id) const { return timePhraseRange_.contains(id); }
  bool isTypeRule(uint32_t id) const { return typeRange_.contains(id); }

  // Category scores and entities: the working state of the analysis.
  bool addNgram(std::span<const uint32_t> wordIds) { return categoryPhrases_.addScores(wordIds); }
  uint32_t topNgramId() const { return categoryPhrases_.bestCategory(); }
  EngineResult collectNgramRanking(std::vector<std::pair<uint32_t, uint32_t>>* out) const {
    return categoryPhrases_.collectAtThreshold(out);
  }
  bool collectNgramRankingAlt(std::vector<std::pair<uint32_t, uint32_t>>* out) const {
    return categoryPhrases_.bestOfLargestGroup(out);
  }
  uint32_t ngramCount(uint32_t category) const { return categoryPhrases_.score(category); }
  void clearNgramTable() { categoryPhrases_.resetScores(); }
  EngineResult setAttributeValue(uint8_t value, const std::u16string& text);
  void clearEntities() { entities_.clear(); }
  std::vector<IntentEntity> copyEntities() const { return entities_; }

  // Compile steps, used by the section readers.
  EngineResult tokenizePhrase(const char16_t* text, WordIdSequence* ids, WordIdSequence* plurals,
                              bool registerWords);
  EngineResult addPhraseIds(const char16_t* text, uint16_t ruleId, bool plural);
  void addPhraseId(const WordIdSequence& ids, uint16_t ruleId);
  EngineResult addCategoryPhrase(const char16_t* text, uint32_t category, uint8_t weight);
  void addCategoryWeight(const WordIdSequence& ids, uint32_t category, uint8_t weight);
  EngineResult parseRuleLine(const char16_t* line, std::vector<RuleItem>* items, uint32_t category,
                             uint32_t intent) const;
  // The node at the end of the path, or null for no items. conflict (optional) is set when an
  // item's range differs from that of the node it reuses.
  RuleBuildNode* addRulePath(RuleBuildTree* tree, const std::vector<RuleItem>& items,
                             uint32_t category, uint32_t intent, bool* conflict = nullptr);
  EngineResult resolvePhraseWords();
  EngineResult resolveCategoryPhraseWords();
  EngineResult buildAttributeIndex() { return attributePhrases_.build(); }

 private:
  friend class IntentRulesReader;
  friend class IntentModelFile;

  // Replaces every registration number in the keys by its model word id: 1, or 0 and the map
  // unchanged when a number is unknown.
  template <typename Map>
  EngineResult resolveKeys(Map* map) const;
  bool hasDictionaries() const {
    return referenceDictionary_ != nullptr && userDictionary_ != nullptr;
  }

  std::map<uint32_t, std::vector<int32_t>> categoryIntents_;
  std::vector<IntentEntity> entities_;
  CategoryPhraseTable categoryPhrases_;
  CategoryPhraseMap categoryPhraseMap_;
  AttributePhraseIndex attributePhrases_;
  uint8_t loaded_ = 0;
  uint32_t formatVersion_ = 0;
  std::u16string dictionaryVersionText_;
  std::u16string fileVersionText_;
  uint32_t dictionaryVersion_ = 0;
  uint32_t fileVersion_ = 0;
  std::map<uint32_t, CategoryEntry> categories_;
  std::map<uint32_t, CategoryEntry> trending_;
  std::vector<int32_t> trendingOrder_;
  std::map<uint32_t, std::vector<uint8_t>> categoryAttributeIds_;
  std::vector<AttributeRange> attributeRanges_;
  std::map<uint32_t, std::u16string> intentNames_;
  std::map<std::u16string, uint32_t> typeIdsByName_;
  std::map<uint16_t, TypeEntry> typesById_;
  IdRange atypeRange_;
  IdRange typeRange_;
  IdRange timePhraseRange_;
  RuleIdMap ruleIdMap_;
  ModelWordIndex wordIndex_;
  RuleIdTable ruleIds_;
  DictionaryBase* referenceDictionary_ = nullptr;
  UserDictionary* userDictionary_ = nullptr;
  DictionaryManager* manager_ = nullptr;
  RuleBuildTree ruleBuildTree_;
  RuleTree ruleTree_;
  std::vector<uint32_t> conflictingRuleLines_;
};
