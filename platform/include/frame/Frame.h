// Stand-in for the head unit's IPC framework: an endpoint per application id that receives
// packets on a thread of its own and sends packets to other application ids.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace frame {

class ProcessMgr;

// An opaque buffer for one receive queue. The service creates it on the heap and hands it over
// with the queue description; the endpoint keeps it and deletes it when it is destroyed.
class Message {
 public:
  Message();
  ~Message();
  Message(const Message&) = delete;
  Message& operator=(const Message&) = delete;
};

// Describes one receive queue of an endpoint.
class QueueInfo {
 public:
  QueueInfo(const char* name, Message* message);
  const std::string& name() const { return name_; }
  Message* message() const { return message_; }

 private:
  std::string name_;
  Message* message_;
};

// The largest packet one send carries; a longer one is refused.
inline constexpr unsigned int kMaxPacket = 128 * 1024;

// One endpoint. Virtual slots in order: the event handler, the destructor.
class Frame {
 public:
  Frame(unsigned short appId, const std::vector<QueueInfo>& queues, ProcessMgr* manager);

  // Called once per received packet on the receive thread; `data` may be null and is valid only
  // during the call.
  virtual void event_handler(unsigned long long src, unsigned int len, char* data) = 0;
  virtual ~Frame();

  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  // Starts delivering incoming packets on the receive thread and returns.
  // Returns 0, or a negative value when the endpoint could not be opened.
  int run();

  // Stops delivery and waits for the receive thread to end; does nothing when it is not running.
  // A derived endpoint calls it first in its destructor, so that no packet reaches a
  // half-destroyed object. Must not be called from the event handler.
  void stop();

  // Sends `length` bytes to `destination`; the bytes are taken before the call returns.
  // Returns the byte count, or a negative value when the packet is longer than kMaxPacket, the
  // destination is not listening or the packet could not be sent.
  int send(unsigned short destination, unsigned int length, char* data);

  // Removes the endpoint's name from the runtime directory while it is still this endpoint's,
  // so that no sender finds it any more; the socket itself stays open for the threads that still
  // use it. For a process that ends without destroying its endpoint.
  void withdraw();

  unsigned short appId() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace frame
