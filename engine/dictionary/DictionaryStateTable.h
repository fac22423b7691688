// DictionaryStateTable: one flag word per dictionary id byte. Several switches write it, each with
// a bit of its own, and a dictionary takes part in lookups and learning only while its word is 0.
// Ids at or above count are out of range: the setters answer 6 for them and change nothing, the
// tests treat them as disabled.
#pragma once

#include <cstdint>

#include "EngineResult.h"
#include "input/EngineObject.h"

inline constexpr EngineResult kResultIdOutOfRange = 6;

// Not enabled by the dictionary enable list (its second and its first value).
inline constexpr uint16_t kStateNotListedSecond = 0x02;
inline constexpr uint16_t kStateNotListedFirst = 0x20;
// Outside the engine core's current restriction to a list of dictionaries.
inline constexpr uint16_t kStateRestricted = 0x10;

class DictionaryStateTable : public EngineObject {
 public:
  static constexpr uint16_t kEntries = 256;

  DictionaryStateTable() { reset(); }

  // count = 256, every flag word 0.
  void reset();
  void fill(uint16_t value);
  // Set bits first, clear bits second: a bit named in both ends clear.
  void setAndClearAll(uint16_t set, uint16_t clear);
  EngineResult setAndClear(uint16_t id, uint16_t set, uint16_t clear);
  // 6 leaves out untouched.
  EngineResult get(uint16_t id, uint16_t* out) const;
  bool isEnabled(uint16_t id) const { return id < count_ && id < kEntries && flags_[id] == 0; }
  bool isDisabled(uint16_t id) const { return !isEnabled(id); }
  bool isAnyDisabled(uint16_t a, uint16_t b) const { return isDisabled(a) || isDisabled(b); }
  bool isAnyDisabled(uint16_t a, uint16_t b, uint16_t c) const {
    return isDisabled(a) || isDisabled(b) || isDisabled(c);
  }
  uint16_t count() const { return count_; }

 private:
  uint16_t count_ = 0;
  uint16_t flags_[kEntries] = {};
};
