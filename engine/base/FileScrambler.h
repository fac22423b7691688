// FileScrambler: the reversible XOR of the engine's scrambled data files (key material:
// ScramblerKeys.h). Applying a scheme twice restores the data, so the same call scrambles and
// descrambles.
//
// Scheme 0 (rollingXor after a reset): the bytes form runs of growing length n, n + 1, n + 2,
// ...; the first and the last byte of each run are XORed with key byte A, the others with key
// byte B (a run of 1 byte: A; of 2: A A; of 3: A B A).
// Scheme 1 (xorWords): every whole 4-byte group is XORed with the key word; data shorter than 4
// bytes, and the 1 to 3 bytes after the last group, with the two key bytes in turn.
#pragma once

#include <cstddef>
#include <cstdint>

class FileScrambler {
 public:
  FileScrambler() { reset(); }

  // The fixed starting state of scheme 0.
  void reset();
  // Scheme 0 over the buffer, continuing from the current state.
  void rollingXor(uint8_t* buffer, size_t length);
  // The state of scheme 0 after a reset and count bytes, found without passing over them.
  void resetAndSkip(uint64_t count);
  // The scheme over length bytes that lie at offset of a file of fileSize bytes which the scheme
  // covers whole: they end as they would if the whole file were scrambled or descrambled at once.
  // Schemes other than 0 and 1 leave the bytes as they are.
  static void applyAt(int32_t scheme, uint8_t* bytes, size_t length, uint64_t offset,
                      uint64_t fileSize);
  // The bytes from offset to length XORed with the two key bytes in turn, starting with key
  // byte startIndex (0 or 1).
  static void xorBytes(uint8_t* buffer, size_t length, size_t offset, uint32_t startIndex);
  // Scheme 1 from offset: whole groups with the key word, the rest with xorBytes from its first
  // key byte; startIndex is where the key bytes start for data shorter than a group.
  static void xorWords(uint8_t* buffer, size_t length, size_t offset, uint32_t startIndex);

  int32_t periodCounter() const { return periodCounter_; }
  int32_t countdown() const { return countdown_; }

 private:
  int32_t periodCounter_ = 0;  // length of the current run
  int32_t countdown_ = 0;      // bytes left in the current run
  uint8_t keyByteA_ = 0;       // first and last byte of a run
  uint8_t keyByteB_ = 0;       // the bytes between
  uint32_t keyWord_ = 0;
};
