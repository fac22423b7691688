// The managers and services the engine core creates and owns, seen through the few operations
// the core and its prediction core call on them, and the one factory set that makes them.
//
// The context-file and link-file managers are the context library's own (engine/context), the
// dictionary manager with its state table the dictionary manager library's (engine/dictionary),
// the dictionary set and the data package installer the installation library's (engine/install),
// the CJK bridge, the navigation word database and the transliteration table the conversion
// library's (engine/cjk), the key-map index the input library's (engine/input), the intent engine
// the intents library's (engine/intents) and the trace decoder the keyboard library's
// (engine/keyboard). The engine's default factory set (defaultCoreFactories) makes each of them;
// tests give EngineCore a factory set of their own.
//
// Every object is deleted by the core that asked for it, through its virtual destructor where it
// has one.
#pragma once

#include <cstdint>
#include <vector>

#include "EngineResult.h"
#include "WordId.h"
#include "engine/cjk/CjkBridge.h"
#include "engine/cjk/NaviWordDatabase.h"
#include "engine/context/ContextFileManager.h"
#include "engine/context/LinkFileManager.h"
#include "engine/dictionary/AutoTextStore.h"
#include "engine/dictionary/DictionaryBase.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/dictionary/MixedCasePatternTable.h"
#include "engine/install/DataPackageInstaller.h"
#include "engine/install/DictionarySetManager.h"
#include "engine/intents/IntentEngine.h"
#include "engine/keyboard/TraceDecoder.h"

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

// The engine's own managers and services, one factory each.
const CoreFactories& defaultCoreFactories();

// The auto-text store and the mixed-case pattern table of a new prediction core: an empty,
// disabled store (dictionary id 125) and a table without patterns; null when memory runs out.
DictionaryBase* createAutoTextStore();
MixedCasePatternTable* createMixedCasePatternTable();
