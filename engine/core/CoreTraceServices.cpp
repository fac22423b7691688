/*
 * Answers a trace decoder's questions about words, phrases, predictions, case and elision by
 * passing them on to the dictionary manager, the prediction core and the locale registry. A
 * dictionary lookup binds one of two reusable lexicon adapters and returns its address, so the
 * next lookup of the same sort retargets what an earlier caller still holds. Next-word predictions
 * run through one scratch array and one best-N list kept in the object, so it serves one
 * prediction at a time. A language dictionary may get its word-start index on the way, at the
 * lookup itself.
 */
#include "engine/core/CoreTraceServices.h"

#include <algorithm>
#include <string>

#include "EngineAllocation.h"
#include "UnicodeCase.h"
#include "engine/cjk/CjkBridge.h"
#include "engine/context/ContextCacheRegistry.h"
#include "engine/core/PredictionCore.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/dictionary/UserDictionary.h"
#include "engine/dictionary/WordPrefixIndex.h"
#include "engine/install/DictionarySetManager.h"
#include "input/LocaleRegistry.h"
#include "input/SuggestionEntry.h"

namespace {

// The locale character property that marks an elision mark (an apostrophe after "l" or "d").
constexpr uint32_t kLocaleElisionMark = 0x10;
constexpr uint32_t kPhraseTextUnits = 256;

bool isCjkId(uint8_t id) { return id == 67 || id == 68 || id == 69 || id == 195; }

}  // namespace

// The fields are set anew before the null check, so nothing of the previously bound dictionary
// survives. The type tag is compared before each static_cast, which does not check the type
// itself. For a dictionary of another type both typed pointers stay null, and the methods that
// need them answer that nothing was found.
void CoreTraceLexicon::bind(DictionaryBase* dictionary, CjkBridge* bridge) {
  dictionary_ = dictionary;
  compressed_ = nullptr;
  user_ = nullptr;
  bridge_ = bridge;
  id_ = 0;
  if (dictionary == nullptr) return;
  if (dictionary->typeTag() == CompressedDictionary::classTag()) {
    compressed_ = static_cast<CompressedDictionary*>(dictionary);
  } else if (dictionary->typeTag() == UserDictionary::classTag()) {
    user_ = static_cast<UserDictionary*>(dictionary);
  }
  // The result is not looked at: id_ was zeroed above and stays 0 unless the call writes it.
  dictionary->getDictionaryId(&id_);
}

// The id alone is not enough: a user dictionary does not count as CJK here, whatever its id.
bool CoreTraceLexicon::isCjk() const { return compressed_ != nullptr && isCjkId(id_); }

EngineResult CoreTraceLexicon::getWord(WordId id, char16_t text[255], uint8_t* attribute) {
  return dictionary_->getWord(id, text, attribute);
}

EngineResult CoreTraceLexicon::findWord(const char16_t* text, WordId* out) {
  return dictionary_->findWord(text, out);
}

char16_t CoreTraceLexicon::replacementCharacter(char16_t character) {
  char16_t base = character;
  // A character without a mapping stands for itself, even if the failed call has written to base.
  if (dictionary_->mapCharacter(character, &base) != kResultSuccess) return character;
  return base;
}

bool CoreTraceLexicon::isElisionCharacter(char16_t character) {
  return dictionary_->isElisionCharacter(character) != 0;
}

uint64_t CoreTraceLexicon::elisionCharacters(const char16_t** characters) {
  return dictionary_->elisionCharacters(characters);
}

bool CoreTraceLexicon::usesTurkicCasing() { return dictionary_->usesTurkicCasing() != 0; }

const char16_t* CoreTraceLexicon::languageCode() { return dictionary_->getLanguageCode(); }

bool CoreTraceLexicon::hasWordStartIndex() {
  return compressed_ != nullptr && compressed_->prefixIndex() != nullptr;
}

uint64_t CoreTraceLexicon::wordStartCount(uint32_t letters) {
  // Guards table() against a missing index and against lengths outside 2 to kPrefixMaxLength. A
  // caller that loops up to this count therefore makes no wordStart call for them.
  if (!hasWordStartIndex() || letters < 2 || letters > kPrefixMaxLength) return 0;
  return compressed_->prefixIndex()->table(letters).size();
}

// Nothing is checked here: the index must be below wordStartCount(letters), which also proves that
// the prefix index exists. Letters past the given number stay zero from the value initialization.
TraceWordStart CoreTraceLexicon::wordStart(uint32_t letters, uint64_t index) {
  const PrefixEntry& entry = compressed_->prefixIndex()->table(letters)[index];
  TraceWordStart start{};
  for (uint32_t i = 0; i < letters; ++i) start.letters[i] = entry.units[i];
  start.first = entry.first;
  start.last = entry.last;
  return start;
}

EngineResult CoreTraceLexicon::findCompletions(const char16_t* text, uint64_t length,
                                               std::vector<TraceWordRange>* out) {
  if (compressed_ == nullptr) return kResultNotFound;
  std::vector<WordIdRange> ranges;
  const EngineResult result = compressed_->findCompletions(text, length, &ranges, 0, 1, 1, nullptr);
  // The ranges are added behind what the list already holds, whatever the result says.
  for (const WordIdRange& range : ranges) out->push_back({range.first, range.last});
  return result;
}

EngineResult CoreTraceLexicon::findWordsByPrefix(const char16_t* text, uint64_t length,
                                                 std::vector<WordId>* out, bool cjk) {
  if (user_ == nullptr) return kResultNotFound;
  const EngineResult result =
      user_->findWordsByPrefix(text, length, out, 0, 1, 1, nullptr, cjk ? 1 : 0);
  // A user dictionary that is not loaded has no words to offer.
  return result == kResultFalse ? kResultNotFound : result;
}

EngineResult CoreTraceLexicon::findPhraseId(const char16_t* text, uint32_t* id, uint32_t* flag,
                                            int32_t* trieIndex) {
  // A user dictionary is bound without a bridge, so the phrase methods answer kResultMissingObject
  // for it.
  if (bridge_ == nullptr) return kResultMissingObject;
  return bridge_->findPhraseId(text, id, flag, trieIndex, 0);
}

EngineResult CoreTraceLexicon::phraseText(uint32_t id, uint32_t flag, int32_t trieIndex,
                                          char16_t text[256], uint64_t* length) {
  if (bridge_ == nullptr) return kResultMissingObject;
  return bridge_->keyText(id, flag, text, kPhraseTextUnits, length, trieIndex);
}

EngineResult CoreTraceLexicon::predictPhrasesForTrace(const char16_t* text, uint64_t length,
                                                      std::vector<TraceKeyRecord>* list,
                                                      uint32_t trieSelection) {
  if (bridge_ == nullptr) return kResultMissingObject;
  return bridge_->predictPhrasesForTrace(text, length, list, trieSelection);
}

CoreTraceServices* CoreTraceServices::create(PredictionCore* core, DictionaryManager* manager,
                                             LocaleRegistry* locales) {
  CoreTraceServices* services = createEngineObject<CoreTraceServices>(core, manager, locales);
  // A constructor cannot return a failure, so the object is asked afterwards whether it got its
  // memory.
  if (services != nullptr && !services->usable()) {
    delete services;
    return nullptr;
  }
  return services;
}

CoreTraceServices::CoreTraceServices(PredictionCore* core, DictionaryManager* manager,
                                     LocaleRegistry* locales)
    : core_(core), manager_(manager), locales_(locales) {
  scratch_.reset(new (kEngineAlloc) NextWordPrediction[TraceDecoder::kPredictionCapacity]);
  // A failed init drops the array as well, so that scratch_ alone tells whether both are there.
  if (scratch_ != nullptr && best_.init(TraceDecoder::kPredictionCapacity) != kResultSuccess) {
    scratch_.reset();
  }
}

// This also runs for an object whose list was not set up, since create() deletes such an object.
CoreTraceServices::~CoreTraceServices() { best_.release(); }

// One adapter serves all ids: a second successful call rebinds it, and a lexicon returned earlier
// then reads the new dictionary. Finish with one before asking for the next.
TraceLexicon* CoreTraceServices::dictionary(uint8_t id) {
  DictionaryBase* found = manager_ != nullptr ? manager_->findDictionary(id) : nullptr;
  if (found == nullptr) return nullptr;
  dictionary_.bind(found, core_ != nullptr ? core_->cjkBridge() : nullptr);
  // An index that cannot be attached is not reported here; the caller learns it from
  // hasWordStartIndex().
  if (!dictionary_.isCjk() && found->typeTag() == CompressedDictionary::classTag()) {
    attachWordStartIndex(static_cast<CompressedDictionary*>(found), id);
  }
  return &dictionary_;
}

void CoreTraceServices::attachWordStartIndex(CompressedDictionary* dictionary, uint8_t id) {
  // An index already present is kept. Any piece missing from here on leaves the dictionary without
  // one, and the next lookup of the dictionary tries again.
  if (dictionary->prefixIndex() != nullptr || core_ == nullptr) return;
  DictionarySetManager* set = core_->dictionarySetManager();
  DictionaryInfo* record = nullptr;
  if (set == nullptr || set->findDictionaryById(id, &record, 1, 0) != kResultSuccess ||
      record == nullptr) {
    return;
  }
  const char* folder = set->dictionariesFolder();
  if (folder == nullptr || record->name.cStr() == nullptr) return;
  // A folder "data" and a record name "en" give "data/en.itn".
  const std::string path = std::string(folder) + "/" + record->name.cStr() + ".itn";
  WordPrefixIndex* index = createEngineObject<WordPrefixIndex>();
  if (index == nullptr) return;
  // The companion file when it fits the dictionary, else the index built from its words.
  EngineResult result = index->loadFile(path.c_str());
  if (result == kResultSuccess) result = index->checkAgainstDictionary(dictionary);
  // A failed load and a failed check both lead here; the build runs on the same object and its
  // result decides.
  if (result != kResultSuccess) result = index->build(dictionary);
  if (result != kResultSuccess) {
    delete index;
    return;
  }
  index->releaseBuildTables();
  // Up to this call the index belongs to this method, which deletes it on failure; afterwards it
  // is not touched here again.
  dictionary->setPrefixIndex(index);
}

TraceLexicon* CoreTraceServices::userDictionary() {
  UserDictionary* found = manager_ != nullptr ? manager_->userDictionary() : nullptr;
  if (found == nullptr) return nullptr;
  user_.bind(found, nullptr);
  return &user_;
}

// Read from the shared registry instance, so neither the manager nor the core is needed.
void CoreTraceServices::frequencyThresholds(uint8_t id, uint32_t* high, uint32_t* low) {
  ContextCacheRegistry::instance().thresholds(id, high, low);
}

// The word ranges and user words of the interface are ignored; the two preceding words and the
// maximum shape the query. The core fills NextWordPrediction records, so they go to scratch_ first
// and are then reduced to pairs of id and score.
EngineResult CoreTraceServices::predictFollowingWords(WordId previous, WordId beforePrevious,
                                                      const std::vector<TraceWordRange>&,
                                                      const WordId*, uint64_t, uint32_t maximum,
                                                      uint16_t* count, TracePrediction* out,
                                                      bool sort) {
  *count = 0;
  if (core_ == nullptr) return kResultMissingObject;
  NextWordQuery query;
  query.previous = previous;
  query.beforePrevious = beforePrevious;
  // Bounded by the size of scratch_, however many words the caller asks for; out needs room for
  // the maximum.
  query.capacity = std::min<uint32_t>(maximum, TraceDecoder::kPredictionCapacity);
  // Clears what the preceding query left in the shared list.
  best_.reset(0);
  uint16_t found = 0;
  const EngineResult result =
      core_->predictFollowingWords(query, &found, &best_, scratch_.get(), sort ? 1 : 0);
  // No prediction is no failure of the decode.
  if (result == kResultNotFound) return kResultSuccess;
  // The count is still 0 on this return, so the caller has no entries to read after a failure.
  if (result != kResultSuccess) return result;
  // With a capacity of 5 and 8 words reported, five pairs are copied, which keeps both arrays
  // within bounds.
  found = std::min<uint16_t>(found, static_cast<uint16_t>(query.capacity));
  for (uint16_t i = 0; i < found; ++i) out[i] = {scratch_[i].wordId, scratch_[i].score};
  *count = found;
  return kResultSuccess;
}

EngineResult CoreTraceServices::predictGeneralWords(WordId previous, uint32_t maximum,
                                                    uint16_t* count, TracePrediction* out,
                                                    uint8_t) {
  static const std::vector<TraceWordRange> kNoRanges;
  // The same query with no word before the previous one and without sorting; the dictionary id has
  // no influence. The static empty vector just gives the reference something to bind to.
  return predictFollowingWords(previous, 0, kNoRanges, nullptr, 0, maximum, count, out, false);
}

EngineResult CoreTraceServices::scoreTraceMatch(const TracePrediction* predictions, uint16_t count,
                                                WordId previous, WordId beforePrevious,
                                                TraceMatch* match, const char16_t* text,
                                                uint8_t dictionaryId,
                                                const uint32_t thresholds[2]) {
  if (core_ == nullptr) return kResultMissingObject;
  return core_->scoreTraceMatch(predictions, count, previous, beforePrevious, match, text,
                                dictionaryId, thresholds);
}

EngineResult CoreTraceServices::applyStoredCase(WordId word, char16_t out[255],
                                                const char16_t* text) {
  // Here and in the case, sentence-start and Korean methods below, the prediction core must be
  // set: it is used without a check.
  return core_->applyStoredCase(word, out, text);
}

EngineResult CoreTraceServices::applyCandidateCase(char16_t* text, uint64_t* length,
                                                   uint64_t capacity, uint8_t attribute,
                                                   uint8_t sentenceStart) {
  return core_->applyCandidateCase(text, length, capacity, attribute, sentenceStart);
}

uint8_t CoreTraceServices::isSentenceStart(const void* contextToken, WordId word) {
  // The token comes as an opaque pointer and must really be a TokenNode; the casts restore the
  // type the language tables take.
  return core_->languages().isSentenceStart(
      static_cast<TokenNode*>(const_cast<void*>(contextToken)), word);
}

uint8_t CoreTraceServices::isSentenceStartForLanguage(const void* contextToken,
                                                      uint8_t dictionaryId) {
  if (contextToken == nullptr) return 1;
  // The dictionary id goes into the top byte of a word id whose other bits are zero, so that it
  // carries nothing but the language: id 9 gives 0x09000000. Without a token the answer is yes and
  // the language tables are not asked.
  return isSentenceStart(contextToken, static_cast<WordId>(dictionaryId) << 24);
}

void CoreTraceServices::resetSentenceStartCache() { core_->languages().resetSentenceStartCache(); }

EngineResult CoreTraceServices::koreanComposedWord(WordId word, char16_t text[255],
                                                   uint8_t* attribute) {
  DictionaryBase* korean = core_->koreanLanguageModule();
  // The tag is compared before the cast; a Korean module of another type counts as missing.
  if (korean == nullptr || korean->typeTag() != CompressedDictionary::classTag()) {
    return kResultMissingObject;
  }
  return static_cast<CompressedDictionary*>(korean)->getComposedWord(word, text, attribute);
}

bool CoreTraceServices::outputHolds(const std::vector<SuggestionEntry*>& list, WordId id,
                                    const char16_t* text, uint64_t length) {
  for (const SuggestionEntry* entry : list) {
    // Id and length are compared before the text, which also keeps the loop below inside both
    // texts. "Haus" and "haus" are the same entry under one id, but two entries under different
    // ids.
    if (entry == nullptr || static_cast<WordId>(entry->wordId) != id ||
        entry->text.length() != length) {
      continue;
    }
    const char16_t* other = entry->text.data();
    uint64_t i = 0;
    while (i < length && unicodeToLowerChar(other[i]) == unicodeToLowerChar(text[i])) ++i;
    if (i == length) return true;
  }
  return false;
}

EngineResult CoreTraceServices::appendOutput(std::vector<SuggestionEntry*>* list, uint8_t kind,
                                             const char16_t* text, uint64_t length, WordId id) {
  SuggestionEntry* entry =
      createEngineObject<SuggestionEntry>(kind, text, length, static_cast<int32_t>(id));
  if (entry == nullptr) return kResultOutOfMemory;
  // The list takes over the raw pointer: nothing here frees the entry once it is in.
  list->push_back(entry);
  return kResultSuccess;
}

EngineResult CoreTraceServices::elisionPrefixes(const char16_t* languageTag,
                                                std::vector<std::u16string>* prefixes,
                                                std::u16string* marks) {
  if (locales_ == nullptr || languageTag == nullptr) return kResultNotFound;
  const LocaleRecord* record = locales_->findByLanguageTag(languageTag);
  if (record == nullptr || record->stringTable.count == 0) return kResultNotFound;
  // Cleared after the checks, so kResultNotFound leaves both outputs as they were. On success the
  // marks may still be empty, if no character has the property.
  prefixes->clear();
  marks->clear();
  for (uint64_t i = 0; i < record->stringTable.count; ++i) {
    const LocaleStringItem& item = record->stringTable.items[i];
    if (item.text != nullptr) prefixes->emplace_back(item.text, item.length);
  }
  for (uint64_t i = 0; i < record->characterTable.count; ++i) {
    const LocaleCharacterEntry& entry = record->characterTable.items[i];
    // One bit is tested because an entry may carry several: properties of 0x30 qualify, 0x20 do
    // not.
    if ((entry.properties & kLocaleElisionMark) != 0) marks->push_back(entry.character);
  }
  return kResultSuccess;
}
