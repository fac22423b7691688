// What the dispatcher adds to every command: the table lookup, the state check, the creation
// guard, the engine lock in serialised mode and the status queue test, around a handler that does
// next to nothing (ZOM_CMD_GET_CALL_MODE writes one number). Reported in ns per call.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "engine/api/ZOMEngine.h"
#include "engine/command/CommandTable.h"
#include "support/ScriptedSession.h"
#include "support/TempDir.h"

namespace {

// An engine over the scripted session for as long as the benchmark runs.
class BenchEngine {
 public:
  explicit BenchEngine(bool serialized) : services_(&script_) {
    test::prepareEngineDataFolder(dir_.path());
    options_ = test::engineOptionsFor(dir_.path(), serialized);
    created_ = ZOMEngine_Create(options_.get()) == 0;
  }
  ~BenchEngine() { ZOMEngine_Destroy(); }
  bool created() const { return created_; }

 private:
  test::TempDir dir_;
  test::EngineScript script_;
  test::ScriptedSessionServices services_;
  test::EngineOptions options_;
  bool created_ = false;
};

void dispatch(benchmark::State& state, bool serialized) {
  BenchEngine engine(serialized);
  if (!engine.created()) {
    state.SkipWithError("the engine could not be created");
    return;
  }
  uint32_t mode = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        ZOMEngine_Call(ZOM_CMD_GET_CALL_MODE, reinterpret_cast<uintptr_t>(&mode), 0));
  }
}

void BM_DispatchPlain(benchmark::State& state) { dispatch(state, false); }
BENCHMARK(BM_DispatchPlain);

void BM_DispatchSerialized(benchmark::State& state) { dispatch(state, true); }
BENCHMARK(BM_DispatchSerialized);

// The lookup alone, over every opcode of the table in turn.
void BM_FindCommand(benchmark::State& state) {
  size_t row = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(findCommand(commandTable()[row].opcode));
    row = (row + 1) % kCommandCount;
  }
}
BENCHMARK(BM_FindCommand);

}  // namespace
