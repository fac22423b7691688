// Where the framework's engine session comes from, and the two user-data operations that the
// engine's destruction runs after the session is gone.
//
// The built-in services stand for an engine whose session cannot be made yet: the session they
// create reports 19 (no handler) from every operation, so creating the engine fails cleanly with
// 0xC1020006. Tests and the engine's own session replace them.
#pragma once

#include "engine/command/EngineOperations.h"

struct SessionServices {
  // A session for the data folder (ending in "/") and the settings, which it copies; null when
  // memory runs out. The framework deletes it.
  SessionOperations* (*create)(const char* dataFolder, const EngineCreateSettings* settings);
  // Copies <restore>/Dictionaries over <data>/Dictionaries, then replaces <data>/Context with a
  // copy of <restore>/Context, each only when both folders exist; 18 for a null folder.
  EngineResult (*restoreUserDataFolders)(const char* dataFolder, const char* restoreFolder);
  // Deletes the user's own dictionary and context files in the data folder; 18 for null.
  EngineResult (*deleteUserDataFiles)(const char* dataFolder);
};

const SessionServices& sessionServices();
// Installs services that outlive their use; null brings back the built-in ones. Only while no
// engine exists.
void setSessionServices(const SessionServices* services);
