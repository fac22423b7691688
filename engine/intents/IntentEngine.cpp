// IntentEngine: lifecycle, loading, counts and attribute phrases. The word analysis is in
// IntentAnalysis.cpp, the result texts in IntentResults.cpp, the output in IntentOutput.cpp.
#include "intents/IntentEngine.h"

#include <algorithm>
#include <string>

#include "WideString.h"
#include "dictionary/DictionaryBase.h"
#include "dictionary/DictionaryManager.h"
#include "input/TokenNode.h"
#include "install/DictionarySetManager.h"

namespace {

constexpr size_t kPathCapacity = 4096;
// A category id holds three levels of one byte each, the broadest in the highest byte; the index
// into this table is the level.
constexpr uint32_t kLevelMasks[3] = {0xFF0000, 0xFF00, 0xFF};
constexpr size_t kAttributeBufferUnits = 4095;

EngineResult joinPath(const std::string& folder, const char* name, std::string* path) {
  *path = folder + "/" + name;
  // The strict comparison leaves room for a terminating zero, so the longest accepted path has
  // 4095 characters. The path is filled in even when it is rejected.
  return path->size() < kPathCapacity ? kResultSuccess : kResultPathTooLong;
}

// A zero amount for an unknown key creates no entry, which keeps the map free of keys that were
// never counted.
template <typename Map, typename Key>
void addCount(Map* map, Key key, uint32_t amount, uint32_t* total) {
  auto found = map->find(key);
  if (found != map->end()) {
    found->second += amount;
  } else if (amount != 0) {
    map->emplace(key, amount);
  }
  *total += amount;
}

// Removes at most what is there: a count of 3 less an amount of 5 becomes 0 and the total drops by
// 3. The entry itself remains, and unknown keys change nothing.
template <typename Map, typename Key>
void removeCount(Map* map, Key key, uint32_t amount, uint32_t* total) {
  auto found = map->find(key);
  if (found == map->end()) return;
  const uint32_t lost = found->second > amount ? amount : found->second;
  found->second -= lost;
  *total -= lost < *total ? lost : *total;
}

// Every space-separated word reversed in place, then the whole text: nodes read most recent
// first ("york", " ", "new") come out in reading order ("new york").
void reverseWordOrder(std::u16string* text) {
  // "york new" first becomes "kroy wen" and then "new york". The loop also runs with start equal
  // to the size, where it reverses an empty range, so empty text and a trailing space need no
  // special case.
  size_t start = 0;
  while (start <= text->size()) {
    size_t end = text->find(u' ', start);
    if (end == std::u16string::npos) end = text->size();
    std::reverse(text->begin() + static_cast<std::ptrdiff_t>(start),
                 text->begin() + static_cast<std::ptrdiff_t>(end));
    start = end + 1;
  }
  std::reverse(text->begin(), text->end());
}

}  // namespace

IntentEngine::IntentEngine() = default;
IntentEngine::~IntentEngine() = default;

// Searches from the finest level up: 0x010203 is level 2, 0x010200 level 1 and 0x010000 level 0.
// An id without any of these bits gives -1.
int32_t IntentEngine::levelOf(uint32_t id) {
  for (int32_t level = 2; level >= 0; --level) {
    if ((id & kLevelMasks[level]) != 0) return level;
  }
  return -1;
}

// Clears the finest level in use, so 0x010203 leads to 0x010200 and then to 0x010000. A top-level
// id is its own parent, so a walk upwards has to stop when the id no longer changes.
uint32_t IntentEngine::parentOf(uint32_t id) {
  const int32_t level = levelOf(id);
  if (level < 0) return 0;
  if (level == 0) return id;
  return id & ~kLevelMasks[level];
}

// The bits stay in their place and are not shifted down: level 1 of 0x010203 is 0x000200.
uint32_t IntentEngine::levelBits(uint32_t id, int32_t level) {
  return level >= 0 && level <= 2 ? id & kLevelMasks[level] : 0;
}

int32_t IntentEngine::roundPercent(double value) {
  // The cast truncates towards zero, so the half added on the side of the sign rounds ties
  // outwards: 2.5 gives 3 and -2.5 gives -3.
  return static_cast<int32_t>(value < 0 ? value - 0.5 : value + 0.5);
}

// The pointers are kept and used by later calls, so both objects must stay alive as long as the
// engine works with them. A null manager leaves the user dictionary of an earlier call in place.
void IntentEngine::setDataSources(DictionaryManager* manager, const char* folder,
                                  DictionarySetManager* dictionarySet) {
  manager_ = manager;
  if (manager != nullptr) userDictionary_ = manager->userDictionary();
  folder_ = folder != nullptr ? folder : "";
  dictionarySet_ = dictionarySet;
}

// Forgets the running analysis before touching the model. Mode 1 compiles the rules, saves the
// result and loads it back from the saved file; any other mode loads the compiled file directly. A
// non-null folder overrides the one from setDataSources.
EngineResult IntentEngine::load(const char* folder, uint32_t mode,
                                const char16_t* dictionaryVersion, const char16_t* fileVersion) {
  resetIntents();
  const std::string base = folder != nullptr ? folder : folder_;
  model_.setDictionaries(manager_);
  auto recordFileVersion = [&] {
    DictionaryInfo* record = nullptr;
    if (dictionarySet_ != nullptr &&
        dictionarySet_->findDictionaryById(kReferenceDictionaryId, &record, 0, 0) ==
            kResultSuccess &&
        record != nullptr)
      record->extraValue1 = static_cast<int32_t>(model_.fileVersionNumber());
  };
  std::string compiled;
  EngineResult result = joinPath(base, kIntentsModelFile, &compiled);
  if (result != kResultSuccess) return result;
  if (mode == 1) {
    std::string rules;
    result = joinPath(base, kIntentsRulesFile, &rules);
    if (result != kResultSuccess) return result;
    result = model_.compileRules(rules.c_str(), dictionaryVersion, fileVersion);
    // Done before the result is checked, so the dictionary record receives the model's version
    // number even when compiling failed; the plain load below does the same.
    recordFileVersion();
    if (result == kResultSuccess) result = model_.save(compiled.c_str());
    if (result == kResultSuccess)
      result = model_.load(compiled.c_str(), dictionaryVersion, fileVersion);
    return result;
  }
  result = model_.load(compiled.c_str(), dictionaryVersion, fileVersion);
  recordFileVersion();
  return result;
}

EngineResult IntentEngine::loadSentiment(const char* folder, uint32_t mode) {
  DictionaryBase* reference =
      manager_ != nullptr ? manager_->findDictionary(kReferenceDictionaryId) : nullptr;
  classifier_.setDictionary(reference);
  const std::string base = folder != nullptr ? folder : folder_;
  return classifier_.load(base.c_str(), mode, nullptr, nullptr);
}

// The order matters: committing still writes to the history and the counts, so it precedes their
// clearing, and the recent counts are merged before the phrases are forgotten. The accumulated
// counts survive, and a phrase seen again afterwards counts as new.
EngineResult IntentEngine::resetIntents() {
  commitTokens();
  history_.clear();
  current_.clear();
  mergeRecentCounts();
  phraseCounts_.clear();
  model_.clearNgramTable();
  recentPhrases_.clear();
  return kResultSuccess;
}

void IntentEngine::mergeRecentCounts() {
  for (const auto& [category, count] : recentCategories_)
    addCount(&accumulatedCategories_, category, count, &accumulatedCategoryTotal_);
  for (const auto& [intent, count] : recentIntents_)
    addCount(&accumulatedIntents_, intent, count, &accumulatedIntentTotal_);
  recentCategories_.clear();
  recentIntents_.clear();
  recentCategoryTotal_ = 0;
  recentIntentTotal_ = 0;
}

EngineResult IntentEngine::setIntentsValue(uint32_t value) {
  intentsValue_ = value;
  return kResultSuccess;
}

uint32_t IntentEngine::recentCategoryCount(uint32_t category) const {
  const auto found = recentCategories_.find(category);
  return found != recentCategories_.end() ? found->second : 0;
}

uint32_t IntentEngine::accumulatedCategoryCount(uint32_t category) const {
  const auto found = accumulatedCategories_.find(category);
  return found != accumulatedCategories_.end() ? found->second : 0;
}

// Categories and intents are counted only when a phrase goes from absent or 0 to 1; repeats raise
// the phrase count alone. The amount applies to categories and intents, while the phrase itself
// moves by one.
void IntentEngine::learnResult(const IntentResult& result, uint32_t amount) {
  bool isNew = false;
  auto found = phraseCounts_.find(result.phraseWordIds);
  if (found != phraseCounts_.end()) {
    isNew = found->second == 0;
    ++found->second;
  } else {
    phraseCounts_.emplace(result.phraseWordIds, 1);
    isNew = true;
  }
  if (!isNew) return;
  for (const IntentCandidate& candidate : result.candidates) {
    if (candidate.category != 0)
      addCount(&recentCategories_, candidate.category, amount, &recentCategoryTotal_);
    if (candidate.intent != 0)
      addCount(&recentIntents_, static_cast<uint8_t>(candidate.intent), amount,
               &recentIntentTotal_);
  }
}

// Mirrors learnResult: categories and intents are taken back when the last count of the phrase
// goes. The entry stays at 0, which learnResult treats as new again.
void IntentEngine::unlearnResult(const IntentResult& result, uint32_t amount) {
  auto found = phraseCounts_.find(result.phraseWordIds);
  if (found == phraseCounts_.end()) return;
  if (found->second == 1) {
    for (const IntentCandidate& candidate : result.candidates) {
      removeCount(&recentCategories_, candidate.category, amount, &recentCategoryTotal_);
      removeCount(&recentIntents_, static_cast<uint8_t>(candidate.intent), amount,
                  &recentIntentTotal_);
    }
  }
  if (found->second != 0) --found->second;
}

EngineResult IntentEngine::rememberAttributePhrase(const char16_t* text) {
  WideString lowered;
  lowered.assignLower(text);
  std::u16string phrase(lowered.data() != nullptr ? lowered.data() : u"", lowered.length());
  if (phrase.size() > kAttributePhraseUnits) phrase.resize(kAttributePhraseUnits);
  uint8_t attribute = 0;
  model_.findAttributePhrase(phrase.c_str(), &attribute);
  // Cleared before the early return, so after a miss it does not still report the reordering of an
  // earlier call.
  reordered_ = 0;
  if (attribute == 0) return kResultNotFound;
  const auto same = std::find_if(recentPhrases_.begin(), recentPhrases_.end(),
                                 [&](const RecentAttributePhrase& p) { return p.text == phrase; });
  // A known phrase is removed and appended again, so the list has no duplicate texts and its
  // newest phrase is last.
  if (same != recentPhrases_.end()) {
    recentPhrases_.erase(same);
    reordered_ = 1;
  }
  recentPhrases_.push_back({attribute, phrase});
  return kResultSuccess;
}

// Tries the last three words, then two, then one, and stops at the first known phrase. Mode 1 or a
// set flag begins at the node itself, mode 0 at the one before it; any other mode leaves start
// null, so nothing is tried. Finding no phrase is still a success.
EngineResult IntentEngine::matchAttributePhrase(const TokenNode* node, uint32_t mode,
                                                uint8_t flag) {
  if (node == nullptr) return kResultSuccess;
  const TokenNode* start = nullptr;
  if (mode == 1 || flag != 0) {
    start = node;
  } else if (mode == 0) {
    start = node->previous();
  }
  for (int n = 3; n >= 1; --n) {
    // Words and the separators between them are nodes of their own, so three words span 5 nodes,
    // two span 3 and one is a single node.
    const int nodes = 2 * n - 1;
    std::u16string joined;
    const TokenNode* at = start;
    int taken = 0;
    for (; taken < nodes && at != nullptr; ++taken, at = at->previous()) {
      if (at->token() != nullptr) {
        const WideString& text = at->token()->text();
        if (text.data() != nullptr) joined.append(text.data(), text.length());
      }
    }
    // The chain ended too early for this many words; a shorter phrase may still fit.
    if (taken < nodes) continue;
    // The text still runs from newest to oldest here, so cutting it drops the oldest words.
    if (joined.size() > kAttributeBufferUnits) joined.resize(kAttributeBufferUnits);
    reverseWordOrder(&joined);
    if (rememberAttributePhrase(joined.c_str()) != kResultNotFound) break;
  }
  return kResultSuccess;
}

// Works on the given tokens alone; the window, the results and the learned counts stay as they
// are.
EngineResult IntentEngine::scoreSentiment(const std::vector<const Token*>& tokens, double* out,
                                          DictionaryBase* currentDictionary) {
  return classifier_.scoreTokens(tokens, out, currentDictionary);
}
