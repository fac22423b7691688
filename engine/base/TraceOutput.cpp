/*
 * Wraps plain, formatted or UTF-16 text in a TraceRecord and passes it to the handler held in
 * gPrinter. Formatted and converted texts are first built in a temporary buffer, and the sending
 * calls all end in sendTraceRecord, which runs the handler before it returns. The debug prints
 * skip that slot and write to the system output stream, or to a short-lived console stream from
 * writeToConsole. The two paths meet in the built-in printers, which pass a record's text on to
 * debugPrint or printTextToConsole.
 */
#include "TraceOutput.h"

#include <cstdlib>

#include "EngineResult.h"
#include "EngineUtilities.h"
#include "zomsysmem/zomout.h"
#include "zomsysmem/zomsystemcontext.h"

namespace {

constexpr size_t kTraceFormatBufferSize = 256;
constexpr uint64_t kConsoleBufferLength = 1024;
constexpr uint64_t kConsoleFormatBufferLength = 256;
// A UTF-16 unit needs at most three UTF-8 bytes (a surrogate pair four for its two units).
constexpr size_t kUtf8BytesPerUnit = 3;

struct PrinterSlot {
  EngineNotifyHandler handler = traceSinkToOutput;
  void* context = nullptr;
};

PrinterSlot gPrinter;
// Only copied into each record by traceWrite: nothing here filters by it, and the built-in
// printers write at kDebugPrintLevel whatever its value.
uint32_t gTraceLevel = 0;

// The event code is tested before the cast, because data is read as a TraceRecord only for a
// status report. The record's text may itself be null, so the printers test the result.
const char* recordText(int eventCode, const void* data) {
  if (eventCode != kEngineEventStatusReport || data == nullptr) return nullptr;
  return static_cast<const TraceRecord*>(data)->text;
}

// A stream of its own with one standard-output sink, handed to write and destroyed again.
template <typename Write>
ZOMStatus writeToConsole(uint64_t bufferLength, Write write) {
  ZOMOutput* stream = nullptr;
  const ZOMStatus created = ZOMOut_Create(&stream, ZOMSystem_GetAllocator(), 0, bufferLength);
  if (ZOM_STATUS_FAILED(created)) return created;
  ZOMOut_SetLevelMask(stream, kDebugPrintLevel);
  uint32_t sinkId = 0;
  // Without a sink the write is skipped but the stream is still destroyed, and the caller gets the
  // status of that destruction.
  if (ZOMOut_AddSink(stream, kZOMOutSinkStdout, nullptr, nullptr, &sinkId) == ZOM_SUCCESS) {
    write(stream);
  }
  return ZOMOut_Destroy(&stream);
}

// Formats into the trace buffer and hands the text to send (traceWrite or traceLine).
int sendFormatted(const char* format, va_list arguments, int (*send)(const char*, uint64_t)) {
  char buffer[kTraceFormatBufferSize];
  // The text is formatted before the slot is looked at, so an empty slot saves no work. When send
  // is traceLine, the newline travels as a record of its own: a 300-character line arrives as 254
  // characters and then a newline.
  const size_t length = formatTextV(buffer, sizeof buffer, format, arguments);
  return send(buffer, length);
}

}  // namespace

int setTracePrinter(EngineNotifyHandler handler, void* context) {
  gPrinter.handler = handler;
  gPrinter.context = context;
  return kResultSuccess;
}

int hasTracePrinter() { return gPrinter.handler != nullptr ? 1 : 0; }

int sendTraceRecord(const TraceRecord* record) {
  if (gPrinter.handler == nullptr) return kResultNoHandler;
  return gPrinter.handler(kEngineEventStatusReport, record, gPrinter.context);
}

// Kind 0 reports success although it leaves no printer; checkTracePrinter tells whether one is
// installed.
int selectTraceSink(int kind) {
  switch (kind) {
    case kTraceSinkNone:
      return setTracePrinter(nullptr, nullptr);
    case kTraceSinkOutput:
      return setTracePrinter(traceSinkToOutput, nullptr);
    case kTraceSinkDiscard:
      return setTracePrinter(traceSinkDiscard, nullptr);
    case kTraceSinkConsole:
      return setTracePrinter(traceSinkToConsole, nullptr);
    case kTraceSinkConsoleAlt:
      return setTracePrinter(traceSinkToConsoleAlt, nullptr);
    default:
      return kResultBadArgument;
  }
}

int traceSinkToOutput(int eventCode, const void* data, void*) {
  // The status of debugPrint is dropped, so after a failed write traceLine still goes on to send
  // its newline.
  if (const char* text = recordText(eventCode, data)) debugPrint(text);
  return kResultSuccess;
}

int traceSinkDiscard(int, const void*, void*) { return kResultSuccess; }

int traceSinkToConsole(int eventCode, const void* data, void*) {
  if (const char* text = recordText(eventCode, data)) printTextToConsole(text);
  return kResultSuccess;
}

int traceSinkToConsoleAlt(int eventCode, const void* data, void* context) {
  return traceSinkToConsole(eventCode, data, context);
}

int checkTracePrinter() { return hasTracePrinter() != 0 ? kResultSuccess : kResultNoHandler; }

int setTraceLevel(uint32_t level) {
  gTraceLevel = level;
  return kResultSuccess;
}

int traceWrite(const char* text, uint64_t length) {
  // The record lives on this stack frame, so a printer that wants to keep it must copy it before
  // returning. The built-in printers ignore the length and read up to the NUL: "abc" with length 2
  // prints as abc.
  const TraceRecord record{text, length, gTraceLevel};
  return sendTraceRecord(&record);
}

int traceNewline() { return traceWrite("\n", 1); }

int traceLine(const char* text, uint64_t length) {
  const int result = traceWrite(text, length);
  return result == kResultSuccess ? traceNewline() : result;
}

int traceFormatV(const char* format, va_list arguments) {
  return sendFormatted(format, arguments, traceWrite);
}

int traceFormat(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int result = traceFormatV(format, arguments);
  va_end(arguments);
  return result;
}

int traceLineFormatV(const char* format, va_list arguments) {
  return sendFormatted(format, arguments, traceLine);
}

int traceLineFormat(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int result = traceLineFormatV(format, arguments);
  va_end(arguments);
  return result;
}

int traceWide(const char16_t* text, size_t count) {
  if (text == nullptr) return kResultBadArgument;
  // The scan may read the unit at index count, so the NUL has to stand there or earlier. With
  // count 4, four units and a NUL pass; a fifth non-zero unit makes length 5 and the call fails.
  size_t length = 0;
  while (length <= count && text[length] != 0) ++length;
  if (length > count || count >= SIZE_MAX / kUtf8BytesPerUnit - 2) return kResultBufferTooSmall;
  // Room for any text of count units, CJK included.
  const size_t capacity = kUtf8BytesPerUnit * count + 2;
  // Zero-filled, so an empty text, which skips the conversion, is still measured as 0 bytes below
  // and sent as an empty record.
  auto* utf8 = static_cast<char*>(std::calloc(capacity, 1));
  if (utf8 == nullptr) return kResultOutOfMemory;
  int result = length == 0 ? kResultSuccess : convertText16ToUtf8(utf8, capacity, text, length);
  if (result == kResultSuccess) {
    size_t bytes = 0;
    while (utf8[bytes] != 0) ++bytes;
    result = traceWrite(utf8, bytes);
  }
  std::free(utf8);
  return result;
}

int traceWideLine(const char16_t* text, size_t count) {
  const int result = traceWide(text, count);
  return result == kResultSuccess ? traceNewline() : result;
}

size_t formatTextV(char* buffer, size_t size, const char* format, va_list arguments) {
  if (buffer == nullptr || size == 0) return 0;
  // The returned count becomes the index of the NUL, so it must stay below size.
  const auto kept = static_cast<size_t>(ZOMSystem_FormatV8(buffer, size - 1, format, arguments));
  buffer[kept] = 0;
  return kept;
}

size_t formatText(char* buffer, size_t size, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const size_t kept = formatTextV(buffer, size, format, arguments);
  va_end(arguments);
  return kept;
}

ZOMStatus printTextToConsole(const char* text) {
  return writeToConsole(kConsoleBufferLength, [text](ZOMOutput* stream) {
    ZOMOut_Write(stream, kDebugPrintLevel, 0, text);
  });
}

ZOMStatus debugPrint(const char* text) {
  return ZOMOut_Write(ZOMSystem_GetOutput(), kDebugPrintLevel, 0, text);
}

ZOMStatus debugPrintFormatV(const char* format, va_list arguments) {
  return ZOMOut_WriteFormatV(ZOMSystem_GetOutput(), kDebugPrintLevel, 0, format, arguments);
}

ZOMStatus debugPrintFormat(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const ZOMStatus status = debugPrintFormatV(format, arguments);
  va_end(arguments);
  return status;
}

ZOMStatus debugPrintError(int code, const char* format, ...) {
  ZOMOutput* output = ZOMSystem_GetOutput();
  if (format == nullptr) {
    return ZOMOut_WriteFormat(output, kDebugPrintLevel, 0, "*ERR [%d:%s]\n", code, "");
  }
  // With a detail the message takes two writes: only the second one's status is returned, and any
  // newline has to come from the caller's format.
  ZOMOut_WriteFormat(output, kDebugPrintLevel, 0, "*ERR [%d:%s]", code, "");
  va_list arguments;
  va_start(arguments, format);
  const ZOMStatus status = ZOMOut_WriteFormatV(output, kDebugPrintLevel, 0, format, arguments);
  va_end(arguments);
  return status;
}

ZOMStatus debugPrintToConsole(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  // The list is captured by reference and consumed at most once: writeToConsole runs the lambda no
  // more than once and before it returns, so va_end can follow.
  const ZOMStatus status =
      writeToConsole(kConsoleFormatBufferLength, [format, &arguments](ZOMOutput* stream) {
        ZOMOut_WriteFormatV(stream, kDebugPrintLevel, 0, format, arguments);
      });
  va_end(arguments);
  return status;
}
