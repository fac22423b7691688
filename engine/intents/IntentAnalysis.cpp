// The word-level analysis of IntentEngine: committed and typed text become a window of analysed
// words; the last one to three words are matched against the model's rule sequences, a match is
// linked to rule hits of up to six earlier words and to time phrases, and every analysed word
// yields its results.
//
// Invariants: the window holds at most kTokenWindow tokens; a token merged into a later
// three-word (or two-word) match is reset (empty text, no rule ids) and stays in place so that
// distances stay valid; link distances and time-phrase offsets count back from the word just
// before a token's matched sequence.
#include <algorithm>
#include <span>

#include "WideString.h"
#include "WordId.h"
#include "dictionary/CompressedDictionary.h"
#include "dictionary/DictionaryBase.h"
#include "dictionary/DictionaryManager.h"
#include "dictionary/UserDictionary.h"
#include "input/Token.h"
#include "install/DictionarySetManager.h"
#include "intents/IntentEngine.h"

namespace {

// Typed tokens of this kind are analysed by their replacement text instead of their own.
constexpr uint8_t kReplacedTokenKind = 9;
constexpr size_t kLongestSequence = 3;
// The word just before the match counts as the first of the six, so link distances run from 0 to
// 5.
constexpr size_t kContextWords = 6;
// Committed text at least this positive is not analysed (the single-precision 0.6).
constexpr double kSentimentCut = static_cast<double>(0.6f);

std::u16string lowered(const WideString& text) {
  WideString lower;
  lower.assignLower(text);
  return std::u16string(lower.data() != nullptr ? lower.data() : u"", lower.length());
}

uint8_t dictionaryIdOf(DictionaryBase* dictionary) {
  uint8_t id = 0;
  if (dictionary != nullptr) dictionary->getDictionaryId(&id);
  return id;
}

// Returns 0 for a missing dictionary as well as for an unknown word, so callers can chain
// dictionaries by testing for 0.
WordId findIn(DictionaryBase* dictionary, const std::u16string& text) {
  WordId id = 0;
  if (dictionary == nullptr || dictionary->findWord(text.c_str(), &id) != kResultSuccess) return 0;
  return id;
}

template <typename T>
void appendWithLast(std::vector<T>* out, const std::vector<T>& earlier, const T& last) {
  out->insert(out->end(), earlier.begin(), earlier.end());
  out->push_back(last);
}

}  // namespace

bool IntentEngine::canAnalyse() const {
  return currentDictionary_ != nullptr && userDictionary_ != nullptr && model_.isLoaded();
}

uint32_t IntentEngine::lookupIntentsWord(const std::u16string& text) const {
  uint32_t id = 0;
  model_.lookupWord(WideString(text.c_str(), text.size()), &id);
  return id;
}

uint32_t IntentEngine::findWordInDictionaries(const std::u16string& text, bool withUser) const {
  WordId id = findIn(currentDictionary_, text);
  if (id == 0 && withUser) id = findIn(userDictionary_, text);
  return id;
}

// Committed text starts from an empty window and is analysed word by word, but only when the
// current dictionary is the reference one. Skipped input still reports success, so the return
// value does not tell whether anything was analysed.
EngineResult IntentEngine::analyseCommittedText(const std::vector<const Token*>& tokens,
                                                DictionaryBase* currentDictionary) {
  currentDictionary_ = currentDictionary;
  if (!canAnalyse() || dictionaryIdOf(currentDictionary) != kReferenceDictionaryId ||
      tokens.empty())
    return kResultSuccess;
  std::vector<IntentToken> words;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const std::u16string text = lowered(tokens[i]->text());
    WordId id = tokens[i]->wordId();
    // Only the last token is looked up when it carries no id; earlier ones keep 0 and are resolved
    // by their text in resolveIntentsWordId.
    if (i + 1 == tokens.size() && id == 0) id = findWordInDictionaries(text, true);
    words.emplace_back(id, text);
  }
  // Runs before the sentiment test, so text that is too positive to analyse still closes the typed
  // window and moves its results to the history.
  commitTokens();
  double sentiment = 0.5;
  classifier_.scoreTokens(tokens, &sentiment, currentDictionary);
  if (sentiment >= kSentimentCut) return kResultSuccess;
  for (IntentToken& word : words) {
    addAnalysedWord(word);
    learnNgrams({word});
  }
  return kResultSuccess;
}

// The three steps depend on their order: matching reads the newest window entry, and it may reset
// or relink earlier tokens, which is why the results are rebuilt for the whole window and not just
// for the new word.
void IntentEngine::addAnalysedWord(IntentToken token) {
  addToken(std::move(token), true);
  matchLastToken();
  rebuildResults();
}

// Called with the typed text so far, which usually repeats words already in the window.
// classifyContinuation decides between doing nothing, adding only the last word, and starting over
// with all words. The state of the last result is saved first so that the end of the method can
// tell whether the visible outcome changed.
EngineResult IntentEngine::analyseTypedText(const std::vector<const Token*>& tokens,
                                            DictionaryBase* currentDictionary, uint8_t,
                                            uint8_t lastWordFlag) {
  currentDictionary_ = currentDictionary;
  if (!canAnalyse() || tokens.empty()) return kResultSuccess;
  const size_t before = current_.size();
  std::vector<std::u16string> rememberedWords;
  uint32_t rememberedIntent = 0;
  if (before != 0) {
    rememberedWords = current_.back().phraseWords;
    if (!current_.back().candidates.empty())
      rememberedIntent = current_.back().candidates.back().intent;
  }
  std::vector<IntentToken> words;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const Token& token = *tokens[i];
    if (token.kind() == kReplacedTokenKind) {
      WideString replacement;
      if (manager_ != nullptr) manager_->findReplacementText(token.text(), &replacement);
      // A replaced token without replacement text is dropped, so words can be shorter than tokens
      // and even empty; classifyContinuation reports an empty list as a continuation with nothing
      // new.
      if (replacement.isEmpty()) continue;
      const std::u16string text = lowered(replacement);
      words.emplace_back(findIn(currentDictionary_, text), text);
      continue;
    }
    const std::u16string text = lowered(token.text());
    WordId id = token.wordId();
    if (lastWordFlag != 0 && i + 1 == tokens.size() && id == 0)
      id = findWordInDictionaries(text, true);
    words.emplace_back(id, text);
  }
  double sentiment = 0.5;
  classifier_.scoreTokens(tokens, &sentiment, currentDictionary);
  bool isNew = false;
  if (classifyContinuation(words, &isNew)) {
    // Nothing was added, so the results and their isNew marks stay as the previous call left them.
    if (!isNew) return kResultSuccess;
    // This whole-text score is a starting value: updateTokenSentiment replaces it if the word
    // matches a rule that is no time phrase and the classifier is loaded.
    words.back().sentiment = sentiment;
    addAnalysedWord(words.back());
    learnNgrams(words);
  } else {
    commitTokens();
    for (const IntentToken& word : words) addAnalysedWord(word);
  }
  for (IntentResult& result : current_) result.isNew = 0;
  bool changed = true;
  // Without growth in the number of results, only a different phrase or a different last intent in
  // the newest result counts as a change.
  if (!current_.empty() && before >= current_.size()) {
    const IntentResult& last = current_.back();
    const uint32_t intent = last.candidates.empty() ? 0 : last.candidates.back().intent;
    changed = last.phraseWords != rememberedWords || intent != rememberedIntent;
  }
  if (changed && !current_.empty()) {
    const size_t count = current_.size();
    // Going from 1 result to 4 marks the last 3; going from 1 to 2, or changing the newest result
    // without growth, marks just the last.
    const size_t marked = count > before + 1 ? count - before : 1;
    for (size_t i = count - std::min(marked, count); i < count; ++i) current_[i].isNew = 1;
  }
  return kResultSuccess;
}

// Returns true when the tokens continue the window, with *isNew telling whether their last word
// still has to be added. For a window of "a b", the tokens "a b" are a repeat, "a b c" match
// without their last word and so bring c as new, and "x y z" return false, which makes the caller
// start over.
bool IntentEngine::classifyContinuation(const std::vector<IntentToken>& tokens, bool* isNew) const {
  *isNew = false;
  const size_t n = tokens.size();
  if (n == 0) return true;
  if (window_.empty()) {
    *isNew = true;
    return true;
  }
  const size_t last = window_.size() - 1;
  // The size comparison catches a repeated word: with only "very" in the window, "very very"
  // matches its tail, yet 1 < 2 shows that a word is still to be added.
  if (tailMatches(tokens, last, n)) {
    *isNew = window_.size() < n;
    return true;
  }
  // A single unmatched word is taken as the next word of the running context rather than as a
  // restart.
  if (n == 1 || tailMatches(tokens, last, n - 1)) {
    *isNew = true;
    return true;
  }
  return false;
}

// Compares backwards from windowIndex and from the count-th token, over at most three words. A
// window token that absorbed earlier words stands for several input tokens, so the window position
// stays put while pending counts down through its phraseWordIds.
bool IntentEngine::tailMatches(const std::vector<IntentToken>& tokens, size_t windowIndex,
                               size_t count) const {
  const size_t steps = std::min({window_.size(), count, kLongestSequence});
  int64_t w = static_cast<int64_t>(windowIndex);
  int64_t t = static_cast<int64_t>(count) - 1;
  size_t pending = 0;
  for (size_t step = 0; step < steps; ++step, --t) {
    if (w < 0 || t < 0) return false;
    const IntentToken& s = window_[static_cast<size_t>(w)];
    const IntentToken& n = tokens[static_cast<size_t>(t)];
    if (pending == 0) {
      // Id 0 means unknown and proves nothing, so two unknown words are equal only if their texts
      // are.
      const bool sameId = s.wordId != 0 && !wordIdIsNone(n.wordId) && s.wordId == n.wordId;
      if (!sameId && s.text != n.text) return false;
      pending = s.phraseWordIds.size();
    } else {
      const uint32_t expected = s.phraseWordIds[pending - 1];
      if (n.wordId != expected) {
        // phraseWordIds holds ids from the intents side. An id of the reference dictionary can be
        // compared directly, so a difference is final; an id from elsewhere gets a second chance
        // through its text.
        if (wordIdInSlot(n.wordId, kReferenceDictionaryId)) return false;
        const uint32_t id = lookupIntentsWord(n.text);
        if (id == 0 || id != expected) return false;
      }
      --pending;
    }
    // Steps over the finished token together with the emptied places of the words it absorbed:
    // with two entries in phraseWordIds the position moves back by 3.
    if (pending == 0)
      w -= s.phraseWordIds.empty() ? 1 : static_cast<int64_t>(s.phraseWordIds.size()) + 1;
  }
  return true;
}

void IntentEngine::appendToHistory(IntentResult result) {
  history_.push_back(std::move(result));
  // Kept bounded: the history is read newest first and only its last results can reach output.
  while (history_.size() > kHistoryLimit) history_.pop_front();
}

// Closes the current window. Learning comes before the move because moving empties the results.
// The extra count it gives each phrase also protects the learned categories: a later rebuild that
// learns and unlearns the same phrase goes from 2 to 3 and back to 2, never reaching the 1 at
// which unlearnResult takes categories away.
void IntentEngine::commitTokens() {
  window_.clear();
  for (const IntentResult& result : current_) learnResult(result, 1);
  for (IntentResult& result : current_) appendToHistory(std::move(result));
  current_.clear();
}

// Finds the id that rule matching uses, trying the model's own words first, then the current
// dictionary's spelling, then the reference dictionary. An id already in the reference slot needs
// no lookup. The token's text may change on the way.
void IntentEngine::resolveIntentsWordId(IntentToken* token) const {
  if (wordIdInSlot(token->wordId, kReferenceDictionaryId)) return;
  token->intentsWordId = lookupIntentsWord(token->text);
  if (token->intentsWordId != 0) return;
  const char16_t first = token->text.empty() ? 0 : token->text[0];
  // Empty text gives first the value 0 and so takes this branch too, letting a word known only by
  // its id regain its text.
  if ((first <= u'A' || first > u'y') && currentDictionary_ != nullptr) {
    char16_t buffer[255] = {};
    uint8_t attribute = 0;
    if (currentDictionary_->getWord(token->wordId, buffer, &attribute) == kResultSuccess) {
      buffer[254] = 0;
      // The dictionary spelling stays in place even if the model does not know it, and the last
      // lookup below then uses it.
      token->text = buffer;
      token->intentsWordId = lookupIntentsWord(token->text);
    }
    if (token->intentsWordId != 0) return;
  }
  DictionaryInfo* record = nullptr;
  if (dictionarySet_ == nullptr ||
      dictionarySet_->findDictionaryById(kReferenceDictionaryId, &record, 1, 0) != kResultSuccess ||
      record == nullptr || record->dictionary == nullptr ||
      record->dictionary->typeTag() != CompressedDictionary::classTag())
    return;
  token->intentsWordId = findIn(record->dictionary.get(), token->text);
}

void IntentEngine::addToken(IntentToken token, bool windowFlag) {
  if (windowFlag && window_.size() >= kTokenWindow) {
    std::vector<IntentResult> leaving;
    // The token's result is learned once more as it leaves. The following rebuildResults unlearns
    // the copy in current_, so the phrase count goes 1, 2, 1 and the categories stay counted
    // although the word is gone from the window.
    emitResults(&leaving, window_.front(), true);
    for (IntentResult& result : leaving) appendToHistory(std::move(result));
    window_.erase(window_.begin());
  }
  resolveIntentsWordId(&token);
  window_.push_back(std::move(token));
}

// Tries the last three words, then two, then one, and stops at the first sequence with rules, so a
// longer match wins over the shorter ones inside it.
void IntentEngine::matchLastToken() {
  if (window_.empty()) return;
  const size_t n = window_.size();
  window_[n - 1].matched = 1;
  std::vector<uint32_t> ids;
  for (const IntentToken& token : window_) ids.push_back(token.intentsWordId);
  for (size_t k = std::min(n, kLongestSequence); k >= 1; --k) {
    const std::vector<uint16_t>* list = model_.matchSequence(ids, n - k, n - 1);
    if (list == nullptr || list->empty()) continue;
    IntentToken& last = window_[n - 1];
    last.sequenceLength = static_cast<uint8_t>(k);
    last.ruleIds = list;
    // The words before the last are folded into it. Their ids and texts are copied first because
    // releaseToken empties them.
    for (size_t i = n - k; i + 1 < n; ++i) {
      const IntentToken& earlier = window_[i];
      appendWithLast(&last.phraseWordIds, earlier.phraseWordIds, earlier.intentsWordId);
      appendWithLast(&last.phraseWords, earlier.phraseWords, earlier.text);
      releaseToken(i);
    }
    // The first rule decides for the whole list. A time phrase gets no hits; it only lends its
    // words and time value to a neighbour.
    if (model_.isTimePhraseRule(list->front())) {
      last.timePhrase = 1;
      last.timeValue = 0;
      attachTimePhrase(n - 1);
      return;
    }
    for (const uint16_t rule : *list) {
      const RuleNode* node = model_.findRuleChild(nullptr, rule);
      // A rule that cannot start a chain has no root node and gives no hit, but it stays in
      // ruleIds, where linkToContext can still use it to continue an earlier word.
      if (node == nullptr) continue;
      RuleHit hit;
      hit.node = node;
      model_.getTypeCode(rule, &hit.typeCode);
      last.hits.push_back(std::move(hit));
    }
    updateTokenSentiment(&last);
    linkToContext(n - 1);
    return;
  }
}

// Looks for earlier words whose root hits this match can continue. With index 9 and a sequence of
// one word, start is 8 and the scan runs from 8 down to 3; if the match begins the window, start
// is -1 and the loop does not run.
void IntentEngine::linkToContext(size_t index) {
  IntentToken& target = window_[index];
  if (target.ruleIds == nullptr) return;
  const int64_t start = static_cast<int64_t>(index) - target.sequenceLength;
  const int64_t lowest = std::max<int64_t>(0, start - static_cast<int64_t>(kContextWords) + 1);
  for (int64_t i = start; i >= lowest; --i) {
    IntentToken& earlier = window_[static_cast<size_t>(i)];
    // The scan goes backwards, so the nearest time phrase wins and later ones are ignored.
    if (earlier.timePhrase != 0 && target.timePhraseWordIds.empty()) {
      appendWithLast(&target.timePhraseWordIds, earlier.phraseWordIds, earlier.intentsWordId);
      target.timeValue = earlier.timeValue;
      continue;
    }
    const int32_t distance = static_cast<int32_t>(start - i);
    bool linked = false;
    for (const RuleHit& hit : earlier.hits) {
      for (const uint16_t rule : *target.ruleIds) {
        const RuleNode* child = model_.findRuleChild(hit.node, rule);
        if (child == nullptr || child->outcomeCount == 0 || distance < child->minimumDistance() ||
            distance > child->maximumDistance())
          continue;
        RuleHit next;
        next.node = child;
        // When the earlier word matched a type rule, that word is the subject of the result, so
        // its ids and texts travel with the hit. Otherwise wordIds stays empty and emitResults
        // falls back on the target's own words.
        if (model_.isTypeRule(hit.node->key)) {
          model_.getTypeCode(static_cast<uint16_t>(hit.node->key), &next.typeCode);
          appendWithLast(&next.wordIds, earlier.phraseWordIds, earlier.intentsWordId);
          appendWithLast(&next.texts, earlier.phraseWords, earlier.text);
        } else {
          model_.getTypeCode(rule, &next.typeCode);
        }
        target.linkedHits.push_back(std::move(next));
        linked = true;
      }
    }
    // One count and one distance per earlier word, however many rules linked it; releaseToken
    // undoes exactly one count per stored distance.
    if (linked) {
      ++earlier.linkCount;
      target.linkDistances.push_back(distance);
    }
  }
}

// Gives the phrase to the nearest earlier word that matched a rule sequence, replacing any time
// phrase that word had. With the phrase at index 5, length 2 and the word at 2, start is 3 and the
// stored offset 1; releaseToken computes 5 - 2 - 1 to find the word again.
void IntentEngine::attachTimePhrase(size_t index) {
  IntentToken& phrase = window_[index];
  if (phrase.ruleIds == nullptr || phrase.timePhrase == 0) return;
  const int64_t start = static_cast<int64_t>(index) - phrase.sequenceLength;
  const int64_t lowest = std::max<int64_t>(0, start - static_cast<int64_t>(kContextWords) + 1);
  for (int64_t i = start; i >= lowest; --i) {
    IntentToken& word = window_[static_cast<size_t>(i)];
    if (word.sequenceLength == 0) continue;
    word.timePhraseWordIds.clear();
    appendWithLast(&word.timePhraseWordIds, phrase.phraseWordIds, phrase.intentsWordId);
    word.timeValue = phrase.timeValue;
    phrase.timePhraseOffset = static_cast<int32_t>(start - i);
    return;
  }
}

// Undoes what the token did to its neighbours, then empties it in place. The undo has to come
// first, since the reset discards the offsets and distances it relies on. Targets that have
// already left the window give a null pointer and are skipped.
void IntentEngine::releaseToken(size_t index) {
  if (index >= window_.size()) return;
  IntentToken& token = window_[index];
  const int64_t base = static_cast<int64_t>(index) - token.sequenceLength;
  auto at = [&](int64_t i) -> IntentToken* {
    return i >= 0 && i < static_cast<int64_t>(window_.size()) ? &window_[static_cast<size_t>(i)]
                                                              : nullptr;
  };
  if (token.timePhrase != 0 && token.timePhraseOffset >= 0) {
    if (IntentToken* word = at(base - token.timePhraseOffset)) {
      word->timePhraseWordIds.clear();
      word->timeValue = 0;
    }
  }
  for (const int32_t distance : token.linkDistances) {
    IntentToken* word = at(base - distance);
    if (word != nullptr && word->linkCount >= 1) --word->linkCount;
  }
  IntentToken reset(token.wordId, u"");
  // The id survives the reset because matchLastToken reads the ids of all window tokens, and a
  // longer sequence may still run through this place.
  reset.intentsWordId = token.intentsWordId;
  reset.matched = token.matched;
  token = std::move(reset);
}

// Scores the ids of the whole window, not just this word. Without a loaded classifier the token
// keeps the sentiment it came with.
void IntentEngine::updateTokenSentiment(IntentToken* token) {
  if (!classifier_.isLoaded()) return;
  std::vector<uint32_t> ids;
  for (const IntentToken& word : window_) ids.push_back(word.intentsWordId);
  classifier_.score(ids, &token->sentiment, currentDictionary_);
}

// The old results are unlearned before the new ones are learned, so a result that survives
// unchanged goes from 1 to 0 to 1 and its categories are counted once, not twice.
void IntentEngine::rebuildResults() {
  for (const IntentResult& result : current_) unlearnResult(result, 1);
  current_.clear();
  for (const IntentToken& token : window_) emitResults(&current_, token, true);
}

void IntentEngine::emitResults(std::vector<IntentResult>* list, const IntentToken& token,
                               bool learn) {
  if (token.sequenceLength == 0 || token.timePhrase != 0) return;
  // Hits that continue an earlier word take precedence over the token's own.
  std::vector<RuleHit> hits = token.linkedHits;
  // A word whose hits a later word continued yields no result of its own.
  if (hits.empty() && token.linkCount < 1) hits = token.hits;
  if (hits.empty()) return;
  // Brings hits about the same words together so that each group becomes one result. The sort is
  // stable because candidate order matters: the last candidate's intent is what analyseTypedText
  // compares.
  std::stable_sort(hits.begin(), hits.end(),
                   [](const RuleHit& a, const RuleHit& b) { return a.wordIds < b.wordIds; });
  std::vector<IntentCandidate> candidates;
  auto emit = [&](const RuleHit& hit) {
    IntentResult result;
    if (hit.wordIds.empty()) {
      appendWithLast(&result.phraseWordIds, token.phraseWordIds, token.intentsWordId);
      appendWithLast(&result.phraseWords, token.phraseWords, token.text);
    } else {
      result.phraseWordIds = hit.wordIds;
      result.phraseWords = hit.texts;
    }
    result.sentiment = token.sentiment;
    result.timePhraseWordIds = token.timePhraseWordIds;
    result.timeValue = token.timeValue;
    result.candidates = candidates;
    if (learn) learnResult(result, 1);
    list->push_back(std::move(result));
  };
  for (size_t i = 0; i < hits.size(); ++i) {
    if (i > 0 && hits[i - 1].wordIds != hits[i].wordIds) {
      emit(hits[i - 1]);
      candidates.clear();
    }
    const RuleNode* node = hits[i].node;
    for (uint8_t o = 0; o < node->outcomeCount; ++o) {
      const uint32_t outcome = node->outcomes[o];
      // An outcome packs the intent in bits 24 to 30 and the category in the low 24 bits:
      // 0x05010203 is intent 5 with category 0x010203. Entries with the top bit set are left out.
      if ((outcome & 0x80000000) != 0) continue;
      const uint32_t intent = (outcome >> 24) & 0x7F;
      const uint32_t category = outcome & 0xFFFFFF;
      if (intent != 0 || category != 0)
        candidates.push_back({intent, category, 0, hits[i].typeCode});
    }
  }
  if (!candidates.empty()) emit(hits.back());
}

// Tries the last two words as a pair and falls back on the last word alone when there is no pair
// or addNgram returns false for it.
void IntentEngine::learnNgrams(const std::vector<IntentToken>& tokens) {
  if (tokens.empty()) return;
  bool found = false;
  if (tokens.size() >= 2) {
    const uint32_t pair[2] = {tokens[tokens.size() - 2].intentsWordId, tokens.back().intentsWordId};
    found = model_.addNgram(pair);
  }
  if (!found) {
    const uint32_t single[1] = {tokens.back().intentsWordId};
    model_.addNgram(single);
  }
}
