// The word-split state's resets. The readings themselves are built by the candidate builders
// (engine/candidates/WordSplit*.cpp); the core empties them whenever they could name words of
// dictionaries that are gone or typed text that is no longer there.
#include <algorithm>

#include "engine/core/PredictionCore.h"

void PredictionCore::clearSplitSlots() {
  std::fill(std::begin(split_.slots), std::end(split_.slots), SplitSlot{});
}

void PredictionCore::clearSplitHistory() {
  std::fill(std::begin(split_.history), std::end(split_.history), SplitHistoryEntry{});
}

void PredictionCore::resetWordPredictionState() {
  split_.typedLength = 0;
  std::fill(std::begin(split_.typedText), std::end(split_.typedText), u'\0');
  std::fill(std::begin(split_.seenText), std::end(split_.seenText), u'\0');
  clearSplitSlots();
  clearSplitHistory();
}
