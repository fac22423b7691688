// One getCandidates request answered with 60 candidates: decoding the request, dispatching it and
// encoding the reply, as the receive thread does for every page of candidates the HMI shows.
// No endpoint is registered, so the packet is framed but not sent; log lines are dropped.
#include <benchmark/benchmark.h>
#include <qo_log.h>

#include <string>
#include <vector>

#include "DSIAsiaInput.pb.h"
#include "DSIIMEService.h"
#include "FromHMI.h"
#include "HmiProtocol.h"
#include "support/FakeImeLayer.h"

namespace {

constexpr int kCandidates = 60;

void dropLine(void*, const QoLogRecord&) {}

// Three-character CJK words and a few longer phrases, as a Zhuyin conversion yields them.
std::vector<std::string> sixtyCandidates() {
  std::vector<std::string> list;
  for (int i = 0; i < kCandidates; ++i) {
    list.push_back(i % 10 == 0 ? "你好嗎今天天氣" : "你好嗎");
  }
  return list;
}

std::string getCandidatesPacket() {
  proto::getCandidates request;
  request.set_count(kCandidates);
  return hmi::requestPacket(hmi::kGetCandidates, request.SerializeAsString());
}

void quietSetUp() {
  qo_log_set_sink(dropLine, nullptr);
  fakeIme() = FakeImeLayer{};
  fakeIme().candidates = sixtyCandidates();
}

void BM_DispatchGetCandidates(benchmark::State& state) {
  quietSetUp();
  std::string packet = getCandidatesPacket();
  for (auto _ : state) {
    DSIAsiaInputHandler(packet.data(), static_cast<int>(packet.size()) - hmi::kHeaderSize);
    fakeIme().calls.clear();
  }
  qo_log_set_sink(nullptr, nullptr);
}
BENCHMARK(BM_DispatchGetCandidates);

void BM_DecodeGetCandidatesRequest(benchmark::State& state) {
  const std::string packet = getCandidatesPacket();
  for (auto _ : state) {
    proto::getCandidates request;
    request.ParseFromArray(packet.data() + hmi::kHeaderSize,
                           static_cast<int>(packet.size()) - hmi::kHeaderSize);
    benchmark::DoNotOptimize(request.count());
  }
}
BENCHMARK(BM_DecodeGetCandidatesRequest);

void BM_EncodeCandidatesReply(benchmark::State& state) {
  quietSetUp();
  const std::vector<std::string> list = sixtyCandidates();
  for (auto _ : state) send_getCandidates(list, kCandidates);
  qo_log_set_sink(nullptr, nullptr);
}
BENCHMARK(BM_EncodeCandidatesReply);

}  // namespace
