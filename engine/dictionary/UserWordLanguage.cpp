/*
 * Judges by the UTF-16 ranges of a text's units whether it suits a language. A language id is
 * first reduced to a script family. Words of the user dictionary are then tested unit by unit
 * against it, while words of other dictionaries are judged by their dictionary's family alone;
 * offersInLanguage chooses between the two by the slot byte of the WordId. The test for typed
 * readings stands apart and asks for no language.
 */
#include "engine/dictionary/UserWordLanguage.h"

#include <algorithm>

#include "Hangul.h"
#include "engine/dictionary/DictionaryInterface.h"
#include "engine/dictionary/UserDictionary.h"

namespace {

bool isHangulSyllable(char16_t c) { return c >= 0xAC00 && c <= 0xD7A3; }
bool isJamo(char16_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3131 && c <= 0x318E) ||
         (c >= 0xA960 && c <= 0xA97F) || (c >= 0xD7B0 && c <= 0xD7FF);
}
bool isHangul(char16_t c) { return isHangulSyllable(c) || isJamo(c); }
bool isKana(char16_t c) {
  return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) ||
         (c >= 0xFF66 && c <= 0xFF9F);
}
// The letters and the tone marks typed after a syllable (ˊ ˇ ˋ ˙).
bool isZhuyin(char16_t c) {
  return (c >= 0x3100 && c <= 0x312F) || (c >= 0x31A0 && c <= 0x31BF) || c == 0x02CA ||
         c == 0x02C7 || c == 0x02CB || c == 0x02D9;
}
bool isHan(char16_t c) {
  return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xF900 && c <= 0xFAFF);
}

enum class Family { Any, Korean, Japanese, Chinese, Latin };

// Latin is the fallback: an id that none of the tests claims lands there, and its words may then
// hold no Hangul, kana, Zhuyin or Han. A language in another script needs its own test above that
// line.
Family familyOf(uint8_t languageId) {
  if (languageId == 0 || languageId == kDictionaryUser) return Family::Any;
  if (isKoreanDictionaryId(languageId)) return Family::Korean;
  if (languageId == kDictionaryJapanese) return Family::Japanese;
  if (isChineseDictionaryId(languageId)) return Family::Chinese;
  return Family::Latin;
}

}  // namespace

bool userWordFitsLanguage(const char16_t* text, size_t length, uint8_t languageId) {
  const Family family = familyOf(languageId);
  if (family == Family::Any) return true;
  if (text == nullptr || length == 0) return false;
  for (size_t i = 0; i < length; ++i) {
    const char16_t c = text[i];
    // Korean lists what is allowed, so even a digit or a space refuses the word. The other
    // families list only what is foreign to them: "abc" passes as Japanese and as Chinese.
    switch (family) {
      case Family::Korean:
        if (!isHangul(c)) return false;
        break;
      case Family::Japanese:
        if (isHangul(c) || isZhuyin(c)) return false;
        break;
      case Family::Chinese:
        if (isHangul(c) || isKana(c)) return false;
        break;
      default:
        if (isHangul(c) || isKana(c) || isZhuyin(c) || isHan(c)) return false;
        break;
    }
  }
  return true;
}

// A slot of family Any fits only a language of family Any, which is why offersInLanguage handles
// the user dictionary's slot before it calls this.
bool dictionaryFitsLanguage(uint8_t slot, uint8_t languageId) {
  const Family family = familyOf(languageId);
  return family == Family::Any || familyOf(slot) == family;
}

bool isTypedReading(const char16_t* text, size_t length) {
  if (text == nullptr) return false;
  for (size_t i = 0; i < length; ++i) {
    if (isZhuyin(text[i])) return true;
  }
  // Korean words travel in jamo: only a jamo that composes into no syllable is a key left over.
  if (length >= kUserWordTextUnits) return false;
  // The length is below kUserWordTextUnits here, so at least one zero stays behind the copied
  // units and ends the string for the composer.
  char16_t jamo[kUserWordTextUnits] = {};
  char16_t composed[kUserWordTextUnits + 1] = {};
  std::copy(text, text + length, jamo);
  if (hangulComposeJamo(jamo, composed) != 1) return false;
  for (size_t i = 0; composed[i] != 0; ++i) {
    if (isJamo(composed[i])) return true;
  }
  return false;
}

bool UserDictionary::offersInLanguage(WordId id) {
  if (offeredLanguage_ == 0) return true;
  const uint8_t slot = wordIdSlotByte(id);
  if (slot != kDictionaryUser) return dictionaryFitsLanguage(slot, offeredLanguage_);
  // The composed text: a Korean word is stored in jamo.
  char16_t text[kUserWordTextUnits];
  uint8_t flags = 0;
  // A word whose text cannot be fetched is not offered.
  if (getWord(id, text, &flags) != kResultSuccess) return false;
  size_t length = 0;
  while (length < kUserWordTextUnits && text[length] != 0) ++length;
  return userWordFitsLanguage(text, length, offeredLanguage_);
}
