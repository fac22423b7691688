// The text context: construction, the pools, positions and the choice of the stretch of input.
#include "input/TextContext.h"

#include "EngineAllocation.h"

// Gives the pool nodes their text storage up front. A failure is reported through
// gConstructionFailed, as a constructor has no result to return.
TextContext::TextContext(const LocaleRegistry* locales, InputTokenList* input,
                         InputSequence* sequence)
    : locales_(locales), input_(input), sequence_(sequence) {
  bool ready = true;
  for (PooledTokenNode& node : tokenPool_) {
    node.setHeapFlag(0);
    // allocate stands before && so that it still runs for the remaining nodes after one has
    // failed.
    ready = node.embedded().allocate(kPooledTextUnits) && ready;
  }
  keyedPool_.setHeapFlag(0);
  ready = keyedPool_.embedded().allocate(kPooledTextUnits) && ready;
  if (!ready) gConstructionFailed = 1;
}

// The list is emptied before the pools go, so that no release reaches a destroyed pool node.
TextContext::~TextContext() { reset(); }

TextContext* createTextContext(const LocaleRegistry* locales, InputTokenList* input,
                               InputSequence* sequence) {
  return createEngineObject<TextContext>(locales, input, sequence);
}

// The cursor word is dropped along with the tokens because it points at one of them. The range
// ends stay, since they point into the input list and rebuild needs them right after this call.
void TextContext::clearTokens() {
  cursorWord_ = TextPosition();
  poolUsed_ = 0;
  keyedPoolUsed_ = 0;
  TokenList::clear();
}

// Unlike clearTokens, this also forgets the range and the current token, which refer to nodes of
// the input list.
void TextContext::reset() {
  rangeStart_ = TextPosition();
  rangeEnd_ = TextPosition();
  current_ = TextPosition();
  clearTokens();
}

EngineResult TextContext::describeCurrentToken(TextPosition* position) const {
  if (position == nullptr || input_ == nullptr) return kResultMissingObject;
  *position = TextPosition();
  position->node = input_->current();
  position->index = input_->currentIndex();
  // offset becomes the start of the token, not the cursor: a cursor at 7 that is 2 units into its
  // token gives offset 5, boundary 5 and offsetInToken 2.
  if (input_->cursor() != 0) {
    position->offsetInToken = input_->offsetInToken();
    position->offset = input_->cursor() - input_->offsetInToken();
    position->boundary = position->offset;
  }
  return kResultSuccess;
}

// Offsets count from the start of this list, and position->offset keeps the offset asked for
// rather than the token's start. An offset beyond the last token answers kResultFalse with the
// first node in place.
EngineResult TextContext::locateOffset(uint64_t offset, TextPosition* position) const {
  if (position == nullptr) return kResultMissingObject;
  position->offset = offset;
  position->node = firstNode();
  position->index = 0;
  position->offsetInToken = 0;
  // The search below needs start < offset and could never match 0, so 0 is answered with the first
  // node, which is null for an empty list.
  if (offset == 0 || isEmpty()) return kResultSuccess;
  uint64_t start = 0;
  uint64_t index = 0;
  for (TokenNode* node = firstNode(); node != nullptr; node = node->next(), ++index) {
    const uint64_t end = start + node->length();
    // An offset between two tokens belongs to the one that ends there. With tokens of 3 and 1
    // units, offset 3 is in the first token at 3, and offset 4 is in the second at 1.
    if (start < offset && offset <= end) {
      position->node = node;
      position->index = index;
      position->offsetInToken = offset - start;
      position->boundary = offset;
      return kResultSuccess;
    }
    start = end;
  }
  return kResultFalse;
}

EngineResult TextContext::locateCursorWord() {
  const uint64_t cursor = cursorOffset();
  // The cursor counts from the start of the input, this list from the range start: cursor 12 with
  // a range from 10 is looked up at 2. A cursor before the range is refused, as the unsigned
  // subtraction would wrap.
  if (cursor < rangeStart_.offset) return kResultNotInitialised;
  return locateOffset(cursor - rangeStart_.offset, &cursorWord_);
}

EngineResult TextContext::relocateCursor(uint64_t cursor) {
  // Stricter than locateCursorWord: the lower limit is the boundary, not the first token. If the
  // range's tokens start at 10 but its boundary is 14, cursor 12 is refused. The upper limit is
  // the end of the last token, because findRangeEnd stores that token's length in offsetInToken.
  if (cursor < rangeStart_.boundary || cursor > rangeEnd_.offset + rangeEnd_.offsetInToken) {
    return kResultNotInitialised;
  }
  return locateCursorWord();
}

EngineResult TextContext::moveCursorTo(uint64_t offset, TextPosition* out) {
  if (input_ == nullptr) return kResultMissingObject;
  // The input's cursor moves first and stays moved even if the new place is then refused for lying
  // outside the range; out is not written in that case.
  EngineResult result = input_->moveCursorTo(offset);
  if (result != kResultSuccess) return result;
  describeCurrentToken(&current_);
  result = relocateCursor(input_->cursor());
  if (result == kResultSuccess && out != nullptr) *out = cursorWord_;
  return result;
}

// Only the positions are chosen here; the tokens are not rebuilt. The old positions are cleared
// first, so a failure does not leave the previous range in force.
EngineResult TextContext::selectRange(const RangeLimits& backward, const RangeLimits& forward) {
  rangeStart_ = TextPosition();
  rangeEnd_ = TextPosition();
  current_ = TextPosition();
  const EngineResult result = describeCurrentToken(&current_);
  if (result != kResultSuccess) return result;
  return findRange(current_, &backward, &forward, &rangeStart_, &rangeEnd_);
}

EngineResult TextContext::findRange(const TextPosition& current, const RangeLimits* backward,
                                    const RangeLimits* forward, TextPosition* start,
                                    TextPosition* end) const {
  if (backward == nullptr || forward == nullptr || start == nullptr || end == nullptr ||
      locales_ == nullptr) {
    return kResultMissingObject;
  }
  if (current.node == nullptr) return kResultNotInitialised;
  const EngineResult result = findRangeStart(current, *backward, start);
  // If this second search fails, start has already been written.
  return result == kResultSuccess ? findRangeEnd(current, *forward, end) : result;
}

// A punctuation token that bounds sentences counts as a boundary when a space, more punctuation
// or nothing follows it; a line break always does.
bool TextContext::rangeStep(const TokenNode& node, const RangeLimits& limits, uint64_t offset,
                            bool* found, uint64_t* boundary, uint64_t* spaces,
                            uint64_t* spacesAfterBoundary) const {
  // The token is dereferenced unchecked; both walks test it for null before they call their stop
  // function.
  const Token& token = *node.token();
  const TokenNode* next = node.next();
  switch (token.kind()) {
    case kTokenPunctuation:
      // Only the first boundary met is kept, which is the one nearest to where the walk began.
      if (token.hasText() && !*found &&
          (properties(nullptr, token.unitAt(0)) & kLocaleSentenceBoundary) != 0 &&
          (next == nullptr || next->kind() == kTokenSpace || next->kind() == kTokenPunctuation)) {
        *boundary = offset;
        *found = true;
      }
      break;
    case kTokenLineBreak:
      if (!*found) {
        *boundary = offset;
        *found = true;
      }
      break;
    case kTokenSpace:
      // This limit applies with or without a boundary: with maxSpaces 2 the second space ends the
      // walk. A limit of 0 or 1 ends it at the first space.
      if (++*spaces >= limits.maxSpaces) return true;
      if (*found) ++*spacesAfterBoundary;
      break;
    default:
      break;
  }
  // With maxSpacesAfterBoundary 0 the walk ends on the boundary token itself, with 1 on the next
  // space it meets. "After" follows the walk's direction, so going backward it means nearer the
  // text's start.
  return *found && *spacesAfterBoundary >= limits.maxSpacesAfterBoundary;
}

namespace {

// Walks from start towards the text's start, examining each node before it moves on; ends where
// stop(node, offset) answers true or at the first node.
template <typename Stop>
EngineResult walkBackward(const TextPosition& start, Stop stop, TextPosition* out) {
  if (out == nullptr || start.node == nullptr) return kResultMissingObject;
  TextPosition position = start;
  for (;;) {
    if (position.node->token() == nullptr) return kResultMissingObject;
    if (stop(*position.node, position.offset)) break;
    TokenNode* previous = position.node->previous();
    // Keeps the unsigned offset and index from wrapping below zero: a previous token of 4 units
    // cannot fit before offset 3, so the walk ends where it is.
    if (previous == nullptr || previous->length() > position.offset || position.index == 0) break;
    position.node = previous;
    position.offset -= previous->length();
    --position.index;
  }
  *out = position;
  return kResultSuccess;
}

// Walks from start towards the end, moving to the next node before examining it.
template <typename Stop>
EngineResult walkForward(const TextPosition& start, Stop stop, TextPosition* out) {
  if (out == nullptr || start.node == nullptr) return kResultMissingObject;
  TextPosition position = start;
  // The start node is never passed to stop, and without a next node the result is the start
  // itself. The node that stops the walk is included in the result.
  for (TokenNode* next = position.node->next(); next != nullptr; next = next->next()) {
    // Adds the length of the node being left: from a 3-unit token at offset 5 the next one starts
    // at 8.
    position.offset += position.node->length();
    position.node = next;
    ++position.index;
    if (next->token() == nullptr) return kResultMissingObject;
    if (stop(*next, position.offset)) break;
  }
  *out = position;
  return kResultSuccess;
}

// Running totals for one walk, so each search needs a fresh one. With maxLineBreaks 2 and
// maxSpacesAfterLines 1, two breaks and then a space stop the walk at that space, unless maxSpaces
// is reached earlier.
struct LineCount {
  uint64_t spaces = 0;
  uint64_t lines = 0;
  uint64_t spacesAfterLines = 0;

  // Counts node; true when the walk stops there.
  bool step(const TokenNode& node, const LineLimits& limits) {
    if (node.kind() == kTokenSpace) {
      ++spaces;
      if (lines >= limits.maxLineBreaks) ++spacesAfterLines;
    } else if (node.kind() == kTokenLineBreak) {
      ++lines;
    }
    return spaces >= limits.maxSpaces ||
           (lines >= limits.maxLineBreaks && spacesAfterLines >= limits.maxSpacesAfterLines);
  }
};

}  // namespace

EngineResult TextContext::findRangeStart(const TextPosition& current, const RangeLimits& limits,
                                         TextPosition* start) const {
  bool found = false;
  // Kept as the boundary when the walk meets none.
  uint64_t boundary = current.boundary;
  uint64_t spaces = 0;
  uint64_t spacesAfterBoundary = 0;
  const EngineResult result = walkBackward(
      current,
      [&](const TokenNode& node, uint64_t offset) {
        return rangeStep(node, limits, offset, &found, &boundary, &spaces, &spacesAfterBoundary);
      },
      start);
  if (result == kResultSuccess) {
    start->boundary = boundary;
    // The range takes in its first token whole.
    start->offsetInToken = 0;
  }
  return result;
}

EngineResult TextContext::findRangeEnd(const TextPosition& current, const RangeLimits& limits,
                                       TextPosition* end) const {
  bool found = false;
  uint64_t boundary = current.offset;
  uint64_t spaces = 0;
  uint64_t spacesAfterBoundary = 0;
  const EngineResult result = walkForward(
      current,
      [&](const TokenNode& node, uint64_t offset) {
        return rangeStep(node, limits, offset, &found, &boundary, &spaces, &spacesAfterBoundary);
      },
      end);
  if (result == kResultSuccess) {
    end->boundary = boundary;
    // Makes offset + offsetInToken the end of the range: a last token of 4 units at offset 20
    // gives 24.
    end->offsetInToken = end->node->length();
  }
  return result;
}

EngineResult TextContext::findLinesForward(const TextPosition& start, const LineLimits& limits,
                                           TextPosition* end) const {
  LineCount count;
  const EngineResult result = walkForward(
      start, [&](const TokenNode& node, uint64_t) { return count.step(node, limits); }, end);
  if (result == kResultSuccess) {
    // There is no separate sentence boundary here, so the boundary is simply the start of the
    // token where the walk ended.
    end->boundary = end->offset;
    end->offsetInToken = end->node->length();
  }
  return result;
}

EngineResult TextContext::findLinesBackward(const TextPosition& start, const LineLimits& limits,
                                            TextPosition* end) const {
  LineCount count;
  // The backward walk examines the start node as well, so a line break there counts, while
  // findLinesForward passes over it.
  const EngineResult result = walkBackward(
      start, [&](const TokenNode& node, uint64_t) { return count.step(node, limits); }, end);
  if (result == kResultSuccess) {
    end->boundary = end->offset;
    end->offsetInToken = 0;
  }
  return result;
}

EngineResult TextContext::setRange(const TextPosition& start, const TextPosition& end,
                                   const TextPosition& current, const char16_t* languageTag) {
  if (input_ == nullptr) return kResultMissingObject;
  // Moved before anything is stored, so a refused move leaves the old range and tokens intact.
  const EngineResult result = input_->moveCursorTo(current.offset);
  if (result != kResultSuccess) return result;
  rangeStart_ = start;
  rangeEnd_ = end;
  return rebuild(languageTag, false);
}

// The range nodes must still be in the input list, since the new tokens are built from them. The
// cursor word is located only after a successful build, because it is searched among the new
// tokens.
EngineResult TextContext::rebuild(const char16_t* languageTag, bool locate) {
  clearTokens();
  EngineResult result =
      buildFromInput(rangeStart_.node, rangeEnd_.node, rangeStart_.offset, languageTag);
  if (result == kResultSuccess && locate) result = locateCursorWord();
  return result;
}

// These are offsets inside the two end tokens, not input offsets: after a successful selectRange
// they are 0 and the last token's length.
EngineResult TextContext::rangeInTokenOffsets(uint64_t* start, uint64_t* end) const {
  if (start == nullptr || end == nullptr) return kResultMissingObject;
  *start = rangeStart_.offsetInToken;
  *end = rangeEnd_.offsetInToken;
  return kResultSuccess;
}

EngineResult TextContext::isCursorAtTextEnd(uint8_t* out) const {
  return input_ != nullptr ? input_->isCursorAtTextEnd(out) : kResultMissingObject;
}
