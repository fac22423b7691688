// Feeds arbitrary text to the "ConfigSettings.dat" reader. Whatever it makes of the text must be
// written and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/command/ConfigSettingsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ConfigurationRecord record{};
  const CommandStatus status =
      parseConfigSettings(reinterpret_cast<const char*>(data), size, &record);
  if (status != kCommandSuccess && status != kStatusConfigBadVersion &&
      status != kStatusConfigBadData) {
    std::abort();
  }
  char text[kConfigSettingsTextCapacity];
  const size_t length = formatConfigSettings(record, text, sizeof text);
  if (length == 0) std::abort();
  ConfigurationRecord again{};
  if (parseConfigSettings(text, length, &again) != kCommandSuccess ||
      std::memcmp(&again, &record, sizeof record) != 0) {
    std::abort();
  }
  return 0;
}
