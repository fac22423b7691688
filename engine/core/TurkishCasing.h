// Turkish casing is switched on for the lookups of a Turkic dictionary and off again after them.
#pragma once

// Switches Turkish casing off after a lookup or a casing selection that switched it on.
void resetTurkishCasing();

// Switches Turkish casing off when a lookup returns, whichever way it returns.
class TurkishCasingOff {
 public:
  TurkishCasingOff() = default;
  ~TurkishCasingOff() { resetTurkishCasing(); }
  TurkishCasingOff(const TurkishCasingOff&) = delete;
  TurkishCasingOff& operator=(const TurkishCasingOff&) = delete;
};
