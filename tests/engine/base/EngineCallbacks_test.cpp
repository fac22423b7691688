/*
 * Checks the global callback slots through which the engine reports to its client. Each send or
 * notify function passes an event number, a data pointer and the registered context to the handler
 * in its slot, and returns the handler's answer. An empty slot answers 19. The handlers here
 * record what they receive in globals, which the fixture clears.
 */
#include "EngineCallbacks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineStatus.h"

namespace {

struct Call {
  int event;
  const void* data;
  void* context;
};

std::vector<Call> gCalls;
// What the recording handlers return; 1 stands for success.
int gAnswer = 1;
std::string gTextSeen;
uint32_t gCapacitySeen = 0;

int gKindSeen = 0;
const void* gDataSeen = nullptr;

int record(int event, const void* data, void* context) {
  gCalls.push_back({event, data, context});
  // The type behind the data pointer depends on the event number, so the cast is allowed only for
  // this event.
  if (event == kEngineEventData) {
    gKindSeen = static_cast<const EngineDataEvent*>(data)->kind;
    gDataSeen = static_cast<const EngineDataEvent*>(data)->data;
  }
  return gAnswer;
}

int readRequest(int event, const void* data, void* context) {
  const auto* request = static_cast<const EngineTextRequest*>(data);
  // Copies the text during the call, so the check afterwards does not need the request or its
  // buffer.
  gTextSeen = request->buffer;
  gCapacitySeen = request->capacity;
  return record(event, data, context);
}

class EngineCallbacksTest : public ::testing::Test {
 protected:
  // Slots and queue outlast a test. They are emptied on both sides, as a handler left behind could
  // be called with a context from the stack of a finished test.
  EngineCallbacksTest() { reset(); }
  ~EngineCallbacksTest() override { reset(); }
  static void reset() {
    setStatusListener(nullptr, nullptr);
    setEngineEventHandler(nullptr, nullptr);
    setDataEventHandler(nullptr, nullptr);
    setTextRequestHandler(nullptr, nullptr);
    clearStatusQueue();
    gCalls.clear();
    gAnswer = 1;
  }
};

TEST_F(EngineCallbacksTest, EmptySlotsAnswer19) {
  const int32_t value = 0;
  const EngineDataEvent event{1, nullptr};
  EXPECT_EQ(hasEngineEventHandler(), 0);
  EXPECT_EQ(sendEngineEvent(&value), 19);
  EXPECT_EQ(notifyEngineEvent(2), 19);
  EXPECT_EQ(sendDataEvent(&event), 19);
  EXPECT_EQ(requestClientText(), 19);
  EXPECT_EQ(notifyStatusReport(nullptr), 19);
}

TEST_F(EngineCallbacksTest, EachSlotPassesItsEventAndContext) {
  int context = 0;
  EXPECT_EQ(setEngineEventHandler(record, &context), 1);
  EXPECT_EQ(hasEngineEventHandler(), 1);
  EXPECT_EQ(notifyEngineEvent(3), 1);
  ASSERT_EQ(gCalls.size(), 1u);
  EXPECT_EQ(gCalls[0].event, 100);
  EXPECT_EQ(gCalls[0].context, &context);

  setTextRequestHandler(readRequest, nullptr);
  // An unusual answer shows that the handler's value is passed on unchanged.
  gAnswer = 42;
  EXPECT_EQ(requestClientText(), 42);
  EXPECT_EQ(gCalls.back().event, 500);
  EXPECT_EQ(gTextSeen, "") << "the buffer starts as an empty text";
  EXPECT_EQ(gCapacitySeen, 4096u);
}

TEST_F(EngineCallbacksTest, RefusedDataEventIsReported) {
  setDataEventHandler(record, nullptr);
  // The answers 1 and 97 leave the status queue empty, while 12 adds one record that carries the
  // answer as its status code.
  const struct {
    int answer;
    uint64_t reports;
  } cases[] = {{1, 0}, {97, 0}, {12, 1}};
  for (const auto& c : cases) {
    // Emptied for each row, so the size counts only the reports of that row.
    clearStatusQueue();
    gAnswer = c.answer;
    int payload = 0;
    EXPECT_EQ(notifyDataEvent(&payload, 1), c.answer);
    EXPECT_EQ(gKindSeen, 1);
    EXPECT_EQ(gDataSeen, &payload);
    EXPECT_EQ(gCalls.back().event, 400);
    EXPECT_EQ(statusQueueSize(), c.reports) << c.answer;
    if (c.reports != 0) {
      EngineStatusRecord report{};
      peekStatusReport(&report);
      EXPECT_EQ(report.statusCode, 12u);
      EXPECT_EQ(report.moduleId, 2100u);
      EXPECT_EQ(report.line, 123u);
    }
  }
}

}  // namespace
