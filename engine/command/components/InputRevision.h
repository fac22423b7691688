// The input revision: a counter that grows by one on every change of the typed input and names
// every candidate list built while it holds (the list's id). The inline-text component keeps it;
// the suggestion component reads it to tell current lists from stale ones.
#pragma once

#include <cstdint>

// The revision wraps within 24 bits: after 0xFFFFFF comes 0.
inline constexpr uint32_t kInputRevisionLimit = 0x1000000;

class InputRevisionSource {
 public:
  virtual uint32_t inputRevision() const = 0;

 protected:
  InputRevisionSource() = default;
  ~InputRevisionSource() = default;
};
