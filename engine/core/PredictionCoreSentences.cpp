// The engine interface's sentence conversion of typed keys: the keys become a record of their own
// (the session's record is not the core's to change) and the candidate builders' sentence
// conversion runs on it without applying its segmentation.
#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "engine/core/CandidateBuilders.h"
#include "engine/core/CoreResults.h"
#include "engine/core/PredictionCore.h"

EngineResult PredictionCore::convertKeysToSentence(const char16_t* keys, uint64_t count,
                                                   char16_t* sentence, uint64_t capacity) {
  if (keys == nullptr || sentence == nullptr || capacity == 0) return kResultNullText;
  if (count >= kInputBufferUnits) return kResultBadArgument;
  std::unique_ptr<InputRecord> input(new (std::nothrow) InputRecord());
  if (input == nullptr) return kResultOutOfMemory;
  std::copy_n(keys, count, input->keyBuffer);
  input->keyBuffer[count] = 0;
  input->keyCount = input->keyCursor = count;
  if (!input->keyText.assign(keys, count)) return kResultOutOfMemory;
  char16_t converted[kInputBufferUnits] = {};
  const EngineResult result = candidateBuilders().convertReadingToSentence(
      *this, input.get(), input->keyBuffer, converted, 0);
  if (result != kResultSuccess) return result;
  const uint64_t length = std::char_traits<char16_t>::length(converted);
  if (length >= capacity) return kResultBadArgument;
  std::copy_n(converted, length + 1, sentence);
  return kResultSuccess;
}
