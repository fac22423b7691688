// The real service binary, started the way systemd starts it, with this test as the HMI.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>

#include "ServiceProcess.h"
#include "support/RecordingEndpoint.h"
#include "support/TempDir.h"

namespace {

constexpr unsigned short kServiceId = 1010;
constexpr unsigned short kHmiId = 15;
const std::string kWelcomeBytes("\x28\x23\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00WELCOME\x00", 20);

std::string hmiHeader(int requestId) {
  std::string packet(12, '\0');
  for (int i = 0; i < 4; ++i) packet[8 + i] = static_cast<char>((requestId >> (8 * i)) & 0xFF);
  return packet;
}

class ServiceStartupTest : public ::testing::Test {
 protected:
  // The HMI endpoint listens before the service starts, as on the head unit.
  std::unique_ptr<test::ServiceProcess> startService(std::map<std::string, std::string> env = {}) {
    env.merge(std::map<std::string, std::string>{
        {"IME_ROOT", root_.path().string()},
        {"IME_IPC_DIR", ipcDir_},
        {"NOTIFY_SOCKET", notifyPath_.string()},
    });
    return std::make_unique<test::ServiceProcess>(IME_SERVICE_BINARY, env);
  }

  void send(const std::string& packet) {
    ASSERT_GT(hmi_.send(kServiceId, packet.size(), const_cast<char*>(packet.data())), 0);
  }

  std::filesystem::path markerFile() const { return root_.path() / "debug/bootkpi/kpi_values"; }

  test::TempDir root_;
  std::string ipcDir_ = (root_.path() / "ipc").string();
  test::ScopedEnv ipcEnv_{"IME_IPC_DIR", ipcDir_};
  std::filesystem::path notifyPath_ = root_.path() / "notify.sock";
  test::NotifySocket notify_{notifyPath_};
  test::RecordingEndpoint hmi_{kHmiId};
};

TEST_F(ServiceStartupTest, GreetsReportsReadyAndDropsWhatIsNotForIt) {
  root_.write("debug/bootkpi/kpi_values", "");
  ASSERT_EQ(hmi_.run(), 0);
  auto service = startService();

  const auto ready = notify_.receive();
  ASSERT_TRUE(ready.has_value());
  EXPECT_NE(ready->find("READY=1"), std::string::npos) << *ready;
  ASSERT_TRUE(hmi_.waitForPackets(1));
  EXPECT_EQ(hmi_.packets()[0].src, kServiceId);
  EXPECT_EQ(hmi_.packets()[0].bytes, kWelcomeBytes);
  EXPECT_EQ(test::readFile(markerFile()), "[Startup] ime service ready");

  test::RecordingEndpoint other(16);
  ASSERT_EQ(other.run(), 0);
  std::string fromOther = hmiHeader(1000) + "\x08\x01";
  ASSERT_GT(other.send(kServiceId, fromOther.size(), fromOther.data()), 0);
  ASSERT_TRUE(service->waitForLine("[IME-ASIA]event_handler (src = 16), "));
  std::string tooShort("\x01\x02\x03\x04\x05", 5);
  ASSERT_GT(hmi_.send(kServiceId, tooShort.size(), tooShort.data()), 0);
  // Request 1002 has neither handler nor reply: it marks the end of what came before.
  std::string marker = hmiHeader(1002);
  ASSERT_GT(hmi_.send(kServiceId, marker.size(), marker.data()), 0);
  ASSERT_TRUE(service->waitForLine(
      "[IME-ASIA]DSIAsiaInputHandler  request id 1002 has no handler: dropped"));

  std::vector<std::string> receiveThreadLines;
  for (const auto& line : service->lines()) {
    if (line.where.rfind("IMEKIPC:", 0) == 0 || line.where.rfind("FromHMI:", 0) == 0) {
      receiveThreadLines.push_back(line.text);
    }
  }
  EXPECT_EQ(receiveThreadLines,
            (std::vector<std::string>{
                "[IME-ASIA]event_handler (src = 16), ",
                "[IME-ASIA]drop a packet of 5 bytes from src(15): shorter than the 12-byte header",
                "[IME-ASIA]DSIAsiaInputIndicateErrorStatus errStatus -1",
                "[IME-ASIA]event_handler (src = 15), ",
                "[IME-ASIA]ProcessMsg~~src(15) request id 1002 nDataSize(0) len(12) nHSize(12)",
                "[IME-ASIA]DSIAsiaInputHandler  request id 1002 has no handler: dropped",
            }));
  // The greeting, and the error notification for the packet too short to be read.
  ASSERT_TRUE(hmi_.waitForPackets(2));
  ASSERT_EQ(hmi_.packets().size(), 2u);
  EXPECT_EQ(hmi_.packets()[1].bytes, std::string("\xb9\x0b\0\0\0\0\0\0\xb8\x0b\0\0", 12));
  EXPECT_TRUE(other.packets().empty());

  // The engine cannot be created yet; the service says so and keeps serving.
  ASSERT_TRUE(service->waitForLine("[IME-ASIA][IME-CALL] IMELib_CreateFramework"));
  EXPECT_TRUE(service->running());
}

TEST_F(ServiceStartupTest, StartsWithoutABootMarkerFile) {
  ASSERT_EQ(hmi_.run(), 0);
  auto service = startService();
  const auto ready = notify_.receive();
  ASSERT_TRUE(ready.has_value());
  EXPECT_NE(ready->find("READY=1"), std::string::npos);
  ASSERT_TRUE(hmi_.waitForPackets(1));
  EXPECT_EQ(hmi_.packets()[0].bytes, kWelcomeBytes);
  EXPECT_FALSE(std::filesystem::exists(markerFile()));
  EXPECT_TRUE(service->running());
}

// A second start on the data directory of a running service stops at once and says why; the
// running one keeps its endpoint and serves on.
TEST_F(ServiceStartupTest, ASecondServiceOnTheSameDataDirectoryRefusesToStart) {
  root_.write("data/hux/ime_rw/ime_base/placeholder", "");
  const std::filesystem::path log = root_.path() / "service.log";
  const std::map<std::string, std::string> env{{"IME_LOG_FILE", log.string()}};
  ASSERT_EQ(hmi_.run(), 0);
  auto first = startService(env);
  ASSERT_TRUE(hmi_.waitForPackets(1));
  struct stat logBefore {};
  ASSERT_EQ(stat(log.c_str(), &logBefore), 0);
  const std::filesystem::path socket = std::filesystem::path(ipcDir_) / "app-1010.sock";
  struct stat before {};
  ASSERT_EQ(stat(socket.c_str(), &before), 0);

  auto second = startService(env);
  EXPECT_EQ(second->waitForExit(), 1);
  ASSERT_EQ(second->lines().size(), 1u);
  EXPECT_EQ(second->lines()[0].text, "[IME-ASIA] IME - not started: another service (pid " +
                                         std::to_string(first->pid()) +
                                         ") runs on the data directory " +
                                         (root_.path() / "data/hux/ime_rw/ime_base").string());

  struct stat after {};
  ASSERT_EQ(stat(socket.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the running service's endpoint was replaced";
  struct stat logAfter {};
  ASSERT_EQ(stat(log.c_str(), &logAfter), 0);
  EXPECT_EQ(logAfter.st_ino, logBefore.st_ino) << "the running service's log was moved";
  EXPECT_FALSE(std::filesystem::exists(root_.path() / "service.log.1"));
  EXPECT_EQ(test::readFile(log).find("not started"), std::string::npos);
  std::string request = hmiHeader(1019);
  ASSERT_GT(hmi_.send(kServiceId, request.size(), request.data()), 0);
  ASSERT_TRUE(hmi_.waitForPackets(2));
  const auto packets = hmi_.packets();
  EXPECT_EQ(packets[1].src, kServiceId);
  EXPECT_EQ(packets[1].bytes.substr(8, 4), std::string("\xd1\x07\x00\x00", 4)) << "getVersionInfo";
  EXPECT_TRUE(first->running());
}

// At the default level a request writes its outcome only when it went wrong, one warning; the
// steps, the replies and the keep-alive stay out of the log.
TEST_F(ServiceStartupTest, TheDefaultLevelWritesNoDebugLine) {
  root_.write("data/hux/ime_rw/ime_base/placeholder", "");
  ASSERT_EQ(hmi_.run(), 0);
  auto service = startService({{"IME_LOG_LEVEL", ""}});
  ASSERT_TRUE(hmi_.waitForPackets(1));
  send(hmiHeader(1019));               // getVersionInfo: answered
  send(hmiHeader(1001) + "\x08\x61");  // addSymbol without an engine: refused
  send(hmiHeader(1029));               // no such request
  send(hmiHeader(1019));
  ASSERT_TRUE(hmi_.waitForPackets(4));
  ASSERT_EQ(service->stop(SIGTERM, "IME - Stopped"), 0);

  std::vector<std::string> warnings;
  for (const test::ServiceLogLine& line : service->lines()) {
    EXPECT_NE(line.level, "DEBUG") << line.text;
    if (line.level == "WARNING") warnings.push_back(line.text);
  }
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "[IME-ASIA]DSIAsiaInputAddSymbol symbol ret -14 unicode:<len 1>",
                          "[IME-ASIA]DSIAsiaInputHandler  request id 1029 has no handler: dropped",
                      }));
}

}  // namespace

namespace {

// systemd's stop and Ctrl-C end the service in order: the engine is saved and destroyed first,
// and the service's socket leaves the IPC directory with it.
TEST_F(ServiceStartupTest, AStopSignalSavesTheEngineAndEndsTheServiceCleanly) {
  const std::filesystem::path socket = std::filesystem::path(ipcDir_) / "app-1010.sock";
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    auto service = startService();
    ASSERT_TRUE(notify_.receive().has_value());
    ASSERT_TRUE(service->waitForLine("IMELib_CreateFramework"));
    EXPECT_TRUE(std::filesystem::exists(socket));
    EXPECT_EQ(service->stop(signal, "IME - Stopped"), 0);
    EXPECT_FALSE(std::filesystem::exists(socket));
    bool saved = false;
    bool destroyed = false;
    for (const test::ServiceLogLine& line : service->lines()) {
      saved = saved || line.text.find("IME_Shutdown IMELib_SaveState") != std::string::npos;
      destroyed =
          destroyed || line.text.find("IME_Shutdown IMELib_DestroyFramework") != std::string::npos;
    }
    EXPECT_TRUE(saved);
    EXPECT_TRUE(destroyed);
  }
}

}  // namespace
