#include "CharClass.h"

#include "CharClassTables.h"
#include "UnicodeCase.h"
#include "UnicodeTables.h"

namespace {

using charclass::inTable;

bool isLineBreak(char16_t ch) { return ch == 0x0A || ch == 0x0D || ch == 0x2028 || ch == 0x2029; }

CharClassMask mainClass(char16_t ch) {
  uint32_t caseFlags = 0;
  if (unicodeLetterInfo(ch, &caseFlags)) return kCharClassLetter | caseFlags;
  if (unicodeIsBopomofo(ch)) return kCharClassBopomofo;
  if (unicodeIsCangjieRadical(ch)) return kCharClassCangjieRadical;
  if (unicodeIsStroke(ch)) return kCharClassStroke;
  if (unicodeIsCjkIdeographic(ch)) return kCharClassCjkIdeographic;
  return 0;
}

CharClassMask scriptClass(char16_t ch) {
  if (unicodeIsSymbol(ch)) return kCharClassSymbol;
  if (unicodeIsHan(ch)) return kCharClassHan;
  if (unicodeIsKanaContractionHead(ch)) return kCharClassKanaContractionHead;
  if (unicodeIsSmallKana(ch)) return kCharClassSmallKana;
  return 0;
}

// The first of emoji, punctuation, digit, format and combining mark that applies; 0 for none.
CharClassMask generalClass(char16_t ch) {
  if (unicodeIsEmoji(ch)) return kCharClassEmoji;
  if (unicodeIsPunctuation(ch)) return kCharClassPunctuation;
  if (unicodeIsDigit(ch)) return kCharClassDigit;
  if (unicodeIsFormatChar(ch)) return kCharClassFormat;
  if (unicodeIsCombiningMark(ch)) return kCharClassCombiningMark;
  return 0;
}

}  // namespace

bool unicodeInRangeTable(char16_t ch, size_t count, const uint16_t* boundaries, size_t* index) {
  if (index != nullptr) *index = 0;
  if (boundaries == nullptr || count == 0 || ch < boundaries[0] || ch >= boundaries[count - 1]) {
    return false;
  }
  size_t low = 0;
  size_t high = count - 1;
  while (low < high) {
    const size_t mid = (low + high) / 2;
    if (ch < boundaries[mid]) {
      high = mid;
    } else {
      low = mid + 1;
    }
  }
  if (index != nullptr) *index = low;
  return (low & 1) != 0;
}

CharClassMask unicodeCharClass(char16_t ch) {
  CharClassMask main = mainClass(ch);
  const CharClassMask script = scriptClass(ch);
  if (unicodeIsWideSymbol(ch)) main |= kCharClassWideSymbol;
  if (unicodeIsCjkNumeral(ch)) main |= kCharClassCjkNumeral;
  if (unicodeIsCjkFormalNumeral(ch)) main |= kCharClassCjkFormalNumeral;
  if (unicodeIsHiragana(ch)) main |= kCharClassHiragana;

  if (unicodeIsKatakana(ch)) {
    main |= kCharClassKatakana;
  } else if (const CharClassMask general = generalClass(ch); general != 0) {
    main |= general;
  } else {
    if (unicodeIsSpace(ch)) main |= kCharClassSpace;
    if (unicodeIsControl(ch)) main |= kCharClassControl;
    if (main != 0) {
      if (isLineBreak(ch)) main |= kCharClassLineBreak;
    } else {
      main = kCharClassOther;
    }
  }
  return main | script;
}

bool unicodeLetterInfo(char16_t ch, uint32_t* caseFlags) {
  if (caseFlags != nullptr) *caseFlags = 0;
  uint8_t flags = 0;
  char16_t mapping = 0;
  char16_t second = 0;
  if (unicodeLookupCase(ch, &flags, &mapping, &second)) {
    if (caseFlags != nullptr)
      *caseFlags = flags & (kCaseFlagUpper | kCaseFlagLower | kCaseFlagExpands);
    return true;
  }
  return unicodeInRangeTable(ch, kCharClassLetterRangesCount, kCharClassLetterRanges);
}

bool unicodeIsLetter(char16_t ch) { return unicodeLetterInfo(ch, nullptr); }

bool unicodeIsDigit(char16_t ch, size_t* index) {
  return unicodeInRangeTable(ch, kCharClassDigitRangesCount, kCharClassDigitRanges, index);
}

bool unicodeIsLetterOrDigit(char16_t ch) { return unicodeIsLetter(ch) || unicodeIsDigit(ch); }

bool unicodeIsSpace(char16_t ch) { return inTable(ch, charclass::kSpaceRanges); }
bool unicodeIsControl(char16_t ch) { return inTable(ch, charclass::kControlRanges); }

bool unicodeIsPunctuation(char16_t ch) {
  return unicodeInRangeTable(ch, kCharClassPunctuationRangesCount, kCharClassPunctuationRanges);
}

bool unicodeIsCombiningMark(char16_t ch) {
  return unicodeInRangeTable(ch, kCharClassCombiningMarkRangesCount, kCharClassCombiningMarkRanges);
}

bool unicodeIsFormatChar(char16_t ch) { return inTable(ch, charclass::kFormatRanges); }
bool unicodeIsCjkIdeographic(char16_t ch) { return inTable(ch, charclass::kCjkIdeographicRanges); }
bool unicodeIsBopomofo(char16_t ch) { return inTable(ch, charclass::kBopomofoRanges); }
bool unicodeIsCangjieRadical(char16_t ch) { return inTable(ch, charclass::kCangjieRadicalRanges); }
bool unicodeIsStroke(char16_t ch) { return inTable(ch, charclass::kStrokeRanges); }
bool unicodeIsKanaContractionHead(char16_t ch) {
  return inTable(ch, charclass::kKanaContractionHeadRanges);
}
bool unicodeIsSmallKana(char16_t ch) { return inTable(ch, charclass::kSmallKanaRanges); }
bool unicodeIsHiragana(char16_t ch) { return inTable(ch, charclass::kHiraganaRanges); }
bool unicodeIsKatakana(char16_t ch) { return inTable(ch, charclass::kKatakanaRanges); }
bool unicodeIsHan(char16_t ch) { return inTable(ch, charclass::kHanRanges); }
bool unicodeIsWideSymbol(char16_t ch) { return inTable(ch, charclass::kWideSymbolRanges); }
bool unicodeIsSymbol(char16_t ch) { return inTable(ch, charclass::kSymbolRanges); }
bool unicodeIsCjkNumeral(char16_t ch) { return inTable(ch, charclass::kCjkNumeralRanges); }
bool unicodeIsCjkFormalNumeral(char16_t ch) {
  return inTable(ch, charclass::kCjkFormalNumeralRanges);
}

bool unicodeIsEmojiPresentationMark(char16_t ch) { return ch == 0xFE0F || ch == 0x20E3; }
bool unicodeIsZeroWidthJoiner(char16_t ch) { return ch == 0x200D; }

bool unicodeIsEmoji(char16_t ch) {
  return (ch >= 0xD800 && ch <= 0xDFFF) || charclass::isEmojiTableEntry(ch) ||
         unicodeIsEmojiPresentationMark(ch) || unicodeIsZeroWidthJoiner(ch);
}

bool unicodeIsSkinToneModifier(char16_t high, char16_t low) {
  return high == 0xD83C && low >= 0xDFFB && low <= 0xDFFF;
}
