/*
 * Gathers weights in a binary tree keyed by the first word, then hands them to a commit target as
 * whole counts. The three add methods share one lookup, which yields the link where a word's node
 * hangs or would hang, so inserting is a write through that link. Repeated keys sum their
 * fractional weights, and truncation waits until commit. Committing reads the nodes without
 * emptying them, so a second commit with no clear() in between sends the same counts again.
 */
#include "engine/context/NgramWeightTree.h"

#include <new>

struct NgramWeightNode {
  struct Triple {
    WordId second;
    WordId third;
    double weight;
  };

  WordId word = 0;
  std::map<WordId, double> followers;
  std::vector<Triple> triples;
  double weight = 0;
  NgramWeightNode* left = nullptr;
  NgramWeightNode* right = nullptr;
};

namespace {

constexpr uint16_t kPairKind = 2;
constexpr uint16_t kTripleKind = 3;

bool continues(EngineResult result) { return result == kResultSuccess || result == kResultRefused; }

}  // namespace

NgramWeightTree::~NgramWeightTree() { clear(); }

// With 5 at the root and 3 to its left, find(4) gives the address of 3's right link, which holds
// null; storing a node there keeps the order.
NgramWeightNode** NgramWeightTree::find(WordId word) {
  NgramWeightNode** link = &root_;
  while (*link != nullptr && (*link)->word != word) {
    link = word < (*link)->word ? &(*link)->left : &(*link)->right;
  }
  return link;
}

EngineResult NgramWeightTree::addWord(WordId word, double weight) {
  NgramWeightNode** link = find(word);
  if (*link == nullptr) {
    *link = new (std::nothrow) NgramWeightNode;
    if (*link == nullptr) return kResultOutOfMemory;
    (*link)->word = word;
  }
  (*link)->weight += weight;
  return kResultSuccess;
}

EngineResult NgramWeightTree::addPair(WordId first, WordId next, double weight) {
  NgramWeightNode** link = find(first);
  NgramWeightNode* node = *link;
  NgramWeightNode* created = nullptr;
  if (node == nullptr) {
    node = created = new (std::nothrow) NgramWeightNode;
    if (node == nullptr) return kResultOutOfMemory;
    node->word = first;
  }
  // The map can throw while making a new entry. A node created by this call is linked only
  // afterwards, so deleting it here leaves no link pointing at freed memory and the tree
  // unchanged.
  try {
    node->followers[next] += weight;
  } catch (const std::bad_alloc&) {
    delete created;
    return kResultOutOfMemory;
  }
  if (created != nullptr) *link = created;
  return kResultSuccess;
}

EngineResult NgramWeightTree::addTriple(WordId first, WordId second, WordId third, double weight) {
  NgramWeightNode** link = find(first);
  NgramWeightNode* node = *link;
  if (node != nullptr) {
    // A linear scan keeps the triples in order of first appearance; a repeated triple only adds to
    // its weight and allocates nothing.
    for (NgramWeightNode::Triple& triple : node->triples) {
      if (triple.second == second && triple.third == third) {
        triple.weight += weight;
        return kResultSuccess;
      }
    }
  }
  NgramWeightNode* created = nullptr;
  if (node == nullptr) {
    node = created = new (std::nothrow) NgramWeightNode;
    if (node == nullptr) return kResultOutOfMemory;
    node->word = first;
  }
  try {
    node->triples.push_back({second, third, weight});
  } catch (const std::bad_alloc&) {
    delete created;
    return kResultOutOfMemory;
  }
  if (created != nullptr) *link = created;
  return kResultSuccess;
}

EngineResult NgramWeightTree::commit(NgramCommitTarget* manager, uint32_t context) {
  if (manager == nullptr) return kResultFalse;
  manager_ = manager;
  std::vector<NgramWeightNode*> pending;
  try {
    if (root_ != nullptr) pending.push_back(root_);
    while (!pending.empty()) {
      const NgramWeightNode* node = pending.back();
      pending.pop_back();
      // A node made only by addPair or addTriple has weight 0 and is still learned with 1, ahead
      // of its pairs and triples; 2.7 is learned as 2.
      const uint32_t amount = node->weight < 1 ? 1 : static_cast<uint32_t>(node->weight);
      EngineResult result = manager->learnWord(node->word, amount, 0);
      if (!continues(result)) return result;
      for (const auto& [next, weight] : node->followers) {
        // The test sees the sum: two adds of 0.6 make 1.2 and commit as 1, while a single 0.6 is
        // left out.
        if (weight < 1) continue;
        result = manager->updatePairCount(node->word, next, context, kPairKind,
                                          static_cast<uint32_t>(weight), 0);
        if (!continues(result)) return result;
      }
      for (const NgramWeightNode::Triple& triple : node->triples) {
        if (triple.weight < 1) continue;
        result = manager->updateTripleCount(node->word, triple.second, triple.third, context,
                                            kTripleKind, static_cast<uint32_t>(triple.weight), 0);
        if (!continues(result)) return result;
      }
      // Pre-order: the left subtree is taken before the right one.
      if (node->right != nullptr) pending.push_back(node->right);
      if (node->left != nullptr) pending.push_back(node->left);
    }
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  return kResultSuccess;
}

void NgramWeightTree::clear() {
  // Frees without a stack: each node's left subtree is rotated onto its right until none is left.
  NgramWeightNode* node = root_;
  while (node != nullptr) {
    // For 5 with left child 3, whose right child is 4: 4 becomes 5's left, 5 becomes 3's right,
    // and the loop goes on at 3. Having no left child, 3 is deleted and 5 follows, so no node is
    // lost or freed twice.
    if (node->left != nullptr) {
      NgramWeightNode* left = node->left;
      node->left = left->right;
      left->right = node;
      node = left;
    } else {
      NgramWeightNode* next = node->right;
      delete node;
      node = next;
    }
  }
  root_ = nullptr;
}
