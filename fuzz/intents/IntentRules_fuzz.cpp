// Compiles arbitrary bytes as a rules text. A compile either fails and leaves the model empty, or
// succeeds, and then the model it writes must load again (unless it names a trending category it
// does not define, which only the load refuses): the engine never writes a compiled file that it
// cannot read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "IntentsFuzzSetup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static IntentsFuzzSetup setup;
  if (!setup.folder.ok()) return 0;
  const std::string rules = setup.folder.file("english_in.rules");
  const std::string compiled = setup.folder.file("english_in.qvr");
  if (!FuzzTempFolder::write(rules, data, size)) return 0;
  IntentModel& model = setup.model;
  if (model.compileRules(rules.c_str(), nullptr, nullptr) != kResultSuccess) {
    CHECK(!model.isLoaded());
    return 0;
  }
  CHECK(model.isLoaded());
  const EngineResult saved = model.save(compiled.c_str());
  // Only an empty text cannot be written (13); whatever was written must load.
  CHECK(saved == kResultSuccess || saved == kResultBadArgument);
  if (saved == kResultSuccess) {
    // A trending category that the categories do not define compiles, but the load refuses it.
    bool undefinedTrending = false;
    for (const auto& trending : model.copyTrendingCategories()) {
      CategoryEntry entry{u"?", UINT32_MAX};
      model.getCategoryEntry(trending.first, &entry);
      undefinedTrending = undefinedTrending || entry.code == UINT32_MAX;
    }
    const EngineResult loaded = model.load(compiled.c_str(), nullptr, nullptr);
    CHECK(loaded == (undefinedTrending ? kResultFalse : kResultSuccess));
    askLoadedModel(model);
  }
  return 0;
}
