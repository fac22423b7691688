// What the command interface asks of the engine session; the session's core answers through the
// engine interface (engine/core/EngineInterface.h), which also declares the creation settings the
// framework hands the session.
//
// The framework owns one session, made through the session factory (SessionFactory.h); the
// session owns its core. The interface below holds only the operations the command interface
// calls; every operation answers an EngineResult, 1 on success, unless it says otherwise.
#pragma once

#include <cstdint>

#include "engine/base/EngineResult.h"
#include "engine/base/NarrowString.h"
#include "engine/core/EngineInterface.h"

struct DictionaryListRecord;

// The engine data version the session reports, four parts, most significant first.
struct EngineDataVersion {
  uint32_t major;
  uint32_t minor;
  uint32_t build;
  uint32_t revision;
};

// 2, 0, 26, 78; 13 for a null record.
inline EngineResult fillEngineDataVersion(EngineDataVersion* version) {
  if (version == nullptr) return kResultBadArgument;
  *version = {2, 0, 26, 78};
  return kResultSuccess;
}

class SessionOperations {
 public:
  virtual ~SessionOperations() = default;

  // How construction went; 1 when the session is usable.
  virtual EngineResult status() = 0;
  // The core the session owns; usable while the session lives.
  virtual EngineInterface* core() = 0;

  // 15 when the core is not initialised or already open.
  virtual EngineResult setDataFolder(const char* path) = 0;
  virtual EngineResult openDictionaries() = 0;
  // The user dictionary and context caches, forced.
  virtual EngineResult saveUserData() = 0;
  // The core unloads its language data and closes; 1 without a core.
  virtual EngineResult shutdownCore() = 0;

  // Whether ZOM_CMD_SET_USER_DATA_RESET armed the reset of the user's data at destruction.
  virtual bool resetUserDataOnShutdown() = 0;
  virtual EngineResult getDataFolder(NarrowString* folder) = 0;
  virtual EngineResult getRestoreSourceFolder(NarrowString* folder) = 0;
  virtual EngineResult setRestoreSourceFolder(const char* path) = 0;
  // Deletes the navigation frequency files of the data folder.
  virtual EngineResult deleteNaviFrequencyFiles(const char* dataFolder) = 0;

  virtual void resetInputSequence() = 0;
  // A session option by number: value points at size bytes. Option 117 hands the core a key map
  // chosen by the key map manager.
  virtual EngineResult setOption(uint32_t id, uint32_t size, const void* value) = 0;
  // One debug dump of kind 1, 2, 4, 8, 16, 32 or 64 through the trace printer.
  virtual EngineResult dumpDebugState(uint32_t kind) = 0;

  // The intents analysis of the word at the cursor; 110 when analysis is off.
  virtual EngineResult analyzeCurrentWord() { return kResultNoHandler; }
  // The sentiment of the typed text: 0.0 without an analysed word.
  virtual EngineResult getSentiment(double* value) {
    if (value != nullptr) *value = 0.0;
    return kResultNoHandler;
  }

  // --- The dictionary lists. The defaults answer as a session without language data.
  // True when the session is open and its core has its language data open.
  virtual bool isOpen() { return false; }
  // The installed dictionaries in profile order. The caller releases them with
  // freeStringPairArray(list, count, sizeof(DictionaryListRecord)). 18 without a core or output.
  virtual EngineResult getDictionaryList(DictionaryListRecord** list, uint32_t* count) {
    (void)list;
    (void)count;
    return kResultMissingObject;
  }
  // Applies the enable flags and the order of the list through the core; 18 without a core.
  virtual EngineResult setDictionaryStates(const DictionaryListRecord* list, uint32_t count) {
    (void)list;
    (void)count;
    return kResultMissingObject;
  }
  // Resets the composition and sets the input mode through the core; the core's result.
  virtual EngineResult setInputMode(uint32_t mode) {
    (void)mode;
    return kResultMissingObject;
  }
  // The dictionaries in use changed: the typed words are looked up again.
  virtual void onLanguageChanged() {}
  // The data folder joined with name; 15 when no data folder was set.
  virtual EngineResult buildDataPath(NarrowString* out, const char* name) {
    (void)out;
    (void)name;
    return kResultNotInitialised;
  }
  EngineResult getEngineDataVersion(EngineDataVersion* version) {
    return fillEngineDataVersion(version);
  }

  // The session flag word; bit 0 is the learning flag. setFlags makes it (word | set) & ~clear.
  virtual uint32_t getFlags() = 0;
  virtual void setFlags(uint32_t set, uint32_t clear) = 0;
};

inline constexpr uint32_t kSessionFlagLearning = 0x1;
