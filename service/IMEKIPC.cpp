#include "IMEKIPC.h"

#include <climits>
#include <cstdint>

#include "FromHMI.h"
#include "ServiceLog.h"
#include "ime_kj/ImeConstants.h"

static constexpr char kImeLogFile[] = "IMEKIPC";

namespace {

constexpr int kRequestIdOffset = 8;

// Log lines on behalf of another function, so that the caller is named as the source.
#define IME_LOG_AS(file, function, level, format, ...)                     \
  qo_log_print(file, function, __LINE__, level, kImeLogMask, kImeLogFlags, \
               format __VA_OPT__(, ) __VA_ARGS__)

int32_t readLittleEndian32(const char* bytes) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
  return static_cast<int32_t>(value);
}

}  // namespace

bool hmiPacketTooShort(const char* file, const char* function, long long length) {
  if (length >= kHmiHeaderSize) return false;
  IME_LOG_AS(file, function, kImeLogWarning,
             "[IME-ASIA]drop a packet of %lld bytes from src(%d): shorter than the %d-byte header",
             length, kHmiAppId, kHmiHeaderSize);
  // The HMI is told, as for any request it sent that cannot be read.
  DSIAsiaInputIndicateErrorStatus(ime::kFailed);
  return true;
}

void routeHmiPacket(const char* file, const char* function, char* data, long long length) {
  if (length < kHmiHeaderSize || length - kHmiHeaderSize > INT_MAX) return;
  const int payloadLength = static_cast<int>(length - kHmiHeaderSize);
  IME_LOG_AS(file, function, kImeLogDebug,
             "[IME-ASIA]ProcessMsg~~src(%d) request id %d nDataSize(%d) len(%lld) nHSize(%d)",
             kHmiAppId, readLittleEndian32(data + kRequestIdOffset), payloadLength, length,
             kHmiHeaderSize);
  DSIAsiaInputHandler(data, payloadLength);
}

IMEKIPC::IMEKIPC(unsigned short appId, const std::vector<frame::QueueInfo>& queues)
    : frame::Frame(appId, queues, nullptr) {}

IMEKIPC::~IMEKIPC() { stop(); }

void IMEKIPC::event_handler(unsigned long long src, unsigned int len, char* data) {
  if (data == nullptr) {
    IME_LOG_WARNING("[IME-ASIA] str is NULL");
    return;
  }
  // A short HMI packet gets its one line here instead of the usual source line.
  if (src == kHmiAppId && hmiPacketTooShort(kImeLogFile, __func__, len)) return;
  IME_LOG_DEBUG("[IME-ASIA]event_handler (src = %llu), ", src);
  if (src == kHmiAppId) routeHmiPacket(kImeLogFile, __func__, data, len);
}

Mediator* Mediator::getInstance() {
  static Mediator* const instance = new Mediator;  // never destroyed: replies may come until exit
  return instance;
}

void Mediator::setFrame(frame::Frame* frame) {
  if (frame != nullptr) frame_.store(frame);
}

frame::Frame* Mediator::getFrame() const { return frame_.load(); }
