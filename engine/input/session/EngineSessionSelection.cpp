// What the suggestion component asks of the session around choosing a candidate: whether a word
// is still being composed at the cursor and how that composition is closed, and the removal of
// composed characters when a segment is converted back.
#include "input/TokenNode.h"
#include "input/session/EngineSession.h"

uint32_t EngineSession::hasOpenComposition() {
  if (composition_.length() == 0 || inputList_ == nullptr) return 0;
  const TokenNode* node = inputList_->current();
  return node != nullptr && node->state() != kWordStateNone ? 1 : 0;
}

// The record carries the composition state to end with (8: the composition is done and its keys
// go); the word itself is finished by the selection that asked.
EngineResult EngineSession::closeComposition(const uint32_t* record) {
  if (record == nullptr) return kResultBadArgument;
  return setCompositionState(static_cast<int32_t>(record[0]));
}

EngineResult EngineSession::removeComposedCharacters(uint64_t count) {
  return deleteKeys(count, 1);
}
