// The small CJK learning entries of the prediction core: a text split into the entries of the
// current language's dictionary, the use count of a user reading and the kana reading of the
// typed keys.
#include <algorithm>

#include "EngineStatus.h"
#include "engine/cjk/CjkBridge.h"
#include "engine/core/PredictionCore.h"
#include "engine/dictionary/UserDictionary.h"

namespace {

constexpr auto reported = reportedBy<kStatusModulePredictionLearning>;

constexpr EngineResult kResultMissingArgument = 110;
constexpr EngineResult kResultOtherLanguage = 2;
constexpr uint64_t kMaxSplitCharacters = 20;
constexpr uint8_t kJapanese = 67;
constexpr uint32_t kKanaInputType = 512;

bool isCjk(uint8_t id) { return id == 67 || id == 68 || id == 69 || id == 195; }

}  // namespace

EngineResult PredictionCore::splitIntoDictionaryEntries(const char16_t* characters, uint64_t count,
                                                        uint32_t* entries, uint8_t* id,
                                                        uint64_t* found) {
  if (characters == nullptr || entries == nullptr || id == nullptr || found == nullptr ||
      count > kMaxSplitCharacters) {
    return kResultMissingArgument;
  }
  *found = 0;
  const uint8_t language = words_.currentLanguageId();
  DictionaryBase* dictionary = words_.languageModule(language);
  if (dictionary == nullptr) return reported(kResultMissingObject, __LINE__);
  uint64_t position = 0;
  while (position < count) {
    char16_t text[kMaxSplitCharacters + 1] = {characters[position], 0};
    WordId word = 0;
    uint64_t used = 1;
    EngineResult result = dictionary->findWord(text, &word);
    if (result == kResultNotFound && language == kJapanese) {
      // A character that is no word alone is extended until the longer text is one.
      while (result == kResultNotFound && position + used < count) {
        text[used] = characters[position + used];
        ++used;
        text[used] = 0;
        uint8_t wanted = 0;
        result = words_.lookupWordIdInDictionary(text, &word, &wanted);
        // The entries are read back from this language's dictionary: a word of another one (a
        // Chinese word of the same characters) would be read back as another word of it.
        if (result == kResultSuccess && wordIdSlotByte(word) != language) result = kResultNotFound;
      }
    }
    if (result != kResultSuccess) return result;
    if (!isCjk(wordIdSlotByte(word))) return kResultOtherLanguage;
    entries[(*found)++] = wordIdIndex(word);
    position += used;
  }
  *id = language;
  return kResultSuccess;
}

EngineResult PredictionCore::splitIntoLongestWords(const char16_t* characters, uint64_t count,
                                                   uint32_t* entries, uint64_t* found) {
  if (characters == nullptr || entries == nullptr || found == nullptr ||
      count > kMaxSplitCharacters) {
    return kResultMissingArgument;
  }
  *found = 0;
  uint64_t position = 0;
  while (position < count) {
    EngineResult result = kResultNotFound;
    WordId word = 0;
    uint64_t used = count - position;
    for (; used != 0; --used) {
      char16_t text[kMaxSplitCharacters + 1] = {};
      std::copy_n(characters + position, used, text);
      uint8_t wanted = 0;
      result = words_.lookupWordIdInDictionary(text, &word, &wanted);
      // A user's word of the same text, or another language's, is no entry of the language's
      // dictionary: a shorter start may be.
      if (result == kResultSuccess && wordIdSlotByte(word) != words_.currentLanguageId())
        result = kResultNotFound;
      if (result != kResultNotFound) break;
    }
    if (result != kResultSuccess) return result;
    entries[(*found)++] = wordIdIndex(word);
    position += used;
  }
  return kResultSuccess;
}

EngineResult PredictionCore::countReadingUse(uint16_t entry) {
  if (userDictionary() == nullptr) return reported(kResultMissingObject, __LINE__);
  return static_cast<UserDictionary*>(userDictionary())->countReadingUse(entry);
}

EngineResult PredictionCore::addCjkUserWord(const char16_t* text, uint64_t length,
                                            const int32_t* codes, const uint8_t* codeLengths,
                                            uint8_t id, uint8_t codeCount, uint8_t addToExisting,
                                            int32_t record) {
  if (text == nullptr || codes == nullptr || codeLengths == nullptr) return kResultMissingArgument;
  if (containsEmoji(text, length)) return kResultSuccess;
  if (navigation_.database() != nullptr && navigation_.database()->selectedIndex() >= 0)
    return kResultSuccess;
  if (userDictionary() == nullptr) return reported(kResultMissingObject, __LINE__);
  return static_cast<UserDictionary*>(userDictionary())
      ->addCjkWord(text, length, codes, codeLengths, id, codeCount, addToExisting, record,
                   static_cast<int32_t>(userReadingInputType(currentInputType())));
}

EngineResult PredictionCore::buildKanaReading(InputRecord* input) {
  if (input == nullptr) return reported(kResultMissingObject, __LINE__);
  input->segments.segmentCount = 0;
  const EngineResult result = candidateBuilders().prepareInputKeys(*this, input, kKanaInputType);
  if (result != kResultSuccess) return result;
  if (cjkBridge_ == nullptr) return reported(kResultMissingObject, __LINE__);
  return cjkBridge_->buildKanaReading(input, 0, false);
}
