// The read side of IntentEngine: which stored results reach the caller, with which intent and
// category, in which order and how many; the trending categories that may be added; the
// entities of recent attribute phrases; the export of the model's trending categories.
#include <algorithm>
#include <new>

#include "intents/IntentEngine.h"

namespace {

// One stored result can yield up to this many output results, one for each of its best-scored
// candidates.
constexpr size_t kCandidatesPerResult = 3;
constexpr uint8_t kNoNgramTypeCode = 1;
// A starting capacity for the ranking vector, not a limit on its length.
constexpr size_t kRankingRoom = 20;

using Ranking = std::vector<std::pair<uint32_t, uint32_t>>;

}  // namespace

// The state of one getIntents call, shared by its passes over current_ and history_. count holds
// the results pushed so far; trending categories added afterwards do not count towards maximum.
struct IntentEngine::Selection {
  std::vector<IntentResult>* out;
  uint32_t count;
  uint32_t maximum;
  bool withTexts;
  bool needIntent;
  bool needCategory;
  bool addTrending;
};

// Adds the recent counts of the category, its parent and its grandparent. A category without
// recent use scores 0 whatever its parents have: counts 2, 5, 1 give 8, but 0, 5, 1 give 0.
uint32_t IntentEngine::categoryScore(uint32_t category) const {
  uint32_t sum = 0;
  for (int step = 0; step < 3 && category != 0; ++step) {
    sum += recentCategoryCount(category);
    if (step == 0 && sum == 0) break;
    category = parentOf(category);
  }
  return sum;
}

// Takes the first count that is not 0 on the way up, without adding: counts 0, 4, 9 for category,
// parent and grandparent give 4.
uint32_t IntentEngine::ngramScore(uint32_t category) const {
  for (int step = 0; step < 3 && category != 0; ++step) {
    const uint32_t score = model_.ngramCount(category);
    if (score != 0) return score;
    category = parentOf(category);
  }
  return 0;
}

// Collects from the end of current_ first and then from the end of history_, so current results
// take the available room before older ones.
void IntentEngine::getIntents(std::vector<IntentResult>* out, uint32_t maximum, bool withTexts,
                              bool needIntent, bool needCategory, bool addTrending) {
  Selection selection{out, 0, maximum, withTexts, needIntent, needCategory, addTrending};
  // The test decrements after comparing, so the body sees size - 1 down to 0 and an empty list is
  // never entered.
  for (size_t i = current_.size(); i-- > 0 && selection.count < maximum;)
    collectResult(&current_[i], &selection);
  for (size_t i = history_.size(); i-- > 0 && selection.count < maximum;) {
    // Cleared before collecting, so the copies made from history start as not new; the attribute
    // step below can still set the flag on them.
    history_[i].isNew = 0;
    collectResult(&history_[i], &selection);
  }
  // This runs after maximum has been applied, so the list can end up longer than maximum.
  if (addTrending) addTrendingCategories(out, withTexts);
  const bool phrasesChanged = recentPhrases_.size() != recentPhraseCountSeen_ || reordered_ != 0;
  if (phrasesChanged) recentPhraseCountSeen_ = static_cast<uint32_t>(recentPhrases_.size());
  if (intentsValue_ != 1) return;
  // The model holds one set of entity values. Clearing it here and after every result keeps the
  // values of one result out of the next.
  model_.clearEntities();
  for (IntentResult& result : *out) {
    const bool usedMostRecent = applyRecentAttributes(result);
    result.entities = model_.copyEntities();
    // A changed phrase list marks as new just those results whose category accepts the last phrase
    // of the list.
    if (phrasesChanged && usedMostRecent) result.isNew = 1;
    model_.clearEntities();
  }
}

// Scores and sorts a copy of the candidates, so the stored ones keep their order and their score
// of 0. Either the n-gram choice yields one output result or the best candidates yield up to
// three.
void IntentEngine::collectResult(IntentResult* result, Selection* selection) {
  std::vector<IntentCandidate> working;
  for (const IntentCandidate& candidate : result->candidates) {
    // A null list means that the category has no mapping, and then every intent is accepted.
    const std::vector<int32_t>* allowed = model_.categoryIntents(candidate.category);
    // One candidate the mapping forbids disqualifies the whole result.
    if (allowed != nullptr && std::find(allowed->begin(), allowed->end(),
                                        static_cast<int32_t>(candidate.intent)) == allowed->end())
      return;
    working.push_back({candidate.intent, candidate.category, categoryScore(candidate.category),
                       candidate.typeCode});
  }
  if (working.empty()) return;
  // Stable, so candidates with equal scores stay in stored order; when no category was used
  // recently, that order decides alone.
  std::stable_sort(
      working.begin(), working.end(),
      [](const IntentCandidate& a, const IntentCandidate& b) { return a.score > b.score; });
  if (selection->addTrending && working.front().typeCode != kNoNgramTypeCode &&
      selection->count < selection->maximum && pickByNgram(result, working, selection))
    return;
  for (size_t i = 0;
       i < std::min(working.size(), kCandidatesPerResult) && selection->count < selection->maximum;
       ++i) {
    // The stored result serves as the template for the copy. These fields must be set before the
    // duplicate check, which compares intent and category.
    result->intent = working[i].intent;
    result->category = working[i].category;
    result->typeCode = working[i].typeCode;
    // A skipped candidate still uses up one of the three tries; the loop does not reach further
    // down the list to replace it.
    if ((selection->needIntent && result->intent == 0) ||
        (selection->needCategory && result->category == 0) ||
        isDuplicateResult(*result, *selection->out))
      continue;
    selection->out->push_back(*result);
    // Texts go into the copy in the list. fillResultTexts appends to the phrase texts, so filling
    // the stored result would repeat the words on the next call.
    fillResultTexts(&selection->out->back(), selection->withTexts);
    ++selection->count;
  }
  result->isNew = 0;
}

// Picks the candidate with the highest n-gram score. False means that none had a score and the
// caller goes on with the normal choice; true ends the result's turn, even if it was a duplicate
// and nothing was pushed.
bool IntentEngine::pickByNgram(IntentResult* result, const std::vector<IntentCandidate>& working,
                               Selection* selection) {
  const IntentCandidate* best = nullptr;
  uint32_t bestScore = 0;
  for (const IntentCandidate& candidate : working) {
    const uint32_t score = ngramScore(candidate.category);
    // The strict comparison leaves out scores of 0 and lets the earlier candidate win a tie, which
    // is the one with the better category score.
    if (score > bestScore) {
      best = &candidate;
      bestScore = score;
    }
  }
  if (best == nullptr) return false;
  result->intent = best->intent;
  result->category = best->category;
  result->typeCode = best->typeCode;
  if (!isDuplicateResult(*result, *selection->out)) {
    selection->out->push_back(*result);
    fillResultTexts(&selection->out->back(), selection->withTexts);
    // Must follow fillResultTexts, which may write the recent share into the same field.
    selection->out->back().recentPercentage = bestScore;
    ++selection->count;
  }
  return true;
}

void IntentEngine::addTrendingCategories(std::vector<IntentResult>* out, bool withTexts) const {
  uint32_t top = model_.topNgramId();
  uint32_t topScore = model_.ngramCount(top);
  Ranking ranking;
  ranking.reserve(kRankingRoom);
  // Without a top n-gram category the alternative ranking supplies both the top entry and the
  // list; if it has nothing, no category is added.
  if (top == 0) {
    if (!model_.collectNgramRankingAlt(&ranking) || ranking.empty()) return;
    top = ranking.front().first;
    topScore = ranking.front().second;
  }
  if (ranking.empty()) model_.collectNgramRanking(&ranking);
  if (ranking.empty()) return;
  std::stable_sort(ranking.begin(), ranking.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  auto trending = [&](uint32_t category, uint32_t score) {
    IntentResult result;
    result.category = category;
    fillResultTexts(&result, withTexts);
    result.recentPercentage = score;
    return result;
  };
  // The top category goes to the front unless some result already lies in the same group at level
  // 0.
  const bool topGroupShown = std::any_of(out->begin(), out->end(), [&](const IntentResult& r) {
    return levelBits(r.category, 0) == levelBits(top, 0);
  });
  if (!topGroupShown) out->insert(out->begin(), trending(top, topScore));
  // The best-ranked entry is left out because the leading place was settled above. The check
  // against the growing list also keeps out a category added in an earlier round.
  for (size_t i = 1; i < ranking.size(); ++i) {
    IntentResult result = trending(ranking[i].first, ranking[i].second);
    if (!hasSameCategory(result, *out)) out->push_back(std::move(result));
  }
}

// Hands the model the phrases whose attribute the result's category allows, in list order. Returns
// true when the last phrase of the list was among them.
bool IntentEngine::applyRecentAttributes(const IntentResult& result) {
  std::vector<uint8_t> allowed;
  model_.getCategoryAttributeIds(result.category, &allowed);
  bool usedMostRecent = false;
  for (size_t i = 0; i < recentPhrases_.size(); ++i) {
    const RecentAttributePhrase& phrase = recentPhrases_[i];
    if (std::find(allowed.begin(), allowed.end(), phrase.attributeId) == allowed.end()) continue;
    model_.setAttributeValue(phrase.attributeId, phrase.text);
    if (i + 1 == recentPhrases_.size()) usedMostRecent = true;
  }
  return usedMostRecent;
}

// Copies the categories into arrays which the caller frees with releaseTrendingCategories. False
// means a null holder, no categories or no memory.
bool IntentEngine::getTrendingCategories(TrendingCategoryHolder* holder) const {
  if (holder == nullptr) return false;
  const std::map<uint32_t, CategoryEntry> categories = model_.copyTrendingCategories();
  holder->count = static_cast<int32_t>(categories.size());
  if (holder->count <= 0) return false;
  // The trailing parentheses zero the items, so names not yet allocated are null and
  // releaseTrendingCategories can delete a half-filled array.
  holder->items = new (std::nothrow) TrendingCategoryItem[categories.size()]();
  if (holder->items == nullptr) {
    holder->count = 0;
    return false;
  }
  size_t i = 0;
  for (const auto& [id, entry] : categories) {
    TrendingCategoryItem& item = holder->items[i++];
    item.categoryId = id;
    item.categoryCode = entry.code;
    item.nameLength = static_cast<uint32_t>(entry.name.size());
    // One unit more than nameLength, for the terminating zero.
    item.name = new (std::nothrow) char16_t[entry.name.size() + 1];
    if (item.name == nullptr) {
      releaseTrendingCategories(holder);
      return false;
    }
    std::copy(entry.name.begin(), entry.name.end(), item.name);
    item.name[entry.name.size()] = 0;
  }
  return true;
}
