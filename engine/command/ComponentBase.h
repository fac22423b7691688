// The base of the command interface's components: objects that live inside the engine framework
// for the engine's whole life and keep the state of one feature.
//
// The framework raises each life event by calling the same operation on every registered
// component, in registration order. Every operation does nothing by default, so a component
// overrides only the events it cares about. Only initialize can fail: its negative status stops
// the framework's initialisation; whatever a component does on the other events, the event still
// reaches every component after it.
//
// Components are members of the framework and die with it; none is ever deleted through this
// base, which is why its destructor is protected and not virtual.
#pragma once

#include <cstdint>

#include "engine/base/CommandStatus.h"
#include "engine/command/ConfigurationRecord.h"
#include "engine/command/EngineOperations.h"

// What initialize receives: the data folder (always ending in "/") and the creation settings the
// framework then hands to the session; a component may fill fields of the settings.
struct ComponentInitRecord {
  const char* dataFolder;
  EngineCreateSettings* settings;
};

struct KeymapFolderRecord {
  const char* folder;
};

struct KeymapSelectionRecord {
  const char* folder;
  uint8_t flag;
};

struct LanguageDataRecord {
  const char* dataFolder;
};

struct LanguageDataUnloadRecord {
  const char* dataFolder;
  uint8_t flatFolders;
};

class ComponentBase {
 public:
  // The framework's configuration record, which lives as long as the component.
  virtual void bindSettings(ConfigurationRecord* configuration) { (void)configuration; }
  // 0, or a negative command status that fails the framework's initialisation.
  virtual CommandStatus initialize(const ComponentInitRecord* record) {
    (void)record;
    return kCommandSuccess;
  }
  // The session is valid from here until detachSession.
  virtual void attachSession(SessionOperations* session) { (void)session; }
  virtual void onSessionStarted() {}
  virtual void onBeforeShutdown() {}
  virtual void onSave() {}
  virtual void detachSession() {}
  virtual void onDataAdded() {}
  virtual void onDataRemoved() {}
  virtual void onDictionaryStatesChanged() {}
  virtual void onKeymapsChanged(const KeymapFolderRecord* record) { (void)record; }
  virtual void onKeymapSelected(const KeymapSelectionRecord* record) { (void)record; }
  virtual void onLanguageDataLoaded(const LanguageDataRecord* record) { (void)record; }
  virtual void onLanguageDataUnloaded(const LanguageDataUnloadRecord* record) { (void)record; }

 protected:
  ComponentBase() = default;
  ~ComponentBase() = default;
  ComponentBase(const ComponentBase&) = delete;
  ComponentBase& operator=(const ComponentBase&) = delete;
};
