// The characters proposed after a few words: the context model's next words after the last two
// words (three-word followers) and after the last word (pair followers), strongest first, reduced
// to their first characters. A keyboard can offer those characters before anything is typed.
#include <algorithm>
#include <vector>

#include "BestNList.h"
#include "EngineStatus.h"
#include "engine/context/ContextCache.h"
#include "engine/core/ContextCharacterLimits.h"
#include "engine/core/EngineInterface.h"
#include "engine/core/PredictionCore.h"
#include "engine/dictionary/DictionaryManager.h"

namespace {

// The predicted words looked at per context, enough to find kContextCharacterLimit characters.
constexpr uint16_t kPredictedWords = 60;

constexpr auto reported = reportedBy<kStatusModulePredictionCore>;

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The strongest first; equal counts by smaller WordId, so the answer does not depend on the
// order in which the caches were walked.
void orderByCount(BestNList& list) {
  std::stable_sort(list.entries, list.entries + list.count,
                   [](const BestNEntry& a, const BestNEntry& b) {
                     if (a.score != b.score) return a.score > b.score;
                     return a.id < b.id;
                   });
}

// Whether the units hold the character (length 1 or 2 units) as a whole character.
bool holdsCharacter(const WideString& units, const char16_t* character, size_t length) {
  const char16_t* data = units.data();
  for (size_t at = 0; at < units.length();) {
    const size_t step =
        isHighSurrogate(data[at]) && at + 1 < units.length() && isLowSurrogate(data[at + 1]) ? 2
                                                                                             : 1;
    if (step == length && std::equal(character, character + length, data + at)) return true;
    at += step;
  }
  return false;
}

}  // namespace

EngineResult PredictionCore::addNameEntries(const NameEntry* entries, uint64_t count,
                                            WideString* units) {
  if (units == nullptr || (entries == nullptr && count != 0)) {
    return reported(kResultMissingObject, __LINE__);
  }
  units->clear();
  if (count == 0 || dictionaryManager() == nullptr) return kResultSuccess;

  // The WordIds of the last word and the one before it; an unknown word ends the context there.
  WordId words[2] = {0, 0};
  for (uint64_t i = 0; i < std::min<uint64_t>(count, 2); ++i) {
    const NameEntry& entry = entries[i];
    if (entry.text == nullptr || entry.length == 0) break;
    WordId word = 0;
    const EngineResult found = words_.lookupWordId(entry.text, entry.length, &word);
    if (found == kResultOutOfMemory) return found;
    if (found != kResultSuccess || word == 0) break;
    words[i] = word;
  }
  if (words[0] == 0) return kResultSuccess;

  BestNList predicted;
  if (predicted.init(kPredictedWords) != kResultSuccess) return kResultOutOfMemory;
  std::vector<WordId> order;
  const auto category = static_cast<uint32_t>(appCategory_);
  auto take = [&]() {
    orderByCount(predicted);
    for (uint16_t i = 0; i < predicted.count; ++i) order.push_back(predicted.entries[i].id);
    predicted.reset(1);
  };
  EngineResult result = kResultSuccess;
  try {
    if (words[1] != 0) {
      dictionaryManager()->collectTriplePredictions(words[1], words[0], category,
                                                    kContextKindTriples, &predicted);
      take();
    }
    dictionaryManager()->collectContextPredictionsForContext(words[0], category, kContextKindPairs,
                                                             &predicted, 1, nullptr, 0);
    take();
  } catch (...) {
    result = kResultOutOfMemory;
  }
  predicted.release();
  if (result != kResultSuccess) return result;

  // The first character of each word, once; a character outside the basic plane is two units.
  char16_t text[kWordTextUnits] = {};
  uint64_t characters = 0;
  for (WordId word : order) {
    if (characters == kContextCharacterLimit) break;
    if (word == sentenceStartWordId_) continue;
    text[0] = 0;
    if (words_.getWordText(word, text, nullptr) != kResultSuccess || text[0] == 0) continue;
    const size_t length = isHighSurrogate(text[0]) && isLowSurrogate(text[1]) ? 2 : 1;
    if (holdsCharacter(*units, text, length)) continue;
    if (!units->append(text, length)) return reported(kResultOutOfMemory, __LINE__);
    ++characters;
  }
  return kResultSuccess;
}
