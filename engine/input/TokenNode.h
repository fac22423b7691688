// TokenNode: links one token into a token list and owns it, with the word state and the flag that
// the typed input list and the engine session keep per node.
//
// The text context is rebuilt after every key, so it keeps a fixed pool of nodes with embedded
// tokens (PooledTokenNode, PooledKeyedTokenNode) whose texts already have room. A pooled node's
// release only clears its token while its heap flag is 0; a node allocated on its own (heap flag
// 1, or a plain TokenNode) is deleted by its release, and with it its token.
#pragma once

#include <cstdint>

#include "input/EngineObject.h"
#include "input/KeyedToken.h"
#include "input/Token.h"

// Word states of a node.
inline constexpr uint32_t kWordStateNone = 0;
inline constexpr uint32_t kWordStateLeft = 1;      // a no-space word the cursor has left
inline constexpr uint32_t kWordStateAtCursor = 2;  // a no-space word at the cursor
inline constexpr uint32_t kWordStateProcessed = 3;
inline constexpr uint32_t kWordStateClosed = 4;

class TokenNode : public EngineObject {
 public:
  // Owns token (which may be null).
  explicit TokenNode(Token* token) : token_(token) {}
  virtual ~TokenNode();
  TokenNode(const TokenNode&) = delete;
  TokenNode& operator=(const TokenNode&) = delete;

  // Deletes the node (and its token); 1. Pooled nodes override it.
  virtual int release();

  TokenNode* next() const { return next_; }
  TokenNode* previous() const { return previous_; }
  Token* token() const { return token_; }
  // The token's kind, kTokenCleared without a token.
  uint8_t kind() const { return token_ != nullptr ? token_->kind() : kTokenCleared; }
  // The token's length, 0 without a token.
  size_t length() const { return token_ != nullptr ? token_->textLength() : 0; }
  uint32_t state() const { return state_; }
  void setState(uint32_t state) { state_ = state; }
  uint32_t flag() const { return flag_; }
  void setFlag(uint32_t flag) { flag_ = flag; }
  bool hasTokenKind6() const { return kind() == kTokenSentenceEnd; }
  // For a node outside every list that stands in for one inside: it looks at the neighbours,
  // which do not point back at it.
  void linkAside(TokenNode* previous, TokenNode* next) {
    previous_ = previous;
    next_ = next;
  }

 protected:
  TokenNode() = default;

  TokenNode* next_ = nullptr;
  TokenNode* previous_ = nullptr;
  Token* token_ = nullptr;
  uint32_t state_ = kWordStateNone;
  uint32_t flag_ = 1;

 private:
  // The list sets the links.
  friend class TokenList;
};

// A node with its token inside; T is Token or KeyedToken.
template <typename T>
class PooledNode : public TokenNode {
 public:
  PooledNode() { token_ = &embedded_; }
  ~PooledNode() override { token_ = nullptr; }

  int release() override {
    if (heapFlag_ != 0) {
      delete this;
      return 1;
    }
    embedded_.clear();
    return 1;
  }

  uint8_t heapFlag() const { return heapFlag_; }
  void setHeapFlag(uint8_t flag) { heapFlag_ = flag; }
  T& embedded() { return embedded_; }

 private:
  uint8_t heapFlag_ = 1;
  T embedded_;
};

using PooledTokenNode = PooledNode<Token>;
using PooledKeyedTokenNode = PooledNode<KeyedToken>;

// A heap node owning token; null when memory runs out (the token then stays the caller's).
TokenNode* newTokenNode(Token* token);
// A heap KeyedToken through the construction-failure protocol; null when memory runs out.
KeyedToken* newKeyedToken();
