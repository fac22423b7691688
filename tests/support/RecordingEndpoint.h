// A test endpoint that records every packet it receives and lets the test wait for them.
#pragma once

#include <frame/Frame.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace test {

struct ReceivedPacket {
  unsigned long long src = 0;
  std::string bytes;
};

class RecordingEndpoint : public frame::Frame {
 public:
  explicit RecordingEndpoint(unsigned short appId)
      : frame::Frame(appId, {frame::QueueInfo("test", new frame::Message)}, nullptr) {}
  ~RecordingEndpoint() override { stop(); }

  void event_handler(unsigned long long src, unsigned int len, char* data) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      packets_.push_back({src, std::string(data, len)});
    }
    arrived_.notify_all();
  }

  // Waits until at least `count` packets arrived; false on timeout.
  bool waitForPackets(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    std::unique_lock<std::mutex> lock(mutex_);
    return arrived_.wait_for(lock, timeout, [&] { return packets_.size() >= count; });
  }

  std::vector<ReceivedPacket> packets() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return packets_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<ReceivedPacket> packets_;
};

}  // namespace test
