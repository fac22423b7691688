// NgramWeightTree: the weights of the words, pairs and triples of one committed text, gathered
// before they are counted, so that each distinct word, pair and triple reaches the context caches
// once per text with its summed weight.
//
// One node per first word in an unbalanced binary search tree on the WordId (smaller to the left,
// equal or greater to the right); each node holds the word's own weight, the weights of the words
// that followed it (ascending by WordId) and of the (second, third) pairs that followed it (in
// order of first appearance). A pair or triple added for a word without a node creates the node
// with weight 0.
//
// The commit walks the nodes in pre-order: a word always commits with at least 1 (its weight
// truncated otherwise), pairs and triples only with a weight of at least 1, truncated. It stops at
// the first answer other than 1 and 109 and returns it; counts committed before stay. Walking and
// freeing use no recursion, so a long text cannot exhaust the stack.
//
// Results: 1; 0 a commit without a target; 16 out of memory (the tree as it was).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "EngineResult.h"
#include "WordId.h"
#include "engine/context/NgramCommitTarget.h"
#include "input/EngineObject.h"

struct NgramWeightNode;

class NgramWeightTree : public EngineObject {
 public:
  NgramWeightTree() = default;
  ~NgramWeightTree();
  NgramWeightTree(const NgramWeightTree&) = delete;
  NgramWeightTree& operator=(const NgramWeightTree&) = delete;

  EngineResult addWord(WordId word, double weight);
  EngineResult addPair(WordId first, WordId next, double weight);
  EngineResult addTriple(WordId first, WordId second, WordId third, double weight);
  EngineResult commit(NgramCommitTarget* manager, uint32_t context);
  void clear();

 private:
  // The node of the word, or where a new one hangs (*link null).
  NgramWeightNode** find(WordId word);

  NgramWeightNode* root_ = nullptr;
  NgramCommitTarget* manager_ = nullptr;  // not owned
};
