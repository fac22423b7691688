// The typed input list: typing, deleting, merging and splitting, word states and marks.
#include <cstring>

#include "CharClass.h"
#include "EngineAllocation.h"
#include "input/InputTokenList.h"
#include "input/TextContext.h"

namespace {

// addLineBreak compares against these two to recognise a carriage return followed by a line feed.
constexpr char16_t kCr = 0x0D;
constexpr char16_t kLf = 0x0A;

// Kind 11 only asks to continue an emoji; the token stores kind 9.
uint8_t storedKind(uint8_t kind) { return kind == kTokenEmojiContinuation ? kTokenEmoji : kind; }

// Tests stored kinds only, so a kind 11 has to pass through storedKind first, as
// prependCharacterToken does before it calls newNodeState.
bool isWordOrEmoji(uint8_t kind) { return kind == kTokenWord || kind == kTokenEmoji; }

// Accepts null and a node without a token, which lets deleteBefore pass node->next() without a
// check of its own.
bool startsThaiOrKhmer(const TokenNode* node) {
  return node != nullptr && node->token() != nullptr &&
         Tokenizer::isThaiOrKhmer(node->token()->unitAt(0));
}

}  // namespace

// ---- tokens and marks ------------------------------------------------------------------------

Token* InputTokenList::newTokenWithText(uint8_t kind, const char16_t* text, size_t length) {
  // The pending mark has to be settled before the new token enters the list, because
  // flushPendingMark looks for the accepted word from the cursor as it stands now.
  flushPendingMark();
  Token* token = new (kEngineAlloc) Token;
  if (token == nullptr) return nullptr;
  // Until a caller links the token into the list, it is owned here and then by that caller, who
  // deletes it when the insertion fails.
  if (!token->assign(storedKind(kind), text, length)) {
    delete token;
    return nullptr;
  }
  return token;
}

Token* InputTokenList::newTokenWithCharacter(uint8_t kind, char16_t character) {
  return newTokenWithText(kind, &character, 1);
}

// The pending mark records what was typed before a candidate replaced it: the word now at the
// cursor of the owner's context is what the user accepted.
void InputTokenList::flushPendingMark() {
  if (marks_ == nullptr || marks_->current() == nullptr) return;
  const Mark* pending = marks_->current();
  TextContext* context = owner_ != nullptr ? owner_->mainTextContext() : nullptr;
  if (context != nullptr && pending->text != nullptr) {
    const TokenNode* word = TextContext::previousWordLikeNode(context->cursorWord().node);
    WideString accepted;
    if (word != nullptr && word->token() != nullptr && accepted.assign(word->token()->text())) {
      WordId id = 0;
      // Only kResultNotFound prevents learning. With any other result the word is learned, and an
      // id still at 0 is passed on as slot byte 0.
      if (owner_->lookupWordIdFromText(&id, accepted) != kResultNotFound) {
        owner_->learnMarkedWord(*pending->text, accepted, id != 0 ? wordIdSlotByte(id) : 0);
      }
    }
  }
  // Freed whether or not anything was learned, so the next token created does not handle the same
  // mark again.
  marks_->freeCurrent();
}

void InputTokenList::refreshMarks(TokenNode* node) {
  if (markRefreshSuppressed_ != 0 || marks_ == nullptr) return;
  // The neighbours are walked only when consume reports true for this node; otherwise the refresh
  // ends here.
  if (marks_->consume(node)) refreshMarksAround(node);
}

void InputTokenList::dropNode(TokenNode* node) {
  // The marks are told first, while the node is still in the list, so that they keep no reference
  // to a removed node.
  if (marks_ != nullptr) marks_->forgetNode(node);
  removeNode(node);
}

// Only the first unit of the token is judged, together with the nodes on both sides. The mark
// walks ask with strictness 1, propagateWordState with 0.
bool InputTokenList::punctuationJoins(const TokenNode* node, uint8_t strictness) const {
  TextContext* context = owner_ != nullptr ? owner_->mainTextContext() : nullptr;
  if (context == nullptr || node->token() == nullptr) return false;
  return context->joinsWord(node->previous(), node->next(), owner_->localeLanguageTag(),
                            node->token()->unitAt(0), strictness);
}

void InputTokenList::resetOwnerContext() const {
  TextContext* context = owner_ != nullptr ? owner_->mainTextContext() : nullptr;
  if (context != nullptr) context->reset();
}

// How a walk of refreshMarksAround treats a node: a word of state 0 and joining punctuation are
// handed to the marks; a word of another state ends the whole refresh going back and the walk
// going forward; anything else is handed on only after a grouped mark was removed.
InputTokenList::MarkWalk InputTokenList::markWalkStep(const TokenNode* node, bool backward) const {
  // Reads marks_ without a null check, so callers must have tested it, as refreshMarksAround does.
  const uint8_t kind = node->kind();
  if (kind == kTokenWord) {
    if (node->state() == kWordStateNone) return MarkWalk::kHandOn;
    return backward ? MarkWalk::kEndAll : MarkWalk::kEndWalk;
  }
  if (kind == kTokenPunctuation) {
    return punctuationJoins(node, 1) ? MarkWalk::kHandOn : MarkWalk::kEndWalk;
  }
  return marks_->groupRemoved != 0 ? MarkWalk::kHandOn : MarkWalk::kEndWalk;
}

// Hands the marks of the word around node on: backwards until a word's grouped mark became
// current, then forwards until another node's did.
EngineResult InputTokenList::refreshMarksAround(TokenNode* node) {
  if (marks_ == nullptr || node == nullptr) return kResultSuccess;
  MarkList& marks = *marks_;
  marks.keepCurrent = 0;
  for (TokenNode* n = node->previous(); n != nullptr && marks.groupStarted == 0;
       n = n->previous()) {
    marks.quietOnce = 1;
    const MarkWalk step = markWalkStep(n, true);
    // Such a word before the node also cancels the forward walk, unlike kEndWalk, which only
    // leaves this loop.
    if (step == MarkWalk::kEndAll) return kResultSuccess;
    if (step == MarkWalk::kEndWalk) break;
    marks.consume(n);
    if (n->kind() == kTokenWord && marks.currentGrouped != 0) break;
  }
  marks.groupStarted = 0;
  // Has to be set before the forward walk: markWalkStep reads groupRemoved to decide whether nodes
  // that are neither words nor punctuation, such as spaces, are handed on.
  if (marks.currentGrouped != 0) marks.groupRemoved = 1;
  for (TokenNode* n = node->next(); n != nullptr; n = n->next()) {
    marks.keepCurrent = 1;
    if (markWalkStep(n, false) != MarkWalk::kHandOn) break;
    marks.consume(n);
    const uint8_t kind = n->kind();
    // Words and punctuation do not stop the walk here even when a grouped mark is current; the
    // first node of another kind does, after it has been handed on itself.
    if (kind != kTokenWord && kind != kTokenPunctuation && marks.currentGrouped != 0) break;
  }
  return kResultSuccess;
}

// ---- typing --------------------------------------------------------------------------------

void InputTokenList::markWordAtStart(uint8_t kind) {
  // The flag is only raised here, not lowered: a space, punctuation mark or line break leaves it
  // as it was.
  if (kind != kTokenSpace && kind != kTokenPunctuation && kind != kTokenLineBreak) {
    wordAtStart_ = 1;
  }
}

// The state of a node that starts the text.
uint32_t InputTokenList::newNodeState(uint8_t kind, char16_t character) const {
  // prependCharacterToken calls this after linking the new node, so firstNode() is the node whose
  // state is being chosen. In a no-space language a word there gets kWordStateAtCursor and a space
  // kWordStateLeft.
  if (isNoSpaceLanguage(firstNode())) {
    return isWordOrEmoji(kind) ? kWordStateAtCursor : kWordStateLeft;
  }
  if (Tokenizer::isThaiOrKhmer(character) && isWordOrEmoji(kind)) return kWordStateAtCursor;
  return kWordStateNone;
}

EngineResult InputTokenList::addCharacter(char16_t character, uint8_t split,
                                          const uint32_t* keyFlags, uint8_t languageId,
                                          int32_t kind) {
  if (current_ != nullptr &&
      (current_->state() == kWordStateProcessed || current_->state() == kWordStateClosed)) {
    // A word in one of these two states is not extended by ordinary typing. With split at 1,
    // addSameKind leaves the character to addAtOffset, which gives it a place outside that word or
    // splits it.
    split = 1;
  }
  // A negative kind asks for classification; zero or above is taken as the kind itself.
  const uint8_t charKind =
      kind < 0 ? Tokenizer::classifyCharacter(character, languageId) : static_cast<uint8_t>(kind);
  const bool composed = keyFlags != nullptr && (*keyFlags & kKeyFlagComposed) != 0;
  EngineResult result = kResultSuccess;
  if (isEmpty()) {
    result = startFirstToken(charKind, character);
    if (result == kResultSuccess && composed) {
      const bool thaiKhmer = Tokenizer::isThaiOrKhmer(character);
      // Overrides the state that newNodeState has just chosen, so a composed first character ends
      // up in the same state as one that goes through addComposed.
      current_->setState(thaiKhmer ? kWordStateLeft : kWordStateNone);
      if (thaiKhmer) current_->setFlag(0);
    }
  } else if (current_ == nullptr) {
    result = kResultMissingObject;
  } else if (composed) {
    result = addComposed(charKind, character);
  } else {
    bool done = false;
    result = addSameKind(charKind, character, split, &done);
    // When done is false the result is still kResultSuccess and nothing has been inserted, so
    // overwriting it loses no error.
    if (!done) result = addAtOffset(charKind, character);
  }
  // A failed insertion leaves 0 here rather than the previous character.
  lastCharacter_ = result == kResultSuccess ? character : 0;
  return result;
}

EngineResult InputTokenList::addComposed(uint8_t kind, char16_t character) {
  // Saved because addAfterCursor may raise wordAtStart_. The old value is put back when a new
  // place was sought, but a change made by appendAtCursor is kept.
  const uint8_t wordAtStart = wordAtStart_;
  const bool thaiKhmer = Tokenizer::isThaiOrKhmer(character);
  bool appends = false;
  if (thaiKhmer) {
    // A composed Thai or Khmer character joins the current token whatever its kind, as long as its
    // state is not none. Other characters join only when both sides are words and the current
    // state is none.
    appends = current_->state() != kWordStateNone;
  } else {
    appends =
        current_->state() == kWordStateNone && current_->kind() == kTokenWord && kind == kTokenWord;
  }
  const EngineResult result = appends ? appendAtCursor(character) : addAfterCursor(kind, character);
  if (!appends) wordAtStart_ = wordAtStart;
  if (result == kResultSuccess) {
    // Set after the insertion, because addAfterCursor gives a new Thai or Khmer node
    // kWordStateAtCursor, which must not stay on a composed character.
    current_->setState(thaiKhmer ? kWordStateLeft : kWordStateNone);
    current_->setFlag(0);
  }
  return result;
}

// A character of the current token's kind; *done stays false when the kind's rule sends it on
// to addAtOffset.
EngineResult InputTokenList::addSameKind(uint8_t kind, char16_t character, uint8_t split,
                                         bool* done) {
  const uint8_t currentKind = current_->kind();
  const bool emoji = currentKind == kTokenEmoji && kind == kTokenEmojiContinuation;
  // Kinds 9 and 11 count as the same here, so a continuation reaches addEmoji although its number
  // differs from the stored kind.
  if (currentKind != kind && !emoji) return kResultSuccess;
  switch (kind) {
    case kTokenLineBreak:
      *done = true;
      return addLineBreak(character);
    case kTokenPunctuation:
      // Punctuation is not appended to the token at the cursor. Three full stops typed in a row at
      // the end of the text become three tokens.
      return kResultSuccess;
    case kTokenCjk:
      *done = true;
      return addAfterCursor(kind, character);
    case kTokenEmoji:
    case kTokenEmojiContinuation:
      return addEmoji(kind, character, done);
    case kTokenJapanese:
      // Here any nonzero split starts a new token, while the check below reacts to exactly 1. With
      // split 2 a Japanese character starts a token, but a word character is still appended.
      if (split != 0) {
        *done = true;
        return addAfterCursor(kind, character);
      }
      break;
    default:
      break;
  }
  if (split == 1) return kResultSuccess;
  *done = true;
  return appendAtCursor(character);
}

// An emoji token holds one emoji sequence of at most kMaxEmojiTokenUnits units.
EngineResult InputTokenList::addEmoji(uint8_t kind, char16_t character, bool* done) {
  const Token* token = current_->token();
  const size_t length = token != nullptr ? token->textLength() : 0;
  // A full token takes no more units, not even a continuation, so the character starts a token of
  // its own.
  if (length == kMaxEmojiTokenUnits) {
    *done = true;
    return addAfterCursor(kind, character);
  }
  if (length > kMaxEmojiTokenUnits) return kResultSuccess;
  // A continuation is appended without asking the scanner whether the result is a complete
  // sequence.
  if (kind == kTokenEmojiContinuation) {
    *done = true;
    return appendAtCursor(character);
  }
  char16_t text[kMaxEmojiTokenUnits + 1];
  // The two length checks above leave length below kMaxEmojiTokenUnits, so both the copy and the
  // extra unit fit in the buffer.
  if (length != 0) std::memcpy(text, token->textData(), length * sizeof(char16_t));
  text[length] = character;
  size_t units = 0;
  if (!unicodeScanEmojiSequence(text, length + 1, &units)) return kResultSuccess;
  *done = true;
  // The scan must cover the old text plus the new character. With 2 units stored, a scan of 3
  // appends, while a scan of 2 means the character begins another emoji.
  return units >= length + 1 ? appendAtCursor(character) : addAfterCursor(kind, character);
}

// Chooses by the cursor's place in the current token. In a token of 5 units, offset 0 inserts
// before it, offset 5 after it, and 1 to 4 split it.
EngineResult InputTokenList::addAtOffset(uint8_t kind, char16_t character) {
  if (offsetInToken_ == 0) return insertAtStart(kind, character);
  if (offsetInToken_ >= current_->length()) return addAfterCursor(kind, character);
  return splitAndInsert(kind, character);
}

// A new first token with the character; the cursor after it.
EngineResult InputTokenList::prependCharacterToken(uint8_t kind, char16_t character) {
  Token* token = newTokenWithCharacter(kind, character);
  if (token == nullptr) return kResultOutOfMemory;
  if (!prependToken(token)) {
    delete token;
    return kResultOutOfMemory;
  }
  ++textLength_;
  // The arguments are node, node index, offset in the token and cursor in the text. The cursor
  // must be set before the next line, which reaches the new node through current_.
  setCursor(firstNode(), 0, 1, 1);
  current_->setState(newNodeState(storedKind(kind), character));
  return kResultSuccess;
}

EngineResult InputTokenList::startFirstToken(uint8_t kind, char16_t character) {
  return prependCharacterToken(kind, character);
}

EngineResult InputTokenList::insertAtStart(uint8_t kind, char16_t character) {
  // A cursor between two tokens is kept at the end of the left one, so offset 0 is valid only in
  // the first node; elsewhere the request is refused.
  if (current_ != firstNode()) return kResultNotInitialised;
  markWordAtStart(storedKind(kind));
  return prependCharacterToken(kind, character);
}

EngineResult InputTokenList::appendAtCursor(char16_t character) {
  // The marks are refreshed while the token still has its old text.
  refreshMarks(current_);
  Token* token = current_->token();
  if (token == nullptr) return kResultMissingObject;
  // Taken before the cursor moves, since the test fails once cursor_ has grown.
  const bool atStart = current_ == firstNode() && cursor_ == 0;
  // Inserts at the offset, which may lie inside the token: "ct" with offset 1 and an "a" becomes
  // "cat".
  if (!token->insertCharacter(character, offsetInToken_)) return kResultOutOfMemory;
  if (token->refreshFlag() == 1) token->setRefreshFlag(0);
  if (atStart) markWordAtStart(token->kind());
  ++cursor_;
  ++offsetInToken_;
  ++textLength_;
  return kResultSuccess;
}

EngineResult InputTokenList::addLineBreak(char16_t character) {
  Token* token = current_->token();
  if (token == nullptr) return kResultMissingObject;
  // With folding on, a line feed directly after a carriage return replaces it instead of being
  // added. The pair takes one unit, so cursor, offset and text length stay as they are.
  if (crLfFold_ != 0 && character == kLf && offsetInToken_ != 0 &&
      token->unitAt(offsetInToken_ - 1) == kCr) {
    token->replaceCharacter(offsetInToken_ - 1, lineBreakReplacement_);
    return kResultSuccess;
  }
  if (!token->insertCharacter(character, offsetInToken_)) return kResultOutOfMemory;
  ++cursor_;
  ++offsetInToken_;
  ++textLength_;
  return kResultSuccess;
}

EngineResult InputTokenList::addAfterCursor(uint8_t kind, char16_t character) {
  // Only a cursor at the end of its token has the node after it next to it.
  if (offsetInToken_ < current_->length()) {
    return offsetInToken_ == 0 ? insertAtStart(kind, character) : splitAndInsert(kind, character);
  }
  // Folded before the comparison with next->kind(), because nodes hold kind 9 and a continuation
  // would not match.
  kind = storedKind(kind);
  const bool thaiKhmer = Tokenizer::isThaiOrKhmer(character);
  TokenNode* next = current_->next();
  if (next != nullptr) {
    refreshMarks(next);
    // Joining the next node needs matching states: both none, or the next one at the cursor while
    // the current one is not none. Thai and Khmer characters use only the second way.
    const bool sameWord =
        (next->state() == kWordStateAtCursor && current_->state() != kWordStateNone) ||
        (next->state() == kWordStateNone && current_->state() == kWordStateNone && !thaiKhmer);
    // With the cursor between a space and "cat", an "s" goes to the front of the word and gives
    // "scat", with the cursor at offset 1 there. The three kinds excluded here get a token of
    // their own instead.
    if (next->kind() == kind && kind != kTokenPunctuation && kind != kTokenCjk &&
        kind != kTokenJapanese && sameWord) {
      if (next->token() == nullptr) return kResultMissingObject;
      if (!next->token()->insertCharacter(character, 0)) return kResultOutOfMemory;
      setCursor(next, currentIndex_ + 1, 1, cursor_ + 1);
      ++textLength_;
      markWordAtStart(kind);
      return kResultSuccess;
    }
  }
  markWordAtStart(kind);
  Token* token = newTokenWithCharacter(kind, character);
  if (token == nullptr) return kResultOutOfMemory;
  TokenNode* node = insertTokenAfter(current_, token);
  if (node == nullptr) {
    delete token;
    return kResultOutOfMemory;
  }
  // Kept because the block below may change the state of current_, and the new node's state
  // depends on the old one.
  const uint32_t oldState = current_->state();
  const uint8_t currentKind = current_->kind();
  const bool noSpace = isNoSpaceLanguage(current_);
  // Processed and closed words keep their state. Any other is left behind by the cursor:
  // kWordStateLeft in a no-space language, otherwise none unless it was already kWordStateLeft.
  if (oldState != kWordStateProcessed && oldState != kWordStateClosed) {
    if (noSpace) {
      current_->setState(kWordStateLeft);
    } else if (oldState != kWordStateLeft) {
      current_->setState(kWordStateNone);
    }
  }
  uint32_t state = kWordStateNone;
  if (thaiKhmer) {
    state = kWordStateAtCursor;
  } else if (noSpace) {
    const bool punctuationPair =
        (currentKind == kTokenPunctuation && (kind == kTokenWord || kind == kTokenPunctuation)) ||
        (currentKind == kTokenWord && kind == kTokenPunctuation);
    // In a no-space language, a word and punctuation in either order, or two punctuation marks,
    // carry on state none. Other combinations open a new word at the cursor.
    state = oldState == kWordStateNone && punctuationPair ? kWordStateNone : kWordStateAtCursor;
  }
  node->setState(state);
  setCursor(node, currentIndex_ + 1, 1, cursor_ + 1);
  ++textLength_;
  return kResultSuccess;
}

// Needs an offset strictly inside the token. "abcd" at offset 2 with "-" becomes "ab", "-" and
// "cd", with the cursor after the "-".
EngineResult InputTokenList::splitAndInsert(uint8_t kind, char16_t character) {
  Token* token = current_->token();
  if (token == nullptr) return kResultMissingObject;
  if (!token->hasText()) return kResultFalse;
  refreshMarks(current_);
  const size_t length = token->textLength();
  // The tail is built while the token still has its whole text. Truncation waits until both new
  // nodes are linked, so running out of memory leaves the typed text intact.
  Token* tail =
      newTokenWithText(token->kind(), token->textData() + offsetInToken_, length - offsetInToken_);
  if (tail == nullptr) return kResultOutOfMemory;
  Token* middle = newTokenWithCharacter(kind, character);
  TokenNode* middleNode = middle != nullptr ? insertTokenAfter(current_, middle) : nullptr;
  if (middleNode == nullptr) {
    delete middle;
    delete tail;
    return kResultOutOfMemory;
  }
  TokenNode* tailNode = insertTokenAfter(middleNode, tail);
  if (tailNode == nullptr) {
    // By now the list holds the middle token, so it is taken out through its node, while the tail
    // is not linked yet and is deleted directly.
    dropNode(middleNode);
    delete tail;
    return kResultOutOfMemory;
  }
  tailNode->setState(current_->state());
  tailNode->setFlag(current_->flag());
  middleNode->setState(Tokenizer::isThaiOrKhmer(character) ? kWordStateAtCursor
                                                           : current_->state());
  token->truncate(offsetInToken_);
  // The id belonged to the whole word and no longer fits the shortened text.
  token->setWordId(0);
  setCursor(middleNode, currentIndex_ + 1, 1, cursor_ + 1);
  ++textLength_;
  return kResultSuccess;
}

// Adds at the end of the list and leaves the cursor and the node state alone; addText moves the
// cursor afterwards.
EngineResult InputTokenList::appendWholeToken(uint8_t kind, const char16_t* text, size_t length) {
  Token* token = newTokenWithText(kind, text, length);
  if (token == nullptr) return kResultOutOfMemory;
  if (!appendToken(token)) {
    delete token;
    return kResultOutOfMemory;
  }
  textLength_ += length;
  return kResultSuccess;
}

EngineResult InputTokenList::addText(const char16_t* text, size_t length, uint8_t languageId,
                                     uint8_t joinFlag) {
  if (tokenizer_ == nullptr || (text == nullptr && length != 0)) return kResultMissingObject;
  // The mask clears the top bit so that the length cannot turn negative as a signed number.
  tokenizer_->setText(text, static_cast<int64_t>(length & INT64_MAX));
  bool first = true;
  while (tokenizer_->nextTypedToken(languageId, joinFlag)) {
    const char16_t* start = nullptr;
    size_t units = 0;
    uint8_t kind = kTokenCleared;
    tokenizer_->currentToken(&start, &units, &kind);
    EngineResult result = kResultSuccess;
    // The first token is typed unit by unit so that it can join the token at the cursor, and line
    // breaks so that a carriage return and line feed can fold. Other tokens are appended whole.
    if (first || kind == kTokenLineBreak) {
      for (size_t i = 0; i < units && result == kResultSuccess; ++i) {
        result = addCharacter(start[i], 0, nullptr, languageId, -1);
      }
    } else {
      result = appendWholeToken(kind, start, units);
    }
    first = false;
    // Done after each token, also a failed one, so the next line break is typed at the end of what
    // has been added so far.
    setCursorAtEnd();
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}

// ---- deleting, merging, splitting ------------------------------------------------------------

EngineResult InputTokenList::mergeNodes(TokenNode* left, TokenNode* right) {
  // Refuses anything but two direct neighbours of one kind; punctuation and words of no-space
  // languages also stay apart. kResultNotInitialised then means that nothing was merged, which the
  // deleting methods do not treat as an error.
  if (left == nullptr || right == nullptr || left == right || left->next() != right) {
    return kResultNotInitialised;
  }
  Token* leftToken = left->token();
  Token* rightToken = right->token();
  if (leftToken == nullptr || rightToken == nullptr) return kResultMissingObject;
  const uint8_t kind = leftToken->kind();
  if (kind != rightToken->kind() || kind == kTokenPunctuation) return kResultNotInitialised;
  if (kind == kTokenWord && (isNoSpaceLanguage(left) || isNoSpaceLanguage(right))) {
    return kResultNotInitialised;
  }
  refreshMarks(left);
  refreshMarks(right);
  // Must be read before the append. If the cursor was at offset 1 of "cd" and "ab" comes before
  // it, the new offset in "abcd" is 2 + 1 = 3.
  const uint64_t leftLength = leftToken->textLength();
  if (!leftToken->appendString(rightToken->text())) return kResultOutOfMemory;
  // The cursor keeps its place in the text.
  if (current_ == right) {
    setCursor(left, currentIndex_ - 1, leftLength + offsetInToken_, cursor_);
  } else if (current_ != left) {
    // The node index drops by one only if the current node lies after the removed one, which this
    // walk finds out.
    for (const TokenNode* n = right->next(); n != nullptr; n = n->next()) {
      if (n == current_) {
        --currentIndex_;
        break;
      }
    }
  }
  // Comes last, when the text has been taken over and current_ no longer points to right.
  dropNode(right);
  return kResultSuccess;
}

EngineResult InputTokenList::deleteBackward() {
  if (isEmpty() || cursor_ == 0 || current_ == nullptr) return kResultNotInitialised;
  Token* token = current_->token();
  if (token == nullptr) return kResultMissingObject;
  EngineResult merged = kResultSuccess;
  if (token->textLength() == 1) {
    if (count() == 1) {
      // The last unit of the text is going, so the whole list is reset instead of leaving a cursor
      // without a node.
      clear();
      return kResultSuccess;
    }
    refreshMarks(current_);
    TokenNode* gone = current_;
    TokenNode* previous = gone->previous();
    TokenNode* next = gone->next();
    if (previous != nullptr) {
      // The cursor has to leave the node before dropNode removes it.
      setCursor(previous, currentIndex_ - 1, previous->length(), cursor_ - 1);
    } else {
      setCursor(next, 0, 0, 0);
    }
    dropNode(gone);
    --textLength_;
    // Deleting the space in "ab cd" brings two words together, which become "abcd" with the cursor
    // still at offset 2.
    if (previous != nullptr && next != nullptr) merged = mergeNodes(previous, next);
  } else if (offsetInToken_ == 1) {
    refreshMarks(current_);
    token->erase(0, 1);
    --textLength_;
    TokenNode* node = current_;
    TokenNode* previous = node->previous();
    if (previous != nullptr) {
      // The cursor would now stand at the front of this token, a place kept as the end of the
      // previous one. It moves there first, then the two are joined if mergeNodes allows it.
      setCursor(previous, currentIndex_ - 1, previous->length(), cursor_ - 1);
      merged = mergeNodes(previous, node);
    } else {
      offsetInToken_ = 0;
      --cursor_;
    }
  } else if (offsetInToken_ == 0) {
    return kResultNotInitialised;
  } else {
    refreshMarks(current_);
    token->erase(offsetInToken_ - 1, 1);
    --offsetInToken_;
    --cursor_;
    --textLength_;
  }
  // A refused merge is a normal outcome; only running out of memory is reported, and the unit has
  // been deleted by then.
  return merged == kResultOutOfMemory ? kResultOutOfMemory : kResultSuccess;
}

// Walks back from the current node: nodes wholly before the cursor go, the node that holds the
// target loses its tail from the target and joins the node after it.
EngineResult InputTokenList::deleteBefore(uint64_t count) {
  if (isEmpty() || cursor_ == 0 || current_ == nullptr) return kResultNotInitialised;
  if (count == 0) return kResultSuccess;
  const uint64_t oldCursor = cursor_;
  // A count beyond the start is cut to target 0. No node passes the start < target test below in
  // that case, so the loop runs until the nodes are used up.
  const uint64_t target = count >= cursor_ ? 0 : cursor_ - count;
  // Read now because the current node may be dropped before the flag is needed.
  const uint32_t currentFlag = current_->flag();
  const uint64_t offset = offsetInToken_;
  TokenNode* node = current_;
  uint64_t index = currentIndex_;
  // Text position where the current node ends. With cursor 7, offset 2 and length 5 the node
  // covers 5 to 10.
  uint64_t end = cursor_ - offsetInToken_ + node->length();
  uint64_t removedWhole = 0;
  for (bool first = true; node != nullptr; first = false) {
    Token* token = node->token();
    if (token == nullptr) return kResultMissingObject;
    const uint64_t start = end - token->textLength();
    // For "ab cd" with the cursor at 5 and count 4 the target is 1: "cd" and the space are
    // dropped, then "ab" from 0 to 2 holds the target and is cut to "a".
    if (start < target && target <= end) {
      EngineResult merged = kResultSuccess;
      if (first) {
        refreshMarks(node);
        // The whole range lies in the current node, so only count units go and the text after the
        // cursor remains.
        token->erase(target - start, count);
      } else if (end > target) {
        refreshMarks(node);
        token->truncate(target - start);
        token->setWordId(0);
      }
      if (node->state() == kWordStateLeft && currentFlag == 1) node->setState(kWordStateAtCursor);
      setCursor(node, index, target - start, target);
      TokenNode* after = node->next();
      // removedWhole equals count when only complete nodes went and none was cut. Thai or Khmer
      // text at the seam then stays in separate tokens.
      const bool keepApart =
          removedWhole == count && (startsThaiOrKhmer(node) || startsThaiOrKhmer(after));
      if (!first && after != nullptr && !keepApart) merged = mergeNodes(node, after);
      // Exact in this branch, since a target above 0 means that count was smaller than the old
      // cursor.
      textLength_ -= count;
      return merged == kResultOutOfMemory ? kResultOutOfMemory : kResultSuccess;
    }
    // Read before the node may be dropped.
    TokenNode* previous = node->previous();
    refreshMarks(node);
    // With the cursor inside the node, only the part before it goes, and the rest stays as a node
    // of its own.
    if (first && offset < token->textLength()) {
      token->erase(0, offset);
    } else {
      removedWhole += token->textLength();
      dropNode(node);
    }
    end = start;
    node = previous;
    if (index != 0) --index;
  }
  if (isEmpty()) {
    clear();
    return kResultSuccess;
  }
  setCursor(firstNode(), 0, 0, 0);
  // Everything before the cursor is gone, so the old cursor is the number of deleted units; count
  // may be larger than that.
  textLength_ -= oldCursor;
  return kResultSuccess;
}

EngineResult InputTokenList::deleteAfter(uint64_t count) { return deleteAround(0, count); }

EngineResult InputTokenList::deleteAround(uint64_t before, uint64_t after) {
  if (isEmpty() || current_ == nullptr) return kResultNotInitialised;
  // Only what is there: more would move the cursor to the end and delete text before it.
  if (after > textLength_ - cursor_) after = textLength_ - cursor_;
  // Limited before the cursor moves. Both numbers then fit within the text, so their sum cannot
  // overflow.
  if (before > cursor_) before = cursor_;
  if (after != 0) {
    // Moves the cursor past the text to be deleted so that one backward deletion covers both
    // sides. With cursor 4, before 2 and after 3, it goes to 7 and 5 units are deleted, ending at
    // 2.
    const EngineResult moved = after == 1 ? stepForward() : moveCursorTo(cursor_ + after);
    if (moved != kResultSuccess) return moved;
  }
  return deleteBefore(before + after);
}

EngineResult InputTokenList::splitAtCursor() {
  // At the end of a token the boundary already exists, so nothing has to be done.
  if (current_ == nullptr || offsetInToken_ == current_->length()) return kResultSuccess;
  Token* token = current_->token();
  if (token == nullptr) return kResultMissingObject;
  if (!token->hasText()) return kResultFalse;
  // At the start of the text nothing lies before the cursor: splitting would leave an empty
  // token.
  if (offsetInToken_ == 0) return kResultSuccess;
  refreshMarks(current_);
  Token* tail = newTokenWithText(token->kind(), token->textData() + offsetInToken_,
                                 token->textLength() - offsetInToken_);
  if (tail == nullptr) return kResultOutOfMemory;
  // The cursor needs no update: it stays in the left part, whose end becomes the split point, and
  // the text length does not change.
  TokenNode* node = insertTokenAfter(current_, tail);
  if (node == nullptr) {
    delete tail;
    return kResultOutOfMemory;
  }
  node->setState(current_->state());
  token->truncate(offsetInToken_);
  token->setWordId(0);
  return kResultSuccess;
}

// ---- word states -----------------------------------------------------------------------------

void InputTokenList::propagateWordState(TokenNode* previousCurrent, TokenNode** out) {
  if (out != nullptr) *out = current_;
  const auto isOpen = [](const TokenNode* n) {
    return n != nullptr && n->state() != kWordStateNone && n->state() != kWordStateLeft;
  };
  // The cursor has left an open word. Its node and the open nodes on both sides become
  // kWordStateLeft, up to the first one with state none or already left.
  if (previousCurrent != nullptr && previousCurrent != current_ &&
      previousCurrent->state() == kWordStateAtCursor) {
    for (TokenNode* n = previousCurrent; isOpen(n); n = n->next()) n->setState(kWordStateLeft);
    for (TokenNode* n = previousCurrent->previous(); isOpen(n); n = n->previous()) {
      n->setState(kWordStateLeft);
    }
    resetOwnerContext();
  }
  // Only a current node with flag 1 and a state other than none can reopen its word.
  if (current_ == nullptr || current_->flag() != 1 || current_->state() == kWordStateNone) return;
  if (current_->kind() == kTokenWord) current_->setState(kWordStateAtCursor);
  for (bool forward : {false, true}) {
    TokenNode* a = current_;
    for (;;) {
      TokenNode* b = forward ? a->next() : a->previous();
      if (b == nullptr || b->state() == kWordStateNone) break;
      const uint8_t ka = a->kind();
      const uint8_t kb = b->kind();
      const bool pair = (ka == kTokenWord && kb == kTokenPunctuation) ||
                        (ka == kTokenPunctuation && kb == kTokenWord);
      // Only alternating words and punctuation are followed; a space or a second word directly
      // beside the first ends the chain.
      if (!pair) break;
      TokenNode* punctuation = kb == kTokenPunctuation ? b : a;
      if (!punctuationJoins(punctuation, 0)) break;
      // When the cursor is on punctuation, the mark joins the open word only after the join test
      // has succeeded; a current word was already set above.
      if (punctuation == current_) current_->setState(kWordStateAtCursor);
      // With the cursor in "b" of "a-b", the backward walk first opens "-", then "a", if the
      // punctuation joins.
      b->setState(kWordStateAtCursor);
      a = b;
    }
  }
  resetOwnerContext();
}

// ---- marked word -----------------------------------------------------------------------------

EngineResult InputTokenList::markedWordExtent(TokenNode* node, uint64_t nodeStart,
                                              WordExtent* out) {
  if (node == nullptr || out == nullptr || node->token() == nullptr) return kResultMissingObject;
  uint32_t counts[2] = {0, 0};  // marks before and after
  // Tells how many separators the marked text may cross on each side. Without marks both stay 0
  // and the extent ends at the first separator.
  if (marks_ != nullptr) marks_->countSpacesAround(node, &counts[0], &counts[1]);
  TokenNode* ends[2] = {nullptr, nullptr};
  uint64_t offsets[2] = {nodeStart, nodeStart + node->length()};
  for (int side = 0; side < 2; ++side) {
    const bool forward = side == 1;
    uint64_t begin = nodeStart;  // where n starts
    for (TokenNode* n = node; n != nullptr;) {
      if (n->token() == nullptr) return kResultMissingObject;
      const uint8_t kind = n->kind();
      const bool separator = kind == kTokenSpace || kind == kTokenLineBreak || kind == kTokenCjk ||
                             kind == kTokenEmoji;
      // An emoji that is the starting node itself costs nothing; the other separators each use one
      // of the count.
      if (separator && !(n == node && kind == kTokenEmoji)) {
        // Starting at "New" in "New York is" with one separator allowed after it, the space uses
        // it up, "York" is taken and the next space ends the walk.
        if (counts[side] == 0) break;
        --counts[side];
      }
      // A node that is not taken is stepped over, not treated as an end. If a later node is taken,
      // the one between them becomes part of the text too.
      const bool taken = n->state() == kWordStateNone || separator ||
                         (isNoSpaceLanguage(n) && n->state() != kWordStateNone && n->flag() == 1);
      TokenNode* neighbour = forward ? n->next() : n->previous();
      if (taken) {
        ends[side] = n;
        offsets[side] = forward ? begin + n->length() : begin;
        const bool wordPair =
            kind == kTokenWord && neighbour != nullptr && neighbour->kind() == kTokenWord;
        if (wordPair || n->state() == kWordStateLeft ||
            (neighbour != nullptr && neighbour->state() == kWordStateLeft)) {
          break;
        }
      }
      if (neighbour == nullptr) break;
      if (forward) {
        begin += n->length();
      } else {
        // Stops if nodeStart does not leave room for the neighbour, because the unsigned
        // subtraction below would wrap around.
        if (neighbour->length() > begin) break;
        begin -= neighbour->length();
      }
      n = neighbour;
    }
  }
  // Both walks begin at node, and each must have taken at least one node; otherwise there is no
  // extent and out stays untouched.
  if (ends[0] == nullptr || ends[1] == nullptr) return kResultFalse;
  out->first = ends[0];
  out->last = ends[1];
  out->start = offsets[0];
  out->end = offsets[1];
  out->text.clear();
  for (TokenNode* n = ends[0]; n != nullptr; n = n->next()) {
    // The walks have checked the token of each node between the two ends, so none can be null
    // here.
    if (!out->text.append(n->token()->text())) return kResultOutOfMemory;
    if (n == ends[1]) break;
  }
  return kResultSuccess;
}
