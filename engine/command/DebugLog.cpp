/*
 * Holds one process-wide log state, and turns command opcodes into changes to that state or into
 * log output. Entries arrive from the write command or from writeDebugLogText; both check the
 * category filter, leave the finished message in gLog.message and meet in emitEntry, which writes
 * the targets first and then calls the callback. Nothing comes out until a target is open or a
 * callback is set and the filter has a bit in common with the entry. The shared text buffers allow
 * one entry at a time. Sleep, trace sink and queue size commands pass through the same switch
 * without touching the log state.
 */
#include "engine/command/DebugLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "EngineStatus.h"
#include "TraceOutput.h"
#include "engine/api/ZOMEngine.h"
#include "engine/command/LogMessageFormat.h"
#include "zomsysmem/zomsystemcontext.h"
#include "zomsystem/zomtextfile.h"
#include "zomsystem/zomthread.h"

namespace {

constexpr CommandStatus kStatusLogFailed = commandError(kCommandModuleLog, kReasonFailed);
constexpr CommandStatus kStatusLogInvalid = commandError(kCommandModuleLog, kReasonInvalidArgument);
constexpr CommandStatus kStatusLogAlreadySet = commandError(kCommandModuleLog, kReasonWrongState);
constexpr CommandStatus kStatusLogFlushFailed = commandError(kCommandModuleLog, kReasonWriteFailed);
constexpr CommandStatus kStatusUnknownCommand =
    commandError(kCommandModuleEntry, kReasonUnsupported);

constexpr size_t kLogPathCapacity = 260;  // 259 characters and the NUL
// Size of each of the two text buffers. The message is never copied into the line buffer, so a
// finished line can be longer than this.
constexpr size_t kLogBufferSize = 1024;
// Created or emptied, read and write, buffered, UTF-8 (with its byte-order mark).
constexpr uint32_t kLogFileMode =
    kZOMTextAccessReadWriteNew | kZOMTextBuffered | kZOMTextEncodingUtf8;
constexpr uint32_t kStandardOutputTargets =
    kZOMLogTargetStandardOutput | kZOMLogTargetStandardOutputSecond;

// All zero is the valid starting state: no target, no callback, no indent, and a filter that lets
// nothing through.
struct DebugLogState {
  // Tabs written before each line; changeIndent keeps it from going below 0.
  int32_t depth;
  int32_t registration;  // counts registrations; 0 is never a valid number
  ZOMLogCallback callback;
  uint32_t formatFlags;
  uint32_t targets;
  // Category bits that pass; 0 drops every entry.
  uint32_t filter;
  // The last path given that fitted. It outlives the closing of the file, so the file target can
  // be opened again with a null path.
  char path[kLogPathCapacity];
  ZOMTextFile* file;  // open while kZOMLogTargetFile is on
  // Scratch for one formatted prefix field at a time, not for the whole line.
  char line[kLogBufferSize];
  // The callback receives a pointer to this buffer, and the next accepted entry overwrites it.
  char message[kLogBufferSize];
};

DebugLogState gLog{};
// Kept outside gLog, so resetDebugLogState leaves a replaced clock in place.
DebugLogClock gClock = ZOMTime_GetUtcTime;

// Command arguments that carry a u32 value are read from the low 32 bits of the word.
uint32_t lowWord(uintptr_t argument) { return static_cast<uint32_t>(argument); }

// An argument of 0 becomes a null pointer, which the handlers test before use.
template <typename T>
T* pointerArgument(uintptr_t argument) {
  return reinterpret_cast<T*>(argument);
}

// --- Writing a line -------------------------------------------------------------------------

// Sends each piece of one line to every target that is on; the first failed file write stops
// the line and is kept.
struct LineWriter {
  ZOMStatus status = ZOM_SUCCESS;

  void write(const char* text, size_t count) {
    if (status != ZOM_SUCCESS || count == 0) return;
    if ((gLog.targets & kZOMLogTargetStandardOutput) != 0) std::fwrite(text, 1, count, stdout);
    // Both standard output bits lead to the same stream, so each piece goes out twice when both
    // are on.
    if ((gLog.targets & kZOMLogTargetStandardOutputSecond) != 0)
      std::fwrite(text, 1, count, stdout);
    if ((gLog.targets & kZOMLogTargetFile) != 0 && gLog.file != nullptr) {
      uint64_t written = 0;
      // Only the file write sets the status; once it fails, the later pieces of the line are
      // skipped for standard output as well.
      status = ZOMTextFile_Write8(gLog.file, text, count, &written);
    }
  }

  void writeFormatted(const char* format, ...) ENGINE_PRINTF_FORMAT(2, 3) {
    va_list arguments;
    va_start(arguments, format);
    const uint64_t count = ZOMSystem_FormatV8(gLog.line, sizeof gLog.line, format, arguments);
    va_end(arguments);
    write(gLog.line, count);
  }

  // Writes the tabs in blocks of at most 16, the length of kTabs: a depth of 35 gives 16, 16 and
  // 3. A failed write ends the loop early.
  void writeIndent(int32_t depth) {
    static constexpr char kTabs[] = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
    for (int32_t left = depth; left > 0 && status == ZOM_SUCCESS;) {
      const int32_t count = left < 16 ? left : 16;
      write(kTabs, static_cast<size_t>(count));
      left -= count;
    }
  }
};

CommandStatus flushTargets() {
  // One flush serves both standard output bits, since they share the stream.
  if ((gLog.targets & kStandardOutputTargets) != 0 && std::fflush(stdout) != 0) {
    return kStatusLogFlushFailed;
  }
  if ((gLog.targets & kZOMLogTargetFile) != 0 && gLog.file != nullptr &&
      ZOMTextFile_Flush(gLog.file) != ZOM_SUCCESS) {
    return kStatusLogFlushFailed;
  }
  return kCommandSuccess;
}

// The message is already in gLog.message; time is null when the clock could not be read.
CommandStatus writeLine(bool newline, const ZOMDateTime* time, uint32_t firstCode,
                        uint32_t secondCode) {
  // The order of the fields is fixed: indent, date, time, first code, second code, message. With
  // depth 1, time and first code on, code 0x10 and the message "ready", the line is a tab,
  // 09:05:07, a tab, 0X00000010, a tab, "ready", a space and the newline.
  LineWriter writer;
  writer.writeIndent(gLog.depth);
  if (time != nullptr && (gLog.formatFlags & kZOMLogFormatDate) != 0) {
    writer.writeFormatted("%04d-%02d-%02d\t", time->year, time->month, time->day);
  }
  if (time != nullptr && (gLog.formatFlags & kZOMLogFormatTime) != 0) {
    writer.writeFormatted("%02d:%02d:%02d\t", time->hour, time->minute, time->second);
  }
  if ((gLog.formatFlags & kZOMLogFormatFirstCode) != 0)
    writer.writeFormatted("0X%08X\t", firstCode);
  if ((gLog.formatFlags & kZOMLogFormatSecondCode) != 0) {
    writer.writeFormatted("0X%08X\t", secondCode);
  }
  const size_t messageLength = std::strlen(gLog.message);
  // An empty message adds no separating space, so the line then holds only its prefix fields.
  if (messageLength != 0) {
    writer.write(gLog.message, messageLength);
    writer.write(" ", 1);
  }
  if (newline) writer.write("\n", 1);
  // Independent of the entry's own newline: with both, a blank line follows; with the flag alone,
  // the line still ends.
  if ((gLog.formatFlags & kZOMLogFormatExtraNewline) != 0) writer.write("\n", 1);
  // A failed write is reported before any flush is tried.
  if (writer.status != ZOM_SUCCESS) return writer.status;
  return (gLog.formatFlags & kZOMLogFormatFlush) != 0 ? flushTargets() : kCommandSuccess;
}

// --- Entries --------------------------------------------------------------------------------

// Whether an entry of these categories is written at all; without targets and callback, or
// outside the filter, it is dropped with success.
bool accepts(uint32_t firstCode) {
  if (gLog.targets == 0 && gLog.callback.function == nullptr) return false;
  // One common bit is enough: filter 0x6 passes category 0x4 and drops 0x1. A category of 0 never
  // passes, whatever the filter.
  return (firstCode & gLog.filter) != 0;
}

// The values are matched by position, so their order here must follow the field order of
// ZOMLogDateTime.
ZOMLogDateTime publicTime(const ZOMDateTime& time) {
  return {time.flags, time.year,   time.month,  time.dayOfWeek,  time.day,
          time.hour,  time.minute, time.second, time.millisecond};
}

// Writes the entry whose message is in gLog.message to the targets, then hands it to the callback.
CommandStatus emitEntry(uint32_t firstCode, uint32_t secondCode, bool newline) {
  // The clock is read only when a callback or a date or time field will use it, and once per
  // entry, so the line and the callback show the same moment.
  const bool wantsTime =
      gLog.callback.function != nullptr ||
      (gLog.targets != 0 && (gLog.formatFlags & (kZOMLogFormatDate | kZOMLogFormatTime)) != 0);
  ZOMDateTime time{};
  // A clock failure does not fail the entry: the line leaves out date and time, and the callback
  // gets a null time.
  const bool hasTime = wantsTime && gClock(&time) == ZOM_SUCCESS;
  if (gLog.targets != 0) {
    const CommandStatus status =
        writeLine(newline, hasTime ? &time : nullptr, firstCode, secondCode);
    // When writing the line fails, the callback is not called for this entry.
    if (status != kCommandSuccess) return status;
  }
  if (gLog.callback.function == nullptr) return kCommandSuccess;
  const ZOMLogDateTime callbackTime = publicTime(time);
  // The newline request is merged into the flags, so the callback sees the same bit for an entry's
  // own newline and for the format setting. The record and its time are locals and end with this
  // call; a callback that needs them later must copy them.
  const ZOMLogCallbackRecord record{
      gLog.formatFlags | (newline ? static_cast<uint32_t>(kZOMLogFormatExtraNewline) : 0u),
      secondCode,
      firstCode,
      0,
      hasTime ? &callbackTime : nullptr,
      gLog.depth,
      0,
      gLog.message};
  // The callback's return value becomes the status of the whole entry.
  return gLog.callback.function(&record, gLog.callback.data);
}

CommandStatus writeLogEntry(const ZOMLogEntry* entry) {
  if (entry == nullptr) return kStatusNullArgument;
  // Checked before formatting, so a dropped entry succeeds even when its format is not valid.
  if (!accepts(entry->firstCode)) return kCommandSuccess;
  size_t length = 0;
  if (!formatLogMessage(gLog.message, sizeof gLog.message, entry->format, entry->arguments,
                        &length)) {
    return kStatusLogInvalid;
  }
  return emitEntry(entry->firstCode, entry->secondCode, entry->newline != 0);
}

// --- Targets --------------------------------------------------------------------------------

CommandStatus openLogFile(const char* path) {
  if (path != nullptr) {
    // A path of 259 characters fits with its NUL. At 260 or more, no NUL lies within the range
    // searched, and the call is refused with the stored path unchanged.
    const size_t length = strnlen(path, kLogPathCapacity);
    if (length == kLogPathCapacity) return kStatusLogInvalid;
    std::memcpy(gLog.path, path, length + 1);
  } else if (gLog.path[0] == 0) {
    return kStatusLogInvalid;
  }
  ZOMTextFile* file = nullptr;
  if (ZOMTextFile_CreateAndOpen(&file, ZOMSystem_GetAllocator(), gLog.path, kLogFileMode) !=
      ZOM_SUCCESS) {
    // A failed call may still have produced an object, which has to be freed here because gLog
    // never takes it over.
    if (file != nullptr) ZOMTextFile_Destroy(&file);
    return kStatusLogFailed;
  }
  if (file == nullptr) return kStatusLogFailed;
  // The object and its target bit are set together, and only after the open succeeded, so the bit
  // is never on without a file.
  gLog.file = file;
  gLog.targets |= kZOMLogTargetFile;
  return kCommandSuccess;
}

CommandStatus openTarget(const ZOMLogTarget* target) {
  if (target == nullptr) return kStatusNullArgument;
  // One target per call: a mask combining several bits matches no case and is refused.
  switch (target->target) {
    case kZOMLogTargetStandardOutput:
    case kZOMLogTargetStandardOutputSecond:
    case kZOMLogTargetFile:
      // For the file target this also protects gLog.file: opening over a live file would lose the
      // only pointer to it.
      if ((gLog.targets & target->target) != 0) return kStatusLogAlreadySet;
      if (target->target == kZOMLogTargetFile) return openLogFile(target->path);
      gLog.targets |= target->target;
      return kCommandSuccess;
    default:
      return kStatusLogInvalid;
  }
}

CommandStatus closeTarget(uint32_t target) {
  switch (target) {
    case 0:
      return kStatusNullArgument;
    case kZOMLogTargetStandardOutput:
    case kZOMLogTargetStandardOutputSecond:
      // Clearing a bit that is already off is harmless, so closing a standard output target twice
      // succeeds both times.
      gLog.targets &= ~target;
      return kCommandSuccess;
    case kZOMLogTargetFile:
      return closeDebugLogFile();
    default:
      return kStatusLogInvalid;
  }
}

// --- Settings and callback ------------------------------------------------------------------

// Writes the old value to `previous` when given, then stores the new one when it is valid.
CommandStatus exchangeSetting(uint32_t* setting, uint32_t value, uintptr_t previous,
                              uint32_t allowed) {
  // Done before the check, so the caller learns the current value even when the new one is
  // refused.
  if (auto* out = pointerArgument<uint32_t>(previous)) *out = *setting;
  // Any bit outside the allowed mask refuses the whole value. The filter passes UINT32_MAX as its
  // mask, which makes every value valid.
  if ((value & ~allowed) != 0) return kStatusLogInvalid;
  *setting = value;
  return kCommandSuccess;
}

CommandStatus readSetting(uint32_t setting, uintptr_t out) {
  auto* value = pointerArgument<uint32_t>(out);
  if (value == nullptr) return kStatusNullArgument;
  *value = setting;
  return kCommandSuccess;
}

// The depth stops at both ends: an extra step out at 0 is ignored, and the upper limit avoids
// signed overflow.
void changeIndent(bool deeper) {
  if (deeper && gLog.depth < INT32_MAX) ++gLog.depth;
  if (!deeper && gLog.depth > 0) --gLog.depth;
}

CommandStatus setCallback(const ZOMLogCallback* callback, uintptr_t numberOut) {
  if (callback == nullptr) return kStatusNullArgument;
  // A callback is never replaced in place; the current one has to be removed with its number
  // first.
  if (gLog.callback.function != nullptr) return kStatusLogAlreadySet;
  if (callback->function == nullptr) return kStatusLogInvalid;
  // Function and data are copied, so the caller's structure need not outlive the call.
  gLog.callback = *callback;
  // Every registration gets a new number, asked for or not, so that a number handed out for an
  // earlier registration can never remove a later callback. It wraps past 0, which is no number.
  uint32_t next = static_cast<uint32_t>(gLog.registration) + 1;
  // After 2147483647 the sum no longer fits a positive int32_t, and the next number is 1.
  if (next == 0 || next > static_cast<uint32_t>(INT32_MAX)) next = 1;
  gLog.registration = static_cast<int32_t>(next);
  if (auto* out = pointerArgument<uint32_t>(numberOut)) *out = next;
  return kCommandSuccess;
}

CommandStatus clearCallback(uint32_t number) {
  // Refused before the comparison, because the stored number is itself 0 until the first
  // registration.
  if (number == 0) return kStatusNullArgument;
  if (static_cast<int32_t>(number) != gLog.registration) return kStatusLogInvalid;
  // The number stays stored, so clearing again with it succeeds and changes nothing until the next
  // registration.
  gLog.callback = {};
  return kCommandSuccess;
}

// --- Diagnostics ----------------------------------------------------------------------------

CommandStatus sleepRepeatedly(uint32_t repeats, uint32_t milliseconds) {
  // Blocks the calling thread for about repeats times milliseconds, so 3 and 100 give some 300 ms;
  // 0 repeats returns at once. A lock the caller holds stays held meanwhile.
  for (uint32_t i = 0; i < repeats; ++i) ZOMThread_Sleep(milliseconds);
  return kCommandSuccess;
}

CommandStatus readStatusQueueSize(uintptr_t out) {
  // The caller's variable must be 64 bits wide here, unlike the 32-bit ones of the setting
  // commands.
  auto* size = pointerArgument<uint64_t>(out);
  if (size == nullptr) return kStatusNullArgument;
  *size = statusQueueSize();
  return kCommandSuccess;
}

}  // namespace

CommandStatus writeDebugLogText(uint32_t category, uint32_t code, const char* text) {
  if (!accepts(category)) return kCommandSuccess;
  if (text == nullptr) return kStatusLogInvalid;
  // At most 1023 bytes are taken, which leaves room for the NUL; longer text is cut. The text is
  // copied rather than formatted, so percent signs stay as they are.
  const size_t length = strnlen(text, sizeof gLog.message - 1);
  std::memcpy(gLog.message, text, length);
  gLog.message[length] = 0;
  // No newline is requested, so consecutive texts share a line unless the extra newline flag is
  // on.
  return emitEntry(category, code, false);
}

void resetDebugLogState() {
  // An open file is closed rather than dropped: dropping it would lose what was written and keep
  // the file locked.
  closeDebugLogFile();
  gLog = DebugLogState{};
}

CommandStatus closeDebugLogFile() {
  // The bit goes off first and unconditionally, so the target is off whatever the close returns.
  gLog.targets &= ~static_cast<uint32_t>(kZOMLogTargetFile);
  if (gLog.file == nullptr) return kCommandSuccess;
  const ZOMStatus status = ZOMTextFile_Close(gLog.file, kZOMTextCloseKeep);
  // A file whose contents could not be kept is discarded, so that the object is always freed.
  if (status != ZOM_SUCCESS) ZOMTextFile_Close(gLog.file, kZOMTextCloseDiscard);
  ZOMTextFile_Destroy(&gLog.file);
  gLog.file = nullptr;
  // The status of the first close, even when the discarding one followed it.
  return status;
}

void setDebugLogClock(DebugLogClock clock) {
  gClock = clock != nullptr ? clock : ZOMTime_GetUtcTime;
}

CommandStatus debugLogCommand(uint32_t opcode, uintptr_t first, uintptr_t second) {
  switch (opcode) {
    case ZOM_CMD_GET_LOG_FORMAT:
      return readSetting(gLog.formatFlags, first);
    case ZOM_CMD_SET_LOG_FORMAT:
      return exchangeSetting(&gLog.formatFlags, lowWord(first), second, kZOMLogFormatAll);
    case ZOM_CMD_GET_LOG_FILTER:
      return readSetting(gLog.filter, first);
    case ZOM_CMD_SET_LOG_FILTER:
      return exchangeSetting(&gLog.filter, lowWord(first), second, UINT32_MAX);
    case ZOM_CMD_LOG_INDENT:
      // The whole word is tested here, not just its low 32 bits: any nonzero value indents, 0
      // steps back.
      changeIndent(first != 0);
      return kCommandSuccess;
    case ZOM_CMD_OPEN_LOG_TARGET:
      return openTarget(pointerArgument<const ZOMLogTarget>(first));
    case ZOM_CMD_CLOSE_LOG_TARGET:
      return closeTarget(lowWord(first));
    case ZOM_CMD_SET_LOG_CALLBACK:
      return setCallback(pointerArgument<const ZOMLogCallback>(first), second);
    case ZOM_CMD_CLEAR_LOG_CALLBACK:
      return clearCallback(lowWord(first));
    case ZOM_CMD_WRITE_LOG:
      return writeLogEntry(pointerArgument<const ZOMLogEntry>(first));
    case ZOM_CMD_SELECT_TRACE_SINK:
      return statusFromResult(kCommandModuleLog, selectTraceSink(static_cast<int>(lowWord(first))));
    case ZOM_CMD_SLEEP:
      return sleepRepeatedly(lowWord(first), lowWord(second));
    case ZOM_CMD_GET_STATUS_QUEUE_SIZE:
      return readStatusQueueSize(first);
    default:
      return kStatusUnknownCommand;
  }
}
