// The service's IPC endpoint and the holder through which replies reach it.
#pragma once

#include <frame/Frame.h>

#include <vector>

// Application ids of the IPC framework.
inline constexpr unsigned short kImeAppId = 1010;  // the service itself
inline constexpr unsigned short kHmiAppId = 15;    // the HMI: the only source handled, the only destination
inline constexpr int kHmiHeaderSize = 12;          // header before every HMI message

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
  frame::Frame* frame_ = nullptr;
};
