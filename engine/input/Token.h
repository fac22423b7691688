// Token: one run of text of one kind in the engine's token lists, with the WordId of the word the
// text was recognised as. Every change of the text clears the WordId, so a token never names a
// word that its text no longer spells. A failed assignment leaves kind kTokenInvalid, which the
// owner treats as a broken token.
//
// Code that holds a Token learns whether it is a KeyedToken by comparing typeTag() with
// KeyedToken::classTag(); the engine uses no run-time type information.
#pragma once

#include <cstddef>
#include <cstdint>

#include "WideString.h"
#include "input/EngineObject.h"

inline constexpr uint8_t kTokenCleared = 0;
inline constexpr uint8_t kTokenWord = 1;
inline constexpr uint8_t kTokenComposition = 7;
inline constexpr uint8_t kTokenInvalid = 99;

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

  uint8_t kind() const { return kind_; }
  void setKind(uint8_t kind) { kind_ = kind; }
  size_t textLength() const { return text_.length(); }
  const char16_t* textData() const { return text_.data(); }
  bool hasText() const { return text_.length() != 0; }
  uint32_t wordId() const { return wordId_; }
  void setWordId(uint32_t id) { wordId_ = id; }
  uint32_t refreshFlag() const { return refreshFlag_; }
  void setRefreshFlag(uint32_t flag) { refreshFlag_ = flag; }

 protected:
  uint8_t kind_ = kTokenCleared;
  WideString text_;
  uint32_t wordId_ = 0;
  uint32_t refreshFlag_ = 0;
};
