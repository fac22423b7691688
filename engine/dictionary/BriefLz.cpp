// BriefLZ blocks (codec types 8 and 10).
//
// Block layout:
//
//   0    u32, little-endian   depacked length (the low byte first, like QuickLZ's sizes)
//   4    ...                  BriefLZ stream
//
// Stream: the first byte is a literal. The rest is a sequence of items, each announced by one
// bit: 0 for a literal byte, 1 for a match. Bits come from 16-bit tag words (little-endian), most
// significant bit first; a tag word stands in the byte stream where the first of its bits is
// needed, so a reader takes a new tag from the current position whenever the previous one is used
// up. A match is the bit 1, a gamma number g1, a gamma number g2 and one byte b: it copies
// g1 + 2 bytes from ((g2 - 2) << 8) + b + 1 bytes back, byte by byte (an overlapping copy
// repeats). A gamma number n >= 2 is written as the bits of n after its leading 1, most
// significant first, each followed by 1 when more bits follow and by 0 after the last. Items
// continue until the depacked length is reached; no match runs past it.

#include "engine/dictionary/BriefLz.h"

#include <algorithm>
#include <bit>
#include <new>

namespace {

constexpr uint32_t kNoPosition = UINT32_MAX;
constexpr uint32_t kHashBits = 16;
constexpr size_t kMinMatch = 4;
// Chain positions tried per match search: enough for dictionary text, bounded for the worst input.
constexpr int kMaxChain = 64;
constexpr uint64_t kMaxGamma = uint64_t{1} << 32;

class TagReader {
 public:
  explicit TagReader(std::span<const uint8_t> stream) : stream_(stream) {}

  size_t position() const { return position_; }
  bool atEnd() const { return position_ == stream_.size(); }
  uint8_t takeByte() { return stream_[position_++]; }

  bool bit(uint32_t* out) {
    if (bitsLeft_ == 0) {
      if (stream_.size() - position_ < 2) return false;
      tag_ = uint32_t{stream_[position_]} | (uint32_t{stream_[position_ + 1]} << 8);
      position_ += 2;
      bitsLeft_ = 16;
    }
    --bitsLeft_;
    *out = (tag_ >> bitsLeft_) & 1u;
    return true;
  }

  bool gamma(uint64_t* out) {
    uint64_t value = 1;
    uint32_t more = 1;
    while (more) {
      uint32_t next;
      if (!bit(&next)) return false;
      value = 2 * value + next;
      if (value >= kMaxGamma || !bit(&more)) return false;
    }
    *out = value;
    return true;
  }

 private:
  std::span<const uint8_t> stream_;
  size_t position_ = 0;
  uint32_t tag_ = 0;
  uint32_t bitsLeft_ = 0;
};

class TagWriter {
 public:
  explicit TagWriter(std::vector<uint8_t>* out) : out_(out) {}

  void bit(uint32_t value) {
    if (bitsLeft_ == 0) {
      flush();
      tagPosition_ = out_->size();
      out_->insert(out_->end(), 2, 0);
      bitsLeft_ = 16;
      tag_ = 0;
      open_ = true;
    }
    tag_ = (tag_ << 1) | value;
    --bitsLeft_;
  }

  void gamma(uint64_t value) {
    for (int i = std::bit_width(value) - 2; i >= 0; --i) {
      bit((value >> i) & 1u);
      bit(i > 0 ? 1u : 0u);
    }
  }

  void flush() {
    if (!open_) return;
    const uint32_t word = tag_ << bitsLeft_;
    (*out_)[tagPosition_] = static_cast<uint8_t>(word);
    (*out_)[tagPosition_ + 1] = static_cast<uint8_t>(word >> 8);
    open_ = false;
  }

 private:
  std::vector<uint8_t>* out_;
  size_t tagPosition_ = 0;
  uint32_t tag_ = 0;
  uint32_t bitsLeft_ = 0;
  bool open_ = false;
};

uint32_t gammaBits(uint64_t value) { return 2 * (std::bit_width(value) - 1); }

struct Match {
  size_t length = 0;
  size_t offset = 0;
};

bool worthwhile(const Match& match) {
  if (match.length < kMinMatch) return false;
  const uint64_t bits =
      1 + gammaBits(match.length - 2) + gammaBits(((match.offset - 1) >> 8) + 2) + 8;
  return bits < 9 * uint64_t{match.length};
}

// Hash chains over the positions of the input whose next four bytes are known. One finder serves
// each thread, and a new input empties only the buckets the last one filled: filling all 64 Ki
// heads for each of the many small sub-blocks of a dictionary of kanji words took most of its
// writer's time.
class ChainFinder {
 public:
  ChainFinder() : head_(size_t{1} << kHashBits, kNoPosition) {}

  void reset(std::span<const uint8_t> input) {
    for (uint32_t hash : filled_) head_[hash] = kNoPosition;
    filled_.clear();
    input_ = input;
    previous_.assign(input.size(), 0);
  }

  void insert(size_t position) {
    if (position + kMinMatch > input_.size()) return;
    const uint32_t hash = hashAt(position);
    if (head_[hash] == kNoPosition) filled_.push_back(hash);
    previous_[position] = head_[hash];
    head_[hash] = static_cast<uint32_t>(position);
  }

  // The longest match at `position` among the nearest chain entries; the nearest on equal length.
  Match find(size_t position) const {
    Match best;
    if (position + kMinMatch > input_.size()) return best;
    const size_t limit = input_.size() - position;
    int tries = 0;
    for (uint32_t candidate = head_[hashAt(position)];
         candidate != kNoPosition && tries < kMaxChain; candidate = previous_[candidate], ++tries) {
      if (best.length > 0 && input_[candidate + best.length] != input_[position + best.length]) {
        continue;
      }
      size_t length = 0;
      while (length < limit && input_[candidate + length] == input_[position + length]) ++length;
      if (length > best.length) best = {length, position - candidate};
      if (length == limit) break;
    }
    return best;
  }

 private:
  uint32_t hashAt(size_t position) const {
    const uint32_t bytes = uint32_t{input_[position]} | (uint32_t{input_[position + 1]} << 8) |
                           (uint32_t{input_[position + 2]} << 16) |
                           (uint32_t{input_[position + 3]} << 24);
    return (bytes * 2654435761u) >> (32 - kHashBits);
  }

  std::span<const uint8_t> input_;
  std::vector<uint32_t> head_;
  std::vector<uint32_t> previous_;
  std::vector<uint32_t> filled_;  // the buckets whose head is set
};

}  // namespace

bool briefLzBlockLength(std::span<const uint8_t> block, uint32_t* length) {
  if (block.size() < kBriefLzLengthBytes) return false;
  *length = uint32_t{block[0]} | (uint32_t{block[1]} << 8) | (uint32_t{block[2]} << 16) |
            (uint32_t{block[3]} << 24);
  return true;
}

bool briefLzDepack(std::span<const uint8_t> stream, std::span<uint8_t> output, uint32_t length,
                   uint64_t* written) {
  if (length > output.size()) return false;
  if (length == 0) {
    *written = 0;
    return true;
  }
  if (stream.empty()) return false;
  TagReader reader(stream);
  size_t count = 0;
  output[count++] = reader.takeByte();
  while (count < length) {
    uint32_t isMatch;
    if (!reader.bit(&isMatch)) return false;
    if (!isMatch) {
      if (reader.atEnd()) return false;
      output[count++] = reader.takeByte();
      continue;
    }
    uint64_t lengthCode;
    uint64_t offsetCode;
    if (!reader.gamma(&lengthCode) || !reader.gamma(&offsetCode) || reader.atEnd()) return false;
    const uint64_t matchLength = lengthCode + 2;
    const uint64_t offset = ((offsetCode - 2) << 8) + reader.takeByte() + 1;
    if (offset > count || matchLength > length - count) return false;
    for (uint64_t i = 0; i < matchLength; ++i, ++count) output[count] = output[count - offset];
  }
  *written = count;
  return true;
}

bool briefLzPack(std::span<const uint8_t> input, std::vector<uint8_t>* stream) {
  if (input.empty()) return true;
  try {
    std::vector<uint8_t> out;
    out.reserve(input.size() / 2 + 16);
    out.push_back(input[0]);
    TagWriter tags(&out);
    thread_local ChainFinder finder;
    finder.reset(input);
    finder.insert(0);
    size_t position = 1;
    Match current = finder.find(position);
    while (position < input.size()) {
      finder.insert(position);
      if (worthwhile(current)) {
        // One step of lazy matching: a literal now can buy a longer match one byte later.
        const Match next = finder.find(position + 1);
        if (!worthwhile(next) || next.length <= current.length + 1) {
          tags.bit(1);
          tags.gamma(current.length - 2);
          tags.gamma(((current.offset - 1) >> 8) + 2);
          out.push_back(static_cast<uint8_t>((current.offset - 1) & 0xFF));
          for (size_t i = 1; i < current.length; ++i) finder.insert(position + i);
          position += current.length;
          current = finder.find(position);
          continue;
        }
        tags.bit(0);
        out.push_back(input[position++]);
        current = next;
        continue;
      }
      tags.bit(0);
      out.push_back(input[position++]);
      current = finder.find(position);
    }
    tags.flush();
    stream->insert(stream->end(), out.begin(), out.end());
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool encodeBriefLzBlock(std::span<const uint8_t> input, std::vector<uint8_t>* block) {
  if (input.size() > UINT32_MAX) return false;
  try {
    std::vector<uint8_t> out;
    const uint32_t length = static_cast<uint32_t>(input.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(length >> (8 * i)));
    if (!briefLzPack(input, &out)) return false;
    block->swap(out);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}
