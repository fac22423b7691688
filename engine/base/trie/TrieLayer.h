// One layer of a succinct trie, and the searches that run on it.
//
// A layer is a trie of its keys in level order: nodes are numbered breadth-first from the root
// (0), and the tree shape is the LOUDS bit string: 1, 0 for a virtual parent of the root, then
// for each node one 1-bit per child and a 0-bit. With n nodes there are n 1-bits and n + 2
// 0-bits. Node k's children start at select0(k) + 1, the child at position p has id p - k - 1,
// and node k > 0 has parent select1(k) - k - 1.
//
// Each node has a label byte. Where all keys below an edge share a run of more than one byte,
// the node carries a link instead: link = label + 256 x (its packed high part). In a layer with
// a next layer the link is the id of the node in the next layer where the reversed run ends
// (the next layer is walked upwards, which restores the run in forward order); in the last
// layer it is the run's position in the tail store. Only the first layer has terminal flags; a
// key's id is rank1 of its terminal node.
//
// A small cache of the heaviest transitions short-cuts the bit-vector walks: in the first layer
// indexed by (parent, next byte) for steps down, in nested layers by the node for steps up. The
// first layer's cache has at least 256 entries, so for one parent each byte has its own entry
// and a hit needs no label compare.
//
// A layer is built, read or mapped as a whole and never changed afterwards; searches keep all
// their state in the cursor, so any number of cursors may search one layer at once.
#pragma once

#include <cstdint>

#include "trie/PackedIntVector.h"
#include "trie/TrieBitVector.h"
#include "trie/TrieConfig.h"
#include "trie/TrieCursor.h"
#include "trie/TrieFileMapper.h"
#include "trie/TrieKeyBatch.h"
#include "trie/TrieRecords.h"
#include "trie/TrieTailStore.h"
#include "trie/TrieVector.h"

class TrieLayer {
 public:
  TrieLayer() = default;
  ~TrieLayer();
  TrieLayer(const TrieLayer&) = delete;
  TrieLayer& operator=(const TrieLayer&) = delete;

  // Builds this layer and its nested ones from the batch. On success the id/weight word of every
  // batch entry holds its key's id; false when memory runs out, and then the layer and the batch
  // are as they were.
  [[nodiscard]] bool build(TrieKeyBatch& keys, int32_t configWord);

  // The searches; first layer only, on a cursor that has its state.
  bool lookup(TrieCursor& cursor) const;
  bool reverseLookup(TrieCursor& cursor) const;
  bool commonPrefixSearch(TrieCursor& cursor) const;
  bool predictiveSearch(TrieCursor& cursor) const;

  // Image sections of this layer and the nested ones. read() and map() check the whole chain
  // before they replace this layer, so a layer that came from an image is always sound.
  TrieStatus write(TrieFileWriter& writer) const;
  TrieStatus read(TrieFileReader& reader);
  // Keeps the mapper (and so the mapping) alive for as long as the layer lives.
  TrieStatus map(TrieFileMapper& mapper);

  uint64_t numKeys() const { return terminalFlags_.numOnes(); }
  uint64_t numNodes() const { return louds_.size() / 2 - 1; }
  const TrieConfig& config() const { return config_; }
  uint64_t numL1Nodes() const { return numL1Nodes_; }
  uint64_t totalSize() const;
  uint64_t ioSize() const;

  const TrieBitVector& louds() const { return louds_; }
  const TrieBitVector& terminalFlags() const { return terminalFlags_; }
  const TrieBitVector& linkFlags() const { return linkFlags_; }
  const TrieVector<uint8_t>& labels() const { return labels_; }
  const PackedIntVector& linkHigh() const { return linkHigh_; }
  const TrieTailStore& tail() const { return tail_; }
  const TrieLayer* next() const { return next_; }
  const TrieVector<TrieCacheEntry>& cache() const { return cache_; }

  // The link of a linked node; linkIndex is rank1 of the link flags at the node.
  uint32_t linkOf(uint64_t node) const { return linkOf(node, linkFlags_.rank1(node)); }
  uint32_t linkOf(uint64_t node, uint64_t linkIndex) const {
    return labels_[node] | (linkHigh_[linkIndex] << 8);
  }
  uint64_t parentOf(uint64_t node) const { return louds_.select1(node) - node - 1; }

  void swap(TrieLayer& other);

 private:
  // Build steps (TrieLayerBuild.cpp).
  template <typename Key>
  bool buildLayer(TrieVector<Key>& keys, TrieVector<uint32_t>& terminals, const TrieConfig& config,
                  uint64_t layer);
  template <typename Key>
  bool buildCurrent(TrieVector<Key>& keys, TrieVector<uint32_t>& terminals,
                    const TrieConfig& config, uint64_t layer);
  template <typename Key>
  bool buildNext(TrieVector<Key>& keys, TrieVector<uint32_t>& terminals, const TrieConfig& config,
                 uint64_t layer);
  template <typename Key>
  bool buildTail(TrieVector<Key>& keys, TrieVector<uint32_t>& terminals, const TrieConfig& config);
  bool buildTerminalFlags(const TrieVector<uint32_t>& terminals,
                          TrieVector<TrieTerminalPair>& pairs);
  bool reserveCache(const TrieConfig& config, uint64_t layer, uint64_t distinctKeys);
  void cacheTransition(uint64_t parent, uint64_t child, float weight, uint8_t label,
                       uint64_t layer);
  void fillCache();

  // Image steps (TrieLayerImage.cpp).
  template <typename Source>
  TrieStatus loadLayer(Source& source, uint64_t depth);
  TrieStatus finishLayer(uint32_t numL1Nodes, uint32_t configWord);
  TrieStatus check(bool firstLayer, TrieVector<uint32_t>& pathLengths) const;
  TrieStatus checkShape(bool firstLayer) const;
  TrieStatus checkLinks(const TrieVector<uint32_t>& nextLengths,
                        TrieVector<uint32_t>& pathLengths) const;
  TrieStatus checkCache(bool firstLayer) const;

  // Search steps (TrieLayer.cpp).
  uint64_t cacheIndex(uint64_t parent, uint8_t label) const {
    return (parent ^ (parent << 5) ^ label) & cacheMask_;
  }
  uint64_t cacheIndex(uint64_t node) const { return node & cacheMask_; }
  template <bool kCollect>
  bool stepDown(const TrieQuery& query, TrieCursorState& state) const;
  template <bool kCollect>
  bool walkUp(const TrieQuery& query, TrieCursorState& state, uint64_t node) const;
  template <bool kCollect>
  bool matchLinkAs(const TrieQuery& query, TrieCursorState& state, uint32_t link) const;
  bool findChild(const TrieQuery& query, TrieCursorState& state) const;
  bool predictiveFindChild(const TrieQuery& query, TrieCursorState& state) const;
  bool restoreLink(TrieCursorState& state, uint32_t link) const;
  bool matchLink(const TrieQuery& query, TrieCursorState& state, uint32_t link) const;
  bool prefixMatchLink(const TrieQuery& query, TrieCursorState& state, uint32_t link) const;
  bool restoreUp(TrieCursorState& state, uint64_t node) const;
  bool matchUp(const TrieQuery& query, TrieCursorState& state, uint64_t node) const;
  bool prefixMatchUp(const TrieQuery& query, TrieCursorState& state, uint64_t node) const;
  bool isTerminal(uint64_t node) const { return terminalFlags_.get(node); }
  uint32_t keyIdOf(uint64_t node) const {
    return static_cast<uint32_t>(terminalFlags_.rank1(node));
  }

  TrieBitVector louds_;
  TrieBitVector terminalFlags_;
  TrieBitVector linkFlags_;
  TrieVector<uint8_t> labels_;
  PackedIntVector linkHigh_;
  TrieTailStore tail_;
  TrieLayer* next_ = nullptr;  // owned
  TrieVector<TrieCacheEntry> cache_;
  uint64_t cacheMask_ = 0;
  uint64_t numL1Nodes_ = 0;
  TrieConfig config_;
  TrieFileMapper mapping_;
};
