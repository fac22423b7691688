// The converter's answers for the windows of the Chinese reading being typed, kept between
// requests so that a window is converted once while the reading is typed on.
//
// The phrase segmentation and the first-phrase search both convert windows of consecutive
// segments as readings of their own; from one keystroke to the next most windows stay as they
// were (only those that take in the syllable being typed change), and the two searches ask for
// many of the same ones. A window's answer depends on its segments (texts, flags and values),
// its keys, the dictionary and input method, and the user's words, whose readings the converter
// adds: the kept answers belong to one owner (dictionary, input method, fuzzy Pinyin set, the
// converter's data load and the reading's first segment) and one revision of the user
// dictionary, and are forgotten together when either changes. They are also forgotten when they
// hold more than kCandidatesKept candidates, which bounds the memory they take (424 bytes a
// candidate).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "EngineResult.h"
#include "engine/dictionary/WordCandidate.h"

// One window's conversion as the converter gave it: its result (1 or 3) and its outputs.
struct ConvertedWindow {
  EngineResult result = kResultSuccess;
  WordCandidateList exact;
  WordCandidateList completions;
  uint8_t phraseFlag = 0;
  uint8_t segmentedFlag = 0;
  uint8_t extraFlag = 0;
  int32_t moreFlag = 0;
};

class ConvertedWindows {
 public:
  // About 3.5 MB of candidates at most.
  static constexpr size_t kCandidatesKept = 8192;

  // Keeps the windows only when they were converted for this owner and revision.
  void keepOnlyFor(const std::u16string& owner, uint64_t revision);
  // The window converted under this key, or null.
  const ConvertedWindow* find(const std::u16string& key) const;
  // Keeps a window's conversion under its key (forgetting all kept ones first when there would be
  // too many candidates) and returns the kept record, valid until the next keep or keepOnlyFor.
  const ConvertedWindow* keep(const std::u16string& key, ConvertedWindow&& window);
  void clear();

  size_t windowCount() const { return windows_.size(); }
  size_t candidateCount() const { return candidates_; }

 private:
  std::map<std::u16string, ConvertedWindow> windows_;
  std::u16string owner_;
  uint64_t revision_ = 0;
  size_t candidates_ = 0;
};
