// The dictionary access: words to WordIds and back, the current language, associations,
// replacements and the conversion dictionary.
#include "engine/core/WordLookup.h"

#include <algorithm>

#include "EngineStatus.h"
#include "Hangul.h"
#include "UnicodeCase.h"
#include "UnicodeText.h"
#include "engine/cjk/TransliterationTable.h"
#include "engine/core/CoreResults.h"
#include "engine/core/CoreServices.h"
#include "engine/core/TurkishCasing.h"
#include "engine/core/WordQueryRecords.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/UserDictionary.h"

namespace {

// Dictionary that findReplacementText asks as a second source, after the first language.
constexpr uint8_t kReplacementFollower = kDictionaryIntents;  // 96
// Largest entry index getWordTextInSlot accepts, 24 bits wide.
constexpr uint32_t kMaxEntryIndex = 0xFFFFFF;

// foundWordIds holds this many WordIds without growing: more dictionaries than that rarely hold
// one word.
constexpr uint64_t kFoundWordIdCapacity = 10;

constexpr auto reported = reportedBy<kStatusModulePredictionDictionaries>;
// The set-up reports as the prediction core that it belongs to.
constexpr auto reportedSetUp = reportedBy<kStatusModulePredictionCore>;

// One syllable anywhere in the text is enough to make lookupWordId ask the user dictionary for the
// text as typed.
bool hasHangulSyllable(const char16_t* text, uint64_t length) {
  return std::any_of(text, text + length, hangulIsSyllable);
}

// The first length (at most 254) units of text, lower-cased with Turkish casing on, into a
// caller's buffer; false when that fails.
bool lowerTurkish(const char16_t* text, uint64_t length, char16_t (&out)[kWordTextUnits]) {
  // The casing is a shared switch and not an argument, so it is turned off again whether or not
  // the lowering worked. While it is on, "I" lowers to the dotless "ı" instead of "i".
  unicodeEnableTurkishCasing();
  const int64_t written = unicodeToLowerBuffer(text, length, out, kWordTextUnits);
  unicodeDisableTurkishCasing();
  return written >= 0;
}

}  // namespace

// Empties the found-elsewhere list when a lookup returns.
class WordLookup::FoundListGuard {
 public:
  // The list is a member reused by successive lookups. It is emptied on entry too, since hits left
  // over from another word would be taken for hits of this one.
  explicit FoundListGuard(RecordArray<WordId>* list) : list_(list) { list_->clear(); }
  ~FoundListGuard() { list_->clear(); }
  FoundListGuard(const FoundListGuard&) = delete;
  FoundListGuard& operator=(const FoundListGuard&) = delete;

 private:
  RecordArray<WordId>* list_;
};

// The auto-text store is owned here and deleted; the user dictionary and the manager are merely
// let go.
WordLookup::~WordLookup() {
  userDictionary_ = nullptr;
  dictionaryManager_ = nullptr;
  clearLanguages();
  delete autoTextStore_;
}

bool WordLookup::prepare() {
  bool failed = loweredText_.reserve(kWordTextUnits) == nullptr;
  // The reservation stands before failed in the condition, so it is attempted even when the one
  // above did not succeed.
  failed = !foundWordIds_.reserve(kFoundWordIdCapacity) ||
           foundWordIds_.capacity() < kFoundWordIdCapacity || failed;
  autoTextStore_ = createAutoTextStore();
  return !failed && autoTextStore_ != nullptr;
}

// Keeps the pointer without taking ownership, so the manager must outlive its use here. A null
// argument is refused and leaves an earlier manager attached.
EngineResult WordLookup::attachDictionaryManager(DictionaryManager* manager) {
  if (manager == nullptr) return reportedSetUp(kResultMissingObject, __LINE__);
  dictionaryManager_ = manager;
  return kResultSuccess;
}

EngineResult WordLookup::attachUserDictionary(DictionaryBase* dictionary) {
  if (dictionary == nullptr) return reportedSetUp(kResultMissingObject, __LINE__);
  // A dictionary of another type also detaches the one held before, whereas null leaves it in
  // place. WordAssociations::learnWordPair casts the attached dictionary to UserDictionary and
  // depends on this test.
  if (dictionary->typeTag() != UserDictionary::classTag()) {
    userDictionary_ = nullptr;
    return reportedSetUp(kResultWrongDictionaryType, __LINE__);
  }
  userDictionary_ = dictionary;
  return kResultSuccess;
}

// ids is kept as a pointer and not copied, so the array must stay alive until the languages are
// set again or cleared. The two lists have different tasks: the dictionaries are the modules a
// lookup asks, the ids give the order of preference and the current language.
EngineResult WordLookup::setLanguageModules(DictionaryBase* const* dictionaries, const uint8_t* ids,
                                            uint16_t count) {
  if (count != 0 && (dictionaries == nullptr || ids == nullptr))
    return reportedSetUp(kResultMissingObject, __LINE__);
  languageIds_ = ids;
  languageCount_ = count;
  languageDictionaries_.clear();
  for (uint16_t i = 0; i < count; ++i) {
    // Only compressed dictionaries are language modules: the Korean and case operations use
    // them as such.
    if (dictionaries[i] == nullptr ||
        dictionaries[i]->typeTag() != CompressedDictionary::classTag())
      return reportedSetUp(kResultWrongDictionaryType, __LINE__);
    if (!languageDictionaries_.append(dictionaries[i]))
      return reportedSetUp(kResultOutOfMemory, __LINE__);
  }
  return kResultSuccess;
}

// Changes the order of preference, and with it the current language, without touching the loaded
// modules. Here too the array is borrowed.
EngineResult WordLookup::setLanguageList(const uint8_t* ids, uint16_t count) {
  if (count != 0 && ids == nullptr) return reportedSetUp(kResultMissingObject, __LINE__);
  languageIds_ = ids;
  languageCount_ = count;
  return kResultSuccess;
}

void WordLookup::clearLanguages() {
  languageDictionaries_.clear();
  languageIds_ = nullptr;
  languageCount_ = 0;
}

// The store is held as a DictionaryBase, so its type is tested before the cast. A store of another
// class counts as none here, although getWordText still reads from it.
AutoTextStore* WordLookup::autoTexts() {
  if (autoTextStore_ == nullptr || autoTextStore_->typeTag() != AutoTextStore::classTag())
    return nullptr;
  return static_cast<AutoTextStore*>(autoTextStore_);
}

// Takes ownership of the store. The former one is deleted, so a pointer obtained earlier from
// autoTexts must not be used after this call; a null argument leaves the present store in place.
EngineResult WordLookup::adoptAutoTextStore(DictionaryBase* store) {
  if (store == nullptr) return reportedSetUp(kResultMissingObject, __LINE__);
  delete autoTextStore_;
  autoTextStore_ = store;
  return kResultSuccess;
}

// Without a manager or a state table there is nothing that could switch a dictionary off, so each
// id counts as enabled.
bool WordLookup::isEnabled(uint8_t id) {
  if (dictionaryManager_ == nullptr) return true;
  const DictionaryStateTable* table = dictionaryManager_->stateTable();
  return table == nullptr || table->isEnabled(id);
}

DictionaryBase* WordLookup::managedDictionary(uint8_t id) {
  return dictionaryManager_ != nullptr ? dictionaryManager_->findDictionary(id) : nullptr;
}

// Takes the first listed id that is enabled and may suggest. With the ids 5, 7 and 9, none of them
// kDictionaryNoSuggestions, and 5 switched off, the answer is 7; with all three off it falls back
// to 5. An answer of 0 means that there is no language list.
uint8_t WordLookup::currentLanguageId() {
  if (languageIds_ == nullptr || languageCount_ == 0) return 0;
  for (uint16_t i = 0; i < languageCount_; ++i) {
    const uint8_t id = languageIds_[i];
    if (id != kDictionaryNoSuggestions && isEnabled(id)) return id;
  }
  return languageIds_[0];
}

// The user dictionary is not a language, so its id gives null just as 0 does.
DictionaryBase* WordLookup::currentLanguageDictionary() {
  const uint8_t id = currentLanguageId();
  if (id == 0 || id == kDictionaryUser) return nullptr;
  return managedDictionary(id);
}

// Fills loweredText_, the scratch the dictionaries are asked with, which holds until the next
// lowering. With selectedCasing the casing chosen beforehand by selectCasingForWord applies;
// otherwise it is switched off first. It is off afterwards in both cases, so one selection serves
// one lowering.
bool WordLookup::lowerIntoScratch(const char16_t* text, uint64_t length, bool selectedCasing) {
  if (!selectedCasing) unicodeDisableTurkishCasing();
  const bool lowered = loweredText_.assignLower(text, length);
  unicodeDisableTurkishCasing();
  if (!lowered) reported(kResultFalse, __LINE__);
  return lowered;
}

// Needs lowerIntoScratch to have run for the same text. A dictionary with Turkic casing cannot use
// a plain scratch, where "ISI" has become "isi" and not "ısı", so the typed text is lowered again
// for it. A length-aware call skips this, because its scratch was lowered with the selected casing
// already.
EngineResult WordLookup::askDictionary(DictionaryBase* dictionary, const char16_t* text,
                                       uint64_t length, bool lengthAware, WordId* out) {
  if (!lengthAware && dictionary->usesTurkicCasing() != 0) {
    char16_t turkic[kWordTextUnits];
    if (!lowerTurkish(text, length, turkic)) return reported(kResultFalse, __LINE__);
    return dictionary->findWord(turkic, out);
  }
  return dictionary->lookupWordOfLength(loweredText_.data(), loweredText_.length(), out);
}

// Asks the transliteration table, then the language modules, then the user dictionary, and the
// first of these sources to have the word decides. *out stays 0 unless the result is
// kResultSuccess.
EngineResult WordLookup::lookupWordId(const char16_t* text, uint64_t length, WordId* out) {
  const TurkishCasingOff casingOff;
  if (out != nullptr) *out = 0;
  if (text == nullptr || out == nullptr) return reported(kResultMissingObject, __LINE__);
  if (length > kLookupMaxUnits) return reported(kResultNotFound, __LINE__);
  const uint64_t units = unicodeStringLengthWithin(text, length);
  if (units == 0) return reported(kResultBadArgument, __LINE__);
  if (!lowerIntoScratch(text, units, false)) return kResultFalse;

  WordId word = 0;
  if (transliterationEnabled_ == 1 && transliterationTable_ != nullptr &&
      transliterationTable_->wordIdOf(loweredText_.data(), &word) == kResultSuccess) {
    *out = word;
    return kResultSuccess;
  }
  bool found = false;
  // A hit does not end the loop, because a second module holding the word makes the answer
  // ambiguous. Only not found lets the search go on; another failure is returned even after a hit.
  for (DictionaryBase* dictionary : languageDictionaries_) {
    if (dictionary == nullptr) return reported(kResultMissingObject, __LINE__);
    WordId hit = 0;
    const EngineResult result = askDictionary(dictionary, text, units, false, &hit);
    if (result == kResultSuccess) {
      if (found) return kResultAmbiguousWord;
      found = true;
      word = hit;
    } else if (result != kResultNotFound) {
      return result;
    }
  }
  // Asked only when no module has the word, so a user word cannot make a language word ambiguous.
  if (!found && userDictionary_ != nullptr) {
    // Hangul syllables are stored as typed; everything else in lower case.
    char16_t given[kWordTextUnits];
    const char16_t* asked = loweredText_.data();
    if (hasHangulSyllable(text, units)) {
      std::copy(text, text + units, given);
      given[units] = 0;
      asked = given;
    }
    const EngineResult result = userDictionary_->findWord(asked, &word);
    if (result == kResultSuccess)
      found = true;
    else if (result != kResultNotFound)
      return result;
  }
  if (!found) return kResultNotFound;
  *out = word;
  return kResultSuccess;
}

// Settles hits from several modules by the order of the language list, enabled languages before
// disabled ones. With the ids 5 and 7 and a hit in both, 7 wins while 5 is switched off, and 5
// wins if both are off. A hit whose slot is not in the list is never picked.
EngineResult WordLookup::pickWordIdByLanguageOrder(WordId* out, uint8_t* id) {
  for (const bool enabledPass : {true, false}) {
    for (uint16_t i = 0; i < languageCount_; ++i) {
      const uint8_t language = languageIds_[i];
      if (isEnabled(language) != enabledPass) continue;
      for (const WordId word : foundWordIds_) {
        if (!wordIdInSlot(word, language)) continue;
        *out = word;
        *id = language;
        return kResultSuccess;
      }
    }
  }
  return kResultNotFound;
}

// *decided tells the caller whether the result is final. It turns false only when no module has
// the word, which leaves the user dictionary to be asked. foundWordIds_ must be empty on entry, as
// the caller's guard ensures.
EngineResult WordLookup::lookupPreferring(const char16_t* text, uint64_t length, bool lengthAware,
                                          WordId* out, uint8_t* id, bool* decided) {
  *decided = true;
  for (DictionaryBase* dictionary : languageDictionaries_) {
    if (dictionary == nullptr) return reported(kResultMissingObject, __LINE__);
    WordId hit = 0;
    const EngineResult result = askDictionary(dictionary, text, length, lengthAware, &hit);
    if (result == kResultSuccess) {
      // A hit in the preferred slot ends the search at once. With *id 0 there is no preference,
      // and the hits are collected for the pick below.
      if (*id != 0 && wordIdInSlot(hit, *id)) {
        *out = hit;
        return kResultSuccess;
      }
      if (!foundWordIds_.append(hit)) return reported(kResultOutOfMemory, __LINE__);
    } else if (result != kResultNotFound) {
      return result;
    }
  }
  // The pick is final even when it answers not found: once a module holds the word, the user
  // dictionary is not asked.
  if (foundWordIds_.count() != 0) return pickWordIdByLanguageOrder(out, id);
  *decided = false;
  return kResultNotFound;
}

// A missing user dictionary means not found here and is not reported. The scratch must hold the
// lowered text, except with turkic, where the text is lowered again.
EngineResult WordLookup::askUserDictionary(const char16_t* text, uint64_t length, bool turkic,
                                           WordId* out) {
  if (userDictionary_ == nullptr) return kResultNotFound;
  const char16_t* asked = loweredText_.data();
  char16_t turkicText[kWordTextUnits];
  if (turkic) {
    if (!lowerTurkish(text, length, turkicText)) return reported(kResultFalse, __LINE__);
    asked = turkicText;
  }
  return userDictionary_->findWord(asked, out);
}

// Shared body of the two lookups below. For learning, the casing of the language is selected
// before the lowering, and modules and user dictionary all get that one scratch text. Otherwise
// the scratch is lowered plainly, and a dictionary with Turkic casing gets a lowering of its own.
EngineResult WordLookup::lookupByLanguageOrder(const char16_t* text, WordId* out, uint8_t* id,
                                               bool learning) {
  const TurkishCasingOff casingOff;
  const FoundListGuard foundList(&foundWordIds_);
  if (out != nullptr) *out = 0;
  if (text == nullptr || out == nullptr || id == nullptr)
    return reported(kResultMissingObject, __LINE__);
  // Measures one unit past the limit, so that a text that is too long can be told from one that
  // just fits.
  const uint64_t units = unicodeStringLengthWithin(text, kLookupMaxUnits + 1);
  if (units == 0) return reported(kResultBadArgument, __LINE__);
  if (units > kLookupMaxUnits)
    return learning ? reported(kResultNotFound, __LINE__) : kResultNotFound;
  if (learning) {
    if (*id == 0) *id = currentLanguageId();
    selectCasingForWord(*id, 0);
  }
  if (!lowerIntoScratch(text, units, learning)) return kResultFalse;

  bool decided = false;
  const EngineResult result = lookupPreferring(text, units, learning, out, id, &decided);
  if (decided) return result;
  if (learning || userDictionary_ == nullptr) return askUserDictionary(text, units, false, out);
  // User words follow the casing of the language in *id. A 0 is replaced by the current language,
  // and the caller sees that value afterwards.
  if (*id == 0) *id = currentLanguageId();
  const DictionaryBase* language = managedDictionary(*id);
  return askUserDictionary(text, units, language != nullptr && language->usesTurkicCasing() != 0,
                           out);
}

// On entry *id names the preferred dictionary, 0 for none. It can come back changed, either to the
// language whose hit was picked or to the current language.
EngineResult WordLookup::lookupWordIdInDictionary(const char16_t* text, WordId* out, uint8_t* id) {
  return lookupByLanguageOrder(text, out, id, false);
}

// A missing preference becomes the current language before the search, so a hit there wins over
// the order of the list.
EngineResult WordLookup::lookupWordForLearning(const char16_t* text, WordId* out, uint8_t* id) {
  return lookupByLanguageOrder(text, out, id, true);
}

// Asks the modules that answer for the current language and leaves the user dictionary out.
EngineResult WordLookup::lookupWordInCurrentLanguage(const char16_t* text, WordId* out,
                                                     uint8_t id) {
  const TurkishCasingOff casingOff;
  if (out != nullptr) *out = 0;
  if (text == nullptr || out == nullptr) return reported(kResultMissingObject, __LINE__);
  const uint64_t units = unicodeStringLengthWithin(text, kLookupMaxUnits + 1);
  if (units == 0) return reported(kResultBadArgument, __LINE__);
  if (units > kLookupMaxUnits) return kResultNotFound;
  if (!lowerIntoScratch(text, units, false)) return kResultFalse;

  const uint8_t current = currentLanguageId();
  for (DictionaryBase* dictionary : languageDictionaries_) {
    if (dictionary == nullptr) return reported(kResultMissingObject, __LINE__);
    if (!dictionary->hasDictionaryId(current)) continue;
    WordId hit = 0;
    const EngineResult result = askDictionary(dictionary, text, units, false, &hit);
    if (result == kResultSuccess) {
      // The hit must lie in the slot the caller names. A hit elsewhere, or an id of 0, ends the
      // search as not found without asking further modules.
      if (id == 0 || !wordIdInSlot(hit, id)) return kResultNotFound;
      *out = hit;
      return kResultSuccess;
    }
    if (result != kResultNotFound) return result;
  }
  return kResultNotFound;
}

// Reaches the language dictionary through the manager and not through the module list. The mode
// decides what follows a miss there: kLookupCurrentLanguage returns it, kLookupWithUserWords goes
// on to the user dictionary.
EngineResult WordLookup::lookupWordForLanguage(WordId* out, const WideString& text, uint32_t mode) {
  const TurkishCasingOff casingOff;
  if (out == nullptr) return reported(kResultMissingObject, __LINE__);
  // Refused before *out is cleared, so an unknown mode leaves the caller's value as it was.
  if (mode != kLookupCurrentLanguage && mode != kLookupWithUserWords) return kResultNotInitialised;
  *out = 0;
  const uint64_t units = unicodeStringLengthWithin(
      text.data(), std::min<uint64_t>(text.length(), kLookupMaxUnits + 1));
  if (units == 0) return reported(kResultBadArgument, __LINE__);
  if (units > kLookupMaxUnits) return kResultNotFound;
  if (dictionaryManager_ == nullptr) return kResultNoDictionaryManager;
  if (!lowerIntoScratch(text.data(), units, false)) return kResultFalse;

  WordId word = 0;
  const uint8_t current = currentLanguageId();
  if (current != 0) {
    DictionaryBase* dictionary = dictionaryManager_->findDictionary(current);
    if (dictionary == nullptr) return kResultNoLanguageDictionary;
    const EngineResult result = askDictionary(dictionary, text.data(), units, false, &word);
    if (result == kResultSuccess) {
      *out = word;
      return kResultSuccess;
    }
    if (result != kResultNotFound || mode == kLookupCurrentLanguage) return result;
  }
  if (userDictionary_ == nullptr) return kResultNoLanguageDictionary;
  const EngineResult result = userDictionary_->findWord(loweredText_.data(), &word);
  if (result != kResultSuccess) return result;
  // A user word counts only once the word caches have seen it used.
  uint32_t count = 0;
  // A count that cannot be read is treated like a count of 0, and *out stays 0 in both cases.
  if (dictionaryManager_->getWordCount(word, &count) != kResultSuccess || count == 0)
    return kResultNotFound;
  *out = word;
  return kResultSuccess;
}

// Asks the language modules, then the user dictionary, then the auto-text store, and the first
// that knows the word supplies text and attribute.
EngineResult WordLookup::getWordText(WordId word, char16_t text[kWordTextUnits],
                                     uint8_t* attribute) {
  // The user dictionary must be attached even for a word that a language module would supply.
  if (text == nullptr || userDictionary_ == nullptr)
    return reported(kResultMissingObject, __LINE__);
  uint8_t ignored = 0;
  if (attribute == nullptr) attribute = &ignored;
  text[0] = 0;
  EngineResult result = kResultNotFound;
  for (DictionaryBase* dictionary : languageDictionaries_) {
    if (dictionary == nullptr) return reported(kResultMissingObject, __LINE__);
    result = dictionary->getWord(word, text, attribute);
    if (result == kResultSuccess) return result;
    // 2 and kResultNotFound pass the question on to the next dictionary. Another failure is final,
    // and neither the user dictionary nor the store is asked after it.
    if (result != 2 && result != kResultNotFound) break;
  }
  if (result == 2 || result == kResultNotFound) {
    result = userDictionary_->getWord(word, text, attribute);
    if (result != kResultSuccess) {
      if (autoTextStore_ == nullptr) return reported(kResultMissingObject, __LINE__);
      result = autoTextStore_->getWord(word, text, attribute);
    }
  }
  // Clears whatever a failing dictionary may have left in the buffer.
  if (result != kResultSuccess) text[0] = 0;
  return result;
}

// Goes by the slot byte alone and does not check that the dictionary holds the word. The user
// dictionary is the one attached here and is not sought through the manager.
EngineResult WordLookup::getWordSource(WordId word, DictionaryInterface** source) {
  if (source == nullptr) return kResultMissingObject;
  *source = nullptr;
  if (word == 0) return kResultNotFound;
  const uint8_t slot = wordIdSlotByte(word);
  DictionaryBase* dictionary = slot == kDictionaryUser ? userDictionary_ : managedDictionary(slot);
  if (dictionary == nullptr) return kResultNotFound;
  *source = dictionary;
  return kResultSuccess;
}

// The text decides the result. If no dictionary is found for the slot, languageCode keeps its
// default and the call still succeeds.
EngineResult WordLookup::getWordDetails(WordId word, WordDetails* details) {
  if (details == nullptr) return kResultMissingObject;
  *details = WordDetails{};
  static_assert(kWordDetailsTextUnits == kWordTextUnits);
  const EngineResult result = getWordText(word, details->text, &details->attribute);
  if (result != kResultSuccess) return result;
  details->dictionaryId = wordIdSlotByte(word);
  DictionaryInterface* source = nullptr;
  if (getWordSource(word, &source) == kResultSuccess)
    details->languageCode = source->getLanguageCode();
  return kResultSuccess;
}

EngineResult WordLookup::getWordTextInSlot(uint32_t entryIndex, char16_t text[kWordTextUnits],
                                           uint8_t* attribute, uint8_t id) {
  // Refused before makeWordId puts index and slot together: 0xFFFFFF is still accepted, 0x1000000
  // is not.
  if (entryIndex > kMaxEntryIndex) return kResultBadArgument;
  return getWordText(makeWordId(entryIndex, id), text, attribute);
}

// Searches the loaded modules, unlike managedDictionary, which asks the manager. A null entry is
// skipped here and not reported.
DictionaryBase* WordLookup::languageModule(uint8_t id) const {
  for (DictionaryBase* dictionary : languageDictionaries_) {
    if (dictionary != nullptr && dictionary->hasDictionaryId(id)) return dictionary;
  }
  return nullptr;
}

// Answers 0 when the dictionary of the word's slot is not loaded, so 0 does not prove that the
// word was looked at.
uint32_t WordLookup::wordClassOf(WordId word) {
  const uint8_t slot = wordIdSlotByte(word);
  if (slot == kDictionaryUser)
    return userDictionary_ != nullptr ? userDictionary_->wordClass(word) : 0;
  DictionaryBase* dictionary = languageModule(slot);
  return dictionary != nullptr ? dictionary->wordClass(word) : 0;
}

// Appends to the list without clearing it, so entries the caller left in it count as listed
// already; sortedAssociations clears it first. The results of the single dictionaries are ignored,
// and the list alone decides between success and not found.
EngineResult WordLookup::collectAssociations(WordId word, std::vector<WordAssociation>* list) {
  if (list == nullptr) return reported(kResultMissingObject, __LINE__);
  for (DictionaryBase* dictionary : languageDictionaries_) {
    if (dictionary == nullptr) return reported(kResultMissingObject, __LINE__);
    dictionary->collectAssociations(word, list);
  }
  if (userDictionary_ != nullptr) {
    const size_t before = list->size();
    userDictionary_->collectAssociations(word, list);
    // Only the user dictionary's entries for indices not yet listed stay.
    size_t kept = before;
    // Compacts in place: kept is where the next surviving entry goes and never runs ahead of i.
    // With 5 and 7 from the modules and 7, 9, 9 from the user dictionary, the list ends as 5, 7,
    // 9.
    for (size_t i = before; i < list->size(); ++i) {
      const uint16_t index = (*list)[i].followingIndex;
      const auto listed = list->begin() + static_cast<std::ptrdiff_t>(kept);
      const bool repeated = std::any_of(
          list->begin(), listed,
          [index](const WordAssociation& entry) { return entry.followingIndex == index; });
      if (!repeated) (*list)[kept++] = (*list)[i];
    }
    list->resize(kept);
  }
  return list->empty() ? kResultNotFound : kResultSuccess;
}

// The module of the word's slot is asked first. The user dictionary follows when there is no such
// module or it answers 2 or not found.
EngineResult WordLookup::countAssociationUse(WordId word, uint32_t entryIndex, uint16_t value) {
  // Association entries are numbered in 16 bits; a larger index names none.
  if (entryIndex > UINT16_MAX) return kResultNotFound;
  const auto index = static_cast<uint16_t>(entryIndex);
  const uint8_t slot = wordIdSlotByte(word);
  for (DictionaryBase* dictionary : languageDictionaries_) {
    if (dictionary == nullptr) return reported(kResultMissingObject, __LINE__);
    if (!dictionary->hasDictionaryId(slot)) continue;
    const EngineResult result = dictionary->countAssociationUse(word, index, value);
    if (result != 2 && result != kResultNotFound) return result;
  }
  if (userDictionary_ == nullptr) return reported(kResultMissingObject, __LINE__);
  return userDictionary_->countAssociationUse(word, index, value);
}

// A dictionary the manager does not supply is a reported error here and does not count as having
// no replacement.
EngineResult WordLookup::replacementsOf(uint8_t id, const char16_t* text,
                                        char16_t replacement[kWordTextUnits], uint32_t* count) {
  DictionaryBase* dictionary = managedDictionary(id);
  if (dictionary == nullptr) return reported(kResultMissingObject, __LINE__);
  return dictionary->findReplacement(text, replacement, count);
}

// Asks at most two dictionaries, the second only when the first succeeds without a replacement.
// The list 5, 96 asks 5 and then 96; 96, 5 asks 96 and then 5; 5, 7 asks 5 alone. Success with
// *count 0 means that there is no replacement.
EngineResult WordLookup::findReplacementText(const char16_t* text,
                                             char16_t replacement[kWordTextUnits],
                                             uint32_t* count) {
  if (text == nullptr || replacement == nullptr || count == nullptr)
    return reported(kResultMissingObject, __LINE__);
  *count = 0;
  replacement[0] = 0;
  if (languageIds_ == nullptr || languageCount_ == 0) return kResultSuccess;
  if (dictionaryManager_ == nullptr) return reported(kResultMissingObject, __LINE__);
  const uint8_t first = languageIds_[0];
  const EngineResult result = replacementsOf(first, text, replacement, count);
  if (result != kResultSuccess || *count != 0) return result;
  if (first == kReplacementFollower) {
    if (languageCount_ < 2) return kResultSuccess;
    return replacementsOf(languageIds_[1], text, replacement, count);
  }
  const uint8_t* end = languageIds_ + languageCount_;
  if (std::find(languageIds_, end, kReplacementFollower) == end) return kResultSuccess;
  return replacementsOf(kReplacementFollower, text, replacement, count);
}

// Answers kResultFalse, unreported and with a null handle, both for an input type that is neither
// Japanese nor Chinese and when no matching module is loaded. The handle comes from the
// dictionary, and nothing is created here for the caller to free.
EngineResult WordLookup::findConversionDictionary(uint32_t inputType, CjkBridgeInterface** handle) {
  if (handle == nullptr) return reported(kResultMissingObject, __LINE__);
  *handle = nullptr;
  const bool japanese = isJapaneseInputType(inputType);
  const bool chinese = inputType == 2 || inputType == 4 || inputType == 8 || inputType == 16;
  if (!japanese && !chinese) return kResultFalse;
  for (DictionaryBase* dictionary : languageDictionaries_) {
    if (dictionary == nullptr) return reported(kResultMissingObject, __LINE__);
    uint8_t id = 0;
    // A module that cannot tell its id is passed over and does not end the search.
    if (dictionary->getDictionaryId(&id) != kResultSuccess) continue;
    // For a Chinese input type either of the two dictionaries will do, and the first one in module
    // order is taken.
    const bool converts =
        japanese ? id == kDictionaryJapanese
                 : id == kDictionaryChineseSimplified || id == kDictionaryChineseTaiwan;
    if (!converts) continue;
    *handle = dictionary->cjkBridge();
    return kResultSuccess;
  }
  return kResultFalse;
}

// Ends a selection made by selectCasingForWord when no lowering through the scratch has done so
// already.
void resetTurkishCasing() { unicodeDisableTurkishCasing(); }

// Leaves the casing switch set on return, so that the next lowering uses it; lookupByLanguageOrder
// calls it right before lowerIntoScratch for that reason.
EngineResult WordLookup::selectCasingForWord(uint8_t id, WordId word) {
  const uint8_t slot = wordIdSlotByte(word);
  // A word in slot 5 takes the casing of 5 whatever id says. The user slot names no language, so a
  // user word takes that of id, or of the current language when id is 0.
  uint8_t target = slot != 0 && slot != kDictionaryUser ? slot : id;
  if (target == 0) target = currentLanguageId();
  const DictionaryBase* dictionary = managedDictionary(target);
  if (dictionary != nullptr && dictionary->usesTurkicCasing() != 0) {
    unicodeEnableTurkishCasing();
  } else {
    // Switched off explicitly, because an earlier selection may still be in force.
    unicodeDisableTurkishCasing();
  }
  return kResultSuccess;
}
