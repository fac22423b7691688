// KeyMapManager: the key map manager's keyboard geometry operations.
//
// The manager fills the engine's keyboard geometry either from a description given by the
// engine's caller, or from one derived from a layout whose keys carry their edges
// (describeGeometry). The manager's other duties (layout list, slots, activation, commands) come
// with the command interface; until then the geometry is reached through a
// KeyboardGeometrySource given to the manager.
#pragma once

#include <cstdint>

#include "KeyMapStatus.h"
#include "KeyboardGeometry.h"
#include "KeyboardGeometrySource.h"
#include "KeyboardLayout.h"

// A layout handed over with its geometry: every key's geometry words are its left, right, top
// and bottom edges; the keys come row by row from the top, each row from left to right.
struct KeyboardLayoutWithGeometry {
  KeyboardLayout layout;
  uint64_t keyboardHeight;
  uint64_t keyboardWidth;
  double radiusFactor;  // the key radius is the first non-zero key width times this
};

// Frees a description made by describeGeometry (its keys' characters, keys, row records and the
// description itself); null is allowed.
void releaseGeometryDescription(KeyboardGeometryDescription* description);

class KeyMapManager {
 public:
  // A description holds at most this many keys; a derived one at most this many characters per
  // key.
  static constexpr uint64_t kMaxGeometryKeys = 255;
  static constexpr uint64_t kMaxKeyCharacters = 50;

  explicit KeyMapManager(KeyboardGeometrySource* geometrySource = nullptr)
      : geometrySource_(geometrySource) {}

  void attachGeometrySource(KeyboardGeometrySource* source) { geometrySource_ = source; }

  // Resets the engine's geometry and fills it from description; a failed fill leaves it reset.
  // kKeyMapMissingObject without a geometry; kKeyMapBadArgument for a missing or oversized
  // description; kKeyMapNoMemory.
  KeyMapStatus setKeyboardGeometry(const KeyboardGeometryDescription* description);

  // Copies the row records and keys into geometry (each key's first character lower-cased, its
  // index its position) and hands them over with KeyboardGeometry::setDescription.
  static KeyMapStatus fillGeometry(KeyboardGeometry* geometry,
                                   const KeyboardGeometryDescription* description);

  // Derives a description: widths and heights from the edges, rows from the distinct top edges
  // in order of appearance (the first key of a row open to the left, the last open to the right),
  // columns counted along each row, gaps to the previous key of the row, and each key's first 50
  // codes minus those (after its first) that are the first code of some key of the layout.
  // kKeyMapBadArgument without layout or keys; kKeyMapKeyWithoutCodes; kKeyMapNoMemory. The
  // description is released with releaseGeometryDescription.
  static KeyMapStatus describeGeometry(const KeyboardLayoutWithGeometry* layout,
                                       KeyboardGeometryDescription** description);

 private:
  KeyboardGeometrySource* geometrySource_;
};
