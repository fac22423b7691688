// The service's log over a long session: 100,000 requests of typing (keys, spellings, pages,
// deletions; a refused key, a build and a clear in every tenth word) on the engine over the
// default data set,
// with the log in a file of its own as scripts/run.sh runs it. Reports what the log files hold at
// the end (log_bytes) against the cap the service keeps them within (cap_bytes), at the default
// level (info) and at debug, which writes every step and so rotates many times.
//
//   build/bench/bench/service/log_size_bench
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ConsoleDrivenService.h"
#include "LogSettings.h"

namespace {

constexpr int kRequests = 100000;
constexpr int kWordsPerBatch = 20;

// One typed word: keys, the spelling, the page of the last build and deletions, six requests; every
// tenth word also a refused key (a full stop ends the word), a build and a clear, which saves the
// engine's state. The engine's work is kept small, so that the requests, not the conversions, make
// up the run.
std::vector<std::string> word(int n) {
  std::vector<std::string> lines = {"addSymbol t",      "addSymbol h",  "getSpelling",
                                    "getCandidates 10", "removeSymbol", "removeSymbol"};
  if (n % 10 == 0) {
    lines.insert(lines.begin() + 2, {"addSymbol .", "buildCandidates"});
    lines.push_back("clear");
  }
  return lines;
}

// The log file (n = 0) or the n-th one moved aside.
std::filesystem::path numbered(const std::filesystem::path& log, int n) {
  return n == 0 ? log : std::filesystem::path(log.string() + "." + std::to_string(n));
}

struct LogFiles {
  uintmax_t bytes = 0;
  int files = 0;
  int debugLines = 0;
};

LogFiles measure(const std::filesystem::path& log) {
  LogFiles found;
  for (int n = 0; n <= kLogFilesKept + 1; ++n) {
    const std::filesystem::path file = numbered(log, n);
    if (!std::filesystem::exists(file)) continue;
    ++found.files;
    found.bytes += std::filesystem::file_size(file);
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
      if (line.find(" DEBUG L") != std::string::npos) ++found.debugLines;
    }
  }
  return found;
}

// range(0): 0 the default level, 1 debug.
void BM_LogAfter100000Requests(benchmark::State& state) {
  const bool debug = state.range(0) == 1;
  for (auto _ : state) {
    state.PauseTiming();
    const std::filesystem::path log = std::filesystem::temp_directory_path() /
                                      ("log_size_bench." + std::to_string(getpid()) + ".log");
    LogFiles found;
    int sent = 0;
    {
      bench::ConsoleDrivenService service(
          {{"IME_LOG_FILE", log.string()}, {"IME_LOG_LEVEL", debug ? "debug" : ""}});
      if (!service.initialize(3)) state.SkipWithError("initialize failed");
      ++sent;
      state.ResumeTiming();
      for (int n = 0; sent < kRequests;) {
        std::vector<std::string> batch;
        for (int w = 0; w < kWordsPerBatch; ++w) {
          for (std::string& line : word(n++)) batch.push_back(std::move(line));
        }
        sent += static_cast<int>(batch.size()) + 1;  // and the getVersionInfo that ends it
        if (!service.requests(batch)) {
          state.SkipWithError("a request was not answered");
          break;
        }
      }
      state.PauseTiming();
    }  // the service stops
    found = measure(log);
    for (int n = 0; n <= kLogFilesKept + 1; ++n) {
      std::filesystem::remove(numbered(log, n));
    }
    state.counters["requests"] = sent;
    state.counters["log_bytes"] = static_cast<double>(found.bytes);
    state.counters["log_files"] = found.files;
    state.counters["debug_lines"] = found.debugLines;
    state.counters["cap_bytes"] = static_cast<double>((kLogFilesKept + 1) * kLogFileBytes);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LogAfter100000Requests)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
