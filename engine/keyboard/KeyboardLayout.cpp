// Layout descriptors, one-block copies, and packing into and unpacking from blobs.
#include "KeyboardLayout.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/LanguageTags.h"

namespace {

// The static_asserts in the header fix these at 48 and 64 bytes. In a one-block copy nothing else
// starts before them, so an offset of 0 can stand for "absent".
constexpr uint32_t kDescriptorBlockSize = sizeof(LayoutDescriptor);
constexpr uint32_t kLayoutBlockHeader = sizeof(KeyboardLayout);

// Blob header fields.
constexpr uint32_t kBlobId = 0;
// In the order of textsOf: pack and descriptor() pair entry i with text i, so the two orders must
// change together.
constexpr uint32_t kBlobTextOffsets[4] = {4, 8, 12, 16};
constexpr uint32_t kBlobKeyboardType = 20;
constexpr uint32_t kBlobKeyCount = 24;
constexpr uint32_t kBlobKeyOffset = 28;
// Key record fields.
constexpr uint32_t kRecordKeyId = 0;
constexpr uint32_t kRecordKeyCode = 4;
constexpr uint32_t kRecordCodeCount = 8;
constexpr uint32_t kRecordCodeOffset = 12;
constexpr uint32_t kRecordKeyFlags = 16;
constexpr uint32_t kRecordGeometry = 20;

// Goes through memcpy because the address may be unaligned: check() asks for aligned code offsets
// but not for aligned key records.
uint32_t readU32(const uint8_t* p) {
  uint32_t value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

void writeU32(uint8_t* p, uint32_t value) { std::memcpy(p, &value, sizeof value); }

bool sameText(const char* a, const char* b) {
  if (a == nullptr) a = "";
  if (b == nullptr) b = "";
  return std::strcmp(a, b) == 0;
}

// Null for an empty text.
const char* presentText(const char* text) {
  return text != nullptr && *text != '\0' ? text : nullptr;
}

// The four texts of a descriptor in their packing order.
void textsOf(const LayoutDescriptor& d, const char* texts[4]) {
  texts[0] = d.languageTag;
  texts[1] = d.languageQualifier;
  texts[2] = d.layoutName;
  texts[3] = d.layoutSubname;
}

void setTexts(LayoutDescriptor* d, const char* const texts[4]) {
  d->languageTag = texts[0];
  d->languageQualifier = texts[1];
  d->layoutName = texts[2];
  d->layoutSubname = texts[3];
}

// Must add up to exactly what packText writes for the same texts, because blocks and blobs are
// allocated from this sum and the texts fill their end.
uint64_t textsSize(const LayoutDescriptor& d) {
  const char* texts[4];
  textsOf(d, texts);
  uint64_t size = 0;
  for (const char* text : texts) size += packedTextSize(text);
  return size;
}

// Walks the key array, so a layout with a non-zero keyCount needs non-null keys; copy and pack
// test that before they compute a size.
uint64_t totalCodes(const KeyboardLayout& layout) {
  uint64_t codes = 0;
  for (uint64_t k = 0; k < layout.keyCount; ++k) codes += layout.keys[k].codeCount;
  return codes;
}

// Offsets live in pointer fields of a block until it is relocated.
template <typename T>
T* offsetAsPointer(uint64_t offset) {
  return reinterpret_cast<T*>(static_cast<uintptr_t>(offset));
}

// Turns a field that still holds an offset into an address within block, and keeps 0 as null. It
// must run once per field: a second pass would take the finished pointer for an offset and add the
// block address again.
template <typename T>
T* pointerFromOffset(void* block, T* offsetField) {
  const auto offset = reinterpret_cast<uintptr_t>(offsetField);
  return offset == 0 ? nullptr : reinterpret_cast<T*>(static_cast<uint8_t*>(block) + offset);
}

// Copies the texts of source behind a block at *position, storing offsets (or pointers) in target.
void copyTexts(const LayoutDescriptor& source, uint8_t* block, uint64_t* position,
               LayoutDescriptor* target) {
  const char* texts[4];
  const char* copies[4] = {};
  textsOf(source, texts);
  for (int i = 0; i < 4; ++i) {
    const uint32_t size = packText(block + *position, texts[i]);
    // The offset is taken before the position moves on, so it names the text's first byte. A text
    // of size 0 leaves its entry null, which relocateTexts later keeps as null.
    if (size != 0) copies[i] = offsetAsPointer<const char>(*position);
    *position += size;
  }
  setTexts(target, copies);
}

void relocateTexts(LayoutDescriptor* descriptor, void* block) {
  const char* texts[4];
  textsOf(*descriptor, texts);
  for (const char*& text : texts) text = pointerFromOffset(block, text);
  setTexts(descriptor, texts);
}

}  // namespace

// Rounds the length plus its NUL up to a multiple of 4. "en" gives (2 + 1 + 3) & ~3 = 4 and
// "en-US" gives (5 + 1 + 3) & ~3 = 8, while a four-letter text also needs 8 because its NUL no
// longer fits into the first 4.
uint32_t packedTextSize(const char* text) {
  if (text == nullptr || *text == '\0') return 0;
  const size_t length = std::strlen(text);
  return static_cast<uint32_t>((length + 1 + 3) & ~size_t{3});
}

// The zero fill is 1 to 4 bytes long, so a packed text always ends in a NUL: "en-US" becomes 5
// letters and 3 zeros. The caller must have room for packedTextSize(text) bytes at out.
uint32_t packText(uint8_t* out, const char* text) {
  const uint32_t size = packedTextSize(text);
  if (size == 0) return 0;
  const size_t length = std::strlen(text);
  std::memcpy(out, text, length);
  std::memset(out + length, 0, size - length);
  return size;
}

// Writes nothing for an absent text, not even the offset, so the blob must come zeroed for the
// field to read as "none"; pack gets it from calloc.
void packTextOffset32(uint8_t* blob, uint32_t offsetField, uint32_t* position, const char* text) {
  const uint32_t size = packText(blob + *position, text);
  if (size == 0) return;
  writeU32(blob + offsetField, *position);
  *position += size;
}

// presentText hands an empty qualifier to the tag comparison as null, so both forms of "no
// qualifier" compare alike. Names and subnames must agree byte for byte, case included, with null
// equal to empty.
bool denotesSameLayout(const LayoutDescriptor& listed, const LayoutDescriptor& wanted) {
  return tagMatchesForward({listed.languageTag, presentText(listed.languageQualifier)},
                           {wanted.languageTag, presentText(wanted.languageQualifier)}) &&
         listed.keyboardType == wanted.keyboardType &&
         sameText(listed.layoutName, wanted.layoutName) &&
         sameText(listed.layoutSubname, wanted.layoutSubname);
}

uint32_t packedDescriptorSize(const LayoutDescriptor& descriptor) {
  return static_cast<uint32_t>(kDescriptorBlockSize + textsSize(descriptor));
}

KeyMapStatus copyLayoutDescriptor(const LayoutDescriptor& source, LayoutDescriptor** copy,
                                  bool keepOffsets) {
  if (copy == nullptr) return kKeyMapBadArgument;
  *copy = nullptr;
  // Zeroed memory leaves no stray bytes in the block, and the size covers the texts that copyTexts
  // appends from byte 48 on.
  auto* block = static_cast<uint8_t*>(std::calloc(1, packedDescriptorSize(source)));
  if (block == nullptr) return kKeyMapNoMemory;
  auto* target = reinterpret_cast<LayoutDescriptor*>(block);
  target->id = source.id;
  target->keyboardType = source.keyboardType;
  uint64_t position = kDescriptorBlockSize;
  copyTexts(source, block, &position, target);
  if (!keepOffsets) relocateLayoutDescriptor(target);
  *copy = target;
  return kKeyMapOk;
}

void relocateLayoutDescriptor(LayoutDescriptor* block) { relocateTexts(block, block); }

// Starts each key from 0, so flags of codes that are gone do not linger and a key without codes
// ends with 0. Codes with flags 0x1 and 0x40000 give the key 0x40001.
void KeyboardLayout::updateKeyFlags() {
  for (uint64_t k = 0; k < keyCount; ++k) {
    LayoutKey& key = keys[k];
    key.keyFlags = 0;
    for (uint64_t c = 0; c < key.codeCount; ++c) key.keyFlags |= key.codes[c].flags;
  }
}

uint64_t KeyboardLayout::packedSize() const {
  return kLayoutBlockHeader + keyCount * sizeof(LayoutKey) +
         totalCodes(*this) * sizeof(LayoutCode) + textsSize(descriptor);
}

// Lays everything out with offsets first and relocates only at the end, so both forms share one
// path. A layout with one key, two codes and the tag "en" takes 64 + 48 + 16 + 4 = 132 bytes: the
// key at 64, its codes at 112 and the tag at 128. Past the argument check, a failure leaves *copy
// null.
KeyMapStatus KeyboardLayout::copy(const KeyboardLayout& source, KeyboardLayout** copy,
                                  bool keepOffsets) {
  if (copy == nullptr || (source.keyCount != 0 && source.keys == nullptr)) {
    return kKeyMapBadArgument;
  }
  *copy = nullptr;
  const uint64_t size = source.packedSize();
  if (size > SIZE_MAX) return kKeyMapNoMemory;
  auto* block = static_cast<uint8_t*>(std::calloc(1, static_cast<size_t>(size)));
  if (block == nullptr) return kKeyMapNoMemory;
  auto* target = reinterpret_cast<KeyboardLayout*>(block);
  target->descriptor.id = source.descriptor.id;
  target->descriptor.keyboardType = source.descriptor.keyboardType;
  target->keyCount = source.keyCount;
  target->keys = source.keyCount != 0 ? offsetAsPointer<LayoutKey>(kLayoutBlockHeader) : nullptr;
  auto* keys = reinterpret_cast<LayoutKey*>(block + kLayoutBlockHeader);
  // Runs on through the codes of every key and then the texts, in the same order in which
  // packedSize adds them up.
  uint64_t position = kLayoutBlockHeader + source.keyCount * sizeof(LayoutKey);
  for (uint64_t k = 0; k < source.keyCount; ++k) {
    const LayoutKey& key = source.keys[k];
    // Copies the whole record, including the source's codes pointer, which the next line has to
    // replace so that the copy does not refer to the source's memory.
    keys[k] = key;
    keys[k].codes = key.codeCount != 0 ? offsetAsPointer<LayoutCode>(position) : nullptr;
    if (key.codeCount != 0)
      std::memcpy(block + position, key.codes, key.codeCount * sizeof(LayoutCode));
    position += key.codeCount * sizeof(LayoutCode);
  }
  copyTexts(source.descriptor, block, &position, &target->descriptor);
  if (!keepOffsets) {
    const KeyMapStatus status = relocate(target);
    if (status != kKeyMapOk) {
      // A plain free is enough here: relocate fails only when it cannot allocate the key array, so
      // the block is all there is to release. destroy would take the offset in keys for a heap
      // pointer.
      std::free(block);
      return status;
    }
  }
  *copy = target;
  return kKeyMapOk;
}

// Allocates before it changes anything in the block, which is why a failure leaves the offsets
// intact. Only the key records move; their codes and the texts stay in the block and are pointed
// to from there, so the block must live as long as the keys.
KeyMapStatus KeyboardLayout::relocate(KeyboardLayout* block) {
  LayoutKey* keys = nullptr;
  if (block->keyCount != 0) {
    keys = static_cast<LayoutKey*>(std::malloc(block->keyCount * sizeof(LayoutKey)));
    if (keys == nullptr) return kKeyMapNoMemory;
    std::memcpy(keys, pointerFromOffset(block, block->keys), block->keyCount * sizeof(LayoutKey));
    for (uint64_t k = 0; k < block->keyCount; ++k) {
      keys[k].codes = pointerFromOffset(block, keys[k].codes);
    }
  }
  block->keys = keys;
  relocateTexts(&block->descriptor, block);
  return kKeyMapOk;
}

// The keys field is converted first because the loop reaches the records through it. The key array
// stays inside the block, so such a block is released with a single free and not with destroy,
// which would free the array as well.
void KeyboardLayout::relocateInPlace(KeyboardLayout* block) {
  block->keys = pointerFromOffset(block, block->keys);
  for (uint64_t k = 0; k < block->keyCount; ++k) {
    block->keys[k].codes = pointerFromOffset(block, block->keys[k].codes);
  }
  relocateTexts(&block->descriptor, block);
}

// One key with two codes and the tag "en" gives 32 + 36 + 16 + 4 = 88 bytes: the record at 32, the
// codes at 68 and 76, the tag at 84. Past the argument check, a failure leaves *blob null and
// *length 0.
KeyMapStatus KeyboardLayout::pack(const KeyboardLayout& layout, uint8_t** blob, uint32_t* length) {
  if (blob == nullptr || length == nullptr || (layout.keyCount != 0 && layout.keys == nullptr)) {
    return kKeyMapBadArgument;
  }
  *blob = nullptr;
  *length = 0;
  const uint64_t size = LayoutBlob::kHeaderSize + layout.keyCount * LayoutBlob::kKeyRecordSize +
                        totalCodes(layout) * LayoutBlob::kCodeSize + textsSize(layout.descriptor);
  // Offsets and counts are stored as u32. The size is summed in 64 bits and tested here, so
  // codePosition below cannot wrap.
  if (size > UINT32_MAX || layout.keyCount > UINT32_MAX) return kKeyMapBadArgument;
  // The zeros matter: they are the 2 bytes after each character, the offsets of absent texts and
  // the key offset of a layout without keys, none of which is written below.
  auto* bytes = static_cast<uint8_t*>(std::calloc(1, static_cast<size_t>(size)));
  if (bytes == nullptr) return kKeyMapNoMemory;
  writeU32(bytes + kBlobId, layout.descriptor.id);
  writeU32(bytes + kBlobKeyboardType, layout.descriptor.keyboardType);
  writeU32(bytes + kBlobKeyCount, static_cast<uint32_t>(layout.keyCount));
  if (layout.keyCount != 0) writeU32(bytes + kBlobKeyOffset, LayoutBlob::kHeaderSize);
  uint32_t codePosition =
      LayoutBlob::kHeaderSize + static_cast<uint32_t>(layout.keyCount) * LayoutBlob::kKeyRecordSize;
  for (uint64_t k = 0; k < layout.keyCount; ++k) {
    const LayoutKey& key = layout.keys[k];
    uint8_t* record = bytes + LayoutBlob::kHeaderSize + k * LayoutBlob::kKeyRecordSize;
    writeU32(record + kRecordKeyId, key.keyId);
    writeU32(record + kRecordKeyCode, key.keyCode);
    writeU32(record + kRecordCodeCount, static_cast<uint32_t>(key.codeCount));
    // Written for a key without codes too, where it is simply the next free position; check() and
    // unpack() look at the count before they use it.
    writeU32(record + kRecordCodeOffset, codePosition);
    writeU32(record + kRecordKeyFlags, key.keyFlags);
    for (int g = 0; g < 4; ++g) writeU32(record + kRecordGeometry + 4 * g, key.geometry[g]);
    for (uint64_t c = 0; c < key.codeCount; ++c) {
      const char16_t character = key.codes[c].character;
      std::memcpy(bytes + codePosition, &character, sizeof character);
      writeU32(bytes + codePosition + 4, key.codes[c].flags);
      codePosition += LayoutBlob::kCodeSize;
    }
  }
  const char* texts[4];
  textsOf(layout.descriptor, texts);
  // codePosition now stands behind the last code, so the texts follow directly.
  for (int i = 0; i < 4; ++i) packTextOffset32(bytes, kBlobTextOffsets[i], &codePosition, texts[i]);
  *blob = bytes;
  *length = static_cast<uint32_t>(size);
  return kKeyMapOk;
}

// For layouts whose keys are a block of their own, as relocate and unpack make them. Blocks that
// still hold offsets carry a number in keys that must not reach free.
void KeyboardLayout::destroy(KeyboardLayout* layout) {
  if (layout == nullptr) return;
  std::free(layout->keys);
  std::free(layout);
}

KeyMapStatus LayoutBlob::check() const {
  if (bytes == nullptr || length < kHeaderSize) return kKeyMapBadContainer;
  for (uint32_t field : kBlobTextOffsets) {
    const uint32_t offset = readU32(bytes + field);
    if (offset == 0) continue;
    // The range tests come first so that length - offset cannot wrap. The search for the NUL must
    // succeed within the blob because later users of descriptor() run strlen on the text.
    if (offset < kHeaderSize || offset >= length ||
        std::memchr(bytes + offset, 0, length - offset) == nullptr) {
      return kKeyMapBadContainer;
    }
  }
  const uint64_t keyCount = readU32(bytes + kBlobKeyCount);
  if (keyCount == 0) return kKeyMapOk;
  const uint64_t keyOffset = readU32(bytes + kBlobKeyOffset);
  // All operands are 64 bits wide, so a huge count cannot wrap round to a small end. Two keys at
  // offset 32 need a length of at least 32 + 72 = 104.
  if (keyOffset < kHeaderSize || keyOffset + keyCount * kKeyRecordSize > length) {
    return kKeyMapBadContainer;
  }
  for (uint64_t k = 0; k < keyCount; ++k) {
    const uint8_t* record = bytes + keyOffset + k * kKeyRecordSize;
    const uint64_t codeCount = readU32(record + kRecordCodeCount);
    const uint64_t codeOffset = readU32(record + kRecordCodeOffset);
    if (codeCount == 0) continue;
    // A key without codes was skipped above, so its offset may hold anything. An offset of 70
    // fails even inside the blob, because 70 % 4 is 2.
    if (codeOffset < kHeaderSize || codeOffset % alignof(LayoutCode) != 0 ||
        codeOffset + codeCount * kCodeSize > length) {
      return kKeyMapBadContainer;
    }
  }
  return kKeyMapOk;
}

// Computed from the content rather than taken from length, which may include bytes that nothing
// refers to. Keys may share codes, since check() looks at each key by itself, so the sum can
// exceed length; it is kept in 64 bits and capped.
uint32_t LayoutBlob::size() const {
  const uint64_t keyCount = readU32(bytes + kBlobKeyCount);
  const uint64_t keyOffset = readU32(bytes + kBlobKeyOffset);
  uint64_t size = kHeaderSize + keyCount * kKeyRecordSize + textsSize(descriptor());
  for (uint64_t k = 0; k < keyCount; ++k) {
    size +=
        uint64_t{readU32(bytes + keyOffset + k * kKeyRecordSize + kRecordCodeCount)} * kCodeSize;
  }
  return size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
}

LayoutDescriptor LayoutBlob::descriptor() const {
  LayoutDescriptor d{};
  d.id = readU32(bytes + kBlobId);
  d.keyboardType = readU32(bytes + kBlobKeyboardType);
  const char* texts[4];
  for (int i = 0; i < 4; ++i) {
    // An offset of 0 must become null, or the text would point at the blob's id.
    const uint32_t offset = readU32(bytes + kBlobTextOffsets[i]);
    texts[i] = offset != 0 ? reinterpret_cast<const char*>(bytes + offset) : nullptr;
  }
  setTexts(&d, texts);
  return d;
}

// The texts and codes are not copied, so the blob must stay in place as long as header is used.
// When the key array cannot be allocated, header keeps its keyCount with null keys and must not be
// walked.
KeyMapStatus LayoutBlob::unpack(KeyboardLayout* header) const {
  header->descriptor = descriptor();
  header->keyCount = readU32(bytes + kBlobKeyCount);
  header->keys = nullptr;
  if (header->keyCount == 0) return kKeyMapOk;
  auto* keys = static_cast<LayoutKey*>(std::calloc(header->keyCount, sizeof(LayoutKey)));
  if (keys == nullptr) return kKeyMapNoMemory;
  const uint32_t keyOffset = readU32(bytes + kBlobKeyOffset);
  for (uint64_t k = 0; k < header->keyCount; ++k) {
    const uint8_t* record = bytes + keyOffset + k * kKeyRecordSize;
    LayoutKey& key = keys[k];
    key.keyId = readU32(record + kRecordKeyId);
    key.keyCode = readU32(record + kRecordKeyCode);
    key.codeCount = readU32(record + kRecordCodeCount);
    // The blob lies in an allocation of its own or behind a 64-byte header, and check() asked for
    // 4-byte aligned code offsets, so the codes are read in place.
    key.codes = key.codeCount != 0
                    ? reinterpret_cast<LayoutCode*>(const_cast<uint8_t*>(bytes) +
                                                    readU32(record + kRecordCodeOffset))
                    : nullptr;
    key.keyFlags = readU32(record + kRecordKeyFlags);
    for (int g = 0; g < 4; ++g) key.geometry[g] = readU32(record + kRecordGeometry + 4 * g);
  }
  header->keys = keys;
  return kKeyMapOk;
}
