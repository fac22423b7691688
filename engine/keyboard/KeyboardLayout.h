// Keyboard layouts that the engine's caller defines, in memory and as position-independent blobs
// inside key map containers (KeyMapContainer.h).
//
// In memory a layout is one heap block: the 64-byte KeyboardLayout header followed by its codes
// and texts (for a layout read from a container: the blob itself, which the header's pointers
// point into); the key array is a block of its own. KeyboardLayout::destroy frees both.
//
// LayoutBlob, every number a little-endian u32, offsets from the blob's start:
//
//   0   id
//   4   offset of the language tag       (0: none)
//   8   offset of the language qualifier (0: none)
//   12  offset of the layout name        (0: none)
//   16  offset of the layout subname     (0: none)
//   20  keyboard type
//   24  key count
//   28  offset of the key records: 32    (0 when there are no keys)
//   32  key records, 36 bytes each: key id, key code, code count, offset of the key's first code,
//       key flags, and the four geometry words (row, column, height, width)
//   then the codes of every key, key after key, 8 bytes each: u16 character, 2 zero bytes, u32
//       code flags
//   then the texts in the order tag, qualifier, name, subname, each with its NUL and padded with
//       zeros to a multiple of 4 bytes; an absent or empty text takes no room
//
// A blob read from a file is checked before any of its offsets is followed (LayoutBlob::check):
// the key records, every key's codes (4-byte aligned) and every text with its NUL must lie inside
// the blob.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "KeyMapStatus.h"
#include "engine/api/ZOMEngine.h"

// Blob codes are used in place, so the host must share the file's byte order.
static_assert(std::endian::native == std::endian::little, "key map blobs are little-endian");

struct LayoutCode {
  char16_t character;
  uint32_t flags;
};

// Code flags.
inline constexpr uint32_t kLayoutCodeFlagSymbol = 0x40000;
// A key's character is that of its first code with none of these (KeyMapManager::keyCharacter).
inline constexpr uint32_t kLayoutCodeFlagsNotCharacter = 0x40000 | 0x80000 | 0x100000;

struct LayoutKey {
  uint32_t keyId;
  uint32_t keyCode;  // the character code that identifies the key, e.g. 'Q'
  uint64_t codeCount;
  LayoutCode* codes;
  uint32_t keyFlags;  // the OR of its codes' flags
  // Row, column, height and width in a stored layout; the left, right, top and bottom edges in a
  // layout that a caller hands over together with its keyboard geometry.
  uint32_t geometry[4];
};

// LayoutDescriptor is the public header's record (the callers hand it in as it is).

// Same layout: the language tags match (tagMatchesForward with the listed descriptor as the
// candidate and the wanted one as the pattern), the keyboard types are equal and so are the names
// and the subnames. An empty text counts as absent, as a blob stores it. The id takes no part.
bool denotesSameLayout(const LayoutDescriptor& listed, const LayoutDescriptor& wanted);
// 48 + the padded sizes of the four texts.
uint32_t packedDescriptorSize(const LayoutDescriptor& descriptor);
// One new block (free with std::free): the descriptor, then its texts from byte 48 on. With
// keepOffsets the text fields hold offsets from the block start instead of pointers.
KeyMapStatus copyLayoutDescriptor(const LayoutDescriptor& source, LayoutDescriptor** copy,
                                  bool keepOffsets);
// Turns the text offsets of a block made by copyLayoutDescriptor(..., true) into pointers.
void relocateLayoutDescriptor(LayoutDescriptor* block);

struct KeyboardLayout {
  LayoutDescriptor descriptor;
  uint64_t keyCount;
  LayoutKey* keys;

  // Sets every key's flags to the OR of its codes' flags.
  void updateKeyFlags();
  // The size of the one-block copy: 64 + 48 per key + 8 per code + the padded texts.
  uint64_t packedSize() const;
  // One new block holding header, keys (at 64), all codes and the texts, every internal pointer
  // stored as an offset from the block start when keepOffsets is set. Otherwise the offsets are
  // relocated and the key array moves to a block of its own (free with destroy).
  static KeyMapStatus copy(const KeyboardLayout& source, KeyboardLayout** copy, bool keepOffsets);
  // Offsets to pointers, and the keys into a block of their own; kKeyMapNoMemory leaves the block
  // with its offsets.
  static KeyMapStatus relocate(KeyboardLayout* block);
  // Offsets to pointers into the block itself, keys included (a block made by copy with
  // keepOffsets and then moved, such as a command result).
  static void relocateInPlace(KeyboardLayout* block);
  // Serialises the layout as a new blob (bytes released with std::free).
  static KeyMapStatus pack(const KeyboardLayout& layout, uint8_t** blob, uint32_t* length);
  // Frees the key array and the block; null is allowed.
  static void destroy(KeyboardLayout* layout);
};

static_assert(sizeof(LayoutCode) == 8);
static_assert(sizeof(LayoutKey) == 48);
static_assert(sizeof(LayoutDescriptor) == 48);
static_assert(sizeof(KeyboardLayout) == 64);

// The bytes of one blob.
struct LayoutBlob {
  static constexpr uint32_t kHeaderSize = 32;
  static constexpr uint32_t kKeyRecordSize = 36;
  static constexpr uint32_t kCodeSize = 8;

  const uint8_t* bytes;
  uint32_t length;

  // kKeyMapOk when every count, offset and text of the blob lies inside its length, else
  // kKeyMapBadContainer.
  KeyMapStatus check() const;
  // 32 + 36 x keys + 8 x codes + the padded texts, from the blob's own fields (of a checked blob).
  uint32_t size() const;
  // The descriptor of a checked blob, its texts pointing into the blob.
  LayoutDescriptor descriptor() const;
  // Fills header from a checked blob that lies right behind it (the block of readLayout): id,
  // texts and keyboard type, and a new key array whose codes point into the blob.
  KeyMapStatus unpack(KeyboardLayout* header) const;
};

// An absent or empty text takes no room; otherwise its length, its NUL and zeros up to a multiple
// of 4 bytes.
uint32_t packedTextSize(const char* text);
// Writes text and its padding at out; returns the bytes written (packedTextSize).
uint32_t packText(uint8_t* out, const char* text);
// Packs text at *position of blob and stores its offset as a little-endian u32 at offsetField;
// an absent or empty text leaves the offset at 0 and the position as it was.
void packTextOffset32(uint8_t* blob, uint32_t offsetField, uint32_t* position, const char* text);
