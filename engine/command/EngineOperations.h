// What the command interface asks of the engine session and the engine core, and the creation
// settings the framework hands the session.
//
// The framework owns one session, made through the session factory (SessionFactory.h); the
// session owns its core. The two interfaces below hold only the operations the command interface
// calls; every operation answers an EngineResult, 1 on success, unless it says otherwise.
#pragma once

#include <cstdint>

#include "engine/base/EngineResult.h"
#include "engine/base/NarrowString.h"

// The core's option record: the save-on-exit switches the framework sets around each save, and
// what the core has changed since.
struct CoreOptionRecord {
  uint32_t flags;              // kCoreOption...
  uint64_t contextUpdates;     // of the dictionary manager
  uint64_t wordCacheUpdates;   // of the dictionary manager
  uint64_t dictionaryChanges;  // summed over the open dictionaries
};
static_assert(sizeof(CoreOptionRecord) == 32);

inline constexpr uint32_t kCoreOptionUserDictionaryChanged = 0x1;
inline constexpr uint32_t kCoreOptionDictionariesChanged = 0x2;
inline constexpr uint32_t kCoreOptionContextsUpdated = 0x4;
inline constexpr uint32_t kCoreOptionWordCachesUpdated = 0x8;
inline constexpr uint32_t kCoreOptionSaveProfile = 0x10;
inline constexpr uint32_t kCoreOptionSaveCaches = 0x20;
inline constexpr uint32_t kCoreOptionSaveDictionaryFiles = 0x40;
inline constexpr uint32_t kCoreOptionSaveAll =
    kCoreOptionSaveProfile | kCoreOptionSaveCaches | kCoreOptionSaveDictionaryFiles;

class CoreOperations {
 public:
  virtual EngineResult loadKeyMap() = 0;
  // The user dictionary and the user context caches.
  virtual EngineResult openUserData() = 0;
  virtual EngineResult saveUserDictionary() = 0;
  virtual EngineResult saveProfile() = 0;
  // 13 for a null record.
  virtual EngineResult getOptions(CoreOptionRecord* record) = 0;
  virtual EngineResult setOptions(const CoreOptionRecord* record) = 0;
  // A byte the caller sets and reads back; bit 0 asks for a save of the user dictionary.
  virtual EngineResult getModeByte(uint8_t* value) = 0;
  virtual EngineResult setModeByte(uint8_t value) = 0;

 protected:
  // The session that owns the core deletes it.
  ~CoreOperations() = default;
};

// Filled by the framework for the session, which passes it to the core; a component may fill
// further fields while it is initialised. Fields not named here stay 0.
struct EngineCreateSettings {
  uint32_t version;             // 5
  char16_t primaryLanguage[5];  // a language code such as "zh-TW", not terminated
  const char* keyMapFolder;     // required by the core
  const char* folderPaths[5];   // the first five roles of the data folder set
  const char* sixthFolderPath;  // the sixth role; the core does not read it
  uint8_t installKind;          // 8
  uint8_t keyMapVariant;
  uint32_t flatLayout;  // 1: the data folder itself serves every role
  uint8_t extraLanguageCount;
  const char16_t* extraLanguages;  // extraLanguageCount codes of 5 units each
  char customKeyMap[4097];         // a key map name without extension; empty for the default
  uint64_t customKeyMapLength;
  const char* vendorText;  // "ZOM"
  uint64_t vendorTextLength;
  const char* deviceText;  // "smartphone"
  uint64_t deviceTextLength;
};

class SessionOperations {
 public:
  virtual ~SessionOperations() = default;

  // How construction went; 1 when the session is usable.
  virtual EngineResult status() = 0;
  // The core the session owns; usable while the session lives.
  virtual CoreOperations* core() = 0;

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
  // One debug dump of kind 1, 2, 4, 8, 16, 32 or 64 through the trace printer.
  virtual EngineResult dumpDebugState(uint32_t kind) = 0;

  // The session flag word; bit 0 is the learning flag. setFlags makes it (word | set) & ~clear.
  virtual uint32_t getFlags() = 0;
  virtual void setFlags(uint32_t set, uint32_t clear) = 0;
};

inline constexpr uint32_t kSessionFlagLearning = 0x1;
