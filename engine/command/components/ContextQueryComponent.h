// The context query component: word lookup by text, the token at the cursor, the tokens of the
// whole text around the cursor and the core's auto-correction texts. It keeps only the session,
// from attachSession to detachSession; everything it reads belongs to the session and its core.
#pragma once

#include <cstdint>

#include "engine/command/ComponentBase.h"
#include "engine/command/ContextQueryRecords.h"

inline constexpr uint8_t kCommandModuleContextQuery = 0x18;

inline constexpr CommandStatus kStatusContextQueryBadArgument =
    commandError(kCommandModuleContextQuery, kReasonInvalidArgument);  // 0xC1180005
inline constexpr CommandStatus kStatusContextQueryNoMemory =
    commandError(kCommandModuleContextQuery, kReasonOutOfMemory);  // 0xC118000A

class ContextQueryComponent final : public ComponentBase {
 public:
  ContextQueryComponent() = default;
  virtual ~ContextQueryComponent() = default;

  void attachSession(SessionOperations* session) override { session_ = session; }
  void detachSession() override { session_ = nullptr; }

  // The WordId of the word in any dictionary; the lookup's mapped result leaves *id untouched.
  CommandStatus lookupWordId(const char16_t* text, uint32_t* id);
  // A malloc'ed copy of the text of the context token at the input cursor, and its kind; an empty
  // context gives an empty text of kind 0.
  CommandStatus currentTokenText(ZOMCurrentToken* out);
  // Rebuilds the text context over the whole text and hands out a malloc'ed copy of its tokens.
  // The cursor moves through the dispatcher and is left at the start of the text.
  CommandStatus listTokens(ZOMContextTokenList** out);
  CommandStatus autoCorrectionText(const ZOMAutoCorrectionTextRequest* request,
                                   ZOMAutoCorrectionTexts* out);

 private:
  SessionOperations* session_ = nullptr;
};
