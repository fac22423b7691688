// The correction lists: scoring the error-correction results and the context words against the
// typed text, lifting the words the context predicts, and merging both lists into the candidate
// array. Two written forms of one word are recognised by the rule forms of the language's locale
// record: the typed text and a candidate "share a form" when one of their non-empty forms is
// equal.
//
// Every comparison of a prefix or of a unit at a position stays inside both texts: a text too
// short for it does not match. A typed tail is appended only while the candidate's text stays
// within the 254 units of a word.
#include <algorithm>
#include <vector>

#include "EngineStatus.h"
#include "Hangul.h"
#include "UnicodeCase.h"
#include "engine/core/CorrectionMerge.h"
#include "engine/core/PredictionCore.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/install/DictionarySetManager.h"
#include "engine/keyboard/EditDistanceMatrix.h"
#include "input/LocaleRecord.h"
#include "input/LocaleRegistry.h"
#include "input/LocaleRules.h"

namespace {

// Added to the cost of each context word, and also the margin the ceiling keeps above the costs it
// is built from, so that the subtraction in combineScores leaves something over.
constexpr uint64_t kEditCost = 1000;
constexpr uint32_t kSharedFormKind = 2;
// Set by scoreCorrectionNodes for a word that begins with the lookup text. Three later steps
// depend on it: combineScores replaces the word's score by the largest one,
// fillFromCorrectionLists may prefer it to a better scored context word, and
// markCorrectionCandidate uses stricter conditions before it flags the word or adds a tail.
constexpr uint8_t kNodeTypedPrefix = 0x01;
constexpr uint8_t kNodeSharedForm = 0x02;
constexpr uint32_t kTailCharacterProperty = 0x40;
constexpr uint8_t kAttributeCapitals = 0x80;
constexpr uint8_t kAttributeFirstUpper = 0x04;
constexpr uint8_t kAttributeFirstLower = 0x02;
constexpr uint8_t kAttributeForceUpper = 0x01;
constexpr uint8_t kAttributeJamo = 0x20;
constexpr uint8_t kAttributePhrase = 0x10;

// The first count units of a and b are equal; false when either text is shorter.
bool samePrefix(const char16_t* a, uint64_t aLength, const char16_t* b, uint64_t bLength,
                uint64_t count) {
  // This test has to come first, because std::equal reads count units from both texts without
  // knowing where either one ends.
  if (aLength < count || bLength < count) return false;
  return std::equal(a, a + count, b);
}

// Two empty strings are not equal here. Otherwise two words that both lack a second rule form
// would be taken for two written forms of one word.
bool sameString(const WideString& a, const WideString& b) {
  return a.isNonEmpty() && b.isNonEmpty() && a.length() == b.length() &&
         std::equal(a.data(), a.data() + a.length(), b.data());
}

uint64_t unitCount(const char16_t* text) { return std::char_traits<char16_t>::length(text); }

}  // namespace

// Writes the two rule forms of the text into ruleForms_, overwriting those of the previous text.
// It also leaves the dictionary's locale record selected in languages_, which scoreCorrectionNodes
// reads afterwards. A caller that still needs the earlier forms must copy them first, as
// transformTyped does.
EngineResult PredictionCore::transformText(const char16_t* text, uint64_t length,
                                           DictionaryBase* dictionary) {
  // The length limit bounds the copy into padded below. On this return ruleForms_ still holds the
  // forms of an earlier text, which is why sharesTypedForm asks for the result of the
  // transformation.
  if (text == nullptr || dictionary == nullptr || length > kLookupMaxUnits) {
    return kResultBadArgument;
  }
  languages_.selectLocaleRecordFor(dictionary, localeRegistry_);
  const LocaleRecord* record = languages_.cachedLocaleRecord();
  if (record == nullptr) return kResultSuccess;
  // The rules may look one unit past the word: it is followed by a blank.
  char16_t padded[kWordTextUnits + 1] = {};
  std::copy(text, text + length, padded);
  padded[length] = u' ';
  return applyLocaleRules(&record->ruleGroups, padded, length, &ruleForms_[0], &ruleForms_[1],
                          nullptr);
}

// Keeps the forms of the typed text in typedForms_, so that transformText can then run for one
// candidate after another and sharesTypedForm can compare each with the same typed text. Both
// forms are cleared first: after a failed transformation they are empty and match nothing, instead
// of belonging to the previous input.
EngineResult PredictionCore::transformTyped(const char16_t* text, uint64_t length,
                                            DictionaryBase* dictionary) {
  typedForms_[0].clear();
  typedForms_[1].clear();
  const EngineResult result = transformText(text, length, dictionary);
  if (result != kResultSuccess) return result;
  for (int i = 0; i < 2; ++i) {
    if (ruleForms_[i].isNonEmpty() && !typedForms_[i].assign(ruleForms_[i])) {
      return kResultOutOfMemory;
    }
  }
  return kResultSuccess;
}

// Expects transformTyped to have run for the typed text and transformText for the candidate, in
// that order; the argument is the result of the second call. Either typed form may equal either
// candidate form, so all four pairs are tried.
bool PredictionCore::sharesTypedForm(EngineResult transformed) const {
  if (transformed != kResultSuccess) return false;
  for (const WideString& typed : typedForms_) {
    for (const WideString& form : ruleForms_) {
      if (sameString(typed, form)) return true;
    }
  }
  return false;
}

// The pointers handed out lead into ruleForms_ and hold only until the next transformText call,
// which scoring a single candidate already makes. They stay unwritten when the transformation
// fails or the first form is longer than kLookupMaxUnits. The latter still returns success, so the
// caller should set them to null beforehand.
EngineResult PredictionCore::correctionTextsFor(const char16_t* text, uint64_t length,
                                                const char16_t** first, const char16_t** second) {
  const EngineResult result = transformText(text, length, words_.currentLanguageDictionary());
  if (result == kResultSuccess && ruleForms_[0].length() <= kLookupMaxUnits) {
    if (first != nullptr) *first = ruleForms_[0].data();
    if (second != nullptr) *second = ruleForms_[1].data();
  }
  return result;
}

// The value in *kind is both input and output: it is passed into scoreEdit as the starting kind
// and replaced by the kind found. The typed text is transformed first and the candidate second, as
// sharesTypedForm requires. The result returned is that of the candidate's transformation.
EngineResult PredictionCore::checkCorrectionPair(const char16_t* typed, uint64_t typedLength,
                                                 const char16_t* candidate,
                                                 uint64_t candidateLength, int32_t* kind,
                                                 double* value) {
  DictionaryBase* dictionary = words_.currentLanguageDictionary();
  transformTyped(typed, typedLength, dictionary);
  uint32_t edit = kind != nullptr ? static_cast<uint32_t>(*kind) : 0;
  uint64_t cost = 0;
  double score = 0.0;
  if (typed != nullptr && candidate != nullptr) {
    autoCorrectList_.scoreEdit(typed, typedLength, candidate, candidateLength, &edit, &cost,
                               dictionary, &score);
  }
  // Written before the shared form is tested, so the caller receives the score of the edit itself
  // even when the kind then changes to kSharedFormKind.
  if (value != nullptr) *value = score;
  const EngineResult result = transformText(candidate, candidateLength, dictionary);
  if (sharesTypedForm(result) && autoCorrectList_.probabilities()[kSharedFormKind] > score) {
    edit = kSharedFormKind;
  }
  if (kind != nullptr) *kind = static_cast<int32_t>(edit);
  return result;
}

// Learns which kind of edit turned the typed text into the accepted word. Nothing is learned, yet
// success is returned, when the two are further apart than the matrix tolerates; cheap tests come
// first and the scoring last. The kind is chosen by the same rule as in checkCorrectionPair.
EngineResult PredictionCore::learnCorrectionKind(const WideString& typed,
                                                 const WideString& accepted, uint8_t id) {
  if (editDistanceMatrix_ == nullptr) return kResultMissingObject;
  DictionaryBase* dictionary = nullptr;
  // For the ids 0, 3 and 0xFF the dictionary stays null. The matrix then works without a
  // correction dictionary, and transformTyped further down ends the call with kResultBadArgument
  // before a kind is learned.
  if (id != 0 && id != 3 && id != 0xFF && dictionaryManager() != nullptr) {
    dictionary = dictionaryManager()->findDictionary(id);
  }
  auto* correction = dynamic_cast<CorrectionDictionary*>(dictionary);
  EngineResult result = editDistanceMatrix_->setInput(
      typed.data(), static_cast<uint32_t>(typed.length()), correction);
  if (result != kResultSuccess) return result;
  // The lengths are unsigned, so the smaller is taken from the larger: 5 and 8 units give 3, where
  // 5 - 8 would wrap to a huge number. Each unit of difference needs at least one insertion or
  // deletion, so a difference above the tolerance settles the matter without filling the matrix.
  const uint64_t difference = typed.length() > accepted.length()
                                  ? typed.length() - accepted.length()
                                  : accepted.length() - typed.length();
  if (difference > editDistanceMatrix_->tolerance()) return kResultSuccess;
  int32_t within = 0;
  result = editDistanceMatrix_->matchPrefix(
      accepted.data(), static_cast<uint32_t>(accepted.length()), &within, correction);
  if (result != kResultSuccess || within == 0) return result;
  result = transformTyped(typed.data(), typed.length(), dictionary);
  if (result != kResultSuccess) return result;
  uint32_t kind = 0;
  uint64_t cost = 0;
  double score = 0.0;
  autoCorrectList_.scoreEdit(typed.data(), typed.length(), accepted.data(), accepted.length(),
                             &kind, &cost, dictionary, &score);
  result = transformText(accepted.data(), accepted.length(), dictionary);
  if (result != kResultSuccess) return result;
  // A shared form replaces the kind of the edit only when its own probability is higher than the
  // score the edit reached.
  if (sharesTypedForm(result) && autoCorrectList_.probabilities()[kSharedFormKind] > score) {
    kind = kSharedFormKind;
  }
  autoCorrectList_.learnKind(kind);
  return kResultSuccess;
}

// Whether a correction node of cost 0 is the typed word itself; *exact may drop to 0 for a word
// whose stored case differs from the typed one.
EngineResult PredictionCore::isTypedWord(const CorrectionMergeRequest& request,
                                         RankedListNode* node, bool* typedWord, bool* removed,
                                         uint8_t* exact) {
  *typedWord = false;
  *removed = false;
  // Zero-filled because unitCount finds the end of the text by its closing zero.
  char16_t text[kWordTextUnits] = {};
  uint8_t attribute = 0;
  const WordId word = static_cast<WordId>(node->item);
  EngineResult result = words_.getWordText(word, text, &attribute);
  if (result != kResultSuccess) return result;
  const uint64_t n = unitCount(text);
  const uint64_t length = request.length;
  const char16_t* lookup = request.lookup;
  // The letters are compared with the lookup text, the capitals are checked on the typed text.
  // With an upper case request, n <= length here and the length needed by samePrefix together
  // demand equally long texts, and the first n typed units must all be capitals. Without one, a
  // longer word that begins with the lookup text counts too.
  if ((attribute & kAttributeCapitals) != 0) {
    bool capitals = requestState_.upperCaseRequest == 0;
    if (!capitals && n <= length) {
      capitals = std::all_of(request.typed, request.typed + n,
                             [](char16_t u) { return unicodeIsUpperCase(u) != 0; });
    }
    *typedWord = capitals && samePrefix(text, n, lookup, length, length);
  } else if ((attribute & (kAttributeFirstUpper | kAttributeForceUpper)) != 0 &&
             (attribute & kAttributeFirstLower) == 0) {
    // Here the stored word wants a capital at its start only, so one typed unit decides; the
    // length test keeps an empty input from being read.
    const bool firstUpper = length > 0 && unicodeIsUpperCase(request.typed[0]) != 0;
    *typedWord = (firstUpper || requestState_.upperCaseRequest == 0) &&
                 samePrefix(text, n, lookup, length, length);
  } else if ((attribute & kAttributeFirstUpper) != 0 && (attribute & kAttributeFirstLower) != 0) {
    // A word with both first-letter bits has no single case to test, so its stored case is rebuilt
    // and compared with the typed text instead of the lookup text. If the case cannot be rebuilt,
    // the word is accepted as typed.
    char16_t cased[kWordTextUnits] = {};
    if (candidateBuilders().applyStoredCase(*this, word, text, n, cased) == kResultSuccess) {
      *typedWord = samePrefix(cased, unitCount(cased), request.typed, length, length);
      // The same *exact is passed for each node of the list, so this also takes back a 1 that an
      // earlier node has set; a later node can set it again.
      if (!*typedWord) *exact = 0;
    } else {
      *typedWord = true;
    }
  } else if (n == length) {
    *typedWord = samePrefix(text, n, lookup, length, length);
  } else if ((attribute & kAttributeJamo) != 0) {
    // Reached only when the text and the input differ in length, as a word of syllables does from
    // an input of single jamo. The buffer reserves five units for each unit of the text and one
    // for the closing zero.
    char16_t jamo[kWordTextUnits * 5 + 1] = {};
    if (hangulDecomposeSyllables(text, jamo) != kResultSuccess) return kResultBadData;
    // The node leaves the correction list at once, while *typedWord stays false. The *removed flag
    // tells markExactWords that the list has become shorter.
    if (unitCount(jamo) == length) {
      correctionList().remove(node);
      *removed = true;
      *exact = 1;
    }
  } else {
    *typedWord = true;
  }
  return kResultSuccess;
}

// Looks only at nodes of cost 0, so it has to run before scoreCorrectionNodes hands the costs to
// scoreEdit for rewriting. When several nodes count as the typed word, *typedWord keeps the last
// of them.
EngineResult PredictionCore::markExactWords(const CorrectionMergeRequest& request, uint8_t* exact,
                                            WordId* typedWord) {
  RankedList& corrections = correctionList();
  RankedListNode* node = corrections.head;
  for (uint16_t i = 0; i < corrections.count && node != nullptr;) {
    // Read before isTypedWord is called, because that call may remove the node from the list.
    RankedListNode* next = node->next;
    if (node->primaryKey != 0) {
      node = next;
      ++i;
      continue;
    }
    bool counts = false;
    bool removed = false;
    const EngineResult result = isTypedWord(request, node, &counts, &removed, exact);
    if (result != kResultSuccess) return result;
    if (counts) {
      *typedWord = static_cast<WordId>(node->item);
      std::vector<WordAssociation> associations;
      const bool associated =
          associationLookup_ != 0 &&
          words_.collectAssociations(*typedWord, &associations) == kResultSuccess &&
          !associations.empty();
      // A typed word that has associations, or any typed word while languageOptionValue_ is set,
      // is still reported in *typedWord but does not make the input exact.
      if (!associated && languageOptionValue_ == 0) *exact = 1;
    }
    node = next;
    // After a removal the next node has moved into position i. With three nodes and the first one
    // removed, i stays 0 and the two remaining nodes are still visited.
    if (!removed) ++i;
  }
  return kResultSuccess;
}

// True means that the language contributes no cache words. If the first language of the request is
// kDictionaryNoSuggestions, this holds for every id, and without a dictionary manager no language
// can be shown to be enabled.
bool PredictionCore::skipsCacheLanguage(const CorrectionMergeRequest& request, uint8_t id) {
  if (id == kDictionaryNoSuggestions || request.firstLanguage == kDictionaryNoSuggestions) {
    return true;
  }
  if (dictionaryManager() == nullptr || !dictionaryManager()->stateTable()->isEnabled(id))
    return true;
  // With secondOption set, only the request language, the id 0xFF and ids that checkSameLanguage
  // accepts remain. Without a dictionary set manager the last group cannot be checked and is
  // skipped.
  if (request.collection.secondOption != 0 && id != request.requestLanguage && id != 0xFF) {
    return dictionarySetManager_ == nullptr ||
           dictionarySetManager_->checkSameLanguage(request.requestLanguage, id) != kResultSuccess;
  }
  return false;
}

static bool listHoldsItem(const RankedList& list, int32_t item) {
  const RankedListNode* node = list.head;
  for (uint16_t i = 0; i < list.count && node != nullptr; ++i, node = node->next) {
    if (node->item == item) return true;
  }
  return false;
}

// Fills the context list with cache words, the first language ahead of the others. The typed word
// and words already in the correction list are left out, so a word does not compete with itself
// when the two lists are merged.
EngineResult PredictionCore::addShortInputCacheWords(const CorrectionMergeRequest& request,
                                                     WordId typedWord) {
  RankedList& context = contextList();
  context.frozenCount = 0;
  std::vector<uint8_t> order;
  if (request.firstLanguage != 0) order.push_back(request.firstLanguage);
  for (uint16_t i = 0; i < words_.languageCount() && words_.languageIds() != nullptr; ++i) {
    if (words_.languageIds()[i] != request.firstLanguage) order.push_back(words_.languageIds()[i]);
  }
  // One table serves all languages and is refilled by each collection, so its words must be
  // inserted into the context list before the next language is collected. liftPredictedWords later
  // reuses the same table.
  CacheCandidate* table = state_.tables.cacheCandidates;
  for (size_t l = 0; l < order.size() && table != nullptr; ++l) {
    if (!skipsCacheLanguage(request, order[l])) {
      uint64_t found = 0;
      const EngineResult result = candidateBuilders().collectCacheCandidates(
          *this, request.collection, order[l], kCollectCacheWords, table,
          state_.tables.combinedCount, &found);
      // A language without matching words answers kResultNotFound, which must not keep the
      // remaining languages from being asked.
      if (result != kResultSuccess && result != kResultNotFound) return result;
      for (uint64_t e = 0; e < found && context.count < context.capacity; ++e) {
        const int32_t item = static_cast<int32_t>(table[e].wordId);
        if (table[e].wordId == typedWord || listHoldsItem(correctionList(), item)) continue;
        context.insert(item, 0, table[e].count);
      }
    }
    // Marks the end of the first language's words, before words of other languages follow. The
    // mark is set even if that language was skipped; without a first language it stays 0.
    if (request.firstLanguage != 0 && l == 0) context.frozenCount = context.count;
  }
  return kResultSuccess;
}

// The steps depend on each other. The typed forms must exist before candidates are scored, exact
// words are found while the costs are still those of the list, and the context list must be
// complete before its totals are taken. Scores are combined last, once counts, costs and ceiling
// are settled. *exactWord is written only when a node of cost 0 decides it, so the caller must
// give it a starting value.
EngineResult PredictionCore::mergeCorrectionLists(const CorrectionMergeRequest& request,
                                                  uint8_t* exactWord) {
  if (request.typed == nullptr || request.lookup == nullptr || exactWord == nullptr) {
    return kResultBadArgument;
  }
  DictionaryBase* dictionary = words_.currentLanguageDictionary();
  EngineResult result = transformTyped(request.lookup, request.length, dictionary);
  // kResultBadArgument, as for a language without a dictionary, is tolerated: the typed forms are
  // then empty, no candidate shares a form, and the merge goes on with edit scores alone.
  if (result != kResultSuccess && result != kResultBadArgument) return result;
  WordId typedWord = 0;
  result = markExactWords(request, exactWord, &typedWord);
  if (result != kResultSuccess) return result;
  if (request.length <= 3 && useShortInputCacheWords_ != 0 && request.skipCacheWords != 1) {
    result = addShortInputCacheWords(request, typedWord);
    if (result != kResultSuccess) return result;
  }
  CorrectionTotals totals;
  result = scoreCorrectionNodes(request, dictionary, &totals);
  if (result != kResultSuccess) return result;
  scoreContextNodes(&totals);
  if (useContextCandidates_ != 0) {
    result = liftPredictedWords(request, totals.largestCount);
    if (result != kResultSuccess) return result;
  }
  combineScores(totals);
  correctionList().sortFrozenByScore();
  contextList().sortFrozenByScore();
  return kResultSuccess;
}

// Gives each correction node its base score and gathers the totals that the context words and
// combineScores need. A word whose text cannot be read ends the whole merge with that error.
EngineResult PredictionCore::scoreCorrectionNodes(const CorrectionMergeRequest& request,
                                                  DictionaryBase* dictionary,
                                                  CorrectionTotals* totals) {
  const double sharedProbability = autoCorrectList_.probabilities()[kSharedFormKind];
  RankedList& corrections = correctionList();
  RankedListNode* node = corrections.head;
  double scoreSum = 0.0;
  for (uint16_t i = 0; i < corrections.count && node != nullptr; ++i, node = node->next) {
    totals->countSum += node->secondaryKey;
    totals->largestCount = std::max(totals->largestCount, node->secondaryKey);
    totals->largestCost = std::max(totals->largestCost, node->primaryKey);
    char16_t text[kWordTextUnits] = {};
    uint8_t attribute = 0;
    const EngineResult result =
        words_.getWordText(static_cast<WordId>(node->item), text, &attribute);
    if (result != kResultSuccess) return result;
    const uint64_t n = unitCount(text);
    uint32_t kind = 0;
    autoCorrectList_.scoreEdit(request.lookup, request.length, text, n, &kind, &node->primaryKey,
                               dictionary, &node->score);
    // An edit of a higher kind does not earn the prefix flag even if the text happens to begin
    // with the lookup text. For the lookup text "hel", the word "hello" gets it when its kind is 0
    // or 1.
    if (kind <= 1 && samePrefix(request.lookup, request.length, text, n, request.length)) {
      node->flag |= kNodeTypedPrefix;
    }
    if (sharesTypedForm(transformText(text, n, dictionary))) {
      // A shared form lifts a weak score to its own probability and rewards a strong one slightly.
      // If that probability were 0.9, a score of 0.5 would become 0.9 and a score of 0.95 would
      // become 0.9975.
      if (node->score < sharedProbability) {
        node->flag |= kNodeSharedForm;
        node->score = sharedProbability;
      } else {
        node->score *= 1.05;
      }
      // This is the record that transformText has just selected for the same dictionary. Its text
      // pairs are passed on so that the cost can be adjusted for substitutions between the two
      // written forms.
      if (const LocaleRecord* record = languages_.cachedLocaleRecord()) {
        std::vector<SubstitutionPair> pairs;
        for (uint64_t p = 0; p < record->textPairs.count; ++p) {
          const LocaleTextPair& pair = record->textPairs.pairs[p];
          pairs.push_back({pair.first, pair.firstLength, pair.second, pair.secondLength});
        }
        AutoCorrectList::adjustCostForSubstitutions(
            &node->primaryKey, request.lookup, request.length, text, n, pairs.data(), pairs.size());
      }
    }
    totals->largestScore = std::max(totals->largestScore, node->score);
    scoreSum += node->score;
  }
  // An empty correction list gives an average of 0 instead of a division by zero, and the context
  // words then start from 0 in mode 0.
  totals->averageScore = corrections.count != 0 ? scoreSum / corrections.count : 0.0;
  return kResultSuccess;
}

// Adds the context words to the totals and raises their costs; their scores are left to
// combineScores. The ceiling ends above every context cost. With a largest cost of 2000 and a
// limit of 1500 it starts at 3000; a context word of cost 2500 rises to 3500 and pushes it to
// 4500.
void PredictionCore::scoreContextNodes(CorrectionTotals* totals) {
  // A negative limit is raised to 0 before the cast, since as an unsigned number it would become
  // an enormous ceiling.
  const uint64_t limit = editDistanceMatrix_ != nullptr
                             ? static_cast<uint64_t>(std::max(0, editDistanceMatrix_->costLimit()))
                             : 0;
  totals->ceiling = std::max(totals->largestCost, limit) + kEditCost;
  RankedList& context = contextList();
  RankedListNode* node = context.head;
  for (uint16_t i = 0; i < context.count && node != nullptr; ++i, node = node->next) {
    totals->countSum += node->secondaryKey;
    totals->largestCount = std::max(totals->largestCount, node->secondaryKey);
    node->primaryKey += kEditCost;
    if (node->primaryKey >= totals->ceiling) totals->ceiling = node->primaryKey + kEditCost;
  }
}

// Raises the counts of words that the previous words predict. Only words already in one of the
// lists gain; a predicted word found in neither is not added.
EngineResult PredictionCore::liftPredictedWords(const CorrectionMergeRequest& request,
                                                uint64_t largestCount) {
  CacheCandidate* table = state_.tables.cacheCandidates;
  if (table == nullptr) return kResultSuccess;
  uint64_t found = 0;
  const EngineResult result = candidateBuilders().collectNextWordsIntoCacheTable(
      *this, request.previous, request.beforePrevious, table, state_.tables.combinedCount, &found);
  if (result != kResultSuccess && result != kResultNotFound) return result;
  for (uint64_t u = 0; u < found; ++u) {
    // Each lift lies above the largest count of both lists and falls with the rank of the
    // prediction: with a largest count of 50 and three predictions the lifts are 53, 52 and 51.
    const uint64_t lift = largestCount + found - u;
    const int32_t item = static_cast<int32_t>(table[u].wordId);
    bool raised = false;
    for (RankedList* list : {&correctionList(), &contextList()}) {
      if (raised) break;
      RankedListNode* node = list->head;
      for (uint16_t i = 0; i < list->count && node != nullptr; ++i, node = node->next) {
        if (node->item != item) continue;
        // A count is never lowered, so a word predicted twice keeps the lift of its better rank.
        if (node->secondaryKey < lift) {
          node->secondaryKey = lift;
          raised = true;
        }
        // Only the first correction node with the word is considered.
        if (list == &correctionList()) break;
        if (raised) break;
      }
    }
  }
  return kResultSuccess;
}

// Turns base scores into final ones, by which both lists are then sorted. If no word has a count
// there is nothing to divide by, and the scores stay as they are.
void PredictionCore::combineScores(const CorrectionTotals& totals) {
  if (totals.countSum == 0) return;
  const double ceiling = static_cast<double>(totals.ceiling);
  auto share = [&](RankedListNode* node) {
    // The count adds its share of at most about a tenth unless it was lifted, the cost up to 0.8
    // when it is low. A count of 30 in a sum of 100 adds 0.03, and a cost of 1000 under a ceiling
    // of 4000 adds 0.6, together 0.63.
    node->score +=
        0.1 * static_cast<double>(node->secondaryKey) / static_cast<double>(totals.countSum) +
        0.8 * static_cast<double>(totals.ceiling - node->primaryKey) / ceiling;
  };
  RankedList& corrections = correctionList();
  RankedListNode* node = corrections.head;
  for (uint16_t i = 0; i < corrections.count && node != nullptr; ++i, node = node->next) {
    if ((node->flag & kNodeTypedPrefix) != 0) node->score = totals.largestScore;
    share(node);
  }
  const int32_t mode = typedWordParameters_.promotionMode;
  RankedList& context = contextList();
  node = context.head;
  for (uint16_t i = 0; i < context.count && node != nullptr; ++i, node = node->next) {
    // Context words were never compared with the typed text, so they borrow a base score from the
    // corrections: the average in mode 0, the largest in modes 1 and 2, none in other modes.
    if (mode == 0) node->score += totals.averageScore;
    if (mode == 1 || mode == 2) node->score += totals.largestScore;
    share(node);
  }
}

// Appends the typed tail to the candidate's text while it stays within a word's units.
static void appendTail(SuggestionWord& word, const char16_t* tail, uint64_t tailLength) {
  // The tail is added whole or not at all: 250 units and a tail of 5 would make 255, so the text
  // stays unchanged.
  if (word.text.length() + tailLength > kLookupMaxUnits) return;
  if (word.text.append(WideString(tail, tailLength))) word.textLength = word.text.length();
}

// The answer depends on the language of the candidate word, not on the language being typed. A
// missing registry, language code or character entry means that the unit is not appended.
bool PredictionCore::tailUnitAppends(WordId word, char16_t unit) {
  const char16_t* code = nullptr;
  if (localeRegistry_ == nullptr || languages_.languageCodeOfWord(word, &code) != 1 ||
      code == nullptr) {
    return false;
  }
  const LocaleCharacterEntry* entry = localeRegistry_->findCharacterEntry(code, unit);
  return entry != nullptr && (entry->properties & kTailCharacterProperty) != 0;
}

void PredictionCore::markCorrectionCandidate(const CorrectionFill& fill, const RankedListNode& node,
                                             SuggestionWord& word) {
  const bool typedPrefix = (node.flag & kNodeTypedPrefix) != 0;
  // A tail longer than the typed text is ignored, which also keeps the subtraction below from
  // wrapping. For seven typed units and a tail of two, the tail starts at unit 5.
  const bool withTail = fill.tailLength != 0 && fill.tailLength <= fill.typedLength;
  const char16_t* tail = withTail ? fill.typed + (fill.typedLength - fill.tailLength) : nullptr;
  if (!typedPrefix) {
    word.flags = kCandidateCorrection;
    if (withTail && tailUnitAppends(word.wordId, tail[0])) appendTail(word, tail, fill.tailLength);
    return;
  }
  // A word that merely continues the typed text keeps its flags unless there is a tail and the
  // word is long enough.
  if (!withTail || word.textLength < fill.minimumLength) return;
  word.flags = kCandidateCorrection;
  const uint64_t position = fill.typedLength - fill.tailLength;
  if (position >= word.text.length()) return;  // the text ends before the tail's place
  // If the word already has the tail's first unit at that position, it contains the start of the
  // tail itself and appending would double it.
  if (tail[0] == word.text.data()[position] || !tailUnitAppends(word.wordId, tail[0])) return;
  if ((word.attribute & kAttributePhrase) != 0) {
    word.flags |= kCandidateTailNotAppended;
  } else {
    appendTail(word, tail, fill.tailLength);
  }
}

// Merges the two lists, both already sorted by score, behind the candidates the array holds on
// entry. *count is that number on entry and grows with each word added, up to fill.limit. The
// slots from there on must point to candidates: a node that meets a null slot is passed over
// without being stored.
EngineResult PredictionCore::fillFromCorrectionLists(const CorrectionFill& fill,
                                                     RankedSuggestion** candidates,
                                                     uint16_t* count) {
  if (candidates == nullptr || count == nullptr || fill.typed == nullptr) {
    return kResultBadArgument;
  }
  const uint16_t entryCount = *count;
  RankedList& corrections = correctionList();
  RankedList& context = contextList();
  RankedListNode* c = corrections.head;
  RankedListNode* x = context.head;
  uint16_t ci = 0;
  uint16_t xi = 0;
  while (*count < fill.limit && (ci < corrections.count || xi < context.count)) {
    const bool cLeft = ci < corrections.count && c != nullptr;
    const bool xLeft = xi < context.count && x != nullptr;
    if (!cLeft && !xLeft) break;
    // Corrections win a tie. A correction that begins with the lookup text also goes ahead of a
    // better scored context word when its count is higher.
    const bool fromCorrections =
        cLeft && (!xLeft || c->score >= x->score ||
                  ((c->flag & kNodeTypedPrefix) != 0 && x->secondaryKey < c->secondaryKey));
    RankedListNode* node = fromCorrections ? c : x;
    const WordId id = static_cast<WordId>(node->item);
    // Only the entries present on entry are searched. A word found there gets the new cost but
    // keeps its place, and *count does not grow.
    RankedSuggestion** end = candidates + entryCount;
    RankedSuggestion** present = std::find_if(
        candidates, end, [&](RankedSuggestion* s) { return s != nullptr && s->word.wordId == id; });
    if (present != end) {
      (*present)->word.correctionCost = node->primaryKey;
    } else if (RankedSuggestion* candidate = candidates[*count]) {
      SuggestionWord& word = candidate->word;
      word.wordId = id;
      word.correctionCost = node->primaryKey;
      if (word.text.isEmpty()) {
        const EngineResult result = candidateBuilders().fillCandidateText(*this, &word);
        if (result != kResultSuccess) return result;
      }
      // Has to be set before markCorrectionCandidate, which compares it with the minimum length.
      word.textLength = word.text.length();
      if (fromCorrections) {
        // A context word that begins with the typed text completes it and is not flagged as a
        // correction; any other one is.
        markCorrectionCandidate(fill, *node, word);
      } else if (!samePrefix(word.text.data(), word.text.length(), fill.typed, fill.typedLength,
                             fill.typedLength)) {
        word.flags = kCandidateCorrection;
      }
      word.score = node->score;
      word.textLength = word.text.length();
      ++*count;
    }
    if (fromCorrections) {
      c = c->next;
      ++ci;
    } else {
      x = x->next;
      ++xi;
    }
  }
  return kResultSuccess;
}
