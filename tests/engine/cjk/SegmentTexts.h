// The texts of a split's segments, in order, for comparing a split with what is expected.
#pragma once

#include <string>
#include <vector>

#include "engine/input/session/SessionRecords.h"

inline std::vector<std::u16string> segmentTexts(const SegmentArray& segments) {
  std::vector<std::u16string> out;
  for (uint64_t i = 0; i < segments.segmentCount; ++i) {
    const WideString& text = segments.segment[i].text;
    out.emplace_back(text.constPointerAt(0), text.length());
  }
  return out;
}
