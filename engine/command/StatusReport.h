// A queued status report as a caller reads it: a command status code built from the reporting
// module and the report's result, and the report's first detail text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/CommandStatus.h"
#include "engine/base/EngineStatus.h"

inline constexpr uint8_t kCommandModuleStatusReport = 0x05;

inline constexpr uint32_t kOpGetStatusReport = 0x3D;
inline constexpr uint32_t kOpClearStatusReports = 0x3E;

// The caller's record; only the fields the request mask names are written.
struct StatusReportQuery {
  uint32_t requestMask;  // kStatusReport...
  uint32_t reserved;
  uint32_t status;    // out: the report's status code
  char* text;         // the caller's text buffer
  uint32_t textSize;  // bytes of the buffer; rewritten with the size needed when too small
};

inline constexpr uint32_t kStatusReportCode = 0x1;
inline constexpr uint32_t kStatusReportWholeText = 0x2;
inline constexpr uint32_t kStatusReportTruncatedText = 0x4;  // used only without the whole text

inline constexpr CommandStatus kStatusReportBadBuffer =
    commandError(kCommandModuleStatusReport, kReasonInvalidArgument);  // 0xC1050005
inline constexpr CommandStatus kStatusReportTextTooLong =
    commandError(kCommandModuleStatusReport, 0x11);  // 0xC1050011
inline constexpr CommandStatus kStatusReportNoText =
    commandError(kCommandModuleStatusReport, 0x13);  // 0xC1050013
inline constexpr CommandStatus kStatusReportQueueEmpty = 0x81050014;

// The 12-bit command module number of the module that reported; 0 for an id that has none.
uint32_t commandModuleNumber(uint32_t statusModuleId);

// 0 when the report's result maps to no reason (success); otherwise
// 0xC0000000 | (module number << 16) | reason of the report's result.
uint32_t statusReportCode(const EngineStatusRecord& record);

// Fills the query from the report: the code for kStatusReportCode, then the first detail text,
// whole (kStatusReportWholeText) or cut to the buffer with its NUL (kStatusReportTruncatedText).
// 0; kStatusReportBadBuffer for a text request without buffer or size, kStatusReportNoText when
// the report has no text, kStatusReportTextTooLong (and textSize = the size needed) when the whole
// text does not fit.
CommandStatus fillStatusReportQuery(StatusReportQuery* query, const EngineStatusRecord& record);

class EngineFramework;

// kOpGetStatusReport (first: StatusReportQuery*) reads the oldest queued report into the query and
// takes it off the queue only when the query was filled whole: 0xC1050005 for a null query,
// kStatusReportQueueEmpty (the query untouched) when nothing is queued, else the fill's status.
// kOpClearStatusReports empties the queue; 0. The dispatcher keeps the queue for both.
CommandStatus statusReportCommand(EngineFramework* framework, uint32_t opcode, uintptr_t first,
                                  uintptr_t second);
