// The engine session behind the framework's session factory (engine/command/SessionFactory.h):
// installing these services makes every engine created afterwards get an EngineSession, whose
// core comes from the session factories in force when the engine is created.
#pragma once

#include "engine/command/SessionFactory.h"
#include "input/session/EngineSession.h"

const SessionServices& engineSessionServices();

// Factories for the sessions the services create from now on; null brings back the engine's own.
// The factories must outlive their use; only while no engine exists.
void setSessionFactories(const SessionFactories* factories);
