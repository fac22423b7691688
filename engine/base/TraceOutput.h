// The engine's diagnostic text: one replaceable trace printer, bounded printf-style formatting
// and debug prints on the system layer's output stream.
//
// Every trace record goes to the handler in the printer slot with event code 300. At start the
// slot holds traceSinkToOutput; selectTraceSink installs one of the built-in printers (or
// empties the slot) and setTracePrinter any other. With the slot empty every trace call returns
// 19 and writes nothing. Debug prints go at level 8 with code 0 to ZOMSystem_GetOutput().
//
// The slot and the trace level are process-wide and unguarded: used under the command lock.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "EngineCallbacks.h"
#include "zomsysmem/zomstatus.h"

#if defined(__GNUC__) || defined(__clang__)
#define ENGINE_PRINTF_FORMAT(formatIndex, firstArgument) \
  __attribute__((format(printf, formatIndex, firstArgument)))
#else
#define ENGINE_PRINTF_FORMAT(formatIndex, firstArgument)
#endif

// What the trace printer receives as its data.
struct TraceRecord {
  const char* text;
  uint64_t length;
  uint32_t level;
};

enum TraceSinkKind : int {
  kTraceSinkNone = 0,        // the slot is emptied
  kTraceSinkOutput = 2,      // traceSinkToOutput
  kTraceSinkDiscard = 3,     // traceSinkDiscard
  kTraceSinkConsole = 4,     // traceSinkToConsole
  kTraceSinkConsoleAlt = 5,  // traceSinkToConsoleAlt
};

inline constexpr uint32_t kDebugPrintLevel = 8;

int setTracePrinter(EngineNotifyHandler handler, void* context);
int hasTracePrinter();
int sendTraceRecord(const TraceRecord* record);

// Installs a built-in printer with context 0 and returns 1; 13 for any other kind, slot kept.
int selectTraceSink(int kind);

// The built-in printers: each reads the record's text as NUL-terminated, ignores other event
// codes and returns 1.
int traceSinkToOutput(int eventCode, const void* data, void* context);
int traceSinkDiscard(int eventCode, const void* data, void* context);
int traceSinkToConsole(int eventCode, const void* data, void* context);
int traceSinkToConsoleAlt(int eventCode, const void* data, void* context);

// All return the printer's result, 19 without a printer.
int checkTracePrinter();
int setTraceLevel(uint32_t level);  // 1
int traceWrite(const char* text, uint64_t length);
int traceNewline();
int traceLine(const char* text, uint64_t length);
// Formatted into a 256-byte buffer: longer texts are cut to 254 characters.
int traceFormat(const char* format, ...) ENGINE_PRINTF_FORMAT(1, 2);
int traceFormatV(const char* format, va_list arguments);
int traceLineFormat(const char* format, ...) ENGINE_PRINTF_FORMAT(1, 2);
int traceLineFormatV(const char* format, va_list arguments);
// A NUL-terminated UTF-16 text of at most count units, sent as UTF-8; 13 or 89 (too long, or an
// unpaired surrogate) when it cannot be converted, and then nothing is sent.
int traceWide(const char16_t* text, size_t count);
int traceWideLine(const char16_t* text, size_t count);

// Formats into size bytes keeping at most size - 2 characters and a NUL; the number kept. Size 0
// writes nothing.
size_t formatTextV(char* buffer, size_t size, const char* format, va_list arguments);
size_t formatText(char* buffer, size_t size, const char* format, ...) ENGINE_PRINTF_FORMAT(3, 4);

// A standard-output stream of its own for one text; the status of destroying it, or the failure
// of creating it.
ZOMStatus printTextToConsole(const char* text);

ZOMStatus debugPrint(const char* text);
ZOMStatus debugPrintFormat(const char* format, ...) ENGINE_PRINTF_FORMAT(1, 2);
ZOMStatus debugPrintFormatV(const char* format, va_list arguments);
// "*ERR [code:]" and a newline, or with a format "*ERR [code:]" followed by the formatted detail.
ZOMStatus debugPrintError(int code, const char* format, ...) ENGINE_PRINTF_FORMAT(2, 3);
ZOMStatus debugPrintToConsole(const char* format, ...) ENGINE_PRINTF_FORMAT(1, 2);
