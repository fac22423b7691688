// KeyboardGeometrySource: whoever holds the engine's keyboard geometry (the engine core, which
// the key map manager reaches through the engine session). The key map manager asks it for the
// geometry each time it fills it.
#pragma once

class KeyboardGeometry;

class KeyboardGeometrySource {
 public:
  virtual ~KeyboardGeometrySource() = default;
  // The geometry, or null when there is none.
  virtual KeyboardGeometry* keyboardGeometry() = 0;
};
