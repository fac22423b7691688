/*
 * Stands in for the real request dispatcher behind the event thread. DSIAsiaInputHandler stores
 * each packet, or throws for two special ids, and the error-status call stores its result. One
 * mutex guards both lists, because the worker writes them while the test reads copies.
 */
#include "FakeDispatcher.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>

#include "FromHMI.h"

namespace test {
namespace {

std::mutex gMutex;
std::condition_variable gRecorded;
std::vector<DispatchedPacket> gPackets;
std::vector<int> gErrorStatuses;

}  // namespace

std::vector<int> errorNotifications() {
  std::lock_guard<std::mutex> lock(gMutex);
  return gErrorStatuses;
}

std::vector<DispatchedPacket> dispatchedPackets() {
  std::lock_guard<std::mutex> lock(gMutex);
  return gPackets;
}

bool waitForDispatched(size_t count) {
  std::unique_lock<std::mutex> lock(gMutex);
  return gRecorded.wait_for(lock, std::chrono::seconds(10),
                            [&] { return gPackets.size() >= count; });
}

void clearDispatchedPackets() {
  std::lock_guard<std::mutex> lock(gMutex);
  gPackets.clear();
  gErrorStatuses.clear();
}

std::string hmiPacket(int32_t requestId, const std::string& payload) {
  std::string packet(12, '\0');
  // Writes the id at offsets 8 to 11, lowest byte first: 1001 is 0x3E9 and becomes E9 03 00 00.
  for (int i = 0; i < 4; ++i) packet[8 + i] = static_cast<char>((requestId >> (8 * i)) & 0xFF);
  return packet + payload;
}

}  // namespace test

void DSIAsiaInputHandler(char* packet, int payloadLength) {
  int32_t requestId = 0;
  std::memcpy(&requestId, packet + 8, sizeof requestId);
  // Throws before anything is stored, so a failed request never shows up among the recorded
  // packets.
  if (requestId == test::kThrowRuntimeError) throw std::runtime_error("boom");
  if (requestId == test::kThrowBadAlloc) throw std::bad_alloc();
  {
    std::lock_guard<std::mutex> lock(test::gMutex);
    test::gPackets.push_back({requestId, payloadLength, std::string(packet + 12, payloadLength)});
  }
  test::gRecorded.notify_all();
}

void DSIAsiaInputIndicateErrorStatus(int result) {
  std::lock_guard<std::mutex> lock(test::gMutex);
  test::gErrorStatuses.push_back(result);
}
