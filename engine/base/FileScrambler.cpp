#include "FileScrambler.h"

#include "ScramblerKeys.h"

void FileScrambler::reset() {
  periodCounter_ = scrambler_keys::kFirstRunLength;
  countdown_ = scrambler_keys::kFirstCountdown;
  keyByteA_ = scrambler_keys::kRunEdgeKey;
  keyByteB_ = scrambler_keys::kRunInnerKey;
  keyWord_ = scrambler_keys::kResetWord;
}

void FileScrambler::rollingXor(uint8_t* buffer, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (countdown_ == 0) {
      ++periodCounter_;
      countdown_ = periodCounter_;
    }
    const bool edge = countdown_ == periodCounter_ || countdown_ == 1;
    buffer[i] ^= edge ? keyByteA_ : keyByteB_;
    --countdown_;
  }
}

void FileScrambler::xorBytes(uint8_t* buffer, size_t length, size_t offset, uint32_t startIndex) {
  for (size_t i = offset; i < length; ++i) {
    buffer[i] ^= scrambler_keys::kByteKeys[(startIndex + (i - offset)) & 1];
  }
}

void FileScrambler::xorWords(uint8_t* buffer, size_t length, size_t offset, uint32_t startIndex) {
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
  xorBytes(buffer, length, i, 0);
}
