// The engine core's status reports: each answers the code it reports, so a failure path reads
// `return reported(code, __LINE__);`.
#pragma once

#include <cstdint>

#include "EngineResult.h"
#include "EngineStatus.h"

namespace corereports {

inline constexpr auto reported = reportedBy<kStatusModuleEngineCore>;

inline EngineResult reportedPath(EngineResult code, uint32_t line, const char* path) {
  reportEngineStatusWithText(code, kStatusModuleEngineCore, line, path);
  return code;
}

}  // namespace corereports
