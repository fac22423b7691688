// The word-split state's resets. The readings themselves are built by the candidate builders
// (engine/candidates/WordSplit*.cpp); the core empties them whenever they could name words of
// dictionaries that are gone or typed text that is no longer there.
#include <algorithm>

#include "engine/core/PredictionCore.h"

void PredictionCore::clearSplitSlots() {
  std::fill(std::begin(state_.split.slots), std::end(state_.split.slots), SplitSlot{});
}

void PredictionCore::clearSplitHistory() {
  std::fill(std::begin(state_.split.history), std::end(state_.split.history), SplitHistoryEntry{});
}

void PredictionCore::resetWordPredictionState() {
  state_.split.typedLength = 0;
  std::fill(std::begin(state_.split.typedText), std::end(state_.split.typedText), u'\0');
  std::fill(std::begin(state_.split.seenText), std::end(state_.split.seenText), u'\0');
  clearSplitSlots();
  clearSplitHistory();
}
