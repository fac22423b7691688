// A request dispatcher for the host's tests: records what reaches it and can throw on request.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test {

struct DispatchedPacket {
  int32_t requestId = 0;
  int payloadLength = 0;
  std::string payload;
};

// Request ids on which the fake throws instead of recording.
inline constexpr int32_t kThrowRuntimeError = 666;
inline constexpr int32_t kThrowBadAlloc = 667;

std::vector<DispatchedPacket> dispatchedPackets();
// Waits until at least `count` packets were recorded; false after ten seconds.
bool waitForDispatched(size_t count);
// The service results the host asked the dispatcher to notify the HMI of.
std::vector<int> errorNotifications();
// Forgets the packets and the notifications.
void clearDispatchedPackets();

// An HMI packet: 8 bytes not read, the request id (little-endian), then the payload.
std::string hmiPacket(int32_t requestId, const std::string& payload = "");

}  // namespace test
