#pragma once

#include <cstdint>
#include <span>
#include <vector>

// BriefLZ blocks: codec types 8 and 10. The layout is described at the top of BriefLz.cpp.

inline constexpr size_t kBriefLzLengthBytes = 4;

// Reads the depacked length in front of a BriefLZ block; false when the block is shorter than it.
bool briefLzBlockLength(std::span<const uint8_t> block, uint32_t* length);

// Depacks `length` bytes from the BriefLZ stream `stream` into `output` and stores the number of
// bytes written (`length`) in `*written`. Returns false, reading nothing outside `stream` and
// writing nothing outside `output`, when `length` exceeds output.size() or the stream is
// malformed: it ends early, or a match reaches before the start of the output or past `length`.
bool briefLzDepack(std::span<const uint8_t> stream, std::span<uint8_t> output, uint32_t length,
                   uint64_t* written);

// Appends the BriefLZ stream of `input` to `*stream`.
bool briefLzPack(std::span<const uint8_t> input, std::vector<uint8_t>* stream);

// Writes `input` as one block (length, then stream), replacing `*block`. Returns false for inputs
// above 0xFFFFFFFF bytes or when memory runs out.
bool encodeBriefLzBlock(std::span<const uint8_t> input, std::vector<uint8_t>* block);
