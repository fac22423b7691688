// The engine's client callback slots: status listener (events 200 and 300), engine event (100),
// data event (400) and text request (500). Each slot holds one handler and the context given at
// registration; sending through an empty slot yields 19.
//
// Process-wide and unguarded: used only under the engine's command lock.
#pragma once

#include <cstdint>

struct EngineStatusRecord;

using EngineNotifyHandler = int (*)(int eventCode, const void* data, void* context);

inline constexpr int kEngineEventValue = 100;
inline constexpr int kEngineEventStatusResult = 200;
inline constexpr int kEngineEventStatusReport = 300;
inline constexpr int kEngineEventData = 400;
inline constexpr int kEngineEventTextRequest = 500;

// What a data-event handler receives.
struct EngineDataEvent {
  int32_t kind;
  void* data;
};

// What a text-request handler receives: a buffer of capacity + 1 bytes holding an empty text.
struct EngineTextRequest {
  uint32_t version;  // 1
  uint32_t capacity;
  char* buffer;
};
inline constexpr uint32_t kEngineTextRequestCapacity = 4096;

// Registration stores {handler, context} (a null handler empties the slot) and returns 1; the
// test returns 1 when a handler is set, else 0; the send passes the event code, the data and the
// stored context and returns the handler's result, or 19.
int setStatusListener(EngineNotifyHandler handler, void* context);
int hasStatusListener();
int notifyStatusResult(const EngineStatusRecord* record);
int notifyStatusReport(const EngineStatusRecord* record);

int setEngineEventHandler(EngineNotifyHandler handler, void* context);
int hasEngineEventHandler();
int sendEngineEvent(const int32_t* value);
// Sends a pointer to value with event 100.
int notifyEngineEvent(int32_t value);

int setDataEventHandler(EngineNotifyHandler handler, void* context);
int hasDataEventHandler();
int sendDataEvent(const EngineDataEvent* event);
// Sends {kind, data} with event 400; a result other than 1 and 97 is reported with module 2100.
int notifyDataEvent(void* data, int32_t kind);

int setTextRequestHandler(EngineNotifyHandler handler, void* context);
int hasTextRequestHandler();
int sendTextRequest(EngineTextRequest* request);
// Builds the event-500 record around a 4097-byte buffer, sends it and releases the buffer:
// the handler's result, 16 without memory.
int requestClientText();
