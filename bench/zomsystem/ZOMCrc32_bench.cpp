// CRC-32 speed over the binary store's 8192-byte chunks and over a whole 1 MiB payload.
#include <benchmark/benchmark.h>

#include <vector>

#include "zomcode/zomcrc32.h"

namespace {

void BM_Crc32(benchmark::State& state) {
  std::vector<uint8_t> data(static_cast<size_t>(state.range(0)));
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 131 + 7);
  for (auto _ : state) {
    benchmark::DoNotOptimize(ZOMCrc32_ComputeDefault(data.data(), data.size()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_Crc32)->Arg(8192)->Arg(1 << 20);

}  // namespace
