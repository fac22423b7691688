/*
 * Drives the service's IPC endpoint in two ways: event_handler called directly with a source, a
 * length and bytes, and packets sent from a second endpoint through the framework. What the
 * handler did is read back from three places: the captured log, the packets the fake dispatcher
 * recorded and the error notifications. Those records outlive a single call, so they are emptied
 * before each test and again before each table row.
 */
#include "IMEKIPC.h"

#include <gtest/gtest.h>

#include "FakeDispatcher.h"
#include "support/LogCapture.h"
#include "support/RecordingEndpoint.h"
#include "support/TempDir.h"

namespace {

class IMEKIPCTest : public ::testing::Test {
 protected:
  void SetUp() override { test::clearDispatchedPackets(); }

  test::TempDir tmp_;
  // Declaration order matters: the path comes from tmp_, and the variable has to be set before
  // endpoint_ is constructed below. Destruction runs in reverse, so the endpoint goes before its
  // directory.
  test::ScopedEnv ipcDir_{"IME_IPC_DIR", (tmp_.path() / "ipc").string()};
  test::LogCapture log_;
  IMEKIPC endpoint_{kImeAppId, {frame::QueueInfo("IMEKIPC", new frame::Message)}};
};

struct RoutingCase {
  const char* what;
  unsigned long long src;
  std::string packet;
  std::vector<std::string> lines;
  int dispatchedPayload;  // -1: nothing dispatched
};

TEST_F(IMEKIPCTest, PacketsAreRoutedBySourceAndLength) {
  // Only source 15 with at least 12 bytes is dispatched, and the payload is what follows the
  // header: "xyz" makes 15 bytes, so 15 - 12 = 3. A bare header still counts as a request, with
  // payload 0, which is why "nothing dispatched" needs -1.
  const RoutingCase cases[] = {
      {"a request from the HMI",
       15,
       test::hmiPacket(1003, "xyz"),
       {"[IME-ASIA]event_handler (src = 15), ",
        "[IME-ASIA]ProcessMsg~~src(15) request id 1003 nDataSize(3) len(15) nHSize(12)"},
       3},
      {"a bare header",
       15,
       test::hmiPacket(1002),
       {"[IME-ASIA]event_handler (src = 15), ",
        "[IME-ASIA]ProcessMsg~~src(15) request id 1002 nDataSize(0) len(12) nHSize(12)"},
       0},
      {"another source",
       16,
       test::hmiPacket(1003, "xyz"),
       {"[IME-ASIA]event_handler (src = 16), "},
       -1},
      {"shorter than the header",
       15,
       std::string(11, '\x01'),
       {"[IME-ASIA]drop a packet of 11 bytes from src(15): shorter than the 12-byte header"},
       -1},
      {"empty",
       15,
       "",
       {"[IME-ASIA]drop a packet of 0 bytes from src(15): shorter than the 12-byte header"},
       -1},
  };
  for (const RoutingCase& c : cases) {
    log_.clear();
    test::clearDispatchedPackets();
    // The table is const and event_handler gets a writable pointer, so each row passes its own
    // copy.
    std::string packet = c.packet;
    endpoint_.event_handler(c.src, static_cast<unsigned>(packet.size()), packet.data());
    EXPECT_EQ(log_.texts(), c.lines) << c.what;
    const auto packets = test::dispatchedPackets();
    // A packet from the HMI too short to name its request is answered as an unreadable one.
    const bool tooShort = c.src == 15 && c.packet.size() < 12;
    // Two rows in succession expect exactly one -1, so notifications must not carry over from row
    // to row.
    EXPECT_EQ(test::errorNotifications(), tooShort ? std::vector<int>{-1} : std::vector<int>{})
        << c.what;
    if (c.dispatchedPayload < 0) {
      EXPECT_TRUE(packets.empty()) << c.what;
    } else {
      ASSERT_EQ(packets.size(), 1u) << c.what;
      EXPECT_EQ(packets[0].payloadLength, c.dispatchedPayload) << c.what;
    }
  }
}

TEST_F(IMEKIPCTest, NullDataLogsOneLine) {
  // A length of 20 is above the 12-byte minimum, so the null pointer alone decides the outcome.
  endpoint_.event_handler(15, 20, nullptr);
  EXPECT_EQ(log_.texts(), (std::vector<std::string>{"[IME-ASIA] str is NULL"}));
  EXPECT_TRUE(test::dispatchedPackets().empty());
}

TEST_F(IMEKIPCTest, PacketsFromTheHmiArriveThroughTheFramework) {
  ASSERT_EQ(endpoint_.run(), 0);
  test::RecordingEndpoint hmi(kHmiAppId);
  std::string packet = test::hmiPacket(1008, "payload");
  ASSERT_GT(hmi.send(kImeAppId, static_cast<unsigned>(packet.size()), packet.data()), 0);
  // Delivery happens outside this thread's control, so the record may be read only after the wait
  // succeeds.
  ASSERT_TRUE(test::waitForDispatched(1));
  EXPECT_EQ(test::dispatchedPackets()[0].payload, "payload");
}

TEST(MediatorTest, KeepsTheFirstEndpointAgainstNull) {
  Mediator* mediator = Mediator::getInstance();
  EXPECT_EQ(mediator, Mediator::getInstance());
  // Null is still visible here only if nothing in this process stored an endpoint earlier, because
  // a later null does not displace a stored one.
  mediator->setFrame(nullptr);
  EXPECT_EQ(mediator->getFrame(), nullptr);

  test::TempDir tmp;
  test::ScopedEnv ipcDir("IME_IPC_DIR", (tmp.path() / "ipc").string());
  // Static because the mediator is process-wide and still points to the endpoint after this test
  // returns.
  static IMEKIPC endpoint(kImeAppId, {frame::QueueInfo("IMEKIPC", new frame::Message)});
  mediator->setFrame(&endpoint);
  mediator->setFrame(nullptr);
  EXPECT_EQ(mediator->getFrame(), &endpoint);
}

}  // namespace
