// Huffman stage of codec types 1 and 2.
//
// Layout (byte offsets from the start of the stage):
//
//   0          u8       N: number of code table entries, 0 to 255
//   1          2 x N    N entries {u8 symbol, u8 code length in bits}, code lengths non-increasing
//   1 + 2N     u32      M: number of encoded symbols, big-endian
//   5 + 2N     ...      the code bits, most significant bit of each byte first, continuous from
//                       symbol to symbol; the last byte is padded with zero bits
//
// Codes are canonical and are assigned in table order: an 8-bit counter starts at 0; when an
// entry's length is shorter than the previous entry's, the counter is first shifted right by the
// difference; the entry's code is the counter written as a number of its length (so a code longer
// than 8 bits begins with zero bits); then the counter is incremented. With at most 255 entries
// the counter never wraps. The writer builds a complete code (a single symbol gets the one-bit
// code 0), for which this assignment is a prefix code; the reader refuses any table for which it
// is not.

#include "engine/dictionary/HuffmanCoding.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <new>

namespace {

constexpr size_t kInitialNodes = 512;
// The writer keeps codes short enough for its 64-bit bit accumulator; blocks within the encoders'
// size limit never come near it.
constexpr uint32_t kMaxWrittenCodeLength = 32;

uint32_t readBigEndian32(const uint8_t* bytes) {
  return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
         uint32_t{bytes[3]};
}

// Bit `index` (0 = least significant) of a code whose value is below 256.
uint32_t codeBit(uint32_t code, uint32_t index) { return index < 8 ? (code >> index) & 1u : 0u; }

}  // namespace

uint32_t HuffmanDecoder::newNode() {
  if (nodeCount_ == nodes_.capacity() &&
      !nodes_.growKeeping(std::max(kInitialNodes, nodes_.capacity() * 2))) {
    nodeCount_ = 0;
    return 0;
  }
  nodes_.data()[nodeCount_] = Node{};
  ++nodeCount_;
  return static_cast<uint32_t>(nodeCount_);
}

bool HuffmanDecoder::insertCode(uint32_t code, uint32_t length, uint8_t symbol) {
  if (root_ == 0) root_ = newNode();
  if (root_ == 0) return false;
  uint32_t node = root_;
  for (uint32_t remaining = length; remaining > 0; --remaining) {
    if (nodes_.data()[node - 1].isLeaf) return false;  // a shorter code is a prefix of this one
    const uint32_t bit = codeBit(code, remaining - 1);
    uint32_t child = nodes_.data()[node - 1].child[bit];
    if (child == 0) {
      child = newNode();
      if (child == 0) return false;
      nodes_.data()[node - 1].child[bit] = child;
    }
    node = child;
  }
  Node& last = nodes_.data()[node - 1];
  if (last.isLeaf || last.child[0] != 0 || last.child[1] != 0) return false;  // code reused
  last.isLeaf = 1;
  last.symbol = symbol;
  return true;
}

bool HuffmanDecoder::decodeSymbols(std::span<const uint8_t> bits, uint32_t count,
                                   uint8_t* output) const {
  const Node* nodes = nodes_.data();
  size_t nextByte = 0;
  uint32_t current = 0;
  uint32_t bitsLeft = 0;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t node = root_;
    while (!nodes[node - 1].isLeaf) {
      if (bitsLeft == 0) {
        if (nextByte == bits.size()) return false;
        current = bits[nextByte++];
        bitsLeft = 8;
      }
      --bitsLeft;
      node = nodes[node - 1].child[(current >> bitsLeft) & 1u];
      if (node == 0) return false;
    }
    output[i] = nodes[node - 1].symbol;
  }
  return true;
}

bool HuffmanDecoder::decode(std::span<const uint8_t> block, uint32_t maxSymbols,
                            CodecArray<uint8_t>* output, uint32_t* symbolCount) {
  root_ = 0;
  nodeCount_ = 0;
  if (block.empty()) return false;
  const size_t entries = block[0];
  const size_t countOffset = 1 + 2 * entries;
  if (block.size() < countOffset + 4) return false;

  uint32_t counter = 0;
  uint32_t previousLength = 255;
  for (size_t i = 0; i < entries; ++i) {
    const uint8_t symbol = block[1 + 2 * i];
    const uint32_t length = block[2 + 2 * i];
    if (length == 0 || (i > 0 && length > previousLength)) return false;
    if (length != previousLength) {
      if (i > 0) {
        const uint32_t shift = previousLength - length;
        counter = shift >= 8 ? 0 : counter >> shift;
      }
      previousLength = length;
    }
    if (length < 8 && (counter >> length) != 0) return false;  // the table is over-full
    if (!insertCode(counter, length, symbol)) return false;
    counter = (counter + 1) & 0xFFu;
  }

  const uint32_t count = readBigEndian32(block.data() + countOffset);
  const std::span<const uint8_t> bits = block.subspan(countOffset + 4);
  // Every code is at least one bit long, which bounds the count before anything is allocated.
  if (count > maxSymbols || uint64_t{count} > 8 * uint64_t{bits.size()} ||
      (count > 0 && root_ == 0)) {
    return false;
  }
  if (!output->ensure(count)) return false;
  if (!decodeSymbols(bits, count, output->data())) return false;
  *symbolCount = count;
  return true;
}

namespace {

struct CodeEntry {
  uint8_t symbol;
  uint32_t length;
  uint32_t code;
};

// Code lengths of a Huffman code for the weights of `weights` that are non-zero; at least two
// such weights. Ties are broken by creation order, so the result is deterministic.
std::array<uint32_t, 256> huffmanLengths(const std::array<uint64_t, 256>& weights) {
  struct Item {
    uint64_t weight;
    uint32_t order;
    int parent;
  };
  std::vector<Item> items;
  std::vector<int> leafOfSymbol(256, -1);
  for (uint32_t s = 0; s < 256; ++s) {
    if (weights[s] == 0) continue;
    leafOfSymbol[s] = static_cast<int>(items.size());
    items.push_back({weights[s], static_cast<uint32_t>(items.size()), -1});
  }
  auto heavier = [&items](int a, int b) {
    if (items[a].weight != items[b].weight) return items[a].weight > items[b].weight;
    return items[a].order > items[b].order;
  };
  std::vector<int> heap;
  for (int i = 0; i < static_cast<int>(items.size()); ++i) heap.push_back(i);
  std::make_heap(heap.begin(), heap.end(), heavier);
  while (heap.size() > 1) {
    std::pop_heap(heap.begin(), heap.end(), heavier);
    const int a = heap.back();
    heap.pop_back();
    std::pop_heap(heap.begin(), heap.end(), heavier);
    const int b = heap.back();
    heap.pop_back();
    const int merged = static_cast<int>(items.size());
    items.push_back({items[a].weight + items[b].weight, static_cast<uint32_t>(merged), -1});
    items[a].parent = merged;
    items[b].parent = merged;
    heap.push_back(merged);
    std::push_heap(heap.begin(), heap.end(), heavier);
  }
  std::array<uint32_t, 256> lengths{};
  for (uint32_t s = 0; s < 256; ++s) {
    if (leafOfSymbol[s] < 0) continue;
    uint32_t depth = 0;
    for (int node = leafOfSymbol[s]; items[node].parent >= 0; node = items[node].parent) ++depth;
    lengths[s] = depth;
  }
  return lengths;
}

std::vector<CodeEntry> buildCodeTable(const std::array<uint64_t, 256>& frequencies) {
  std::vector<CodeEntry> table;
  for (uint32_t s = 0; s < 256; ++s) {
    if (frequencies[s] != 0) table.push_back({static_cast<uint8_t>(s), 1, 0});
  }
  if (table.size() > 1) {
    std::array<uint64_t, 256> weights = frequencies;
    std::array<uint32_t, 256> lengths = huffmanLengths(weights);
    while (*std::max_element(lengths.begin(), lengths.end()) > kMaxWrittenCodeLength) {
      for (uint64_t& w : weights) w = w == 0 ? 0 : (w >> 1) | 1;  // flatten, keep every symbol
      lengths = huffmanLengths(weights);
    }
    for (CodeEntry& entry : table) entry.length = lengths[entry.symbol];
  }
  std::stable_sort(table.begin(), table.end(),
                   [](const CodeEntry& a, const CodeEntry& b) { return a.length > b.length; });
  uint32_t counter = 0;
  for (size_t i = 0; i < table.size(); ++i) {
    if (i > 0 && table[i].length != table[i - 1].length) {
      counter >>= table[i - 1].length - table[i].length;
    }
    table[i].code = counter++;
  }
  return table;
}

class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>* out) : out_(out) {}
  // Writes the low `length` bits of `value`, most significant first; `length` is at most 32.
  void put(uint64_t value, uint32_t length) {
    pending_ = (pending_ << length) | (value & ((uint64_t{1} << length) - 1));
    pendingBits_ += length;
    while (pendingBits_ >= 8) {
      pendingBits_ -= 8;
      out_->push_back(static_cast<uint8_t>(pending_ >> pendingBits_));
    }
  }
  void finish() {
    if (pendingBits_ > 0) out_->push_back(static_cast<uint8_t>(pending_ << (8 - pendingBits_)));
    pendingBits_ = 0;
  }

 private:
  std::vector<uint8_t>* out_;
  uint64_t pending_ = 0;
  uint32_t pendingBits_ = 0;
};

}  // namespace

bool encodeHuffmanStage(std::span<const uint8_t> symbols, std::vector<uint8_t>* block) {
  if (symbols.size() > UINT32_MAX) return false;
  std::array<uint64_t, 256> frequencies{};
  for (uint8_t s : symbols) ++frequencies[s];
  if (std::count(frequencies.begin(), frequencies.end(), 0) == 0) return false;

  try {
    const std::vector<CodeEntry> table = buildCodeTable(frequencies);
    std::array<const CodeEntry*, 256> codeOf{};
    for (const CodeEntry& entry : table) codeOf[entry.symbol] = &entry;

    std::vector<uint8_t> stage;
    stage.reserve(5 + 2 * table.size() + symbols.size() / 2);
    stage.push_back(static_cast<uint8_t>(table.size()));
    for (const CodeEntry& entry : table) {
      stage.push_back(entry.symbol);
      stage.push_back(static_cast<uint8_t>(entry.length));
    }
    const uint32_t count = static_cast<uint32_t>(symbols.size());
    for (int shift = 24; shift >= 0; shift -= 8)
      stage.push_back(static_cast<uint8_t>(count >> shift));
    BitWriter writer(&stage);
    for (uint8_t s : symbols) writer.put(codeOf[s]->code, codeOf[s]->length);
    writer.finish();
    block->insert(block->end(), stage.begin(), stage.end());
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}
