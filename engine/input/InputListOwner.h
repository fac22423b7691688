// InputListOwner: what a typed input list asks the engine session that owns it. The session
// implements it; a list without an owner (a text scanner's, or one in a test) answers as a list
// in a language written with spaces, learns nothing from its marks and resets no context.
#pragma once

#include <cstdint>

#include "EngineResult.h"
#include "WideString.h"
#include "WordId.h"

class TextContext;
class TokenNode;

class InputListOwner {
 public:
  // The no-space test: true when the session's state word is 1, or when the language of node's
  // word (without a word, the current language) is written without spaces ('A' or 'I').
  virtual bool isWordLanguageAOrI(const TokenNode* node) = 0;
  // The session's main text context, which the list resets when word states change and asks
  // whether punctuation joins a word; null when there is none.
  virtual TextContext* mainTextContext() = 0;
  // The UTF-16 language tag of the word before the cursor; null when there is none.
  virtual const char16_t* localeLanguageTag() = 0;
  // The core's look-up of a word by its text: 1 found, 3 not found, other failures.
  virtual EngineResult lookupWordIdFromText(WordId* id, const WideString& text) = 0;
  // Hands a marked word's typed text, its accepted text and the accepted word's dictionary slot
  // to the core's learning of corrections.
  virtual EngineResult learnMarkedWord(const WideString& typed, const WideString& accepted,
                                       uint8_t slot) = 0;

 protected:
  ~InputListOwner() = default;
};
