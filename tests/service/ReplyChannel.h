// Carries the service's replies to a recording HMI endpoint over the real IPC stand-in, so that a
// test sees exactly the packets one request produced.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace test {

struct Reply {
  uint32_t id = 0;
  std::string payload;
  bool operator==(const Reply&) const = default;
};

class ReplyChannel {
 public:
  // The process-wide channel: a service endpoint (1010) stored in the Mediator and an HMI
  // endpoint (15), both in a private runtime directory.
  static ReplyChannel& instance();

  // Runs `packet` through DSIAsiaInputHandler on this thread and returns every packet it sent to
  // the HMI, in order.
  std::vector<std::string> exchange(std::string packet);
  // The same, each packet split into its reply id and payload; a packet without the reply header
  // {3001, 0, id} fails the test.
  std::vector<Reply> replies(std::string packet);

  // Every packet sent to the HMI by `send`, in order (for tests that call the senders directly).
  std::vector<std::string> collect(const std::function<void()>& send);

  ~ReplyChannel();

 private:
  ReplyChannel();
  std::vector<std::string> drain();
  struct Endpoints;
  std::unique_ptr<Endpoints> endpoints_;
  size_t consumed_ = 0;
  uint32_t markers_ = 0;
};

std::string printable(const std::vector<Reply>& replies);

}  // namespace test
