/*
 * Hands a tool's finished bytes to the system layer's file replacement.
 */
#include "FileOutput.h"

#include "zomsystem/zomfilereplace.h"

bool writeFileAside(const std::string& path, std::span<const uint8_t> bytes) {
  return ZOMReplaceFileBytes(path.c_str(), bytes.data(), bytes.size()).ok();
}
