#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/dictionary/CodecArray.h"

// The Huffman stage of codec types 1 and 2: a canonical code table followed by the code bits of a
// byte stream. The exact layout is described at the top of HuffmanCoding.cpp.

class HuffmanDecoder {
 public:
  // Decodes the Huffman stage that starts at the beginning of `block` into `output` (grown when
  // smaller than the symbol count) and stores the symbol count in `*symbolCount`. Returns false,
  // reading nothing outside `block`, when the block is malformed: a table that is truncated, not in
  // order of non-increasing length, or not a prefix code; more symbols than `maxSymbols` or than
  // the code bits present can carry; code bits that run out or lead off the tree. Also false when
  // `output` cannot be allocated.
  bool decode(std::span<const uint8_t> block, uint32_t maxSymbols, CodecArray<uint8_t>* output,
              uint32_t* symbolCount);

 private:
  // Child indices are 1-based; 0 means no child. Only nodes marked as leaves carry a symbol.
  struct Node {
    uint32_t child[2];
    uint8_t symbol;
    uint8_t isLeaf;
  };

  bool insertCode(uint32_t code, uint32_t length, uint8_t symbol);
  uint32_t newNode();
  bool decodeSymbols(std::span<const uint8_t> bits, uint32_t count, uint8_t* output) const;

  uint32_t root_ = 0;
  CodecArray<Node> nodes_;
  size_t nodeCount_ = 0;
};

// Appends the Huffman stage of `symbols` to `*block`. Returns false when the stream holds all 256
// byte values (the table has room for 255 entries) or more than 0xFFFFFFFF symbols; `*block` is
// then unchanged.
bool encodeHuffmanStage(std::span<const uint8_t> symbols, std::vector<uint8_t>* block);
