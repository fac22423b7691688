// The service's fixed paths. On the head unit they are used as they stand; IME_ROOT, when set,
// is put in front of every one of them, so the service runs on a workstation or in a test
// without touching the real file system.
#pragma once

#include <string>

namespace ime {

inline constexpr char kRootEnv[] = "IME_ROOT";

// The engine's language data and the user's learned data.
inline constexpr char kDataDir[] = "/data/hux/ime_rw/ime_base";
// The default user data that a reset to factory settings restores.
inline constexpr char kBackupDir[] = "/qo/ime/ime_backup";
// The boot performance marker file; written only when it already exists.
inline constexpr char kBootMarkerFile[] = "/debug/bootkpi/kpi_values";
// The lock a service holds on its data directory while it runs.
inline constexpr char kServiceLockFile[] = "/data/hux/ime_rw/ime_base/ime_service.lock";

// `fixedPath` (one of the above) under $IME_ROOT, or unchanged when IME_ROOT is unset or empty.
std::string rootedPath(const char* fixedPath);

}  // namespace ime
