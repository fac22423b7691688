// The prediction core's candidate tables and their sizing, its language tables, the sentence-start
// cache, case application and the option-backed settings.
#include <algorithm>

#include "CharClass.h"
#include "EngineAllocation.h"
#include "EngineStatus.h"
#include "Hangul.h"
#include "UnicodeCase.h"
#include "UnicodeText.h"
#include "engine/cjk/TransliterationTable.h"
#include "engine/core/CandidateRequest.h"
#include "engine/core/CoreResults.h"
#include "engine/core/CoreServices.h"
#include "engine/core/PredictionCore.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/UserDictionary.h"
#include "engine/keyboard/EditDistanceMatrix.h"
#include "input/LocaleRegistry.h"
#include "input/TokenNode.h"

namespace {

// Creates, resizes and clears the core's candidate tables, and holds the small setters and text
// operations that work on the same state. The key map and the edit distance matrix may arrive in
// either order: createCandidateTables hands a stored map to a new matrix, and setKeyMap hands a
// new map to an existing one. setCaseRequests leaves its flags in requestState_, where
// applyCandidateCase reads them for each candidate. The replacement pair setters swap the whole
// list instead of adding to it.
constexpr auto reported = reportedBy<kStatusModulePredictionCore>;

}  // namespace

// The matrix is made once and kept by later calls. If making it fails, the call returns with the
// tables and the autocorrect list already set up.
EngineResult PredictionCore::createCandidateTables() {
  EngineResult result = state_.tables.create();
  if (result != kResultSuccess) return result;
  autoCorrectList_.init();
  if (editDistanceMatrix_ == nullptr) {
    result = EditDistanceMatrix::create(&editDistanceMatrix_);
    if (result != kResultSuccess) return reported(result, __LINE__);
    // A key map set while there was no matrix was only stored by setKeyMap, so the new matrix gets
    // it here.
    if (keyMap_ != nullptr) editDistanceMatrix_->setKeyMap(keyMap_);
  }
  return kResultSuccess;
}

// The new tables are made aside and take the old ones' place only when all of them stand. The
// autocorrect statistics keep no capacity-sized storage and stay as they are, learned counts and
// file path included.
EngineResult PredictionCore::resizeCandidateTables(uint16_t capacity) {
  // A refused capacity, like an unchanged one, returns before any candidate is released, so the
  // current tables stay usable.
  if (capacity == 0 || capacity > kMaxCandidateCapacity)
    return reported(kResultBadArgument, __LINE__);
  if (capacity == state_.tables.capacity) return kResultSuccess;
  CandidateTables fresh;
  // The sizes are set before create(). The halves round down: a capacity of 25 gives two halves of
  // 12 and a combined count of 50.
  fresh.capacity = capacity;
  fresh.halfCapacity[0] = fresh.halfCapacity[1] = capacity / 2;
  fresh.combinedCount = static_cast<uint16_t>(capacity * 2);
  const EngineResult result = fresh.create();
  if (result != kResultSuccess) {
    // A creation that stopped partway is undone on the local tables alone; the core's own have not
    // been touched yet.
    fresh.release();
    return result;
  }
  // The phrase candidates live outside the tables but are as long as the tables' capacity. They
  // must be released before the swap, while that field still holds the old length.
  releaseRankedSuggestionArray(&state_.phraseCandidates, state_.tables.capacity);
  ConversionWorkingState& conversion = conversionWorkingState();
  conversion.releaseConversionCandidates();
  conversion.releaseSentenceCandidates();
  // After the swap fresh holds the old tables, so the release below frees those and not the new
  // ones.
  state_.tables.swap(fresh);
  fresh.release();
  return kResultSuccess;
}

// Like the other resets here, it passes a count of 0 when the table does not exist, so it may be
// called before the tables are created.
EngineResult PredictionCore::resetCandidates() {
  return resetRankedSuggestions(state_.tables.working,
                                state_.tables.working != nullptr ? state_.tables.capacity : 0);
}

EngineResult PredictionCore::resetSecondPassCandidates() {
  return resetRankedSuggestions(state_.tables.secondPass,
                                state_.tables.secondPass != nullptr ? state_.tables.capacity : 0);
}

EngineResult PredictionCore::resetWordPredictionCandidates() {
  return resetRankedSuggestions(
      state_.tables.wordPrediction,
      state_.tables.wordPrediction != nullptr ? state_.tables.capacity : 0);
}

// The length comes from state_.tables although the array is separate, so the two must change
// together, as resizeCandidateTables sees to.
EngineResult PredictionCore::resetPhraseCompletionCandidates() {
  return resetRankedSuggestions(state_.phraseCandidates,
                                state_.phraseCandidates != nullptr ? state_.tables.capacity : 0);
}

// The map is kept by pointer and not copied, so it must live as long as the core uses it. The
// longest locale text is worked out anew on each call: the registry's longest string, or
// kWordTextUnits when there is no registry or it has no records.
EngineResult PredictionCore::setKeyMap(const KeyMap* keyMap) {
  if (keyMap == nullptr) return reported(kResultMissingObject, __LINE__);
  keyMap_ = keyMap;
  longestLocaleText_ = kWordTextUnits;
  if (localeRegistry_ != nullptr && localeRegistry_->recordCount() != 0)
    longestLocaleText_ = localeRegistry_->longestStringLength();
  if (editDistanceMatrix_ != nullptr) editDistanceMatrix_->setKeyMap(keyMap);
  return kResultSuccess;
}

// The word side's languages are cleared in both cases; only a non-zero rebuild also rebuilds the
// language tables from the locale registry, and then that result is returned.
EngineResult PredictionCore::clearLanguages(uint8_t rebuild) {
  words_.clearLanguages();
  return rebuild != 0 ? languages_.rebuild(localeRegistry_) : kResultSuccess;
}

EngineResult PredictionCore::findConversionDictionary(CjkBridgeInterface** handle) {
  return words_.findConversionDictionary(currentInputType(), handle);
}

// A list without a Korean module answers its last module: callers ask only for Korean words.
DictionaryBase* PredictionCore::koreanLanguageModule() {
  // The first module with either Korean id wins. A null module ends the search with a report and
  // nullptr, even if a Korean one follows it; an empty list gives nullptr without a report.
  DictionaryBase* last = nullptr;
  for (DictionaryBase* module : words_.languageDictionaries()) {
    if (module == nullptr) {
      reportEngineStatus(kResultMissingObject, kStatusModulePredictionDictionaries, __LINE__);
      return nullptr;
    }
    if (module->hasDictionaryId(kDictionaryKoreanB) || module->hasDictionaryId(kDictionaryKoreanS))
      return module;
    last = module;
  }
  return last;
}

// The three flags stay in force for later candidates until they are replaced, here or by
// decodeTrace, which sets the request state from its request.
void PredictionCore::setCaseRequests(uint8_t upper, uint8_t sentence, uint8_t capitalise) {
  requestState_.upperCaseRequest = upper;
  requestState_.sentenceCaseRequest = sentence;
  requestState_.capitaliseRequest = capitalise;
}

// The conversion goes through a scratch buffer because upper case can be longer than the source,
// as when ß becomes SS. The text and *length change only on success.
EngineResult PredictionCore::upperCaseWhole(char16_t* text, uint64_t* length, uint64_t capacity) {
  auto* scratch = static_cast<char16_t*>(engineMalloc(capacity * sizeof(char16_t)));
  if (scratch == nullptr) return reported(kResultOutOfMemory, __LINE__);
  EngineResult result = kResultSuccess;
  const int64_t written = unicodeToUpperBuffer(text, *length, scratch, capacity);
  if (written < 0) {
    result = kResultTextTooLong;
  } else if (written == 0) {
    result = kResultBadArgument;
  } else {
    std::copy_n(scratch, written, text);
    text[written] = 0;
    *length = static_cast<uint64_t>(written);
  }
  std::free(scratch);
  return result == kResultSuccess ? result : reported(result, __LINE__);
}

// Chooses between three outcomes: the whole word in upper case, only its first character, or the
// text as it stands, which is also a success. The text must be non-empty and shorter than
// capacity.
EngineResult PredictionCore::applyCandidateCase(char16_t* text, uint64_t* length, uint64_t capacity,
                                                uint8_t attribute, uint8_t sentenceStart) {
  if (text == nullptr || length == nullptr || *length == 0)
    return reported(kResultMissingObject, __LINE__);
  if (*length >= capacity) return reported(kResultTextTooLong, __LINE__);
  const CandidateRequestState& requests = requestState_;
  // Whole-word capitals come first and return at once, so the first-letter rules below do not see
  // such a word.
  if (requests.upperCaseRequest != 0 && (attribute & kAttributeAllCapitals) != 0)
    return upperCaseWhole(text, length, capacity);
  // kAttributeFirstCapital is enough alone, while kAttributeCapitalised counts only when the word
  // is not also marked as mixed case.
  const bool capitalised =
      (attribute & kAttributeFirstCapital) != 0 ||
      ((attribute & kAttributeCapitalised) != 0 && (attribute & kAttributeMixedCase) == 0);
  // Any one of three reasons is enough: a plain capitalise request, a sentence-case request at a
  // sentence start, or an upper-case request for a word stored with a capital. sentenceStart
  // without the sentence-case request has no effect.
  const bool first = requests.capitaliseRequest != 0 ||
                     (requests.sentenceCaseRequest != 0 && sentenceStart != 0) ||
                     (requests.upperCaseRequest != 0 && capitalised);
  if (!first) return kResultSuccess;
  char16_t upper[2] = {};
  // An upper case of one unit replaces the first character in place; otherwise the text grows by
  // one unit below.
  if (unicodeToUpperChar(text[0], upper) == 1) {
    text[0] = upper[0];
    return kResultSuccess;
  }
  // The growth keeps some room to spare: with a capacity of 254, a length of 250 passes (253) and
  // 251 is refused (254).
  if (*length + 3 >= capacity) return reported(kResultTextTooLong, __LINE__);
  // The ranges overlap, so the copy runs from the end. With a length of 2, units 1 and 2, the
  // second character and the NUL, move to 2 and 3, which frees unit 1 for the second half of the
  // capital.
  std::copy_backward(text + 1, text + *length + 1, text + *length + 2);
  text[0] = upper[0];
  text[1] = upper[1];
  *length += 1;
  return kResultSuccess;
}

// Rewrites the text in place, one unit for one unit. The user dictionary is asked about the
// lower-case form, and the case is put back afterwards; without a user dictionary nothing changes.
EngineResult PredictionCore::mapTextCharacters(char16_t* text) {
  if (text == nullptr) return kResultNullText;
  for (char16_t* unit = text; *unit != 0; ++unit) {
    const bool upper = unicodeIsUpperCase(*unit) != 0;
    const char16_t lower = upper ? unicodeToLowerChar(*unit) : *unit;
    char16_t base = lower;
    if (userDictionary() != nullptr) userDictionary()->mapCharacter(lower, &base);
    // An unmapped unit is skipped before the write, so a capital without a mapping is not
    // lower-cased.
    if (base == lower) continue;
    // A capital stays a capital only if the mapped character's upper case is a single unit;
    // otherwise the lower-case form is written, since there is no room for a second unit.
    char16_t upperBase[2] = {};
    *unit = upper && unicodeToUpperChar(base, upperBase) == 1 ? upperBase[0] : base;
  }
  return kResultSuccess;
}

// Null and empty text are not numbers: "2024" passes, "20.24" and "" do not.
bool PredictionCore::isAllDigits(const char16_t* text) {
  if (text == nullptr || text[0] == 0) return false;
  for (; *text != 0; ++text) {
    if (!unicodeIsDigit(*text)) return false;
  }
  return true;
}

// "3.14" passes, and so does "..." because no digit is required.
bool PredictionCore::isDigitsOrPoints(const char16_t* text) {
  if (text == nullptr || text[0] == 0) return false;
  for (; *text != 0; ++text) {
    if (*text != u'.' && !unicodeIsDigit(*text)) return false;
  }
  return true;
}

EngineResult PredictionCore::clearReplacementPairs() {
  replacementPairs_.clear();
  return kResultSuccess;
}

EngineResult PredictionCore::clearWordLists() { return clearReplacementPairs(); }

// The old pairs go first, so null or empty groups simply leave the list empty, and after a failed
// fill the old pairs are gone too.
EngineResult PredictionCore::setReplacementPairs(const ReplacementGroupList* groups) {
  replacementPairs_.clear();
  if (groups == nullptr || groups->groupCount == 0) return kResultSuccess;
  if (!replacementPairs_.fillFromGroups(*groups)) return reported(kResultOutOfMemory, __LINE__);
  return kResultSuccess;
}

EngineResult PredictionCore::setReplacementPairList(const ReplacementPair* pairs, uint64_t count) {
  replacementPairs_.clear();
  if (pairs == nullptr || count == 0) return kResultSuccess;
  if (!replacementPairs_.fillFromPairs(pairs, count)) return reported(kResultOutOfMemory, __LINE__);
  return kResultSuccess;
}

EngineResult PredictionCore::setAutoCorrectOption(uint32_t id, uint64_t value) {
  autoCorrectList_.setOptionValue(id, value);
  return kResultSuccess;
}

// A list without a path or without pending counts goes straight to the load.
EngineResult PredictionCore::loadAutoCorrectList(const char* folder, uint8_t useContextSubfolder) {
  // Reopening the language data (a language switch) loads the statistics again: what was learned
  // since the last save is written first, not dropped.
  if (!autoCorrectList_.path().empty() && autoCorrectList_.pendingTotal() != 0) {
    // A failed save is reported but does not stop the load, whose result is the one returned.
    const EngineResult saved = autoCorrectList_.save();
    if (saved != kResultSuccess) reported(saved, __LINE__);
  }
  return autoCorrectList_.load(folder, useContextSubfolder);
}

EngineResult PredictionCore::saveAutoCorrectList() { return autoCorrectList_.save(); }

// The core keeps the flag even when there is no store; an existing store is switched at once.
EngineResult PredictionCore::setAutoTextEnabled(uint8_t enabled) {
  autoTextEnabled_ = enabled;
  if (AutoTextStore* store = words_.autoTexts()) store->setEnabled(enabled);
  return kResultSuccess;
}

EngineResult PredictionCore::setInputTypeOption(uint32_t value) {
  // The conversion builders read the core's copy.
  settings_.inputTypeOption = value;
  return kResultSuccess;
}

// The text is lower-cased into a buffer of its own size: at most 254 units and the NUL.
EngineResult PredictionCore::addTransliterations(const char16_t* text, uint64_t length,
                                                 uint64_t* count, std::vector<TrnCandidate>* out) {
  // *count works both ways: on entry it is the number of working candidates to offer, and after
  // the table has run it is the number of entries in out.
  if (words_.transliterationTable() == nullptr) return reported(kResultMissingObject, __LINE__);
  if (text == nullptr || length == 0 || count == nullptr || out == nullptr)
    return kResultBadArgument;
  out->clear();
  char16_t lowered[kWordTextUnits];
  // Longer text is cut, not refused: of 300 units the first 254 are used.
  const uint64_t units = std::min<uint64_t>(length, kLookupMaxUnits);
  if (unicodeToLowerBuffer(text, units, lowered, kWordTextUnits) < 0) return kResultBadArgument;
  // Text that starts above U+00FE gets no transliterations, which is a success: "a" (U+0061) goes
  // on, Cyrillic "а" (U+0430) stops here.
  if (lowered[0] > 0x00FE) {
    *count = 0;
    return kResultSuccess;
  }
  std::vector<TrnSuggestion> suggestions;
  // The caller's count is capped by the table, so 40 asked of a capacity of 18 offers 18, and a
  // missing table offers none. The first empty place ends the walk.
  const uint64_t working =
      state_.tables.working != nullptr ? std::min<uint64_t>(*count, state_.tables.capacity) : 0;
  for (uint64_t i = 0; i < working; ++i) {
    const RankedSuggestion* s = state_.tables.working[i];
    if (s == nullptr) break;
    // The entries point into the working candidates' texts, so those candidates must not be reset
    // before transliterateTyped returns.
    suggestions.push_back(
        {s->word.text.data(), s->word.text.length(), s->word.wordId, s->word.flags});
  }
  const EngineResult result = words_.transliterationTable()->transliterateTyped(
      lowered, units, suggestions.data(), suggestions.size(), out);
  *count = out->size();
  return result;
}

// The text need not end in a NUL within length; the copy supplies the one wordIdOf needs. The id
// found is dropped, so the caller learns only whether the lookup succeeded.
EngineResult PredictionCore::transliterationLookup(const char16_t* text, uint16_t length) {
  if (words_.transliterationTable() == nullptr) return reported(kResultMissingObject, __LINE__);
  if (text == nullptr) return kResultBadArgument;
  const std::u16string word(text, unicodeStringLengthWithin(text, length));
  WordId found = 0;
  return words_.transliterationTable()->wordIdOf(word.c_str(), &found);
}

// The expansions go into the request's own candidate list, whereas addTransliterations reads the
// core's working table.
EngineResult PredictionCore::appendTransliterations(CandidateRequest* request) {
  if (words_.transliterationTable() == nullptr) return reported(kResultMissingObject, __LINE__);
  if (request == nullptr || request->candidates == nullptr) return kResultBadArgument;
  return words_.transliterationTable()->appendExpansions(request->candidates);
}
