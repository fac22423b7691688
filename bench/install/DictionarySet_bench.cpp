// The dictionary set's start-up over the default data set: listing the data folder, opening
// every dictionary (and closing them again), and reading the profile with the normalisation of
// the profile order that follows it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "engine/install/DictionarySetManager.h"
#include "zomsysmem/zomsystemcontext.h"

namespace {

struct Setup {
  ZOMSystemContext context{};
  // The default data set: the folder above the default dictionaries' folder.
  std::string folder =
      std::filesystem::path(IME_ENGLISH_DICTIONARY_FILE).parent_path().parent_path().string();

  Setup() {
    context.swapFlag = 1;
    ZOMSystem_Attach(&context);
  }
};

Setup& setup() {
  static Setup instance;
  return instance;
}

void BM_SetDataFolder(benchmark::State& state) {
  DictionarySetManager set;
  for (auto _ : state) {
    if (set.setDataFolder(setup().folder.c_str(), 0, 1) != kResultSuccess) {
      state.SkipWithError("setDataFolder failed");
      break;
    }
    benchmark::DoNotOptimize(set.dictionaryCount());
  }
}
BENCHMARK(BM_SetDataFolder);

void BM_OpenAllDictionaries(benchmark::State& state) {
  DictionarySetManager set;
  set.setDataFolder(setup().folder.c_str(), 0, 1);
  for (auto _ : state) {
    if (set.openAllDictionaries() != kResultSuccess) {
      state.SkipWithError("a default dictionary does not open");
      break;
    }
    state.PauseTiming();
    set.closeAllDictionaries();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenAllDictionaries)->Unit(benchmark::kMillisecond);

void BM_ReadProfileAndSort(benchmark::State& state) {
  DictionarySetManager set;
  set.setDataFolder(setup().folder.c_str(), 0, 1);
  set.openAllDictionaries();
  for (auto _ : state) {
    if (set.readProfile() != kResultSuccess || set.sortByProfileOrder() != kResultSuccess) {
      state.SkipWithError("the default profile does not read");
      break;
    }
  }
}
BENCHMARK(BM_ReadProfileAndSort);

}  // namespace
