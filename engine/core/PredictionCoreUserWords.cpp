// The prediction core's user-word and auto-text operations. The user dictionary, the auto-text
// store and the context caches must agree: a word leaving the dictionary or the store leaves every
// cache too, and a word the user adds is learned once into the word caches.
#include <string>
#include <vector>

#include "EngineStatus.h"
#include "engine/core/CoreResults.h"
#include "engine/core/CoreServices.h"
#include "engine/core/PredictionCore.h"
#include "engine/dictionary/AutoTextStore.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/dictionary/UserDictionary.h"
#include "engine/install/DictionaryInfo.h"
#include "engine/install/DictionarySetManager.h"

namespace {

// Learning a word the user added: counted twice, past a disabled cache.
constexpr uint32_t kUserWordLearnAmount = 2;
// Given as the force argument when words are added or learned and when an auto-text is removed.
constexpr uint8_t kForce = 1;

constexpr auto reported = reportedBy<kStatusModulePredictionCore>;

// For returns that may carry success as well as a failure; reported is used where the result is
// already known to be a failure.
constexpr auto reportedUnlessSuccess = reportedUnlessSuccessBy<kStatusModulePredictionCore>;

// Adds the word, forgetting the stale cached user words and trying once more when the first word
// set is full.
template <typename Add>
EngineResult addMakingRoom(DictionaryManager* manager, Add add) {
  EngineResult result = add();
  // Only this result earns a second try, and whatever the second try gives is returned, so add
  // runs at most twice. It must therefore be repeatable: the lambdas below just write the id
  // again.
  if (result == kUserResultFirstSetFull) {
    manager->forgetCachedUserWords();
    result = add();
  }
  return result;
}

}  // namespace

// Adds a text that is not known yet and learns it. Success alone does not mean that a word was
// added: while a navigation destination is selected the call succeeds with *out at 0, so callers
// need to look at the id too.
EngineResult PredictionCore::addUserWord(const char16_t* text, WordId* out) {
  if (out != nullptr) *out = 0;
  UserDictionary* user = static_cast<UserDictionary*>(userDictionary());
  if (user == nullptr || dictionaryManager() == nullptr || text == nullptr || out == nullptr) {
    return reported(kResultMissingObject, __LINE__);
  }
  uint32_t count = 0;
  const EngineResult known = dictionaryManager()->getWordCountByText(text, &count);
  // The lookup's success is this method's refusal: the word exists, and *out stays 0. Only
  // kResultNotFound lets the add go on; any other result is a real failure.
  if (known == kResultSuccess) return kResultWordKnown;
  if (known != kResultNotFound) return reported(known, __LINE__);
  // A destination picked in the navigation search is not a word of the user's own.
  if (navigation_.database() != nullptr && navigation_.database()->selectedIndex() != -1)
    return kResultSuccess;
  WordId added = 0;
  const EngineResult result =
      addMakingRoom(dictionaryManager(), [&] { return user->addWordText(text, &added, kForce); });
  if (result != kResultSuccess) return reportedUnlessSuccess(result, __LINE__);
  *out = added;
  // *out is set before learning, so if learning fails the caller still gets the id of the word,
  // which stays in the dictionary.
  return dictionaryManager()->learnWord(added, kUserWordLearnAmount, kForce);
}

// Unlike addUserWord, a word the user dictionary already holds is not refused but learned again,
// and its id is returned. The flags matter only for a new word, as they go to addWord alone.
EngineResult PredictionCore::addUserWordChecked(const char16_t* text, WordId* out, uint32_t flags) {
  if (out != nullptr) *out = 0;
  UserDictionary* user = static_cast<UserDictionary*>(userDictionary());
  if (user == nullptr || dictionaryManager() == nullptr || text == nullptr || out == nullptr) {
    return reported(kResultMissingObject, __LINE__);
  }
  uint32_t count = 0;
  const EngineResult known = dictionaryManager()->getWordCountByText(text, &count);
  WordId word = 0;
  if (known == kResultNotFound) {
    // Room is made ahead when the whole dictionary is full; addMakingRoom then deals with a full
    // first word set, which shows only in the attempt itself.
    if (user->isFull()) dictionaryManager()->forgetCachedUserWords();
    const uint64_t length = std::char_traits<char16_t>::length(text);
    const EngineResult result = addMakingRoom(
        dictionaryManager(), [&] { return user->addWord(text, length, &word, kForce, flags); });
    if (result != kResultSuccess) return reportedUnlessSuccess(result, __LINE__);
  } else if (known == kResultSuccess) {
    // The manager may know a text that the user dictionary does not hold. Such a word is left
    // alone: the call succeeds with *out at 0 and nothing is learned.
    const EngineResult found = user->findWord(text, &word);
    if (found == kResultNotFound) return kResultSuccess;
    if (found != kResultSuccess) return reported(found, __LINE__);
  } else {
    return reported(known, __LINE__);
  }
  *out = word;
  // New words and known user words meet here, and both are learned by the same amount of 2.
  return dictionaryManager()->learnWord(word, kUserWordLearnAmount, kForce);
}

// With the id at hand the caches go first; if that fails, the word stays in the dictionary and the
// same call can be made again.
EngineResult PredictionCore::deleteUserWordById(WordId id) {
  UserDictionary* user = static_cast<UserDictionary*>(userDictionary());
  if (user == nullptr || dictionaryManager() == nullptr)
    return reported(kResultMissingObject, __LINE__);
  EngineResult result = dictionaryManager()->removeWordFromCaches(id);
  if (result == kResultSuccess) result = user->deleteWord(id, 0);
  return reportedUnlessSuccess(result, __LINE__);
}

// The order is the reverse of deleteUserWordById because the id is known only once the dictionary
// has deleted the text. If clearing the caches then fails, the word is already gone from the
// dictionary.
EngineResult PredictionCore::deleteUserWord(const char16_t* text, WordId* out) {
  UserDictionary* user = static_cast<UserDictionary*>(userDictionary());
  if (user == nullptr || dictionaryManager() == nullptr)
    return reported(kResultMissingObject, __LINE__);
  WordId removed = 0;
  EngineResult result = user->deleteWordByText(text, &removed, 0);
  // Written before the caches are cleared and whatever the result, so the caller has the id even
  // if that step fails. A null out is allowed.
  if (out != nullptr) *out = removed;
  if (result == kResultSuccess) result = dictionaryManager()->removeWordFromCaches(removed);
  return reportedUnlessSuccess(result, __LINE__);
}

EngineResult PredictionCore::removeUserWords(uint8_t selector) {
  UserDictionary* user = static_cast<UserDictionary*>(userDictionary());
  if (user == nullptr || dictionaryManager() == nullptr)
    return reported(kResultMissingObject, __LINE__);
  // An empty dictionary is a success without a call to removeWords.
  if (user->wordCount() == 0) return kResultSuccess;
  return user->removeWords(dictionaryManager(), 0, selector);
}

EngineResult PredictionCore::exportUserWords(const char* path) {
  UserDictionary* user = static_cast<UserDictionary*>(userDictionary());
  if (user == nullptr || path == nullptr) return reported(kResultMissingObject, __LINE__);
  return reportedUnlessSuccess(user->exportWords(path), __LINE__);
}

// Reads all texts first and then adds them one by one. Known words are skipped without being
// learned again, and new ones get the manager's default learning instead of kUserWordLearnAmount.
// The first failure ends the import, and words added before it stay.
EngineResult PredictionCore::importUserWords(const char* path) {
  UserDictionary* user = static_cast<UserDictionary*>(userDictionary());
  if (user == nullptr || path == nullptr || dictionaryManager() == nullptr) {
    return reported(kResultMissingObject, __LINE__);
  }
  std::vector<char16_t*> words;
  EngineResult result = user->readImportFile(path, &words);
  for (char16_t* text : words) {
    // This check also covers a failed read: any texts it left in the list are not added, only
    // released below.
    if (result != kResultSuccess) break;
    uint32_t count = 0;
    const EngineResult known = dictionaryManager()->getWordCountByText(text, &count);
    if (known == kResultSuccess) continue;
    if (known != kResultNotFound) {
      result = known;
      // Failures leave the loop by break and not by return, because the texts still have to be
      // released after it.
      break;
    }
    WordId added = 0;
    result =
        addMakingRoom(dictionaryManager(), [&] { return user->addWordText(text, &added, kForce); });
    if (result == kResultSuccess) result = dictionaryManager()->learnWordDefault(added, kForce);
  }
  // Reached on success and on failure alike, so the texts from readImportFile are freed in both
  // cases.
  UserDictionary::releaseImportWords(&words);
  return reportedUnlessSuccess(result, __LINE__);
}

// Offers the typed form to each language dictionary in list order and turns to the user dictionary
// only when all of them have passed. The flag is used by the user dictionary alone.
EngineResult PredictionCore::recordTypedCase(WordId id, const char16_t* text, uint64_t length,
                                             uint8_t flag) {
  UserDictionary* user = static_cast<UserDictionary*>(userDictionary());
  if (text == nullptr || user == nullptr) return reported(kResultMissingObject, __LINE__);
  for (DictionaryBase* module : words_.languageDictionaries()) {
    if (module == nullptr) return reported(kResultMissingObject, __LINE__);
    // The modules were checked to be compressed dictionaries when they were installed.
    const EngineResult result =
        static_cast<CompressedDictionary*>(module)->checkWordAccessCased(text, length, id, 0);
    // The first dictionary that accepts the word ends the search, and nothing is recorded for the
    // user.
    if (result == kResultSuccess) return result;
    // 2: a word of another dictionary; 3: not this module's word.
    if (result != 2 && result != kResultNotFound) return result;
  }
  // Also reached when the language list is empty, as the loop then has nothing to ask.
  return user->recordTypedCase(text, length, id, flag, 0);
}

EngineResult PredictionCore::releaseUserWordListHandle(uint32_t handle) {
  UserDictionary* user = static_cast<UserDictionary*>(userDictionary());
  if (user == nullptr) return reported(kResultMissingObject, __LINE__);
  return reportedUnlessSuccess(user->releaseListHandle(handle), __LINE__);
}

// Without a user dictionary *changed is not written, so the result has to be checked before the
// flag is read.
EngineResult PredictionCore::userWordsChangedSince(uint32_t handle, uint8_t* changed) {
  UserDictionary* user = static_cast<UserDictionary*>(userDictionary());
  if (user == nullptr) return reported(kResultMissingObject, __LINE__);
  return reportedUnlessSuccess(user->hasChangedSince(handle, changed), __LINE__);
}

// Turns both key sequences into word ids and hands them to the manager as pending lists. Input it
// cannot use is not an error: it returns success and leaves the pending lists alone.
EngineResult PredictionCore::learnKeySubstitution(const char16_t* typed, uint64_t typedCount,
                                                  const char16_t* intended,
                                                  uint64_t intendedCount) {
  // The equal counts are a bound as well as a rule: the lambda below walks both texts by
  // typedCount, so a shorter intended text would be read past its end.
  if (typed == nullptr || intended == nullptr || typedCount == 0 || intendedCount == 0 ||
      typedCount != intendedCount || dictionaryManager() == nullptr) {
    return kResultSuccess;
  }
  // Each key as a one-character word; the first key that is no word ends it without effect.
  auto keyWords = [&](const char16_t* keys, std::vector<WordId>* out) {
    for (uint64_t i = 0; i < typedCount; ++i) {
      const char16_t key[2] = {keys[i], 0};
      WordId word = 0;
      // Set anew for each key, because the lookup takes the language by pointer and could leave
      // another one in it.
      uint8_t language = words_.currentLanguageId();
      // An id of 0 counts as no word even when the lookup succeeds.
      if (words_.lookupWordIdInDictionary(key, &word, &language) != kResultSuccess || word == 0) {
        return false;
      }
      out->push_back(word);
    }
    return true;
  };
  std::vector<WordId> typedWords;
  std::vector<WordId> intendedWords;
  // The lists are handed over only when both are complete. For "teh" and "the" that is three ids
  // each; if "h" were no word, neither list would be passed on.
  if (keyWords(typed, &typedWords) && keyWords(intended, &intendedWords)) {
    dictionaryManager()->setPendingWordLists(typedWords, intendedWords);
  }
  return kResultSuccess;
}

// Only a missing store is reported here; the store's own result goes back to the caller
// unreported.
EngineResult PredictionCore::addAutoText(const char16_t* shortcut, const char16_t* expansion) {
  AutoTextStore* store = words_.autoTexts();
  if (store == nullptr) return reported(kResultMissingObject, __LINE__);
  return store->addEntry(shortcut, expansion, 0, 1, 0);
}

// The store has to remove the entry first, since that is what yields the id for the caches. If
// clearing the caches fails, the entry is already gone from the store.
EngineResult PredictionCore::removeAutoText(const char16_t* shortcut) {
  AutoTextStore* store = words_.autoTexts();
  if (store == nullptr || dictionaryManager() == nullptr)
    return reported(kResultMissingObject, __LINE__);
  WordId removed = 0;
  EngineResult result = store->removeEntry(shortcut, &removed, kForce);
  if (result == kResultSuccess) result = dictionaryManager()->removeWordFromCaches(removed);
  return reportedUnlessSuccess(result, __LINE__);
}

EngineResult PredictionCore::clearAutoTexts() {
  AutoTextStore* store = words_.autoTexts();
  if (store == nullptr || dictionaryManager() == nullptr)
    return reported(kResultMissingObject, __LINE__);
  // The manager drops its auto-text words while the store still has their entries, so the caches
  // do not name entries that have already been cleared.
  dictionaryManager()->removeAutoTextWords();
  return store->clearAll();
}

EngineResult PredictionCore::countAutoTextUse(const char16_t* shortcut, int32_t amount) {
  AutoTextStore* store = words_.autoTexts();
  if (store == nullptr) return reported(kResultMissingObject, __LINE__);
  return store->addUse(shortcut, amount);
}

// kResultNotFound is returned but not reported, as it is an ordinary answer for a listing; callers
// must still tell it from success.
EngineResult PredictionCore::listUserWords(uint64_t position, uint64_t count,
                                           std::vector<UserWordListRecord>* list) {
  UserDictionary* user = static_cast<UserDictionary*>(userDictionary());
  if (user == nullptr) return reported(kResultMissingObject, __LINE__);
  const EngineResult result = user->listWords(list, position, count);
  if (result != kResultSuccess && result != kResultNotFound) reported(result, __LINE__);
  return result;
}

EngineResult PredictionCore::getAutoText(const char16_t* shortcut, AutoTextRecord* record,
                                         WordId* id) {
  AutoTextStore* store = words_.autoTexts();
  if (store == nullptr) return reported(kResultMissingObject, __LINE__);
  return store->getEntry(shortcut, record, id);
}

EngineResult PredictionCore::listAutoTexts() {
  AutoTextStore* store = words_.autoTexts();
  if (store == nullptr) return reported(kResultMissingObject, __LINE__);
  store->listEntries();
  return kResultSuccess;
}

EngineResult PredictionCore::saveAutoTexts(const char* folder) {
  AutoTextStore* store = words_.autoTexts();
  if (store == nullptr) return reported(kResultMissingObject, __LINE__);
  return store->save(folder);
}

EngineResult PredictionCore::loadAutoTexts(const char* folder) {
  AutoTextStore* store = words_.autoTexts();
  if (store == nullptr) return reported(kResultMissingObject, __LINE__);
  return store->load(folder);
}

// With a prefix, only that language's files are merged and the dictionary set manager is not
// needed. With a null prefix, the files of each listed dictionary except the user's are merged in
// turn.
EngineResult PredictionCore::importAutoTextFiles(const char* folder, const char* prefix) {
  AutoTextStore* store = words_.autoTexts();
  if (store == nullptr) return reported(kResultMissingObject, __LINE__);
  if (prefix != nullptr) return store->mergeLanguageFiles(folder, prefix);
  if (dictionarySetManager_ == nullptr) return reported(kResultMissingObject, __LINE__);
  std::vector<DictionaryInfo*> records;
  EngineResult result = dictionarySetManager_->listDictionaries(&records);
  for (DictionaryInfo* record : records) {
    // Catches a failed listing before the first merge and a failed merge before the next one;
    // entries merged earlier stay in the store.
    if (result != kResultSuccess) break;
    // The language dictionaries only: their file names begin with the language prefix.
    if (record == nullptr || record->dictionaryId == kDictionaryUser) continue;
    result = store->mergeLanguageFiles(folder, record->name.cStr());
  }
  return result;
}

// The store removes the file's entries first and returns their ids, which are then taken out of
// the caches one by one. The first id that fails ends the loop, and its result is returned.
EngineResult PredictionCore::removeAutoTextsOfFile(const char* folder, const char* name) {
  AutoTextStore* store = words_.autoTexts();
  if (store == nullptr || dictionaryManager() == nullptr)
    return reported(kResultMissingObject, __LINE__);
  std::vector<WordId> removed;
  uint32_t count = 0;
  EngineResult result = store->removeEntriesOfFile(folder, name, &removed, &count);
  if (result != kResultSuccess) return reported(result, __LINE__);
  for (WordId id : removed) {
    result = dictionaryManager()->removeWordFromCaches(id);
    if (result != kResultSuccess) return reported(result, __LINE__);
  }
  return kResultSuccess;
}
