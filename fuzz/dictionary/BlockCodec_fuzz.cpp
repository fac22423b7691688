// Feeds arbitrary bytes to BlockCodec::outputBound and BlockCodec::decodeBlock for every codec
// type. Input: the output capacity (u16, little-endian), then the block. The output buffer has
// exactly that capacity, so the sanitizers catch any write past it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "engine/dictionary/BlockCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint64_t capacity = uint64_t{data[0]} | (uint64_t{data[1]} << 8);
  const uint8_t* block = data + 2;
  const uint64_t packedLength = size - 2;
  static BlockCodec codec;  // kept between inputs, as a dictionary keeps it between blocks
  for (uint32_t type = 0; type <= 11; ++type) {
    uint64_t bound = 0;
    codec.outputBound(block, packedLength, static_cast<uint32_t>(packedLength), &bound, type);
    std::unique_ptr<uint8_t[]> output(new uint8_t[capacity]);
    uint64_t length = capacity;
    if (codec.decodeBlock(block, packedLength, output.get(), &length, type) == 1 &&
        length > capacity) {
      std::abort();
    }
  }
  return 0;
}
