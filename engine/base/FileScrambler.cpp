/*
 * XORs data with one of two key patterns, as a continuing stream or from a position inside a file.
 * Scheme 0 lives in periodCounter_ and countdown_: reset() starts them, rollingXor() advances them
 * byte by byte, and resetAndSkip() computes them for an offset, which applyAt() uses on a local
 * instance. Scheme 1 needs no state, as position alone picks the key byte.
 */
#include "FileScrambler.h"

#include <algorithm>
#include <cmath>

#include "ScramblerKeys.h"

void FileScrambler::reset() {
  periodCounter_ = scrambler_keys::kFirstRunLength;
  countdown_ = scrambler_keys::kFirstCountdown;
  keyByteA_ = scrambler_keys::kRunEdgeKey;
  keyByteB_ = scrambler_keys::kRunInnerKey;
  keyWord_ = scrambler_keys::kResetWord;
}

// A run's edge bytes one at a time, the inner bytes between them in one loop.
void FileScrambler::rollingXor(uint8_t* buffer, size_t length) {
  size_t i = 0;
  while (i < length) {
    // The next run opens only when another byte arrives, so a call ending on a run's last byte
    // leaves countdown_ at 0.
    if (countdown_ == 0) {
      ++periodCounter_;
      countdown_ = periodCounter_;
    }
    if (countdown_ == periodCounter_ || countdown_ == 1) {
      buffer[i++] ^= keyByteA_;
      --countdown_;
      continue;
    }
    // With run length 5 and countdown 4 the next edge is at 1, so up to 3 bytes take key byte B. A
    // countdown above the run length stops at the run length first.
    const int32_t nextEdge = countdown_ > periodCounter_ ? periodCounter_ : 1;
    const size_t inner = std::min<size_t>(static_cast<size_t>(countdown_ - nextEdge), length - i);
    for (size_t k = 0; k < inner; ++k) buffer[i + k] ^= keyByteB_;
    i += inner;
    countdown_ -= static_cast<int32_t>(inner);
  }
}

void FileScrambler::resetAndSkip(uint64_t count) {
  reset();
  const auto start = static_cast<uint64_t>(countdown_);
  if (count <= start) {
    countdown_ = static_cast<int32_t>(start - count);
    return;
  }
  // After the first run come runs of first + 1, first + 2, ... bytes: k whole runs take
  // k (first + 1) + k (k - 1) / 2 bytes.
  const uint64_t left = count - start;
  const auto first = static_cast<uint64_t>(periodCounter_);
  const auto wholeRuns = [first](uint64_t k) { return k * (first + 1) + k * (k - 1) / 2; };
  const double b = 2.0 * static_cast<double>(first) + 1.0;
  // Positive root of k * k + b * k = 2 * left, a floating-point estimate that the loops below
  // correct in integers. With first 3 and left 10 it gives k = 2: runs of 4 and 5 take 9 bytes,
  // leaving 1 byte into a run of 6.
  auto k = static_cast<uint64_t>((std::sqrt(b * b + 8.0 * static_cast<double>(left)) - b) / 2.0);
  while (k > 0 && wholeRuns(k) > left) --k;
  while (wholeRuns(k + 1) <= left) ++k;
  const uint64_t into = left - wholeRuns(k);
  // Matches what rollingXor() leaves at a run's end, so the next byte opens the longer run.
  if (into == 0) {
    periodCounter_ = static_cast<int32_t>(first + k);
    countdown_ = 0;
  } else {
    periodCounter_ = static_cast<int32_t>(first + k + 1);
    countdown_ = static_cast<int32_t>(first + k + 1 - into);
  }
}

void FileScrambler::applyAt(int32_t scheme, uint8_t* bytes, size_t length, uint64_t offset,
                            uint64_t fileSize) {
  if (scheme == 0) {
    FileScrambler scrambler;
    scrambler.resetAndSkip(offset);
    scrambler.rollingXor(bytes, length);
  } else if (scheme == 1) {
    const uint32_t word = scrambler_keys::kWordKeys[0];
    const uint8_t key[4] = {static_cast<uint8_t>(word >> 24), static_cast<uint8_t>(word >> 16),
                            static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)};
    // Whole groups end here; a file shorter than a group has none.
    const uint64_t groups = fileSize < 4 ? 0 : fileSize - fileSize % 4;
    // The key follows the file position, so a piece may start inside a group. In a 10-byte file,
    // bytes 8 and 9 take key bytes 0 and 1.
    for (size_t i = 0; i < length; ++i) {
      const uint64_t at = offset + i;
      bytes[i] ^= at < groups ? key[at % 4] : scrambler_keys::kByteKeys[(at - groups) & 1];
    }
  }
}

void FileScrambler::xorBytes(uint8_t* buffer, size_t length, size_t offset, uint32_t startIndex) {
  // length is an end index, not a count: offset 2 and length 5 cover bytes 2 to 4.
  for (size_t i = offset; i < length; ++i) {
    buffer[i] ^= scrambler_keys::kByteKeys[(startIndex + (i - offset)) & 1];
  }
}

void FileScrambler::xorWords(uint8_t* buffer, size_t length, size_t offset, uint32_t startIndex) {
  // Keeps length - offset from wrapping below.
  if (offset >= length) return;
  if (length - offset < 4) {
    xorBytes(buffer, length, offset, startIndex);
    return;
  }
  const uint32_t word = scrambler_keys::kWordKeys[0];
  const uint8_t key[4] = {static_cast<uint8_t>(word >> 24), static_cast<uint8_t>(word >> 16),
                          static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)};
  size_t i = offset;
  for (; length - i >= 4; i += 4) {
    for (size_t k = 0; k < 4; ++k) buffer[i + k] ^= key[k];
  }
  // The tail restarts at key byte 0 whatever startIndex was, as applyAt() does after the last
  // group.
  xorBytes(buffer, length, i, 0);
}
