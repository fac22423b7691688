// The start-up steps of IMEMain; they log under its name.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "EventThread.h"
#include "IMEKIPC.h"
#include "IMEMain.h"
#include "ServiceLock.h"
#include "ServiceLog.h"
#include "ime_common/ImePaths.h"

static constexpr char kImeLogFile[] = "IMEMain";

namespace {

constexpr size_t kMarkerBufferSize = 50;  // 49 bytes of text and the zero byte
constexpr char kAliveText[] = "alive IME-ASIA";
constexpr char kWelcomeText[] = "WELCOME";
constexpr int kWelcomeTextOffset = 12;

}  // namespace

std::array<char, kWelcomePacketSize> welcomePacket() {
  // The braces zero the whole packet, so bytes 4 to 11, which nothing below writes, go out as
  // zeros.
  std::array<char, kWelcomePacketSize> packet{};
  // Shifting the id puts its lowest byte first whatever the byte order of the machine: 0x01020304
  // would be stored as 04 03 02 01.
  for (int i = 0; i < 4; ++i) packet[i] = static_cast<char>((kWelcomeId >> (8 * i)) & 0xFF);
  // The text takes 8 bytes with its zero byte, so it fills bytes 12 to 19 and must end exactly at
  // the packet's end; a longer text or another offset stops the build.
  static_assert(kWelcomeTextOffset + sizeof kWelcomeText == kWelcomePacketSize);
  std::memcpy(packet.data() + kWelcomeTextOffset, kWelcomeText, sizeof kWelcomeText);
  return packet;
}

bool mayStartWith(const ServiceLock& lock, const std::string& dataDir) {
  // Only a lock held by another service refuses the start. A lock that cannot be taken at all is
  // logged and the service still runs.
  switch (lock.state()) {
    case ServiceLock::State::kHeld:
      if (lock.folderOnly()) {
        IME_LOG_WARNING(
            "[IME-ASIA] the data directory cannot be written (%s); it is locked without a lock "
            "file",
            lock.error().c_str());
      }
      return true;
    case ServiceLock::State::kInUse:
      IME_LOG_ERROR(
          "[IME-ASIA] IME - not started: another service (pid %ld) runs on the data directory %s",
          static_cast<long>(lock.holder()), dataDir.c_str());
      return false;
    case ServiceLock::State::kUnavailable:
      IME_LOG_WARNING(
          "[IME-ASIA] cannot lock the data directory (%s); a second service would not "
          "be refused",
          lock.error().c_str());
      return true;
  }
  return true;
}

void placeMarkerAt(const char* file, const char* text) {
  char marker[kMarkerBufferSize] = {};
  // Longer text is cut, not refused: 60 characters become 49. The length leaves out the zero byte,
  // so that byte never reaches the file.
  const size_t length = strnlen(text, kMarkerBufferSize - 1);
  std::memcpy(marker, text, length);

  // Without O_CREAT a missing file stays missing and the marker is silently skipped. Without
  // O_TRUNC or O_APPEND the text overwrites the start of the file and leaves any longer content
  // after it.
  const int fd = open(file, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return;
  ssize_t written;
  // Repeats only when a signal interrupted the call before anything was written. A partial write
  // ends the loop and is reported below as a failure.
  do {
    written = write(fd, marker, length);
  } while (written < 0 && errno == EINTR);
  if (written != static_cast<ssize_t>(length)) {
    qo_log_print(kImeLogFile, __func__, __LINE__, kImeLogError, kImeStartupLogMask, 0,
                 "[IME-ASIA] failed to write place_marker");
  }
  close(fd);
}

void place_marker(const char* text) {
  placeMarkerAt(ime::rootedPath(ime::kBootMarkerFile).c_str(), text);
}

void welcome_sendTo_dsi(IMEKIPC* endpoint) {
  IME_LOG_INFO("[IME-ASIA] send a WELCOME msg to DSI");
  std::array<char, kWelcomePacketSize> packet = welcomePacket();
  // The null test comes first, so a missing endpoint is logged like a failed send and is never
  // dereferenced.
  if (endpoint == nullptr || endpoint->send(kHmiAppId, packet.size(), packet.data()) < 0) {
    IME_LOG_ERROR("[IME-ASIA]Failed to send WELCOME ");
  } else {
    IME_LOG_INFO("[IME-ASIA]Send to DSI for WELCOME");
  }
}

void setup_ipc() {
  // The framework keeps the message; the vector only describes the queue during construction.
  std::vector<frame::QueueInfo> queues;
  queues.emplace_back("IMEKIPC", new frame::Message);
  auto* endpoint = new IMEKIPC(kImeAppId, queues);
  // A failure here is only logged: the endpoint is still given to the Mediator and the WELCOME is
  // still tried.
  if (endpoint->run() < 0) {
    IME_LOG_ERROR("[IME-ASIA]IMEKIPC cannot receive as application %d", kImeAppId);
  }
  Mediator::getInstance()->setFrame(endpoint);
  welcome_sendTo_dsi(endpoint);
}

void post_alive(EventThread& eventThread) {
  // The size counts the zero byte, 15 bytes for the 14 characters, so the receiver gets a
  // terminated string.
  eventThread.WakeUpProcess(kAliveSource, sizeof kAliveText, kAliveText);
}
