// Trie image: the sections of a layer chain, and the checks that make a read or mapped image
// safe to search.
//
// All integers are in host order (little-endian on the target). A vector section is
//   u64 total bytes | the elements | zero bytes up to a multiple of 8
// so, counted from the start of the header, every section starts 8-byte aligned and a mapped
// image is used in place.
//
// Bit vector section: units (vector of u64), u32 bit count, u32 count of 1-bits, ranks (vector
// of 12-byte entries), select0 samples (vector of u32), select1 samples (vector of u32).
// Packed vector section: units (vector of u64), u32 value width, u32 mask, u64 value count.
//
// Image: [16-byte header "QUORVEL CHINESE\0", absent when headerless], then the layer:
//   1. louds                  bit vector
//   2. terminal flags         bit vector (empty in nested layers)
//   3. link flags             bit vector
//   4. labels                 vector of u8
//   5. link high parts        packed vector
//   6. tail                   bytes (vector of u8), end flags (bit vector; empty in text mode)
//   7. next layer             sections 1 to 10 of the next layer, present exactly when the link
//                             flags hold a 1-bit and the tail is empty
//   8. cache                  vector of 12-byte entries {u32 parent, u32 child, u32 link word}
//   9. u32 number of level-1 nodes
//  10. u32 configuration word numTries | tailMode | nodeOrder
// There is no layer count and no end marker.
//
// Nothing stored is trusted. Every section is checked against the bytes that are really there
// before it is used, and the chain as a whole against itself: the shape bits form a tree whose
// parents precede their children, every index equals the one a build makes, every link lands
// inside the next layer or on a suffix of the tail, every cache entry agrees with the node it
// names, and no key restores to more than kTrieMaxKeyLength bytes. A searched image therefore
// never reads outside its arrays, never loops, and never grows a key without bound.
#include <new>

#include "trie/TrieLayer.h"

namespace {

bool isPowerOfTwo(uint64_t n) { return n != 0 && (n & (n - 1)) == 0; }

}  // namespace

TrieStatus TrieLayer::write(TrieFileWriter& writer) const {
  TrieStatus status = louds_.write(writer);
  if (status == kTrieSuccess) status = terminalFlags_.write(writer);
  if (status == kTrieSuccess) status = linkFlags_.write(writer);
  if (status == kTrieSuccess) status = labels_.write(writer);
  if (status == kTrieSuccess) status = linkHigh_.write(writer);
  if (status == kTrieSuccess) status = tail_.write(writer);
  if (status == kTrieSuccess && next_ != nullptr) status = next_->write(writer);
  if (status == kTrieSuccess) status = cache_.write(writer);
  if (status != kTrieSuccess) return status;
  const uint32_t fields[2] = {static_cast<uint32_t>(numL1Nodes_), config_.fileWord()};
  return writer.write(fields, sizeof fields);
}

TrieStatus TrieLayer::read(TrieFileReader& reader) {
  TrieLayer fresh;
  TrieStatus status = fresh.loadLayer(reader, 1);
  TrieVector<uint32_t> pathLengths;
  if (status == kTrieSuccess) status = fresh.check(true, pathLengths);
  if (status == kTrieSuccess) swap(fresh);
  return status;
}

TrieStatus TrieLayer::map(TrieFileMapper& mapper) {
  TrieLayer fresh;
  TrieStatus status = fresh.loadLayer(mapper, 1);
  TrieVector<uint32_t> pathLengths;
  if (status == kTrieSuccess) status = fresh.check(true, pathLengths);
  if (status != kTrieSuccess) return status;
  fresh.mapping_.swap(mapper);
  swap(fresh);
  return kTrieSuccess;
}

template <typename Source>
TrieStatus TrieLayer::loadLayer(Source& source, uint64_t depth) {
  if (depth > kTrieMaxNumTries) return kTrieBadImage;
  TrieStatus status = louds_.load(source);
  if (status == kTrieSuccess) status = terminalFlags_.load(source);
  if (status == kTrieSuccess) status = linkFlags_.load(source);
  if (status == kTrieSuccess) status = labels_.load(source);
  if (status == kTrieSuccess) status = linkHigh_.load(source);
  if (status == kTrieSuccess) status = tail_.load(source);
  if (status != kTrieSuccess) return status;
  if (linkFlags_.numOnes() > 0 && tail_.empty()) {
    next_ = new (std::nothrow) TrieLayer;
    if (next_ == nullptr) return kTrieOutOfMemory;
    status = next_->loadLayer(source, depth + 1);
  }
  if (status == kTrieSuccess) status = cache_.load(source);
  uint32_t fields[2];
  if (status == kTrieSuccess) status = trieLoadFields(source, fields, sizeof fields);
  return status == kTrieSuccess ? finishLayer(fields[0], fields[1]) : status;
}

TrieStatus TrieLayer::finishLayer(uint32_t numL1Nodes, uint32_t configWord) {
  if (!isPowerOfTwo(cache_.size())) return kTrieBadImage;
  const uint64_t expectedTries = next_ != nullptr ? next_->config_.numTries + 1 : 1;
  if ((configWord & 0x7F) != expectedTries) return kTrieBadImage;
  cacheMask_ = cache_.size() - 1;
  numL1Nodes_ = numL1Nodes;
  config_ = TrieConfig::parse(static_cast<int32_t>(configWord));
  return kTrieSuccess;
}

TrieStatus TrieLayer::check(bool firstLayer, TrieVector<uint32_t>& pathLengths) const {
  TrieStatus status = checkShape(firstLayer);
  TrieVector<uint32_t> nextLengths;
  if (status == kTrieSuccess && next_ != nullptr) status = next_->check(false, nextLengths);
  if (status == kTrieSuccess) status = checkLinks(nextLengths, pathLengths);
  if (status == kTrieSuccess) status = checkCache(firstLayer);
  return status;
}

TrieStatus TrieLayer::checkShape(bool firstLayer) const {
  const uint64_t bits = louds_.size();
  if (bits < 4 || bits % 2 != 0) return kTrieBadImage;
  const uint64_t nodes = bits / 2 - 1;
  if (louds_.numOnes() != nodes || !louds_.get(0) || louds_.get(1) || louds_.get(bits - 1)) {
    return kTrieBadImage;
  }
  if (terminalFlags_.size() != (firstLayer ? nodes + 1 : 0) ||
      (firstLayer && terminalFlags_.get(nodes)) || linkFlags_.size() != nodes ||
      labels_.size() != nodes || linkHigh_.size() != linkFlags_.numOnes()) {
    return kTrieBadImage;
  }
  // The root is never linked: link indexes count the linked nodes from node 1 on.
  if (linkFlags_.get(0) || (firstLayer && cache_.size() < 256)) return kTrieBadImage;
  TrieStatus status = louds_.checkIndex(true, firstLayer, true);
  if (status == kTrieSuccess) status = terminalFlags_.checkIndex(firstLayer, false, firstLayer);
  if (status == kTrieSuccess) status = linkFlags_.checkIndex(true, false, false);
  if (status == kTrieSuccess) status = tail_.checkShape();
  return status;
}

TrieStatus TrieLayer::checkLinks(const TrieVector<uint32_t>& nextLengths,
                                 TrieVector<uint32_t>& pathLengths) const {
  const uint64_t nodes = numNodes();
  TrieVector<uint32_t> tailEnds;
  if (next_ == nullptr && !tail_.collectEnds(tailEnds)) return kTrieOutOfMemory;
  if (!pathLengths.resize(nodes, 0)) return kTrieOutOfMemory;
  // Walk the shape bits after the virtual root: a 1-bit is the next child of the node whose
  // child list is open, a 0-bit closes that list.
  uint64_t parent = 0;
  uint64_t child = 1;
  uint64_t linkIndex = 0;
  uint64_t rootChildren = 0;
  for (uint64_t pos = 2; pos + 1 < louds_.size(); ++pos) {
    if (!louds_.get(pos)) {
      ++parent;
      continue;
    }
    if (parent >= child || child >= nodes) return kTrieBadImage;
    if (parent == 0) ++rootChildren;
    uint64_t piece = 1;
    if (linkFlags_.get(child)) {
      const uint32_t link = linkOf(child, linkIndex++);
      if (next_ != nullptr) {
        if (link == 0 || link >= next_->numNodes()) return kTrieBadImage;
        piece = nextLengths[link];
      } else {
        piece = tail_.suffixLength(tailEnds, link);
        if (piece == 0) return kTrieBadImage;
      }
    }
    const uint64_t length = pathLengths[parent] + piece;
    if (length > kTrieMaxKeyLength) return kTrieBadImage;
    pathLengths[child++] = static_cast<uint32_t>(length);
  }
  return child == nodes && rootChildren == numL1Nodes_ ? kTrieSuccess : kTrieBadImage;
}

TrieStatus TrieLayer::checkCache(bool firstLayer) const {
  const uint64_t nodes = numNodes();
  for (uint64_t i = 0; i < cache_.size(); ++i) {
    const TrieCacheEntry& entry = cache_[i];
    if (entry.parent == TrieCacheEntry::kUnused && entry.child == TrieCacheEntry::kUnused) {
      continue;
    }
    if (entry.child == 0 || entry.child >= nodes || entry.parent != parentOf(entry.child)) {
      return kTrieBadImage;
    }
    const bool linked = linkFlags_.get(entry.child);
    const uint32_t high =
        linked ? linkHigh_[linkFlags_.rank1(entry.child)] : TrieCacheEntry::kNoLink;
    if (entry.word != (labels_[entry.child] | (high << 8))) return kTrieBadImage;
    if (firstLayer) {
      // A linked child is filed under the first byte of its run, which the link match checks.
      if (!linked && i != cacheIndex(entry.parent, labels_[entry.child])) return kTrieBadImage;
    } else if (i != cacheIndex(entry.child)) {
      return kTrieBadImage;
    }
  }
  return kTrieSuccess;
}
