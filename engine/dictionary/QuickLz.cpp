// QuickLZ 1.4.0 blocks, compression level 3, no streaming buffer (codec types 4 and 6).
//
// clang-format off
// Header (3 bytes for inputs of fewer than 216 bytes, else 9):
//
//   0    u8               flags: bit 0 compressed (0 stored), bit 1 nine-byte header,
//                         bits 2-3 compression level (3), bits 4-5 streaming (0), bit 6 set
//   1    u8 or u32 LE     total size of the block, header included
//   2/5  u8 or u32 LE     decompressed size
//
// A stored block holds the decompressed bytes verbatim after the header. A compressed block holds
// groups of one control word (u32 LE) and up to 31 items. Bit i of the control word (bit 0 first)
// says whether item i is a match (1) or a literal byte (0); bit 31 is a marker, so that a control
// word shifted down to the value 1 is used up. A match is a token of 1 to 4 bytes, read as a
// little-endian value t:
//
//   token t                      bytes  offset                  length
//   t & 3 == 0                   1      (t & 0xFF) >> 2         3
//   t & 3 == 1                   2      (t & 0xFFFF) >> 2       3
//   t & 3 == 2                   2      (t & 0xFFFF) >> 6       ((t >> 2) & 15) + 3
//   t & 3 == 3, t & 127 != 3     3      (t >> 7) & 0x1FFFF      ((t >> 2) & 31) + 2
//   t & 127 == 3                 4      t >> 15                 ((t >> 7) & 255) + 3
// clang-format on
//
// and copies its length from `offset` bytes back, byte by byte (an overlapping copy repeats).
// Matches start no later than 11 bytes before the end and leave at least the last 4 bytes as
// literals, so the decoder may take every literal flag it meets within the last 11 bytes as the
// start of the literal tail. Before the tail it copies runs of up to four literals at once, as
// many as the control word's low four bits announce.

#include "engine/dictionary/QuickLz.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr uint8_t kFlagCompressed = 0x01;
constexpr uint8_t kFlagLongHeader = 0x02;
// Level 3 in bits 2-3, no streaming in bits 4-5, bit 6 always set.
constexpr uint8_t kFlagsFixedMask = 0x7C;
constexpr uint8_t kFlagsFixed = 0x4C;
constexpr size_t kShortHeaderLimit = 216;
constexpr uint64_t kMaxInput = 0xFFFFFFFFull - 400;
// Matches start at most this many bytes before the end; literals after that are the tail.
constexpr size_t kTailLength = 11;
constexpr size_t kMatchFreeEnd = 4;
constexpr size_t kMaxMatch = 255;
constexpr size_t kMaxOffset = 131070;
constexpr uint32_t kControlMarker = 0x80000000u;
// No item yields more than 65 output bytes per input byte (a four-byte token copies at most 258),
// which bounds the decompressed size a header may claim for its body.
constexpr uint64_t kMaxExpansion = 65;
// Literal flags in the low four bits of a control word before its first match flag.
constexpr uint8_t kLiteralRun[16] = {4, 0, 1, 0, 2, 0, 1, 0, 3, 0, 1, 0, 2, 0, 1, 0};

uint32_t readLittleEndian32(const uint8_t* bytes) {
  return uint32_t{bytes[0]} | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16) |
         (uint32_t{bytes[3]} << 24);
}

void writeLittleEndian32(uint8_t* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

struct Match {
  size_t tokenSize;
  size_t offset;
  size_t length;
};

Match decodeToken(uint32_t t) {
  if ((t & 3) == 0) return {1, (t & 0xFF) >> 2, 3};
  if ((t & 3) == 1) return {2, (t & 0xFFFF) >> 2, 3};
  if ((t & 3) == 2) return {2, (t & 0xFFFF) >> 6, ((t >> 2) & 15) + 3};
  if ((t & 127) != 3) return {3, (t >> 7) & 0x1FFFF, ((t >> 2) & 31) + 2};
  return {4, t >> 15, ((t >> 7) & 255) + 3};
}

// Decodes the items of a compressed block; `in` starts after the header.
bool decompressItems(std::span<const uint8_t> in, std::span<uint8_t> out) {
  const size_t size = out.size();
  size_t read = 0;
  size_t written = 0;
  uint32_t control = 1;
  for (;;) {
    if (control == 1) {
      if (in.size() - read < 4) return false;
      control = readLittleEndian32(in.data() + read);
      read += 4;
    }
    if (control & 1) {
      uint8_t tokenBytes[4] = {0, 0, 0, 0};
      std::memcpy(tokenBytes, in.data() + read, std::min<size_t>(4, in.size() - read));
      const Match match = decodeToken(readLittleEndian32(tokenBytes));
      if (in.size() - read < match.tokenSize) return false;
      read += match.tokenSize;
      if (match.offset == 0 || match.offset > written || match.length > size - written) {
        return false;
      }
      for (size_t i = 0; i < match.length; ++i, ++written)
        out[written] = out[written - match.offset];
      control >>= 1;
    } else if (written + kTailLength < size) {
      const size_t run = kLiteralRun[control & 0xF];
      if (in.size() - read < run) return false;
      std::memcpy(out.data() + written, in.data() + read, run);
      read += run;
      written += run;
      control >>= run;
    } else {
      while (written < size) {
        if (control == 1) {
          if (in.size() - read < 4) return false;
          read += 4;
          control = kControlMarker;
        }
        if (read == in.size()) return false;
        out[written++] = in[read++];
        control >>= 1;
      }
      return true;
    }
  }
}

// The compressor's match finder: 4096 buckets of the last 16 positions whose first three bytes
// hash to the bucket, with a wrapping count of insertions per bucket.
// Only the counts are cleared for a new input: a bucket's slot is read only once its count shows
// it written (slots fill in order, and a count wraps only after all 16 are written). One finder
// serves each thread: making and clearing the 256 KiB of positions for each of the many small
// sub-blocks of a dictionary of kanji words took most of its writer's time.
class MatchFinder {
 public:
  void reset(std::span<const uint8_t> input) {
    input_ = input;
    std::memset(counts_, 0, sizeof counts_);
  }

  static uint32_t hashOf(uint32_t threeBytes) { return (threeBytes ^ (threeBytes >> 12)) & 0xFFF; }
  uint32_t threeBytesAt(size_t position) const {
    return uint32_t{input_[position]} | (uint32_t{input_[position + 1]} << 8) |
           (uint32_t{input_[position + 2]} << 16);
  }

  void insert(size_t position) {
    const uint32_t hash = hashOf(threeBytesAt(position));
    positions_[hash][counts_[hash] & 15] = static_cast<uint32_t>(position);
    ++counts_[hash];
  }

  // The longest earlier match of at least 3 bytes at `position` more than 2 bytes back, at most
  // `limit` bytes long (the nearer one on equal length); length 0 when there is none. Inserts
  // `position` afterwards.
  Match find(size_t position, size_t limit) {
    const uint32_t bytes = threeBytesAt(position);
    const uint32_t hash = hashOf(bytes);
    Match best{0, 0, 0};
    for (uint32_t k = 0; k < 16 && k < counts_[hash]; ++k) {
      const size_t candidate = positions_[hash][k];
      if (position - candidate <= 2 || threeBytesAt(candidate) != bytes) continue;
      size_t length = 3;
      while (length < limit && input_[candidate + length] == input_[position + length]) ++length;
      const size_t offset = position - candidate;
      if (length > best.length || (length == best.length && offset < best.offset)) {
        best = {0, offset, length};
      }
    }
    positions_[hash][counts_[hash] & 15] = static_cast<uint32_t>(position);
    ++counts_[hash];
    return best;
  }

 private:
  std::span<const uint8_t> input_;
  uint32_t positions_[4096][16];  // not cleared, see above
  uint8_t counts_[4096] = {};
};

void appendToken(size_t length, size_t offset, std::vector<uint8_t>* out) {
  uint32_t token;
  size_t size;
  if (length == 3 && offset <= 63) {
    token = static_cast<uint32_t>(offset << 2), size = 1;
  } else if (length == 3 && offset <= 16383) {
    token = static_cast<uint32_t>((offset << 2) | 1), size = 2;
  } else if (length <= 18 && offset <= 1023) {
    token = static_cast<uint32_t>(((length - 3) << 2) | (offset << 6) | 2), size = 2;
  } else if (length <= 33) {
    token = static_cast<uint32_t>(((length - 2) << 2) | (offset << 7) | 3), size = 3;
  } else {
    token = static_cast<uint32_t>(((length - 3) << 7) | (offset << 15) | 3), size = 4;
  }
  for (size_t i = 0; i < size; ++i) out->push_back(static_cast<uint8_t>(token >> (8 * i)));
}

// Control words are filled from the top: each item shifts the word right and puts its flag into
// bit 31, so the marker that starts at bit 31 reaches bit 0 after 31 items.
class ControlWords {
 public:
  explicit ControlWords(std::vector<uint8_t>* out) : out_(out) { start(); }
  bool full() const { return (word_ & 1) != 0; }
  void add(bool match) { word_ = (word_ >> 1) | (match ? kControlMarker : 0); }
  void next() {
    flush();
    start();
  }
  void finish() {
    while (!full()) word_ >>= 1;
    flush();
  }

 private:
  void start() {
    position_ = out_->size();
    out_->resize(position_ + 4);
    word_ = kControlMarker;
  }
  void flush() { writeLittleEndian32(out_->data() + position_, (word_ >> 1) | kControlMarker); }

  std::vector<uint8_t>* out_;
  size_t position_ = 0;
  uint32_t word_ = 0;
};

// Appends the compressed items of `input` (not empty) to `*out`, whose first `base` bytes are the
// header; false when the input does not compress well enough.
bool compressItems(std::span<const uint8_t> input, size_t base, std::vector<uint8_t>* out) {
  const size_t size = input.size();
  thread_local std::unique_ptr<MatchFinder> finder;
  if (!finder) finder = std::make_unique<MatchFinder>();
  finder->reset(input);
  ControlWords control(out);
  size_t position = 0;
  while (position + kTailLength <= size) {
    if (control.full()) {
      const size_t written = out->size() - base;
      if (position > 3 * (size / 4) && written > position - (position >> 5)) return false;
      control.next();
    }
    const size_t limit = std::min(kMaxMatch, size - kMatchFreeEnd - position);
    const Match match = finder->find(position, limit);
    if (match.length >= 3 && match.offset <= kMaxOffset) {
      for (size_t i = 1; i < match.length; ++i) finder->insert(position + i);
      control.add(true);
      appendToken(match.length, match.offset, out);
      position += match.length;
    } else {
      control.add(false);
      out->push_back(input[position++]);
    }
  }
  for (; position < size; ++position) {
    if (control.full()) control.next();
    control.add(false);
    out->push_back(input[position]);
  }
  control.finish();
  return true;
}

}  // namespace

bool quickLzReadHeader(std::span<const uint8_t> block, QuickLzHeader* header) {
  if (block.empty() || (block[0] & kFlagsFixedMask) != kFlagsFixed) return false;
  const bool longHeader = (block[0] & kFlagLongHeader) != 0;
  header->headerSize = longHeader ? 9 : 3;
  if (block.size() < header->headerSize) return false;
  header->compressed = (block[0] & kFlagCompressed) != 0;
  header->totalSize = longHeader ? readLittleEndian32(block.data() + 1) : block[1];
  header->decompressedSize = longHeader ? readLittleEndian32(block.data() + 5) : block[2];
  if (header->totalSize < header->headerSize || header->totalSize > block.size()) return false;
  const uint64_t body = header->totalSize - header->headerSize;
  return header->compressed ? header->decompressedSize <= kMaxExpansion * body
                            : header->decompressedSize == body;
}

bool quickLzDecompress(std::span<const uint8_t> block, std::span<uint8_t> output, uint64_t* size) {
  QuickLzHeader header;
  if (!quickLzReadHeader(block, &header) || header.decompressedSize > output.size()) return false;
  const std::span<const uint8_t> body =
      block.subspan(header.headerSize, header.totalSize - header.headerSize);
  const std::span<uint8_t> out = output.first(header.decompressedSize);
  if (header.compressed) {
    if (!decompressItems(body, out)) return false;
  } else if (!out.empty()) {
    std::memcpy(out.data(), body.data(), out.size());
  }
  *size = header.decompressedSize;
  return true;
}

bool quickLzCompress(std::span<const uint8_t> input, std::vector<uint8_t>* block) {
  if (input.size() > kMaxInput) return false;
  try {
    const size_t headerSize = input.size() < kShortHeaderLimit ? 3 : 9;
    std::vector<uint8_t> out(headerSize);
    bool compressed = !input.empty() && compressItems(input, headerSize, &out);
    // A short header cannot hold a total above 255; inputs below 216 bytes never come near it.
    if (compressed && headerSize == 3 && out.size() > 255) compressed = false;
    if (!compressed) {
      out.resize(headerSize);
      out.insert(out.end(), input.begin(), input.end());
    }
    out[0] = kFlagsFixed | (compressed ? kFlagCompressed : 0);
    if (headerSize == 3) {
      out[1] = static_cast<uint8_t>(out.size());
      out[2] = static_cast<uint8_t>(input.size());
    } else {
      out[0] |= kFlagLongHeader;
      writeLittleEndian32(out.data() + 1, static_cast<uint32_t>(out.size()));
      writeLittleEndian32(out.data() + 5, static_cast<uint32_t>(input.size()));
    }
    block->swap(out);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}
