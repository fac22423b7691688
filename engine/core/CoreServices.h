// The managers and services the engine core creates and owns, seen through the few operations
// the core and its prediction core call on them, and the one factory set that makes them.
//
// The context-file and link-file managers are the context library's own (engine/context), the
// dictionary manager with its state table the dictionary manager library's (engine/dictionary) and
// the dictionary set the installation library's (engine/install); every other manager is reached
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

#include "EngineResult.h"
#include "WordId.h"
#include "engine/context/ContextFileManager.h"
#include "engine/context/LinkFileManager.h"
#include "engine/dictionary/AutoTextStore.h"
#include "engine/dictionary/DictionaryBase.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/dictionary/MixedCasePatternTable.h"
#include "engine/install/DictionarySetManager.h"

class KeyMapIndex;
class KeyboardGeometry;
class LinkedText;
class LocaleRegistry;
class PredictionCore;
struct RankedSuggestion;
class TokenNode;
struct InputRecord;

// The front of the Chinese and Japanese converters.
class CjkBridge {
 public:
  virtual ~CjkBridge() = default;
  // 1 alphabetic, 2 Pinyin, 4 Zhuyin, 8 Cangjie, 16 stroke, 32 quick Cangjie, 64 Pinyin sentence,
  // 128 Zhuyin sentence, 256 and 512 Japanese.
  virtual uint32_t inputType() = 0;
  virtual EngineResult setInputOption(uint32_t value) = 0;
  virtual EngineResult setEnglishMix(uint32_t value) = 0;
  virtual EngineResult isEnglishMixActive(uint8_t* active) = 0;
  virtual EngineResult incrementPhraseCount(uint16_t index, uint32_t count) = 0;
  // One key count per character of a conversion candidate; null when there is none.
  virtual const uint8_t* query(uint32_t index, uint8_t option, int32_t position) = 0;
  virtual EngineResult lookup(InputRecord* input, uint64_t keyPosition, uint32_t toneState,
                              uint16_t* mark) = 0;
  virtual EngineResult convert(uint32_t index, uint8_t severalReadings, char16_t* buffer,
                               uint32_t capacity, uint32_t* written, uint32_t readingCount,
                               uint32_t value) = 0;
};

inline constexpr uint32_t kInputTypeAlphabetic = 1;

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
};

class DataPackageInstaller {
 public:
  virtual ~DataPackageInstaller() = default;
  // Set-up: the two stores of the prediction core that installing data changes.
  virtual EngineResult setAutoTextStore(DictionaryBase* store) = 0;
  virtual EngineResult setMixedCasePatterns(MixedCasePatternTable* table) = 0;
};

class NaviWordDatabase {
 public:
  virtual ~NaviWordDatabase() = default;
  virtual EngineResult clear() = 0;
  // The entry the user selected in the navigation search; -1 for none.
  virtual int32_t selectedIndex() = 0;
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

class IntentEngine {
 public:
  virtual ~IntentEngine() = default;
  virtual EngineResult clear() = 0;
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

// The real prediction core, dictionary manager, dictionary set, context-file and link-file
// managers and key-map index, and stand-ins for everything else.
const CoreFactories& pendingCoreFactories();

// The auto-text store and the mixed-case pattern table of a new prediction core: an empty,
// disabled store (dictionary id 125) and a table without patterns; null when memory runs out.
DictionaryBase* createAutoTextStore();
MixedCasePatternTable* createMixedCasePatternTable();
