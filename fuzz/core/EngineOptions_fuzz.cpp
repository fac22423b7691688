// Sets and reads options with arbitrary ids, sizes and value bytes on an initialised engine core.
// The value buffer is exactly as long as the size given, so an option that read past its value
// is caught. The options whose values are addresses (group lists, pair lists, dump folders) are
// the caller's promise and are left out.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "../keyboard/FuzzTempFile.h"
#include "../zomsystem/FuzzCheck.h"
#include "engine/core/CandidateTables.h"
#include "engine/core/EngineCore.h"

namespace {

struct OptionsSetup {
  FuzzTempFolder folder;
  EngineCore core;
  bool ready = false;

  OptionsSetup() {
    if (!folder.ok() || !FuzzTempFolder::write(folder.file("appmapping.txt"), nullptr, 0)) return;
    EngineCreateSettings settings;
    std::memset(&settings, 0, sizeof settings);
    settings.version = kEngineCreateSettingsVersion;
    std::memcpy(settings.primaryLanguage, u"en-US", sizeof settings.primaryLanguage);
    const std::string lang = folder.file("Lang");
    settings.keyMapFolder = lang.c_str();
    settings.flatLayout = 1;
    ready = core.initialize(nullptr, folder.file("").c_str(), &settings) == kResultSuccess;
  }
};

bool takesAnAddress(uint32_t id) { return id == 170 || id == 171 || (id >= 232 && id <= 235); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static OptionsSetup setup;
  CHECK(setup.ready);
  if (size < 3) return 0;
  // Ids around the table's range, sizes up to the largest value (the custom key map record).
  const uint32_t id = 90 + (uint32_t{data[0]} | uint32_t{data[1]} << 8) % 200;
  if (takesAnAddress(id)) return 0;
  const uint32_t valueSize = std::min<uint32_t>(data[2], static_cast<uint32_t>(size - 3));
  std::vector<uint8_t> value(data + 3, data + 3 + valueSize);
  uint8_t* bytes = valueSize != 0 ? value.data() : nullptr;
  setup.core.setOption(id, valueSize, bytes);
  setup.core.getOption(id, valueSize, bytes);
  // The capacity stays within its bound whatever was asked.
  int32_t capacity = 0;
  CHECK(setup.core.getOption(113, sizeof capacity, &capacity) == kResultSuccess);
  CHECK(capacity >= 1 && capacity <= kMaxCandidateCapacity);
  return 0;
}
