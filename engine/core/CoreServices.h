// The managers and services the engine core creates and owns, seen through the few operations
// the core and its prediction core call on them, and the one factory set that makes them.
//
// The context-file and link-file managers are the context library's own (engine/context), the
// dictionary manager with its state table the dictionary manager library's (engine/dictionary),
// the dictionary set and the data package installer the installation library's (engine/install),
// the CJK bridge the conversion library's (engine/cjk) and the intent engine the intents
// library's (engine/intents); every other manager is reached only through its class below. For
// those the built-in factory set (pendingCoreFactories) makes stand-ins that hold nothing: their
// set-up operations (the ones EngineCore::initialize calls to wire the managers together) store
// nothing and answer 1, every other operation answers 19 (no handler), so an engine built on them
// starts, refuses the work and never crashes. Tests give EngineCore a factory set of their own.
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
#include "engine/keyboard/TraceDecoder.h"
#include "engine/intents/IntentEngine.h"

class KeyMapIndex;
class KeyboardGeometry;
class LocaleRegistry;
class PredictionCore;
class SuggestionEntry;
struct RankedSuggestion;
class TokenNode;
class TransliterationTable;
class Token;
struct IntentResultList;
struct InputRecord;

// The user's selection count of one navigation entry.
struct NaviFrequencyRecord {
  uint32_t entryIndex;
  uint16_t count;
};

// One entry of the user's navigation selection: its id (-1 none) and its text (at most 20 units).
struct NaviSelection {
  int32_t id = -1;
  char16_t text[20] = {};
  uint8_t length = 0;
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
  // Japanese destination words of a typed reading after the two previous words' texts (empty
  // when absent), appended to list: 1; 0 when no word list is loaded. A database without Japanese
  // words adds nothing.
  virtual EngineResult findJapanese(const char16_t* /*twoBack*/, const char16_t* /*previous*/,
                                    const char16_t* /*reading*/,
                                    std::vector<SuggestionEntry*>* /*list*/) {
    return kResultFalse;
  }
  // The words that follow the previous words' texts after the word of the reading id: 1; 110 for
  // id -1.
  virtual EngineResult predictJapaneseNextWords(const char16_t* /*twoBack*/,
                                                const char16_t* /*previous*/, int32_t readingId,
                                                std::vector<SuggestionEntry*>* /*list*/) {
    return readingId == -1 ? 110 : kResultSuccess;
  }
  // The reading id of a Japanese reading (exact -1 when unknown) and, unless exactOnly, the ids
  // of longer readings beginning with it: 1; 13 without Japanese words.
  virtual EngineResult japaneseReadingIds(const char16_t* /*reading*/, int32_t* exact,
                                          std::vector<int32_t>* /*longer*/,
                                          uint8_t /*exactOnly*/) {
    *exact = -1;
    return kResultBadArgument;
  }
  // The user's selection entries, copied out; and their removal.
  virtual EngineResult copySelections(std::vector<NaviSelection>* out) {
    out->clear();
    return kResultSuccess;
  }
  virtual void clearSelections() {}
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
// bridge, transliteration table, context-file and link-file managers and key-map index, and
// stand-ins for everything else.
const CoreFactories& pendingCoreFactories();

// The auto-text store and the mixed-case pattern table of a new prediction core: an empty,
// disabled store (dictionary id 125) and a table without patterns; null when memory runs out.
DictionaryBase* createAutoTextStore();
MixedCasePatternTable* createMixedCasePatternTable();
