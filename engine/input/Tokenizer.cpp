/*
 * Cuts a UTF-16 text into tokens in one forward pass, reading the caller's buffer in place.
 * setText and rewind put the scan at the start; each of the next calls then runs scan with its own
 * walk, and currentToken reads the result. Within scan, kindAt gives the kind of the unit at hand,
 * which starts the token, joins it or ends it. A unit that ends a token is not consumed: its kind
 * waits in pendingKind_ and opens the next token.
 */
#include "input/Tokenizer.h"

#include <algorithm>
#include <string>

#include "CharClass.h"

namespace {

constexpr CharClassMask kTestedClasses =
    kCharClassLetter | kCharClassDigit | kCharClassPunctuation | kCharClassCombiningMark |
    kCharClassFormat | kCharClassCjkIdeographic | kCharClassBopomofo | kCharClassCangjieRadical |
    kCharClassStroke;
constexpr CharClassMask kCjkClasses =
    kCharClassCjkIdeographic | kCharClassBopomofo | kCharClassCangjieRadical | kCharClassStroke;
constexpr CharClassMask kJapaneseClasses =
    kCharClassHiragana | kCharClassKatakana | kCharClassHan | kCharClassWideSymbol;

}  // namespace

void Tokenizer::setText(const char16_t* text, int64_t length) {
  begin_ = text;
  length_ = 0;
  if (text != nullptr) {
    length_ = length < 0 ? std::char_traits<char16_t>::length(text) : static_cast<size_t>(length);
  }
  end_ = text != nullptr ? text + length_ : nullptr;
  rewind();
}

void Tokenizer::rewind() {
  tokenStart_ = begin_;
  scanPosition_ = begin_;
  tokenStartIndex_ = 0;
  scanIndex_ = 0;
  tokenLength_ = 0;
  tokenKind_ = kTokenCleared;
  pendingKind_ = 0;
  pendingFlag_ = 0;
}

// Punctuation is the starting value and stays when no branch claims the character, so one with
// both a letter and a punctuation bit is punctuation unless the CJK branch takes it. The Japanese
// test comes last because it overrides whatever was chosen before.
TokenizerCharKind Tokenizer::classifyCharacter(char16_t character, uint8_t languageId) {
  const CharClassMask mask = unicodeCharClass(character);
  const bool japanese = languageId == kLanguageIdJapanese;
  TokenizerCharKind kind = kTokenPunctuation;
  if ((mask & kTestedClasses) == 0) {
    if ((mask & kCharClassLineBreak) != 0) {
      kind = kTokenLineBreak;
    } else if ((mask & (kCharClassSpace | kCharClassControl)) != 0) {
      kind = kTokenSpace;
    } else if ((mask & kCharClassEmoji) != 0) {
      kind = kTokenEmoji;
    }
  } else if (!japanese && (mask & kCjkClasses) != 0) {
    kind = kTokenCjk;
  } else if ((mask & kCharClassPunctuation) == 0) {
    kind = kTokenWord;
  }
  if (japanese && (mask & kJapaneseClasses) != 0) kind = kTokenJapanese;
  return kind;
}

TokenizerCharKind Tokenizer::classifySimple(char16_t character) {
  const CharClassMask mask = unicodeCharClass(character);
  if ((mask & kCharClassLineBreak) != 0) return kTokenLineBreak;
  if ((mask & (kCharClassSpace | kCharClassControl)) != 0) return kTokenSpace;
  return kTokenWord;
}

bool Tokenizer::nextToken(uint8_t languageId, uint8_t joinFlag) {
  return scan(Walk::kPlain, languageId, joinFlag);
}

bool Tokenizer::nextSimpleToken() { return scan(Walk::kSimple, 0, 0); }

bool Tokenizer::nextTypedToken(uint8_t languageId, uint8_t joinFlag) {
  return scan(Walk::kTyped, languageId, joinFlag);
}

bool Tokenizer::currentToken(const char16_t** start, size_t* length, uint8_t* kind) const {
  if (start != nullptr) *start = tokenStart_;
  if (length != nullptr) *length = tokenLength_;
  if (kind != nullptr) *kind = tokenKind_;
  return tokenKind_ != kTokenCleared;
}

// The kept kind carries no index, so scan must clear pendingFlag_ whenever it moves past a unit.
// It also carries no walk or language: a kind left by one call is used as it is by the next, even
// if that call passes others.
TokenizerCharKind Tokenizer::kindAt(Walk walk, size_t index, uint8_t languageId) {
  if (pendingFlag_ == 0) {
    pendingKind_ = walk == Walk::kSimple ? classifySimple(begin_[index])
                                         : classifyCharacter(begin_[index], languageId);
    pendingFlag_ = 1;
  }
  return pendingKind_;
}

// Never 0, so that scan always moves forward. A sequence of 25 units gives 20 here, and the other
// 5 are looked at afresh by the next scan.
size_t Tokenizer::emojiTokenLength(size_t index) const {
  size_t units = 0;
  if (!unicodeScanEmojiSequence(begin_ + index, length_ - index, &units) || units == 0) return 1;
  return std::min({units, kMaxEmojiTokenUnits, length_ - index});
}

// With the plain walk, "ab, c" gives a word of 2 units, a punctuation token, a space and a word of
// 1 unit. At the end of the text it returns false and leaves the last token readable through
// currentToken.
bool Tokenizer::scan(Walk walk, uint8_t languageId, uint8_t joinFlag) {
  if (scanIndex_ >= length_) return false;
  tokenStart_ = scanPosition_;
  tokenStartIndex_ = scanIndex_;
  tokenKind_ = kTokenCleared;
  tokenLength_ = 0;
  bool ended = false;
  for (size_t i = scanIndex_; i < length_ && !ended;) {
    const TokenizerCharKind kind = kindAt(walk, i, languageId);
    bool consumed = true;
    switch (kind) {
      case kTokenWord:
      case kTokenSpace:
      case kTokenLineBreak:
        if (tokenKind_ == kTokenCleared) {
          tokenKind_ = kind;
        } else if (tokenKind_ != kind) {
          consumed = false;
        }
        break;
      case kTokenPunctuation:
      case kTokenCjk:
        // A unit of its own.
        if (tokenKind_ == kTokenCleared) {
          tokenKind_ = kind;
          ended = true;
        } else {
          consumed = false;
        }
        break;
      case kTokenJapanese:
        if (tokenKind_ == kTokenCleared) {
          // With joinFlag 0 a second Japanese unit is refused here, which makes each unit a token
          // of its own.
          tokenKind_ = kind;
        } else if (tokenKind_ != kTokenJapanese || joinFlag == 0) {
          consumed = false;
        }
        break;
      default:
        if (walk == Walk::kTyped && tokenKind_ == kTokenCleared) {
          tokenKind_ = kTokenEmoji;
          // The whole sequence is taken at once, so the length is set directly and the continue
          // skips the step by one unit below.
          tokenLength_ = emojiTokenLength(i);
          pendingFlag_ = 0;
          ended = true;
          continue;
        }
        // The unit is consumed without setting tokenKind_. In the plain walk an emoji of one unit
        // before "ab" therefore gives one word token of 3 units.
        if (walk == Walk::kTyped && tokenKind_ != kTokenWord) consumed = false;
        break;
    }
    if (!consumed) break;
    ++tokenLength_;
    ++i;
    pendingFlag_ = 0;
  }
  scanPosition_ = tokenStart_ + tokenLength_;
  scanIndex_ = tokenStartIndex_ + tokenLength_;
  return true;
}
