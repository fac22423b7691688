// Helpers for the tests of the data-file adapter and the code built on it: a fault injector on
// the adapter's test hook and a listing of a folder's entries.
#pragma once

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ZOMPalFaultHook.h"

namespace paltest {

// Installs the adapter's fault hook while it lives: makes every step in `failing` fail and calls
// the observer (when set) at every step, before the step runs.
class FaultInjector {
 public:
  explicit FaultInjector(std::set<ZOMPalStep> failing = {},
                         std::function<void(ZOMPalStep)> observer = {})
      : failing_(std::move(failing)), observer_(std::move(observer)) {
    ZOMPal_SetFaultHook(&FaultInjector::hook, this);
  }
  ~FaultInjector() { ZOMPal_SetFaultHook(nullptr, nullptr); }
  FaultInjector(const FaultInjector&) = delete;
  FaultInjector& operator=(const FaultInjector&) = delete;

  const std::vector<ZOMPalStep>& seen() const { return seen_; }
  bool saw(ZOMPalStep step) const {
    return std::find(seen_.begin(), seen_.end(), step) != seen_.end();
  }

 private:
  static bool hook(ZOMPalStep step, void* user) {
    auto* self = static_cast<FaultInjector*>(user);
    self->seen_.push_back(step);
    if (self->observer_) self->observer_(step);
    return self->failing_.count(step) != 0;
  }

  std::set<ZOMPalStep> failing_;
  std::function<void(ZOMPalStep)> observer_;
  std::vector<ZOMPalStep> seen_;
};

// The names in a folder, sorted.
inline std::vector<std::string> entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

inline const char* stepName(ZOMPalStep step) {
  switch (step) {
    case ZOMPalStep::kGrowBuffer:
      return "GrowBuffer";
    case ZOMPalStep::kOpenHandle:
      return "OpenHandle";
    case ZOMPalStep::kWriteImage:
      return "WriteImage";
    case ZOMPalStep::kCloseHandle:
      return "CloseHandle";
    case ZOMPalStep::kRenameToBackup:
      return "RenameToBackup";
    case ZOMPalStep::kLinkBackup:
      return "LinkBackup";
    case ZOMPalStep::kRenameIntoPlace:
      return "RenameIntoPlace";
    case ZOMPalStep::kRestoreBackup:
      return "RestoreBackup";
    case ZOMPalStep::kDeleteBackup:
      return "DeleteBackup";
  }
  return "?";
}

}  // namespace paltest
