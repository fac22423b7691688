/*
 * Hands the oldest queued engine status to a caller. statusReportCommand peeks at the queue,
 * fillStatusReportQuery writes the fields asked for, and the report is popped only on success, so
 * a caller whose buffer was too small can retry and meet the same report. The size check, peek and
 * pop are separate calls, so nothing else may take from the queue between them.
 */
#include "engine/command/StatusReport.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// Several ids can share a number (1500 and 1600 both give 0x111), so the mapping cannot be
// reversed. A row with 0 reads the same as an id that is absent.
struct ModuleNumber {
  uint32_t statusModuleId;
  uint32_t commandModule;
};

// Sorted by status module id.
constexpr ModuleNumber kStatusModuleNumbers[] = {
    {900, 0x101}, {1000, 0x104}, {1100, 0},     {1200, 0},     {1300, 0},     {1301, 0}, {1302, 0},
    {1303, 0},    {1400, 0},     {1500, 0x111}, {1600, 0x111}, {1700, 0x10E}, {1800, 0}, {1900, 0},
    {2000, 0},    {2100, 0x10A}, {2200, 0x109}, {2300, 0},     {2400, 0x10A},
};
// The lookup is a binary search, which could miss a row that is out of order; this stops the build
// instead.
static_assert(std::is_sorted(std::begin(kStatusModuleNumbers), std::end(kStatusModuleNumbers),
                             [](const ModuleNumber& a, const ModuleNumber& b) {
                               return a.statusModuleId < b.statusModuleId;
                             }));

// The text request's checks: a buffer with room, a text to copy.
CommandStatus checkTextRequest(const StatusReportQuery& query, const EngineStatusRecord& record) {
  if (query.text == nullptr || query.textSize == 0) return kStatusReportBadBuffer;
  if (record.text1 == nullptr) return kStatusReportNoText;
  return kCommandSuccess;
}

}  // namespace

uint32_t commandModuleNumber(uint32_t statusModuleId) {
  const auto* end = std::end(kStatusModuleNumbers);
  const auto* row = std::lower_bound(
      std::begin(kStatusModuleNumbers), end, statusModuleId,
      [](const ModuleNumber& entry, uint32_t id) { return entry.statusModuleId < id; });
  // lower_bound stops at the first id not below the one sought, so equality still has to be
  // tested: 2050 lands on the row of 2100 and must give 0, not 0x10A.
  return row != end && row->statusModuleId == statusModuleId ? row->commandModule : 0;
}

uint32_t statusReportCode(const EngineStatusRecord& record) {
  // The reason the command interface gives the report's result, whatever group it is shown in.
  const uint32_t reason = statusFromResult(0, static_cast<int>(record.statusCode)) & 0xFFFFu;
  if (reason == 0) return 0;
  // For example, module 900 has number 0x101, so reason 0x11 gives 0xC1010011.
  return 0xC0000000u | ((commandModuleNumber(record.moduleId) & 0xFFFu) << 16) | reason;
}

CommandStatus fillStatusReportQuery(StatusReportQuery* query, const EngineStatusRecord& record) {
  // Written before the text is checked, so the code is filled in even when the text request then
  // fails.
  if ((query->requestMask & kStatusReportCode) != 0) query->status = statusReportCode(record);
  if ((query->requestMask & kStatusReportWholeText) != 0) {
    if (const CommandStatus status = checkTextRequest(*query, record); status != kCommandSuccess)
      return status;
    const size_t needed = std::strlen(record.text1) + 1;
    if (needed > query->textSize) {
      // The size needed counts the NUL: "abcd" with textSize 4 sets it to 5 and copies nothing.
      // The clamp keeps a huge length from wrapping in the 32-bit field.
      query->textSize = static_cast<uint32_t>(std::min<size_t>(needed, UINT32_MAX));
      return kStatusReportTextTooLong;
    }
    std::memcpy(query->text, record.text1, needed);
  } else if ((query->requestMask & kStatusReportTruncatedText) != 0) {
    if (const CommandStatus status = checkTextRequest(*query, record); status != kCommandSuccess)
      return status;
    // textSize is at least 1 after the check, so the subtraction cannot wrap. A size of 4 keeps
    // three bytes of "abcdef" and leaves one for the NUL.
    const size_t kept = strnlen(record.text1, query->textSize - 1);
    std::memcpy(query->text, record.text1, kept);
    query->text[kept] = '\0';
  }
  return kCommandSuccess;
}

CommandStatus statusReportCommand(EngineFramework*, uint32_t opcode, uintptr_t first, uintptr_t) {
  // Any opcode other than this one is handled as a read of the oldest report.
  if (opcode == kOpClearStatusReports) {
    clearStatusQueue();
    return kCommandSuccess;
  }
  auto* query = reinterpret_cast<StatusReportQuery*>(first);
  if (query == nullptr) return kStatusReportBadBuffer;
  if (statusQueueSize() == 0) return kStatusReportQueueEmpty;
  EngineStatusRecord record{};
  peekStatusReport(&record);
  const CommandStatus status = fillStatusReportQuery(query, record);
  if (status == kCommandSuccess) popStatusReport();
  return status;
}
