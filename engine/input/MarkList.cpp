#include "input/MarkList.h"

#include "EngineAllocation.h"
#include "engine/base/RecordList.h"
#include "input/TokenNode.h"

namespace {

bool isGroupMember(const Mark& mark) {
  return (mark.flags & kMarkGrouped) != 0 && (mark.flags & kMarkOwnsText) == 0;
}

bool isGroupLeader(const Mark& mark) {
  return (mark.flags & kMarkGrouped) != 0 && (mark.flags & kMarkOwnsText) != 0;
}

bool isBlank(const Mark& mark) { return mark.node != nullptr && mark.node->kind() == kTokenSpace; }

}  // namespace

void MarkList::freeMark(Mark* mark) {
  if (mark == nullptr) return;
  if ((mark->flags & (kMarkOwnsText | kMarkOwnsTextAlt)) != 0) delete mark->text;
  delete mark;
}

void MarkList::eraseAt(size_t index) {
  marks_.erase(marks_.begin() + static_cast<std::ptrdiff_t>(index));
}

EngineResult MarkList::add(const TokenNode* node, WideString* text, uint32_t flags) {
  if (node == nullptr || text == nullptr) return kResultMissingObject;
  Mark* mark = new (kEngineAlloc) Mark{node, text, flags};
  if (mark == nullptr) return kResultOutOfMemory;
  if (!appendRecord(&marks_, mark)) {
    delete mark;
    return kResultOutOfMemory;
  }
  return kResultSuccess;
}

bool MarkList::find(const TokenNode* node, size_t* position) const {
  if (node == nullptr) return false;
  for (size_t i = 0; i < marks_.size(); ++i) {
    if (marks_[i]->node != node) continue;
    if (position != nullptr) *position = i;
    return true;
  }
  return false;
}

bool MarkList::lookup(const TokenNode* node, Mark** mark) const {
  size_t index = 0;
  if (!find(node, &index)) return false;
  if (mark != nullptr) *mark = marks_[index];
  return true;
}

// A mark with 0x04 loses that bit and stays. A mark with 0x01 becomes the current mark (unless
// keepCurrent asks to leave it), the previous current mark is freed. Any other mark is freed.
// The answer is true when the mark taken out was grouped.
bool MarkList::consume(const TokenNode* node) {
  groupRemoved = 0;
  currentGrouped = 0;
  groupStarted = 0;
  bool result = false;
  size_t index = 0;
  if (find(node, &index)) {
    Mark* mark = marks_[index];
    if ((mark->flags & kMarkSkipOnce) != 0) {
      mark->flags &= ~kMarkSkipOnce;
    } else if ((mark->flags & kMarkOwnsText) != 0) {
      if (keepCurrent == 0) {
        freeCurrent();
        eraseAt(index);
        current_ = mark;
        if ((mark->flags & kMarkGrouped) != 0) {
          currentGrouped = 1;
          if (quietOnce != 1) groupStarted = 1;
          result = true;
        }
      }
    } else {
      eraseAt(index);
      if ((mark->flags & kMarkGrouped) != 0) {
        groupRemoved = 1;
        result = true;
      }
      freeMark(mark);
    }
  }
  keepCurrent = 0;
  quietOnce = 0;
  return result;
}

void MarkList::freeCurrent() {
  freeMark(current_);
  current_ = nullptr;
}

EngineResult MarkList::clear() {
  for (Mark* mark : marks_) freeMark(mark);
  marks_.clear();
  freeCurrent();
  return kResultSuccess;
}

void MarkList::forgetNode(const TokenNode* node) {
  if (node == nullptr) return;
  if (current_ != nullptr && current_->node == node) current_->node = nullptr;
  for (size_t i = marks_.size(); i > 0; --i) {
    if (marks_[i - 1]->node != node) continue;
    Mark* mark = marks_[i - 1];
    eraseAt(i - 1);
    freeMark(mark);
  }
}

// The node's mark is searched from the start, and each one found adds the blanks of its group:
// a leader counts the members after it; a member counts itself on both sides, the members after
// it and, going back to the first mark, the marks before it. A leader met going back, or a
// non-member after a leader, ends the whole count.
void MarkList::countSpacesAround(const TokenNode* node, uint32_t* before, uint32_t* after) const {
  if (before == nullptr || after == nullptr) return;
  while (node != nullptr && node->kind() == kTokenPunctuation) node = node->previous();
  if (node == nullptr) return;
  size_t i = 0;
  while (i < marks_.size()) {
    if (marks_[i]->node != node) {
      ++i;
      continue;
    }
    const Mark& found = *marks_[i];
    if (isGroupLeader(found)) {
      for (size_t k = i + 1; k < marks_.size(); ++k) {
        if (!isGroupMember(*marks_[k])) return;
        if (isBlank(*marks_[k])) ++*after;
      }
      return;
    }
    if (!isGroupMember(found)) return;
    if (isBlank(found)) {
      ++*before;
      ++*after;
    }
    size_t k = i + 1;
    for (; k < marks_.size() && isGroupMember(*marks_[k]); ++k) {
      if (isBlank(*marks_[k])) ++*after;
    }
    for (size_t b = i; b > 0; --b) {
      if (isGroupLeader(*marks_[b - 1])) return;
      if (isBlank(*marks_[b - 1])) ++*before;
    }
    i = k;
  }
}
