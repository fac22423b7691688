// Changes of the input without a new key: the context text, cursor moves, deletions in the input
// list and in the key buffer, and the learning of the word pairs around a deleted range.
//
// Invariants after each operation: keyCursor <= keyCount <= 254 with the key buffer terminated
// at keyCount; compositionCursor <= compositionLength = length of the composition text.
#include <algorithm>
#include <cstring>

#include "EngineStatus.h"
#include "Hangul.h"
#include "input/EngineFlags.h"
#include "input/session/EngineSession.h"

namespace {

// Two kinds of text are edited here: the words in inputList_, and the keys and composition text in
// input_ that are still being worked on. List edits change the list first, then keep, patch or
// rebuild composition_, and finally reset the context cursor. Key edits come down to deleteKeys,
// which deletes only backwards and keeps the key buffer, its parallel arrays and the composition
// text in step. Pair learning must run before a deletion, because it reads the words that are
// about to go; it walks the context's nodes and hands pairs and triples to pairLearner_.
bool isSignificantKind(uint8_t kind) { return kind == kTokenWord || (kind >= 3 && kind <= 10); }

// The search begins behind node, never with node itself, and gives null for a null node or when
// nothing significant follows.
TokenNode* nextSignificant(TokenNode* node) {
  TokenNode* n = node != nullptr ? node->next() : nullptr;
  while (n != nullptr && !isSignificantKind(n->kind())) n = n->next();
  return n;
}

// No pair is learned across these kinds. node must not be null.
bool endsPairs(const TokenNode* node) {
  const uint8_t kind = node->kind();
  return kind == kTokenPunctuation || kind == kTokenBoundary || kind == kTokenSentenceEnd;
}

}  // namespace

// The old text state is cleared before the text is looked at, so a null or empty text is the way
// to clear the context.
EngineResult EngineSession::setContextText(const char16_t* text, uint8_t learn, uint8_t option) {
  resetTextState();
  if (text == nullptr || text[0] == 0) return kResultSuccess;
  if (inputList_ == nullptr) return kResultNoManager;
  size_t length = 0;
  while (text[length] != 0) ++length;
  const uint8_t language = engineCore_ != nullptr ? engineCore_->currentLanguageId() : 0;
  EngineResult result = inputList_->addText(text, length, language, option);
  if (result != kResultSuccess) return result;
  if (learn != 0 && (optionFlags_ & kSessionOptionLearning) != 0 && !inputList_->isEmpty()) {
    learnText(3);
  }
  // The result of this rebuild is what the caller gets, but the tone, candidate and segment state
  // is refreshed even if it failed.
  result = rebuildComposition();
  input_.toneState = 0;
  resetCandidateState();
  syncSegments();
  return result;
}

EngineResult EngineSession::setCursorPosition(uint64_t position) {
  if (inputList_ == nullptr) return kResultNoManager;
  if ((optionFlags_ & kSessionOptionAppendLineBreaks) != 0 && position != 0) {
    const EngineResult padded = padToPosition(inputList_->textLength(), position);
    if (padded != kResultSuccess) return padded;
  }
  // Read after the padding, which types characters and so moves the cursor itself.
  const uint64_t old = inputList_->cursor();
  EngineResult result = inputList_->moveCursorTo(position);
  if (result == kResultSuccess) {
    // As long as the cursor stays inside the composition, that word is kept. The automatic-space
    // flag is dropped only when the cursor leaves it for a different position.
    if (!composition_.coversPosition(inputList_->cursor())) {
      if (position != old) setAutoSpaceFlag(0);
      rebuildComposition();
    }
    input_.toneState = 0;
    resetCandidateState();
    syncSegments();
  }
  resetContextCursor();
  return result;
}

// Fills the positions from `from` up to `to` with line breaks and refuses gaps above
// kMaxPaddingBreaks. A text of length 5 and a target of 8 gives three breaks.
EngineResult EngineSession::padToPosition(uint64_t from, uint64_t to) {
  if (from >= to) return kResultSuccess;
  if (to - from > kMaxPaddingBreaks) return kResultBadArgument;
  if (inputList_ == nullptr) return kResultNoManager;
  EngineResult result = inputList_->moveCursorTo(from);
  // kResultNotInitialised from the move is tolerated, and the result is reset so that the loop
  // below can start.
  if (result != kResultSuccess && result != kResultNotInitialised) return result;
  result = kResultSuccess;
  for (uint64_t i = from; i < to && result == kResultSuccess; ++i) {
    // With folding on, CR and LF are both typed but the loop advances once, so the pair counts as
    // one position.
    if (inputList_->crLfFold() != 0) {
      result = typeCharacter(u'\r');
      if (result != kResultSuccess) break;
    }
    result = typeCharacter(u'\n');
  }
  return result;
}

EngineResult EngineSession::cursorLeft() {
  if (inputList_ == nullptr) return kResultNoManager;
  const EngineResult result = inputList_->stepBackward();
  // Checked whether or not the step succeeded; the word is taken again only when the cursor is no
  // longer within it.
  if (!composition_.coversPosition(inputList_->cursor())) rebuildComposition();
  resetContextCursor();
  return result;
}

EngineResult EngineSession::cursorRightPadded() {
  if (inputList_ == nullptr) return kResultNoManager;
  if ((optionFlags_ & kSessionOptionAppendLineBreaks) != 0) {
    // Adds one line break only when the cursor is at the end of the text: at 5 of 5 it pads from 5
    // to 6. Further left, `from` is not below `to` and nothing is typed.
    const EngineResult padded = padToPosition(inputList_->textLength(), inputList_->cursor() + 1);
    if (padded != kResultSuccess) return padded;
  }
  const EngineResult result = inputList_->stepForward();
  if (!composition_.coversPosition(inputList_->cursor())) rebuildComposition();
  resetContextCursor();
  return result;
}

// Closes the word the cursor stands in or behind: nodes in state kWordStateAtCursor become
// kWordStateLeft, and the word is learned unless the flags forbid it.
EngineResult EngineSession::finishWordAfterMove(const uint32_t* keyFlags) {
  if (inputList_ == nullptr || inputList_->current() == nullptr) return kResultSuccess;
  TokenNode* node = inputList_->current();
  bool condition = false;
  if (inputList_->offsetInToken() < node->length()) {
    inputList_->splitAtCursor();
    // The split may have replaced the current node, so it is fetched again before its state is
    // read.
    node = inputList_->current();
    if (node != nullptr && node->kind() == kTokenPunctuation &&
        node->state() == kWordStateAtCursor) {
      node->setState(kWordStateLeft);
    }
    composition_.reset();
    resetContextCursor();
    const EngineResult rebuilt = rebuildCursorContext();
    if (rebuilt != kResultSuccess) return rebuilt;
    // context_ is not null here, because rebuildCursorContext returns an error without one.
    const TokenNode* current = context_->currentPosition().node;
    condition = current != nullptr && current->state() == kWordStateAtCursor;
  } else if (node->state() == kWordStateAtCursor) {
    if (node->kind() == kTokenPunctuation) node->setState(kWordStateLeft);
    resetContextCursor();
    composition_.reset();
    const EngineResult rebuilt = rebuildCursorContext();
    if (rebuilt != kResultSuccess) return rebuilt;
    condition = context_->currentPosition().node != nullptr;
  }
  if (condition) {
    context_->currentPosition().node->setState(kWordStateLeft);
    // Null keyFlags count as no flags, so learning then depends on the session option alone.
    const uint32_t flags = keyFlags != nullptr ? *keyFlags : 0;
    if ((optionFlags_ & kSessionOptionLearning) != 0 &&
        (flags & (kKeyFlagNoLearning | kKeyFlagJoin)) == 0) {
      learnCurrentWord();
    }
    node = inputList_->current();
    // A word can be spread over several nodes. From the cursor the walk goes both ways and stops
    // at the first node in another state, so only the adjoining run is closed.
    for (TokenNode* n = node; n != nullptr && n->state() == kWordStateAtCursor; n = n->previous()) {
      n->setState(kWordStateLeft);
    }
    for (TokenNode* n = node != nullptr ? node->next() : nullptr;
         n != nullptr && n->state() == kWordStateAtCursor; n = n->next()) {
      n->setState(kWordStateLeft);
    }
  }
  return kResultSuccess;
}

// Places the key cursor and the composition cursor together, though the two texts may differ in
// length. A position beyond the composition puts both at their ends.
EngineResult EngineSession::setCompositionCursor(uint64_t position) {
  InputRecord& in = input_;
  const bool japanese = isJapaneseMode(compositionMode_);
  if (in.compositionLength < position) {
    in.keyCursor = in.keyCount;
    in.compositionCursor = in.compositionLength;
  } else if (in.compositionLength == in.keyCount) {
    in.keyCursor = in.compositionCursor = position;
    if (japanese && in.keyCount < position) in.keyCursor = in.keyCount;
  } else if (japanese) {
    // In the Japanese modes position counts keys, and the composition cursor keeps the same
    // distance from the end. With 3 keys and 5 composition characters, position 2 gives key cursor
    // 2 and composition cursor 4, each one before its end.
    in.keyCursor = position;
    const uint64_t shifted = position + in.compositionLength - in.keyCount;
    in.compositionCursor = shifted < in.compositionLength ? shifted : in.compositionLength;
    if (in.keyCount < position) in.keyCursor = in.keyCount;
  } else {
    // Signed: a composition longer than its keys puts the key cursor before the first key.
    in.compositionCursor = position;
    // Here position counts composition characters. With 3 keys and 5 characters, position 4 gives
    // key cursor 2; position 1 gives -1, which is raised to 0.
    const int64_t key = static_cast<int64_t>(position) + static_cast<int64_t>(in.keyCount) -
                        static_cast<int64_t>(in.compositionLength);
    in.keyCursor = key < 1 ? 0 : static_cast<uint64_t>(key);
    if (in.keyCursor > in.keyCount) in.keyCursor = in.keyCount;
  }
  // Tone state 5 is kept only while the cursor stands behind the last key.
  if (compositionMode_ == kModeZhuyin && in.toneState == 5 && in.keyCursor < in.keyCount) {
    in.toneState = 0;
  }
  resetCandidateState();
  syncSegments();
  return kResultSuccess;
}

EngineResult EngineSession::deleteAround(uint64_t before, uint64_t after, uint8_t learnPairs) {
  if (inputList_ == nullptr) return kResultNoManager;
  // A single backspace right after Hangul typing takes back one jamo. Any other deletion, or a
  // character that is not compound, ends this mode by clearing the count.
  if (hangulJamoCount_ != 0 && before == 1 && after == 0) {
    const uint64_t cursor = inputList_->cursor();
    const uint64_t start = composition_.start();
    if (cursor > start && cursor - start <= composition_.length() &&
        hangulIsCompound(composition_.character(cursor - start - 1))) {
      return removeHangulJamo();
    }
    hangulJamoCount_ = 0;
  }
  const uint64_t cursor = inputList_->cursor();
  const uint64_t length = inputList_->textLength();
  // Both counts are cut to the text that exists, so that their sum is the number of characters
  // removed, which syncAfterDelete relies on. before is cut first, and the cursor cannot exceed
  // the length, so the subtraction does not wrap.
  if (before > cursor) before = cursor;
  if (after > length - cursor) after = length - cursor;
  if (before == 0 && after == 0) return kResultSuccess;
  if (cursor == length || cursor + after == length) input_.selectedSegment = -1;
  // Must precede the deletion, since the words are read from the nodes that cover the range.
  if (learnPairs != 0) learnPairsAround(before, after);
  TokenNode* node = inputList_->current();
  // The word is about to change, so a processed or closed state no longer holds for it.
  if (node != nullptr &&
      (node->state() == kWordStateProcessed || node->state() == kWordStateClosed)) {
    node->setState(kWordStateNone);
  }
  EngineResult result = inputList_->deleteAround(before, after);
  if (result == kResultSuccess) {
    // The new cursor is where the gap closed. With cursor 10, before 3 and after 2, this passes
    // position 7 and count 5, the old range 7 to 11.
    result = syncAfterDelete(inputList_->cursor(), before + after);
    setAutoSpaceFlag(0);
  }
  resetContextCursor();
  resetCandidateState();
  return result;
}

// The plain variant: it takes no single jamo, learns no pairs and leaves the automatic-space flag
// and the candidates alone.
EngineResult EngineSession::deleteBefore(uint64_t count) {
  if (inputList_ == nullptr) return kResultNoManager;
  if (count > inputList_->cursor()) count = inputList_->cursor();
  if (count == 0) return kResultSuccess;
  hangulJamoCount_ = 0;
  EngineResult result = inputList_->deleteBefore(count);
  if (result == kResultSuccess) result = syncAfterDelete(inputList_->cursor(), count);
  resetContextCursor();
  return result;
}

// Shortens the last commit record by count characters; a record left with nothing is dropped.
static void shortenLastCommit(InputRecord& in, uint64_t count, EngineSession& session) {
  if (in.commitCount == 0) return;
  CommitRecord& record = in.commitHistory[in.commitCount - 1];
  // A record that would become empty is removed instead of being kept at length 0; this also keeps
  // the unsigned subtraction below from wrapping.
  if (record.length <= count) {
    session.dropLastCommit();
    return;
  }
  record.length -= count;
  record.text[record.length] = 0;
}

EngineResult EngineSession::deleteAroundCursor(uint64_t before, uint64_t after) {
  InputRecord& in = input_;
  if (vietnameseComposer_ != nullptr) vietnameseComposer_->setPendingState(0);
  // Cut to the composition on each side of its cursor, so the text already in the list is not
  // touched from here.
  if (before > in.compositionCursor) before = in.compositionCursor;
  const uint64_t rest = in.compositionLength - in.compositionCursor;
  if (after > rest) after = rest;
  if (before == 0 && after == 0) return kResultSuccess;
  if (in.commitCount != 0 && in.commitHistory[in.commitCount - 1].kind == 1) {
    shortenLastCommit(in, before + after, *this);
  }
  EngineResult result = kResultSuccess;
  if (before > 0) result = deleteKeys(before, 1);
  if (result == kResultSuccess && after > 0) {
    // deleteKeys works only backwards, so the cursor first steps over the part to be deleted. With
    // 6 keys and 6 characters, cursor 2, before 1 and after 2, it goes to 1, then to 3, and the
    // second deletion brings it back to 1 with 3 left.
    setCompositionCursor(in.compositionCursor + after);
    result = deleteKeys(after, 1);
  }
  // With neither keys nor text left, the pieces and commits describe nothing any more and are
  // cleared together.
  if (in.keyCount == 0 && in.compositionText.isEmpty()) {
    in.pieceLengths = {};
    std::memset(in.commitHistory, 0, sizeof in.commitHistory);
    in.commitCount = 0;
  }
  PieceLengths& pieces = in.pieceLengths;
  // The keys are used up but composition text remains, so the last piece is undone as well.
  // lastPiece is counted from 1, hence the tests for 0 and the capacity before it is used as an
  // index less one.
  if (in.keyCount == 0 && pieces.lastPiece != 0 && pieces.lastPiece != in.compositionLength &&
      pieces.lastPiece <= kPieceCapacity) {
    const uint8_t pieceLength = pieces.length[pieces.lastPiece - 1];
    const size_t committed = in.committedText.length();
    // Cuts the piece off the end of the committed text: five characters and a piece of 2 leave
    // three. A piece longer than the text leaves none.
    in.committedText.truncate(committed > pieceLength ? committed - pieceLength : 0);
    pieces.length[pieces.lastPiece - 1] = 0;
    --pieces.lastPiece;
    if (pieces.count != 0) --pieces.count;
    if (in.commitCount != 0) {
      CommitRecord& record = in.commitHistory[in.commitCount - 1];
      // A commit of several pieces loses only the last one; a commit of a single piece goes
      // entirely.
      if (record.count < 2) {
        dropLastCommit();
      } else {
        --record.count;
        shortenLastCommit(in, pieceLength, *this);
      }
    }
  }
  return result;
}

// Deletes up to count keys before the key cursor and, separately, up to count characters before
// the composition cursor. The two amounts can differ because each is cut to its own cursor.
EngineResult EngineSession::deleteKeys(uint64_t count, uint8_t adjust) {
  if (count == 0) return kResultSuccess;
  InputRecord& in = input_;
  const uint64_t n = count < in.keyCursor ? count : in.keyCursor;
  if (compositionMode_ == kModeZhuyin && in.toneState == 5) in.toneState = 0;
  const bool sentence = adjust != 0 && isSentenceMode(compositionMode_);
  if (sentence) {
    // prefixLength counts keys from the front. If it ends before the cursor, it shrinks only when
    // the deletion reaches into it: prefix 2, cursor 5 and n 4 leave 1. With the cursor inside it
    // or at its end, it loses all n keys.
    if (in.prefixLength < in.keyCursor) {
      if (in.keyCursor - n < in.prefixLength) in.prefixLength = in.keyCursor - n;
    } else {
      in.prefixLength = in.prefixLength > n ? in.prefixLength - n : 0;
    }
  }
  const uint64_t j = in.keyCursor - n;
  if (sentence) {
    // The alternatives and attributes can hold fewer entries than there are keys, so only the part
    // of the range that they contain is erased. This uses the old cursor and must come before it
    // changes.
    const size_t end =
        in.keyCursor < in.keyAlternatives.size() ? in.keyCursor : in.keyAlternatives.size();
    if (j < end) {
      in.keyAlternatives.erase(in.keyAlternatives.begin() + static_cast<ptrdiff_t>(j),
                               in.keyAlternatives.begin() + static_cast<ptrdiff_t>(end));
    }
    const size_t attributesEnd =
        in.keyCursor < in.keyAttributes.length() ? in.keyCursor : in.keyAttributes.length();
    if (j < attributesEnd) in.keyAttributes.erase(j, attributesEnd - j);
  }
  if (isJapaneseMode(compositionMode_) && in.keyCursor < in.keyCount) {
    std::memmove(in.keyBuffer, in.keyBuffer + n, (in.keyCount - n) * sizeof(char16_t));
  } else {
    // Moves the keys behind the cursor down over the deleted ones; memmove is needed because the
    // ranges can overlap. From "abcde" with cursor 3 and n 2, "ade" remains.
    std::memmove(in.keyBuffer + j, in.keyBuffer + in.keyCursor,
                 (in.keyCount - in.keyCursor) * sizeof(char16_t));
  }
  if (in.keyCount != 0) {
    in.keyCount -= n;
    in.keyCursor = j;
    in.keyBuffer[in.keyCount] = 0;
  }
  if (inputList_ == nullptr || inputList_->isEmpty()) in.selectedSegment = -1;
  const uint64_t m = count < in.compositionCursor ? count : in.compositionCursor;
  if (m != 0) {
    if (!in.compositionText.erase(in.compositionCursor - m, m)) return kResultOutOfMemory;
    in.compositionCursor -= m;
    // The length is read back from the text instead of being calculated, which keeps the two
    // equal.
    in.compositionLength = in.compositionText.length();
  }
  // The state becomes kCompositionEmptied only when the composition text is gone too. Alternatives
  // still stored belong to deleted keys, so they and the prefix are dropped.
  if (in.keyCount == 0) {
    if (in.compositionText.isEmpty()) in.compositionState = kCompositionEmptied;
    if (!in.keyAlternatives.empty()) {
      in.compositionType = 1;
      in.prefixLength = 0;
      in.keyAlternatives.clear();
      in.keyAttributes.clear();
    }
  }
  in.toneState = 0;
  resetCandidateState();
  syncSegments();
  return kResultSuccess;
}

// Looks at the keys alone; composition text that is still there does not prevent the emptied
// state.
EngineResult EngineSession::endIfEmpty() {
  if (input_.keyCount == 0) input_.compositionState = kCompositionEmptied;
  return kResultSuccess;
}

EngineResult EngineSession::learnPairsAround(uint64_t before, uint64_t after) {
  if (inputList_ == nullptr || context_ == nullptr) return kResultSuccess;
  // Pairs are learned over the context's words, whose kinds the pair learning reads; the walk
  // covers the deleted range in the context's own tokens.
  TokenNode* node = contextCursorNode();
  if (node == nullptr || node->token() == nullptr) return kResultSuccess;
  // The offset is limited to the node's length so that the subtractions below cannot wrap.
  const uint64_t offset = std::min<uint64_t>(context_->cursorWord().offsetInToken, node->length());
  // The range lies within one node, so a single call learns it, including the pair with the words
  // that follow.
  if (offset >= before && node->length() - offset >= after) return learnNode(node, 1, 1, 0);
  TokenNode* first = node;
  // Steps back until the node lengths cover the range. With before 7, offset 3 and previous nodes
  // of length 1 and 5, covered goes 3, 4, 9 and the second of them becomes first.
  for (uint64_t covered = offset; covered < before && first->previous() != nullptr;) {
    first = first->previous();
    covered += first->length();
  }
  TokenNode* last = node;
  for (uint64_t covered = node->length() - offset; covered < after && last->next() != nullptr;) {
    last = last->next();
    covered += last->length();
  }
  return learnPairsBetween(first, last, 0);
}

// Runs backwards from last to first, both included. Only last and the node before it are asked to
// learn with the words behind them, as the others have their followers inside the range.
EngineResult EngineSession::learnPairsBetween(TokenNode* first, TokenNode* last, uint32_t mode) {
  if (first == nullptr || last == nullptr) return kResultFalse;
  EngineResult result = kResultSuccess;
  bool allSucceeded = true;
  int position = 0;
  for (TokenNode* n = last; n != nullptr; n = n->previous(), ++position) {
    result = learnNode(n, position == 0 ? 1 : 0, position <= 1 ? 1 : 0, mode);
    // A failed node does not end the walk, but the whole then returns kResultFalse.
    if (result != kResultSuccess) allSucceeded = false;
    if (n == first) break;
  }
  return allSucceeded ? result : kResultFalse;
}

// Learns node with the words before it and, if first or second is set, also with up to two
// significant nodes after it.
EngineResult EngineSession::learnNode(TokenNode* node, uint8_t first, uint8_t second,
                                      uint32_t mode) {
  if (context_ == nullptr || engineCore_ == nullptr) return kResultFalse;
  if (node == nullptr || node->token() == nullptr) return kResultSuccess;
  // A longer run of spaces is skipped. A single space clears the learning context and then goes on
  // like any other node.
  if (node->kind() == kTokenSpace) {
    if (node->length() > 1) return kResultSuccess;
    if (pairLearner_ != nullptr) pairLearner_->setLearningContext(0);
  }
  if (node->token()->wordId() == 0) {
    const EngineResult looked = lookupNodeWordId(node, mode);
    // Without a word id there is nothing to pair, so the result of the lookup is returned instead.
    if (node->token()->wordId() == 0) return looked;
  }
  EngineResult result = learnPairForNode(node, mode);
  if (result != kResultSuccess) reportEngineStatus(result, kStatusModuleInputManager, __LINE__);
  if (first == 0 && second == 0) return result;
  TokenNode* next = nextSignificant(node);
  Mark* mark = nullptr;
  // The forward part stops at the end of the text, at a kind that ends pairs, or at a mark with
  // bit 2 set. The result of the backward learning then stands.
  if (next == nullptr || endsPairs(next) ||
      (inputList_->findMark(next, &mark) && mark != nullptr && (mark->flags & 2) != 0)) {
    return result;
  }
  if (next->kind() != kTokenWord && next->kind() != kTokenEmoji) return result;
  TokenNode* after = nextSignificant(next);
  if (after != nullptr && inputList_->findMark(after, &mark) && mark != nullptr &&
      (mark->flags & 2) != 0) {
    return result;
  }
  if (pairLearner_ == nullptr) return result;
  // If the text or sentence ends behind next, only the pair is learned, with null in the place of
  // the third word. Another word or emoji there makes it a triple.
  if (after == nullptr || endsPairs(after)) {
    result = pairLearner_->learnPairFromToken(nullptr, next, node, mode);
  } else if (after->kind() == kTokenWord || after->kind() == kTokenEmoji) {
    result = pairLearner_->learnPairFromToken(after, next, node, mode);
  }
  if (result != kResultSuccess) reportEngineStatus(result, kStatusModuleInputManager, __LINE__);
  return result;
}

EngineResult EngineSession::learnPairForNode(TokenNode* node, uint32_t mode) {
  if (node == nullptr || node->token() == nullptr) return kResultSuccess;
  // The word-like nodes before node, never node itself (the search includes its start node).
  TokenNode* previous = TextContext::previousWordLikeNode(node->previous());
  TokenNode* earlier =
      previous != nullptr ? TextContext::previousWordLikeNode(previous->previous()) : nullptr;
  // Missing ids are looked up before the learner is checked, so the nodes receive them even when
  // there is no pair learner.
  for (TokenNode* n : {previous, earlier}) {
    if (n != nullptr && n->token() != nullptr && n->token()->wordId() == 0) {
      lookupNodeWordId(n, mode);
    }
  }
  // A neighbour that still has no id is passed as null. For word-like nodes A, B and C with node
  // C, an unknown A leads to the call (null, B, C).
  auto withWord = [](TokenNode* n) {
    return n != nullptr && n->token() != nullptr && n->token()->wordId() != 0 ? n : nullptr;
  };
  if (pairLearner_ == nullptr) return kResultSuccess;
  pairLearner_->learnPairFromTokens(withWord(earlier), withWord(previous), node);
  // The word just learned becomes the context for the next learning step.
  return pairLearner_->setLearningContext(node->token()->wordId());
}
