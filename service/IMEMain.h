// The steps of the service's start-up and keep-alive, which `main` runs in order.
#pragma once

#include <array>
#include <chrono>
#include <string>

class EventThread;
class IMEKIPC;
class ServiceLock;

// Mask and flags of the start-up lines and of a failed boot marker's line (which has flags 0).
inline constexpr int kImeStartupLogMask = 3584;
inline constexpr int kImeStartupLogFlags = 1792;

inline constexpr std::chrono::seconds kKeepAlivePeriod{10};
inline constexpr std::chrono::seconds kEngineLoadDelay{1};

// The start-up packet: 9000 (little-endian), eight zero bytes, "WELCOME" and a zero byte.
inline constexpr unsigned int kWelcomeId = 9000;
inline constexpr int kWelcomePacketSize = 20;
std::array<char, kWelcomePacketSize> welcomePacket();

// Whether the service may start beside what holds `lock`: false, with an error line naming the
// other service, when another process holds it. A lock that cannot be taken at all (the data
// directory is missing or read-only) is logged and does not stop the start.
bool mayStartWith(const ServiceLock& lock, const std::string& dataDir);

// Writes a boot marker into the marker file (under IME_ROOT); see placeMarkerAt.
void place_marker(const char* text);
// Writes at most the first 49 bytes of `text`, without a line end, at the start of `file`. The
// file must exist: it is neither created, truncated nor appended to. A file that cannot be
// opened is skipped silently; a failed write is logged.
void placeMarkerAt(const char* file, const char* text);

// Creates and starts the endpoint as application 1010, stores it in the Mediator and greets the
// HMI.
void setup_ipc();
void welcome_sendTo_dsi(IMEKIPC* endpoint);

// Posts one keep-alive message ("alive IME-ASIA" with its zero byte) from the service itself.
void post_alive(EventThread& eventThread);
