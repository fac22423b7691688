/*
 * Puts a word's stored capitals onto a text by choosing who holds them: a word with the user slot
 * byte goes to the user dictionary, any other to the pattern table.
 */
#include "engine/core/StoredCase.h"

#include "engine/core/CoreResults.h"
#include "engine/core/WordLookup.h"
#include "engine/dictionary/MixedCasePatternTable.h"
#include "engine/dictionary/UserDictionary.h"

namespace {

bool isChineseLanguage(uint8_t id) { return id == 68 || id == 69 || id == 195; }

}  // namespace

EngineResult StoredCase::apply(WordId word, char16_t out[kWordTextUnits],
                               const char16_t* source) const {
  // The current language decides here, not the word's slot, so even a user word is refused under
  // 68, 69 or 195.
  if (isChineseLanguage(words_.currentLanguageId())) return kResultNotFound;
  if (out == nullptr || source == nullptr) return kResultNotFound;
  if (wordIdSlotByte(word) == kDictionaryUser) {
    if (words_.userDictionary() == nullptr) return kResultNotFound;
    return static_cast<UserDictionary*>(words_.userDictionary())
        ->applyCapsBitmap(word, out, source);
  }
  if (patterns_ == nullptr) return kResultFalse;
  return patterns_->applyPattern(word, out, source);
}
