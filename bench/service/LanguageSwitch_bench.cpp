// The service on the engine over a copy of the default data set, driven by the HMI console as
// the HMI drives it: the time of an `initialize` round trip once its language was initialised
// before, and the service's resident memory with all four languages initialised once.
//
//   build/bench/bench/service/language_switch_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include "HmiConsole.h"
#include "e2e/ServiceProcess.h"
#include "support/TempDir.h"

namespace {

constexpr int kLanguages = 4;  // zh-TW, ja-JP, ko-KR, en-US

// Resident memory of the process in MB, read from /proc.
double residentMegabytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

// One service in a temporary root, its engine created, with the console as its HMI.
class SwitchingService {
 public:
  SwitchingService() {
    test::installDataSet(IME_DEFAULT_DATA_DIR, root_.path());
    if (!console_.open()) throw std::runtime_error("console socket");
    service_ = std::make_unique<test::ServiceProcess>(
        IME_ENGINE_SERVICE_BINARY,
        std::map<std::string, std::string>{{"IME_ROOT", root_.path().string()},
                                           {"IME_IPC_DIR", ipcDir_}});
    if (!console_.waitForPackets(1, std::chrono::seconds(10)) ||
        !service_->waitForLine("[IME-ASIA][IME-CALL] IMELib_CreateFramework 0")) {
      throw std::runtime_error("the service did not start its engine");
    }
  }
  ~SwitchingService() { service_->stop(SIGTERM, "IME - Stopped"); }

  // Sends initialize and waits for its answer; false unless it answered 0.
  bool initialize(int language) {
    out_.str("");
    const size_t before = console_.packetsReceived();
    console_.execute("initialize " + std::to_string(language));
    return console_.waitForPackets(before + 1, std::chrono::seconds(30)) &&
           out_.str().find("initialized (2000): result=0") != std::string::npos;
  }

  double residentMegabytes() const { return ::residentMegabytes(service_->pid()); }

 private:
  test::TempDir root_;
  std::string ipcDir_ = (root_.path() / "ipc").string();
  test::ScopedEnv ipcEnv_{"IME_IPC_DIR", ipcDir_};
  std::ostringstream out_;
  console::HmiConsole console_{out_};
  std::unique_ptr<test::ServiceProcess> service_;
};

// Each language in turn, first time of each, then resident memory.
void BM_ResidentAfterAllFour(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    SwitchingService service;
    state.ResumeTiming();
    for (int language = 0; language < kLanguages; ++language) {
      if (!service.initialize(language)) state.SkipWithError("initialize failed");
    }
    state.PauseTiming();
    state.counters["resident_MB"] = service.residentMegabytes();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ResidentAfterAllFour)->Unit(benchmark::kMillisecond)->Iterations(3);

// initialize of language range(0) after every language was initialised once, each time coming
// from another language: the switch a user makes.
void BM_InitializeAgain(benchmark::State& state) {
  const int language = static_cast<int>(state.range(0));
  SwitchingService service;
  for (int other = 0; other < kLanguages; ++other) service.initialize(other);
  int from = 0;
  for (auto _ : state) {
    state.PauseTiming();
    from = (from + 1) % kLanguages;
    if (from == language) from = (from + 1) % kLanguages;
    if (!service.initialize(from)) state.SkipWithError("initialize failed");
    state.ResumeTiming();
    if (!service.initialize(language)) state.SkipWithError("initialize failed");
  }
  state.counters["resident_MB"] = service.residentMegabytes();
}
BENCHMARK(BM_InitializeAgain)->DenseRange(0, kLanguages - 1)->Unit(benchmark::kMillisecond);

}  // namespace
