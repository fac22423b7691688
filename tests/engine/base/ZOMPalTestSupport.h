// Helpers for the tests of the data-file adapter and the code built on it: a fault injector on
// the adapter's test hook and a listing of a folder's entries.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ZOMPalFaultHook.h"
#include "support/ZOMReplaceFaults.h"

namespace paltest {

// Installs the adapter's fault hook while it lives (support/ZOMReplaceFaults.h).
using FaultInjector = zomtest::BasicFaultInjector<&ZOMPal_SetFaultHook>;

// The names in a folder, sorted.
inline std::vector<std::string> entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

using zomtest::stepName;

}  // namespace paltest
