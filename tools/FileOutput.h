// Output files of the data tools.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// Writes `bytes` beside `path` (as path + ".partial") and renames the result into place, so that
// a failed or interrupted run never leaves a half-written file under the final name. False, with
// the partial file removed, when writing or renaming fails.
bool writeFileAside(const std::string& path, std::span<const uint8_t> bytes);
