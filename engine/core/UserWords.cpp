/*
 * Carries out the user-word and auto-text operations on the user dictionary and the auto-text
 * store, and has the dictionary manager's caches follow where a word comes or goes. An added word
 * is first looked up by text, then stored, then learned under the id the store gave it. A removal
 * takes the id out of the store and out of the caches, and which comes first depends on whether
 * the caller already has the id. Nothing is kept here between calls: the stores are fetched anew
 * through the word lookup and may be null.
 */
#include "engine/core/UserWords.h"

#include <string>
#include <vector>

#include "EngineStatus.h"
#include "engine/cjk/NaviWordDatabase.h"
#include "engine/core/CoreResults.h"
#include "engine/core/CoreServices.h"
#include "engine/core/NaviWords.h"
#include "engine/core/WordLookup.h"
#include "engine/dictionary/AutoTextStore.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/dictionary/UserDictionary.h"

namespace {

// Learning a word the user added: counted twice, past a disabled cache.
constexpr uint32_t kUserWordLearnAmount = 2;
constexpr uint8_t kForce = 1;

constexpr auto reported = reportedBy<kStatusModulePredictionCore>;

constexpr auto reportedUnlessSuccess = reportedUnlessSuccessBy<kStatusModulePredictionCore>;

// Adds the word, forgetting the stale cached user words and trying once more when the first word
// set is full.
template <typename Add>
EngineResult addMakingRoom(DictionaryManager* manager, Add add) {
  // Runs add at most twice. The second result stands whatever it is, so a set that is still full
  // after the caches were forgotten reaches the caller as kUserResultFirstSetFull.
  EngineResult result = add();
  if (result == kUserResultFirstSetFull) {
    manager->forgetCachedUserWords();
    result = add();
  }
  return result;
}

}  // namespace

// Null when no user dictionary is set, which is why the callers test the result before using it.
UserDictionary* UserWords::user() const {
  return static_cast<UserDictionary*>(words_.userDictionary());
}

// Success does not prove that a word was added: with a navigation destination selected the call
// succeeds and *out stays 0. A text already known gives kResultWordKnown, also with 0, and is not
// learned again.
EngineResult UserWords::addUserWord(const char16_t* text, WordId* out) {
  if (out != nullptr) *out = 0;
  UserDictionary* user = this->user();
  if (user == nullptr || words_.dictionaryManager() == nullptr || text == nullptr ||
      out == nullptr) {
    return reported(kResultMissingObject, __LINE__);
  }
  uint32_t count = 0;
  // Only the result code matters here; count is just the place the call needs.
  const EngineResult known = words_.dictionaryManager()->getWordCountByText(text, &count);
  if (known == kResultSuccess) return kResultWordKnown;
  if (known != kResultNotFound) return reported(known, __LINE__);
  // A destination picked in the navigation search is not a word of the user's own.
  if (navigation_.database() != nullptr && navigation_.database()->selectedIndex() != -1)
    return kResultSuccess;
  WordId added = 0;
  const EngineResult result = addMakingRoom(
      words_.dictionaryManager(), [&] { return user->addWordText(text, &added, kForce); });
  if (result != kResultSuccess) return reportedUnlessSuccess(result, __LINE__);
  *out = added;
  // By now the word is stored and *out is set, so a failure to learn it returns an error code
  // together with a valid id.
  return words_.dictionaryManager()->learnWord(added, kUserWordLearnAmount, kForce);
}

// Differs from addUserWord in three ways: the caller's flags go with the new word, the navigation
// search is not asked, and a known word that is the user's own is learned once more and its id
// returned.
EngineResult UserWords::addUserWordChecked(const char16_t* text, WordId* out, uint32_t flags) {
  if (out != nullptr) *out = 0;
  UserDictionary* user = this->user();
  if (user == nullptr || words_.dictionaryManager() == nullptr || text == nullptr ||
      out == nullptr) {
    return reported(kResultMissingObject, __LINE__);
  }
  uint32_t count = 0;
  const EngineResult known = words_.dictionaryManager()->getWordCountByText(text, &count);
  WordId word = 0;
  if (known == kResultNotFound) {
    // This makes room before the add, while addMakingRoom reacts to a full first set after it, so
    // one call can forget the cached words twice.
    if (user->isFull()) words_.dictionaryManager()->forgetCachedUserWords();
    const uint64_t length = std::char_traits<char16_t>::length(text);
    const EngineResult result = addMakingRoom(words_.dictionaryManager(), [&] {
      return user->addWord(text, length, &word, kForce, flags);
    });
    if (result != kResultSuccess) return reportedUnlessSuccess(result, __LINE__);
  } else if (known == kResultSuccess) {
    // The text is known, but perhaps only to another dictionary. In that case the user dictionary
    // does not find it, and the call succeeds with *out at 0 and nothing learned.
    const EngineResult found = user->findWord(text, &word);
    if (found == kResultNotFound) return kResultSuccess;
    if (found != kResultSuccess) return reported(found, __LINE__);
  } else {
    return reported(known, __LINE__);
  }
  *out = word;
  return words_.dictionaryManager()->learnWord(word, kUserWordLearnAmount, kForce);
}

EngineResult UserWords::deleteUserWordById(WordId id) {
  UserDictionary* user = this->user();
  if (user == nullptr || words_.dictionaryManager() == nullptr)
    return reported(kResultMissingObject, __LINE__);
  // The id is given, so the caches can go first; if that fails, the word stays in the user
  // dictionary.
  EngineResult result = words_.dictionaryManager()->removeWordFromCaches(id);
  if (result == kResultSuccess) result = user->deleteWord(id, 0);
  return reportedUnlessSuccess(result, __LINE__);
}

EngineResult UserWords::deleteUserWord(const char16_t* text, WordId* out) {
  UserDictionary* user = this->user();
  if (user == nullptr || words_.dictionaryManager() == nullptr)
    return reported(kResultMissingObject, __LINE__);
  WordId removed = 0;
  // Here the id is known only once the word has been deleted, so the caches come second, the
  // reverse of deleteUserWordById. If they fail, the word is already gone and *out still names it.
  EngineResult result = user->deleteWordByText(text, &removed, 0);
  if (out != nullptr) *out = removed;
  if (result == kResultSuccess) result = words_.dictionaryManager()->removeWordFromCaches(removed);
  return reportedUnlessSuccess(result, __LINE__);
}

EngineResult UserWords::removeUserWords(uint8_t selector) {
  UserDictionary* user = this->user();
  if (user == nullptr || words_.dictionaryManager() == nullptr)
    return reported(kResultMissingObject, __LINE__);
  // An empty dictionary counts as done, and removeWords is not called.
  if (user->wordCount() == 0) return kResultSuccess;
  return user->removeWords(words_.dictionaryManager(), 0, selector);
}

EngineResult UserWords::exportUserWords(const char* path) {
  UserDictionary* user = this->user();
  if (user == nullptr || path == nullptr) return reported(kResultMissingObject, __LINE__);
  return reportedUnlessSuccess(user->exportWords(path), __LINE__);
}

// Words already known are passed over without being learned. The first failure ends the import but
// undoes nothing: if the second of five texts is known and the fourth cannot be added, the first
// and third stay and the fifth is never tried.
EngineResult UserWords::importUserWords(const char* path) {
  UserDictionary* user = this->user();
  if (user == nullptr || path == nullptr || words_.dictionaryManager() == nullptr) {
    return reported(kResultMissingObject, __LINE__);
  }
  std::vector<char16_t*> words;
  EngineResult result = user->readImportFile(path, &words);
  for (char16_t* text : words) {
    // Also covers a failed read: texts it may have left in the list are not added, only released
    // below.
    if (result != kResultSuccess) break;
    uint32_t count = 0;
    const EngineResult known = words_.dictionaryManager()->getWordCountByText(text, &count);
    if (known == kResultSuccess) continue;
    if (known != kResultNotFound) {
      result = known;
      break;
    }
    WordId added = 0;
    result = addMakingRoom(words_.dictionaryManager(),
                           [&] { return user->addWordText(text, &added, kForce); });
    if (result == kResultSuccess)
      result = words_.dictionaryManager()->learnWordDefault(added, kForce);
  }
  // The loop leaves by break and not by return so that the texts are released on failure too.
  UserDictionary::releaseImportWords(&words);
  return reportedUnlessSuccess(result, __LINE__);
}

// Offers the typed text to the language dictionaries in order. The first to accept it ends the
// search, and so does an error; only when all have disowned the word, or there are none, does the
// user dictionary record the case.
EngineResult UserWords::recordTypedCase(WordId id, const char16_t* text, uint64_t length,
                                        uint8_t flag) {
  UserDictionary* user = this->user();
  if (text == nullptr || user == nullptr) return reported(kResultMissingObject, __LINE__);
  for (DictionaryBase* module : words_.languageDictionaries()) {
    if (module == nullptr) return reported(kResultMissingObject, __LINE__);
    // The modules were checked to be compressed dictionaries when they were installed.
    const EngineResult result =
        static_cast<CompressedDictionary*>(module)->checkWordAccessCased(text, length, id, 0);
    if (result == kResultSuccess) return result;
    // 2: a word of another dictionary; 3: not this module's word.
    if (result != 2 && result != kResultNotFound) return result;
  }
  return user->recordTypedCase(text, length, id, flag, 0);
}

EngineResult UserWords::releaseUserWordListHandle(uint32_t handle) {
  UserDictionary* user = this->user();
  if (user == nullptr) return reported(kResultMissingObject, __LINE__);
  return reportedUnlessSuccess(user->releaseListHandle(handle), __LINE__);
}

EngineResult UserWords::userWordsChangedSince(uint32_t handle, uint8_t* changed) {
  UserDictionary* user = this->user();
  if (user == nullptr) return reported(kResultMissingObject, __LINE__);
  return reportedUnlessSuccess(user->hasChangedSince(handle, changed), __LINE__);
}

// Turns two key sequences of equal length into two lists of one-character word ids and hands them
// to the manager. Typed "teh" for intended "the" gives the ids of t, e, h and of t, h, e, three in
// each list, so equal positions belong together. Unusable input also returns success, so the
// caller cannot tell whether anything was noted.
EngineResult UserWords::learnKeySubstitution(const char16_t* typed, uint64_t typedCount,
                                             const char16_t* intended, uint64_t intendedCount) {
  if (typed == nullptr || intended == nullptr || typedCount == 0 || intendedCount == 0 ||
      typedCount != intendedCount || words_.dictionaryManager() == nullptr) {
    return kResultSuccess;
  }
  // Each key as a one-character word; the first key that is no word ends it without effect.
  auto keyWords = [&](const char16_t* keys, std::vector<WordId>* out) {
    // typedCount bounds both texts, which is why unequal lengths were turned away above.
    for (uint64_t i = 0; i < typedCount; ++i) {
      const char16_t key[2] = {keys[i], 0};
      WordId word = 0;
      // The lookup receives the address of language, so each key starts from a fresh copy of the
      // current one.
      uint8_t language = words_.currentLanguageId();
      if (words_.lookupWordIdInDictionary(key, &word, &language) != kResultSuccess || word == 0) {
        return false;
      }
      out->push_back(word);
    }
    return true;
  };
  std::vector<WordId> typedWords;
  std::vector<WordId> intendedWords;
  // The lists are handed over only when both are complete; one key without a word id drops the
  // whole substitution.
  if (keyWords(typed, &typedWords) && keyWords(intended, &intendedWords)) {
    words_.dictionaryManager()->setPendingWordLists(typedWords, intendedWords);
  }
  return kResultSuccess;
}

EngineResult UserWords::addAutoText(const char16_t* shortcut, const char16_t* expansion) {
  AutoTextStore* store = words_.autoTexts();
  if (store == nullptr) return reported(kResultMissingObject, __LINE__);
  return store->addEntry(shortcut, expansion, 0, 1, 0);
}

EngineResult UserWords::removeAutoText(const char16_t* shortcut) {
  AutoTextStore* store = words_.autoTexts();
  if (store == nullptr || words_.dictionaryManager() == nullptr)
    return reported(kResultMissingObject, __LINE__);
  WordId removed = 0;
  // The store supplies the id that belonged to the shortcut, and the caches need it, so the entry
  // has to be removed first.
  EngineResult result = store->removeEntry(shortcut, &removed, kForce);
  if (result == kResultSuccess) result = words_.dictionaryManager()->removeWordFromCaches(removed);
  return reportedUnlessSuccess(result, __LINE__);
}

EngineResult UserWords::clearAutoTexts() {
  AutoTextStore* store = words_.autoTexts();
  if (store == nullptr || words_.dictionaryManager() == nullptr)
    return reported(kResultMissingObject, __LINE__);
  // The manager drops its auto-text words before the store is emptied; only the store's result is
  // returned.
  words_.dictionaryManager()->removeAutoTextWords();
  return store->clearAll();
}

EngineResult UserWords::countAutoTextUse(const char16_t* shortcut, int32_t amount) {
  AutoTextStore* store = words_.autoTexts();
  if (store == nullptr) return reported(kResultMissingObject, __LINE__);
  return store->addUse(shortcut, amount);
}

EngineResult UserWords::listUserWords(uint64_t position, uint64_t count,
                                      std::vector<UserWordListRecord>* list) {
  UserDictionary* user = this->user();
  if (user == nullptr) return reported(kResultMissingObject, __LINE__);
  const EngineResult result = user->listWords(list, position, count);
  // kResultNotFound is passed back without a report, as an answer the caller may expect. Other
  // failures are reported, and their code is returned unchanged.
  if (result != kResultSuccess && result != kResultNotFound) reported(result, __LINE__);
  return result;
}

EngineResult UserWords::getAutoText(const char16_t* shortcut, AutoTextRecord* record, WordId* id) {
  AutoTextStore* store = words_.autoTexts();
  if (store == nullptr) return reported(kResultMissingObject, __LINE__);
  return store->getEntry(shortcut, record, id);
}

EngineResult UserWords::listAutoTexts() {
  AutoTextStore* store = words_.autoTexts();
  if (store == nullptr) return reported(kResultMissingObject, __LINE__);
  // The call's outcome is not looked at: success here says only that there is a store.
  store->listEntries();
  return kResultSuccess;
}

EngineResult UserWords::saveAutoTexts(const char* folder) {
  AutoTextStore* store = words_.autoTexts();
  if (store == nullptr) return reported(kResultMissingObject, __LINE__);
  return store->save(folder);
}

EngineResult UserWords::loadAutoTexts(const char* folder) {
  AutoTextStore* store = words_.autoTexts();
  if (store == nullptr) return reported(kResultMissingObject, __LINE__);
  return store->load(folder);
}

EngineResult UserWords::removeAutoTextsOfFile(const char* folder, const char* name) {
  AutoTextStore* store = words_.autoTexts();
  if (store == nullptr || words_.dictionaryManager() == nullptr)
    return reported(kResultMissingObject, __LINE__);
  std::vector<WordId> removed;
  uint32_t count = 0;
  // The entries leave the store in one step, which collects their ids for the caches. The loop
  // below stops at the first id the caches fail to remove, and by then the entries themselves are
  // already gone.
  EngineResult result = store->removeEntriesOfFile(folder, name, &removed, &count);
  if (result != kResultSuccess) return reported(result, __LINE__);
  for (WordId id : removed) {
    result = words_.dictionaryManager()->removeWordFromCaches(id);
    if (result != kResultSuccess) return reported(result, __LINE__);
  }
  return kResultSuccess;
}
