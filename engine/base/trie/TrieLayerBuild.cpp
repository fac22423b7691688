// Build of a chain of trie layers.
//
// The first layer is built over the batch's keys. Each node's keys are split by their next
// byte into child groups; a group whose keys share more than one byte becomes a linked node,
// and the shared run becomes a key of the next layer (read backwards there) or, in the last
// layer, a suffix of the tail store. Children come out by descending total weight (or by byte),
// so the heaviest subtree is searched first and holds the cached transitions. Keys are never
// copied: build keys point into the batch's storage and next keys into the same bytes.
//
// Every working vector reports a failed allocation, and every step passes it up; the build then
// stops and the caller keeps its old trie.
#include <algorithm>
#include <new>
#include <type_traits>

#include "trie/TrieKeySort.h"
#include "trie/TrieLayer.h"

namespace {

// Keeps the group order stable while putting heavier groups first; a node has at most 256
// groups, so insertion sort does.
void sortGroupsByWeight(TrieVector<TrieChildGroup>& groups) {
  TrieChildGroup* first = groups.mutableData();
  for (uint64_t i = 1; i < groups.size(); ++i) {
    const TrieChildGroup moving = first[i];
    uint64_t j = i;
    for (; j > 0 && moving.weight > first[j - 1].weight; --j) first[j] = first[j - 1];
    first[j] = moving;
  }
}

// Splits the sorted keys of one span into groups by their byte at keyPos.
template <typename Key>
bool splitIntoGroups(const TrieVector<Key>& keys, const TrieKeySpan& span,
                     TrieVector<TrieChildGroup>& groups) {
  if (!groups.resize(0)) return false;
  uint32_t begin = span.begin;
  double weight = 0.0;
  for (uint32_t i = span.begin; i < span.end; ++i) {
    if (i > begin && keys[i].byte(span.keyPos) != keys[begin].byte(span.keyPos)) {
      if (!groups.pushBack({{begin, i, span.keyPos}, static_cast<float>(weight)})) return false;
      begin = i;
      weight = 0.0;
    }
    weight += keys[i].weight();
  }
  return groups.pushBack({{begin, span.end, span.keyPos}, static_cast<float>(weight)});
}

// The end of the run that every key of the group shares from keyPos on. The keys are sorted,
// so when the first and the last agree on a byte, every key between them does too.
template <typename Key>
uint32_t sharedRunEnd(const TrieVector<Key>& keys, const TrieChildGroup& group) {
  const Key& first = keys[group.span.begin];
  const Key& last = keys[group.span.end - 1];
  uint32_t end = group.span.keyPos + 1;
  while (end < first.length() && first.byte(end) == last.byte(end)) ++end;
  return end;
}

}  // namespace

bool TrieLayer::build(TrieKeyBatch& batch, int32_t configWord) {
  const TrieConfig config = TrieConfig::parse(configWord);
  if (batch.failed() || batch.size() >= UINT32_MAX) return false;
  TrieLayer fresh;
  TrieVector<uint32_t> terminals;
  {
    TrieVector<TrieBuildKey> keys;
    if (!keys.resize(batch.size())) return false;
    for (uint64_t i = 0; i < batch.size(); ++i) {
      const TrieKey& key = batch[i];
      keys[i].set(key.bytes(), key.length());
      keys[i].setWeight(key.weight());
    }
    if (!fresh.buildLayer(keys, terminals, config, 1)) return false;
  }
  TrieVector<TrieTerminalPair> pairs;
  if (!fresh.buildTerminalFlags(terminals, pairs)) return false;
  for (uint64_t i = 0; i < pairs.size(); ++i) {
    batch[pairs[i].keyIndex].setId(static_cast<uint32_t>(fresh.keyIdOf(pairs[i].node)));
  }
  swap(fresh);
  return true;
}

bool TrieLayer::buildTerminalFlags(const TrieVector<uint32_t>& terminals,
                                   TrieVector<TrieTerminalPair>& pairs) {
  if (!pairs.resize(terminals.size())) return false;
  for (uint64_t i = 0; i < terminals.size(); ++i) {
    pairs[i] = {terminals[i], static_cast<uint32_t>(i)};
  }
  std::sort(pairs.mutableData(), pairs.mutableData() + pairs.size());
  const uint64_t nodes = labels_.size();
  uint64_t node = 0;
  for (uint64_t i = 0; i < pairs.size(); ++i) {
    for (; node < pairs[i].node; ++node) {
      if (!terminalFlags_.pushBack(false)) return false;
    }
    if (node == pairs[i].node) {
      if (!terminalFlags_.pushBack(true)) return false;
      ++node;
    }
  }
  for (; node <= nodes; ++node) {
    if (!terminalFlags_.pushBack(false)) return false;
  }
  return terminalFlags_.build(false, true);
}

template <typename Key>
bool TrieLayer::buildLayer(TrieVector<Key>& keys, TrieVector<uint32_t>& terminals,
                           const TrieConfig& config, uint64_t layer) {
  if (!buildCurrent(keys, terminals, config, layer)) return false;
  TrieVector<uint32_t> nextTerminals;
  if (!keys.empty() && !buildNext(keys, nextTerminals, config, layer)) return false;
  if (next_ != nullptr) {
    config_.numTries = next_->config_.numTries + 1;
    config_.cacheLevel = kTrieDefaultCacheLevel;
    config_.tailMode = next_->config_.tailMode;
    config_.nodeOrder = next_->config_.nodeOrder;
  } else {
    config_.numTries = 1;
    config_.cacheLevel = config.cacheLevel;
    config_.tailMode = tail_.mode();
    config_.nodeOrder = config.nodeOrder;
  }
  if (!linkFlags_.build(false, false)) return false;
  uint64_t linkIndex = 0;
  for (uint64_t node = 0; node < labels_.size(); ++node) {
    if (!linkFlags_.get(node)) continue;
    labels_[node] = static_cast<uint8_t>(nextTerminals[linkIndex] % 256);
    nextTerminals[linkIndex] /= 256;
    ++linkIndex;
  }
  if (!linkHigh_.build(nextTerminals)) return false;
  fillCache();
  return true;
}

template <typename Key>
bool TrieLayer::buildCurrent(TrieVector<Key>& keys, TrieVector<uint32_t>& terminals,
                             const TrieConfig& config, uint64_t layer) {
  for (uint64_t i = 0; i < keys.size(); ++i) keys[i].index = static_cast<uint32_t>(i);
  const uint64_t distinct =
      keys.empty() ? 0 : trieKeySort(keys.mutableData(), keys.mutableData() + keys.size(), 0);
  if (!reserveCache(config, layer, distinct)) return false;

  // The queue of spans waiting for their node to be expanded, in node order. Its consumed front
  // is dropped now and then, so it holds about one level of the trie at a time.
  TrieVector<TrieKeySpan> queue;
  uint64_t queueHead = 0;
  TrieVector<TrieChildGroup> groups;
  TrieVector<Key> nextKeys;
  if (!louds_.pushBack(true) || !louds_.pushBack(false) || !labels_.pushBack(0) ||
      !linkFlags_.pushBack(false) || !queue.pushBack({0, static_cast<uint32_t>(keys.size()), 0})) {
    return false;
  }
  while (queueHead < queue.size()) {
    const uint64_t nodeId = linkFlags_.size() - (queue.size() - queueHead);
    TrieKeySpan span = queue[queueHead++];
    if (queueHead >= 4096 && queueHead * 2 >= queue.size()) {
      const uint64_t waiting = queue.size() - queueHead;
      std::copy(queue.data() + queueHead, queue.data() + queue.size(), queue.mutableData());
      (void)queue.resize(waiting);
      queueHead = 0;
    }
    for (; span.begin < span.end && keys[span.begin].length() == span.keyPos; ++span.begin) {
      keys[span.begin].word = static_cast<uint32_t>(nodeId);
    }
    if (span.begin == span.end) {
      if (!louds_.pushBack(false)) return false;
      continue;
    }
    if (!splitIntoGroups(keys, span, groups)) return false;
    if (config.nodeOrder == kTrieWeightOrder) sortGroupsByWeight(groups);
    if (nodeId == 0) numL1Nodes_ = groups.size();
    for (uint64_t g = 0; g < groups.size(); ++g) {
      TrieChildGroup& group = groups[g];
      const Key& first = keys[group.span.begin];
      const uint32_t runEnd = sharedRunEnd(keys, group);
      const uint8_t label = first.byte(group.span.keyPos);
      cacheTransition(nodeId, labels_.size(), group.weight, label, layer);
      bool stored;
      if (runEnd == group.span.keyPos + 1) {
        stored = labels_.pushBack(label) && linkFlags_.pushBack(false);
      } else {
        Key run = first;
        run.substring(group.span.keyPos, runEnd - group.span.keyPos);
        run.setWeight(group.weight);
        stored = labels_.pushBack(0) && linkFlags_.pushBack(true) && nextKeys.pushBack(run);
      }
      group.span.keyPos = runEnd;
      if (!stored || !queue.pushBack(group.span) || !louds_.pushBack(true)) return false;
    }
    if (!louds_.pushBack(false)) return false;
  }
  if (!louds_.pushBack(false) || !louds_.build(layer == 1, true) || !labels_.shrink()) {
    return false;
  }
  if (!terminals.resize(keys.size())) return false;
  for (uint64_t i = 0; i < keys.size(); ++i) terminals[keys[i].index] = keys[i].word;
  keys.swap(nextKeys);
  return true;
}

template <typename Key>
bool TrieLayer::buildTail(TrieVector<Key>& keys, TrieVector<uint32_t>& terminals,
                          const TrieConfig& config) {
  TrieVector<TrieTailEntry> entries;
  if (!entries.resize(keys.size())) return false;
  for (uint64_t i = 0; i < keys.size(); ++i) entries[i].set(keys[i].start(), keys[i].length());
  keys.clear();
  return tail_.build(entries, terminals, config.tailMode);
}

template <typename Key>
bool TrieLayer::buildNext(TrieVector<Key>& keys, TrieVector<uint32_t>& terminals,
                          const TrieConfig& config, uint64_t layer) {
  if (layer >= config.numTries) return buildTail(keys, terminals, config);
  next_ = new (std::nothrow) TrieLayer;
  if (next_ == nullptr) return false;
  if constexpr (std::is_same_v<Key, TrieBuildKey>) {
    TrieVector<TrieBackwardKey> reversed;
    if (!reversed.resize(keys.size())) return false;
    for (uint64_t i = 0; i < keys.size(); ++i) {
      reversed[i].set(keys[i].start(), keys[i].length());
      reversed[i].word = keys[i].word;
    }
    keys.clear();
    return next_->buildLayer(reversed, terminals, config, layer + 1);
  } else {
    return next_->buildLayer(keys, terminals, config, layer + 1);
  }
}

bool TrieLayer::reserveCache(const TrieConfig& config, uint64_t layer, uint64_t distinctKeys) {
  uint64_t size = layer == 1 ? 256 : 1;
  while (size < distinctKeys / config.cacheLevel) size *= 2;
  if (!cache_.resize(size)) return false;
  cacheMask_ = size - 1;
  return true;
}

void TrieLayer::cacheTransition(uint64_t parent, uint64_t child, float weight, uint8_t label,
                                uint64_t layer) {
  TrieCacheEntry& entry = cache_[layer == 1 ? cacheIndex(parent, label) : cacheIndex(child)];
  if (weight > entry.weight()) {
    entry.parent = static_cast<uint32_t>(parent);
    entry.child = static_cast<uint32_t>(child);
    entry.setWeight(weight);
  }
}

void TrieLayer::fillCache() {
  for (uint64_t i = 0; i < cache_.size(); ++i) {
    TrieCacheEntry& entry = cache_[i];
    if (entry.child == 0) {
      entry.parent = TrieCacheEntry::kUnused;
      entry.child = TrieCacheEntry::kUnused;
      continue;
    }
    const uint32_t high = linkFlags_.get(entry.child) ? linkHigh_[linkFlags_.rank1(entry.child)]
                                                      : TrieCacheEntry::kNoLink;
    entry.word = labels_[entry.child] | (high << 8);
  }
}
