// Word bounds at the cursor, the word ids and composition written back into the typed input, and
// the walks over word-like context nodes.
#include <algorithm>

#include "WordId.h"
#include "input/TextContext.h"

namespace {

bool isWord(const TokenNode* node) { return node != nullptr && node->kind() == kTokenWord; }

bool isLineBreakEnd(const TokenNode& node) {
  return node.kind() == kTokenSentenceEnd && node.token() != nullptr && node.token()->isLineBreak();
}

// A punctuation run at a word's end stops before these.
bool endsPunctuationRun(const TokenNode& node) {
  const uint8_t kind = node.kind();
  return kind == kTokenSpace || kind == kTokenWord || kind == kTokenEmoji || isLineBreakEnd(node);
}

// The offset is floored at 0: offset 3 with units 5 gives 0, while out's node moves to node either
// way.
void takeBack(TextPosition* out, TokenNode* node, uint64_t units) {
  out->node = node;
  out->offset = units <= out->offset ? out->offset - units : 0;
}

// Punctuation at the word start: back over it to the word before it, and the abbreviation just
// before that word.
void takePunctuationBack(TextPosition* out, TokenNode* node, uint64_t units) {
  takeBack(out, node, units);
  TokenNode* n = node->previous();
  // Every kind but kTokenWord is passed, spaces included. For "abc, !" with the cursor at 6, the
  // offset goes to 5, 4 and 3 over the marks and the space, then to 0 at the word.
  while (n != nullptr && n->kind() != kTokenWord) {
    takeBack(out, n, n->length());
    n = n->previous();
  }
  // With no word found, out's node becomes null although the offset has already moved back over
  // everything passed.
  if (n == nullptr) {
    out->node = nullptr;
    return;
  }
  takeBack(out, n, n->length());
  if (n->previous() != nullptr && n->previous()->kind() == kTokenAbbreviation) {
    takeBack(out, n->previous(), n->previous()->length());
  }
}

// From node (units of it still to count) over the punctuation that follows; out's node becomes the
// node the run stopped before, or the list's last node.
void takePunctuationRun(TextPosition* out, TokenNode* node, uint64_t units, TokenNode* last) {
  out->offset += units;
  TokenNode* n = node->next();
  while (n != nullptr && !endsPunctuationRun(*n)) {
    out->offset += n->length();
    n = n->next();
  }
  out->node = n != nullptr ? n : last;
}

// The two sets of kinds reuse numbers, such as 5 for an ideograph in the input and for a boundary
// in the context, so a context kind must be mapped before it is compared with an input kind.
uint8_t inputKindOf(uint8_t contextKind) {
  switch (contextKind) {
    case kTokenCjkRun:
      return kTokenCjk;
    case kTokenJapaneseRun:
      return kTokenJapanese;
    default:
      return contextKind;
  }
}

}  // namespace

// The range runs from 3 to 10 and so takes in punctuation, boundaries and sentence ends, but not
// spaces, cleared or invalid tokens. A new kind numbered inside it becomes word-like too.
bool isWordLikeKind(uint8_t kind) {
  return kind == kTokenWord || (kind >= kTokenPunctuation && kind <= kTokenJapaneseRun);
}

// The search begins at node itself, and count limits the nodes visited, skipped ones included:
// with count 2, a comma and a space use it up before an earlier word is reached.
uint32_t findWordIdBefore(const TokenNode* node, uint32_t* wordId, uint8_t excludedSlot,
                          uint64_t count) {
  if (wordId != nullptr) *wordId = 0;
  for (uint64_t seen = 0; node != nullptr && seen < count; node = node->previous(), ++seen) {
    const uint8_t kind = node->kind();
    if (kind != kTokenWord && kind != kTokenAbbreviation && kind != kTokenCjkRun &&
        kind != kTokenEmoji && kind != kTokenJapaneseRun) {
      continue;
    }
    const uint32_t id = node->token()->wordId();
    // A word without an id, or in the excluded slot, ends the search; no older word is taken in
    // its place, and *wordId keeps the 0 set above.
    if (id == 0 || wordIdSlot(id) == excludedSlot) return 0;
    if (wordId != nullptr) *wordId = id;
    return wordIdSlot(id);
  }
  return 0;
}

TokenNode* TextContext::previousWordLikeNode(TokenNode* node) {
  while (node != nullptr && !isWordLikeKind(node->kind())) node = node->previous();
  return node;
}

TokenNode* TextContext::nextWordLikeNode(TokenNode* node) {
  while (node != nullptr && !isWordLikeKind(node->kind())) node = node->next();
  return node;
}

EngineResult TextContext::wordBounds(TextPosition* start, TextPosition* end, uint8_t* atStart,
                                     bool include) const {
  const EngineResult result = wordStart(start, atStart, include);
  return result == kResultSuccess ? wordEnd(end, include) : result;
}

EngineResult TextContext::describeRange(MarkedRange* range, uint32_t mode) const {
  if (range == nullptr) return kResultMissingObject;
  *range = MarkedRange{};
  TextPosition start;
  TextPosition end;
  uint8_t atStart = 0;
  const EngineResult result = wordBounds(&start, &end, &atStart, (mode & kMarkedRangeJoin) != 0);
  if (result != kResultSuccess) return result;
  range->start = start.offset;
  // std::clamp needs a lower bound not above the upper one, so an end before the start is raised
  // to it. With start 4, end 9 and the cursor at 6, alternativeEnd is 6 and span is 5.
  range->end = end.offset < start.offset ? start.offset : end.offset;
  range->alternativeEnd = std::clamp(cursorWord_.offset, range->start, range->end);
  range->span = range->end - range->start;
  range->flag = atStart;
  range->node = cursorWord_.node;
  return kResultSuccess;
}

// Takes off the units of the cursor's token that lie before the cursor, then the whole length of
// each token joined to it. With the cursor at 12, 3 units into a word that directly follows a
// 4-unit word, both in kWordStateNone, the offset goes to 9 and then to 5.
EngineResult TextContext::wordStart(TextPosition* out, uint8_t* atStart, bool include) const {
  if (out == nullptr || atStart == nullptr) return kResultMissingObject;
  *atStart = 0;
  *out = cursorWord_;
  if (cursorWord_.offset == 0) {
    *atStart = 1;
    return kResultSuccess;
  }
  TokenNode* node = cursorWord_.node;
  uint64_t units = cursorWord_.offsetInToken;
  while (node != nullptr) {
    TokenNode* previous = node->previous();
    const uint8_t previousKind = previous != nullptr ? previous->kind() : kTokenCleared;
    bool goOn = false;
    switch (node->kind()) {
      case kTokenWord:
      case kTokenEmoji:
        // Adjacent words are joined only while neither carries a state; a state on either one
        // makes the border between them a word start.
        goOn = (isWord(previous) && previous->state() == kWordStateNone &&
                node->state() == kWordStateNone) ||
               previousKind == kTokenAbbreviation;
        break;
      case kTokenAbbreviation:
        goOn = previousKind == kTokenWord || previousKind == kTokenCjkRun;
        break;
      case kTokenComposition:
        break;
      case kTokenCjkRun:
      case kTokenJapaneseRun:
        goOn = previousKind == kTokenCjkRun || (previousKind == kTokenAbbreviation && !include);
        break;
      case kTokenPunctuation:
      case kTokenBoundary:
      case kTokenSentenceEnd:
        if (include) {
          takePunctuationBack(out, node, units);
          return kResultSuccess;
        }
        [[fallthrough]];
      default:
        if (node == cursorWord_.node) *atStart = 1;
        return kResultSuccess;
    }
    takeBack(out, node, units);
    if (!goOn) break;
    // goOn implies that previous is not null, because a missing one was read as kTokenCleared,
    // which none of the tests accept.
    node = previous;
    units = node->length();
  }
  return kResultSuccess;
}

EngineResult TextContext::wordEnd(TextPosition* out, bool include) const {
  if (out == nullptr) return kResultMissingObject;
  *out = cursorWord_;
  if (cursorWord_.offset == 0 || cursorWord_.node == nullptr) return kResultSuccess;
  TokenNode* node = cursorWord_.node;
  // These are the units after the cursor; the min keeps an offset beyond the token's length from
  // wrapping the difference.
  uint64_t units = node->length() - std::min<uint64_t>(cursorWord_.offsetInToken, node->length());
  for (;;) {
    const uint8_t kind = node->kind();
    TokenNode* next = node->next();
    switch (kind) {
      case kTokenWord:
      case kTokenAbbreviation:
      case kTokenComposition:
      case kTokenEmoji: {
        out->offset += units;
        out->node = node;
        if (next == nullptr) return kResultSuccess;
        const uint8_t nextKind = next->kind();
        if (nextKind == kTokenWord) {
          if (node->state() != kWordStateNone || next->state() != kWordStateNone) {
            return kResultSuccess;
          }
        } else if (nextKind == kTokenPunctuation || nextKind == kTokenBoundary ||
                   nextKind == kTokenSentenceEnd) {
          // A line break directly after the word is left out even with include set, and out then
          // stays on the word itself.
          if (include && !endsPunctuationRun(*next)) {
            takePunctuationRun(out, next, next->length(), lastNode());
          }
          return kResultSuccess;
        } else if (nextKind != kTokenAbbreviation && nextKind != kTokenComposition) {
          return kResultSuccess;
        }
        break;
      }
      case kTokenCjkRun:
      case kTokenJapaneseRun:
        out->offset += units;
        out->node = node;
        if (next == nullptr || next->kind() != kTokenCjkRun) return kResultSuccess;
        break;
      case kTokenPunctuation:
      case kTokenBoundary:
      case kTokenSentenceEnd:
        // With the cursor in punctuation the run is taken whatever include says, starting with the
        // units after the cursor.
        takePunctuationRun(out, node, units, lastNode());
        return kResultSuccess;
      default:
        return kResultSuccess;
    }
    // next is not null here, since both joining cases return at the end of the list.
    node = next;
    units = node->length();
  }
}

bool TextContext::hasCursorWord() const {
  const TokenNode* node = cursorWord_.node;
  if (node == nullptr) return cursorWord_.offset == 0;
  if (node->length() != 0) return true;
  const uint8_t kind = node->kind();
  return kind == kTokenWord || kind == kTokenAbbreviation || kind == kTokenCjkRun ||
         kind == kTokenEmoji || kind == kTokenJapaneseRun;
}

// Input and context tokens are walked in step while their lengths agree: up to the first context
// word that took in punctuation.
EngineResult TextContext::carryWordIds() {
  // The range's first input token is paired with the first context node, so the context must cover
  // the same text from the same start. Ids written before a mismatch stay.
  TokenNode* input = rangeStart_.node;
  for (TokenNode* context = firstNode(); input != nullptr && context != nullptr;
       context = context->next(), input = input->next()) {
    Token* inputToken = input->token();
    const Token* contextToken = context->token();
    if (inputToken == nullptr || contextToken == nullptr ||
        inputToken->textLength() != contextToken->textLength()) {
      break;
    }
    const uint8_t kind = contextToken->kind();
    if (kind == kTokenAbbreviation) break;
    if (kind == kTokenWord || kind == kTokenCjkRun || kind == kTokenEmoji ||
        kind == kTokenJapaneseRun) {
      if (inputToken->kind() != inputKindOf(kind)) break;
      inputToken->setWordId(contextToken->wordId());
    }
  }
  return kResultSuccess;
}

// Only positions inside both the sequence and the cursor word are written. The input cursor is
// moved without word-state updates, which would reset the context being written.
EngineResult TextContext::writeBackComposition() {
  TokenNode* node = cursorWord_.node;
  if (node == nullptr || node->token() == nullptr || input_ == nullptr) {
    return kResultNotInitialised;
  }
  Token* word = node->token();
  if (word->kind() != kTokenComposition) return kResultSuccess;
  const uint64_t cursor = input_->cursor();
  // The offset test has to come before the subtraction below, which would wrap if the word began
  // before position 0.
  if (sequence_ == nullptr || cursorWord_.offsetInToken > cursor) return kResultNotInitialised;
  const uint64_t wordStart = cursor - cursorWord_.offsetInToken;
  const uint64_t editStart = sequence_->start();
  if (wordStart < editStart) return kResultNotInitialised;
  uint64_t first = 0;
  uint64_t last = 0;
  if (!sequence_->markedRange(&first, &last)) return kResultSuccess;
  EngineResult result = kResultSuccess;
  // last is itself a marked position. With the cursor at 12, 3 units into the word, wordStart is
  // 9; if editStart is 7, position 10 is index 3 in the sequence and unit 1 of the word.
  for (uint64_t position = std::max(first, editStart); position <= last; ++position) {
    const uint64_t index = position - editStart;
    const uint64_t inWord = position - wordStart;
    if (index >= sequence_->length() || inWord >= word->textLength()) break;
    const char16_t ch = sequence_->character(index);
    if ((sequence_->attribute(index) & kInputAttrAmbiguous) == 0 || word->unitAt(inWord) == ch) {
      continue;
    }
    word->replaceCharacter(inWord, ch);
    const EngineResult moved = input_->placeCursorAt(position);
    if (moved != kResultSuccess) {
      // The first failure is the one returned, and the loop goes on. At this position the context
      // word already has the new character while the input keeps its old one.
      if (result == kResultSuccess) result = moved;
      continue;
    }
    TokenNode* at = input_->current();
    // At a border between tokens the cursor may stand at the end of the earlier one, where the
    // offset equals its length; the character at that position is then unit 0 of the next token.
    if (at != nullptr && at->token() != nullptr && input_->offsetInToken() < at->length()) {
      at->token()->replaceCharacter(input_->offsetInToken(), ch);
    } else if (at != nullptr && at->next() != nullptr && at->next()->token() != nullptr) {
      at->next()->token()->replaceCharacter(0, ch);
    }
  }
  input_->placeCursorAt(cursor);
  return result;
}

// Returns the nearest word or emoji, going back from node, that has any state set. If a stopping
// kind or the list's start comes first, the result is the last node passed, or null when node
// itself stops the walk.
TokenNode* TextContext::findEditableWordStart(TokenNode* node) const {
  TokenNode* taken = nullptr;
  for (TokenNode* n = node; n != nullptr; n = n->previous()) {
    const uint8_t kind = n->kind();
    if ((kind == kTokenWord || kind == kTokenEmoji) && n->state() != kWordStateNone) return n;
    if (kind == kTokenCleared || kind == kTokenSpace || kind == kTokenCjkRun ||
        kind == kTokenInvalid || isLineBreakEnd(*n)) {
      break;
    }
    taken = n;
  }
  return taken;
}

// Going forward, only kWordStateLeft ends the walk with that node as the result; a word in another
// state is passed and may become the result if nothing later is taken.
TokenNode* TextContext::findEditableWordEnd(TokenNode* node) const {
  TokenNode* taken = nullptr;
  for (TokenNode* n = node; n != nullptr; n = n->next()) {
    const uint8_t kind = n->kind();
    if ((kind == kTokenWord || kind == kTokenEmoji) && n->state() == kWordStateLeft) return n;
    if (kind == kTokenCleared || kind == kTokenSpace || kind == kTokenInvalid ||
        isLineBreakEnd(*n)) {
      break;
    }
    taken = n;
  }
  return taken;
}
