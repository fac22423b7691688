/*
 * Supplies the table of functions that create sessions and handle user data files. gFactories is
 * read at each creation, so a change applies to sessions created later; the pointer is kept
 * without copying its target, and null selects the defaults.
 */
#include "input/session/EngineSessionServices.h"

#include "EngineAllocation.h"

namespace {

const SessionFactories* gFactories = nullptr;

SessionOperations* createSession(const char* dataFolder, const EngineCreateSettings* settings) {
  // The framework hands the data folder over later, through setDataFolder.
  return new (kEngineAlloc)
      EngineSession(nullptr, dataFolder, settings,
                    gFactories != nullptr ? *gFactories : defaultSessionFactories());
}

constexpr SessionServices kServices = {createSession, EngineSession::restoreUserDataFolders,
                                       EngineSession::deleteUserDataFiles};

}  // namespace

const SessionServices& engineSessionServices() { return kServices; }

void setSessionFactories(const SessionFactories* factories) { gFactories = factories; }
