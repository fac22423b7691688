// Failure reports of the installation units: the install-data record and file report with the
// install data's module id, the data package installer and its package, set and driver routines
// with the data installer's. Each returns the code, so a failure is reported and returned in one
// step.
#pragma once

#include "EngineStatus.h"
#include "engine/context/ManagerReports.h"

namespace installdata {
constexpr auto report = ManagerReports<kStatusModuleInstallData>::report;
constexpr auto reportWithText = ManagerReports<kStatusModuleInstallData>::reportWithText;
}  // namespace installdata

namespace installer {
constexpr auto report = ManagerReports<kStatusModuleDataInstaller>::report;
constexpr auto reportWithText = ManagerReports<kStatusModuleDataInstaller>::reportWithText;
}  // namespace installer

namespace installer {
// A failure of a move or copy, reported with its source and target path.
inline EngineResult reportPaths(EngineResult code, uint32_t line, const char* from,
                                const char* to) {
  const char* texts[] = {from, to};
  reportEngineStatusWithDetails(code, kStatusModuleDataInstaller, line, texts, 2);
  return code;
}
}  // namespace installer
