// What the date, number and key-preparation builders read around them: the session's word lookup,
// the CJK bridge and its input type as they are when the builder is made.
#pragma once

#include <cstdint>

class CjkBridge;
class WordLookup;

struct CjkBridgeServices {
  WordLookup& words;
  CjkBridge* bridge;   // null: no split, conversion, relative date word or kanji number
  uint32_t inputType;  // the bridge's, alphabetic without one
};
