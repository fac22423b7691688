// Output files of the data tools.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// Replaces `path` by `bytes` through the system layer's safe replacement: a failed or
// interrupted run never leaves a half-written file under the final name, nor a stray file beside
// it. False when the replacement failed.
bool writeFileAside(const std::string& path, std::span<const uint8_t> bytes);
