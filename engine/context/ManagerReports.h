// Failures of the context library's managers, reported to the engine's status reporter with the
// manager's module id where they are found; each returns the code, so that a failure is reported
// and returned in one step.
#pragma once

#include <cstdint>

#include "EngineResult.h"
#include "EngineStatus.h"

template <uint32_t Module>
struct ManagerReports {
  static EngineResult report(EngineResult code, uint32_t line) {
    reportEngineStatus(code, Module, line);
    return code;
  }
  // With one detail text, a path or a name.
  static EngineResult reportWithText(EngineResult code, uint32_t line, const char* text) {
    reportEngineStatusWithText(code, Module, line, text);
    return code;
  }
};
