// The texts, names and percentages of an output result, and when two results count as the same.
#include "WideString.h"
#include "dictionary/DictionaryBase.h"
#include "dictionary/UserDictionary.h"
#include "intents/IntentEngine.h"

namespace {

// count / total as a rounded percentage, in single precision as the counts are kept; a total of 0
// gives 0.
uint32_t percentOf(uint32_t count, uint32_t total) {
  if (total == 0) return 0;
  // Both counts are converted before dividing, since an integer division would turn every share
  // below the whole into 0. A count of 1 in 3 gives about 33.33 before rounding.
  const float share = static_cast<float>(count) / static_cast<float>(total) * 100.0f;
  return static_cast<uint32_t>(IntentEngine::roundPercent(static_cast<double>(share)));
}

// A key missing from a map leaves the matching percentage as it was.
template <typename Map, typename Key>
void setPercentages(const Map& recent, uint32_t recentTotal, const Map& accumulated,
                    uint32_t accumulatedTotal, Key key, IntentResult* result) {
  if (const auto found = recent.find(key); found != recent.end())
    result->recentPercentage = percentOf(found->second, recentTotal);
  if (const auto found = accumulated.find(key); found != accumulated.end())
    result->accumulatedPercentage = percentOf(found->second, accumulatedTotal);
}

// Joins words one call at a time: "next" and then "week" with last set give "next week", with no
// blank at the end.
void appendSpaced(std::u16string* text, const std::u16string& word, bool last) {
  text->append(word);
  if (!last) text->push_back(u' ');
}

}  // namespace

// Expects a result whose phraseText and timePhraseText are still empty, because both are appended
// to. Call it once for each output copy.
void IntentEngine::fillResultTexts(IntentResult* r, bool withTexts) const {
  if (r->category != 0) {
    CategoryEntry entry;
    model_.getCategoryEntry(r->category, &entry);
    r->categoryCode = entry.code;
    // withTexts governs the category name alone; the code, the intent name and the phrase texts
    // are filled in either way.
    if (withTexts) r->categoryName = entry.name;
  }
  if (r->intent != 0) {
    WideString name(r->intentName.c_str(), r->intentName.size());
    model_.getIntentName(r->intent, &name);
    // assign needs a real pointer, so a name without a buffer is replaced by the empty literal.
    r->intentName.assign(name.data() != nullptr ? name.data() : u"", name.length());
  }
  if (r->category != 0) {
    for (size_t i = 0; i < r->phraseWords.size(); ++i)
      appendSpaced(&r->phraseText, r->phraseWords[i], i + 1 == r->phraseWords.size());
  }
  for (size_t i = 0; i < r->timePhraseWordIds.size(); ++i) {
    char16_t buffer[255] = {};
    uint8_t attribute = 0;
    // The user dictionary is asked when the current one does not know the word. If either
    // dictionary is missing, neither is asked and the word stays empty.
    if (currentDictionary_ != nullptr && userDictionary_ != nullptr &&
        currentDictionary_->getWord(r->timePhraseWordIds[i], buffer, &attribute) !=
            kResultSuccess) {
      buffer[0] = 0;
      if (userDictionary_->getWord(r->timePhraseWordIds[i], buffer, &attribute) != kResultSuccess)
        buffer[0] = 0;
    }
    // Guarantees an end for the append below, which reads up to the first zero.
    buffer[254] = 0;
    appendSpaced(&r->timePhraseText, buffer, i + 1 == r->timePhraseWordIds.size());
  }
  // The category decides the percentages when there is one; the intent counts are used for results
  // without a category.
  if (r->category != 0) {
    setPercentages(recentCategories_, recentCategoryTotal_, accumulatedCategories_,
                   accumulatedCategoryTotal_, r->category, r);
  } else if (r->intent != 0) {
    setPercentages(recentIntents_, recentIntentTotal_, accumulatedIntents_, accumulatedIntentTotal_,
                   static_cast<uint8_t>(r->intent), r);
  }
}

// The words count too, so the same intent and category found in two different phrases remain two
// results.
bool IntentEngine::isDuplicateResult(const IntentResult& result,
                                     const std::vector<IntentResult>& list) {
  for (const IntentResult& other : list) {
    if (other.intent == result.intent && other.category == result.category &&
        other.phraseWordIds == result.phraseWordIds)
      return true;
  }
  return false;
}

// Used for trending categories, where a category should appear once whatever intent or words the
// other result has.
bool IntentEngine::hasSameCategory(const IntentResult& result,
                                   const std::vector<IntentResult>& list) {
  for (const IntentResult& other : list) {
    if (other.category == result.category) return true;
  }
  return false;
}
