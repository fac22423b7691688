// The user dictionary's side of the user's word store: the use counter that stamps every
// learning event, the data version that says whether the stamps are stored, and the word tests
// and deletions of the stale-word choice.
#include "CharClass.h"
#include "engine/context/ContextCache.h"
#include "engine/dictionary/DictionaryBase.h"

bool ContextCache::hasUserDictionary() const { return false; }

uint16_t ContextCache::advanceUseCounter() { return 0; }

bool ContextCache::isUseCounterFull() const { return false; }

void ContextCache::setUseCounter(uint16_t) {}

uint32_t ContextCache::userDataVersion() const {
  uint32_t version = 0;
  if (dictionary_ != nullptr) dictionary_->getDataVersion(&version);
  return version;
}

void ContextCache::markStampsWritten() {}

bool ContextCache::isMeaningfulUserWord(WordId id) {
  char16_t text[255] = {};
  uint8_t attribute = 0;
  if (dictionary_ == nullptr || dictionary_->getWord(id, text, &attribute) != kResultSuccess) {
    return false;
  }
  return text[0] != 0 && (text[1] != 0 || unicodeIsLetterOrDigit(text[0]));
}

EngineResult ContextCache::deleteUserWord(WordId) { return kResultSuccess; }
