// Placeholder of the request dispatcher until the HMI protocol lands: logs the request id only.
#include "FromHMI.h"

#include <cstdint>
#include <cstring>

#include "ServiceLog.h"

static constexpr char kImeLogFile[] = "FromHMI";

void DSIAsiaInputHandler(char* packet, int payloadLength) {
  if (packet == nullptr || payloadLength < 0) return;
  int32_t appId = 0;
  std::memcpy(&appId, packet + 8, sizeof appId);
  IME_LOG("[IME-ASIA]DSIAsiaInputHandler  appId %d", appId);
}
