// Loads arbitrary bytes as a compiled intents model. A damaged file must be refused without
// sizing anything beyond the file and leave the model empty; a loaded one must answer every
// question the analysis asks.
#include <cstddef>
#include <cstdint>
#include <string>

#include "IntentsFuzzSetup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static IntentsFuzzSetup setup;
  if (!setup.folder.ok()) return 0;
  const std::string path = setup.folder.file("english_in.qvr");
  if (!FuzzTempFolder::write(path, data, size)) return 0;
  IntentModel& model = setup.model;
  if (model.load(path.c_str(), nullptr, nullptr) != kResultSuccess) {
    CHECK(!model.isLoaded());
    CHECK(model.ruleTreeRoot()->childCount == 0);
    CHECK(model.copyTrendingCategories().empty());
    return 0;
  }
  askLoadedModel(model);
  return 0;
}
