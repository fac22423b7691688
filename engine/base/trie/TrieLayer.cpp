/*
 * Finds keys by walking the trie down from the root along the query, and rebuilds key text by
 * walking up from a node. lookup, commonPrefixSearch and predictiveSearch descend through
 * stepDown, while reverseLookup climbs with parentOf. A linked edge hands the walk to the nested
 * layer, which climbs its own nodes in walkUp or restoreUp, or to the tail store in the last
 * layer. Position, key buffer and history stay in the cursor's state, whose status tells the two
 * repeatable searches whether to continue or start over.
 */
#include "trie/TrieLayer.h"

#include <algorithm>
#include <utility>

namespace {

constexpr uint64_t kReverseLookupReserve = 32;
constexpr uint64_t kPredictiveKeyReserve = 64;
constexpr uint64_t kPredictiveHistoryReserve = 4;

// Needs queryPos < query.length; the callers' loops and the length test at the end of walkUp keep
// this. The cast makes bytes from 0x80 up compare equal to the unsigned labels.
uint8_t queryByte(const TrieQuery& query, const TrieCursorState& state) {
  return static_cast<uint8_t>(query.text[state.queryPos]);
}

void setKey(TrieCursor& cursor, const char* bytes, uint64_t length, uint64_t id) {
  TrieKey& key = cursor.mutableKey();
  key.set(bytes, static_cast<uint32_t>(length));
  key.setId(static_cast<uint32_t>(id));
}

}  // namespace

// Deleting next_ runs the same destructor one layer down, so the whole chain is freed; the last
// layer holds null.
TrieLayer::~TrieLayer() { delete next_; }

// Every member has to move: cacheMask_ fits only its own cache_, numL1Nodes_ only its own tree,
// and mapping_ must stay with the vectors that may lie in it. The nested chain changes owner by
// pointer alone.
void TrieLayer::swap(TrieLayer& other) {
  louds_.swap(other.louds_);
  terminalFlags_.swap(other.terminalFlags_);
  linkFlags_.swap(other.linkFlags_);
  labels_.swap(other.labels_);
  linkHigh_.swap(other.linkHigh_);
  tail_.swap(other.tail_);
  std::swap(next_, other.next_);
  cache_.swap(other.cache_);
  std::swap(cacheMask_, other.cacheMask_);
  std::swap(numL1Nodes_, other.numL1Nodes_);
  std::swap(config_, other.config_);
  mapping_.swap(other.mapping_);
}

uint64_t TrieLayer::totalSize() const {
  return louds_.totalSize() + terminalFlags_.totalSize() + linkFlags_.totalSize() +
         labels_.totalSize() + linkHigh_.totalSize() + tail_.totalSize() +
         (next_ != nullptr ? next_->totalSize() : 0) + cache_.totalSize();
}

// Recursive like totalSize, but each layer also adds its own two 32-bit words, so a chain of three
// layers counts 24 bytes for them.
uint64_t TrieLayer::ioSize() const {
  return louds_.ioSize() + terminalFlags_.ioSize() + linkFlags_.ioSize() + labels_.ioSize() +
         linkHigh_.ioSize() + tail_.ioSize() + (next_ != nullptr ? next_->ioSize() : 0) +
         cache_.ioSize() + 2 * sizeof(uint32_t);
}

// restoreLink and restoreUp call each other, one layer deeper each time, so the recursion ends at
// the layer without a next_.
bool TrieLayer::restoreLink(TrieCursorState& state, uint32_t link) const {
  return next_ != nullptr ? next_->restoreUp(state, link) : tail_.restore(state, link);
}

bool TrieLayer::matchLink(const TrieQuery& query, TrieCursorState& state, uint32_t link) const {
  return next_ != nullptr ? next_->matchUp(query, state, link) : tail_.match(query, state, link);
}

bool TrieLayer::prefixMatchLink(const TrieQuery& query, TrieCursorState& state,
                                uint32_t link) const {
  return next_ != nullptr ? next_->prefixMatchUp(query, state, link)
                          : tail_.prefixMatch(query, state, link);
}

template <bool kCollect>
bool TrieLayer::matchLinkAs(const TrieQuery& query, TrieCursorState& state, uint32_t link) const {
  // The plain match needs the whole run to be in the query; the prefix match also succeeds when
  // the query ends inside the run, and then appends the rest.
  return kCollect ? prefixMatchLink(query, state, link) : matchLink(query, state, link);
}

// One step down along the query. When collecting (predictive search), every matched byte, and
// the rest of a link whose string the query ends in, goes to the key buffer.
template <bool kCollect>
bool TrieLayer::stepDown(const TrieQuery& query, TrieCursorState& state) const {
  const uint8_t byte = queryByte(query, state);
  const TrieCacheEntry& cached = cache_[cacheIndex(state.nodeId, byte)];
  // The parent compare alone proves a hit, since different bytes under one parent differ in the
  // low 8 bits of the index. With 256 entries, parent 1 puts 'a' in slot 64 and 'b' in slot 67.
  if (cached.parent == state.nodeId) {
    if (cached.hasLink()) {
      // Siblings start with different bytes, so if the cached child's link fails no other child
      // can match, and the scan below is not needed.
      if (!matchLinkAs<kCollect>(query, state, cached.link())) return false;
    } else {
      if (kCollect && !state.keyBuffer.pushBack(static_cast<char>(byte))) return false;
      ++state.queryPos;
    }
    state.nodeId = cached.child;
    return true;
  }
  uint64_t node = state.nodeId;
  // If the root has children 1 and 2 and node 1 has one child, the bits begin 1 0 1 1 0 1 0. For
  // node 1, select0 gives 4, pos is 5 and the child's id is 5 - 1 - 1 = 3. A 0-bit at pos means a
  // leaf.
  uint64_t pos = louds_.select0(node) + 1;
  if (!louds_.get(pos)) return false;
  node = pos - node - 1;
  uint64_t linkIndex = TrieHistoryEntry::kUnknown;
  do {
    if (linkFlags_.get(node)) {
      // Siblings have consecutive ids and links are numbered in node order, so one rank1 at the
      // first linked sibling is enough and later ones just add 1.
      linkIndex = linkIndex == TrieHistoryEntry::kUnknown ? linkFlags_.rank1(node) : linkIndex + 1;
      const uint32_t before = state.queryPos;
      if (matchLinkAs<kCollect>(query, state, linkOf(node, linkIndex))) {
        state.nodeId = static_cast<uint32_t>(node);
        return true;
      }
      // An advanced queryPos means the run's first byte matched before a later one differed. That
      // rules out the other siblings; an unchanged position lets the scan go on.
      if (state.queryPos != before) return false;
    } else if (labels_[node] == byte) {
      if (kCollect && !state.keyBuffer.pushBack(static_cast<char>(byte))) return false;
      ++state.queryPos;
      state.nodeId = static_cast<uint32_t>(node);
      return true;
    }
    ++node;
    ++pos;
  } while (louds_.get(pos));
  return false;
}

bool TrieLayer::findChild(const TrieQuery& query, TrieCursorState& state) const {
  return stepDown<false>(query, state);
}

bool TrieLayer::predictiveFindChild(const TrieQuery& query, TrieCursorState& state) const {
  return stepDown<true>(query, state);
}

bool TrieLayer::restoreUp(TrieCursorState& state, uint64_t node) const {
  for (;;) {
    const TrieCacheEntry& cached = cache_[cacheIndex(node)];
    // Several nodes share a slot, so the child compare decides: with 256 entries, nodes 5 and 261
    // both map to slot 5.
    if (cached.child == node) {
      if (cached.hasLink()) {
        if (!restoreLink(state, cached.link())) return false;
      } else if (!state.keyBuffer.pushBack(static_cast<char>(cached.label()))) {
        return false;
      }
      node = cached.parent;
      if (node == 0) return true;
      continue;
    }
    if (linkFlags_.get(node)) {
      if (!restoreLink(state, linkOf(node))) return false;
    } else if (!state.keyBuffer.pushBack(static_cast<char>(labels_[node]))) {
      return false;
    }
    // The root's children are numbered 1 to numL1Nodes_, so this is the last label on the path;
    // the root has none to add. The cached branch tests parent 0 for the same end.
    if (node <= numL1Nodes_) return true;
    node = parentOf(node);
  }
}

// The upward walk of a nested layer compared with the query. When collecting, matched bytes go
// to the key buffer, and a query that ends before the walk does is completed by restoring the
// rest of the string.
template <bool kCollect>
bool TrieLayer::walkUp(const TrieQuery& query, TrieCursorState& state, uint64_t node) const {
  for (;;) {
    const TrieCacheEntry& cached = cache_[cacheIndex(node)];
    const bool hit = cached.child == node;
    const bool linked = hit ? cached.hasLink() : linkFlags_.get(node);
    if (linked) {
      if (!matchLinkAs<kCollect>(query, state, hit ? cached.link() : linkOf(node))) return false;
    } else {
      const uint8_t label = hit ? cached.label() : labels_[node];
      if (label != queryByte(query, state)) return false;
      if (kCollect && !state.keyBuffer.pushBack(static_cast<char>(label))) return false;
      ++state.queryPos;
    }
    // This test comes before the query length test, so a string that ends exactly with the query
    // counts as a full match.
    if (hit ? cached.parent == 0 : node <= numL1Nodes_) return true;
    node = hit ? cached.parent : parentOf(node);
    // The query ended with part of the string left. A plain match fails; a collecting one restores
    // from the parent, because the current node's bytes are already in the buffer.
    if (state.queryPos >= query.length) return kCollect && restoreUp(state, node);
  }
}

bool TrieLayer::matchUp(const TrieQuery& query, TrieCursorState& state, uint64_t node) const {
  return walkUp<false>(query, state, node);
}

bool TrieLayer::prefixMatchUp(const TrieQuery& query, TrieCursorState& state, uint64_t node) const {
  return walkUp<true>(query, state, node);
}

bool TrieLayer::lookup(TrieCursor& cursor) const {
  TrieCursorState* state = cursor.state();
  if (state == nullptr) return false;
  const TrieQuery& query = cursor.query();
  // kReady discards any search in progress, so a later commonPrefixSearch or predictiveSearch on
  // this cursor starts at the root.
  state->status = TrieCursorState::kReady;
  state->nodeId = 0;
  state->queryPos = 0;
  while (state->queryPos < query.length) {
    if (!findChild(query, *state)) return false;
  }
  // The query may end on an inner node that only leads to longer keys. An empty query stays at the
  // root and succeeds only if the empty key is stored.
  if (!isTerminal(state->nodeId)) return false;
  setKey(cursor, query.text, query.length, keyIdOf(state->nodeId));
  return true;
}

bool TrieLayer::reverseLookup(TrieCursor& cursor) const {
  TrieCursorState* state = cursor.state();
  if (state == nullptr) return false;
  const uint64_t id = cursor.query().id;
  // Keeps select1 below within the number of terminal flags, and also covers a trie with no keys.
  if (id >= numKeys()) return false;
  state->status = TrieCursorState::kReady;
  TrieVector<char>& buffer = state->keyBuffer;
  if (!buffer.resize(0) || !buffer.reserve(kReverseLookupReserve)) return false;
  uint64_t node = terminalFlags_.select1(id);
  state->nodeId = static_cast<uint32_t>(node);
  if (node != 0) {
    for (;;) {
      // The climb reads the flags and labels directly, because this layer's cache is indexed by
      // parent and byte and cannot be probed with a node alone.
      if (linkFlags_.get(node)) {
        const uint64_t start = buffer.size();
        if (!restoreLink(*state, linkOf(node))) return false;
        // A run arrives in forward order while the climb goes backwards, so it is turned here and
        // again by the final reverse. For "a", link "bcd", "e" the buffer grows as "e", "edcb",
        // "edcba" and ends as "abcde".
        std::reverse(buffer.mutableData() + start, buffer.mutableData() + buffer.size());
      } else if (!buffer.pushBack(static_cast<char>(labels_[node]))) {
        return false;
      }
      if (node <= numL1Nodes_) break;
      node = parentOf(node);
    }
    std::reverse(buffer.mutableData(), buffer.mutableData() + buffer.size());
  }
  setKey(cursor, buffer.data(), buffer.size(), id);
  return true;
}

bool TrieLayer::commonPrefixSearch(TrieCursor& cursor) const {
  TrieCursorState* state = cursor.state();
  if (state == nullptr) return false;
  const TrieQuery& query = cursor.query();
  if (state->status == TrieCursorState::kCommonPrefixEnded) return false;
  // Each call resumes after the last prefix found. With keys "a", "ab" and "abc" and query "abd",
  // the calls give "a", then "ab", then false. The root is tested only at the start, so the empty
  // key comes out once.
  if (state->status != TrieCursorState::kCommonPrefixSearch) {
    state->nodeId = 0;
    state->queryPos = 0;
    state->status = TrieCursorState::kCommonPrefixSearch;
    if (isTerminal(0)) {
      setKey(cursor, query.text, 0, keyIdOf(0));
      return true;
    }
  }
  while (state->queryPos < query.length) {
    if (!findChild(query, *state)) {
      state->status = TrieCursorState::kCommonPrefixEnded;
      return false;
    }
    if (isTerminal(state->nodeId)) {
      setKey(cursor, query.text, state->queryPos, keyIdOf(state->nodeId));
      return true;
    }
  }
  state->status = TrieCursorState::kCommonPrefixEnded;
  return false;
}

bool TrieLayer::predictiveSearch(TrieCursor& cursor) const {
  TrieCursorState* state = cursor.state();
  if (state == nullptr) return false;
  if (state->status == TrieCursorState::kPredictiveEnded) return false;
  TrieVector<char>& buffer = state->keyBuffer;
  TrieVector<TrieHistoryEntry>& history = state->history;
  if (state->status != TrieCursorState::kPredictiveSearch) {
    const TrieQuery& query = cursor.query();
    // Set before anything can fail, so a failed reserve or an unmatched query makes later calls
    // return false at once instead of starting again.
    state->status = TrieCursorState::kPredictiveEnded;
    if (!buffer.resize(0) || !buffer.reserve(kPredictiveKeyReserve) || !history.resize(0) ||
        !history.reserve(kPredictiveHistoryReserve)) {
      return false;
    }
    state->nodeId = 0;
    state->queryPos = 0;
    state->historyPos = 0;
    while (state->queryPos < query.length) {
      if (!predictiveFindChild(query, *state)) return false;
    }
    TrieHistoryEntry start;
    start.nodeId = state->nodeId;
    // The buffer can be longer than the query: "ap" ending inside a link "apple" leaves 5 bytes.
    // Backtracking must keep all of them, so the buffer's size is stored, not the query's length.
    start.keyPos = static_cast<uint32_t>(buffer.size());
    if (!history.pushBack(start)) return false;
    state->historyPos = 1;
    state->status = TrieCursorState::kPredictiveSearch;
    if (isTerminal(state->nodeId)) {
      setKey(cursor, buffer.data(), buffer.size(), keyIdOf(state->nodeId));
      return true;
    }
  }
  for (;;) {
    // historyPos equal to the size means the last entry's node has just been visited and its
    // children have not. A new entry then opens that child list, with loudsPos at its first bit
    // and nodeId at the first child's id.
    if (state->historyPos == history.size()) {
      const uint64_t parent = history.back().nodeId;
      TrieHistoryEntry deeper;
      deeper.loudsPos = static_cast<uint32_t>(louds_.select0(parent) + 1);
      deeper.nodeId = static_cast<uint32_t>(deeper.loudsPos - parent - 1);
      if (!history.pushBack(deeper)) {
        state->status = TrieCursorState::kPredictiveEnded;
        return false;
      }
    }
    // Taken after the push, which may move the entries.
    TrieHistoryEntry& entry = history[state->historyPos];
    const bool hasChild = louds_.get(entry.loudsPos++);
    if (hasChild) {
      // Moving on before the key is returned makes the next call go below this node first, so a
      // key comes before its extensions.
      ++state->historyPos;
      bool stored;
      if (linkFlags_.get(entry.nodeId)) {
        entry.linkId = entry.linkId == TrieHistoryEntry::kUnknown
                           ? static_cast<uint32_t>(linkFlags_.rank1(entry.nodeId))
                           : entry.linkId + 1;
        stored = restoreLink(*state, linkOf(entry.nodeId, entry.linkId));
      } else {
        stored = buffer.pushBack(static_cast<char>(labels_[entry.nodeId]));
      }
      if (!stored) {
        state->status = TrieCursorState::kPredictiveEnded;
        return false;
      }
      // Marks where this node's text ends, so that its children's bytes can be cut off later.
      entry.keyPos = static_cast<uint32_t>(buffer.size());
      if (isTerminal(entry.nodeId)) {
        // Siblings have consecutive ids, so the next terminal one in this list has the next key id
        // and rank1 is needed only once per list.
        entry.keyId =
            entry.keyId == TrieHistoryEntry::kUnknown ? keyIdOf(entry.nodeId) : entry.keyId + 1;
        setKey(cursor, buffer.data(), buffer.size(), entry.keyId);
        return true;
      }
    } else if (state->historyPos > 1) {
      // This depth is exhausted: drop its entry, so the next descent starts a fresh child
      // list, and move the depth above on to its next sibling.
      history.popBack();
      --state->historyPos;
      // The id advances only now because it served as the parent of the deeper list; loudsPos
      // moved when the bit was read. For keys "a", "ab" and "b", leaving the list below "a" cuts
      // the buffer back to empty before "b" is added.
      ++history[state->historyPos].nodeId;
      (void)buffer.resize(history[state->historyPos - 1].keyPos);
    } else {
      // The child list of the start node is used up. Its own siblings are not visited, since they
      // do not begin with the query.
      state->status = TrieCursorState::kPredictiveEnded;
      return false;
    }
  }
}
