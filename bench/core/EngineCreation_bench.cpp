// Creating the whole engine through its entry points on a copy of the default data set, as the
// service does at start-up. Cold: the first creation in this process, before anything the engine
// reads is cached by the process (the file system's cache is what it is). Warm: a creation and a
// destruction, again and again. rss_added_kib is the resident memory the live engine adds.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/api/ZOMEngine.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kOptionTag = 257;

// A copy of the default data set in a fresh folder, removed at exit.
struct DataCopy {
  fs::path folder;
  std::string data;

  DataCopy() {
    char pattern[] = "/tmp/engine_creation_bench.XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    folder = pattern;
    data = (folder / "data").string();
    fs::copy(IME_DEFAULT_DATA_DIR, data, fs::copy_options::recursive);
  }
  ~DataCopy() {
    std::error_code ignored;
    if (!folder.empty()) fs::remove_all(folder, ignored);
  }
};

DataCopy& dataCopy() {
  static DataCopy copy;
  return copy;
}

ZOMCommandStatus createEngine() {
  const ZOMEngineOption items[] = {
      {kOptionTag, 0, kEngineOptionSerialized, 1},
      {kOptionTag, 0, kEngineOptionDataFolder,
       reinterpret_cast<uintptr_t>(dataCopy().data.c_str())},
  };
  const ZOMEngineOptions options{items, std::size(items)};
  return ZOMEngine_Create(&options);
}

// Resident pages of this process, in KiB.
double residentKib() {
  long pages = 0;
  long resident = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1024.0;
}

void BM_CreateCold(benchmark::State& state) {
  static bool done = false;
  for (auto _ : state) {
    if (done) {
      state.SkipWithError("only the first creation of a process is cold");
      break;
    }
    done = true;
    const double before = residentKib();
    const auto start = std::chrono::steady_clock::now();
    const ZOMCommandStatus status = createEngine();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(elapsed.count());
    if (status != 0) {
      state.SkipWithError("the engine cannot be created on the default data set");
      break;
    }
    state.counters["rss_added_kib"] = residentKib() - before;
    ZOMEngine_Destroy();
  }
}
BENCHMARK(BM_CreateCold)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CreateAndDestroyWarm(benchmark::State& state) {
  for (auto _ : state) {
    if (createEngine() != 0) {
      state.SkipWithError("the engine cannot be created on the default data set");
      break;
    }
    ZOMEngine_Destroy();
  }
}
BENCHMARK(BM_CreateAndDestroyWarm)->Unit(benchmark::kMillisecond);

}  // namespace
