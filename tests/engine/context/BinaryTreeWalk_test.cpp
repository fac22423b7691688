/*
 * Checks the in-order walk and the freeing of binary trees linked by left and right pointers. One
 * test leans a million-node chain each way and checks visiting order, node count and the emptied
 * root; the other checks that a visitor's answer other than success ends the walk and becomes its
 * result.
 */
#include "engine/context/BinaryTreeWalk.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Node {
  int value;
  Node* left = nullptr;
  Node* right = nullptr;
};

// A tree as a sorted insertion leaves it: every node the right child of the one before, far
// deeper than any stack would allow a recursive walk to go.
Node* chain(int count, bool toTheLeft) {
  Node* root = nullptr;
  for (int i = 0; i < count; ++i) {
    // The chain grows from its leaf up, so the numbering depends on the lean to keep the in-order
    // values ascending. With count 3, the left chain is made as 0, 1, 2 and the right one as 2, 1,
    // 0; both walk as 0, 1, 2.
    Node* node = new Node{toTheLeft ? i : count - 1 - i};
    (toTheLeft ? node->left : node->right) = root;
    root = node;
  }
  return root;
}

TEST(BinaryTreeWalkTest, DegenerateTreesAreWalkedInOrderAndFreedWithoutRecursion) {
  constexpr int kDepth = 1000000;
  for (const bool toTheLeft : {false, true}) {
    Node* root = chain(kDepth, toTheLeft);
    int expected = 0;
    bool ordered = true;
    EXPECT_EQ(walkBinaryTreeInOrder(root,
                                    [&](Node* node) {
                                      ordered = ordered && node->value == expected++;
                                      return kResultSuccess;
                                    }),
              kResultSuccess);
    EXPECT_TRUE(ordered);
    EXPECT_EQ(expected, kDepth);
    int freed = 0;
    freeBinaryTree(root, [&](Node* node) {
      ++freed;
      delete node;
    });
    EXPECT_EQ(root, nullptr);
    EXPECT_EQ(freed, kDepth);
  }
}

TEST(BinaryTreeWalkTest, TheWalkStopsAtTheFirstOtherAnswer) {
  Node nodes[] = {{2}, {1}, {3}};
  nodes[0].left = &nodes[1];
  nodes[0].right = &nodes[2];
  std::vector<int> seen;
  EXPECT_EQ(walkBinaryTreeInOrder(&nodes[0],
                                  [&](Node* node) {
                                    seen.push_back(node->value);
                                    return node->value == 2 ? kResultBadData : kResultSuccess;
                                  }),
            kResultBadData);
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

}  // namespace
