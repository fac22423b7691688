#pragma once

#include <cstdint>
#include <span>
#include <vector>

// QuickLZ 1.4.0 blocks at compression level 3, without streaming: codec types 4 and 6. The layout
// is described at the top of QuickLz.cpp.

struct QuickLzHeader {
  uint32_t headerSize;  // 3 or 9
  uint64_t totalSize;   // the whole block, header included
  uint64_t decompressedSize;
  bool compressed;  // false: the data follows the header verbatim
};

// Reads the header of `block`. Returns false when the block is shorter than its header, when the
// header does not describe a level-3 block without streaming, when its total size is below the
// header's size or above block.size(), or when its decompressed size cannot come from its body
// (a stored body of another size; more than 65 bytes per byte of a compressed body). A size read
// from a valid header is therefore safe to allocate.
bool quickLzReadHeader(std::span<const uint8_t> block, QuickLzHeader* header);

// Decompresses `block` into `output` and stores the decompressed size in `*size`. Returns false,
// reading nothing outside `block` and writing nothing outside `output`, for a malformed block (see
// quickLzReadHeader; a match with offset 0, reaching before the output's start or past the
// decompressed size; a stream that ends early) or one whose decompressed size exceeds
// output.size().
bool quickLzDecompress(std::span<const uint8_t> block, std::span<uint8_t> output, uint64_t* size);

// Compresses `input` into one block, replacing `*block`. Incompressible input, and the empty
// input, give a stored block. Returns false for inputs of more than 0xFFFFFFFF - 400 bytes or when
// memory runs out.
bool quickLzCompress(std::span<const uint8_t> input, std::vector<uint8_t>* block);
