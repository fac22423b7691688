// The key map manager's geometry operations: filling the engine's keyboard geometry from a
// description, and deriving a description from a layout with key edges.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/base/UnicodeCase.h"
#include "engine/command/components/KeyMapManager.h"

namespace {

// Frees a partly built description on the early returns of describeGeometry. That works because
// the description and its keys come zeroed from calloc, so keys not reached yet hold null
// characters, which free accepts.
struct DescriptionDeleter {
  void operator()(KeyboardGeometryDescription* d) const { releaseGeometryDescription(d); }
};
using DescriptionHolder = std::unique_ptr<KeyboardGeometryDescription, DescriptionDeleter>;

// Owns copied keys and row records until the geometry takes them.
struct FilledParts {
  GeometryRowRecord* rowRecords = nullptr;
  KeyRect* keys = nullptr;
  uint64_t keyCount = 0;
  // On a failure part-way through fillGeometry, the keys after the failing one still have the null
  // characters calloc gave them, so walking all keyCount entries is correct. After a successful
  // handover the members have been cleared and nothing is freed.
  ~FilledParts() {
    std::free(rowRecords);
    for (uint64_t k = 0; k < keyCount && keys != nullptr; ++k) std::free(keys[k].characters);
    std::free(keys);
  }
};

// A copy of count characters with the first one lower-cased; null for none.
char16_t* copyCharacters(const char16_t* characters, uint64_t count, bool* ok) {
  *ok = true;
  // Null with *ok still true means a key without characters, not a failure. fillGeometry then
  // stores a character count of 0, even if the source gave a count with a null pointer.
  if (count == 0 || characters == nullptr) return nullptr;
  auto* copy = static_cast<char16_t*>(std::malloc(count * sizeof(char16_t)));
  if (copy == nullptr) {
    *ok = false;
    return nullptr;
  }
  std::memcpy(copy, characters, count * sizeof(char16_t));
  copy[0] = unicodeToLowerChar(copy[0]);
  return copy;
}

// Edge words are stored unsigned but carry signed coordinates: 0xFFFFFFF6 is -10. The result is
// widened to 64 bits so that the difference of two edges cannot overflow.
int64_t edge(uint32_t word) { return static_cast<int32_t>(word); }

// Checks the upper bound only, so the value must not be negative; the callers pass absolute
// differences. Edges at -2000000000 and 2000000000 give 4000000000, which becomes 2147483647.
int32_t clampToInt32(int64_t value) {
  return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

// Compares characters exactly, without folding case. The key being described is searched too, so a
// later code that repeats its own first code also counts as a match.
bool isFirstCodeOfSomeKey(const KeyboardLayout& layout, char16_t character) {
  for (uint64_t k = 0; k < layout.keyCount; ++k) {
    const LayoutKey& key = layout.keys[k];
    if (key.codeCount != 0 && key.codes[0].character == character) return true;
  }
  return false;
}

// The key's characters: its first code, then those of its next 49 codes that are no key's first
// code; the first one lower-cased.
KeyMapStatus describeCharacters(const KeyboardLayout& layout, const LayoutKey& key,
                                GeometryKey* out) {
  if (key.codeCount == 0 || key.codes == nullptr) return kKeyMapKeyWithoutCodes;
  // The limit applies before the filter: of 60 codes the first 50 are looked at, and if 3 of those
  // are dropped the key ends with 47 characters, not topped up from the remaining 10.
  const uint64_t considered = key.codeCount < KeyMapManager::kMaxKeyCharacters
                                  ? key.codeCount
                                  : KeyMapManager::kMaxKeyCharacters;
  auto* characters = static_cast<char16_t*>(std::malloc(considered * sizeof(char16_t)));
  if (characters == nullptr) return kKeyMapNoMemory;
  uint64_t count = 0;
  characters[count++] = unicodeToLowerChar(key.codes[0].character);
  // Starts at 1 because the key's own first code would always match the filter. With codes e, é, r
  // and another key that begins with r, the result is e, é.
  for (uint64_t c = 1; c < considered; ++c) {
    if (!isFirstCodeOfSomeKey(layout, key.codes[c].character)) {
      characters[count++] = key.codes[c].character;
    }
  }
  // The buffer now belongs to the description and is freed by releaseGeometryDescription.
  out->characters = characters;
  out->characterCount = count;
  return kKeyMapOk;
}

}  // namespace

void releaseGeometryDescription(KeyboardGeometryDescription* description) {
  if (description == nullptr) return;
  for (uint64_t k = 0; k < description->keyCount && description->keys != nullptr; ++k) {
    // The field is const for readers, but free needs a plain pointer. The characters must
    // therefore come from malloc, as those of describeCharacters do.
    std::free(const_cast<char16_t*>(description->keys[k].characters));
  }
  std::free(description->keys);
  std::free(description->rowRecords);
  std::free(description);
}

KeyMapStatus KeyMapManager::setKeyboardGeometry(const KeyboardGeometryDescription* description) {
  KeyboardGeometry* geometry = engineGeometry();
  if (geometry == nullptr) return kKeyMapMissingObject;
  // Runs before fillGeometry checks its arguments, so a null or oversized description also clears
  // the previous geometry.
  geometry->reset();
  const KeyMapStatus status = fillGeometry(geometry, description);
  if (status != kKeyMapOk) geometry->reset();
  return status;
}

KeyMapStatus KeyMapManager::fillGeometry(KeyboardGeometry* geometry,
                                         const KeyboardGeometryDescription* description) {
  // Null arrays are accepted as long as their counts are 0, so a description without keys or row
  // records is valid.
  if (geometry == nullptr || description == nullptr || description->keyCount > kMaxGeometryKeys ||
      (description->keyCount != 0 && description->keys == nullptr) ||
      (description->rowRecordCount != 0 && description->rowRecords == nullptr)) {
    return kKeyMapBadArgument;
  }
  FilledParts parts;
  if (description->rowRecordCount != 0) {
    // Keeps the byte count below from wrapping round to a small allocation that the memcpy would
    // then overrun.
    if (description->rowRecordCount > SIZE_MAX / sizeof(GeometryRowRecord))
      return kKeyMapBadArgument;
    parts.rowRecords = static_cast<GeometryRowRecord*>(
        std::malloc(description->rowRecordCount * sizeof(GeometryRowRecord)));
    if (parts.rowRecords == nullptr) return kKeyMapNoMemory;
    std::memcpy(parts.rowRecords, description->rowRecords,
                description->rowRecordCount * sizeof(GeometryRowRecord));
  }
  if (description->keyCount != 0) {
    parts.keys = static_cast<KeyRect*>(std::calloc(description->keyCount, sizeof(KeyRect)));
    if (parts.keys == nullptr) return kKeyMapNoMemory;
    // Set only once the array exists, since the destructor of parts uses it to walk the keys.
    parts.keyCount = description->keyCount;
  }
  for (uint64_t k = 0; k < description->keyCount; ++k) {
    const GeometryKey& source = description->keys[k];
    KeyRect& key = parts.keys[k];
    bool ok = true;
    key.characters = copyCharacters(source.characters, source.characterCount, &ok);
    if (!ok) return kKeyMapNoMemory;
    key.characterCount = key.characters != nullptr ? source.characterCount : 0;
    key.left = source.left;
    key.top = source.top;
    key.width = source.width;
    key.height = source.height;
    key.gap = source.gap;
    key.edgeFlags = source.edgeFlags;
    key.row = source.row;
    key.column = source.column;
    key.index = k;
  }
  // The geometry is first touched here, after every allocation has succeeded, so an earlier return
  // leaves it as the caller passed it.
  geometry->setDescription(description->keyboardWidth, description->keyboardHeight,
                           description->rowRecordCount, parts.rowRecords, parts.keyCount,
                           parts.keys, description->keyRadius);
  // The geometry holds these arrays now; without clearing the members, the destructor of parts
  // would free them underneath it.
  parts.rowRecords = nullptr;
  parts.keys = nullptr;
  parts.keyCount = 0;
  return kKeyMapOk;
}

// Rows are told apart by their top edges, kept in a list of their own, so a row at top 0 is a
// row like any other and there is no limit on the number of rows.
KeyMapStatus KeyMapManager::describeGeometry(const KeyboardLayoutWithGeometry* input,
                                             KeyboardGeometryDescription** description) {
  if (description == nullptr) return kKeyMapBadArgument;
  *description = nullptr;
  if (input == nullptr || input->layout.keyCount == 0 || input->layout.keys == nullptr ||
      input->layout.keyCount > kMaxGeometryKeys) {
    return kKeyMapBadArgument;
  }
  const KeyboardLayout& layout = input->layout;
  DescriptionHolder result(static_cast<KeyboardGeometryDescription*>(
      std::calloc(1, sizeof(KeyboardGeometryDescription))));
  if (result == nullptr) return kKeyMapNoMemory;
  result->keys = static_cast<GeometryKey*>(std::calloc(layout.keyCount, sizeof(GeometryKey)));
  if (result->keys == nullptr) return kKeyMapNoMemory;
  result->keyCount = layout.keyCount;

  RecordArray<int64_t> rowTops;
  int64_t referenceWidth = 0;
  uint64_t column = 0;
  // For keys with tops 0, 0, 50: key 0 opens row 0 at column 0, key 1 follows at column 1, and key
  // 2 opens row 1 at column 0 and marks key 1 as open to the right.
  for (uint64_t k = 0; k < layout.keyCount; ++k) {
    const LayoutKey& key = layout.keys[k];
    GeometryKey& out = result->keys[k];
    const int64_t left = edge(key.geometry[0]);
    const int64_t right = edge(key.geometry[1]);
    const int64_t top = edge(key.geometry[2]);
    const int64_t bottom = edge(key.geometry[3]);
    const int64_t width = right > left ? right - left : left - right;
    out.left = static_cast<int32_t>(left);
    out.top = static_cast<int32_t>(top);
    out.width = clampToInt32(width);
    out.height = clampToInt32(bottom > top ? bottom - top : top - bottom);
    // Zero widths are skipped: widths 0, 40, 60 give 40, and a radiusFactor of 0.5 then makes the
    // key radius 20.
    if (referenceWidth == 0) referenceWidth = width;
    const KeyMapStatus status = describeCharacters(layout, key, &out);
    if (status != kKeyMapOk) return status;

    // Tops must match exactly; keys at 100 and 101 land in two rows.
    const int64_t* seen = std::find(rowTops.begin(), rowTops.end(), top);
    const bool newRow = seen == rowTops.end();
    if (newRow) {
      if (!rowTops.append(top)) return kKeyMapNoMemory;
      column = 0;
      if (k > 0) result->keys[k - 1].edgeFlags |= kKeyEdgeOpenRight;
      out.edgeFlags |= kKeyEdgeOpenLeft;
      out.row = rowTops.count() - 1;
      out.gap = 1;
    } else {
      out.row = static_cast<uint64_t>(seen - rowTops.begin());
      // A known top implies an earlier key, so k is at least 1 here. Column and gap follow input
      // order, which is why the keys of a row must arrive together. A previous right edge of 90
      // gives a gap of 10 for a left edge of 100, and of 5 for an overlapping 85.
      const int64_t previousRight = edge(layout.keys[k - 1].geometry[1]);
      out.gap = clampToInt32(left > previousRight ? left - previousRight : previousRight - left);
    }
    out.column = column++;
  }
  // No later row closes the last one, so it is done here. A layout of one key ends up with both
  // edge flags.
  result->keys[layout.keyCount - 1].edgeFlags |= kKeyEdgeOpenRight;

  result->rowRecordCount = rowTops.count();
  result->rowRecords =
      static_cast<GeometryRowRecord*>(std::malloc(rowTops.count() * sizeof(GeometryRowRecord)));
  if (result->rowRecords == nullptr) return kKeyMapNoMemory;
  for (uint64_t r = 0; r < rowTops.count(); ++r) result->rowRecords[r] = {1, 2};
  result->keyRadius = static_cast<float>(static_cast<double>(referenceWidth) * input->radiusFactor);
  result->keyboardWidth = input->keyboardWidth;
  result->keyboardHeight = input->keyboardHeight;
  *description = result.release();
  return kKeyMapOk;
}

namespace {

struct LayoutDeleter {
  void operator()(KeyboardLayout* layout) const { KeyboardLayout::destroy(layout); }
};

// A copy of the layout whose keys' edge words {left, right, top, bottom} become {row, column,
// height, width}, the row and column taken from the description's key of the same position.
KeyMapStatus layoutFromEdges(const KeyboardLayout& layout,
                             const KeyboardGeometryDescription& description,
                             KeyboardLayout** copy) {
  // Checked before the copy is made, so this refusal leaves nothing to free.
  for (uint64_t k = 0; k < layout.keyCount; ++k) {
    if (layout.keys[k].codeCount == 0) return kKeyMapKeyWithoutCodes;
  }
  KeyMapStatus status = KeyboardLayout::copy(layout, copy, false);
  if (status != kKeyMapOk) return status;
  for (uint64_t k = 0; k < (*copy)->keyCount; ++k) {
    uint32_t* words = (*copy)->keys[k].geometry;
    // All four edges are read before any word is written, because the results replace them in the
    // same array.
    const int64_t left = edge(words[0]);
    const int64_t right = edge(words[1]);
    const int64_t top = edge(words[2]);
    const int64_t bottom = edge(words[3]);
    const bool described = k < description.keyCount;
    // Height comes before width: left 10, right 50, top 100, bottom 130 in row 1, column 0 become
    // {1, 0, 30, 40}.
    words[0] = described ? static_cast<uint32_t>(description.keys[k].row) : 0;
    words[1] = described ? static_cast<uint32_t>(description.keys[k].column) : 0;
    words[2] = static_cast<uint32_t>(clampToInt32(bottom > top ? bottom - top : top - bottom));
    words[3] = static_cast<uint32_t>(clampToInt32(right > left ? right - left : left - right));
  }
  return kKeyMapOk;
}

}  // namespace

KeyMapStatus KeyMapManager::setLayoutWithGeometry(KeyboardLayoutWithGeometry* input) {
  if (input == nullptr || (input->layout.keyCount != 0 && input->layout.keys == nullptr))
    return kKeyMapBadArgument;
  KeyboardLayout& layout = input->layout;
  // Done before describeGeometry, whose exact comparison with the first codes thereby ignores case
  // differences between keys.
  for (uint64_t k = 0; k < layout.keyCount; ++k) {
    LayoutKey& key = layout.keys[k];
    for (uint64_t c = 0; c < key.codeCount && key.codes != nullptr; ++c)
      key.codes[c].character = unicodeToLowerChar(key.codes[c].character);
  }
  // The listed id is written into this local descriptor, so the caller's own keeps the id it came
  // with.
  LayoutDescriptor listed = layout.descriptor;
  if (findListedId(&listed) < 0) registerLayout(&listed);
  // This second lookup decides whether registration worked, since the status of registerLayout is
  // not used.
  const int64_t index = findListedId(&listed);
  if (index < 0) return kKeyMapNotListed;

  KeyboardGeometryDescription* made = nullptr;
  // Needs the edge words, so it reads the caller's layout; layoutFromEdges converts only a copy.
  KeyMapStatus status = describeGeometry(input, &made);
  if (status != kKeyMapOk) return status;
  const DescriptionHolder description(made);
  status = setKeyboardGeometry(description.get());
  if (status != kKeyMapOk) return status;

  KeyboardLayout* converted = nullptr;
  status = layoutFromEdges(layout, *description, &converted);
  if (status != kKeyMapOk) return status;
  std::unique_ptr<KeyboardLayout, LayoutDeleter> holder(converted);
  // The copy takes over an existing place in the list, so it carries that entry's id rather than
  // the one the caller supplied.
  holder->descriptor.id = listed.id;
  holder->updateKeyFlags();
  // The holder gives up the layout before the call, as placeLayout takes it into the list. The
  // index is not negative here, so it replaces the listed entry and does not append.
  status = placeLayout(holder.release(), index);
  if (status != kKeyMapOk) return status;
  return activate(&listed, 1, true);
}
