// Keyboard layout descriptions: the small text files in data/keyboard/ from which keymap_tool
// writes text key maps (".vqm") and key map containers (".vqz").
//
// One layout per file, one statement per line; '#' starts a comment line, blank lines are
// skipped, fields are separated by blanks:
//
//   tag en-US                 language tag (required)
//   qualifier Latn            language qualifier (optional)
//   name QWERTY               layout name (required)
//   subname Standard          layout subname (required)
//   type 1                    keyboard type (required)
//   id 1                      layout id (default 0)
//   key ID CODE ROW COLUMN HEIGHT WIDTH CHARACTER...
//
// A key names its id, the character that identifies it (e.g. its capital letter), its geometry
// in key units and the characters it produces, in order. CODE and each CHARACTER are one
// character in UTF-8 or "U+XXXX"; a CHARACTER may add "/FLAGS" (hexadecimal code flags, e.g.
// "、/0x40000" for a symbol). Only characters of the Basic Multilingual Plane are taken.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "KeyboardLayout.h"

struct KeymapDescription {
  struct Key {
    uint32_t id = 0;
    uint32_t keyCode = 0;
    std::array<uint32_t, 4> geometry{};  // row, column, height, width
    std::vector<LayoutCode> codes;
  };

  std::string tag;
  std::string qualifier;
  bool hasQualifier = false;
  std::string name;
  std::string subname;
  uint32_t keyboardType = 0;
  uint32_t id = 0;
  std::deque<Key> keys;

  // The layout, pointing into this description (valid while it lives unchanged); key flags are
  // the OR of each key's code flags.
  KeyboardLayout& layout();

 private:
  std::vector<LayoutKey> layoutKeys_;
  KeyboardLayout layout_{};
};

// Throws std::runtime_error naming origin and the line for a statement it cannot take.
KeymapDescription parseKeymapDescription(const std::string& text, const std::string& origin);
KeymapDescription readKeymapDescription(const std::string& path);
