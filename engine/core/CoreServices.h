// The managers and services the engine core creates and owns, seen through the few operations
// the core and its prediction core call on them, and the one factory set that makes them.
//
// The context-file and link-file managers are the context library's own (engine/context), the
// dictionary manager with its state table the dictionary manager library's (engine/dictionary),
// the dictionary set and the data package installer the installation library's (engine/install)
// and the CJK bridge the conversion library's (engine/cjk); every other manager is reached
// only through its class below. For those the built-in factory set
// (pendingCoreFactories) makes stand-ins that hold nothing: their set-up operations (the ones
// EngineCore::initialize calls to wire the managers together) store nothing and answer 1, every
// other operation answers 19 (no handler), so an engine built on them starts, refuses the work
// and never crashes. Tests give EngineCore a factory set of their own.
//
// Every object is deleted by the core that asked for it, through its virtual destructor where it
// has one.
#pragma once

#include <cstdint>
#include <vector>

#include "EngineResult.h"
#include "WordId.h"
#include "engine/cjk/CjkBridge.h"
#include "engine/context/ContextFileManager.h"
#include "engine/context/LinkFileManager.h"
#include "engine/dictionary/AutoTextStore.h"
#include "engine/dictionary/DictionaryBase.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/dictionary/MixedCasePatternTable.h"
#include "engine/install/DataPackageInstaller.h"
#include "engine/install/DictionarySetManager.h"

class KeyMapIndex;
class KeyboardGeometry;
class LinkedText;
class LocaleRegistry;
class PredictionCore;
class SuggestionEntry;
struct RankedSuggestion;
class TokenNode;
class Token;
struct IntentResultList;
struct InputRecord;

class TransliterationTable {
 public:
  virtual ~TransliterationTable() = default;
  // 1 when the table maps the text to a word, else 3.
  virtual EngineResult findWordId(const char16_t* text, WordId* out) = 0;
  // Adds the transliterations of the lower-cased typed text to the working candidates.
  virtual EngineResult addCandidates(const char16_t* text, uint64_t length,
                                     RankedSuggestion** candidates, uint64_t* first,
                                     uint64_t* second) = 0;
  virtual EngineResult lookup(const char16_t* text, uint16_t length) = 0;
  // The table of one language: loaded from the user-data folder for the named dictionary, then
  // tied to the dictionary set; reset drops it. A table that cannot do this answers 19.
  virtual bool holdsLanguage(uint8_t) const { return false; }
  virtual EngineResult load(const char*, const char*, uint8_t) { return kResultNoHandler; }
  virtual EngineResult attachDictionarySet(DictionarySetManager*, uint8_t) {
    return kResultNoHandler;
  }
  virtual void reset() {}
};

// The user's selection count of one navigation entry.
struct NaviFrequencyRecord {
  uint32_t entryIndex;
  uint16_t count;
};

class NaviWordDatabase {
 public:
  virtual ~NaviWordDatabase() = default;
  virtual EngineResult clear() = 0;
  // The entry the user selected in the navigation search; -1 for none.
  virtual int32_t selectedIndex() = 0;
  virtual void clearSelection() = 0;
  // The selection counts: replaced by a copy of records, or copied out.
  virtual void setFrequencies(const std::vector<NaviFrequencyRecord>& records) = 0;
  virtual EngineResult exportFrequencies(std::vector<NaviFrequencyRecord>* records) = 0;
  // The id of a Korean word given as jamo; -1 when it is not known.
  virtual EngineResult koreanWordId(const char16_t* jamo, int32_t* id) = 0;
  // Candidates for the typed jamo after the two previous words (ids or -1), appended to list.
  virtual EngineResult findKorean(int32_t twoBack, int32_t previous, const char16_t* jamo,
                                  std::vector<SuggestionEntry*>* list) = 0;
  // The words that follow the previous words in some destination name.
  virtual EngineResult predictKoreanNextWords(int32_t twoBack, int32_t previous,
                                              std::vector<SuggestionEntry*>* list) = 0;
};

// The continuous-trace decoder; it reads the core's keyboard geometry.
class TraceDecoder {
 public:
  virtual ~TraceDecoder() = default;
  // Set-up.
  virtual EngineResult attach(KeyboardGeometry* geometry, DictionaryManager* dictionaries,
                              PredictionCore* predictionCore, LocaleRegistry* registry) = 0;
  virtual EngineResult setLocaleRegistry(LocaleRegistry* registry) = 0;
};

// The intents analyser of committed English text. The prediction core hands it the last words of
// the text as tokens in reading order (each with its text, WordId and kind) and the dictionary of
// the current language (null when there is none).
class IntentEngine {
 public:
  virtual ~IntentEngine() = default;
  // Empties the model; the engine's own lists and counts stay.
  virtual EngineResult clear() = 0;
  virtual bool isModelLoaded() = 0;
  virtual EngineResult setDataSources(DictionaryManager* manager, const char* folder,
                                      DictionarySetManager* sets) = 0;
  // Mode 1 compiles the rules file first; any other mode loads the compiled model. A null folder
  // or version text stands for the stored folder or no version.
  virtual EngineResult load(const char* folder, uint32_t mode, const char* dictionaryVersion,
                            const char* fileVersion) = 0;
  virtual EngineResult loadSentiment(const char* folder, uint32_t mode) = 0;
  virtual EngineResult resetIntents() = 0;
  virtual EngineResult setIntentsValue(uint32_t value) = 0;
  // 1 switches the attribute phrases on.
  virtual uint32_t intentsValue() = 0;
  virtual EngineResult getIntents(IntentResultList* results, uint32_t count, uint8_t withTexts,
                                  uint8_t needIntent, uint8_t needCategory,
                                  uint8_t addTrending) = 0;
  // The three learning paths of the prediction core.
  virtual void clearRecentAttributePhrases() = 0;
  // The committed text from node back (most recent first) against the attribute phrases; 1.
  virtual EngineResult matchAttributePhrase(TokenNode* node, uint32_t mode, uint8_t flag) = 0;
  virtual EngineResult analyseCommittedText(const std::vector<Token*>& tokens,
                                            DictionaryBase* dictionary) = 0;
  virtual EngineResult analyseTypedText(const std::vector<Token*>& tokens,
                                        DictionaryBase* dictionary, uint8_t sentenceEnd,
                                        uint8_t lastWord) = 0;
  virtual EngineResult scoreSentiment(const std::vector<Token*>& tokens, double* sentiment,
                                      DictionaryBase* dictionary) = 0;
};

// What EngineCore::initialize (and, for the stores of the prediction core, the prediction core's
// constructor) creates. Each factory answers null when memory runs out; the caller owns the rest.
struct CoreFactories {
  PredictionCore* (*createPredictionCore)();
  DataPackageInstaller* (*createDataPackageInstaller)();
  DictionaryManager* (*createDictionaryManager)(void* hostContext);
  DictionarySetManager* (*createDictionarySetManager)();
  CjkBridge* (*createCjkBridge)();
  TransliterationTable* (*createTransliterationTable)();
  LinkFileManager* (*createLinkFileManager)();
  ContextFileManager* (*createContextFileManager)();
  KeyMapIndex* (*createKeyMapIndex)();
  TraceDecoder* (*createTraceDecoder)();
  IntentEngine* (*createIntentEngine)();
  NaviWordDatabase* (*createNaviWordDatabase)();
};

// The real prediction core, dictionary manager, dictionary set, data package installer, CJK
// bridge, context-file and link-file managers and key-map index, and stand-ins for everything else.
const CoreFactories& pendingCoreFactories();

// The auto-text store and the mixed-case pattern table of a new prediction core: an empty,
// disabled store (dictionary id 125) and a table without patterns; null when memory runs out.
DictionaryBase* createAutoTextStore();
MixedCasePatternTable* createMixedCasePatternTable();
