// The tab-separated dumps of context stores: one file per store of a dictionary, named after the
// dictionary and the kind the store is registered with ("_context_0.tab" for kind 1,
// "_context_1.tab" for 2, "_context_2.tab" for 3, "_context.tab" for any other). Written as the
// dictionary dumps are (DictionaryDumps.h).
//
// Rows follow what the store holds: a word store one row per word ("Entry, EntryDict, Frequency,
// Level" with level 1); a pair or three-word store one row per follower of every list of every
// application-context table, in the order the store keeps them, with the store's kind as level.
#pragma once

#include <cstdint>
#include <vector>

#include "EngineResult.h"

class ContextStore;
class TextFileWriter;

// A store and the kind it is registered with, which names its file.
struct DumpedContextStore {
  const ContextStore* store;
  uint16_t registeredKind;
};

// The suffix of a store's file for the kind it is registered with.
const char* contextDumpSuffix(uint16_t registeredKind);
EngineResult writeContextHeader(const ContextStore& store, TextFileWriter* writer);
EngineResult writeContextRows(const ContextStore& store, TextFileWriter* writer);
// One file per store, in order: 1, or the first failure (a failing open or write ends the walk;
// the files written before stay).
EngineResult dumpContextStoreFiles(const char* folder, const char* name,
                                   const std::vector<DumpedContextStore>& stores);
