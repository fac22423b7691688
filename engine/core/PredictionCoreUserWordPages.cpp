// Pages of the user words' texts for the word list the user pages through.
//
// A Japanese user word is a reading whose conversions are sequences of words of the Japanese
// dictionary. A word whose conversion spans several dictionary words is listed as its
// conversions, one text each, instead of as its reading: the user added the converted text, not
// the kana. Whether a text is expanded is decided per text from its own reading record, so that a
// page that starts inside the list or walks it backward expands the same words as the first page.
//
// The expanded page is one new pointer array into one new text buffer, like the user dictionary's
// pages, so that UserDictionary::releaseWordPage frees every text of it.
#include <algorithm>
#include <memory>
#include <vector>

#include "EngineAllocation.h"
#include "EngineStatus.h"
#include "engine/base/RecordList.h"
#include "engine/core/PredictionCore.h"
#include "engine/dictionary/UserDictionary.h"

// The texts of a page under construction, each NUL-terminated, one after the other.
struct UserWordPageTexts {
  std::vector<char16_t> units;
  std::vector<size_t> offsets;

  bool add(const char16_t* text, size_t length) {
    if (!appendRecord(&offsets, units.size())) return false;
    try {
      units.insert(units.end(), text, text + length);
      units.push_back(0);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }
};

namespace {

constexpr auto reportedUnlessSuccess = reportedUnlessSuccessBy<kStatusModulePredictionCore>;

void clearPage(const PageRequest& page) {
  UserDictionary::releaseWordPage(*page.pointers, *page.buffer);
  *page.pointers = nullptr;
  *page.buffer = nullptr;
  *page.count = 0;
}

}  // namespace

EngineResult PredictionCore::listUserWordTextsByText(const PageRequest& page, uint64_t* extra) {
  return listUserWordTexts(page, extra, true);
}

EngineResult PredictionCore::listUserWordTextsById(const PageRequest& page, uint64_t* extra) {
  return listUserWordTexts(page, extra, false);
}

EngineResult PredictionCore::listUserWordTexts(const PageRequest& page, uint64_t* extra,
                                               bool byText) {
  auto* user = static_cast<UserDictionary*>(userDictionary());
  if (user == nullptr) return reportedUnlessSuccess(kResultMissingObject, __LINE__);
  if (words_.currentLanguageId() != kDictionaryJapanese) {
    return reportedUnlessSuccess(
        byText ? user->listWordTextsByText(page) : user->listWordTextsById(page), __LINE__);
  }
  if (extra == nullptr) return reportedUnlessSuccess(kResultBadArgument, __LINE__);
  int32_t* positions = nullptr;
  uint64_t positionCount = 0;
  uint64_t range = 0;
  EngineResult result =
      byText ? user->listWordTextsWithReadingsByText(page, &positions, &positionCount, &range)
             : user->listWordTextsWithReadingsById(page, &positions, &positionCount, &range);
  // Each text's own reading record decides, not the listed positions: they are vector positions
  // of upward walks only, which name the wrong texts on a page that starts inside the list.
  std::unique_ptr<int32_t[]> heldPositions(positions);
  if (result != kResultSuccess) return reportedUnlessSuccess(result, __LINE__);
  result = expandConversions(page, extra);
  if (result != kResultSuccess) clearPage(page);
  return reportedUnlessSuccess(result, __LINE__);
}

// Appends the conversions of the user word text to the page when they span several dictionary
// words; *added is the number of texts appended (0: the word lists as it stands).
EngineResult PredictionCore::appendConversionTexts(const char16_t* text, UserWordPageTexts* page,
                                                   uint64_t* added) {
  *added = 0;
  auto* user = static_cast<UserDictionary*>(userDictionary());
  WordId word = 0;
  if (user->findWord(text, &word) != kResultSuccess) return kResultSuccess;
  const uint32_t entry = wordIdIndex(word);
  const uint32_t* counters = nullptr;
  uint16_t readings = 0;
  user->getReadingRecord(entry, &counters, &readings);
  if (counters == nullptr) return kResultSuccess;
  for (uint16_t r = 0; r < readings; ++r) {
    int32_t codes[kUserReadingKeyCapacity];
    uint32_t codeCount = 0;
    uint8_t navigation = 0;
    const EngineResult keys =
        user->getReadingKeys(entry, counters[r], codes, &codeCount, &navigation);
    if (keys != kResultSuccess) return keys;
    // Every conversion of a record has the same number of words.
    if (codeCount < 2) return kResultSuccess;
    char16_t conversion[kWordTextUnits];
    size_t length = 0;
    for (uint32_t c = 0; c < codeCount; ++c) {
      char16_t piece[kWordTextUnits];
      const EngineResult found = words_.getWordTextInSlot(static_cast<uint32_t>(codes[c]), piece,
                                                          nullptr, kDictionaryJapanese);
      if (found != kResultSuccess) return found;
      const size_t units =
          std::min(std::char_traits<char16_t>::length(piece), size_t{kLookupMaxUnits} - length);
      std::copy(piece, piece + units, conversion + length);
      length += units;
    }
    if (!page->add(conversion, length)) return kResultOutOfMemory;
    ++*added;
  }
  return kResultSuccess;
}

EngineResult PredictionCore::expandConversions(const PageRequest& page, uint64_t* extra) {
  UserWordPageTexts texts;
  uint64_t beyondOne = 0;
  for (uint64_t i = 0; i < *page.count; ++i) {
    const char16_t* text = (*page.pointers)[i];
    uint64_t added = 0;
    const EngineResult result = appendConversionTexts(text, &texts, &added);
    if (result != kResultSuccess) return result;
    if (added == 0 && !texts.add(text, std::char_traits<char16_t>::length(text)))
      return kResultOutOfMemory;
    if (added > 1) beyondOne += added - 1;
  }
  std::unique_ptr<char16_t[]> buffer(new (kEngineAlloc) char16_t[texts.units.size() + 1]);
  std::unique_ptr<char16_t*[]> pointers(new (kEngineAlloc) char16_t*[texts.offsets.size() + 1]);
  if (!buffer || !pointers) return kResultOutOfMemory;
  std::copy(texts.units.begin(), texts.units.end(), buffer.get());
  buffer[texts.units.size()] = 0;
  for (size_t i = 0; i < texts.offsets.size(); ++i) pointers[i] = buffer.get() + texts.offsets[i];
  UserDictionary::releaseWordPage(*page.pointers, *page.buffer);
  *page.pointers = pointers.release();
  *page.buffer = buffer.release();
  *extra += beyondOne;
  return kResultSuccess;
}
