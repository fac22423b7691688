// The correction lists: scoring the error-correction results and the context words against the
// typed text, lifting the words the context predicts, and merging both lists into the candidate
// array.
//
// Every comparison of a prefix or of a unit at a position stays inside both texts: a text too
// short for it does not match. A typed tail is appended only while the candidate's text stays
// within the 254 units of a word.
#include "engine/core/CorrectionLists.h"

#include <algorithm>
#include <vector>

#include "EngineStatus.h"
#include "Hangul.h"
#include "UnicodeCase.h"
#include "engine/core/CandidateRequest.h"
#include "engine/core/CandidateSettings.h"
#include "engine/core/CandidateTables.h"
#include "engine/core/CorrectionMerge.h"
#include "engine/core/LanguageTables.h"
#include "engine/core/RankedSuggestion.h"
#include "engine/core/WordLookup.h"
#include "engine/dictionary/AutoCorrectList.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/install/DictionarySetManager.h"
#include "engine/keyboard/EditDistanceMatrix.h"
#include "input/LocaleRecord.h"
#include "input/LocaleRegistry.h"
#include "input/LocaleRules.h"

namespace {

// The charge a context word pays over its list cost, and the distance kept between the largest
// cost and the ceiling.
constexpr uint64_t kEditCost = 1000;
// Serves both as the edit kind reported for two words with a common rule form and as the index of
// its probability.
constexpr uint32_t kSharedFormKind = 2;
// Set by scoreCorrectionNodes for words that begin with the typed text; combineScores and the
// merge favour them.
constexpr uint8_t kNodeTypedPrefix = 0x01;
constexpr uint8_t kNodeSharedForm = 0x02;
// The property a tail's first unit needs in the locale of the candidate's language before the tail
// is appended.
constexpr uint32_t kTailCharacterProperty = 0x40;
// Several attribute bits can be set on one word, so the order in which isTypedWord tests them
// decides which one counts.
constexpr uint8_t kAttributeCapitals = 0x80;
constexpr uint8_t kAttributeFirstUpper = 0x04;
constexpr uint8_t kAttributeFirstLower = 0x02;
constexpr uint8_t kAttributeForceUpper = 0x01;
constexpr uint8_t kAttributeJamo = 0x20;
constexpr uint8_t kAttributePhrase = 0x10;

// The first count units of a and b are equal; false when either text is shorter.
bool samePrefix(const char16_t* a, uint64_t aLength, const char16_t* b, uint64_t bLength,
                uint64_t count) {
  // Checked first because std::equal would read past the shorter text. A count of 0 matches.
  if (aLength < count || bLength < count) return false;
  return std::equal(a, a + count, b);
}

bool sameString(const WideString& a, const WideString& b) {
  // Two empty forms are not equal; otherwise any two words for which the rules yield nothing would
  // share a form.
  return a.isNonEmpty() && b.isNonEmpty() && a.length() == b.length() &&
         std::equal(a.data(), a.data() + a.length(), b.data());
}

uint64_t unitCount(const char16_t* text) { return std::char_traits<char16_t>::length(text); }

}  // namespace

// The forms are left in ruleForms_, where the next transform may overwrite them, so they must be
// used or copied before that.
EngineResult CorrectionLists::transformText(const char16_t* text, uint64_t length,
                                            DictionaryBase* dictionary) {
  return transform(text, length, dictionary, sources_.correctionSettings().localeRegistry);
}

EngineResult CorrectionLists::transform(const char16_t* text, uint64_t length,
                                        DictionaryBase* dictionary,
                                        const LocaleRegistry* registry) {
  // The length limit keeps the word, its blank and the closing NUL inside the padded array below.
  if (text == nullptr || dictionary == nullptr || length > kLookupMaxUnits) {
    return kResultBadArgument;
  }
  // The selected record stays cached in languages_; scoreCorrectionNodes reads it from there after
  // transforming a word.
  languages_.selectLocaleRecordFor(dictionary, registry);
  const LocaleRecord* record = languages_.cachedLocaleRecord();
  // A language without a locale record is no error: there are no rules to apply.
  if (record == nullptr) return kResultSuccess;
  // The rules may look one unit past the word: it is followed by a blank.
  char16_t padded[kWordTextUnits + 1] = {};
  std::copy(text, text + length, padded);
  padded[length] = u' ';
  return applyLocaleRules(&record->ruleGroups, padded, length, &ruleForms_[0], &ruleForms_[1],
                          nullptr);
}

EngineResult CorrectionLists::transformTyped(const char16_t* text, uint64_t length,
                                             DictionaryBase* dictionary,
                                             const LocaleRegistry* registry) {
  // The typed word's forms need a place of their own, because ruleForms_ is used again for each
  // candidate. They are cleared first, so that after a failed transform no form of an earlier
  // typed word can match.
  typedForms_[0].clear();
  typedForms_[1].clear();
  const EngineResult result = transform(text, length, dictionary, registry);
  if (result != kResultSuccess) return result;
  for (int i = 0; i < 2; ++i) {
    if (ruleForms_[i].isNonEmpty() && !typedForms_[i].assign(ruleForms_[i])) {
      return kResultOutOfMemory;
    }
  }
  return kResultSuccess;
}

// Compares each typed form with each candidate form, four pairs in all. The argument is the result
// of the candidate's own transform, which must be the latest one; a failed transform does not
// match.
bool CorrectionLists::sharesTypedForm(EngineResult transformed) const {
  if (transformed != kResultSuccess) return false;
  for (const WideString& typed : typedForms_) {
    for (const WideString& form : ruleForms_) {
      if (sameString(typed, form)) return true;
    }
  }
  return false;
}

EngineResult CorrectionLists::correctionTextsFor(const char16_t* text, uint64_t length,
                                                 const char16_t** first, const char16_t** second) {
  const EngineResult result = transformText(text, length, words_.currentLanguageDictionary());
  // The pointers lead into ruleForms_ and hold until the next transform. If the first form is too
  // long, the outputs stay untouched although the result is success; a caller can tell this by
  // presetting them.
  if (result == kResultSuccess && ruleForms_[0].length() <= kLookupMaxUnits) {
    if (first != nullptr) *first = ruleForms_[0].data();
    if (second != nullptr) *second = ruleForms_[1].data();
  }
  return result;
}

// Scores the edit between the two texts, then replaces its kind by kSharedFormKind if they share a
// rule form and that kind is the likelier one. The value keeps the score of the edit: a score of
// 0.2 against a shared-form probability of 0.5 gives kind 2 and the value 0.2.
EngineResult CorrectionLists::checkCorrectionPair(const char16_t* typed, uint64_t typedLength,
                                                  const char16_t* candidate,
                                                  uint64_t candidateLength, int32_t* kind,
                                                  double* value) {
  const LocaleRegistry* registry = sources_.correctionSettings().localeRegistry;
  DictionaryBase* dictionary = words_.currentLanguageDictionary();
  // The result is not needed: a failed transform leaves both typed forms empty, and then no form
  // is shared.
  transformTyped(typed, typedLength, dictionary, registry);
  // The kind goes in as well as out: scoreEdit starts with the caller's value, and the same value
  // comes back if a text is null.
  uint32_t edit = kind != nullptr ? static_cast<uint32_t>(*kind) : 0;
  uint64_t cost = 0;
  double score = 0.0;
  if (typed != nullptr && candidate != nullptr) {
    autoCorrect_.scoreEdit(typed, typedLength, candidate, candidateLength, &edit, &cost, dictionary,
                           &score);
  }
  if (value != nullptr) *value = score;
  const EngineResult result = transform(candidate, candidateLength, dictionary, registry);
  if (sharesTypedForm(result) && autoCorrect_.probabilities()[kSharedFormKind] > score) {
    edit = kSharedFormKind;
  }
  if (kind != nullptr) *kind = static_cast<int32_t>(edit);
  return result;
}

// Finds out which kind of edit leads from the typed word to the accepted one and reports it to the
// auto-correction. Pairs too far apart for the edit matrix are passed over with success, since
// they say nothing about a typing mistake.
EngineResult CorrectionLists::learnCorrectionKind(const WideString& typed,
                                                  const WideString& accepted, uint8_t id) {
  const CorrectionSettings settings = sources_.correctionSettings();
  EditDistanceMatrix* matrix = settings.editDistance;
  if (matrix == nullptr) return kResultMissingObject;
  DictionaryBase* dictionary = nullptr;
  // These ids are not looked up. Without a dictionary the method gets no further than
  // transformTyped, which refuses a null one, so no kind is learned.
  if (id != 0 && id != 3 && id != 0xFF && words_.dictionaryManager() != nullptr) {
    dictionary = words_.dictionaryManager()->findDictionary(id);
  }
  // Null for a dictionary of another type; the matrix then works without a correction dictionary.
  auto* correction = dynamic_cast<CorrectionDictionary*>(dictionary);
  EngineResult result =
      matrix->setInput(typed.data(), static_cast<uint32_t>(typed.length()), correction);
  if (result != kResultSuccess) return result;
  // The larger length comes first because both are unsigned. Lengths 4 and 9 differ by 5; under a
  // tolerance of 3 nothing is learned.
  const uint64_t difference = typed.length() > accepted.length()
                                  ? typed.length() - accepted.length()
                                  : accepted.length() - typed.length();
  if (difference > matrix->tolerance()) return kResultSuccess;
  int32_t within = 0;
  // Compares against the input that setInput stored above, so the two calls must stay in this
  // order.
  result = matrix->matchPrefix(accepted.data(), static_cast<uint32_t>(accepted.length()), &within,
                               correction);
  if (result != kResultSuccess || within == 0) return result;
  result = transformTyped(typed.data(), typed.length(), dictionary, settings.localeRegistry);
  if (result != kResultSuccess) return result;
  uint32_t kind = 0;
  uint64_t cost = 0;
  double score = 0.0;
  autoCorrect_.scoreEdit(typed.data(), typed.length(), accepted.data(), accepted.length(), &kind,
                         &cost, dictionary, &score);
  result = transform(accepted.data(), accepted.length(), dictionary, settings.localeRegistry);
  if (result != kResultSuccess) return result;
  if (sharesTypedForm(result) && autoCorrect_.probabilities()[kSharedFormKind] > score) {
    kind = kSharedFormKind;
  }
  autoCorrect_.learnKind(kind);
  return kResultSuccess;
}

// Whether a correction node of cost 0 is the typed word itself; *exact may drop to 0 for a word
// whose stored case differs from the typed one.
EngineResult CorrectionLists::isTypedWord(const CorrectionMergeRequest& request,
                                          RankedListNode* node, bool* typedWord, bool* removed,
                                          uint8_t* exact) {
  *typedWord = false;
  *removed = false;
  char16_t text[kWordTextUnits] = {};
  uint8_t attribute = 0;
  const WordId word = static_cast<WordId>(node->item);
  EngineResult result = words_.getWordText(word, text, &attribute);
  if (result != kResultSuccess) return result;
  const uint64_t n = unitCount(text);
  const uint64_t length = request.length;
  const char16_t* lookup = request.lookup;
  // An all-capitals word matches by its letters alone when upperCaseRequest is 0; otherwise the
  // typed text must show the capitals itself.
  if ((attribute & kAttributeCapitals) != 0) {
    bool capitals = requests_.upperCaseRequest == 0;
    // The units tested must exist in the typed text, hence n <= length. The prefix test below
    // needs n >= length, so on this path a word of three units needs exactly three typed capitals.
    if (!capitals && n <= length) {
      capitals = std::all_of(request.typed, request.typed + n,
                             [](char16_t u) { return unicodeIsUpperCase(u) != 0; });
    }
    *typedWord = capitals && samePrefix(text, n, lookup, length, length);
  } else if ((attribute & (kAttributeFirstUpper | kAttributeForceUpper)) != 0 &&
             (attribute & kAttributeFirstLower) == 0) {
    // Here the first typed unit alone speaks for the case. The length test comes first because an
    // empty input has no unit to read.
    const bool firstUpper = length > 0 && unicodeIsUpperCase(request.typed[0]) != 0;
    *typedWord = (firstUpper || requests_.upperCaseRequest == 0) &&
                 samePrefix(text, n, lookup, length, length);
  } else if ((attribute & kAttributeFirstUpper) != 0 && (attribute & kAttributeFirstLower) != 0) {
    char16_t cased[kWordTextUnits] = {};
    // The word's stored case is produced and compared with the text as typed, not with the lookup
    // text. A difference sets the exact flag to 0, even if an earlier node had set it to 1.
    if (sources_.applyStoredCase(word, text, n, cased) == kResultSuccess) {
      *typedWord = samePrefix(cased, unitCount(cased), request.typed, length, length);
      if (!*typedWord) *exact = 0;
    } else {
      *typedWord = true;
    }
  } else if (n == length) {
    *typedWord = samePrefix(text, n, lookup, length, length);
  } else if ((attribute & kAttributeJamo) != 0) {
    // The typed length may count jamo where n counts syllables: two syllables that decompose into
    // three jamo each have n = 2 but match a typed length of 6. The buffer has room for five jamo
    // per unit and a NUL.
    char16_t jamo[kWordTextUnits * 5 + 1] = {};
    if (hangulDecomposeSyllables(text, jamo) != kResultSuccess) return kResultBadData;
    if (unitCount(jamo) == length) {
      // The word leaves the list and counts as exact, yet it is not reported as the typed word, so
      // the caller does not take its id. The node must not be used after this.
      tables_.correctionList.remove(node);
      *removed = true;
      *exact = 1;
    }
  } else {
    *typedWord = true;
  }
  return kResultSuccess;
}

// Judges the corrections of cost 0, the ones that needed no edit. It must run before
// scoreCorrectionNodes, which hands the cost field to scoreEdit for writing. If several nodes
// count as typed, the last one gives the word id.
EngineResult CorrectionLists::markExactWords(const CorrectionMergeRequest& request,
                                             uint32_t languageOption, uint8_t* exact,
                                             WordId* typedWord) {
  RankedList& corrections = tables_.correctionList;
  RankedListNode* node = corrections.head;
  for (uint16_t i = 0; i < corrections.count && node != nullptr;) {
    // Fetched before isTypedWord, which may remove the node from the list.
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
      // A typed word that has associations, or a language option other than 0, does not set the
      // exact flag; the word id is reported all the same.
      if (!associated && languageOption == 0) *exact = 1;
    }
    node = next;
    // A removal has already shortened the list, so the index stays. With three nodes and the first
    // removed, two remain to be visited and i is still 0.
    if (!removed) ++i;
  }
  return kResultSuccess;
}

bool CorrectionLists::skipsCacheLanguage(const CorrectionMergeRequest& request,
                                         const CorrectionSettings& settings, uint8_t id) {
  // As the first language of the request this id shuts off the cache words of all languages, as
  // the id asked about just its own.
  if (id == kDictionaryNoSuggestions || request.firstLanguage == kDictionaryNoSuggestions) {
    return true;
  }
  DictionaryManager* manager = words_.dictionaryManager();
  if (manager == nullptr || !manager->stateTable()->isEnabled(id)) return true;
  // With this option set, a language other than the requested one passes only when the set manager
  // confirms that both are the same language; without a manager it is skipped. The requested
  // language and 0xFF need no confirmation.
  if (request.collection.secondOption != 0 && id != request.requestLanguage && id != 0xFF) {
    DictionarySetManager* sets = settings.dictionarySets;
    return sets == nullptr ||
           sets->checkSameLanguage(request.requestLanguage, id) != kResultSuccess;
  }
  return false;
}

static bool listHoldsItem(const RankedList& list, int32_t item) {
  const RankedListNode* node = list.head;
  // The count and the null link both end the walk, as in the other list loops here.
  for (uint16_t i = 0; i < list.count && node != nullptr; ++i, node = node->next) {
    if (node->item == item) return true;
  }
  return false;
}

// Puts words from the cache into the context list, language by language, so that a very short
// input has more to offer than its corrections.
EngineResult CorrectionLists::addShortInputCacheWords(const CorrectionMergeRequest& request,
                                                      const CorrectionSettings& settings,
                                                      WordId typedWord) {
  RankedList& context = tables_.contextList;
  context.frozenCount = 0;
  std::vector<uint8_t> order;
  // The first language goes in front and is left out of the loop, so it is not asked twice: first
  // language 9 with ids 7, 9 and 12 gives 9, 7, 12.
  if (request.firstLanguage != 0) order.push_back(request.firstLanguage);
  for (uint16_t i = 0; i < words_.languageCount() && words_.languageIds() != nullptr; ++i) {
    if (words_.languageIds()[i] != request.firstLanguage) order.push_back(words_.languageIds()[i]);
  }
  CacheCandidate* table = tables_.cacheCandidates;
  for (size_t l = 0; l < order.size() && table != nullptr; ++l) {
    if (!skipsCacheLanguage(request, settings, order[l])) {
      uint64_t found = 0;
      const EngineResult result = sources_.collectCacheCandidates(
          request.collection, order[l], kCollectCacheWords, table, tables_.combinedCount, &found);
      if (result != kResultSuccess && result != kResultNotFound) return result;
      for (uint64_t e = 0; e < found && context.count < context.capacity; ++e) {
        const int32_t item = static_cast<int32_t>(table[e].wordId);
        // Leaves out the typed word and words the correction list holds; a word in both lists
        // could be offered twice.
        if (table[e].wordId == typedWord || listHoldsItem(tables_.correctionList, item)) continue;
        context.insert(item, 0, table[e].count);
      }
    }
    // Taken after the first language, so words of later languages do not count as frozen: four
    // words from it give 4. Without a first language the value stays 0.
    if (request.firstLanguage != 0 && l == 0) context.frozenCount = context.count;
  }
  return kResultSuccess;
}

// The steps depend on each other: the typed forms are needed for scoring, exact words are found
// while the costs are still those of the list, and cache words must be in before the totals are
// formed. The totals of both scoring passes then feed the lift and the combination, and sorting
// comes last, when the scores are final.
EngineResult CorrectionLists::mergeCorrectionLists(const CorrectionMergeRequest& request,
                                                   uint8_t* exactWord) {
  if (request.typed == nullptr || request.lookup == nullptr || exactWord == nullptr) {
    return kResultBadArgument;
  }
  const CorrectionSettings settings = sources_.correctionSettings();
  DictionaryBase* dictionary = words_.currentLanguageDictionary();
  EngineResult result =
      transformTyped(request.lookup, request.length, dictionary, settings.localeRegistry);
  // A bad argument is let through: without a current dictionary, or with a lookup text that is too
  // long, there are no typed forms and the words are scored without them.
  if (result != kResultSuccess && result != kResultBadArgument) return result;
  WordId typedWord = 0;
  result = markExactWords(request, candidateSettings_.languageOptionValue, exactWord, &typedWord);
  if (result != kResultSuccess) return result;
  if (request.length <= 3 && candidateSettings_.useShortInputCacheWords != 0 &&
      request.skipCacheWords != 1) {
    result = addShortInputCacheWords(request, settings, typedWord);
    if (result != kResultSuccess) return result;
  }
  CorrectionTotals totals;
  result = scoreCorrectionNodes(request, dictionary, settings.localeRegistry, &totals);
  if (result != kResultSuccess) return result;
  scoreContextNodes(settings.editDistance, &totals);
  if (candidateSettings_.useContextCandidates != 0) {
    // By now the largest count covers both lists, so a lifted word ends above each count met while
    // scoring.
    result = liftPredictedWords(request, totals.largestCount);
    if (result != kResultSuccess) return result;
  }
  combineScores(totals, candidateSettings_.typedWordParameters.promotionMode);
  tables_.correctionList.sortFrozenByScore();
  tables_.contextList.sortFrozenByScore();
  return kResultSuccess;
}

// Gives each correction its score and flags and collects the sums that the later steps need. The
// typed forms must be in typedForms_ already, because each word's own forms are compared with
// them.
EngineResult CorrectionLists::scoreCorrectionNodes(const CorrectionMergeRequest& request,
                                                   DictionaryBase* dictionary,
                                                   const LocaleRegistry* registry,
                                                   CorrectionTotals* totals) {
  const double sharedProbability = autoCorrect_.probabilities()[kSharedFormKind];
  RankedList& corrections = tables_.correctionList;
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
    autoCorrect_.scoreEdit(request.lookup, request.length, text, n, &kind, &node->primaryKey,
                           dictionary, &node->score);
    // The whole typed text must begin the word: for "ha", the word "haus" qualifies and "hus" does
    // not. The edit kind must be 0 or 1 as well.
    if (kind <= 1 && samePrefix(request.lookup, request.length, text, n, request.length)) {
      node->flag |= kNodeTypedPrefix;
    }
    if (sharesTypedForm(transform(text, n, dictionary, registry))) {
      // A lower score rises to the shared-form probability; one that has reached it gains five
      // percent. With a probability of 0.5, a score of 0.3 becomes 0.5 and one of 0.6 becomes
      // 0.63.
      if (node->score < sharedProbability) {
        node->flag |= kNodeSharedForm;
        node->score = sharedProbability;
      } else {
        node->score *= 1.05;
      }
      // This is the record that the transform above selected for the same dictionary.
      if (const LocaleRecord* record = languages_.cachedLocaleRecord()) {
        std::vector<SubstitutionPair> pairs;
        for (uint64_t p = 0; p < record->textPairs.count; ++p) {
          const LocaleTextPair& pair = record->textPairs.pairs[p];
          pairs.push_back({pair.first, pair.firstLength, pair.second, pair.secondLength});
        }
        // Receives the cost but not the score, so the score set above stands.
        AutoCorrectList::adjustCostForSubstitutions(
            &node->primaryKey, request.lookup, request.length, text, n, pairs.data(), pairs.size());
      }
    }
    // Taken after the shared-form change, because combineScores gives this value to words with the
    // typed prefix.
    totals->largestScore = std::max(totals->largestScore, node->score);
    scoreSum += node->score;
  }
  // An empty list gives 0 instead of a division by zero.
  totals->averageScore = corrections.count != 0 ? scoreSum / corrections.count : 0.0;
  return kResultSuccess;
}

void CorrectionLists::scoreContextNodes(const EditDistanceMatrix* editDistance,
                                        CorrectionTotals* totals) {
  // A missing matrix and a negative limit both count as 0, so the conversion to unsigned cannot
  // produce a huge limit.
  const uint64_t limit =
      editDistance != nullptr ? static_cast<uint64_t>(std::max(0, editDistance->costLimit())) : 0;
  // Lies one edit above the larger of the two: a largest cost of 2000 and a limit of 3000 give
  // 4000.
  totals->ceiling = std::max(totals->largestCost, limit) + kEditCost;
  RankedList& context = tables_.contextList;
  RankedListNode* node = context.head;
  for (uint16_t i = 0; i < context.count && node != nullptr; ++i, node = node->next) {
    totals->countSum += node->secondaryKey;
    totals->largestCount = std::max(totals->largestCount, node->secondaryKey);
    // A context word is charged one edit more, so cost 0 becomes 1000. If it reaches the ceiling,
    // the ceiling moves up: 3500 becomes 4500 and lifts a ceiling of 4000 to 5500. Otherwise the
    // unsigned difference in combineScores would wrap around for this word.
    node->primaryKey += kEditCost;
    if (node->primaryKey >= totals->ceiling) totals->ceiling = node->primaryKey + kEditCost;
  }
}

// Raises the counts of listed words that the context predicts. Predicted words found in neither
// list are not added.
EngineResult CorrectionLists::liftPredictedWords(const CorrectionMergeRequest& request,
                                                 uint64_t largestCount) {
  CacheCandidate* table = tables_.cacheCandidates;
  if (table == nullptr) return kResultSuccess;
  uint64_t found = 0;
  // The cache table serves again as work space; the cache words collected in it earlier are
  // already in the context list.
  const EngineResult result = sources_.collectNextWordsIntoCacheTable(
      request.previous, request.beforePrevious, table, tables_.combinedCount, &found);
  if (result != kResultSuccess && result != kResultNotFound) return result;
  for (uint64_t u = 0; u < found; ++u) {
    // Earlier predictions get the higher count: a largest count of 20 and three words found give
    // 23, 22 and 21.
    const uint64_t lift = largestCount + found - u;
    const int32_t item = static_cast<int32_t>(table[u].wordId);
    bool raised = false;
    for (RankedList* list : {&tables_.correctionList, &tables_.contextList}) {
      // A word raised among the corrections is not looked for in the context list. A correction
      // whose count already reaches the lift is left alone and does not stop that search.
      if (raised) break;
      RankedListNode* node = list->head;
      for (uint16_t i = 0; i < list->count && node != nullptr; ++i, node = node->next) {
        if (node->item != item) continue;
        if (node->secondaryKey < lift) {
          node->secondaryKey = lift;
          raised = true;
        }
        // Only the first correction node with the word is considered.
        if (list == &tables_.correctionList) break;
        if (raised) break;
      }
    }
  }
  return kResultSuccess;
}

void CorrectionLists::combineScores(const CorrectionTotals& totals, int32_t promotionMode) {
  // Without counts the scores stay as they are; the share below would divide by zero.
  if (totals.countSum == 0) return;
  const double ceiling = static_cast<double>(totals.ceiling);
  auto share = [&](RankedListNode* node) {
    // The cost weighs eight times as much as the count. A count of 5 out of 50 adds 0.01, and a
    // cost of 1000 under a ceiling of 4000 adds 0.6. Lifts are not part of the sum: with a sum of
    // 10, a word lifted to 7 gets 0.07 for its count.
    node->score +=
        0.1 * static_cast<double>(node->secondaryKey) / static_cast<double>(totals.countSum) +
        0.8 * static_cast<double>(totals.ceiling - node->primaryKey) / ceiling;
  };
  RankedList& corrections = tables_.correctionList;
  RankedListNode* node = corrections.head;
  for (uint16_t i = 0; i < corrections.count && node != nullptr; ++i, node = node->next) {
    // Replaces the word's own score before the share is added, so words with the typed prefix
    // differ by count and cost alone.
    if ((node->flag & kNodeTypedPrefix) != 0) node->score = totals.largestScore;
    share(node);
  }
  RankedList& context = tables_.contextList;
  node = context.head;
  for (uint16_t i = 0; i < context.count && node != nullptr; ++i, node = node->next) {
    // The mode picks the base of a context word: the average correction score for 0, the largest
    // for 1 and 2, nothing extra for other values. Correction scores of 0.2 and 0.6 give 0.4 or
    // 0.6.
    if (promotionMode == 0) node->score += totals.averageScore;
    if (promotionMode == 1 || promotionMode == 2) node->score += totals.largestScore;
    share(node);
  }
}

// Appends the typed tail to the candidate's text while it stays within a word's units.
static void appendTail(SuggestionWord& word, const char16_t* tail, uint64_t tailLength) {
  if (word.text.length() + tailLength > kLookupMaxUnits) return;
  // The stored length follows a successful append and is otherwise left as it was.
  if (word.text.append(WideString(tail, tailLength))) word.textLength = word.text.length();
}

// Goes by the language of the word, not by the current one, so candidates of several languages
// each follow their own locale. A missing registry, language code or character entry means that
// the tail is not appended.
bool CorrectionLists::tailUnitAppends(const LocaleRegistry* registry, WordId word, char16_t unit) {
  const char16_t* code = nullptr;
  if (registry == nullptr || languages_.languageCodeOfWord(word, &code) != 1 || code == nullptr) {
    return false;
  }
  const LocaleCharacterEntry* entry = registry->findCharacterEntry(code, unit);
  return entry != nullptr && (entry->properties & kTailCharacterProperty) != 0;
}

void CorrectionLists::markCorrectionCandidate(const CorrectionFill& fill,
                                              const LocaleRegistry* registry,
                                              const RankedListNode& node, SuggestionWord& word) {
  const bool typedPrefix = (node.flag & kNodeTypedPrefix) != 0;
  // A tail longer than the typed text is ignored, since the offset would wrap below zero. Six
  // typed units with a tail of two place the tail at offset 4.
  const bool withTail = fill.tailLength != 0 && fill.tailLength <= fill.typedLength;
  const char16_t* tail = withTail ? fill.typed + (fill.typedLength - fill.tailLength) : nullptr;
  // A word without the typed prefix is marked as a correction with or without a tail; the tail's
  // first unit is read only when there is one.
  if (!typedPrefix) {
    word.flags = kCandidateCorrection;
    if (withTail && tailUnitAppends(registry, word.wordId, tail[0]))
      appendTail(word, tail, fill.tailLength);
    return;
  }
  // A completion without a tail, or shorter than the minimum, keeps the flags it has.
  if (!withTail || word.textLength < fill.minimumLength) return;
  word.flags = kCandidateCorrection;
  const uint64_t position = fill.typedLength - fill.tailLength;
  if (position >= word.text.length()) return;  // the text ends before the tail's place
  // The tail is left off where the word already has its first unit in that place. With "abc-"
  // typed and the tail "-", the offset is 3: "abc-d" stays as it is, while "abcd" becomes "abcd-"
  // if the locale allows it.
  if (tail[0] == word.text.data()[position] || !tailUnitAppends(registry, word.wordId, tail[0]))
    return;
  // A phrase keeps its text, and the flag tells whoever uses the candidate that the tail is still
  // missing.
  if ((word.attribute & kAttributePhrase) != 0) {
    word.flags |= kCandidateTailNotAppended;
  } else {
    appendTail(word, tail, fill.tailLength);
  }
}

// Merges the two lists by comparing their front nodes, so it relies on the scores and the order
// that mergeCorrectionLists leaves. The array needs fill.limit slots, with the candidates already
// present in front.
EngineResult CorrectionLists::fillFromCorrectionLists(const CorrectionFill& fill,
                                                      RankedSuggestion** candidates,
                                                      uint16_t* count) {
  if (candidates == nullptr || count == nullptr || fill.typed == nullptr) {
    return kResultBadArgument;
  }
  const LocaleRegistry* registry = sources_.correctionSettings().localeRegistry;
  // The count at entry is kept because the search for a word already present covers the earlier
  // candidates, not those added here.
  const uint16_t entryCount = *count;
  RankedList& corrections = tables_.correctionList;
  RankedList& context = tables_.contextList;
  RankedListNode* c = corrections.head;
  RankedListNode* x = context.head;
  uint16_t ci = 0;
  uint16_t xi = 0;
  while (*count < fill.limit && (ci < corrections.count || xi < context.count)) {
    const bool cLeft = ci < corrections.count && c != nullptr;
    const bool xLeft = xi < context.count && x != nullptr;
    if (!cLeft && !xLeft) break;
    // On equal scores the correction goes first. One with the typed prefix also passes a
    // better-scored context word if its count is higher: score 0.5 with count 9 goes before score
    // 0.7 with count 4.
    const bool fromCorrections =
        cLeft && (!xLeft || c->score >= x->score ||
                  ((c->flag & kNodeTypedPrefix) != 0 && x->secondaryKey < c->secondaryKey));
    RankedListNode* node = fromCorrections ? c : x;
    const WordId id = static_cast<WordId>(node->item);
    RankedSuggestion** end = candidates + entryCount;
    RankedSuggestion** present = std::find_if(
        candidates, end, [&](RankedSuggestion* s) { return s != nullptr && s->word.wordId == id; });
    // A word that is already there takes over the cost; its text, flags and score stay, and the
    // count does not grow.
    if (present != end) {
      (*present)->word.correctionCost = node->primaryKey;
    } else if (RankedSuggestion* candidate = candidates[*count]) {
      SuggestionWord& word = candidate->word;
      // Set before the text is fetched, since fillCandidateText is given nothing but this word.
      word.wordId = id;
      word.correctionCost = node->primaryKey;
      if (word.text.isEmpty()) {
        const EngineResult result = sources_.fillCandidateText(&word);
        if (result != kResultSuccess) return result;
      }
      // Needed now because markCorrectionCandidate compares it with the minimum length; it is set
      // again below, as a tail may have made the text longer.
      word.textLength = word.text.length();
      // A context word counts as a correction unless it begins with the whole typed text.
      if (fromCorrections) {
        markCorrectionCandidate(fill, registry, *node, word);
      } else if (!samePrefix(word.text.data(), word.text.length(), fill.typed, fill.typedLength,
                             fill.typedLength)) {
        word.flags = kCandidateCorrection;
      }
      word.score = node->score;
      word.textLength = word.text.length();
      ++*count;
    }
    // The node is passed over even if it added no candidate; otherwise the loop would meet it
    // again without end.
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
