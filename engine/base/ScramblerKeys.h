// The key material of the engine's scrambled data files, all in one place.
//
// Scrambling is obfuscation, not protection: a fixed XOR key stream, the same for every file and
// every device, which anyone holding the program can undo. It keeps the data files from being
// read or edited as plain text, nothing more. Nothing secret may rely on it.
//
// The values are ours; files are compatible only with a program that uses the same ones, so they
// never change once files exist.
#pragma once

#include <cstdint>

namespace scrambler_keys {

// Scheme 0: runs of growing length, their first and last byte XORed with the edge key and the
// others with the inner key. The reset values give a first run of kFirstRunLength + 1 bytes.
inline constexpr int32_t kFirstRunLength = 2;  // periodCounter after a reset
inline constexpr int32_t kFirstCountdown = 0;  // countdown after a reset: a new run starts
inline constexpr uint8_t kRunEdgeKey = 0x6B;   // key byte A
inline constexpr uint8_t kRunInnerKey = 0xC5;  // key byte B
// Set by a reset; no scheme uses it.
inline constexpr uint32_t kResetWord = 0x2F8A61D3;

// Scheme 1: the first word XORs every whole 4-byte group, its bytes in this order (the word
// stored big-endian, as the engine stores its file numbers); the two bytes take turns on data
// shorter than a group and on the 1 to 3 bytes after the last whole group.
inline constexpr uint32_t kWordKeys[2] = {0x9E3779B9, 0x7F4A7C15};
inline constexpr uint8_t kByteKeys[2] = {0xA5, 0x3C};

}  // namespace scrambler_keys
