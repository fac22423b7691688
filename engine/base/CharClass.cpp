/*
 * Works out the class mask of one UTF-16 unit and answers the single-class questions the mask is
 * built from. unicodeCharClass first tries a memo; on an empty entry, or for a unit outside the
 * memo blocks, computeCharClass combines a main class, several independent bits, at most one
 * general class and at most one script class. The yes/no tests rest on boundary tables, the case
 * tables and comparisons with fixed units. The memo is the only state changed here, and it relies
 * on computeCharClass giving the same nonzero mask for a unit every time.
 */
#include "CharClass.h"

#include <atomic>

#include "CharClassTables.h"
#include "UnicodeCase.h"
#include "UnicodeTables.h"

namespace {

using charclass::inTable;

bool isLineBreak(char16_t ch) { return ch == 0x0A || ch == 0x0D || ch == 0x2028 || ch == 0x2029; }

// The first match wins, so a unit that counts as a letter never gets the Bopomofo, radical, stroke
// or ideographic bit. The case flags can be joined in directly because they use the same bit
// positions as the lowercase, uppercase and expands classes.
CharClassMask mainClass(char16_t ch) {
  uint32_t caseFlags = 0;
  if (unicodeLetterInfo(ch, &caseFlags)) return kCharClassLetter | caseFlags;
  if (unicodeIsBopomofo(ch)) return kCharClassBopomofo;
  if (unicodeIsCangjieRadical(ch)) return kCharClassCangjieRadical;
  if (unicodeIsStroke(ch)) return kCharClassStroke;
  if (unicodeIsCjkIdeographic(ch)) return kCharClassCjkIdeographic;
  return 0;
}

// Also first match wins, but independent of mainClass: a letter can carry a script bit too. A unit
// in both the symbol and the Han table reports only the symbol.
CharClassMask scriptClass(char16_t ch) {
  if (unicodeIsSymbol(ch)) return kCharClassSymbol;
  if (unicodeIsHan(ch)) return kCharClassHan;
  if (unicodeIsKanaContractionHead(ch)) return kCharClassKanaContractionHead;
  if (unicodeIsSmallKana(ch)) return kCharClassSmallKana;
  return 0;
}

// The first of emoji, punctuation, digit, format and combining mark that applies; 0 for none.
CharClassMask generalClass(char16_t ch) {
  // Emoji must be tested first: U+200D, U+FE0F and U+20E3 pass this test, and so they get the
  // emoji bit whatever the format and combining mark tables hold.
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
  // Finds the first boundary above ch. The last boundary is already known to be above it, so high
  // can start there and low never leaves the table. With boundaries 30, 3A, 41, 5B (hex), 35 ends
  // at index 1, which is odd and so inside 30..39; 3A ends at index 2, which is even and so in the
  // gap before 41.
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

namespace {

CharClassMask computeCharClass(char16_t ch) {
  CharClassMask main = mainClass(ch);
  const CharClassMask script = scriptClass(ch);
  if (unicodeIsWideSymbol(ch)) main |= kCharClassWideSymbol;
  if (unicodeIsCjkNumeral(ch)) main |= kCharClassCjkNumeral;
  if (unicodeIsCjkFormalNumeral(ch)) main |= kCharClassCjkFormalNumeral;
  if (unicodeIsHiragana(ch)) main |= kCharClassHiragana;

  // Katakana shuts out the general classes, and either of them shuts out space, control, line
  // break and other.
  if (unicodeIsKatakana(ch)) {
    main |= kCharClassKatakana;
  } else if (const CharClassMask general = generalClass(ch); general != 0) {
    main |= general;
  } else {
    if (unicodeIsSpace(ch)) main |= kCharClassSpace;
    if (unicodeIsControl(ch)) main |= kCharClassControl;
    // A line break bit only joins a mask that already has a bit; with none, the unit becomes
    // kCharClassOther. That fallback keeps the mask nonzero, which the memo needs.
    if (main != 0) {
      if (isLineBreak(ch)) main |= kCharClassLineBreak;
    } else {
      main = kCharClassOther;
    }
  }
  // The script bit is added after the fallback, so a unit known only as a symbol gets 0x20002000,
  // other and symbol together.
  return main | script;
}

// The classes of the units typed most, kept once computed: typing asks for the class of every
// unit of every candidate on every keystroke, and each answer takes a dozen table searches. The
// blocks are Latin up to Latin Extended-B, the Hangul compatibility jamo and the Hangul
// syllables. 0 means not computed yet (every class holds at least one bit). The entries are
// atomic because the service may ask from another thread; a race computes the same answer twice.
struct MemoBlock {
  char16_t first;
  char16_t last;
  size_t offset;
};
// Both ends are inclusive and the blocks lie back to back in memo: U+AC01 uses entry 0x2B0 + 1 =
// 0x2B1. Changing a range means changing the later offsets and kMemoSize with it.
constexpr MemoBlock kMemoBlocks[] = {
    {0x0000, 0x024F, 0}, {0x3130, 0x318F, 0x250}, {0xAC00, 0xD7A3, 0x250 + 0x60}};
constexpr size_t kMemoSize = 0x250 + 0x60 + (0xD7A3 - 0xAC00 + 1);
std::atomic<CharClassMask> memo[kMemoSize];

std::atomic<CharClassMask>* memoEntry(char16_t ch) {
  for (const MemoBlock& block : kMemoBlocks) {
    if (ch >= block.first && ch <= block.last) return &memo[block.offset + (ch - block.first)];
  }
  return nullptr;
}

}  // namespace

CharClassMask unicodeCharClass(char16_t ch) {
  std::atomic<CharClassMask>* entry = memoEntry(ch);
  if (entry == nullptr) return computeCharClass(ch);
  // Relaxed order is enough because an entry stands alone and announces no other data.
  CharClassMask mask = entry->load(std::memory_order_relaxed);
  if (mask == 0) {
    mask = computeCharClass(ch);
    entry->store(mask, std::memory_order_relaxed);
  }
  return mask;
}

bool unicodeLetterInfo(char16_t ch, uint32_t* caseFlags) {
  if (caseFlags != nullptr) *caseFlags = 0;
  uint8_t flags = 0;
  char16_t mapping = 0;
  char16_t second = 0;
  if (unicodeLookupCase(ch, &flags, &mapping, &second)) {
    // The mask keeps other case table bits out of the result, where mainClass would turn them into
    // unrelated classes. The two mapping units are not needed here.
    if (caseFlags != nullptr)
      *caseFlags = flags & (kCaseFlagUpper | kCaseFlagLower | kCaseFlagExpands);
    return true;
  }
  return unicodeInRangeTable(ch, kCharClassLetterRangesCount, kCharClassLetterRanges);
}

bool unicodeIsLetter(char16_t ch) { return unicodeLetterInfo(ch, nullptr); }

// For a digit the index is odd, and the boundary just before it is the first unit of the digit's
// range.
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

// Judges a unit, not a character: half of any surrogate pair passes, so finding a whole emoji
// takes unicodeEmojiLength.
bool unicodeIsEmoji(char16_t ch) {
  return (ch >= 0xD800 && ch <= 0xDFFF) || charclass::isEmojiTableEntry(ch) ||
         unicodeIsEmojiPresentationMark(ch) || unicodeIsZeroWidthJoiner(ch);
}

// Both units are needed, since D83C alone begins everything from U+1F000 to U+1F3FF.
bool unicodeIsSkinToneModifier(char16_t high, char16_t low) {
  return high == 0xD83C && low >= 0xDFFB && low <= 0xDFFF;
}
