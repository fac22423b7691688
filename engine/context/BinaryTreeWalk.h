// Walking and freeing the context library's unbalanced binary trees (nodes with `left` and `right`
// pointers) without recursion: an unbalanced tree built from sorted input is a list, and a
// recursive walk of a long one would exhaust the stack.
#pragma once

#include <new>
#include <vector>

#include "EngineResult.h"

// Frees every node of the tree with freeNode and leaves root null. Each node's left subtree is
// rotated onto its right until none is left, so no stack is needed at all.
template <typename Node, typename FreeNode>
void freeBinaryTree(Node*& root, FreeNode freeNode) {
  Node* node = root;
  while (node != nullptr) {
    if (node->left != nullptr) {
      Node* left = node->left;
      node->left = left->right;
      left->right = node;
      node = left;
    } else {
      Node* next = node->right;
      freeNode(node);
      node = next;
    }
  }
  root = nullptr;
}

// Visits the nodes in order (left subtree, node, right subtree). visit answers 1 to go on; any
// other answer ends the walk and is returned. 16 when the walk's own stack cannot grow.
template <typename Node, typename Visit>
EngineResult walkBinaryTreeInOrder(Node* root, Visit visit) {
  std::vector<Node*> pending;
  try {
    Node* node = root;
    while (node != nullptr || !pending.empty()) {
      while (node != nullptr) {
        pending.push_back(node);
        node = node->left;
      }
      node = pending.back();
      pending.pop_back();
      const EngineResult result = visit(node);
      if (result != kResultSuccess) return result;
      node = node->right;
    }
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  return kResultSuccess;
}
