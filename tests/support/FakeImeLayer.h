// A recording stand-in for the IME call layer (service/ime_kj/IMECallKrj.h). Linking
// FakeImeLayer.cpp into a test, fuzz target or benchmark replaces the layer: every IME_* call is
// written to `calls` with its arguments and answers with the values set here.
#pragma once

#include <string>
#include <vector>

struct FakeImeLayer {
  int initResult = 0;      // IME_Init
  int result = 0;          // every other call with a service result (IME_GetVersionInfo answers 0)
  int intValue = 0;        // IME_GetIntParameter's out value
  bool boolValue = false;  // IME_GetBooleanParameter's out value
  int builtCount = 0;      // IME_BuildCandidates's out count
  std::vector<std::string> candidates{};
  std::string spelling{};
  std::string version{};
  std::string dbVersion{};
  bool throwBadAlloc = false;  // every call throws std::bad_alloc after recording itself

  // One entry per call, such as "IME_SetIntParameter(1,7)" or "IME_SetPredictionContext(ab,2)".
  std::vector<std::string> calls{};
};

// The process-wide fake; reset it with `fakeIme() = FakeImeLayer{}`.
FakeImeLayer& fakeIme();
