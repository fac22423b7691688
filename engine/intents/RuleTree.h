// Rule trees: every rule of the rules text is a path of rule ids (types and atypes) from the
// root, and the node at its end carries the outcomes of the rules with that path. A node's
// distance range says how many words may lie between the word of its parent and its own.
//
// Compiling grows a RuleBuildTree (child search linear until sorted); the compiled file holds the
// sorted build tree, and reading it gives a RuleTree of fixed arrays searched by binary search.
//
// File record, depth first from the root (key 0, no outcomes, range 0):
//   u32 key; u8 outcome count n; n x u32 outcome; u8 distance range; u32 child count;
//   then each child's record, children in ascending key order.
// A reader refuses more than kMaxRuleChildren children and a tree deeper than kMaxRuleDepth with
// 23, so the compile refuses rules of more than kMaxRuleDepth items.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "EngineResult.h"
#include "intents/QvrFile.h"

inline constexpr uint32_t kMaxRuleChildren = 65535;
inline constexpr uint32_t kMaxRuleDepth = 64;
inline constexpr uint32_t kMaxRuleOutcomes = 255;
inline constexpr uint32_t kMaxRuleDistance = 5;

struct RuleItem {
  uint32_t ruleId = 0;
  uint8_t minimumDistance = 0;
  uint8_t maximumDistance = 0;
};

// Intent (low 8 bits) in bits 24-31, category (low 24 bits) in bits 0-23.
inline uint32_t packRuleOutcome(uint32_t category, uint32_t intent) {
  return ((intent & 0xFF) << 24) | (category & 0xFFFFFF);
}
// An outcome counts only while bit 31 is clear.
inline uint32_t outcomeCategory(uint32_t outcome) {
  return (outcome & 0x80000000) != 0 ? 0 : outcome & 0xFFFFFF;
}
inline uint32_t outcomeIntent(uint32_t outcome) {
  return (outcome & 0x80000000) != 0 ? 0 : outcome >> 24;
}
inline uint8_t distanceRange(const RuleItem& item) {
  return static_cast<uint8_t>((item.minimumDistance << 4) | item.maximumDistance);
}

struct RuleBuildNode {
  uint32_t key = 0;
  std::vector<uint32_t> outcomes;
  std::vector<std::unique_ptr<RuleBuildNode>> children;
  uint8_t distanceRange = 0;

  void init(uint32_t nodeKey, uint32_t category, uint32_t intent, uint8_t range);
  void addChild(std::unique_ptr<RuleBuildNode> child);
  // Appends the packed outcome unless it is listed; true when appended.
  bool addOutcome(uint32_t category, uint32_t intent);
  EngineResult resizeChildren(size_t count);
  // Children by key, outcomes in outcome order (sortOutcomes).
  void sortLists();
  EngineResult writeRecord(QvrWriter& writer) const;
};

// Outcomes with a category and an intent first, by category descending; then category only, by
// category descending; then intent only, by intent ascending; then those that count as neither.
void sortOutcomes(std::vector<uint32_t>* outcomes);

class RuleBuildTree {
 public:
  RuleBuildNode* root();
  bool hasRoot() const { return root_ != nullptr; }
  // Null while there is no root.
  const RuleBuildNode* rootNode() const { return root_.get(); }
  RuleBuildNode* findChild(RuleBuildNode* node, uint32_t key) const;
  // The child with the prototype's key, else a copy of the prototype (without children) appended.
  RuleBuildNode* getOrAddChild(RuleBuildNode* node, const RuleBuildNode& prototype);
  // Sorts the whole tree (sortSubtree from the root); child search is binary from then on.
  void sort();
  // sortLists on the node and on every node below it.
  void sortSubtree(RuleBuildNode* node);
  bool sorted() const { return sorted_ != 0; }
  // The whole tree; an empty root record when there is no root, so that the reader always finds
  // one. 0 for a node with more children or outcomes than the file can hold.
  EngineResult write(QvrWriter& writer) const;
  void clear();

 private:
  RuleBuildNode* findChild(const RuleBuildNode* node, uint32_t key, bool sortedSearch) const;

  std::unique_ptr<RuleBuildNode> root_;
  uint8_t sorted_ = 0;
};

struct RuleNode {
  uint32_t key = 0;
  std::unique_ptr<uint32_t[]> outcomes;
  std::unique_ptr<std::unique_ptr<RuleNode>[]> children;
  uint16_t childCount = 0;
  uint8_t outcomeCount = 0;
  uint8_t distanceRange = 0;

  // 0 when i is out of range or the outcome counts as neither.
  uint32_t categoryAt(int32_t i) const;
  uint32_t intentAt(int32_t i) const;
  uint8_t minimumDistance() const { return distanceRange >> 4; }
  uint8_t maximumDistance() const { return distanceRange & 0x0F; }
  const RuleNode* child(uint16_t i) const { return children[i].get(); }

  const RuleNode* findChildLinear(uint32_t key) const;
  // At least one child.
  const RuleNode* findChildBinary(uint32_t key) const;
};

class RuleTree {
 public:
  RuleTree() = default;
  const RuleNode* root();
  const RuleNode* findChild(const RuleNode* node, uint32_t key) const;
  EngineResult read(QvrReader& reader, uint32_t formatVersion);
  bool sorted() const { return sorted_ != 0; }
  void clear();

 private:
  EngineResult readSubtree(QvrReader& reader, uint32_t formatVersion, RuleNode* node,
                           uint32_t depth);

  std::unique_ptr<RuleNode> root_;
  uint8_t sorted_ = 1;
};
