/*
 * Checks what the service does around its start: the fixed welcome packet, the text marker written
 * into an existing file, and the sending of the welcome to the HMI endpoint. Marker tests compare
 * whole file contents and the captured log, while the welcome tests differ only in whether a
 * receiving endpoint is running. Both senders report through the log, so the exact log lines are
 * part of what is pinned.
 */
#include "IMEMain.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "IMEKIPC.h"
#include "support/LogCapture.h"
#include "support/RecordingEndpoint.h"
#include "support/TempDir.h"

namespace {

constexpr char kMarkerFailLine[] = "[IME-ASIA] failed to write place_marker";

// The explicit length is needed because the bytes contain zeros, where a plain C string would end
// at once. The layout is 12 header bytes, 7 letters and a closing zero, 20 in all; the first four
// read as little-endian 0x2328, or 9000. The W can follow \x00 directly only because it is not a
// hex digit.
const std::string kWelcomeBytes("\x28\x23\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00WELCOME\x00", 20);

TEST(WelcomePacketTest, IsTheTwentyBytesTheHmiExpects) {
  const auto packet = welcomePacket();
  EXPECT_EQ(std::string(packet.data(), packet.size()), kWelcomeBytes);
}

struct MarkerCase {
  const char* what;
  std::string before;
  std::string text;
  std::string after;
};

TEST(PlaceMarkerTest, WritesAtTheStartWithoutTruncatingAndCutsAt49Bytes) {
  const std::string long60(60, 'L');
  // The two long rows pin the limit from both sides: 60 characters lose their last 11, while 49
  // pass whole. The overwrite and empty-text rows show that old bytes beyond the new text survive.
  const MarkerCase cases[] = {
      {"empty file", "", "[Startup] ime service start", "[Startup] ime service start"},
      {"overwrites in place", "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX", "abc",
       "abcXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"},
      {"cut at 49 bytes", "", long60, std::string(49, 'L')},
      {"exactly 49 bytes", "", std::string(49, 'e'), std::string(49, 'e')},
      {"empty text", "keep", "", "keep"},
  };
  test::LogCapture log;
  test::TempDir tmp;
  for (const MarkerCase& c : cases) {
    const auto file = tmp.write("kpi_values", c.before);
    placeMarkerAt(file.c_str(), c.text.c_str());
    EXPECT_EQ(test::readFile(file), c.after) << c.what;
  }
  EXPECT_TRUE(log.lines().empty());
}

TEST(PlaceMarkerTest, AMissingFileIsNeitherCreatedNorLogged) {
  test::LogCapture log;
  test::TempDir tmp;
  // The parent folders are missing as well, so neither they nor the file may appear.
  const auto file = tmp.path() / "debug/bootkpi/kpi_values";
  placeMarkerAt(file.c_str(), "[Startup] ime service start");
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(log.lines().empty());
}

TEST(PlaceMarkerTest, AFailedWriteIsLoggedAtLevel160) {
  test::LogCapture log;
  // On Linux /dev/full can be opened but each write to it fails with "no space left", which
  // reaches the write error and not the silent missing-file case.
  placeMarkerAt("/dev/full", "[Startup] ime service start");
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, kMarkerFailLine);
  EXPECT_EQ(lines[0].level, 160);
  EXPECT_EQ(lines[0].mask, 3584);
  EXPECT_EQ(lines[0].flags, 0);
}

TEST(PlaceMarkerTest, UsesTheMarkerFileUnderImeRoot) {
  test::TempDir root;
  test::ScopedEnv env("IME_ROOT", root.path().string());
  // The file has to exist beforehand, since the marker is never written to a missing one.
  const auto file = root.write("debug/bootkpi/kpi_values", "");
  place_marker("[Startup] ime service ready");
  EXPECT_EQ(test::readFile(file), "[Startup] ime service ready");
}

class WelcomeTest : public ::testing::Test {
 protected:
  test::TempDir tmp_;
  test::ScopedEnv ipcDir_{"IME_IPC_DIR", (tmp_.path() / "ipc").string()};
  test::LogCapture log_;
  IMEKIPC endpoint_{kImeAppId, {frame::QueueInfo("IMEKIPC", new frame::Message)}};
};

TEST_F(WelcomeTest, TheHmiReceivesTheStartUpPacket) {
  test::RecordingEndpoint hmi(kHmiAppId);
  // The receiver must be running before the welcome is sent; the next test leaves it out to get
  // the failure line.
  ASSERT_EQ(hmi.run(), 0);
  welcome_sendTo_dsi(&endpoint_);
  ASSERT_TRUE(hmi.waitForPackets(1));
  EXPECT_EQ(hmi.packets()[0].src, kImeAppId);
  EXPECT_EQ(hmi.packets()[0].bytes, kWelcomeBytes);
  EXPECT_EQ(log_.texts(), (std::vector<std::string>{"[IME-ASIA] send a WELCOME msg to DSI",
                                                    "[IME-ASIA]Send to DSI for WELCOME"}));
}

TEST_F(WelcomeTest, AnAbsentHmiIsLogged) {
  welcome_sendTo_dsi(&endpoint_);
  EXPECT_EQ(log_.texts(), (std::vector<std::string>{"[IME-ASIA] send a WELCOME msg to DSI",
                                                    "[IME-ASIA]Failed to send WELCOME "}));
}

}  // namespace
