// The one object behind the command interface. It owns the eight components, the configuration
// record that "ConfigSettings.dat" fills, the language list of "language.bin", the data folder
// set, the package folder, the engine lock and the engine session (which owns the engine core).
// Every command handler receives it and reaches the session, the core and the components through
// it; it also receives the engine's client events and writes status reports into the debug log.
//
// Life: constructed -> initialize (session made, state bit 0x02) -> loadConfiguration (language
// data and settings, bit 0x04) -> commands -> saveOnDestroy -> shutdown -> destructor.
// Operations run from the entry points and from command handlers, under the engine lock when the
// engine is serialised; the framework issues ZOM_CMD_CLEAR_WORD_LISTS through the dispatcher from
// inside them, which the recursive lock allows.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engine/base/CommandStatus.h"
#include "engine/command/ComponentBase.h"
#include "engine/command/ConfigurationRecord.h"
#include "engine/command/DataFolderSet.h"
#include "engine/command/EngineLock.h"
#include "engine/command/EngineOperations.h"
#include "engine/command/LanguageList.h"
#include "engine/command/UserWordCursors.h"
#include "engine/command/components/ContextQueryComponent.h"
#include "engine/command/components/DebugLogComponent.h"
#include "engine/command/components/DictionaryEnableListComponent.h"
#include "engine/command/components/DictionaryListComponent.h"
#include "engine/command/components/InlineTextComponent.h"
#include "engine/command/components/KeyMapManager.h"
#include "engine/command/components/LearningSwitchComponent.h"
#include "engine/command/components/SuggestionComponent.h"

inline constexpr uint8_t kCommandModuleFramework = 0x02;
inline constexpr uint8_t kCommandModuleEngineState = 0x13;

inline constexpr CommandStatus kStatusSessionExists = 0x81020010;
inline constexpr CommandStatus kStatusNoSessionToShutDown = 0x81020002;
inline constexpr CommandStatus kStatusFrameworkNoSession =
    commandError(kCommandModuleFramework, 0x07);  // 0xC1020007
inline constexpr CommandStatus kStatusEngineStateNoSession =
    commandError(kCommandModuleEngineState, 0x07);  // 0xC1130007
inline constexpr CommandStatus kStatusFrameworkOutOfMemory =
    commandError(kCommandModuleFramework, kReasonOutOfMemory);  // 0xC102000A
inline constexpr CommandStatus kStatusNoLanguageList =
    commandError(kCommandModuleFramework, 0x02);  // 0xC1020002
inline constexpr CommandStatus kStatusConfigPathTooLong =
    commandError(kCommandModuleFramework, 0x2B);  // 0xC102002B

class EngineFramework {
 public:
  static constexpr size_t kDataFolderSize = 261;
  static constexpr size_t kConfigPathSize = 260;
  static constexpr size_t kPackageFolderSize = 264;
  static constexpr size_t kComponentCapacity = 10;

  // Never fails outright: a refused data folder (null, empty, longer than 258 characters, or too
  // long for the package folder) leaves constructionStatus() at 0xC1010005.
  EngineFramework(const char* dataFolder, bool serialized);
  virtual ~EngineFramework();
  EngineFramework(const EngineFramework&) = delete;
  EngineFramework& operator=(const EngineFramework&) = delete;

  // Makes the data folder set and the session, initialises the components and reads
  // "language.bin". 0x81020010 when a session exists; on failure everything made is shut down.
  CommandStatus initialize();
  // Opens the language data and reads "ConfigSettings.dat" (the defaults stay when it is missing
  // or damaged), then sets state bit 0x04.
  CommandStatus loadConfiguration();
  // The first step of the engine's destruction: saves what the session and the components hold,
  // unless a reset of the user's data is armed, then the profile; clears state bit 0x04.
  CommandStatus saveOnDestroy();
  // Unloads and deletes the session and the folder set; safe to run twice. 0x81020002 when there
  // was no session.
  CommandStatus shutdown();
  CommandStatus unload();
  // ZOM_CMD_SAVE_STATE: user data, components' onSave, "ConfigSettings.dat".
  CommandStatus saveState();
  // Saves the user dictionary when bit 0 of the core's mode byte asks for it.
  CommandStatus saveUserDictionaryIfPending();
  CommandStatus notifyDataAdded();
  CommandStatus notifyDataRemoved();
  CommandStatus notifyDictionaryStatesChanged();

  // Appends a component to the registration list after the built-in ones; false when the list is
  // full. The component must outlive the framework's use of it.
  bool registerComponent(ComponentBase* component);

  SessionOperations* session() const { return session_; }
  EngineInterface* engineCore() const { return core_; }
  CommandStatus constructionStatus() const { return constructionStatus_; }
  bool isSerialized() const { return serialized_.load(std::memory_order_relaxed); }
  void setSerialized(bool serialized) { serialized_.store(serialized, std::memory_order_relaxed); }
  const char* dataFolder() const { return dataFolder_; }
  const char* packageFolder() const { return packageFolder_; }
  const char* configPath() const { return configPath_; }
  ConfigurationRecord& configuration() { return configuration_; }
  LanguageList& languages() { return languages_; }
  EngineLock& lock() { return lock_; }
  LearningSwitchComponent& learningSwitch() { return learningSwitch_; }
  KeyMapListComponent& keyMapList() { return keyMapList_; }
  InlineTextComponent& inlineText() { return inlineText_; }
  ContextQueryComponent& contextQuery() { return contextQuery_; }
  // The user word listings handed out and not yet closed.
  UserWordCursors& userWordCursors() { return userWordCursors_; }
  // The caller's word lists (ZOM_CMD_SET_WORD_LISTS): set only by a successful set, cleared only
  // by a successful clear; a new framework starts without them.
  bool wordListsSet() const { return wordListsSet_; }
  uint64_t wordListCount() const { return wordListCount_; }
  void setWordLists(bool set, uint64_t count) {
    wordListsSet_ = set;
    wordListCount_ = set ? count : 0;
  }
  SuggestionComponent& suggestions() { return suggestions_; }
  DictionaryListComponent& dictionaryList() { return dictionaryList_; }
  DictionaryEnableListComponent& dictionaryEnableList() { return dictionaryEnableList_; }
  // The data record table the dictionary enable list keeps.
  DataRecordTable& dataRecordTable() { return dictionaryEnableList_.recordTable(); }

 private:
  CommandStatus initializeSteps();
  CommandStatus initializeComponents(EngineCreateSettings* settings);
  CommandStatus createSession(const EngineCreateSettings& settings);
  // Sets and clears flags of options read from the core and writes them back; the write's result.
  EngineResult writeCoreFlags(CoreOptionRecord* options, uint32_t set, uint32_t clear);
  void fillCreateSettings(EngineCreateSettings* settings) const;
  template <typename Event>
  void raise(Event event);
  void clearWordLists();

  EngineInterface* core_ = nullptr;
  SessionOperations* session_ = nullptr;
  CommandStatus constructionStatus_ = kCommandSuccess;
  std::atomic<bool> serialized_;
  ConfigurationRecord configuration_;
  DictionaryEnableListComponent dictionaryEnableList_;
  SuggestionComponent suggestions_;
  DictionaryListComponent dictionaryList_;
  InlineTextComponent inlineText_;
  KeyMapListComponent keyMapList_;
  DebugLogComponent debugLog_;
  LearningSwitchComponent learningSwitch_;
  ContextQueryComponent contextQuery_;
  ComponentBase* components_[kComponentCapacity] = {};
  size_t componentCount_ = 0;
  LanguageList languages_;
  DataFolderSet* folders_ = nullptr;
  const char* packageFolder_ = nullptr;
  char dataFolder_[kDataFolderSize] = {};
  char configPath_[kConfigPathSize] = {};
  size_t dataFolderLength_ = 0;
  bool flatFolders_ = false;
  EngineLock lock_;
  char packageFolderText_[kPackageFolderSize] = {};
  bool wordListsSet_ = false;
  uint64_t wordListCount_ = 0;
  UserWordCursors userWordCursors_;
};

// The client callback that construction registers in the status listener, engine event, data
// event and text request slots. Event 300 (a status report) becomes one debug log entry of
// category 1 with the report's status code and text, and answers 1; 100, 200, 400 and 500 answer
// 0; any other event 19. context is the framework, which no event needs.
int frameworkEventCallback(int event, const void* data, void* context);
