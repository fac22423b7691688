// The service's IPC endpoint and the holder through which replies reach it.
#pragma once

#include <frame/Frame.h>

#include <atomic>
#include <vector>

// Application ids of the IPC framework.
inline constexpr unsigned short kImeAppId = 1010;  // the service itself
// The HMI: the only source handled, the only destination.
inline constexpr unsigned short kHmiAppId = 15;
inline constexpr int kHmiHeaderSize = 12;  // header before every HMI message

class IMEKIPC : public frame::Frame {
 public:
  IMEKIPC(unsigned short appId, const std::vector<frame::QueueInfo>& queues);
  void event_handler(unsigned long long src, unsigned int len, char* data) override;
  ~IMEKIPC() override;
};

// Process-wide holder of the endpoint; created on first use and never destroyed.
class Mediator {
 public:
  static Mediator* getInstance();
  // A null pointer is ignored and leaves the stored endpoint.
  void setFrame(frame::Frame* frame);
  // The endpoint, or null before start-up has stored it.
  frame::Frame* getFrame() const;
  virtual ~Mediator() = default;

 private:
  Mediator() = default;
  // Written once by start-up on the main thread, read by the receive thread when replying.
  std::atomic<frame::Frame*> frame_{nullptr};
};

// A packet from the HMI that cannot hold its header: logs one line naming the caller (`file`,
// `function`), answers the error notification 3000 and returns true, and the caller drops it.
bool hmiPacketTooShort(const char* file, const char* function, long long length);

// Hands an HMI packet of at least the header's size to the request dispatcher, after the two
// lines that name its request id and sizes.
void routeHmiPacket(const char* file, const char* function, char* data, long long length);
