// Block layout of codec types 1 and 2:
//
//   the Huffman stage (HuffmanCoding.cpp) of M = n + 4 symbols, which are
//   the move-to-front coding (MoveToFront.h) of
//   the Burrows-Wheeler stream (BurrowsWheeler.h) of the n text bytes:
//     u32 primary index, big-endian, then the n bytes of the last column.
//
// QuickLZ blocks (types 4 and 6) are laid out in QuickLz.cpp, BriefLZ blocks (types 8 and 10) in
// BriefLz.cpp.

#include "engine/dictionary/BlockEncoder.h"

#include <new>

#include "engine/dictionary/BlockCodec.h"
#include "engine/dictionary/BriefLz.h"
#include "engine/dictionary/BurrowsWheeler.h"
#include "engine/dictionary/HuffmanCoding.h"
#include "engine/dictionary/MoveToFront.h"
#include "engine/dictionary/QuickLz.h"

bool encodeHuffmanBlock(std::span<const uint8_t> text, std::vector<uint8_t>* block) {
  if (text.size() > kMaxBlockTextBytes) return false;
  try {
    std::vector<uint8_t> transformed;
    if (!burrowsWheelerForward(text, &transformed)) return false;
    std::vector<uint8_t> symbols;
    moveToFrontEncode(transformed, &symbols);
    std::vector<uint8_t> out;
    if (!encodeHuffmanStage(symbols, &out)) return false;
    block->swap(out);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool encodeBlock(uint32_t type, std::span<const uint8_t> text, std::vector<uint8_t>* block) {
  if (text.size() > kMaxBlockTextBytes) return false;
  switch (type) {
    case kCodecHuffman:
    case kCodecHuffmanTwoByte:
      return encodeHuffmanBlock(text, block);
    case kCodecQuickLz:
    case kCodecQuickLzTwoByte:
      return quickLzCompress(text, block);
    case kCodecBriefLz:
    case kCodecBriefLzTwoByte:
      return encodeBriefLzBlock(text, block);
    default:
      return false;
  }
}
