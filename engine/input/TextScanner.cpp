/*
 * Ties a typed input list to a text context that reads it, and sets the context's range by moving
 * the input cursor.
 */
#include "input/TextScanner.h"

TextScanner::TextScanner(InputListOwner* owner)
    : input_(nullptr, owner), context_(nullptr, &input_, this) {}

void TextScanner::reset() {
  InputSequence::reset();
  input_.clear();
  context_.reset();
}

// The input cursor is left at the text's end; if the second half fails, the new range start stays
// set.
EngineResult TextScanner::markWholeText() {
  TextPosition position;
  EngineResult result = input_.moveCursorToStart();
  if (result == kResultSuccess) result = context_.describeCurrentToken(&position);
  if (result != kResultSuccess) return result;
  context_.setRangeStart(position);
  result = input_.moveCursorTo(input_.textLength());
  if (result == kResultSuccess) result = context_.describeCurrentToken(&position);
  if (result != kResultSuccess) return result;
  context_.setRangeEnd(position);
  return kResultSuccess;
}
