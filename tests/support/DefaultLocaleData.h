// The locale registry over the default data set that the build makes from data/locale/; the
// target that includes this defines IME_DEFAULT_DATA_DIR as the build's data folder.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "input/LocaleRegistry.h"

namespace textmodel {

// The English locale file alone, or every locale file of the data set (English and Korean among
// them); loaded once and kept for the life of the process. Missing data end the process.
inline const LocaleRegistry& defaultLocales(bool allFiles = false) {
  static LocaleRegistry* registries[2] = {nullptr, nullptr};
  LocaleRegistry*& registry = registries[allFiles ? 1 : 0];
  if (registry == nullptr) {
    registry = new LocaleRegistry;
    const EngineResult result =
        allFiles ? registry->loadFolder(IME_DEFAULT_DATA_DIR "/Dictionaries", "*.abn")
                 : registry->loadFile(IME_DEFAULT_DATA_DIR "/Dictionaries/engUS.abn");
    if (result != kResultSuccess) {
      std::fprintf(stderr, "the default locale data in %s cannot be loaded (%d)\n",
                   IME_DEFAULT_DATA_DIR, result);
      std::abort();
    }
  }
  return *registry;
}

}  // namespace textmodel
