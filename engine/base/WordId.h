// WordId: the 32-bit identifier of a dictionary word. Bits 0-23 hold the entry index inside one
// dictionary, bits 24-31 the dictionary slot; slot 0xFF means none. The user dictionary's words
// carry slot 0xFF as well, so wordIdIsNone is true for them: test "no word" by id 0 where a user
// word can occur.
#pragma once

#include <cstdint>

using WordId = uint32_t;

inline constexpr uint8_t kNoneSlot = 0xFF;

// The index is not masked: callers pass indexes below 2^24.
constexpr WordId makeWordId(uint32_t index, uint8_t slot) {
  return index | (static_cast<uint32_t>(slot) << 24);
}
constexpr uint32_t wordIdIndex(WordId id) { return id & 0xFFFFFFu; }
constexpr uint32_t wordIdSlot(WordId id) { return id >> 24; }
constexpr uint8_t wordIdSlotByte(WordId id) { return static_cast<uint8_t>(id >> 24); }
// Compares the low byte of slot with the id's slot.
constexpr bool wordIdInSlot(WordId id, uint32_t slot) { return (slot & 0xFFu) == wordIdSlot(id); }
constexpr bool wordIdIsNone(WordId id) { return wordIdSlot(id) == kNoneSlot; }
constexpr bool isNoneSlot(uint8_t slot) { return slot == kNoneSlot; }
