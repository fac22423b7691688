// The trace services shared by every token list.
#include <cstring>

#include "TraceOutput.h"
#include "input/TokenList.h"

namespace {

// Room of the work text that writeText and collectText start with.
constexpr size_t kWorkTextUnits = 512;

// True only when expansion is on and the token is of the one kind the caller picked; with expand
// false, kind has no effect.
bool expands(const Token& token, bool expand, uint8_t kind) {
  return expand && token.kind() == kind;
}

// Writes one token in three parts: lengths and ids, the escaped text, then the closing bar and
// brace. The first part that fails ends it, so a failed dump can leave an entry without its end.
EngineResult dumpToken(const Token& token) {
  EngineResult result = traceFormat("{L%02d T%02d D%08X |", static_cast<int>(token.textLength()),
                                    token.kind(), token.wordId());
  if (result != kResultSuccess) return result;
  char16_t text[kDumpTextUnits];
  token.escapeForDump(text, kDumpTextUnits);
  result = traceWide(text, kDumpTextUnits - 1);
  if (result != kResultSuccess) return result;
  return traceLine("|}", 2);
}

}  // namespace

// An empty list still prints a marker, so it can be told from a dump that wrote nothing. A node
// without a token stops the walk, with the tokens before it already written.
EngineResult TokenList::dump() const {
  if (checkTracePrinter() != kResultSuccess) return kResultNoHandler;
  if (first_ == nullptr) return traceLine("{NULL}", std::strlen("{NULL}"));
  for (const TokenNode* node = first_; node != nullptr; node = node->next()) {
    if (node->token() == nullptr) return kResultMissingObject;
    const EngineResult result = dumpToken(*node->token());
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}

EngineResult TokenList::writeText(bool expand, uint8_t kind) const {
  if (checkTracePrinter() != kResultSuccess) return kResultNoHandler;
  WideString work;
  if (!work.allocate(kWorkTextUnits)) return kResultOutOfMemory;
  for (const TokenNode* node = first_; node != nullptr; node = node->next()) {
    const Token* token = node->token();
    if (token == nullptr) return kResultMissingObject;
    // The work text is written out after each token here, while collectText writes nothing until
    // its loop ends; hence false for the second argument here and true there.
    EngineResult result = token->appendTextTo(&work, false, expands(*token, expand, kind));
    if (result == kResultSuccess) result = traceWide(work.data(), work.length());
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}

// stop itself is left out, and a null stop, or one that is not in the list, takes the walk to the
// end. out is assigned only after every token has gone through, so an earlier failure leaves it as
// it was.
EngineResult TokenList::collectText(WideString* out, bool expand, uint8_t kind,
                                    const TokenNode* stop) const {
  if (out == nullptr) return kResultMissingObject;
  WideString work;
  if (!work.allocate(kWorkTextUnits)) return kResultOutOfMemory;
  EngineResult result = kResultSuccess;
  for (const TokenNode* node = first_; node != nullptr && node != stop; node = node->next()) {
    const Token* token = node->token();
    if (token == nullptr) return kResultMissingObject;
    result = token->appendTextTo(&work, true, expands(*token, expand, kind));
    if (result != kResultSuccess) return result;
  }
  return out->assign(work) ? result : kResultOutOfMemory;
}
