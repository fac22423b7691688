// MarkList: the marks that a typed input list keeps on some of its nodes. A mark ties a node to a
// text and flag bits; the list consults its marks before it edits a node (consume) and when it
// locates the word around a position (countSpacesAround).
//
// Flags: kMarkOwnsText (0x01) and kMarkOwnsTextAlt (0x08) give the mark its text to free; 0x01
// also makes consume keep the mark as the current one instead of dropping it; kMarkGrouped
// (0x02) ties marks into a group; kMarkSkipOnce (0x04) lets the next consume pass the mark by.
// A group is a run of marks with 0x02 and without 0x01, which a mark with both may lead.
//
// Marks do not own their nodes. The input list forgets a node's marks before it deletes the node,
// so no mark outlives its node.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "EngineResult.h"
#include "WideString.h"
#include "input/EngineObject.h"

class TokenNode;

inline constexpr uint32_t kMarkOwnsText = 0x01;
inline constexpr uint32_t kMarkGrouped = 0x02;
inline constexpr uint32_t kMarkSkipOnce = 0x04;
inline constexpr uint32_t kMarkOwnsTextAlt = 0x08;

struct Mark {
  const TokenNode* node;  // null once the node is gone (the current mark only)
  WideString* text;       // owned when flags has 0x01 or 0x08
  uint32_t flags;
};

class MarkList : public EngineObject {
 public:
  MarkList() = default;
  ~MarkList() { clear(); }
  MarkList(const MarkList&) = delete;
  MarkList& operator=(const MarkList&) = delete;

  // A new mark at the end: 1; 18 for a null node or text; 16 when the mark cannot be had (the
  // text then stays the caller's). From success on the mark owns the text when flags has 0x01 or
  // 0x08.
  EngineResult add(const TokenNode* node, WideString* text, uint32_t flags);
  // The index of the first mark of node.
  bool find(const TokenNode* node, size_t* position) const;
  // The first mark of node; false for a null node or none.
  bool lookup(const TokenNode* node, Mark** mark) const;
  // Called before node is edited; true when a grouped mark was taken out. See MarkList.cpp.
  bool consume(const TokenNode* node);
  Mark* current() const { return current_; }
  void freeCurrent();
  // Frees every mark and the current mark: 1.
  EngineResult clear();
  // Frees node's marks; a current mark of node keeps its text but loses its node.
  void forgetNode(const TokenNode* node);
  // Adds to before and after the blank tokens among the marks grouped with node's mark.
  void countSpacesAround(const TokenNode* node, uint32_t* before, uint32_t* after) const;

  size_t size() const { return marks_.size(); }
  const Mark* at(size_t index) const { return index < marks_.size() ? marks_[index] : nullptr; }

  // State bytes that the input list sets and reads.
  uint8_t groupRemoved = 0;    // consume removed a grouped mark without 0x01
  uint8_t currentGrouped = 0;  // consume made a grouped mark current
  uint8_t keepCurrent = 0;     // one-shot: the next consume leaves a 0x01 mark in place
  uint8_t quietOnce = 0;       // one-shot: the next consume does not set groupStarted
  uint8_t groupStarted = 0;    // set with currentGrouped unless quietOnce was 1

 private:
  static void freeMark(Mark* mark);
  void eraseAt(size_t index);

  std::vector<Mark*> marks_;
  Mark* current_ = nullptr;
};
