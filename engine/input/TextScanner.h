// TextScanner: a composition sequence, a typed input list and a text context bundled so that a
// whole text can be typed in and its words read off, for the engine's text-learning commands.
// The scanner is its context's sequence. Its list has the session as owner but no tokenizer, and
// its context no locale registry, until the session connects them and resets the scanner.
#pragma once

#include <cstddef>
#include <cstdint>

#include "EngineResult.h"
#include "input/InputSequence.h"
#include "input/InputTokenList.h"
#include "input/TextContext.h"

class TextScanner : public InputSequence {
 public:
  explicit TextScanner(InputListOwner* owner);
  ~TextScanner() = default;
  TextScanner(const TextScanner&) = delete;
  TextScanner& operator=(const TextScanner&) = delete;

  InputTokenList& inputTokenList() { return input_; }
  TextContext& textContext() { return context_; }

  EngineResult addCharacter(char16_t character) {
    return input_.addCharacter(character, 0, nullptr, 0, -1);
  }
  EngineResult addText(const char16_t* text, size_t length) {
    return input_.addText(text, length, 0, 0);
  }
  void reset();
  uint64_t textLength() const { return input_.textLength(); }
  // Makes the whole text the context's range; the owner then rebuilds the context.
  EngineResult markWholeText();

 private:
  InputTokenList input_;
  TextContext context_;
};
