// The bridge's converter choice and its forwarding to the active converter.
#include "CjkBridge.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>

#include "CharClass.h"
#include "EngineAllocation.h"
#include "JapaneseConverter.h"
#include "engine/input/KeyedToken.h"
#include "engine/input/session/SessionRecords.h"

namespace {

// The common answer when no converter is serving, or when the one serving is of the wrong language
// for the call.
constexpr EngineResult kMissing = kResultMissingObject;

// The converters take the word count as one byte, so the wider parameter is tested before it is
// narrowed.
bool wordCountFits(uint32_t wordCount) { return wordCount <= 0xFF; }

}  // namespace

bool isJapaneseInputType(uint32_t inputType) {
  return inputType == kInputTypeJapaneseKana || isRomajiInputType(inputType);
}

bool isRomajiInputType(uint32_t inputType) {
  return inputType == kInputTypeJapanese || inputType == kInputTypeJapaneseService;
}

// Both ways of typing Japanese share the kana type for user readings, so a word learned under one
// can be found under the other. Other types are returned unchanged.
uint32_t userReadingInputType(uint32_t inputType) {
  return isJapaneseInputType(inputType) ? kInputTypeJapaneseKana : inputType;
}

// Accepts the half-width and the full-width letter in both cases.
bool isRomajiN(char16_t unit) {
  return unit == u'n' || unit == u'N' || unit == u'ｎ' || unit == u'Ｎ';
}

// Changes the last unit in place and leaves the length alone. "かn" becomes "かん" and a lone "n"
// becomes "ん", while "kn" stays as it is.
void convertFinalRomajiN(char16_t* reading, size_t length) {
  if (reading == nullptr || length == 0 || !isRomajiN(reading[length - 1])) return;
  // Only an n after kana stands alone: after a letter it is part of a syllable still being typed.
  if (length >= 2 &&
      (unicodeCharClass(reading[length - 2]) & (kCharClassHiragana | kCharClassKatakana)) == 0) {
    return;
  }
  reading[length - 1] = u'ん';
}

ChineseConverter* createChineseConverter() { return createEngineObject<ChineseConverter>(); }

JapaneseConverter* createJapaneseConverter() { return createEngineObject<JapaneseConverter>(); }

void destroyJapaneseConverter(JapaneseConverter* converter) { delete converter; }

CjkBridge* createCjkBridge() { return createEngineObject<CjkBridge>(); }

// The body runs before the members are destroyed, so the store of unsaved counts still exists when
// the converters hand over theirs.
CjkBridge::~CjkBridge() {
  dropChinese();
  dropJapanese();
}

// The counts must be handed over before the delete. Resetting the pointer makes a further call do
// nothing and lets selectConverter create a new converter later.
void CjkBridge::dropChinese() {
  // What it learned since the last save waits for the next one; so for the Japanese one.
  if (chinese_ != nullptr) chinese_->keepUnsavedCounts();
  delete chinese_;
  chinese_ = nullptr;
}

void CjkBridge::dropJapanese() {
  if (japanese_ != nullptr) japanese_->keepUnsavedCounts();
  destroyJapaneseConverter(japanese_);
  japanese_ = nullptr;
}

// Tells the calls that need a key set which one the Japanese converter works with. Without a
// converter the answer is the romaji set.
uint32_t CjkBridge::japaneseSet() const {
  return japanese_ != nullptr && japanese_->inputMode() == kInputTypeJapaneseKana ? kKanaSet
                                                                                  : kRomajiSet;
}

// Kind 1 stands for Chinese, anything else for Japanese. The count functions below rely on this
// test before they use the Japanese converter without a null check of their own.
bool CjkBridge::hasServingConverter() const {
  return converterKind_ == 1 ? chinese_ != nullptr : japanese_ != nullptr;
}

// Makes one converter serve and drops the other. The new one is created first, so when memory runs
// out the old converter and the kind stay as they were. A converter that already exists is kept
// with its data. The alphabetic type is refused without any change.
EngineResult CjkBridge::selectConverter(uint32_t inputType) {
  if (inputType == kInputTypeAlphabetic) return kResultNotServed;
  if (isJapaneseInputType(inputType)) {
    if (japanese_ == nullptr) japanese_ = createJapaneseConverter();
    if (japanese_ == nullptr) return kResultOutOfMemory;
    // Connected before any work is done, so that a later drop has a place to put the counts that
    // could not be saved.
    japanese_->setUnsavedCounts(&unsavedCounts_);
    dropChinese();
    converterKind_ = 0;
    return kResultSuccess;
  }
  if (chinese_ == nullptr) chinese_ = createChineseConverter();
  if (chinese_ == nullptr) return kResultOutOfMemory;
  chinese_->setUnsavedCounts(&unsavedCounts_);
  converterKind_ = 1;
  dropJapanese();
  return kResultSuccess;
}

// The mask is stored in the bridge even when no Chinese converter is serving, and that case is a
// success too.
EngineResult CjkBridge::setFuzzySyllableMask(uint32_t mask) {
  fuzzyMask_ = mask;
  if (ChineseConverter* chinese = servingChinese()) chinese->setFuzzyMask(mask);
  return kResultSuccess;
}

// Without a converter the bridge answers with its own stored language and not with an error.
uint8_t CjkBridge::languageId() const {
  if (ChineseConverter* chinese = servingChinese()) return chinese->languageId();
  if (JapaneseConverter* japanese = servingJapanese()) return japanese->languageId();
  return fallbackLanguageId_;
}

EngineResult CjkBridge::attachDictionarySet(DictionarySetManager** manager, uint8_t languageId) {
  if (ChineseConverter* chinese = servingChinese()) {
    return chinese->attachDictionarySet(manager, languageId);
  }
  if (JapaneseConverter* japanese = servingJapanese()) {
    return japanese->attachDictionarySet(manager, languageId);
  }
  return kMissing;
}

// Sets up the serving converter and, only on success, records the type and the folder. With no
// converter the call succeeds but records nothing, so the bridge does not become ready through it.
EngineResult CjkBridge::setUp(uint32_t inputType, const NarrowString& dataDirectory,
                              uint8_t languageId) {
  EngineResult result = kResultSuccess;
  if (ChineseConverter* chinese = servingChinese()) {
    result = chinese->setUp(inputType, dataDirectory, languageId);
  } else if (JapaneseConverter* japanese = servingJapanese()) {
    result = japanese->setUp(inputType, dataDirectory, languageId);
  } else {
    return kResultSuccess;
  }
  // These values are used later: the type by the readiness tests and by loadForInputType, the
  // folder by unloadTables when it brings back the tables used before a loan.
  if (result == kResultSuccess) {
    inputType_ = inputType;
    dataReady_ = 1;
    // If the path cannot be stored, the folder is emptied, so that no earlier or partly copied
    // path is used in its place.
    if (!setUpFolder_.assign(dataDirectory.cStr() != nullptr ? dataDirectory.cStr() : "")) {
      setUpFolder_.clear();
    }
  }
  return result;
}

EngineResult CjkBridge::loadLanguage(uint32_t inputType, uint8_t languageId) {
  if (ChineseConverter* chinese = servingChinese()) {
    return chinese->loadLanguage(inputType, languageId);
  }
  if (JapaneseConverter* japanese = servingJapanese()) {
    return japanese->loadLanguage(inputType, languageId);
  }
  return kMissing;
}

// The output is set to 0 only when no converter is serving; otherwise the converter fills it in.
EngineResult CjkBridge::dictionaryLanguage(uint8_t* out) {
  if (ChineseConverter* chinese = servingChinese()) return chinese->dictionaryLanguage(out);
  if (JapaneseConverter* japanese = servingJapanese()) return japanese->dictionaryLanguage(out);
  if (out != nullptr) *out = 0;
  return kMissing;
}

EngineResult CjkBridge::setDictionaryManager(DictionaryManager* manager) {
  if (ChineseConverter* chinese = servingChinese()) return chinese->setDictionaryManager(manager);
  if (JapaneseConverter* japanese = servingJapanese()) {
    return japanese->setDictionaryManager(manager);
  }
  return kMissing;
}

EngineResult CjkBridge::setDictionary(DictionaryBase* dictionary) {
  if (ChineseConverter* chinese = servingChinese()) return chinese->setDictionary(dictionary);
  if (JapaneseConverter* japanese = servingJapanese()) return japanese->setDictionary(dictionary);
  return kMissing;
}

DictionaryBase* CjkBridge::dictionary() const {
  if (ChineseConverter* chinese = servingChinese()) return chinese->dictionary();
  if (JapaneseConverter* japanese = servingJapanese()) return japanese->dictionary();
  return nullptr;
}

// Data marked as ready is unloaded before it is loaded again; otherwise the converter goes
// straight to loading. A success marks the bridge ready even if setUp has not done so.
EngineResult CjkBridge::reloadData() {
  EngineResult result = kMissing;
  if (ChineseConverter* chinese = servingChinese()) {
    if (dataReady_ != 0) chinese->unloadData();
    result = chinese->loadData();
  } else if (JapaneseConverter* japanese = servingJapanese()) {
    if (dataReady_ != 0) japanese->unloadData();
    result = japanese->loadData();
  }
  if (result == kResultSuccess) dataReady_ = 1;
  return result;
}

// Clearing the flag makes isReadyForInputType answer false until a later setUp or reloadData
// succeeds. The converter object itself is kept.
void CjkBridge::close() {
  if (ChineseConverter* chinese = servingChinese()) chinese->close();
  if (JapaneseConverter* japanese = servingJapanese()) japanese->close();
  dataReady_ = 0;
}

EngineResult CjkBridge::saveUserData() {
  // Counts of tables closed while they could not be written; a failure still lets the serving
  // converter try its own.
  const EngineResult kept = unsavedCounts_.writeAll();
  const EngineResult serving = saveServingConverter();
  // Both steps have run by now. If both failed, the error of the waiting counts is the one
  // reported.
  return kept != kResultSuccess ? kept : serving;
}

// Having nothing loaded is not an error: there are then no counts to write, and the result is a
// success.
EngineResult CjkBridge::saveServingConverter() {
  ChineseConverter* chinese = servingChinese();
  if (chinese != nullptr && chinese->loaded()) return chinese->writeBackUsageCounts();
  // As close: only the kana data keeps usage counts.
  JapaneseConverter* japanese = servingJapanese();
  if (japanese != nullptr && japanese->isLoadedFor(kInputTypeJapaneseKana) == 1) {
    return japanese->saveUsageCounts();
  }
  return kResultSuccess;
}

// Unlike close, this leaves the ready flag alone, so readiness must not be judged by the flag by
// itself; isReadyForInputType also asks whether the tables are loaded.
void CjkBridge::unloadData() {
  if (ChineseConverter* chinese = servingChinese()) chinese->unloadData();
  if (JapaneseConverter* japanese = servingJapanese()) japanese->unloadData();
}

EngineResult CjkBridge::reloadFromFolder(uint32_t inputType, const NarrowString& dataDirectory) {
  if (ChineseConverter* chinese = servingChinese()) {
    return chinese->reloadFromFolder(inputType, dataDirectory);
  }
  if (JapaneseConverter* japanese = servingJapanese()) {
    return japanese->reloadFromFolder(inputType, dataDirectory);
  }
  return kMissing;
}

// All three conditions are needed: the flag can outlive the tables, the tables must belong to the
// recorded type, and the converter may be bound to another dictionary, for instance while it is
// lent.
bool CjkBridge::isReadyForInputType(const DictionaryBase* dictionary) const {
  return dataReady_ != 0 && isLoadedFor(inputType_) && this->dictionary() == dictionary;
}

// Lends the converter to another dictionary and remembers what unloadTables has to bring back.
// Only the binding changes here; the tables are loaded by loadForInputType.
EngineResult CjkBridge::attachDictionary(DictionaryBase* dictionary) {
  if (!hasServingConverter()) return kMissing;
  // Only the first attach of a loan records the old state. If A is attached and then B, the return
  // still leads to the dictionary in use before A.
  if (!lent_) {
    lentFrom_ = this->dictionary();
    // Has to be recorded before the dictionary is changed, since it describes the state that is to
    // be restored.
    lentFromLoaded_ = dataReady_ != 0 && isLoadedFor(inputType_);
    lent_ = true;
  }
  return setDictionary(dictionary);
}

// For Chinese the folder is examined for the tables of the recorded type. For Japanese the folder
// plays no part: the answer depends on whether the converter serves the dictionary bound to it, so
// attachDictionary must come first.
EngineResult CjkBridge::checkTablesPresent(const NarrowString& folder) const {
  if (const ChineseConverter* chinese = servingChinese()) {
    return chinese->checkTablesPresent(inputType_, folder);
  }
  const JapaneseConverter* japanese = servingJapanese();
  if (japanese == nullptr) return kMissing;
  return japanese->servesBoundDictionary() ? kResultSuccess : kResultNotServed;
}

// Loads the tables of the recorded input type from another folder. A null folder is answered like
// one that could not be copied, and nothing is changed.
EngineResult CjkBridge::loadForInputType(const char* dataFolder) {
  NarrowString folder;
  if (dataFolder == nullptr || !folder.assign(dataFolder)) return kResultOutOfMemory;
  // A dictionary without tables for the input type is refused before the tables in use are
  // dropped, so that giving the converter back costs nothing.
  const EngineResult present = checkTablesPresent(folder);
  if (present != kResultSuccess) return present;
  // Set before the reload, so that a reload that fails also counts as having replaced the tables,
  // and unloadTables then brings the earlier ones back.
  lentTablesLoaded_ = true;
  return reloadFromFolder(inputType_, folder);
}

// Ends a loan. The order matters: the lent tables are unloaded first, then the earlier dictionary
// is bound again, and only then are its tables loaded from the set-up folder.
void CjkBridge::unloadTables() {
  // Without a loan nothing happens, so a second call does no harm to the tables in use.
  if (!lent_) return;
  lent_ = false;
  // Unless the lent dictionary's tables were loaded, those in use are still in place.
  const bool replaced = std::exchange(lentTablesLoaded_, false);
  // The lent tables were only read: nothing of theirs is written back.
  if (replaced) unloadData();
  // Done whether or not tables were loaded, because attachDictionary changed the binding in either
  // case.
  setDictionary(lentFrom_);
  // The converter goes back to the tables it served before it was lent.
  if (replaced && lentFromLoaded_ && lentFrom_ != nullptr &&
      reloadFromFolder(inputType_, setUpFolder_) != kResultSuccess) {
    // The earlier tables could not be brought back, so the bridge must no longer report itself as
    // ready.
    dataReady_ = 0;
  }
  lentFrom_ = nullptr;
}

// Reduces the different answers of the two converters to a bool. With no converter serving the
// answer is false.
bool CjkBridge::isLoadedFor(uint32_t inputType) const {
  if (const ChineseConverter* chinese = servingChinese()) return chinese->isLoadedFor(inputType);
  const JapaneseConverter* japanese = servingJapanese();
  return japanese != nullptr && japanese->isLoadedFor(inputType) != 0;
}

// Works on whichever converter exists, not just the serving one. A null prefix changes nothing and
// is still a success.
EngineResult CjkBridge::setDictionaryPaths(const char* prefix, uint32_t inputType) {
  if (chinese_ != nullptr && prefix != nullptr) chinese_->buildDataPaths(prefix, inputType);
  // The Japanese data sets have one name ("jpnjp"), whatever the prefix.
  if (japanese_ != nullptr && prefix != nullptr) japanese_->buildDataPaths();
  return kResultSuccess;
}

// Rejects a missing converter first and a bad word count second, so the converter sees only counts
// that fit its byte.
EngineResult CjkBridge::incrementPhraseCount(uint16_t usageIndex, uint32_t wordCount) {
  if (!hasServingConverter()) return kMissing;
  // A count above a byte would otherwise wrap into the range of a valid one.
  if (!wordCountFits(wordCount)) return kResultCountOutOfRange;
  // The range test above makes this narrowing harmless; without it 257 would arrive as 1.
  const auto words = static_cast<uint8_t>(wordCount);
  if (ChineseConverter* chinese = servingChinese()) {
    return chinese->incrementPhraseCount(usageIndex, words);
  }
  // No null test is needed: a converter is serving and it is not the Chinese one, so it is the
  // Japanese one.
  return servingJapanese()->incrementPhraseCount(usageIndex, words);
}

// The Chinese converter fills in the 16-bit count itself. The Japanese one counts in 32 bits, so
// its value passes through a local variable and is limited before it is handed out.
EngineResult CjkBridge::phraseCount(uint16_t usageIndex, uint16_t* count, uint32_t wordCount) {
  if (!hasServingConverter()) return kMissing;
  if (!wordCountFits(wordCount)) return kResultCountOutOfRange;
  const auto words = static_cast<uint8_t>(wordCount);
  if (ChineseConverter* chinese = servingChinese()) {
    return chinese->phraseCount(usageIndex, count, words);
  }
  if (count == nullptr) return kResultNotServed;
  // Starts at 0, so the caller reads 0 if the converter fails without writing a count. A count of
  // 70000 is handed out as 65535.
  uint32_t wide = 0;
  const EngineResult result = servingJapanese()->phraseCount(usageIndex, &wide, words);
  // Saved counts never exceed 16 bits; a count raised past them in memory reads as the maximum.
  *count = static_cast<uint16_t>(std::min<uint32_t>(wide, 0xFFFF));
  return result;
}

// The Japanese converter needs to know which key set the id belongs to; the bridge adds the set
// that matches the converter's current mode.
EngineResult CjkBridge::keyText(int64_t keyId, uint32_t flag, char16_t* text, uint64_t capacity,
                                uint64_t* length, int32_t trieIndex) {
  if (ChineseConverter* chinese = servingChinese()) {
    return chinese->keyText(keyId, flag, text, capacity, length, trieIndex);
  }
  if (JapaneseConverter* japanese = servingJapanese()) {
    return japanese->keyText(keyId, flag, text, capacity, length, trieIndex, japaneseSet());
  }
  return kMissing;
}

EngineResult CjkBridge::phraseText(int64_t keyId, uint32_t ignored, char16_t* text,
                                   uint64_t* length, int32_t trieIndex) {
  if (ChineseConverter* chinese = servingChinese()) {
    return chinese->phraseText(keyId, ignored, text, length, trieIndex);
  }
  if (JapaneseConverter* japanese = servingJapanese()) {
    return japanese->phraseText(keyId, ignored, text, length, trieIndex);
  }
  return kMissing;
}

// Evens out the different outputs of the converters: the Japanese one reports a byte flag and
// writes the id directly, the Chinese one works with a signed 64-bit id.
EngineResult CjkBridge::findPhraseId(const char16_t* text, uint32_t* id, uint32_t* flag,
                                     int32_t* trieIndex, uint32_t) {
  if (!hasServingConverter()) return kMissing;
  if (id == nullptr) return kResultNotServed;
  if (JapaneseConverter* japanese = servingJapanese()) {
    // A local byte takes the answer, since the caller's flag is 32 bits wide and may be null.
    uint8_t found = 0;
    const EngineResult result = japanese->findPhraseId(text, id, &found, trieIndex);
    if (flag != nullptr) *flag = found;
    return result;
  }
  ChineseConverter* chinese = servingChinese();
  // If the converter leaves this value alone, the caller receives -1 narrowed to 32 bits, which is
  // 0xFFFFFFFF and not the valid-looking id 0.
  int64_t keyId = -1;
  const EngineResult result = chinese->findPhraseId(text, &keyId, flag, trieIndex);
  *id = static_cast<uint32_t>(keyId);
  return result;
}

EngineResult CjkBridge::predictPhrases(const char16_t* text, uint64_t length,
                                       std::vector<PhraseKeyRecord>* list, uint32_t trieSelection) {
  if (ChineseConverter* chinese = servingChinese()) {
    return chinese->predictPhrases(text, length, list, trieSelection);
  }
  if (JapaneseConverter* japanese = servingJapanese()) {
    return japanese->predictPhrases(text, length, list, trieSelection);
  }
  return kMissing;
}

EngineResult CjkBridge::predictPhrasesForTrace(const char16_t* text, uint64_t length,
                                               std::vector<TraceKeyRecord>* list,
                                               uint32_t trieSelection) {
  if (ChineseConverter* chinese = servingChinese()) {
    return chinese->predictPhrasesForTrace(text, length, list, trieSelection);
  }
  if (JapaneseConverter* japanese = servingJapanese()) {
    return japanese->predictPhrasesForTrace(text, length, list, trieSelection);
  }
  return kMissing;
}

const uint8_t* CjkBridge::phraseAttributes(int64_t keyId, uint32_t fromUser, int32_t trieIndex) {
  if (ChineseConverter* chinese = servingChinese()) {
    return chinese->phraseAttributes(keyId, fromUser, trieIndex);
  }
  if (JapaneseConverter* japanese = servingJapanese()) {
    return japanese->phraseAttributes(keyId, fromUser, trieIndex);
  }
  return nullptr;
}

// `found` is cleared here only when no converter is serving; otherwise writing it is left to the
// converter.
EngineResult CjkBridge::containsPhrase(const char16_t* reading, uint64_t length,
                                       const uint8_t* attributes, const uint32_t* codes,
                                       uint8_t* found) {
  if (JapaneseConverter* japanese = servingJapanese()) {
    return japanese->containsPhrase(reading, length, attributes, codes, found);
  }
  if (ChineseConverter* chinese = servingChinese()) {
    return chinese->containsPhrase(reading, length, attributes, codes, found);
  }
  if (found != nullptr) *found = 0;
  return kMissing;
}

// The strings put into the list must be released by the caller, with freeKeyList or, once they are
// in a word list, with releaseWordList.
EngineResult CjkBridge::listAllKeys(std::vector<char16_t*>* list, uint64_t* count) {
  if (ChineseConverter* chinese = servingChinese()) return chinese->listAllKeys(list, count);
  if (JapaneseConverter* japanese = servingJapanese()) return japanese->listAllKeys(list, count);
  return kMissing;
}

// Goes through a static function of the Chinese converter, so it needs no serving converter and
// also takes lists filled by the Japanese one.
void CjkBridge::freeKeyList(std::vector<char16_t*>* list) { ChineseConverter::freeKeyList(list); }

// Gathers the keys in a vector and then moves the pointers into a plain array that the caller
// owns. The strings are not copied. After a success the caller has to call releaseWordList.
EngineResult CjkBridge::collectAllWords(CjkWordList* list, uint32_t) {
  if (list == nullptr) return kResultNotServed;
  // Emptied first, so that after any failure below the list holds nothing and can still be passed
  // to releaseWordList.
  list->words = nullptr;
  list->count = 0;
  std::vector<char16_t*> keys;
  uint64_t count = 0;
  const EngineResult result = listAllKeys(&keys, &count);
  if (result != kResultSuccess) {
    // The listing may have added some strings before it failed, and nobody else knows of them.
    freeKeyList(&keys);
    return result;
  }
  auto* words = static_cast<char16_t**>(engineMalloc(keys.size() * sizeof(char16_t*)));
  if (words == nullptr) {
    freeKeyList(&keys);
    return kResultOutOfMemory;
  }
  // From here on the strings belong to the word list. The vector frees only its own storage when
  // it goes, so freeKeyList must not be called on this path.
  std::copy(keys.begin(), keys.end(), words);
  list->words = words;
  list->count = keys.size();
  return kResultSuccess;
}

// The strings go before the array that holds their addresses. Resetting the fields makes a second
// call return at once.
void CjkBridge::releaseWordList(CjkWordList* list) {
  if (list == nullptr || list->words == nullptr) return;
  for (uint64_t i = list->count; i > 0; --i) std::free(list->words[i - 1]);
  std::free(list->words);
  list->words = nullptr;
  list->count = 0;
}

// The Japanese converter also gets its current key set, since romaji and kana readings are not
// split by the same set.
EngineResult CjkBridge::splitSyllables(const char16_t* text, uint64_t length, SegmentArray* out) {
  if (ChineseConverter* chinese = servingChinese()) {
    return chinese->splitSyllables(text, length, out);
  }
  if (JapaneseConverter* japanese = servingJapanese()) {
    return japanese->splitSyllables(text, length, out, japaneseSet());
  }
  return kMissing;
}

// Only the Chinese converter serves this call; with Japanese active the result is kMissing and
// `out` is not touched.
EngineResult CjkBridge::segmentByApostrophes(const char16_t* reading, uint64_t length,
                                             SegmentArray* out) {
  if (ChineseConverter* chinese = servingChinese()) {
    return chinese->segmentByApostrophes(reading, length, out);
  }
  return kMissing;
}

EngineResult CjkBridge::splitAtApostrophes(const char16_t* reading, uint64_t length,
                                           SegmentArray* out) {
  if (ChineseConverter* chinese = servingChinese()) {
    return chinese->splitReadingAtApostrophes(reading, length, out);
  }
  return kMissing;
}

EngineResult CjkBridge::phraseEntry(int64_t keyId, int32_t trieIndex, PhraseTableEntry* out) {
  if (ChineseConverter* chinese = servingChinese()) {
    return chinese->phraseEntry(keyId, trieIndex, out);
  }
  return kMissing;
}

EngineResult CjkBridge::japanesePhraseEntry(const char16_t* text, uint64_t length,
                                            PhraseEntry<uint32_t>* out) {
  if (JapaneseConverter* japanese = servingJapanese()) {
    return japanese->phraseEntryOfText(text, length, out);
  }
  return kMissing;
}

// The costs are handed out only once they are loaded, so a caller that gets a pointer need not ask
// again; null covers both a missing converter and a missing table.
const JapaneseCostTable* CjkBridge::japaneseCosts() const {
  const JapaneseConverter* japanese = servingJapanese();
  return japanese != nullptr && japanese->costs().loaded() ? &japanese->costs() : nullptr;
}

// Answers false whenever Chinese is not serving, even if the value is in the array.
bool CjkBridge::arrayContains(const uint16_t* array, uint64_t count, uint16_t value) const {
  if (servingChinese() == nullptr) return false;
  // Both types are 16 bits wide, so the array can go through the same search as a text. The count
  // sets the end, and a zero inside the array does not stop it.
  return containsUnit(reinterpret_cast<const char16_t*>(array), count, value);
}

EngineResult CjkBridge::isTwoLetterInitial(const char16_t* syllable, int32_t* flag) {
  if (ChineseConverter* chinese = servingChinese()) {
    return chinese->isTwoLetterInitial(syllable, flag);
  }
  return kMissing;
}

uint32_t CjkBridge::isEnglishMixActive() const {
  const ChineseConverter* chinese = servingChinese();
  return chinese != nullptr ? chinese->isEnglishMixActive() : 0;
}

EngineResult CjkBridge::setEnglishMix(uint32_t flag) {
  if (ChineseConverter* chinese = servingChinese()) return chinese->setEnglishMix(flag);
  return kMissing;
}

// Without a Chinese converter neither output is written and nothing is reported, so callers should
// give both a value beforehand.
void CjkBridge::englishWordText(uint32_t wordId, char16_t* text, uint8_t* attribute) {
  if (ChineseConverter* chinese = servingChinese())
    chinese->englishWordText(wordId, text, attribute);
}

// The setting has no meaning outside Japanese, so the call then succeeds without effect, unlike
// its neighbours, which answer kMissing.
EngineResult CjkBridge::setPassThrough(uint32_t flag) {
  if (JapaneseConverter* japanese = servingJapanese()) return japanese->setPassThrough(flag);
  return kResultSuccess;
}

// Only the Japanese converter builds kana readings; with another one serving the input record is
// left untouched.
EngineResult CjkBridge::buildKanaReading(InputRecord* input, uint32_t flag, bool converting) {
  JapaneseConverter* japanese = servingJapanese();
  if (japanese == nullptr) return kMissing;
  // The converter takes a byte; any non-zero flag asks for learning.
  return japanese->buildKanaReading(input, flag != 0 ? 1 : 0, converting);
}

EngineResult CjkBridge::isSymbolText(const char16_t* text) {
  if (JapaneseConverter* japanese = servingJapanese()) return japanese->isSymbolText(text);
  return kMissing;
}

EngineResult CjkBridge::isWideSymbolText(const char16_t* text) {
  if (JapaneseConverter* japanese = servingJapanese()) return japanese->isWideSymbolText(text);
  return kMissing;
}

EngineResult CjkBridge::buildJapaneseCandidates(
    InputRecord* input, WordCandidateList* predictions, WordCandidateList* conversions,
    WordCandidateList* userList, uint8_t* moreFlag, uint8_t workBufferChoice, uint32_t ignored,
    uint8_t dictionaryId, uint8_t exactOnly, uint8_t* longMatch, uint8_t learn, uint8_t ignoredByte,
    uint8_t addPrefixWords, uint32_t ignored2, uint8_t clearLists, uint64_t maxPredictions) {
  JapaneseConverter* japanese = servingJapanese();
  if (japanese == nullptr) return kMissing;
  return japanese->buildCandidates(input, predictions, conversions, userList, moreFlag,
                                   workBufferChoice, ignored, dictionaryId, exactOnly, longMatch,
                                   learn, ignoredByte, addPrefixWords, ignored2, clearLists,
                                   maxPredictions);
}

EngineResult CjkBridge::lookupJapaneseWords(const char16_t* reading, uint64_t length,
                                            WordCandidateList* words) {
  JapaneseConverter* japanese = servingJapanese();
  if (japanese == nullptr) return kMissing;
  return japanese->lookupWords(reading, length, words);
}

// One call for two methods of different names: both converters take the same arguments, and the
// lists `next` and `longer` are filled by whichever is serving.
EngineResult CjkBridge::buildPhraseCandidates(const std::vector<uint64_t>* keyIds,
                                              const uint32_t* history, InputRecord* input,
                                              WordCandidateList* next, WordCandidateList* longer,
                                              uint32_t code, uint8_t dictionaryId,
                                              uint32_t checkHistory) {
  if (JapaneseConverter* japanese = servingJapanese()) {
    return japanese->buildPhraseCandidates(keyIds, history, input, next, longer, code, dictionaryId,
                                           checkHistory);
  }
  if (ChineseConverter* chinese = servingChinese()) {
    return chinese->predictFollowingPhrases(keyIds, history, input, next, longer, code,
                                            dictionaryId, checkHistory);
  }
  return kMissing;
}

EngineResult CjkBridge::digitsToKanjiNumber(const char16_t* digits, char16_t* out) {
  if (JapaneseConverter* japanese = servingJapanese()) {
    return japanese->digitsToKanjiNumber(digits, out);
  }
  return kMissing;
}

EngineResult CjkBridge::digitsToKanjiDigits(const char16_t* digits, char16_t* out) {
  if (JapaneseConverter* japanese = servingJapanese()) {
    return japanese->digitsToKanjiDigits(digits, out);
  }
  return kMissing;
}

EngineResult CjkBridge::groupDigits(const char16_t* digits, char16_t separator, char16_t* out) {
  if (JapaneseConverter* japanese = servingJapanese()) {
    return japanese->groupDigits(digits, separator, out);
  }
  return kMissing;
}

// Null unless Japanese is serving. The map is handed out for writing, so changes made through the
// pointer reach the table the converter itself uses.
std::map<std::u16string, uint32_t>* CjkBridge::dateWordTable() const {
  JapaneseConverter* japanese = servingJapanese();
  return japanese != nullptr ? &japanese->dateWordMap() : nullptr;
}

// Returns the same map as readingCache, so an entry stored through one of them is seen through the
// other, and clearing one clears both.
std::map<std::u16string, std::u16string>* CjkBridge::readingChunkCache() const {
  JapaneseConverter* japanese = servingJapanese();
  return japanese != nullptr ? &japanese->readingCache() : nullptr;
}

std::map<std::u16string, uint64_t>* CjkBridge::numberReadingTable() const {
  JapaneseConverter* japanese = servingJapanese();
  return japanese != nullptr ? &japanese->numberWordMap() : nullptr;
}

std::map<std::u16string, std::u16string>* CjkBridge::readingCache() const {
  JapaneseConverter* japanese = servingJapanese();
  return japanese != nullptr ? &japanese->readingCache() : nullptr;
}

// The mark is set to 0 when Chinese is not serving, so a caller that ignores the result does not
// insert a stale mark.
EngineResult CjkBridge::nextToneMark(const char16_t* reading, uint64_t length, uint8_t counter,
                                     uint16_t* mark) {
  if (ChineseConverter* chinese = servingChinese()) {
    return chinese->nextToneMark(reading, length, counter, mark);
  }
  if (mark != nullptr) *mark = 0;
  return kMissing;
}

// The output list is emptied when no Chinese converter is there to fill it, so that words of an
// earlier call do not remain.
EngineResult CjkBridge::predictEnglishWords(const char16_t* word, uint64_t length,
                                            std::vector<uint32_t>* out) {
  if (ChineseConverter* chinese = servingChinese()) {
    return chinese->predictEnglishWords(word, length, out);
  }
  if (out != nullptr) out->clear();
  return kMissing;
}

// Both converters take part. The unnamed byte is accepted for the callers but is not passed on to
// either of them.
EngineResult CjkBridge::collectCorrectedCompletions(
    const char16_t* text, uint64_t length, int32_t mode, EditDistanceMatrix* matrix, uint8_t,
    std::vector<PhraseKeyRecord>* candidates, std::vector<PhraseKeyRecord>* results,
    RankedList* whole, RankedList* completions, WordCountSource* counts, uint8_t* state) {
  if (JapaneseConverter* japanese = servingJapanese()) {
    return japanese->collectCorrectedCompletions(text, length, mode, matrix, candidates, results,
                                                 whole, completions, counts, state);
  }
  if (ChineseConverter* chinese = servingChinese()) {
    return chinese->collectCorrectedCompletions(text, length, mode, matrix, candidates, results,
                                                whole, completions, counts, state);
  }
  return kMissing;
}

EngineResult CjkBridge::collectCorrectedPhrases(KeyedToken* token,
                                                std::vector<TraceKeyRecord>* list,
                                                uint8_t exactFlag, uint32_t ignored,
                                                uint64_t wanted, uint8_t ignoredA,
                                                uint8_t ignoredB) {
  ChineseConverter* chinese = servingChinese();
  if (chinese == nullptr) return kMissing;
  return chinese->collectCorrectedPhrases(token, list, exactFlag, ignored, wanted, ignoredA,
                                          ignoredB);
}

// Runs the corrected phrase search with the token's own length as the wanted length, then converts
// the records to the type this caller uses. New records are added behind those already in the
// list.
EngineResult CjkBridge::findPrefixCompletions(KeyedToken* token, std::vector<PhraseKeyRecord>* list,
                                              uint8_t searchFlag, uint32_t reserved, void*,
                                              uint8_t firstFlag, uint8_t secondFlag) {
  if (servingChinese() == nullptr) return kMissing;
  if (list == nullptr) return kResultBadArgument;
  std::vector<TraceKeyRecord> found;
  // A null token gives a wanted length of 0; the token itself is passed on as it is.
  const uint64_t wanted = token != nullptr ? token->textLength() : 0;
  const EngineResult result =
      collectCorrectedPhrases(token, &found, searchFlag, reserved, wanted, firstFlag, secondFlag);
  // Runs whatever the result was, so records gathered before a failure reach the caller together
  // with the error.
  for (const TraceKeyRecord& record : found) {
    // Value initialisation zeroes the whole record, so no field or rest of the text is left
    // undefined.
    PhraseKeyRecord copy{};
    copy.firstId = record.firstId;
    copy.lastId = record.lastId;
    copy.flags = record.flags;
    copy.reserved = record.reserved;
    copy.trieIndex = record.trieIndex;
    // The text is cut to leave room for the closing zero: an array of 10 units takes at most 9.
    // The shorter length is the one recorded, so length and text always agree.
    const uint64_t length = std::min<uint64_t>(record.textLength, std::size(copy.text) - 1);
    std::copy(record.text, record.text + length, copy.text);
    copy.text[length] = 0;
    copy.textLength = length;
    list->push_back(copy);
  }
  return result;
}

// Copies the reading lengths of the phrase into a member array and closes them with a 0. The
// pointer returned is to that array, so the next successful call overwrites what an earlier caller
// still holds.
const uint8_t* CjkBridge::selectionKeyCounts(uint32_t index, uint8_t option, int32_t position) {
  JapaneseConverter* japanese = servingJapanese();
  // The position is both a trie index and, plus one, the number of words. The upper limit keeps
  // the copy and its closing 0 within kMaxPhraseWords + 1 places.
  if (japanese == nullptr || position < 0 || position >= static_cast<int32_t>(kMaxPhraseWords)) {
    return nullptr;
  }
  // A phrase of w words is a key of kana trie w - 1, whose entry holds the reading length of each
  // word.
  const uint8_t* counts = japanese->phraseAttributes(index, option, position);
  if (counts == nullptr) return nullptr;
  // Position 2 means three words; lengths of 2, 3 and 1 are stored as 2, 3, 1, 0.
  const auto words = static_cast<size_t>(position) + 1;
  for (size_t i = 0; i < words; ++i) {
    // A 0 would be read as the end of the list, so a word without a length makes the whole answer
    // invalid.
    if (counts[i] == 0) return nullptr;
    selectionCounts_[i] = counts[i];
  }
  selectionCounts_[words] = 0;
  return selectionCounts_;
}

// Finds the syllable just before the key position and asks the Chinese converter for the mark that
// follows the present one. The mark is cleared first, so that every early return leaves it at 0.
EngineResult CjkBridge::toneMarkForInput(InputRecord* input, uint64_t keyPosition,
                                         uint32_t toneState, uint16_t* mark) {
  if (mark != nullptr) *mark = 0;
  ChineseConverter* chinese = servingChinese();
  if (chinese == nullptr) return kMissing;
  if (input == nullptr || mark == nullptr) return kResultMissingObject;
  const char16_t* keys = input->keyBuffer;
  // The end is held within the keys actually typed and never goes past 254, whatever position the
  // caller gives.
  const uint64_t end = std::min<uint64_t>(keyPosition, std::min<uint64_t>(input->keyCount, 254));
  // The syllable before the position: the keys since the last tone mark or separator, of which
  // the syllable split takes the last syllable.
  uint64_t start = end;
  while (start > 0 && !isZhuyinToneMark(keys[start - 1]) && keys[start - 1] != u'\'') --start;
  // The position follows directly on a mark or separator, or there are no keys before it, so there
  // is no syllable to mark.
  if (start == end) return kResultNotFound;
  std::unique_ptr<SegmentArray> segments(new (std::nothrow) SegmentArray);
  if (!segments) return kResultOutOfMemory;
  if (chinese->splitSyllables(keys + start, end - start, segments.get()) == kResultSuccess &&
      segments->segmentCount != 0) {
    // The value is used as the length of the last syllable. With keys 1 to 6 in the run and a last
    // syllable of 2, the start moves from 1 to 4. If the split fails or the length does not fit,
    // the whole run is taken as the syllable.
    const uint64_t last = segments->index[segments->segmentCount - 1];
    if (last != 0 && last <= end - start) start = end - last;
  }
  // What the split stored is given back here, before the array itself goes at the end of the
  // function.
  segments->release();
  // The tone state is the number of the mark now in place, which is where the cycle goes on.
  return chinese->nextToneMark(keys + start, end - start, static_cast<uint8_t>(toneState), mark);
}

// Fetches the kana reading of a phrase by its key id. The length and text are emptied before the
// converter is looked for, so a caller never reads an old reading after an error.
EngineResult CjkBridge::selectionReading(uint32_t index, uint8_t severalReadings, char16_t* buffer,
                                         uint32_t capacity, uint32_t* written,
                                         uint32_t readingCount, uint32_t) {
  if (written != nullptr) *written = 0;
  // Must come before the next line, which writes the first unit of the buffer.
  if (buffer == nullptr || capacity == 0) return kResultBadArgument;
  buffer[0] = 0;
  JapaneseConverter* japanese = servingJapanese();
  if (japanese == nullptr) return kMissing;
  // The reading of a phrase of w words is its key in kana trie w - 1.
  const uint32_t words = severalReadings != 0 ? readingCount : 1;
  // Rejecting 0 also protects the subtraction below. A single reading uses trie 0, three readings
  // use trie 2.
  if (words == 0 || words > kMaxPhraseWords) return kResultBadArgument;
  uint64_t length = 0;
  // The kana set is named outright instead of asking japaneseSet, so the result is a kana reading
  // even while the converter works with romaji.
  const EngineResult result = japanese->keyText(index, 0, buffer, capacity, &length,
                                                static_cast<int32_t>(words - 1), kKanaSet);
  if (result != kResultSuccess) {
    // The converter may have written part of the text before it failed, so the buffer is emptied
    // once more.
    buffer[0] = 0;
    return result;
  }
  if (written != nullptr) *written = static_cast<uint32_t>(length);
  return kResultSuccess;
}
