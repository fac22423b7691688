#pragma once

#include <cstdint>

#include "engine/dictionary/BurrowsWheeler.h"
#include "engine/dictionary/CodecArray.h"
#include "engine/dictionary/HuffmanCoding.h"
#include "engine/dictionary/MoveToFront.h"

// Codec types of a compressed dictionary's block header. The members of a pair decode alike;
// they differ in how the dictionary reads the decoded bytes (compact, or two bytes per unit).
enum BlockCodecType : uint32_t {
  kCodecUncoded = 0,
  kCodecHuffman = 1,
  kCodecHuffmanTwoByte = 2,
  kCodecQuickLz = 4,
  kCodecQuickLzTwoByte = 6,
  kCodecBriefLz = 8,
  kCodecBriefLzTwoByte = 10,
};

// True for the codec types a block header may name, 0 (uncoded) among them.
constexpr bool isBlockCodecType(uint32_t type) {
  return type == kCodecUncoded || type == kCodecHuffman || type == kCodecHuffmanTwoByte ||
         type == kCodecQuickLz || type == kCodecQuickLzTwoByte || type == kCodecBriefLz ||
         type == kCodecBriefLzTwoByte;
}

// Decodes the coded word text of a compressed dictionary's sub-blocks: types 1 and 2 (canonical
// Huffman over a move-to-front stream of a Burrows-Wheeler transform), 4 and 6 (QuickLZ level 3)
// and 8 and 10 (BriefLZ). One per dictionary; used by one thread at a time. Its work buffers are
// kept between blocks and only grow, so decoding a block normally allocates nothing.
//
// The blocks come from a data file and are not trusted: every decoder checks the block against
// its packed length and the output against its capacity, and refuses a malformed block.
class BlockCodec {
 public:
  BlockCodec() = default;
  BlockCodec(const BlockCodec&) = delete;
  BlockCodec& operator=(const BlockCodec&) = delete;

  // Writes into `*bound` the decode-buffer size that a block of codec `type` needs when the words
  // of its sub-block hold `a` bytes of text at two bytes per unit: ((3a / 2) & ~3) + 4 for types 1,
  // 8 and 10, (a & ~3) + 4 for type 2 (in 64 bits, so that no `a` wraps), and the decompressed
  // size of the block's own header for types 4 and 6. Returns false, leaving `*bound` untouched,
  // for a type without a bound or a QuickLZ block whose header is not readable within
  // `packedLength` bytes.
  bool outputBound(const uint8_t* block, uint64_t packedLength, uint32_t a, uint64_t* bound,
                   uint32_t type) const;

  // Decodes the block of `packedLength` bytes at `block` into `output`. On entry `*length` holds
  // the output's capacity; after a successful decode it holds the number of bytes written.
  // Returns 1 on success, 0 for an unknown type, a block whose text does not fit the capacity, a
  // malformed block or an allocation failure. It never reads outside the block nor writes outside
  // the capacity; after a failure the output's contents are unspecified and `*length` unchanged.
  uint8_t decodeBlock(const uint8_t* block, uint64_t packedLength, uint8_t* output,
                      uint64_t* length, uint32_t type);

 private:
  uint8_t decodeHuffmanBlock(std::span<const uint8_t> block, std::span<uint8_t> output,
                             uint64_t* written);
  uint8_t decodeQuickLzBlock(std::span<const uint8_t> block, std::span<uint8_t> output,
                             uint64_t* written);
  uint8_t decodeBriefLzBlock(std::span<const uint8_t> block, std::span<uint8_t> output,
                             uint64_t* written);

  InverseBwtDecoder inverseBwt_;
  MoveToFrontDecoder moveToFront_;
  HuffmanDecoder huffman_;
  CodecArray<uint8_t> huffmanOutput_;
  CodecArray<uint8_t> moveToFrontOutput_;
};
