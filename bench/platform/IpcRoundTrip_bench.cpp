// Round trip of one packet through the IPC stand-in: the client sends, the echo endpoint sends
// the same bytes back, the client wakes on their arrival. Sizes: a small request (1 KiB) and the
// largest reply the service sends (26 KiB).
#include <benchmark/benchmark.h>
#include <frame/Frame.h>
#include <stdlib.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>

namespace {

constexpr unsigned short kClientId = 15;
constexpr unsigned short kEchoId = 1010;

class EchoEndpoint : public frame::Frame {
 public:
  EchoEndpoint() : frame::Frame(kEchoId, {frame::QueueInfo("echo", new frame::Message)}, nullptr) {}
  ~EchoEndpoint() override { stop(); }
  void event_handler(unsigned long long src, unsigned int len, char* data) override {
    send(static_cast<unsigned short>(src), len, data);
  }
};

class ClientEndpoint : public frame::Frame {
 public:
  ClientEndpoint()
      : frame::Frame(kClientId, {frame::QueueInfo("client", new frame::Message)}, nullptr) {}
  ~ClientEndpoint() override { stop(); }

  void event_handler(unsigned long long, unsigned int, char*) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++arrived_;
    }
    condition_.notify_one();
  }

  // Sends `packet` and waits for its echo; false when it does not come back.
  bool roundTrip(std::string& packet) {
    std::unique_lock<std::mutex> lock(mutex_);
    const size_t expected = arrived_ + 1;
    lock.unlock();
    if (send(kEchoId, static_cast<unsigned int>(packet.size()), packet.data()) < 0) return false;
    lock.lock();
    return condition_.wait_for(lock, std::chrono::seconds(5), [&] { return arrived_ >= expected; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable condition_;
  size_t arrived_ = 0;
};

// A private runtime directory for the benchmark's endpoints, removed afterwards.
class BenchRuntimeDir {
 public:
  BenchRuntimeDir() {
    char pattern[] = "/tmp/ime-ipc-bench-XXXXXX";
    if (mkdtemp(pattern) != nullptr) path_ = pattern;
    setenv("IME_IPC_DIR", (path_ + "/ipc").c_str(), 1);
  }
  ~BenchRuntimeDir() {
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
  }

 private:
  std::string path_;
};

void BM_IpcRoundTrip(benchmark::State& state) {
  BenchRuntimeDir dir;
  EchoEndpoint echo;
  ClientEndpoint client;
  if (echo.run() < 0 || client.run() < 0) {
    state.SkipWithError("cannot open the endpoints");
    return;
  }
  std::string packet(static_cast<size_t>(state.range(0)), 'x');
  for (auto _ : state) {
    if (!client.roundTrip(packet)) {
      state.SkipWithError("the echo did not come back");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0) * 2);
}
BENCHMARK(BM_IpcRoundTrip)->Arg(1024)->Arg(26 * 1024)->UseRealTime();

}  // namespace
