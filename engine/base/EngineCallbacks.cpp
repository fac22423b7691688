/*
 * Holds the client's handlers in four independent slots and passes engine events to them. The set
 * functions fill a slot, the has functions ask whether it is filled, and the send and notify
 * functions call its handler with an event code, the data and the stored context, returning the
 * handler's own result.
 */
#include "EngineCallbacks.h"

#include <cstdlib>

#include "EngineResult.h"
#include "EngineStatus.h"

namespace {

// The line that notifyDataEvent reports a refused data event with.
constexpr uint32_t kDataEventReportLine = 123;

// One handler at a time: setting replaces the previous one, and setting null empties the slot,
// after which send returns kResultNoHandler.
struct CallbackSlot {
  EngineNotifyHandler handler = nullptr;
  void* context = nullptr;

  int set(EngineNotifyHandler newHandler, void* newContext) {
    handler = newHandler;
    context = newContext;
    return kResultSuccess;
  }
  int has() const { return handler != nullptr ? 1 : 0; }
  int send(int eventCode, const void* data) const {
    return handler != nullptr ? handler(eventCode, data, context) : kResultNoHandler;
  }
};

CallbackSlot gStatusListener;
CallbackSlot gEngineEvent;
CallbackSlot gDataEvent;
CallbackSlot gTextRequest;

}  // namespace

int setStatusListener(EngineNotifyHandler handler, void* context) {
  return gStatusListener.set(handler, context);
}
int hasStatusListener() { return gStatusListener.has(); }
int notifyStatusResult(const EngineStatusRecord* record) {
  return gStatusListener.send(kEngineEventStatusResult, record);
}
int notifyStatusReport(const EngineStatusRecord* record) {
  return gStatusListener.send(kEngineEventStatusReport, record);
}

int setEngineEventHandler(EngineNotifyHandler handler, void* context) {
  return gEngineEvent.set(handler, context);
}
int hasEngineEventHandler() { return gEngineEvent.has(); }
int sendEngineEvent(const int32_t* value) { return gEngineEvent.send(kEngineEventValue, value); }
// The handler gets the address of this parameter, which is valid only during the call.
int notifyEngineEvent(int32_t value) { return sendEngineEvent(&value); }

int setDataEventHandler(EngineNotifyHandler handler, void* context) {
  return gDataEvent.set(handler, context);
}
int hasDataEventHandler() { return gDataEvent.has(); }
int sendDataEvent(const EngineDataEvent* event) { return gDataEvent.send(kEngineEventData, event); }

// Unlike sendDataEvent, this also reports a result other than success or client acceptance. The
// event record lives on the stack, so a handler must copy what it wants to keep.
int notifyDataEvent(void* data, int32_t kind) {
  const EngineDataEvent event{kind, data};
  const int result = sendDataEvent(&event);
  if (result != kResultSuccess && result != kResultClientAccepted) {
    reportEngineStatus(result, kStatusModuleClientCallbacks, kDataEventReportLine);
  }
  return result;
}

int setTextRequestHandler(EngineNotifyHandler handler, void* context) {
  return gTextRequest.set(handler, context);
}
int hasTextRequestHandler() { return gTextRequest.has(); }
int sendTextRequest(EngineTextRequest* request) {
  return gTextRequest.send(kEngineEventTextRequest, request);
}

int requestClientText() {
  // The extra zeroed byte is not part of the capacity given to the handler, so text that fills the
  // whole capacity still ends in a NUL. The buffer is gone once this function returns.
  auto* buffer = static_cast<char*>(std::calloc(kEngineTextRequestCapacity + 1, 1));
  if (buffer == nullptr) return kResultOutOfMemory;
  EngineTextRequest request{1, kEngineTextRequestCapacity, buffer};
  const int result = sendTextRequest(&request);
  std::free(buffer);
  return result;
}
