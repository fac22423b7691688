// Tokenizer: splits a UTF-16 text into runs of characters of one kind. It classifies single
// characters for the typing code, splits whole texts, and offers a coarser split (line breaks,
// spaces, everything else) to the other users of text in the engine.
//
// nextToken: word, space and line-break units run together; every punctuation unit and every CJK
// unit is a token of its own; Japanese units run together only with the join flag; any other
// unit (an emoji) joins the token it meets without changing its kind, so an emoji that starts the
// text leaves a token of kind 0 when nothing else follows. nextTypedToken is the split for text
// added to a typed input list, which keeps emoji apart as typing does (see there).
//
// The tokenizer reads the caller's text without copying it; the text must outlive the scan.
#pragma once

#include <cstddef>
#include <cstdint>

#include "input/EngineObject.h"
#include "input/Token.h"

using TokenizerCharKind = uint8_t;

// Japanese mode: CJK characters are Japanese script (kind 6) instead of kind 5.
inline constexpr uint8_t kLanguageIdJapanese = 67;  // 'C'
// The longest emoji token that typing builds; a longer sequence continues in a new token.
inline constexpr size_t kMaxEmojiTokenUnits = 20;

class Tokenizer : public EngineObject {
 public:
  Tokenizer() = default;
  virtual ~Tokenizer() = default;
  Tokenizer(const Tokenizer&) = delete;
  Tokenizer& operator=(const Tokenizer&) = delete;

  // A negative length reads up to the terminating zero unit; a null text is empty.
  void setText(const char16_t* text, int64_t length);
  void rewind();

  static TokenizerCharKind classifyCharacter(char16_t character, uint8_t languageId);
  // 4 line break, 2 space or control, 1 anything else.
  static TokenizerCharKind classifySimple(char16_t character);
  static bool isThai(char16_t character) { return character >= 0x0E00 && character <= 0x0E7F; }
  static bool isKhmer(char16_t character) { return character >= 0x1780 && character <= 0x17FF; }
  static bool isThaiOrKhmer(char16_t character) { return isThai(character) || isKhmer(character); }

  // Scans the next token; false when the whole text has been scanned.
  bool nextToken(uint8_t languageId, uint8_t joinFlag);
  bool nextSimpleToken();
  // nextToken, except for emoji: an emoji starts a token of kind 9 that holds one emoji sequence
  // of at most kMaxEmojiTokenUnits units, and an emoji ends any token other than a word, which
  // it still joins.
  bool nextTypedToken(uint8_t languageId, uint8_t joinFlag);
  // The token of the last scan; true when its kind is not 0.
  bool currentToken(const char16_t** start, size_t* length, uint8_t* kind) const;

  size_t length() const { return length_; }
  size_t scanIndex() const { return scanIndex_; }

 private:
  enum class Walk { kPlain, kSimple, kTyped };
  bool scan(Walk walk, uint8_t languageId, uint8_t joinFlag);
  TokenizerCharKind kindAt(Walk walk, size_t index, uint8_t languageId);
  // Units of the emoji token that starts at index.
  size_t emojiTokenLength(size_t index) const;

  const char16_t* begin_ = nullptr;
  const char16_t* end_ = nullptr;
  size_t length_ = 0;
  const char16_t* tokenStart_ = nullptr;
  const char16_t* scanPosition_ = nullptr;
  size_t tokenStartIndex_ = 0;
  size_t scanIndex_ = 0;
  size_t tokenLength_ = 0;
  uint8_t tokenKind_ = kTokenCleared;
  uint8_t pendingKind_ = 0;
  uint8_t pendingFlag_ = 0;
};
