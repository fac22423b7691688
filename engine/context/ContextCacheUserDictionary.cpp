// The user dictionary's side of the user's word store: the use counter that stamps every
// learning event, the data version that says whether the stamps are stored, and the word tests
// and deletions of the stale-word choice. Without a user dictionary nothing is stamped.
#include "engine/context/ContextCache.h"
#include "engine/dictionary/UserDictionary.h"

namespace {

// The data version that announces a word file with stamps.
constexpr uint32_t kStampedDataVersion = 6;

UserDictionary* userDictionaryOf(DictionaryBase* dictionary) {
  if (dictionary == nullptr || dictionary->typeTag() != UserDictionary::classTag()) return nullptr;
  return static_cast<UserDictionary*>(dictionary);
}

}  // namespace

bool ContextCache::hasUserDictionary() const {
  return isUserStore() && userDictionaryOf(dictionary_) != nullptr;
}

uint16_t ContextCache::advanceUseCounter() {
  UserDictionary* user = isUserStore() ? userDictionaryOf(dictionary_) : nullptr;
  return user != nullptr ? user->advanceUseCounter() : 0;
}

bool ContextCache::isUseCounterFull() const {
  const UserDictionary* user = isUserStore() ? userDictionaryOf(dictionary_) : nullptr;
  return user != nullptr && user->isUseCounterFull();
}

void ContextCache::setUseCounter(uint16_t value) {
  UserDictionary* user = isUserStore() ? userDictionaryOf(dictionary_) : nullptr;
  if (user != nullptr) user->setUseCounter(value);
}

uint32_t ContextCache::userDataVersion() const {
  uint32_t version = 0;
  if (dictionary_ != nullptr) dictionary_->getDataVersion(&version);
  return version;
}

void ContextCache::markStampsWritten() {
  UserDictionary* user = isUserStore() ? userDictionaryOf(dictionary_) : nullptr;
  if (user != nullptr) user->setDataVersion(kStampedDataVersion);
}

bool ContextCache::offersUserWord(WordId id) {
  UserDictionary* user = isUserStore() ? userDictionaryOf(dictionary_) : nullptr;
  return user == nullptr || user->offersInLanguage(id);
}

bool ContextCache::isMeaningfulUserWord(WordId id) {
  UserDictionary* user = userDictionaryOf(dictionary_);
  return user != nullptr && user->isRankableWord(id);
}

EngineResult ContextCache::deleteUserWord(WordId id) {
  UserDictionary* user = isUserStore() ? userDictionaryOf(dictionary_) : nullptr;
  return user != nullptr ? user->deleteWord(id, 1) : kResultDictionaryMissing;
}
