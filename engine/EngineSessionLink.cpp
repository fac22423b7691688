// Makes the engine session the framework's built-in session services: a program that links this
// object library creates real engines through ZOMEngine_Create, their prediction cores with the
// engine's candidate builders.
#include "engine/command/SessionFactory.h"
#include "engine/corebuilders/SuggestionBuilders.h"
#include "input/session/EngineSessionServices.h"

const SessionServices* linkedSessionServices() {
  installCandidateBuilders();
  return &engineSessionServices();
}
