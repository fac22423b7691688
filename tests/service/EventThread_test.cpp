/*
 * Drives the event thread both with its worker running and by calling ProcessMsg directly on the
 * test's own thread. Messages enter through WakeUpProcess and wait in a queue; ProcessMsg drains
 * it and acts by source number, passing HMI packets to the fake dispatcher, which records them or
 * throws. Tests that use the worker wait for a log line or a recorded packet before they check
 * results, since the work happens on another thread.
 */
#include "EventThread.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

#include "FakeDispatcher.h"
#include "IMEMain.h"
#include "support/LogCapture.h"

namespace {

constexpr char kAliveLine[] = "[IME-ASIA]IME-ASIA ALIVE !!!";

// Passes the size explicitly, so packets with zero bytes inside arrive whole.
void post(EventThread& events, unsigned long long src, const std::string& bytes) {
  events.WakeUpProcess(src, static_cast<int>(bytes.size()), bytes.data());
}

class EventThreadTest : public ::testing::Test {
 protected:
  // The fake dispatcher's records are global and would otherwise carry over from the test before.
  void SetUp() override { test::clearDispatchedPackets(); }
  test::LogCapture log_;
};

TEST_F(EventThreadTest, TheKeepAliveLogsExactlyOneAliveLine) {
  EventThread events;
  events.start();
  post_alive(events);
  // The line is written by the worker, so the test waits for it; stopping at once could end the
  // worker before it gets to the message.
  ASSERT_TRUE(log_.waitForText(kAliveLine));
  events.stop();
  // After the join no worker is left to log, so the count below is final.
  events.join();

  EXPECT_EQ(log_.count(kAliveLine), 1u);
  for (const auto& line : log_.lines()) {
    if (line.text != kAliveLine) continue;
    EXPECT_EQ(line.file, "EventThread");
    EXPECT_EQ(line.function, "ProcessMsg");
    EXPECT_EQ(line.level, QO_LOG_DEBUG) << "routine, not worth a reader's attention";
    EXPECT_EQ(line.mask, 1536);
    EXPECT_EQ(line.flags, 0);
  }
}

TEST_F(EventThreadTest, ASecondStartChangesNothing) {
  EventThread events;
  EXPECT_FALSE(events.isRunning());
  events.start();
  events.start();
  EXPECT_TRUE(events.isRunning());
  // Waits until the worker has really begun, so that its start line is there to be counted.
  ASSERT_TRUE(log_.waitForText("[IME-ASIA]excute"));
  events.stop();
  events.join();
  EXPECT_FALSE(events.isRunning());
  // A second worker would have logged this line again.
  EXPECT_EQ(log_.count("[IME-ASIA]excute"), 1u);
  EXPECT_EQ(log_.count("[IME-ASIA]stop"), 1u);
  EXPECT_EQ(log_.count("[IME-ASIA]join"), 1u);
}

TEST_F(EventThreadTest, ARestartAfterStopRunsANewWorker) {
  EventThread events;
  events.start();
  events.stop();
  // Starts again without a join in between, so start has to cope with a worker that was only told
  // to stop.
  events.start();
  post_alive(events);
  EXPECT_TRUE(log_.waitForText(kAliveLine));
}

TEST_F(EventThreadTest, DestroyingARunningThreadStopsAndJoinsIt) {
  {
    EventThread events;
    events.start();
    post_alive(events);
  }
  // Checked outside the block because the join is logged by the destructor; the test itself never
  // calls stop or join.
  EXPECT_EQ(log_.count("[IME-ASIA]join"), 1u);
}

TEST_F(EventThreadTest, EachSourceIsHandledByItsOwnRule) {
  EventThread events;  // not started: the test drains on its own thread
  post(events, 1010, "alive IME-ASIA");
  post(events, 15, test::hmiPacket(1001, "ab"));
  post(events, 99, "ignored");
  post(events, 15, std::string(11, '\0'));
  // The alive text gives its line, the 14-byte packet is split into 12 header and 2 payload bytes,
  // source 99 leaves no trace, and the 11-byte packet is dropped and answered with error status
  // -1.
  events.ProcessMsg();

  EXPECT_EQ(log_.texts(),
            (std::vector<std::string>{
                kAliveLine,
                "[IME-ASIA]ProcessMsg~~src(15) request id 1001 nDataSize(2) len(14) nHSize(12)",
                "[IME-ASIA]drop a packet of 11 bytes from src(15): shorter than "
                "the 12-byte header",
            }));
  const auto packets = test::dispatchedPackets();
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].requestId, 1001);
  EXPECT_EQ(packets[0].payloadLength, 2);
  EXPECT_EQ(packets[0].payload, "ab");
  EXPECT_EQ(test::errorNotifications(), std::vector<int>{-1}) << "the short one is answered";
}

TEST_F(EventThreadTest, AMessageWithoutDataIsNeverDispatched) {
  EventThread events;
  const std::string packet = test::hmiPacket(1001);
  events.WakeUpProcess(15, -1, packet.data());
  events.WakeUpProcess(15, 12, nullptr);
  // Both messages were given up with an "Alloc fail" line, so this drain finds nothing to dispatch
  // and logs nothing more.
  events.ProcessMsg();
  EXPECT_EQ(log_.texts(), (std::vector<std::string>{"[IME-ASIA]Alloc fail: negative length",
                                                    "[IME-ASIA]Alloc fail: no data"}));
  EXPECT_TRUE(test::dispatchedPackets().empty());
}

TEST_F(EventThreadTest, EventMsgOwnsAZeroTerminatedCopy) {
  char bytes[] = {'a', 'b', 'c'};
  EventMsg message(15, bytes, 3);
  // Changes the caller's buffer after construction; the message must still read "abc".
  bytes[0] = 'x';
  ASSERT_NE(message.data(), nullptr);
  EXPECT_STREQ(message.data(), "abc");
  EXPECT_EQ(message.length(), 3);
  EXPECT_EQ(message.src(), 15u);

  // No data with length 0 is a valid empty message: data() then points to a terminator and is not
  // null.
  EventMsg empty(1010, nullptr, 0);
  ASSERT_NE(empty.data(), nullptr);
  EXPECT_EQ(empty.data()[0], '\0');
}

TEST_F(EventThreadTest, AFailingDispatchEndsTheDrainAndTheRestWaitsForTheNextPass) {
  EventThread events;
  post(events, 15, test::hmiPacket(test::kThrowRuntimeError));
  post(events, 15, test::hmiPacket(7));
  // The exception from the first packet is caught and logged inside ProcessMsg, which then returns
  // with the second packet still queued.
  events.ProcessMsg();
  EXPECT_EQ(log_.texts(),
            (std::vector<std::string>{
                "[IME-ASIA]ProcessMsg~~src(15) request id 666 nDataSize(0) len(12) nHSize(12)",
                "[IME-ASIA]std::exception: boom",
                "[IME-ASIA]str0[0] str1[0] str2[0] str3[0] str4[0] str5[0]",
                "[IME-ASIA]str6[0] str7[0] str8[154] str9[2] str10[0]",
            }));
  EXPECT_TRUE(test::dispatchedPackets().empty());

  events.ProcessMsg();
  // Only id 7 arrives: the packet that threw was already taken off the queue and is not tried
  // again.
  ASSERT_EQ(test::dispatchedPackets().size(), 1u);
  EXPECT_EQ(test::dispatchedPackets()[0].requestId, 7);
}

TEST_F(EventThreadTest, AnAllocationFailureInDispatchIsLoggedAsSuch) {
  EventThread events;
  post(events, 15, test::hmiPacket(test::kThrowBadAlloc));
  events.ProcessMsg();
  EXPECT_EQ(log_.count("[IME-ASIA]Alloc fail: std::bad_alloc"), 1u);
}

// A log sink that holds the worker inside its first dispatch until the test lets it go.
class GateSink {
 public:
  GateSink() { qo_log_set_sink(&GateSink::sink, this); }
  ~GateSink() { qo_log_set_sink(nullptr, nullptr); }

  bool waitUntilHeld() {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return held_; });
  }
  void open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  static void sink(void* context, const QoLogRecord& record) {
    auto* self = static_cast<GateSink*>(context);
    // rfind from position 0 is a prefix test. The blank after the 1 belongs to it, so that an id
    // such as 10 would not match.
    if (std::string(record.text).rfind("[IME-ASIA]ProcessMsg~~src(15) request id 1 ", 0) != 0)
      return;
    std::unique_lock<std::mutex> lock(self->mutex_);
    self->held_ = true;
    self->changed_.notify_all();
    // Waiting releases the mutex, which lets open() take it and set open_; the logging thread
    // stays blocked here until then.
    self->changed_.wait(lock, [self] { return self->open_; });
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  bool open_ = false;
};

TEST(EventThreadDrainTest, PostsMadeDuringADrainAreHandledInPostingOrder) {
  test::clearDispatchedPackets();
  EventThread events;
  {
    GateSink gate;
    events.start();
    post(events, 15, test::hmiPacket(1));
    ASSERT_TRUE(gate.waitUntilHeld());
    // The worker holds the queue while it drains, so these posts wait for the drain to end.
    std::thread poster([&] {
      // Posts from a thread of its own: these calls can block while the worker holds the queue,
      // and on the test's thread that would keep gate.open() from ever being reached.
      for (int id = 2; id <= 5; ++id) post(events, 15, test::hmiPacket(id));
    });
    gate.open();
    poster.join();
    ASSERT_TRUE(test::waitForDispatched(5));
    events.stop();
    // The worker has to be finished before the block ends, since the sink uses `gate`.
    events.join();
  }
  std::vector<int32_t> order;
  for (const auto& packet : test::dispatchedPackets()) order.push_back(packet.requestId);
  EXPECT_EQ(order, (std::vector<int32_t>{1, 2, 3, 4, 5}));
}

}  // namespace
