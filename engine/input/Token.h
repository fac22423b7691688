// Token: one run of text of one kind in the engine's token lists, with the WordId of the word the
// text was recognised as. Every change of the text clears the WordId, so a token never names a
// word that its text no longer spells. A failed assignment leaves kind kTokenInvalid, which the
// owner treats as a broken token.
//
// A line break typed as CR LF may be stored as the single unit U+2028; the exports below write it
// back as CR LF. Every export into a caller's buffer takes the buffer's capacity in units: the
// terminating zero always fits and a CR LF pair or an escape is written whole or not at all.
//
// Code that holds a Token learns whether it is a KeyedToken by comparing typeTag() with
// KeyedToken::classTag(); the engine uses no run-time type information.
#pragma once

#include <cstddef>
#include <cstdint>

#include "EngineResult.h"
#include "WideString.h"
#include "input/EngineObject.h"

using TokenKind = uint8_t;

// Kinds shared by the typed input list and the text context.
inline constexpr TokenKind kTokenCleared = 0;
inline constexpr TokenKind kTokenWord = 1;
inline constexpr TokenKind kTokenSpace = 2;  // spaces and control characters
inline constexpr TokenKind kTokenPunctuation = 3;
inline constexpr TokenKind kTokenEmoji = 9;
inline constexpr TokenKind kTokenInvalid = 99;
// Kinds of the typed input list only: the tokenizer's character kinds.
inline constexpr TokenKind kTokenLineBreak = 4;
inline constexpr TokenKind kTokenCjk = 5;       // one CJK ideograph, Bopomofo, radical or stroke
inline constexpr TokenKind kTokenJapanese = 6;  // Japanese script in Japanese mode
inline constexpr TokenKind kTokenEmojiContinuation = 11;  // given by a caller, never stored
// Kinds of the text context only.
inline constexpr TokenKind kTokenAbbreviation = 4;  // a listed word with its period
inline constexpr TokenKind kTokenBoundary = 5;      // punctuation that bounds a sentence
inline constexpr TokenKind kTokenSentenceEnd = 6;   // a line break, or a full stop before a space
inline constexpr TokenKind kTokenComposition = 7;   // the word being typed, a KeyedToken
inline constexpr TokenKind kTokenCjkRun = 8;
inline constexpr TokenKind kTokenJapaneseRun = 10;

// Context kinds that close the word before them: the intents analysis takes the words before such
// a token as finished.
inline constexpr bool closesWord(TokenKind kind) {
  return kind == kTokenSpace || kind == kTokenPunctuation || kind == kTokenBoundary ||
         kind == kTokenSentenceEnd;
}

inline constexpr char16_t kLineSeparator = 0x2028;

class Token : public EngineObject {
 public:
  Token() = default;
  virtual ~Token() = default;
  Token(const Token&) = delete;
  Token& operator=(const Token&) = delete;

  static const void* classTag();
  virtual const void* typeTag() const { return classTag(); }

  // Empty text, kind 0, WordId 0, refresh flag 0.
  virtual void clear();
  // Kind, WordId and refresh flag of other, and the first length units of its text (at most its
  // whole text). On failure the kind becomes kTokenInvalid.
  virtual bool assignFromPrefix(const Token& other, size_t length);
  // assignFromPrefix with other's whole text (a keyed token copies its per-character data too).
  virtual bool assignFrom(const Token& other) {
    return assignFromPrefix(other, other.textLength());
  }
  // Shortens the text to length; false when it is not longer.
  virtual bool truncate(size_t length);
  // Empties the text and reserves n units.
  virtual bool allocate(size_t n);

  // Sets the kind and the text; WordId and refresh flag are kept. On failure the kind becomes
  // kTokenInvalid.
  bool assign(uint8_t kind, const char16_t* text, size_t length);
  bool assignCharacter(uint8_t kind, char16_t character) { return assign(kind, &character, 1); }
  bool assignFromString(uint8_t kind, const WideString& text) {
    return assign(kind, text.data(), text.length());
  }

  // Edits: each clears the WordId first and answers whether the text changed as asked.
  bool appendString(const WideString& text);
  bool appendCharacter(char16_t character);
  bool appendText(const char16_t* text, size_t count);
  // Inserts before index (index up to the length).
  bool insertCharacter(char16_t character, size_t index);
  bool erase(size_t start, size_t count);
  // Overwrites the unit at index; false beyond the text.
  bool replaceCharacter(size_t index, char16_t character);

  uint8_t kind() const { return kind_; }
  void setKind(uint8_t kind) { kind_ = kind; }
  size_t textLength() const { return text_.length(); }
  const char16_t* textData() const { return text_.data(); }
  const WideString& text() const { return text_; }
  size_t textCapacity() const { return text_.capacity(); }
  bool hasText() const { return text_.length() != 0; }
  // The unit at index, 0 beyond the text.
  char16_t unitAt(size_t index) const { return index < text_.length() ? text_.data()[index] : 0; }
  uint32_t wordId() const { return wordId_; }
  void setWordId(uint32_t id) { wordId_ = id; }
  uint32_t refreshFlag() const { return refreshFlag_; }
  void setRefreshFlag(uint32_t flag) { refreshFlag_ = flag; }

  // The first unit is LF, CR or U+2028.
  bool isLineBreak() const;
  // Not empty, and every unit a decimal digit of some script.
  bool isAllDigits() const;
  size_t lineSeparatorCount() const;
  // The length of the text exported with CR LF: every U+2028 counts twice.
  size_t expandedLength() const;

  // The text with every U+2028 as CR LF into buffer (capacity units, terminator included): at
  // most capacity - 1 units and a zero unit. Returns the units written before the terminator; 0
  // for an empty text or capacity 0 (nothing written then).
  size_t copyTextWithCrLf(char16_t* buffer, size_t capacity) const;
  // The same for the exported text from its unit start on (start counts in exported units, each
  // U+2028 as two); 0 with nothing but the terminator written when start is not below
  // expandedLength().
  size_t copyTextFromWithCrLf(char16_t* buffer, size_t capacity, size_t start) const;
  // out becomes the text with every U+2028 as CR LF; its length, or 0 when memory runs out.
  size_t textWithCrLf(WideString* out) const;
  // Appends the text to out (emptied first unless append is set), U+2028 as CR LF when expand is
  // set: 1, or 16 when memory runs out; 18 for a null out.
  EngineResult appendTextTo(WideString* out, bool append, bool expand) const;
  // The text for debug output into buffer (capacity units, terminator included), TAB as "{T}",
  // LF as "{N}", CR as "{R}", U+2028 as "{LS}"; an escape or a surrogate pair is written whole or
  // not at all. Returns the units of the text consumed.
  size_t escapeForDump(char16_t* buffer, size_t capacity) const;
  // "{ kind, *text*, length, capacity}" on the console, the text as UTF-8.
  void debugPrint() const;

 protected:
  uint8_t kind_ = kTokenCleared;
  WideString text_;
  uint32_t wordId_ = 0;
  uint32_t refreshFlag_ = 0;
};
