// The typed input list: construction and the cursor model.
#include "input/InputTokenList.h"

#include "EngineAllocation.h"

namespace {

// Kinds of text that make the cursor not stand at the end of the text when they follow it.
bool isFollowingText(uint8_t kind) { return kind <= kTokenPunctuation || kind == kTokenEmoji; }

}  // namespace

// The mark list is the one object allocated here. If that fails, the construction flag is raised
// and marks_ stays null, which is why its users test it.
InputTokenList::InputTokenList(Tokenizer* tokenizer, InputListOwner* owner)
    : tokenizer_(tokenizer), marks_(new (kEngineAlloc) MarkList), owner_(owner) {
  if (marks_ == nullptr) gConstructionFailed = 1;
}

InputTokenList::~InputTokenList() {
  // Must come before the delete, since clear still uses the mark list.
  clear();
  delete marks_;
}

void InputTokenList::clear() {
  // The cursor lets go of its node before the base class empties the list, so current_ does not
  // outlive the nodes.
  current_ = nullptr;
  currentIndex_ = 0;
  offsetInToken_ = 0;
  cursor_ = 0;
  textLength_ = 0;
  lastCharacter_ = 0;
  TokenList::clear();
  if (marks_ != nullptr) marks_->clear();
}

// Stores the four values unchecked. They must agree: cursor equals the lengths of all nodes before
// this one plus offsetInToken.
void InputTokenList::setCursor(TokenNode* node, uint64_t index, uint64_t offsetInToken,
                               uint64_t cursor) {
  current_ = node;
  currentIndex_ = index;
  offsetInToken_ = offsetInToken;
  cursor_ = cursor;
}

void InputTokenList::setCursorAtEnd() {
  // Without this test, lastNode() would be used with no node to point to.
  if (isEmpty()) return;
  setCursor(lastNode(), count() - 1, lastNode()->length(), textLength_);
}

EngineResult InputTokenList::moveCursorToStart() {
  setCursor(firstNode(), 0, 0, 0);
  return kResultSuccess;
}

EngineResult InputTokenList::stepForward() {
  if (current_ == nullptr) return kResultMissingObject;
  if (offsetInToken_ < current_->length()) {
    ++offsetInToken_;
    ++cursor_;
    return kResultSuccess;
  }
  if (current_->next() == nullptr) return kResultNotInitialised;
  // The offset is 1, not 0, because the boundary belongs to the left token. With tokens of lengths
  // 2 and 1, a step from cursor 2 (first node, offset 2) gives the second node, offset 1, cursor
  // 3.
  setCursor(current_->next(), currentIndex_ + 1, 1, cursor_ + 1);
  return kResultSuccess;
}

EngineResult InputTokenList::stepBackward() {
  if (current_ == nullptr) return kResultMissingObject;
  // Offset 0 is allowed only in the first node. Elsewhere a step back from offset 1 lands on the
  // end of the previous node, so that a boundary keeps a single representation.
  if (offsetInToken_ > 1 || (offsetInToken_ == 1 && current_->previous() == nullptr)) {
    --offsetInToken_;
    --cursor_;
    return kResultSuccess;
  }
  TokenNode* previous = current_->previous();
  if (previous == nullptr || cursor_ == 0) return kResultNotInitialised;
  setCursor(previous, currentIndex_ - 1, previous->length(), cursor_ - 1);
  return kResultSuccess;
}

EngineResult InputTokenList::moveCursorTo(uint64_t offset) {
  if (isEmpty()) return offset == 0 ? kResultSuccess : kResultFalse;
  if (offset == cursor_) return kResultSuccess;
  // The node must be remembered before the move, because the word state update needs the node the
  // cursor has left.
  TokenNode* previous = current_;
  const EngineResult result = moveWithoutStates(offset);
  propagateWordState(previous, nullptr);
  return result;
}

EngineResult InputTokenList::placeCursorAt(uint64_t offset) {
  if (isEmpty()) return offset == 0 ? kResultSuccess : kResultFalse;
  if (offset == cursor_) return kResultSuccess;
  return moveWithoutStates(offset);
}

// From the nearest of three starting points: the cursor, the start and the end of the text.
EngineResult InputTokenList::moveWithoutStates(uint64_t target) {
  if (target == 0) return moveCursorToStart();
  // Besides clamping, this keeps the subtraction for fromEnd below from wrapping.
  if (target >= textLength_) {
    setCursorAtEnd();
    return kResultSuccess;
  }
  const uint64_t fromCursor = target > cursor_ ? target - cursor_ : cursor_ - target;
  const uint64_t fromEnd = textLength_ - target;
  // With length 100 and cursor 60, target 50 walks back 10 from the cursor. Target 20 is 40 from
  // the cursor but only 20 from the start, so it walks from the start. Target 90 is 10 from the
  // end and walks back from there.
  if (current_ != nullptr && fromCursor < fromEnd) {
    if (fromCursor < target) {
      return target < cursor_
                 ? walkBackward(current_, currentIndex_, offsetInToken_, cursor_, fromCursor)
                 : walkForward(current_, currentIndex_, offsetInToken_, cursor_, fromCursor);
    }
    return walkForward(firstNode(), 0, 0, 0, target);
  }
  return walkBackward(lastNode(), count() - 1, lastNode()->length(), textLength_, fromEnd);
}

// Does not clamp and does not update word states: a delta that leaves the text is refused by the
// walk's checks.
EngineResult InputTokenList::moveCursorBy(int64_t delta) {
  return moveCursorFrom(current_, currentIndex_, offsetInToken_, cursor_, delta);
}

EngineResult InputTokenList::moveCursorFrom(TokenNode* node, uint64_t index, uint64_t offsetInToken,
                                            uint64_t cursor, int64_t delta) {
  if (delta < 0) {
    // Negating in unsigned arithmetic also works for the smallest int64_t, whose positive
    // counterpart does not fit the signed type.
    const uint64_t distance = ~static_cast<uint64_t>(delta) + 1;
    return walkBackward(node, index, offsetInToken, cursor, distance);
  }
  return walkForward(node, index, offsetInToken, cursor, static_cast<uint64_t>(delta));
}

// A node's span is (start, end]: the target at a boundary belongs to the left node. Only the
// start of the text, target 0, lies in no span; it is the first node with offset 0.
EngineResult InputTokenList::walkBackward(TokenNode* node, uint64_t index, uint64_t offsetInToken,
                                          uint64_t cursor, uint64_t distance) {
  // These checks keep the unsigned subtractions below from wrapping. On any failure the cursor
  // stays where it was, since it is set only on a match.
  if (node == nullptr || cursor > textLength_ || distance > cursor || index >= count() ||
      offsetInToken > node->length() || offsetInToken > cursor) {
    return kResultBadArgument;
  }
  const uint64_t target = cursor - distance;
  // Input offset of the node's end: cursor 7 at offset 2 in a node of length 4 gives 9.
  uint64_t end = cursor - offsetInToken + node->length();
  for (TokenNode* n = node; n != nullptr; n = n->previous()) {
    const uint64_t length = n->length();
    if (length > end) return kResultFalse;
    const uint64_t start = end - length;
    // With lengths 3 and 2, going back 2 from cursor 5 gives target 3. The second node spans 3 to
    // 5 without its start, so the first node takes it at offset 3.
    if ((start < target && target <= end) || (target == 0 && n->previous() == nullptr)) {
      setCursor(n, index, target - start, target);
      return kResultSuccess;
    }
    if (index == 0) break;
    --index;
    end = start;
  }
  return kResultFalse;
}

EngineResult InputTokenList::walkForward(TokenNode* node, uint64_t index, uint64_t offsetInToken,
                                         uint64_t cursor, uint64_t distance) {
  if (node == nullptr || cursor > textLength_ || distance > textLength_ - cursor ||
      index >= count() || offsetInToken > node->length() || offsetInToken > cursor) {
    return kResultBadArgument;
  }
  const uint64_t target = cursor + distance;
  uint64_t start = cursor - offsetInToken;
  // The starting node is tested too, so a move inside one token works. With lengths 3 and 2, going
  // 4 from the start ends in the second node at offset 1.
  for (TokenNode* n = node; n != nullptr; n = n->next(), ++index) {
    const uint64_t end = start + n->length();
    if ((start < target && target <= end) || (target == 0 && n->previous() == nullptr)) {
      setCursor(n, index, target - start, target);
      return kResultSuccess;
    }
    start = end;
  }
  return kResultFalse;
}

// Adds up lengths from the first node and does not consult current_. At a boundary the left node
// is returned.
TokenNode* InputTokenList::nodeAtCursor() const {
  uint64_t end = 0;
  for (TokenNode* node = firstNode(); node != nullptr; node = node->next()) {
    end += node->length();
    if (end >= cursor_) return node;
  }
  return nullptr;
}

EngineResult InputTokenList::isCursorAtTextEnd(uint8_t* out) const {
  if (out == nullptr) return kResultBadArgument;
  *out = 1;
  if (current_ == nullptr) return kResultSuccess;
  // The rest of the current token counts as following text when the cursor stands inside it.
  if (isFollowingText(current_->kind()) && offsetInToken_ < current_->length()) {
    *out = 0;
    return kResultSuccess;
  }
  // Nodes of other kinds are skipped, not taken as the end, because counted text may still come
  // after them.
  for (const TokenNode* node = current_->next(); node != nullptr; node = node->next()) {
    if (isFollowingText(node->kind())) {
      *out = 0;
      break;
    }
  }
  return kResultSuccess;
}

const char16_t* InputTokenList::languageTag() const {
  return owner_ != nullptr ? owner_->localeLanguageTag() : nullptr;
}

bool InputTokenList::isNoSpaceLanguage(const TokenNode* node) const {
  return owner_ != nullptr && owner_->isWordLanguageAOrI(node);
}

void InputTokenList::setAllWordIds(uint32_t value) {
  for (TokenNode* node = firstNode(); node != nullptr; node = node->next()) {
    if (node->token() != nullptr) node->token()->setWordId(value);
  }
}

void InputTokenList::replaceWordId(uint32_t oldId, uint32_t newId) {
  for (TokenNode* node = firstNode(); node != nullptr; node = node->next()) {
    if (node->token() != nullptr && node->token()->wordId() == oldId) {
      node->token()->setWordId(newId);
    }
  }
}
