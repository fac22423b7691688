// TokenList: a doubly linked list of TokenNodes, the base of the typed input list and the text
// context. Invariants: first and last are both null or both set; first's previous and last's
// next are null; count is the number of nodes; every node owns its token. Removing a node calls
// its release, which deletes a heap node and only clears a pooled one.
//
// The three trace services (dump, writeText, collectText) are shared by every list: dump writes
// one line per token through the trace printer, "{L<length> T<kind> D<WordId> |<text>|}", the
// text escaped and cut to 299 units, or "{NULL}" for an empty list.
#pragma once

#include <cstddef>
#include <cstdint>

#include "EngineResult.h"
#include "WideString.h"
#include "input/EngineObject.h"
#include "input/TokenNode.h"

// Room of the escaped text of one dump line, terminator included.
inline constexpr size_t kDumpTextUnits = 300;

class TokenList : public EngineObject {
 public:
  TokenList() = default;
  virtual ~TokenList() { clear(); }
  TokenList(const TokenList&) = delete;
  TokenList& operator=(const TokenList&) = delete;

  // 19 without a trace printer, 18 for a node without a token, else the first trace failure or 1.
  virtual EngineResult dump() const;
  // Each token's text to the trace output, U+2028 as CR LF in tokens of the given kind when
  // expand is set: 19 without a trace printer, 16 without memory, 18 for a node without a token.
  virtual EngineResult writeText(bool expand, uint8_t kind) const;
  // The texts of the nodes before stop (all with null) into out, under writeText's rule: 1, 16
  // without memory, 18 for a node without a token (out then unchanged) or a null out.
  virtual EngineResult collectText(WideString* out, bool expand, uint8_t kind,
                                   const TokenNode* stop) const;

  uint64_t count() const { return count_; }
  TokenNode* firstNode() const { return first_; }
  TokenNode* lastNode() const { return last_; }
  bool isEmpty() const { return first_ == nullptr; }

  // Linking: false for a null node. A null position appends (insertNodeBefore) or prepends
  // (insertNodeAfter). node must not be in a list.
  bool appendNode(TokenNode* node);
  bool prependNode(TokenNode* node);
  bool insertNodeBefore(TokenNode* position, TokenNode* node);
  bool insertNodeAfter(TokenNode* position, TokenNode* node);
  // Wrap token in a new node and link it; false (null) when the node cannot be had, and the token
  // then stays the caller's.
  bool appendToken(Token* token);
  bool prependToken(Token* token);
  TokenNode* insertTokenBefore(TokenNode* position, Token* token);
  TokenNode* insertTokenAfter(TokenNode* position, Token* token);

  // Unlinks node (which must be in this list) and releases it; false for null or an empty list.
  bool removeNode(TokenNode* node);
  bool removeFirst() { return removeNode(first_); }
  bool removeLast() { return removeNode(last_); }
  // Releases every node from first to last.
  void clear();

  // Walks from the nearer end; null when index >= count.
  TokenNode* nodeAt(uint64_t index) const;

 private:
  TokenNode* first_ = nullptr;
  TokenNode* last_ = nullptr;
  uint64_t count_ = 0;
};
