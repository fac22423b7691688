// CoreTraceServices: the engine core's answers to the trace decoder, over the dictionary
// manager, the prediction core and the locale registry. The engine core owns one, creates it
// with the decoder and attaches the decoder to it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "BestNList.h"
#include "engine/core/CandidateBuilders.h"
#include "engine/keyboard/TraceDecoder.h"

class CjkBridge;
class CompressedDictionary;
class DictionaryBase;
class DictionaryManager;
class LocaleRegistry;
class PredictionCore;
class UserDictionary;

// One dictionary of the manager as the decoder reads it.
class CoreTraceLexicon final : public TraceLexicon {
 public:
  // Has to come first with a real dictionary: getWord, findWord and the character, casing and
  // language methods go straight to the bound one. May be called again at will, since the adapter
  // frees nothing.
  void bind(DictionaryBase* dictionary, CjkBridge* bridge);
  DictionaryBase* dictionary() const { return dictionary_; }

  uint8_t dictionaryId() const override { return id_; }
  bool isCjk() const override;
  EngineResult getWord(WordId id, char16_t text[255], uint8_t* attribute) override;
  EngineResult findWord(const char16_t* text, WordId* out) override;
  char16_t replacementCharacter(char16_t character) override;
  bool isElisionCharacter(char16_t character) override;
  uint64_t elisionCharacters(const char16_t** characters) override;
  bool usesTurkicCasing() override;
  const char16_t* languageCode() override;
  bool hasWordStartIndex() override;
  uint64_t wordStartCount(uint32_t letters) override;
  TraceWordStart wordStart(uint32_t letters, uint64_t index) override;
  // Answers for compressed dictionaries, as findWordsByPrefix does for user dictionaries; each
  // gives kResultNotFound for the other sort, so one binding has results from one of them at most.
  EngineResult findCompletions(const char16_t* text, uint64_t length,
                               std::vector<TraceWordRange>* out) override;
  EngineResult findWordsByPrefix(const char16_t* text, uint64_t length, std::vector<WordId>* out,
                                 bool cjk) override;
  EngineResult findPhraseId(const char16_t* text, uint32_t* id, uint32_t* flag,
                            int32_t* trieIndex) override;
  EngineResult phraseText(uint32_t id, uint32_t flag, int32_t trieIndex, char16_t text[256],
                          uint64_t* length) override;
  EngineResult predictPhrasesForTrace(const char16_t* text, uint64_t length,
                                      std::vector<TraceKeyRecord>* list,
                                      uint32_t trieSelection) override;

 private:
  // None of the four pointers is owned; the dictionary and the bridge must live as long as the
  // binding is used.
  DictionaryBase* dictionary_ = nullptr;
  // At most one of compressed_ and user_ is set, and it then points to the same object as
  // dictionary_, which spares the methods a type test at each call.
  CompressedDictionary* compressed_ = nullptr;
  UserDictionary* user_ = nullptr;
  // Null for the user dictionary and when there is no prediction core.
  CjkBridge* bridge_ = nullptr;
  // Stays 0 while nothing is bound.
  uint8_t id_ = 0;
};

// Plays three decoder roles in one object, because they draw on the same core and manager. It owns
// its scratch memory and its two adapters, but not the core, the manager or the registry, which
// must outlive its use.
class CoreTraceServices final : public TraceDictionaries,
                                public TracePredictor,
                                public TraceLocales {
 public:
  // Null when memory runs out.
  static CoreTraceServices* create(PredictionCore* core, DictionaryManager* manager,
                                   LocaleRegistry* locales);
  // Meant to be reached through create(): after a failed allocation the constructor leaves an
  // object that must not be used for predictions.
  CoreTraceServices(PredictionCore* core, DictionaryManager* manager, LocaleRegistry* locales);
  ~CoreTraceServices() override;
  // Callers hold pointers to the member adapters and scratch_ has a single owner, so the object
  // stays in one place.
  CoreTraceServices(const CoreTraceServices&) = delete;
  CoreTraceServices& operator=(const CoreTraceServices&) = delete;
  // May be null and may change at any time between calls; elisionPrefixes reads it afresh at each
  // call.
  void setLocaleRegistry(LocaleRegistry* locales) { locales_ = locales; }
  // Speaks for best_ too, since the constructor drops scratch_ when the list cannot be set up.
  bool usable() const { return scratch_ != nullptr; }

  // TraceDictionaries.
  TraceLexicon* dictionary(uint8_t id) override;
  TraceLexicon* userDictionary() override;
  void frequencyThresholds(uint8_t id, uint32_t* high, uint32_t* low) override;

  // TracePredictor.
  EngineResult predictFollowingWords(WordId previous, WordId beforePrevious,
                                     const std::vector<TraceWordRange>& ranges,
                                     const WordId* userWords, uint64_t userWordCount,
                                     uint32_t maximum, uint16_t* count, TracePrediction* out,
                                     bool sort) override;
  EngineResult predictGeneralWords(WordId previous, uint32_t maximum, uint16_t* count,
                                   TracePrediction* out, uint8_t dictionaryId) override;
  EngineResult scoreTraceMatch(const TracePrediction* predictions, uint16_t count, WordId previous,
                               WordId beforePrevious, TraceMatch* match, const char16_t* text,
                               uint8_t dictionaryId, const uint32_t thresholds[2]) override;
  EngineResult applyStoredCase(WordId word, char16_t out[255], const char16_t* text) override;
  EngineResult applyCandidateCase(char16_t* text, uint64_t* length, uint64_t capacity,
                                  uint8_t attribute, uint8_t sentenceStart) override;
  uint8_t isSentenceStart(const void* contextToken, WordId word) override;
  uint8_t isSentenceStartForLanguage(const void* contextToken, uint8_t dictionaryId) override;
  void resetSentenceStartCache() override;
  EngineResult koreanComposedWord(WordId word, char16_t text[255], uint8_t* attribute) override;
  bool outputHolds(const std::vector<SuggestionEntry*>& list, WordId id, const char16_t* text,
                   uint64_t length) override;
  EngineResult appendOutput(std::vector<SuggestionEntry*>* list, uint8_t kind, const char16_t* text,
                            uint64_t length, WordId id) override;

  // TraceLocales.
  EngineResult elisionPrefixes(const char16_t* languageTag, std::vector<std::u16string>* prefixes,
                               std::u16string* marks) override;

 private:
  // A language dictionary whose word-start index the correction files did not bring gets it from
  // its companion file, or built from its words, when a trace first needs it.
  void attachWordStartIndex(CompressedDictionary* dictionary, uint8_t id);

  PredictionCore* core_;
  DictionaryManager* manager_;
  LocaleRegistry* locales_;
  // dictionary() returns the address of this member, so it lives as long as the services do but
  // changes its content with each lookup.
  CoreTraceLexicon dictionary_;
  // Kept apart so that the user dictionary stays readable while dictionary_ moves from language to
  // language.
  CoreTraceLexicon user_;
  // Holds TraceDecoder::kPredictionCapacity records, overwritten by each prediction; nothing in it
  // outlasts the call.
  std::unique_ptr<NextWordPrediction[]> scratch_;
  // Has the same capacity as scratch_; it is reset before each query and released by hand in the
  // destructor.
  BestNList best_;
};
