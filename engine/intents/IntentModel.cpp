/*
 * Turns phrase texts into sequences of word ids while a model is compiled, and answers the model's
 * lookups afterwards. tokenizePhrase gives a word its reference dictionary id, or a registration
 * number when that dictionary does not know it. addPhraseIds and addCategoryPhrase collect the
 * sequences in build-time maps. The two resolve methods then replace the registration numbers and
 * build the lookup tables from those maps, so they must run after the phrases were added.
 * setDictionaries comes before any of this, as tokenizing reads the reference dictionary.
 */
#include "intents/IntentModel.h"

#include <algorithm>

#include "dictionary/DictionaryBase.h"
#include "dictionary/DictionaryManager.h"
#include "dictionary/UserDictionary.h"
#include "intents/WordTokenizer.h"

namespace {

// Longer phrases are skipped and still report success, so they do not stop a compile.
constexpr size_t kMaxPhraseWords = 3;
// Rule ids up to and including this one are stored in the singular only: rule 7 gets no plural
// sequence, rule 8 can get one.
constexpr uint16_t kLastRuleWithoutPlural = 7;

bool isVowel(char16_t unit) {
  return unit == u'a' || unit == u'e' || unit == u'i' || unit == u'o' || unit == u'u';
}

// The reference dictionary's id of a lower-case word; 0 when it does not know it.
WordId findWordId(DictionaryBase* dictionary, const std::u16string& word) {
  WordId id = 0;
  if (dictionary->findWord(word.c_str(), &id) != kResultSuccess) return 0;
  return id;
}

}  // namespace

void pluralForm(std::u16string* word) {
  if (word->empty()) return;
  const size_t n = word->size();
  const char16_t last = (*word)[n - 1];
  // The length test keeps n - 2 from wrapping below zero. A lone "y" therefore counts as following
  // a consonant and becomes "ies"; "city" gives "cities", "day" gives "days".
  if (last == u'y' && !(n > 1 && isVowel((*word)[n - 2]))) {
    word->replace(n - 1, 1, u"ies");
  } else if (last == u's' || last == u'x' ||
             (n > 1 && last == u'h' && ((*word)[n - 2] == u'c' || (*word)[n - 2] == u's'))) {
    word->append(u"es");
  } else {
    word->push_back(u's');
  }
}

bool versionTextsDiffer(const char16_t* expected, const std::u16string& text) {
  WideString a;
  WideString b;
  a.assignLower(expected);
  b.assignLower(text.c_str(), text.size());
  // An empty WideString may have null data, so an empty literal takes its place when the strings
  // are built.
  return std::u16string(a.data() != nullptr ? a.data() : u"", a.length()) !=
         std::u16string(b.data() != nullptr ? b.data() : u"", b.length());
}

IntentModel::IntentModel() = default;
IntentModel::~IntentModel() = default;

// Keeps plain pointers without owning them, so the dictionaries must outlive their use here. A
// null manager unlinks both.
void IntentModel::setDictionaries(DictionaryManager* manager) {
  manager_ = manager;
  referenceDictionary_ =
      manager != nullptr ? manager->findDictionary(kReferenceDictionaryId) : nullptr;
  userDictionary_ = manager != nullptr ? manager->userDictionary() : nullptr;
}

// Any new field filled by a compile or a load must be emptied here too, or its old content would
// mix with the next model. conflictingRuleLines_ is not touched.
void IntentModel::reset() {
  categoryIntents_.clear();
  categoryPhrases_.clear();
  categoryPhraseMap_.clear();
  // Emptied too, so that no phrase of an earlier compile or load stays findable.
  attributePhrases_.clear();
  loaded_ = 0;
  formatVersion_ = 0;
  dictionaryVersionText_.clear();
  fileVersionText_.clear();
  dictionaryVersion_ = 0;
  fileVersion_ = 0;
  categories_.clear();
  trending_.clear();
  trendingOrder_.clear();
  categoryAttributeIds_.clear();
  attributeRanges_.clear();
  intentNames_.clear();
  typeIdsByName_.clear();
  typesById_.clear();
  atypeRange_ = {};
  typeRange_ = {};
  timePhraseRange_ = {};
  ruleIdMap_.clear();
  wordIndex_.clear();
  ruleIds_.clear();
  ruleBuildTree_.clear();
  ruleTree_.clear();
}

EngineResult IntentModel::clear() {
  reset();
  // The tables are already empty at this point, so a result of 0 does not mean that the model was
  // kept.
  if (userDictionary_ == nullptr) return kResultFalse;
  return userDictionary_->removeSecondSetWords(manager_, 1);
}

const RuleNode* IntentModel::findRuleChild(const RuleNode* node, uint32_t key) {
  return ruleTree_.findChild(node != nullptr ? node : ruleTree_.root(), key);
}

// Follows wordIds[first] to wordIds[last], both included: first 1 and last 2 take two steps. Null
// means that a step had no child or that the range runs past the ids. With first greater than last
// the start node itself is returned.
const RuleNode* IntentModel::walkRuleTree(const RuleNode* node, std::span<const uint32_t> wordIds,
                                          size_t first, size_t last) {
  if (node == nullptr) node = ruleTree_.root();
  for (size_t i = first; i <= last && node != nullptr; ++i) {
    if (i >= wordIds.size()) return nullptr;
    node = ruleTree_.findChild(node, wordIds[i]);
  }
  return node;
}

void IntentModel::getCategoryEntry(uint32_t category, CategoryEntry* out) const {
  const auto found = categories_.find(category);
  if (found != categories_.end()) *out = found->second;
}

void IntentModel::getIntentName(uint32_t intent, WideString* out) const {
  const auto found = intentNames_.find(intent);
  if (found != intentNames_.end()) out->assign(found->second.c_str(), found->second.size());
}

bool IntentModel::getTypeCode(uint16_t ruleId, uint8_t* out) const {
  *out = 0;
  const auto found = typesById_.find(ruleId);
  if (found == typesById_.end()) return false;
  *out = found->second.code;
  return true;
}

void IntentModel::findAttributePhrase(const char16_t* text, uint8_t* attributeId) const {
  attributePhrases_.find(text, attributeId);
}

// An unknown category also reports success, so the result does not tell whether an entry was
// found.
EngineResult IntentModel::getCategoryAttributeIds(uint32_t category,
                                                  std::vector<uint8_t>* out) const {
  const auto found = categoryAttributeIds_.find(category);
  if (found != categoryAttributeIds_.end()) *out = found->second;
  return kResultSuccess;
}

EngineResult IntentModel::lookupWord(const WideString& word, uint32_t* id) const {
  *id = 0;
  if (word.isEmpty()) return kResultFalse;
  return wordIndex_.lookup(std::u16string(word.data(), word.length()), id);
}

const std::vector<uint16_t>* IntentModel::matchSequence(std::span<const uint32_t> wordIds,
                                                        size_t first, size_t last) const {
  return ruleIds_.find(wordIds, first, last);
}

// The pointer leads into the model's own map and is no longer valid after a reset.
const std::vector<int32_t>* IntentModel::categoryIntents(uint32_t category) const {
  const auto found = categoryIntents_.find(category);
  return found != categoryIntents_.end() ? &found->second : nullptr;
}

EngineResult IntentModel::setAttributeValue(uint8_t value, const std::u16string& text) {
  for (const AttributeRange& range : attributeRanges_) {
    // Both bounds belong to the range. The loop goes on after a hit, so a value lying in several
    // ranges sets an entity for each of them.
    if (value < range.minimum || value > range.maximum) continue;
    const auto named = std::find_if(entities_.begin(), entities_.end(),
                                    [&](const IntentEntity& e) { return e.name == range.name; });
    if (named == entities_.end()) {
      entities_.push_back({range.name, text});
    } else if (named->value.find(text) == std::u16string::npos) {
      named->value += u',';
      named->value += text;
    }
  }
  return kResultSuccess;
}

// Only ids is emptied on entry; plurals is appended to, so callers pass it in empty.
EngineResult IntentModel::tokenizePhrase(const char16_t* text, WordIdSequence* ids,
                                         WordIdSequence* plurals, bool registerWords) {
  ids->clear();
  WordTokenizer tokenizer;
  tokenizer.setText(text, -1);
  tokenizer.rewind();
  bool pluralFound = false;
  std::u16string word;
  while (nextLowerCaseWord(tokenizer, &word)) {
    const WordId id = findWordId(referenceDictionary_, word);
    if (id == 0) {
      // Without registration one unknown word voids the whole phrase: the caller gets success with
      // no ids, not a partial sequence.
      if (!registerWords) {
        ids->clear();
        return kResultSuccess;
      }
      uint32_t number = 0;
      const EngineResult registered = wordIndex_.registerWord(word, &number);
      if (registered != kResultSuccess) return registered;
      // A registered word has no known plural, so its number stands in both sequences and keeps
      // their positions aligned.
      if (plurals != nullptr) plurals->push_back(number);
      ids->push_back(number);
      continue;
    }
    if (plurals != nullptr) {
      pluralForm(&word);
      const WordId plural = findWordId(referenceDictionary_, word);
      pluralFound = plural != 0;
      if (pluralFound) plurals->push_back(plural);
    }
    ids->push_back(id);
  }
  // The plural sequence is kept only when every word contributed to it and the last dictionary
  // word had a plural. For two dictionary words of which one has no plural, the sizes are 1 and 2
  // and it is dropped. A phrase made only of registered words drops it too, since it would equal
  // the singular.
  if (plurals != nullptr && !(pluralFound && plurals->size() == ids->size())) plurals->clear();
  return kResultSuccess;
}

EngineResult IntentModel::addPhraseIds(const char16_t* text, uint16_t ruleId, bool plural) {
  WordIdSequence ids;
  WordIdSequence plurals;
  const EngineResult result = tokenizePhrase(text, &ids, plural ? &plurals : nullptr, true);
  // Tested before the result, so a phrase already over the limit is skipped with success even if a
  // later word failed to register.
  if (ids.size() > kMaxPhraseWords) return kResultSuccess;
  if (result != kResultSuccess) return result;
  addPhraseId(ids, ruleId);
  if (!ids.empty() && !plurals.empty() && ruleId > kLastRuleWithoutPlural)
    addPhraseId(plurals, ruleId);
  return kResultSuccess;
}

void IntentModel::addPhraseId(const WordIdSequence& ids, uint16_t ruleId) {
  if (ids.empty()) return;
  std::vector<uint16_t>& list = ruleIdMap_[ids];
  // A sequence may belong to several rules; each rule id is listed once, in the order of adding.
  if (std::find(list.begin(), list.end(), ruleId) == list.end()) list.push_back(ruleId);
}

EngineResult IntentModel::addCategoryPhrase(const char16_t* text, uint32_t category,
                                            uint8_t weight) {
  // Checked before tokenizing, so the words of an ignored phrase are not registered.
  if (category == 0 || weight == 0) return kResultSuccess;
  WordIdSequence ids;
  const EngineResult result = tokenizePhrase(text, &ids, nullptr, true);
  if (ids.size() > kMaxPhraseWords) return kResultSuccess;
  if (result != kResultSuccess) return result;
  addCategoryWeight(ids, category, weight);
  return kResultSuccess;
}

void IntentModel::addCategoryWeight(const WordIdSequence& ids, uint32_t category, uint8_t weight) {
  if (ids.empty()) return;
  // Repeats are not merged: adding the same phrase and category twice stores two pairs.
  categoryPhraseMap_[ids].push_back({category, weight});
}

template <typename Map>
EngineResult IntentModel::resolveKeys(Map* map) const {
  // Map keys cannot be changed in place, so a second map is filled and swapped in at the end. An
  // early return thus leaves the original untouched.
  Map resolved;
  for (const auto& [key, list] : *map) {
    WordIdSequence ids = key;
    for (uint32_t& id : ids) {
      // The top byte of an id names its dictionary. With the reference dictionary's 96, an id such
      // as 0x60000005 is final and stays; other ids are registration numbers to be resolved.
      if (static_cast<int8_t>(id >> 24) == static_cast<int8_t>(kReferenceDictionaryId)) continue;
      if (wordIndex_.resolve(id, &id) != kResultSuccess) return kResultFalse;
    }
    resolved.emplace(std::move(ids), list);
  }
  map->swap(resolved);
  return kResultSuccess;
}

EngineResult IntentModel::resolvePhraseWords() {
  const EngineResult result = resolveKeys(&ruleIdMap_);
  return result == kResultSuccess ? ruleIds_.build(ruleIdMap_) : result;
}

EngineResult IntentModel::resolveCategoryPhraseWords() {
  const EngineResult result = resolveKeys(&categoryPhraseMap_);
  return result == kResultSuccess ? categoryPhrases_.build(categoryPhraseMap_) : result;
}
