/*
 * Grows rule trees in memory, puts them in order, writes them out as records and loads those
 * records back. A build tree is filled through getOrAddChild, then sorted and written parent
 * before children; RuleTree::read takes the same records recursively into fixed arrays. Each tree
 * has one sorted_ flag for all its nodes, which chooses between a linear scan and a binary search
 * of the children. Code that adds or reorders children has to keep that flag true to the real
 * order, or lookups miss nodes that exist.
 */
#include "intents/RuleTree.h"

#include <algorithm>

namespace {

// 0 both parts, 1 category only, 2 intent only, 3 neither.
int outcomeClass(uint32_t outcome) {
  // Both parts read as 0 once bit 31 is set, so category 5 packed with intent 0x80 (0x80000005)
  // lands in class 3 although its bits are not zero.
  const bool category = outcomeCategory(outcome) != 0;
  const bool intent = outcomeIntent(outcome) != 0;
  if (category && intent) return 0;
  if (category) return 1;
  if (intent) return 2;
  return 3;
}

// The one version readSubtree accepts. The records do not hold it, so the caller of read passes it
// in.
constexpr uint32_t kFormatVersion = 6;

}  // namespace

void sortOutcomes(std::vector<uint32_t>* outcomes) {
  // Class decides first, then the part that class has. Category 3 alone, intent 2 alone, 1 with
  // intent 1 and 7 with intent 1 come out as 7+1, 1+1, 3, intent 2. Class 3 entries all compare
  // equal and keep their order.
  std::stable_sort(outcomes->begin(), outcomes->end(), [](uint32_t a, uint32_t b) {
    const int classA = outcomeClass(a);
    const int classB = outcomeClass(b);
    if (classA != classB) return classA < classB;
    if (classA == 2) return outcomeIntent(a) < outcomeIntent(b);
    return outcomeCategory(a) > outcomeCategory(b);
  });
}

void RuleBuildNode::init(uint32_t nodeKey, uint32_t category, uint32_t intent, uint8_t range) {
  outcomes.clear();
  children.clear();
  key = nodeKey;
  distanceRange = range;
  // Two zeros mean a node that is only a step on a longer path: it gets no outcome at all, not a
  // packed 0.
  if (category != 0 || intent != 0) addOutcome(category, intent);
}

void RuleBuildNode::addChild(std::unique_ptr<RuleBuildNode> child) {
  // Null is dropped because sorting and writing dereference every child.
  if (child != nullptr) children.push_back(std::move(child));
}

bool RuleBuildNode::addOutcome(uint32_t category, uint32_t intent) {
  const uint32_t outcome = packRuleOutcome(category, intent & 0xFF);
  // Duplicates are found on the packed value, so categories that differ only above bit 23 count as
  // the same outcome.
  if (std::find(outcomes.begin(), outcomes.end(), outcome) != outcomes.end()) return false;
  outcomes.push_back(outcome);
  return true;
}

EngineResult RuleBuildNode::resizeChildren(size_t count) {
  // Growing adds null entries, which must be filled before the node is sorted or written;
  // shrinking destroys the subtrees cut off.
  children.resize(count);
  return kResultSuccess;
}

void RuleBuildNode::sortLists() {
  std::stable_sort(children.begin(), children.end(),
                   [](const auto& a, const auto& b) { return a->key < b->key; });
  sortOutcomes(&outcomes);
}

EngineResult RuleBuildNode::writeRecord(QvrWriter& writer) const {
  // The count is stored in one byte, where 256 would read back as 0, so the node is refused before
  // any of its fields is put.
  if (outcomes.size() > kMaxRuleOutcomes) return writer.fail(kResultFalse);
  writer.put32(key);
  writer.put8(static_cast<uint8_t>(outcomes.size()));
  for (const uint32_t outcome : outcomes) writer.put32(outcome);
  // The answer to this last put stands for the whole record; the results of the earlier puts are
  // not looked at.
  return writer.put8(distanceRange);
}

RuleBuildNode* RuleBuildTree::root() {
  // Created on first use, so callers never get null, and hasRoot() is true from then on.
  if (root_ == nullptr) root_ = std::make_unique<RuleBuildNode>();
  return root_.get();
}

RuleBuildNode* RuleBuildTree::findChild(RuleBuildNode* node, uint32_t key) const {
  return findChild(node, key, sorted_ != 0);
}

RuleBuildNode* RuleBuildTree::findChild(const RuleBuildNode* node, uint32_t key,
                                        bool sortedSearch) const {
  if (node == nullptr || node->children.empty()) return nullptr;
  if (sortedSearch) {
    // Finds the first child whose key is not below the wanted one. With keys 2, 5, 9, a search for
    // 6 stops at 9, and the key test then turns that into null.
    const auto found =
        std::lower_bound(node->children.begin(), node->children.end(), key,
                         [](const auto& child, uint32_t wanted) { return child->key < wanted; });
    return found != node->children.end() && (*found)->key == key ? found->get() : nullptr;
  }
  for (const auto& child : node->children) {
    if (child != nullptr && child->key == key) return child.get();
  }
  return nullptr;
}

RuleBuildNode* RuleBuildTree::getOrAddChild(RuleBuildNode* node, const RuleBuildNode& prototype) {
  if (node == nullptr) return nullptr;
  RuleBuildNode* found = findChild(node, prototype.key);
  // An existing child comes back unchanged: the prototype's outcomes and range are not merged into
  // it, so a caller with a further outcome adds it to the returned node.
  if (found != nullptr) return found;
  auto child = std::make_unique<RuleBuildNode>();
  child->key = prototype.key;
  child->outcomes = prototype.outcomes;
  child->distanceRange = prototype.distanceRange;
  node->children.push_back(std::move(child));
  // A child appended at the end may break the order a sorted search relies on.
  sorted_ = 0;
  // The node is held by its own unique_ptr, so this pointer stays valid when the children vector
  // grows later.
  return node->children.back().get();
}

void RuleBuildTree::sort() {
  sortSubtree(root());
  sorted_ = 1;
}

// Called on its own, this leaves sorted_ as it is; only sort(), which covers the whole tree, may
// switch the search to binary.
void RuleBuildTree::sortSubtree(RuleBuildNode* node) {
  if (node == nullptr) return;
  // Depth first with an explicit stack, so that a deep rule cannot exhaust the call stack.
  std::vector<RuleBuildNode*> pending{node};
  while (!pending.empty()) {
    RuleBuildNode* current = pending.back();
    pending.pop_back();
    current->sortLists();
    for (const auto& child : current->children) pending.push_back(child.get());
  }
}

EngineResult RuleBuildTree::write(QvrWriter& writer) const {
  const RuleBuildNode empty;
  // Depth first with an explicit stack: each entry is a node whose record is still to be written.
  std::vector<const RuleBuildNode*> pending{root_ != nullptr ? root_.get() : &empty};
  while (!pending.empty()) {
    const RuleBuildNode* node = pending.back();
    pending.pop_back();
    // Checked before the record is started; the reader keeps its child count in 16 bits, so 65535
    // is the most it can take.
    if (node->children.size() > kMaxRuleChildren) return kResultFalse;
    EngineResult result = node->writeRecord(writer);
    if (result == kResultSuccess)
      result = writer.put32(static_cast<uint32_t>(node->children.size()));
    if (result != kResultSuccess) return result;
    // Pushed last to first, so the first child is popped next. For children 2 and 5, node 2 and
    // its whole subtree are written before 5, which is the order readSubtree expects.
    for (auto child = node->children.rbegin(); child != node->children.rend(); ++child) {
      pending.push_back(child->get());
    }
  }
  return kResultSuccess;
}

void RuleBuildTree::clear() {
  root_.reset();
  sorted_ = 0;
}

uint32_t RuleNode::categoryAt(int32_t i) const {
  return i < 0 || i >= outcomeCount ? 0 : outcomeCategory(outcomes[i]);
}

uint32_t RuleNode::intentAt(int32_t i) const {
  return i < 0 || i >= outcomeCount ? 0 : outcomeIntent(outcomes[i]);
}

const RuleNode* RuleNode::findChildLinear(uint32_t wanted) const {
  for (uint16_t i = 0; i < childCount; ++i) {
    if (children[i]->key == wanted) return children[i].get();
  }
  return nullptr;
}

const RuleNode* RuleNode::findChildBinary(uint32_t wanted) const {
  uint32_t low = 0;
  // Needs at least one child, as 0 - 1 would wrap to 4294967295; RuleTree::findChild tests for
  // that first.
  uint32_t high = childCount - 1U;
  while (low <= high) {
    const uint32_t middle = (low + high) / 2;
    const uint32_t middleKey = children[middle]->key;
    if (middleKey == wanted) return children[middle].get();
    if (wanted < middleKey) {
      // The bounds are unsigned: without this exit, a key below the first child's would set high
      // to 4294967295 and the loop would run on past the array.
      if (middle == 0) return nullptr;
      high = middle - 1;
    } else {
      low = middle + 1;
    }
  }
  return nullptr;
}

const RuleNode* RuleTree::root() {
  if (root_ == nullptr) root_ = std::make_unique<RuleNode>();
  return root_.get();
}

const RuleNode* RuleTree::findChild(const RuleNode* node, uint32_t key) const {
  if (node == nullptr || node->childCount == 0) return nullptr;
  return sorted_ != 0 ? node->findChildBinary(key) : node->findChildLinear(key);
}

EngineResult RuleTree::read(QvrReader& reader, uint32_t formatVersion) {
  clear();
  root_ = std::make_unique<RuleNode>();
  const EngineResult result = readSubtree(reader, formatVersion, root_.get(), 1);
  if (result != kResultSuccess) {
    // A tree read halfway is dropped, so after a failure root() gives a fresh empty node.
    clear();
    return result;
  }
  sorted_ = 1;
  return kResultSuccess;
}

EngineResult RuleTree::readSubtree(QvrReader& reader, uint32_t formatVersion, RuleNode* node,
                                   uint32_t depth) {
  // The root is depth 1, so a path of 64 items ends at depth 65, the last one accepted. This also
  // bounds the recursion, whatever the file holds.
  if (formatVersion != kFormatVersion || depth > kMaxRuleDepth + 1) return kResultBadFileHeader;
  reader.get32(&node->key);
  reader.get8(&node->outcomeCount);
  // Asked before allocating, so that a count the remaining bytes cannot hold reserves nothing.
  if (reader.expect(node->outcomeCount, 4) != kResultSuccess) return reader.status();
  node->outcomes = std::make_unique<uint32_t[]>(node->outcomeCount);
  for (uint8_t i = 0; i < node->outcomeCount; ++i) reader.get32(&node->outcomes[i]);
  uint32_t children = 0;
  reader.get8(&node->distanceRange);
  if (reader.get32(&children) != kResultSuccess) return reader.status();
  // Keeps the count within the 16 bits of childCount.
  if (children > kMaxRuleChildren) return kResultBadFileHeader;
  // Every child record takes at least 10 bytes.
  if (reader.expect(children, 10) != kResultSuccess || children == 0) return reader.status();
  node->children = std::make_unique<std::unique_ptr<RuleNode>[]>(children);
  for (uint32_t i = 0; i < children; ++i) {
    node->children[i] = std::make_unique<RuleNode>();
    // Raised together with each allocation, so childCount never covers a null entry, even when the
    // read stops midway.
    node->childCount = static_cast<uint16_t>(i + 1);
    const EngineResult result =
        readSubtree(reader, formatVersion, node->children[i].get(), depth + 1);
    if (result != kResultSuccess) return result;
  }
  // The loaded tree is searched by halves: children a file holds out of key order (written from
  // a tree that was never sorted, or damaged) are put in order, or a search would miss them.
  std::stable_sort(node->children.get(), node->children.get() + children,
                   [](const auto& a, const auto& b) { return a->key < b->key; });
  return kResultSuccess;
}

void RuleTree::clear() {
  root_.reset();
  sorted_ = 0;
}
