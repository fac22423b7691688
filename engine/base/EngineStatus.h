// The engine's status reporter: the current status, a queue of every report for the client to
// read, an optional status trace file and a listener that is told of every result and report.
//
// Failures are reported where they are detected, with the result code, the id of the reporting
// module and the source line. Each report is appended to the queue, oldest first; the queue is
// emptied by the command interface before each command that does not read it. The listener
// always receives the oldest queued report (or the default record when the queue is empty),
// classified through kEngineStatusTable by the result code that was current when that report
// was queued.
//
// All state is process-wide and unguarded: it is used only under the engine's command lock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "EngineResult.h"
#include "NarrowString.h"

struct EngineStatusRecord {
  uint32_t flags;       // 4: set by setEngineError; bits 0-1: from kEngineStatusTable
  uint32_t category;    // 105 unless kEngineStatusTable classifies the result code
  uint32_t resultCode;  // of the last setEngineResult / setEngineError; 1 at start
  uint32_t statusCode;  // of the last report; 1 at start
  uint32_t moduleId;    // EngineStatusModule of the last report; 0 at start
  uint32_t line;        // source line of the last report; 0 at start
  const char* text1;    // detail texts; "" when none applies
  const char* text2;
};

// A queued report: the record and its three detail texts.
struct EngineStatusEntry {
  EngineStatusRecord record;
  NarrowString details[3];
};

enum EngineStatusModule : uint32_t {
  kStatusModuleEngineCore = 900,
  kStatusModuleDictionaryProfiles = 1000,
  kStatusModuleContextFiles = 1100,
  kStatusModuleLinkFiles = 1200,
  kStatusModulePredictionCore = 1300,
  kStatusModulePredictionLearning = 1301,
  kStatusModuleWordTree = 1302,
  kStatusModulePredictionDictionaries = 1303,
  kStatusModuleTextTransformer = 1400,
  kStatusModuleWordMapTransformer = 1500,
  kStatusModuleSegmentJoinTransformer = 1600,
  kStatusModuleDataInstaller = 1700,
  kStatusModuleInstallData = 1800,
  kStatusModuleInputManager = 2000,
  kStatusModuleClientCallbacks = 2100,
};

inline constexpr uint32_t kStatusFlagError = 4;
inline constexpr uint32_t kStatusCategoryUnclassified = 105;

struct EngineStatusTableRow {
  uint32_t resultCode;
  uint32_t category;
  uint32_t flags;
};
inline constexpr size_t kEngineStatusTableSize = 60;
extern const EngineStatusTableRow kEngineStatusTable[kEngineStatusTableSize];

// The report at every failure site; returns the listener's result, 1 without a listener (16 when
// the report could not be queued for want of memory).
int reportEngineStatus(int code, uint32_t moduleId, uint32_t line);
int reportEngineStatusWithText(int code, uint32_t moduleId, uint32_t line, const char* text);
// A module's report that answers the code it reports, so that a file of the module names it once,
// `constexpr auto reported = reportedBy<kStatusModuleX>;`, and a failure path reads
// `return reported(code, __LINE__);`.
template <EngineStatusModule kModule>
EngineResult reportedBy(EngineResult code, uint32_t line) {
  reportEngineStatus(code, kModule, line);
  return code;
}
// As reportedBy, reporting only a code other than success.
template <EngineStatusModule kModule>
EngineResult reportedUnlessSuccessBy(EngineResult code, uint32_t line) {
  if (code != kResultSuccess) reportEngineStatus(code, kModule, line);
  return code;
}
// Up to three detail texts (texts[i] may be null), carried by the trace line and the queued
// entry. Without a listener: 16 when a text could not be copied, else 1.
int reportEngineStatusWithDetails(int code, uint32_t moduleId, uint32_t line,
                                  const char* const* texts, uint16_t count);

// A notice about the data folder that whoever runs the engine should hear of: a damaged file set
// aside or restored, a file that could not be written. It is reported as any status with the text,
// and also handed to the notice sink when one is set (the creation's caller, who logs it).
int reportDataFolderNotice(int code, uint32_t moduleId, uint32_t line, const char* text);
using EngineNoticeSink = void (*)(int code, uint32_t moduleId, const char* text, void* context);
// A null sink stops the notices; process-wide, used under the engine's creation guard and lock.
void setEngineNoticeSink(EngineNoticeSink sink, void* context);

int setStatusDetails(const char* const* texts, uint16_t count);
// strings[i] = texts[i] for i < min(count, 3) while no copy failed; every other string released.
// 16 when a copy failed, else 1.
int copyStatusDetails(const char* const* texts, uint16_t count, NarrowString strings[3]);
int clearStatusDetails();

int setEngineResult(int code);
int setEngineError(int code);
int setEngineResultEx(int code, bool isError);

// Fills record from the oldest queued report, or from the default (result and status 1,
// category 0) when the queue is empty; always 1.
int peekStatusReport(EngineStatusRecord* record);
void popStatusReport();
// The newest report: its code, module, line and first two detail texts ("" when none; valid until
// the next report); the result fields as the current status has them. 18 for null, else 1.
int lastStatusReport(EngineStatusRecord* record);
void clearStatusQueue();
uint64_t statusQueueSize();

// While disabled, every report returns 1 at once and changes nothing; results are still set.
void setStatusReportingEnabled(bool enabled);

// Null or "" means no trace file.
void setStatusTraceFile(const char* path);
const char* getStatusTraceFile();
// Appends "dd/mm/yyyy\thh:mm:ss\tstatus\tmodule\tline\tdetail1\tdetail2\tdetail3" and CR LF to
// the trace file; 0 (nothing done) without one, else the status of writing it. Without memory to
// join the details, the line is written with its detail fields empty and the result is the
// text-file module's out-of-memory error.
int32_t appendStatusTraceLine();

// The last step of an engine call: 1 and 70 give 1 unrecorded; 98 becomes 99 when flag is set;
// any other code is recorded with setEngineResult and returned.
int finishCallResult(int code, bool flag);
