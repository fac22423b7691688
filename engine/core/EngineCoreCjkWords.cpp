// The engine core's CJK word operations: whether a conversion the user committed is one the
// converter already knows, and adding it to the user dictionary's readings when it is not.
//
// A conversion arrives as three parts: the spelling as typed (Pinyin letters, Zhuyin symbols,
// kana, ...), the converted characters, and per character the number of spelling units that
// typed it (a NUL-terminated byte text, the key lengths). The characters become the entry indexes
// of the current language's dictionary; the user dictionary keeps the spelling without its
// apostrophes as the word and the entry indexes as one reading of it.
#include "EngineStatus.h"
#include "engine/cjk/CjkBridge.h"
#include "engine/core/CoreReports.h"
#include "engine/core/EngineCore.h"
#include "engine/core/PredictionCore.h"
#include "engine/dictionary/UserDictionary.h"

namespace {

using corereports::reported;

constexpr EngineResult kResultMissingArgument = 110;
constexpr EngineResult kResultUnmeasurable = 5;
constexpr EngineResult kResultOtherLanguage = 2;
constexpr uint8_t kJapanese = 67;
// Characters the dictionary split takes at most.
constexpr uint64_t kMaxCharacters = 20;
// Longest words the converters learn: Japanese words are longer than Chinese and Korean ones.
constexpr uint64_t kLongestJapaneseWord = 20;
constexpr uint64_t kLongestOtherWord = 6;
constexpr uint8_t kModeByteCjkWord = 3;

// The units before the NUL, looked for within limit units; limit + 1 when there is none there.
uint64_t boundedLength(const char16_t* text, uint64_t limit) {
  uint64_t length = 0;
  while (length <= limit && text[length] != 0) ++length;
  return length;
}

uint64_t boundedLength(const uint8_t* text, uint64_t limit) {
  uint64_t length = 0;
  while (length <= limit && text[length] != 0) ++length;
  return length;
}

}  // namespace

EngineResult EngineCore::learnCjkWord(const char16_t* spelling, uint64_t length,
                                      const uint8_t* keyLengths, const char16_t* characters,
                                      int32_t* known) {
  if (spelling == nullptr || keyLengths == nullptr || characters == nullptr || known == nullptr)
    return kResultMissingArgument;
  *known = 0;
  if (predictionCore_ == nullptr || cjkBridge_ == nullptr)
    return reported(kResultMissingObject, __LINE__);
  const uint64_t count = boundedLength(characters, kWordTextUnits - 1);
  if (count >= kWordTextUnits) return kResultUnmeasurable;
  const uint64_t longest =
      currentLanguageId() == kJapanese ? kLongestJapaneseWord : kLongestOtherWord;
  if (count > longest) return kResultSuccess;
  uint32_t codes[kMaxCharacters] = {};
  uint8_t id = 0;
  uint64_t found = 0;
  const EngineResult result =
      predictionCore_->splitIntoDictionaryEntries(characters, count, codes, &id, &found);
  if (result != kResultSuccess) return result;
  uint8_t held = 0;
  const EngineResult answer =
      cjkBridge_->containsPhrase(spelling, length, keyLengths, codes, &held);
  *known = held;
  return answer;
}

EngineResult EngineCore::addCjkUserWord(const char16_t* spelling, const char16_t* characters,
                                        const uint8_t* keyLengths) {
  if (spelling == nullptr || characters == nullptr || keyLengths == nullptr)
    return kResultMissingArgument;
  if (predictionCore_ == nullptr) return kResultMissingObject;
  if (spelling[0] != 0) modeByte_ = kModeByteCjkWord;
  const uint64_t count = boundedLength(characters, kMaxCharacters);
  if (count > kMaxCharacters) return kResultSuccess;
  uint32_t entries[kMaxCharacters] = {};
  uint8_t id = 0;
  uint64_t found = 0;
  EngineResult result =
      predictionCore_->splitIntoDictionaryEntries(characters, count, entries, &id, &found);
  // A Japanese form written from a stem and an ending (寄って) holds a character that is no word
  // alone nor with what follows it (っ, って): it is kept as the longest words it begins with
  // (寄っ, て), the words the converter wrote it from, when a key length stands for each. A text
  // that is not the whole reading's (a piece of a composition committed piece by piece, with a
  // key length a piece) stays unknown, as it was.
  if (result == kResultNotFound && currentLanguageId() == kJapanese) {
    uint64_t words = 0;
    if (predictionCore_->splitIntoLongestWords(characters, count, entries, &words) ==
            kResultSuccess &&
        words <= boundedLength(keyLengths, kMaxCharacters)) {
      result = kResultSuccess;
      found = words;
      id = kJapanese;
    }
  }
  if (result == kResultOtherLanguage) return kResultSuccess;
  if (result != kResultSuccess) return result;
  // The user dictionary copies one key length a code; a shorter text would be read past its end.
  if (boundedLength(keyLengths, kMaxCharacters) < found) return kResultBadArgument;

  // The word is the spelling without its apostrophes; one that does not fit is refused.
  char16_t word[kWordTextUnits] = {};
  uint64_t wordLength = 0;
  for (const char16_t* unit = spelling; *unit != 0; ++unit) {
    if (*unit == u'\'') continue;
    if (wordLength == kWordTextUnits - 1) return kResultBadArgument;
    word[wordLength++] = *unit;
  }
  auto* user = static_cast<UserDictionary*>(predictionCore_->userDictionary());
  if (user == nullptr) return kResultMissingObject;
  int32_t codes[kMaxCharacters] = {};
  for (uint64_t i = 0; i < found; ++i) codes[i] = static_cast<int32_t>(entries[i]);
  const auto inputType =
      static_cast<int32_t>(userReadingInputType(predictionCore_->currentInputType()));
  WordId held = 0;
  uint8_t textFound = 0;
  int32_t record = -1;
  result = user->findReading(word, keyLengths, id, codes, &held, &textFound, &record, inputType);
  if (result != kResultNotFound) return kResultSuccess;
  // Japanese characters may join into longer dictionary words: one code a word, not a character.
  const uint64_t codeCount = id == kJapanese ? found : count;
  return predictionCore_->addCjkUserWord(word, wordLength, codes, keyLengths, id,
                                         static_cast<uint8_t>(codeCount), textFound, record);
}
