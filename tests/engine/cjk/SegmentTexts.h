// The texts of a split's segments, in order, for comparing a split with what is expected, and an
// input record's segments set from texts.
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

// The record's typed input as these segments, with its typed length.
inline void setSegments(InputRecord* record, const std::vector<std::u16string>& segments) {
  record->segments.reset();
  record->keyCount = 0;
  for (const std::u16string& s : segments) {
    Segment& segment = record->segments.segment[record->segments.segmentCount];
    segment.text.assign(s.data(), s.size());
    record->segments.index[record->segments.segmentCount++] = s.size();
    record->keyCount += s.size();
  }
}
