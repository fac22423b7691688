/*
 * Keeps one current record whose halves are written separately: a report fills in the status code,
 * module and line, a result fills in the flags and result code. Each report passes through
 * report(), which stores it, writes the trace line from the stored state, queues a copy and then
 * tells the listener. A result updates the current record and notifies, but queues nothing. Both
 * notifications take their record from peekStatusReport, so the listener sees the front of the
 * queue, not the value just set.
 */
#include "EngineStatus.h"

#include "EngineCallbacks.h"
#include "EngineStatusQueue.h"
#include "StatusTraceFile.h"
#include "zomsysmem/zommemory.h"
#include "zomsysmem/zomsystemcontext.h"
#include "zomsysmem/zomtime.h"

// Unsorted, with no result code listed twice. peekStatusReport searches from the end, so if a code
// were given a second row, the later one would win.
const EngineStatusTableRow kEngineStatusTable[kEngineStatusTableSize] = {
    {1, 0, 0},    {85, 100, 0}, {16, 101, 0}, {8, 102, 1},   {11, 102, 1}, {7, 108, 1},
    {9, 108, 1},  {10, 108, 1}, {12, 108, 1}, {25, 103, 1},  {14, 104, 1}, {23, 109, 1},
    {26, 110, 1}, {27, 111, 1}, {30, 112, 0}, {31, 113, 1},  {32, 114, 1}, {33, 115, 1},
    {34, 116, 0}, {35, 116, 0}, {37, 118, 1}, {38, 119, 1},  {39, 120, 1}, {40, 121, 0},
    {41, 122, 1}, {44, 123, 1}, {45, 124, 1}, {46, 125, 1},  {47, 126, 0}, {48, 127, 0},
    {49, 128, 0}, {42, 129, 1}, {43, 130, 1}, {50, 131, 1},  {51, 132, 1}, {52, 133, 1},
    {53, 134, 3}, {54, 135, 1}, {55, 136, 1}, {57, 137, 1},  {58, 138, 1}, {59, 139, 1},
    {76, 140, 0}, {60, 141, 1}, {77, 142, 0}, {61, 143, 3},  {56, 144, 0}, {62, 145, 3},
    {63, 146, 3}, {71, 148, 0}, {72, 148, 0}, {78, 148, 0},  {21, 149, 0}, {98, 150, 0},
    {99, 153, 0}, {69, 151, 0}, {66, 152, 0}, {100, 154, 0}, {68, 106, 0}, {103, 155, 0},
};

namespace {

constexpr char kEmptyText[] = "";
constexpr size_t kDetailCount = 3;
constexpr size_t kTraceHeadSize = 1024;
constexpr char kEmptyDetails[] = "\t\t\t";
constexpr ZOMStatus kTraceOutOfMemory = ZOM_STATUS_ERROR(kZOMModuleTextFile, kZOMReasonOutOfMemory);

// Stands in for the front entry when the queue is empty. Its result code 1 matches the first table
// row, so peekStatusReport gives it category 0 rather than 105.
constexpr EngineStatusRecord kDefaultRecord = {0, 0, 1, 1, 0, 0, kEmptyText, kEmptyText};

EngineStatusRecord gCurrent = {0, kStatusCategoryUnclassified, 1, 1, 0, 0, kEmptyText, kEmptyText};
NarrowString gDetails[kDetailCount];
NarrowString gTraceFilePath;
bool gReportingEnabled = true;
EngineStatusQueue gQueue;
EngineNoticeSink gNoticeSink = nullptr;
void* gNoticeContext = nullptr;

const char* detailText(const NarrowString& detail) {
  return detail.isNonEmpty() ? detail.cStr() : kEmptyText;
}

// Queues the current record with the given details; the result of copying them (1 or 16), or 16
// when the entry itself cannot be had.
int queueCurrentRecord(const char* const* texts, uint16_t count) {
  // The entry stays queued even if copying a detail fails; it then carries the record and the
  // details copied before the failure.
  EngineStatusEntry* entry = gQueue.emplaceBack();
  if (entry == nullptr) return kResultOutOfMemory;
  entry->record = gCurrent;
  return copyStatusDetails(texts, count, entry->details);
}

// Hands the oldest queued report to the listener; fallback when there is none.
int tellListener(int fallback) {
  if (hasStatusListener() == 0) return fallback;
  EngineStatusRecord oldest{};
  if (peekStatusReport(&oldest) != kResultSuccess) return fallback;
  // With reports 12 and 37 queued and nothing popped, the second call delivers 12 again. The
  // record is a local, so its address is valid only during the handler's call. The handler's
  // answer replaces the fallback, even a 16 from queueing.
  return notifyStatusReport(&oldest);
}

int report(int code, uint32_t moduleId, uint32_t line, const char* const* texts, uint16_t count) {
  if (!gReportingEnabled) return kResultSuccess;
  gCurrent.statusCode = static_cast<uint32_t>(code);
  gCurrent.moduleId = moduleId;
  gCurrent.line = line;
  // The global details carry the texts into the trace line.
  setStatusDetails(texts, count);
  // Has to follow the stores above, because the line is built from gCurrent and gDetails. Its
  // status is dropped, so a failing trace file does not keep the report from being queued.
  appendStatusTraceLine();
  return tellListener(queueCurrentRecord(texts, count));
}

// The three detail fields and the line end. When there is no room to join the details, the line
// still ends with its three fields, left empty, so that the file never holds half a line; the
// want of memory is the result.
ZOMStatus writeDetailsAndLineEnd(StatusTraceFile& file) {
  const char* detail[kDetailCount];
  // For details of 2, 1 and 0 characters the size is 4 + 3 = 7: three tabs, three characters and
  // the NUL.
  size_t size = 4;  // three tabs and the NUL
  for (size_t i = 0; i < kDetailCount; ++i) {
    detail[i] = detailText(gDetails[i]);
    size += gDetails[i].length();
  }
  ZOMAllocator* allocator = ZOMSystem_GetAllocator();
  auto* tail = static_cast<char*>(ZOMMemory_Malloc(allocator, size));
  if (tail == nullptr) {
    const ZOMStatus status = file.writeLine8(kEmptyDetails, sizeof kEmptyDetails - 1);
    // A failed write outranks the want of memory as the result.
    return ZOM_STATUS_FAILED(status) ? status : kTraceOutOfMemory;
  }
  const uint64_t tailLength =
      ZOMSystem_Format8(tail, size, "\t%s\t%s\t%s", detail[0], detail[1], detail[2]);
  const ZOMStatus status = file.writeLine8(tail, tailLength);
  ZOMMemory_Free(allocator, tail);
  return status;
}

}  // namespace

int reportEngineStatus(int code, uint32_t moduleId, uint32_t line) {
  return report(code, moduleId, line, nullptr, 0);
}

int reportEngineStatusWithText(int code, uint32_t moduleId, uint32_t line, const char* text) {
  const char* texts[1] = {text};
  return reportEngineStatusWithDetails(code, moduleId, line, texts, 1);
}

int reportEngineStatusWithDetails(int code, uint32_t moduleId, uint32_t line,
                                  const char* const* texts, uint16_t count) {
  return report(code, moduleId, line, texts, count);
}

int reportDataFolderNotice(int code, uint32_t moduleId, uint32_t line, const char* text) {
  const int result = reportEngineStatusWithText(code, moduleId, line, text);
  // Does not depend on gReportingEnabled: with reporting disabled the call above returns 1 and
  // stores nothing, yet the sink still gets the notice.
  if (gNoticeSink != nullptr && text != nullptr) gNoticeSink(code, moduleId, text, gNoticeContext);
  return result;
}

void setEngineNoticeSink(EngineNoticeSink sink, void* context) {
  gNoticeSink = sink;
  gNoticeContext = sink != nullptr ? context : nullptr;
}

int setStatusDetails(const char* const* texts, uint16_t count) {
  if (!gReportingEnabled) return kResultSuccess;
  return copyStatusDetails(texts, count, gDetails);
}

int copyStatusDetails(const char* const* texts, uint16_t count, NarrowString strings[3]) {
  if (strings == nullptr) return kResultMissingObject;
  bool failed = false;
  for (size_t i = 0; i < kDetailCount; ++i) {
    // A null text empties only its own slot, so {"a", null, "c"} fills the first and third. After
    // a failed copy the remaining slots are released, which keeps old texts from mixing with new
    // ones.
    if (i < count && texts != nullptr && texts[i] != nullptr && !failed) {
      failed = !strings[i].assign(texts[i]);
    } else {
      strings[i].release();
    }
  }
  return failed ? kResultOutOfMemory : kResultSuccess;
}

int clearStatusDetails() {
  for (NarrowString& detail : gDetails) detail.release();
  return kResultSuccess;
}

int setEngineResult(int code) { return setEngineResultEx(code, false); }

int setEngineError(int code) { return setEngineResultEx(code, true); }

int setEngineResultEx(int code, bool isError) {
  // Overwrites the flags, so a plain result after an error removes the error bit.
  gCurrent.flags = isError ? kStatusFlagError : 0;
  gCurrent.resultCode = static_cast<uint32_t>(code);
  if (hasStatusListener() == 0) return kResultSuccess;
  EngineStatusRecord oldest{};
  if (peekStatusReport(&oldest) != kResultSuccess) return kResultSuccess;
  // The queued record keeps the result code it was queued with: if it was queued under 1 and 12 is
  // set now, the listener still reads 1.
  return notifyStatusResult(&oldest);
}

int peekStatusReport(EngineStatusRecord* record) {
  if (record == nullptr) return kResultMissingObject;
  const NarrowString* details = gDetails;
  if (EngineStatusEntry* oldest = gQueue.front()) {
    *record = oldest->record;
    // The texts handed out point into this entry, or into gDetails when the queue is empty. They
    // are valid until the entry is popped or those details change.
    details = oldest->details;
  } else {
    *record = kDefaultRecord;
  }
  // Stays when no row matches; the detail texts are then not handed out either.
  record->category = kStatusCategoryUnclassified;
  for (size_t i = kEngineStatusTableSize; i > 0; --i) {
    const EngineStatusTableRow& row = kEngineStatusTable[i - 1];
    if (row.resultCode != record->resultCode) continue;
    // Adds to the flags already in the record: a report queued after setEngineError(53) has 4, and
    // the row's 3 makes it 7.
    record->flags |= row.flags;
    record->category = row.category;
    if (details[0].isNonEmpty()) record->text1 = details[0].cStr();
    if (details[1].isNonEmpty()) record->text2 = details[1].cStr();
    break;
  }
  return kResultSuccess;
}

void popStatusReport() { gQueue.popFront(); }

int lastStatusReport(EngineStatusRecord* record) {
  if (record == nullptr) return kResultMissingObject;
  *record = gCurrent;
  // No table lookup takes place here, so the category remains 105 and the flags lack the table's
  // bits.
  record->text1 = detailText(gDetails[0]);
  record->text2 = detailText(gDetails[1]);
  return kResultSuccess;
}

void clearStatusQueue() { gQueue.clear(); }

uint64_t statusQueueSize() { return gQueue.size(); }

void setStatusReportingEnabled(bool enabled) { gReportingEnabled = enabled; }

void setStatusTraceFile(const char* path) {
  if (path == nullptr) {
    gTraceFilePath.release();
  } else {
    gTraceFilePath.assign(path);
  }
}

const char* getStatusTraceFile() {
  return gTraceFilePath.isNonEmpty() ? gTraceFilePath.cStr() : nullptr;
}

int32_t appendStatusTraceLine() {
  const char* path = getStatusTraceFile();
  if (path == nullptr) return 0;
  StatusTraceFile file;
  ZOMStatus status = file.openForAppend(path);
  if (ZOM_STATUS_FAILED(status)) return static_cast<int32_t>(status);

  ZOMDateTime now{};
  ZOMTime_GetLocalTime(&now);
  char head[kTraceHeadSize];
  const uint64_t headLength = ZOMSystem_Format8(
      head, sizeof head, "%02d/%02d/%04d\t%02d:%02d:%02d\t%d\t%d\t%d", now.day, now.month, now.year,
      now.hour, now.minute, now.second, static_cast<int>(gCurrent.statusCode),
      static_cast<int>(gCurrent.moduleId), static_cast<int>(gCurrent.line));
  status = file.write8(head, headLength);

  // The tail is attempted only after the head was written. The file is closed in either case, and
  // the first failure is the one returned.
  if (status == ZOM_SUCCESS) status = writeDetailsAndLineEnd(file);
  const ZOMStatus closed = file.close();
  return static_cast<int32_t>(status != ZOM_SUCCESS ? status : closed);
}

int finishCallResult(int code, bool flag) {
  constexpr int kCodeTakenAsSuccess = 70;
  constexpr int kCodeRaisedByFlag = 98;
  constexpr int kCodeWhenFlagged = 99;
  if (code == kResultSuccess || code == kCodeTakenAsSuccess) return kResultSuccess;
  // Replaced before recording, so the stored result code and the returned one are both 99. The
  // listener's answer to setEngineResult is ignored.
  if (code == kCodeRaisedByFlag && flag) code = kCodeWhenFlagged;
  setEngineResult(code);
  return code;
}
