// Where the framework's engine session comes from, and the two user-data operations that the
// engine's destruction runs after the session is gone.
//
// The built-in services are the engine session's when the executable links the engine whole (the
// object library `engine`, which defines linkedSessionServices). Without it they stand for an
// engine whose session cannot be made: the session they create reports 19 (no handler) from every
// operation, so creating the engine fails cleanly with 0xC1020006. Tests replace them at will.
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

// Defined only by the object library that links the engine session in (the framework refers to it
// weakly, so a program without it still links and gets the unavailable services).
const SessionServices* linkedSessionServices();
