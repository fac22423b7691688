/*
 * Turns one packed block back into word text by dispatching on its codec type. A caller can size
 * its buffer with outputBound and then pass that buffer to decodeBlock, which wraps both memory
 * areas in spans and hands them to one decoder. QuickLZ and BriefLZ blocks unpack straight into
 * the output, while Huffman blocks pass through two member buffers first, so calls on one object
 * must not overlap.
 */
#include "engine/dictionary/BlockCodec.h"

#include "engine/dictionary/BriefLz.h"
#include "engine/dictionary/QuickLz.h"

namespace {

// The primary index of the transform travels in front of the text through both stages.
constexpr uint32_t kPrimaryIndexBytes = 4;

}  // namespace

bool BlockCodec::outputBound(const uint8_t* block, uint64_t packedLength, uint32_t a,
                             uint64_t* bound, uint32_t type) const {
  const uint64_t units = a;
  switch (type) {
    // For a = 10 this gives 30 / 2 = 15, rounded down to 12, plus 4, so 16 bytes.
    case kCodecHuffman:
    case kCodecBriefLz:
    case kCodecBriefLzTwoByte:
      *bound = ((3 * units / 2) & ~uint64_t{3}) + 4;
      return true;
    case kCodecHuffmanTwoByte:
      *bound = (units & ~uint64_t{3}) + 4;
      return true;
    case kCodecQuickLz:
    case kCodecQuickLzTwoByte: {
      QuickLzHeader header;
      if (block == nullptr || !quickLzReadHeader({block, packedLength}, &header)) return false;
      *bound = header.decompressedSize;
      return true;
    }
    default:
      return false;
  }
}

uint8_t BlockCodec::decodeBlock(const uint8_t* block, uint64_t packedLength, uint8_t* output,
                                uint64_t* length, uint32_t type) {
  if (length == nullptr || (block == nullptr && packedLength > 0) ||
      (output == nullptr && *length > 0)) {
    return 0;
  }
  const std::span<const uint8_t> in(block, packedLength);
  // The capacity is captured here because the decoders later store the written size through the
  // same pointer.
  const std::span<uint8_t> out(output, *length);
  switch (type) {
    case kCodecHuffman:
    case kCodecHuffmanTwoByte:
      return decodeHuffmanBlock(in, out, length);
    case kCodecQuickLz:
    case kCodecQuickLzTwoByte:
      return decodeQuickLzBlock(in, out, length);
    case kCodecBriefLz:
    case kCodecBriefLzTwoByte:
      return decodeBriefLzBlock(in, out, length);
    default:
      return 0;
  }
}

uint8_t BlockCodec::decodeHuffmanBlock(std::span<const uint8_t> block, std::span<uint8_t> output,
                                       uint64_t* written) {
  // The stream holds the index besides the text, so a capacity of 16 admits 20 symbols.
  const uint64_t maxSymbols = output.size() + kPrimaryIndexBytes;
  uint32_t count = 0;
  if (!huffman_.decode(block, maxSymbols > UINT32_MAX ? UINT32_MAX : uint32_t(maxSymbols),
                       &huffmanOutput_, &count)) {
    return 0;
  }
  // Fewer than four symbols cannot hold the primary index that the inverse transform needs.
  if (count < kPrimaryIndexBytes || !moveToFrontOutput_.ensure(count)) return 0;
  const std::span<uint8_t> transformed(moveToFrontOutput_.data(), count);
  moveToFront_.decode({huffmanOutput_.data(), count}, transformed);
  return inverseBwt_.decode(transformed, output, written) ? 1 : 0;
}

uint8_t BlockCodec::decodeQuickLzBlock(std::span<const uint8_t> block, std::span<uint8_t> output,
                                       uint64_t* written) {
  return quickLzDecompress(block, output, written) ? 1 : 0;
}

uint8_t BlockCodec::decodeBriefLzBlock(std::span<const uint8_t> block, std::span<uint8_t> output,
                                       uint64_t* written) {
  uint32_t depackedLength;
  if (!briefLzBlockLength(block, &depackedLength)) return 0;
  // The length check above guarantees the four prefix bytes, so subspan stays in range;
  // briefLzDepack refuses a length above the capacity.
  return briefLzDepack(block.subspan(kBriefLzLengthBytes), output, depackedLength, written) ? 1 : 0;
}
