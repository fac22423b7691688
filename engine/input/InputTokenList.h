// InputTokenList: the text as typed, split by the tokenizer's character kinds, with a cursor. The
// engine session types every character, deletion and cursor move into it.
//
// Cursor model: the cursor lies after unit offsetInToken() of the current token, so at a boundary
// between two tokens it belongs to the left token (offset = its length), except at the very start
// of the text (first node, offset 0, cursor 0). current() is null only for an empty list; every
// token in the list has text; textLength() is the sum of the token lengths.
//
// Word states follow the cursor in languages written without spaces (the owner's no-space test)
// and for Thai and Khmer: a word at the cursor has state 2, one the cursor has left state 1.
// Marks (MarkList) on nodes are refreshed before a marked node's text changes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "EngineResult.h"
#include "WideString.h"
#include "input/InputListOwner.h"
#include "input/MarkList.h"
#include "input/TokenList.h"
#include "input/Tokenizer.h"

// Key flag bit that marks a character typed as part of a composed word.
inline constexpr uint32_t kKeyFlagComposed = 0x80;

// The nodes of the marked word around a node, from markedWordExtent.
struct WordExtent {
  TokenNode* first = nullptr;
  TokenNode* last = nullptr;
  uint64_t start = 0;  // input offset of first's start
  uint64_t end = 0;    // input offset of last's end
  WideString text;
};

class InputTokenList : public TokenList {
 public:
  // tokenizer and owner are not owned; either may be null.
  InputTokenList(Tokenizer* tokenizer, InputListOwner* owner);
  ~InputTokenList() override;

  // Empties the list and frees every mark; the CR LF fold, the line break replacement and the
  // word-at-start flag are kept.
  void clear();

  // Cursor moves: 1 moved; 0 a walk ran off the list; 13 bad position arguments; 15 nothing to do
  // at this position; 18 no current node.
  EngineResult moveCursorToStart();
  EngineResult stepForward();
  EngineResult stepBackward();
  // Moves to the offset (beyond the end: to the end) and updates the word states around it.
  EngineResult moveCursorTo(uint64_t offset);
  // The same without updating word states, for moves that come back where they started.
  EngineResult placeCursorAt(uint64_t offset);
  EngineResult moveCursorBy(int64_t delta);
  EngineResult moveCursorFrom(TokenNode* node, uint64_t index, uint64_t offsetInToken,
                              uint64_t cursor, int64_t delta);
  EngineResult walkBackward(TokenNode* node, uint64_t index, uint64_t offsetInToken,
                            uint64_t cursor, uint64_t distance);
  EngineResult walkForward(TokenNode* node, uint64_t index, uint64_t offsetInToken, uint64_t cursor,
                           uint64_t distance);
  // The first node whose end reaches the cursor.
  TokenNode* nodeAtCursor() const;
  // out 0 when word, space, punctuation or emoji text follows the cursor, else 1: 1; 13 for a
  // null out.
  EngineResult isCursorAtTextEnd(uint8_t* out) const;
  const char16_t* languageTag() const;

  // Typing and editing (InputTokenListEditing.cpp). Results: 1 done; 0 nothing done; 15 refused
  // at this position; 16 out of memory (the list stays consistent); 18 a node without a token.
  //
  // kind -1 classifies the character; keyFlags may be null.
  EngineResult addCharacter(char16_t character, uint8_t split, const uint32_t* keyFlags,
                            uint8_t languageId, int32_t kind);
  // The text split by the tokenizer: the first token and every line break are typed unit by
  // unit, the other tokens appended whole; the cursor ends at the end of the text.
  EngineResult addText(const char16_t* text, size_t length, uint8_t languageId, uint8_t joinFlag);
  EngineResult deleteBackward();
  EngineResult deleteBefore(uint64_t count);
  // Deletes up to count units after the cursor (no more than there are).
  EngineResult deleteAfter(uint64_t count);
  EngineResult deleteAround(uint64_t before, uint64_t after);
  // Joins right (the node after left) into left: 15 when they are not neighbours, differ in
  // kind, are punctuation, or are words in a no-space language.
  EngineResult mergeNodes(TokenNode* left, TokenNode* right);
  EngineResult splitAtCursor();

  void propagateWordState(TokenNode* previousCurrent, TokenNode** out);
  void propagateWordStateAt(TokenNode* previousCurrent) {
    propagateWordState(previousCurrent, nullptr);
  }
  EngineResult refreshMarksAround(TokenNode* node);
  // The marked word around node (which starts at input offset nodeStart): 1; 0 when no node was
  // taken on a side; 16; 18 for a node without a token or a null out.
  EngineResult markedWordExtent(TokenNode* node, uint64_t nodeStart, WordExtent* out);

  EngineResult addMark(TokenNode* node, WideString* text, uint32_t flags) {
    return marks_ != nullptr ? marks_->add(node, text, flags) : kResultMissingObject;
  }
  bool findMark(const TokenNode* node, Mark** mark) const {
    return marks_ != nullptr && marks_->lookup(node, mark);
  }
  bool findMarkForCurrent(Mark** mark) const { return findMark(current_, mark); }
  void setAllWordIds(uint32_t value);
  void replaceWordId(uint32_t oldId, uint32_t newId);
  // The owner's no-space test for node; false without an owner.
  bool isNoSpaceLanguage(const TokenNode* node) const;

  // A heap token with the text (kind 11 is stored as 9); null when memory runs out. A pending
  // mark is learned and dropped first.
  Token* newTokenWithText(uint8_t kind, const char16_t* text, size_t length);
  Token* newTokenWithCharacter(uint8_t kind, char16_t character);

  TokenNode* current() const { return current_; }
  uint64_t currentIndex() const { return currentIndex_; }
  uint64_t offsetInToken() const { return offsetInToken_; }
  uint64_t cursor() const { return cursor_; }
  uint64_t textLength() const { return textLength_; }
  Tokenizer* tokenizer() const { return tokenizer_; }
  void setTokenizer(Tokenizer* tokenizer) { tokenizer_ = tokenizer; }
  InputListOwner* owner() const { return owner_; }
  char16_t lastCharacter() const { return lastCharacter_; }
  char16_t lineBreakReplacement() const { return lineBreakReplacement_; }
  void setLineBreakReplacement(char16_t unit) { lineBreakReplacement_ = unit; }
  uint8_t crLfFold() const { return crLfFold_; }
  void setCrLfFold(uint8_t fold) { crLfFold_ = fold; }
  uint8_t wordAtStart() const { return wordAtStart_; }
  void setWordAtStart(uint8_t flag) { wordAtStart_ = flag; }
  uint32_t markRefreshSuppressed() const { return markRefreshSuppressed_; }
  MarkList* marks() const { return marks_; }

 private:
  // The cursor on node at offset in token, with its index and cursor offset.
  void setCursor(TokenNode* node, uint64_t index, uint64_t offsetInToken, uint64_t cursor);
  EngineResult moveWithoutStates(uint64_t target);
  void setCursorAtEnd();
  void markWordAtStart(uint8_t kind);
  uint32_t newNodeState(uint8_t kind, char16_t character) const;

  EngineResult prependCharacterToken(uint8_t kind, char16_t character);
  EngineResult startFirstToken(uint8_t kind, char16_t character);
  EngineResult insertAtStart(uint8_t kind, char16_t character);
  EngineResult appendAtCursor(char16_t character);
  EngineResult addLineBreak(char16_t character);
  EngineResult addAfterCursor(uint8_t kind, char16_t character);
  EngineResult splitAndInsert(uint8_t kind, char16_t character);
  EngineResult addSameKind(uint8_t kind, char16_t character, uint8_t split, bool* done);
  EngineResult addEmoji(uint8_t kind, char16_t character, bool* done);
  EngineResult addComposed(uint8_t kind, char16_t character);
  EngineResult addAtOffset(uint8_t kind, char16_t character);
  // Appends a whole token after the last node.
  EngineResult appendWholeToken(uint8_t kind, const char16_t* text, size_t length);

  enum class MarkWalk { kHandOn, kEndWalk, kEndAll };
  MarkWalk markWalkStep(const TokenNode* node, bool backward) const;
  // Lets the marks of node be refreshed before its text changes.
  void refreshMarks(TokenNode* node);
  void flushPendingMark();
  // Forgets node's marks and removes it.
  void dropNode(TokenNode* node);
  // Whether punctuation node joins its neighbours, as the owner's main context judges it.
  bool punctuationJoins(const TokenNode* node, uint8_t strictness) const;
  void resetOwnerContext() const;

  uint32_t markRefreshSuppressed_ = 0;
  TokenNode* current_ = nullptr;
  uint64_t currentIndex_ = 0;
  uint64_t offsetInToken_ = 0;
  uint64_t cursor_ = 0;
  uint64_t textLength_ = 0;
  Tokenizer* tokenizer_;
  char16_t lastCharacter_ = 0;
  char16_t lineBreakReplacement_ = 0x0A;
  uint8_t crLfFold_ = 0;
  uint8_t wordAtStart_ = 0;
  MarkList* marks_;
  InputListOwner* owner_;
};
