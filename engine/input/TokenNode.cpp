/*
 * Makes and destroys heap nodes and tokens; a PooledNode nulls token_ first, so the delete here
 * skips its embedded token.
 */
#include "input/TokenNode.h"

#include "EngineAllocation.h"

TokenNode::~TokenNode() {
  delete token_;
  token_ = nullptr;
}

int TokenNode::release() {
  delete this;
  return 1;
}

TokenNode* newTokenNode(Token* token) { return new (kEngineAlloc) TokenNode(token); }

KeyedToken* newKeyedToken() { return createEngineObject<KeyedToken>(); }
