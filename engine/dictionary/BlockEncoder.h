#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Encoders of the block codecs, for the writers of compressed dictionaries. The engine itself
// only decodes (BlockCodec).

// The largest text one block may carry. A block holds the suffixes of the words that share their
// first two characters, which stays far below this even for a full English dictionary; the limit
// bounds the memory of the Burrows-Wheeler sort (20 bytes per text byte).
inline constexpr size_t kMaxBlockTextBytes = size_t{1} << 20;

// Encodes `text` as one block of codec `type` (1, 2, 4, 6, 8 or 10), replacing `*block`. Returns
// false, leaving `*block` unchanged, for another type, a text above kMaxBlockTextBytes, a text the
// coding cannot carry (types 1 and 2: see encodeHuffmanBlock) or when memory runs out.
bool encodeBlock(uint32_t type, std::span<const uint8_t> text, std::vector<uint8_t>* block);

// Types 1 and 2: the Burrows-Wheeler stream of `text` (primary index, then last column),
// move-to-front coded, then Huffman coded. Returns false when the move-to-front stream uses all
// 256 byte values, which the code table cannot hold; a writer then picks another codec.
bool encodeHuffmanBlock(std::span<const uint8_t> text, std::vector<uint8_t>* block);
