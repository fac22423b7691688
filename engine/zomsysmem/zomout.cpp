/*
 * Routes text messages to a stream's sinks (standard output, files it opens, caller callbacks)
 * once a level mask and a chain of filters have let them through. The write functions go through
 * passText or passFormat into pass, which tests the mask, runs the filters, formats if needed and
 * hands one ZOMOutMessage to dispatch. Both tables, the flags, mask, depth and format buffer sit
 * in one ZOMOutput record, guarded by its critical section when it was created with one.
 * ZOMOut_Create comes first and ZOMOut_Destroy last, since the latter also closes the files of
 * file sinks.
 */
#include "zomsysmem/zomout.h"

#include <stdio.h>
#include <string.h>

#include "zomsysmem/zomcritsection.h"
#include "zomsysmem/zomerror.h"
#include "zomsysmem/zommemory.h"
#include "zomsysmem/zomsystemcontext.h"

namespace {

// One entry of either table. Filters and sinks share the callback type, so the table an entry sits
// in decides whether a failing status stops the message or is only reported.
struct ZOMOutSink {
  // Unique within its table, given by freeId when the entry is added, and the handle that
  // ZOMOut_RemoveSink takes.
  uint32_t id;
  uint32_t kind;
  ZOMOutSinkFn callback;
  void* context; /* the FILE of a file sink; the caller's context for callbacks and filters */
};

}  // namespace

/* One zero-filled allocation: the record, then bufferLength bytes of format buffer. */
struct ZOMOutput {
  // Kept so that ZOMOut_Destroy returns the record to the allocator it came from.
  ZOMAllocator* allocator;
  // Clamped by ZOMOut_Create to the minimum and maximum lengths; pass relies on the upper bound
  // for its stack buffer.
  uint64_t bufferLength;
  // A message passes when its level shares at least one bit with this mask.
  uint32_t levelMask;
  uint32_t flags;
  int32_t depth;
  ZOMCritSection* lock; /* only when created with kZOMOutLocked */
  // Entries 0 to sinkCount - 1 are in use, newest first, without gaps. The filters table keeps the
  // same order.
  ZOMOutSink sinks[kZOMOutMaxSinks];
  uint64_t sinkCount;
  ZOMOutSink filters[kZOMOutMaxSinks];
  uint64_t filterCount;
  /* Formatted writes in progress on this stream. A sink may write to its own stream again; the
     inner write must then not overwrite the text that the outer one is still handing round. */
  uint32_t formatting;
  // Points just behind this record in the same allocation, so it is never freed on its own.
  char* formatBuffer;
};

namespace {

const char* const kSourceFile = ZOM_SOURCE_FILE("zomsystem/zomout");
const char* const kSinkSourceFile = ZOM_SOURCE_FILE("zomsystem/android/zomout_linux");
constexpr ZOMStatus kNotFound = ZOM_STATUS_ERROR(kZOMModuleOutput, kZOMReasonNotFound);
constexpr ZOMStatus kInvalid = ZOM_STATUS_ERROR(kZOMModuleOutput, kZOMReasonInvalidArgument);
constexpr ZOMStatus kDepthZero = ZOM_STATUS_ERROR(kZOMModuleOutput, kZOMReasonWrongState);
constexpr ZOMStatus kNoMemory = ZOM_STATUS_ERROR(kZOMModuleOutput, kZOMReasonOutOfMemory);
constexpr ZOMStatus kNull = ZOM_STATUS_ERROR(kZOMModuleOutput, kZOMReasonNullArgument);
constexpr ZOMStatus kTableFull = ZOM_STATUS_ERROR(kZOMModuleOutput, kZOMReasonTableFull);
constexpr ZOMStatus kOpenFailed = ZOM_STATUS_ERROR(kZOMModuleOutput, kZOMReasonWriteFailed);
constexpr ZOMStatus kNullStream = ZOM_STATUS_ERROR(kZOMModuleOutput, kZOMReasonNullHandle);

constexpr size_t kPrefixSize = 64;

// The line is a parameter because __LINE__ has to expand where the error is found; expanded in
// here it would name this function for all errors.
ZOMStatus fail(ZOMStatus code, int line) { return ZOMError_SetAt(code, line, kSourceFile); }

// ---- Built-in sinks ---------------------------------------------------------------------------

// Date, time, code, level and depth tabs, each only while room is left in the 64-byte buffer.
void buildPrefix(const ZOMOutMessage* message, char (&prefix)[kPrefixSize]) {
  // Characters written so far, not counting the terminator. It has to stay at or below 63, or the
  // unsigned subtractions from kPrefixSize would wrap.
  size_t used = 0;
  prefix[0] = '\0';
  auto roomLeft = [&] { return used + 1 < kPrefixSize; };
  const ZOMDateTime* time = message->time;
  if ((message->flags & kZOMOutDate) != 0 && time != nullptr && roomLeft()) {
    used += ZOMSystem_Format8(prefix + used, kPrefixSize - used, "%04u%02u%02u\t",
                              unsigned{time->year}, unsigned{time->month}, unsigned{time->day});
  }
  if ((message->flags & kZOMOutTime) != 0 && time != nullptr && roomLeft()) {
    used += ZOMSystem_Format8(prefix + used, kPrefixSize - used, "%02u%02u%02u.%03u\t",
                              unsigned{time->hour}, unsigned{time->minute}, unsigned{time->second},
                              unsigned{time->millisecond});
  }
  if ((message->flags & kZOMOutCode) != 0 && roomLeft()) {
    used += ZOMSystem_Format8(prefix + used, kPrefixSize - used, "%08X\t", message->code);
  }
  if ((message->flags & kZOMOutLevel) != 0 && roomLeft()) {
    used += ZOMSystem_Format8(prefix + used, kPrefixSize - used, "%08X\t", message->level);
  }
  // The depth counts as unsigned here, so a negative depth fills the room left with tabs.
  uint64_t tabs = static_cast<uint32_t>(message->depth);
  // One byte is held back for the terminator. With all four parts on, for example "20240305",
  // "140709.042", code and level, each with its tab, used is 9 + 11 + 9 + 9 = 38, so a depth of 30
  // is cut to 25 tabs.
  const uint64_t room = kPrefixSize - 1 - used;
  if (tabs > room) tabs = room;
  memset(prefix + used, '\t', tabs);
  prefix[used + tabs] = '\0';
}

ZOMStatus consoleSink(const ZOMOutMessage* message, void*) {
  char prefix[kPrefixSize];
  buildPrefix(message, prefix);
  if (prefix[0] != '\0') printf("%s", prefix);
  // The text goes through "%s" so that percent signs in a message are printed and not taken as
  // conversions.
  printf("%s", message->text);
  if ((message->flags & kZOMOutNewline) != 0) putchar('\n');
  return ZOM_SUCCESS;
}

// Shared by the stdout and file sinks. The newline is written before the flush, so a flushed line
// reaches the file complete.
ZOMStatus writeToFile(const ZOMOutMessage* message, FILE* file) {
  if (file == nullptr) return ZOM_SUCCESS;
  char prefix[kPrefixSize];
  buildPrefix(message, prefix);
  if (prefix[0] != '\0') fputs(prefix, file);
  fputs(message->text, file);
  if ((message->flags & kZOMOutNewline) != 0) fputc('\n', file);
  if ((message->flags & kZOMOutFlush) != 0) fflush(file);
  return ZOM_SUCCESS;
}

ZOMStatus stdoutSink(const ZOMOutMessage* message, void*) { return writeToFile(message, stdout); }

ZOMStatus fileSink(const ZOMOutMessage* message, void* context) {
  return writeToFile(message, static_cast<FILE*>(context));
}

// Only file sinks own their context, as makeSink opened that file. The context of a callback or
// filter belongs to the caller and is left alone.
void closeSink(ZOMOutSink& sink) {
  if (sink.kind == kZOMOutSinkFile && sink.context != nullptr) {
    fclose(static_cast<FILE*>(sink.context));
    sink.context = nullptr;
  }
}

// ---- Tables -----------------------------------------------------------------------------------

bool idTaken(const ZOMOutSink* table, uint64_t count, uint32_t id) {
  for (uint64_t i = 0; i < count; ++i) {
    if (table[i].id == id) return true;
  }
  return false;
}

// Ids start at kind * 1000 and count up to the first one not in the table, so kind 3 would give
// 3000, then 3001. The id of a removed entry can be handed out again, and a caller must not keep
// using it after the removal.
uint32_t freeId(const ZOMOutSink* table, uint64_t count, uint32_t kind) {
  uint32_t id = kind * 1000;
  while (idTaken(table, count, id)) ++id;
  return id;
}

// Shifts the table up by one entry, so the caller must have made sure that count is below the
// capacity; makeSink does this check. Putting the entry in front makes the latest sink or filter
// run first.
void insertFirst(ZOMOutSink* table, uint64_t& count, const ZOMOutSink& sink) {
  memmove(table + 1, table, count * sizeof(ZOMOutSink));
  table[0] = sink;
  ++count;
}

// Removes, from the last entry to the first, every entry with the id; returns how many went.
uint64_t removeFrom(ZOMOutSink* table, uint64_t& count, uint32_t id) {
  uint64_t removed = 0;
  // Going downwards keeps the walk correct while entries disappear: the memmove only shifts
  // entries that were already visited. The decrement inside the condition lets the unsigned index
  // reach 0 without wrapping in the body, and an empty table skips the loop.
  for (uint64_t i = count; i-- > 0;) {
    if (id != ZOM_OUT_ALL_SINKS && table[i].id != id) continue;
    // Must come before the memmove, which overwrites this entry and with it the only pointer to
    // the open file.
    closeSink(table[i]);
    memmove(table + i, table + i + 1, (count - i - 1) * sizeof(ZOMOutSink));
    --count;
    ++removed;
  }
  return removed;
}

// Checks the combination of kind, callback and path and makes the entry (opening a file sink's
// file) once the table is known to have room, so a refused sink never truncates its file.
ZOMStatus makeSink(uint32_t kind, ZOMOutSinkFn callback, const void* pathOrContext,
                   uint64_t tableCount, ZOMOutSink* sink) {
  switch (kind) {
    case kZOMOutSinkConsole:
    case kZOMOutSinkStdout:
      if (callback != nullptr || pathOrContext != nullptr) return fail(kInvalid, __LINE__);
      *sink = {0, kind, kind == kZOMOutSinkConsole ? consoleSink : stdoutSink, nullptr};
      break;
    case kZOMOutSinkFile:
      if (callback != nullptr || pathOrContext == nullptr) return fail(kInvalid, __LINE__);
      *sink = {0, kind, fileSink, nullptr};
      break;
    case kZOMOutSinkCallback:
    case kZOMOutSinkFilter:
      if (callback == nullptr) return fail(kInvalid, __LINE__);
      *sink = {0, kind, callback, const_cast<void*>(pathOrContext)};
      break;
    default:
      return fail(kInvalid, __LINE__);
  }
  // Tested after the arguments, so a bad combination is reported as invalid even when the table is
  // full.
  if (tableCount >= kZOMOutMaxSinks) return fail(kTableFull, __LINE__);
  if (kind == kZOMOutSinkFile) {
    // Mode "w" empties an existing file. From here the stream owns the handle, and closeSink gives
    // it back.
    FILE* file = fopen(static_cast<const char*>(pathOrContext), "w");
    if (file == nullptr) {
      return ZOMError_SetTextAt(kOpenFailed, static_cast<const char*>(pathOrContext), __LINE__,
                                kSinkSourceFile);
    }
    sink->context = file;
  }
  return ZOM_SUCCESS;
}

// ---- Passing a message ------------------------------------------------------------------------

ZOMStatus dispatch(ZOMOutput* stream, ZOMOutMessage* message) {
  // Lives only for this call, so a sink that wants the time later has to copy it and not keep
  // message->time. Filters run before this point and see a null time.
  ZOMDateTime now{};
  if ((message->flags & (kZOMOutTime | kZOMOutDate)) != 0) {
    ZOMTime_GetUtcTime(&now);
    message->time = &now;
  }
  ZOMStatus result = ZOM_SUCCESS;
  for (uint64_t i = 0; i < stream->sinkCount; ++i) {
    const ZOMOutSink& sink = stream->sinks[i];
    const ZOMStatus status = sink.callback(message, sink.context);
    // A failing sink does not keep the later ones from getting the message. If several fail, the
    // caller gets the status of the last failure.
    if (ZOM_STATUS_FAILED(status)) result = status;
  }
  return result;
}

// Stops at the first filter that fails, and later filters are not asked. That status goes back
// through pass to the writer, so a message held back by a filter shows up as a failed write.
ZOMStatus runFilters(ZOMOutput* stream, const ZOMOutMessage& message) {
  for (uint64_t i = 0; i < stream->filterCount; ++i) {
    const ZOMOutSink& filter = stream->filters[i];
    const ZOMStatus status = filter.callback(&message, filter.context);
    if (ZOM_STATUS_FAILED(status)) return status;
  }
  return ZOM_SUCCESS;
}

// A plain write passes its text; a formatted one passes null and a formatter, which fills a buffer
// only once the filters have let the message through.
template <typename Formatter>
ZOMStatus pass(ZOMOutput* stream, uint32_t level, uint32_t code, bool line, const char* text,
               Formatter formatText) {
  // Held until the sinks have returned, so on a locked stream messages from different threads do
  // not mix and the tables cannot be changed by another thread meanwhile.
  ZOMCritSectionGuard lock(stream->lock);
  // A masked message counts as success. A level of 0 shares no bit with any mask and is always
  // dropped, and without sinks the filters are not run at all.
  if ((level & stream->levelMask) == 0 || stream->sinkCount == 0) return ZOM_SUCCESS;
  ZOMOutMessage message{};
  // The newline flag is added for this message only. If the stream's own flags already contain it,
  // the plain write functions end their lines too.
  message.flags = stream->flags | (line ? uint32_t{kZOMOutNewline} : 0u);
  message.code = code;
  message.level = level;
  message.depth = stream->depth;
  message.text = text;
  // For a formatted write message.text is still null here, so a filter has to check it before
  // reading.
  ZOMStatus status = runFilters(stream, message);
  if (ZOM_STATUS_FAILED(status)) return status;
  if (text != nullptr) return dispatch(stream, &message);
  // Takes the place of the shared buffer when a sink writes formatted text to the stream that is
  // calling it. Every such inner call has its own array on the stack, so deeper nesting works as
  // well, at the price of that much stack per level.
  char nested[kZOMOutMaxBufferLength];
  char* buffer = stream->formatting == 0 ? stream->formatBuffer : nested;
  // Raised before the sinks run, so that a write made from inside one of them sees a value above 0
  // and leaves formatBuffer alone; lowered again once the text is no longer needed.
  ++stream->formatting;
  formatText(buffer, stream->bufferLength);
  message.text = buffer;
  status = dispatch(stream, &message);
  --stream->formatting;
  return status;
}

// Null text is refused here because pass takes a null text to mean a formatted message. The empty
// formatter only satisfies the template and is never run.
ZOMStatus passText(ZOMOutput* stream, uint32_t level, uint32_t code, bool line, const char* text) {
  if (text == nullptr) return kNull;
  if (stream == nullptr) return kNullStream;
  return pass(stream, level, code, line, text, [](char*, uint64_t) {});
}

ZOMStatus passFormat(ZOMOutput* stream, uint32_t level, uint32_t code, bool line,
                     const char* format, va_list arguments) {
  if (format == nullptr) return kNull;
  if (stream == nullptr) return kNullStream;
  // The argument list is read at most once, when the formatter runs; all sinks then share the
  // resulting text. A message stopped by the mask or a filter leaves the list unread.
  return pass(stream, level, code, line, nullptr, [&](char* buffer, uint64_t size) {
    ZOMSystem_FormatV8(buffer, size, format, arguments);
  });
}

// Reads one field of the record under the lock, chosen by a member pointer. The caller hands in
// its own __LINE__, so an error names the public function and not this template.
template <typename T>
ZOMStatus getField(ZOMOutput* stream, T ZOMOutput::*field, T* out, int line) {
  if (stream == nullptr) return fail(kNullStream, line);
  if (out == nullptr) return fail(kNull, line);
  ZOMCritSectionGuard lock(stream->lock);
  *out = stream->*field;
  return ZOM_SUCCESS;
}

template <typename T>
ZOMStatus setField(ZOMOutput* stream, T ZOMOutput::*field, T value, int line) {
  if (stream == nullptr) return fail(kNullStream, line);
  ZOMCritSectionGuard lock(stream->lock);
  stream->*field = value;
  return ZOM_SUCCESS;
}

}  // namespace

extern "C" {

ZOMStatus ZOMOut_Create(ZOMOutput** stream, ZOMAllocator* allocator, uint32_t flags,
                        uint64_t bufferLength) {
  if (stream == nullptr) return fail(kNull, __LINE__);
  *stream = nullptr;
  // Lengths out of range are adjusted silently: 0 becomes the minimum, and a huge value becomes
  // the maximum, which also keeps the size sum below from overflowing.
  if (bufferLength < kZOMOutMinBufferLength) bufferLength = kZOMOutMinBufferLength;
  if (bufferLength > kZOMOutMaxBufferLength) bufferLength = kZOMOutMaxBufferLength;
  // The zero fill matters: it gives empty tables, depth 0, a null lock and a formatting count of
  // 0, none of which are set below.
  auto* created =
      static_cast<ZOMOutput*>(ZOMMemory_Calloc(allocator, 1, sizeof(ZOMOutput) + bufferLength));
  if (created == nullptr) return fail(kNoMemory, __LINE__);
  created->allocator = allocator;
  created->bufferLength = bufferLength;
  created->levelMask = 0xFFFFFFFFu;
  created->flags = flags;
  created->formatBuffer = reinterpret_cast<char*>(created + 1);
  if ((flags & kZOMOutLocked) != 0) {
    const ZOMStatus status = ZOMCritSection_Create(&created->lock, allocator);
    if (ZOM_STATUS_FAILED(status)) {
      // The caller's pointer is still null at this point, so a failed creation leaves nothing
      // behind to destroy.
      ZOMMemory_Free(allocator, created);
      return fail(ZOM_STATUS_RETAG(status, kZOMModuleOutput), __LINE__);
    }
  }
  *stream = created;
  return ZOM_SUCCESS;
}

ZOMStatus ZOMOut_Destroy(ZOMOutput** stream) {
  if (stream == nullptr) return fail(kNull, __LINE__);
  ZOMOutput* doomed = *stream;
  if (doomed == nullptr) return fail(kNullStream, __LINE__);
  // Waits for a write in progress on another thread to finish. Callers must still make sure that
  // no one uses the stream afterwards, because the record is freed below.
  if (doomed->lock != nullptr) ZOMCritSection_Enter(doomed->lock);
  *stream = nullptr;
  removeFrom(doomed->filters, doomed->filterCount, ZOM_OUT_ALL_SINKS);
  removeFrom(doomed->sinks, doomed->sinkCount, ZOM_OUT_ALL_SINKS);
  // The section is destroyed while held; that releases it.
  if (doomed->lock != nullptr) ZOMCritSection_Destroy(&doomed->lock);
  ZOMMemory_Free(doomed->allocator, doomed);
  return ZOM_SUCCESS;
}

ZOMStatus ZOMOut_GetFlags(ZOMOutput* stream, uint32_t* flags) {
  return getField(stream, &ZOMOutput::flags, flags, __LINE__);
}

// The lock is made only in ZOMOut_Create, so setting or clearing kZOMOutLocked here does not
// change whether the stream is locked. Other flags take effect from the next message.
ZOMStatus ZOMOut_SetFlags(ZOMOutput* stream, uint32_t flags) {
  return setField(stream, &ZOMOutput::flags, flags, __LINE__);
}

ZOMStatus ZOMOut_GetLevelMask(ZOMOutput* stream, uint32_t* mask) {
  return getField(stream, &ZOMOutput::levelMask, mask, __LINE__);
}

ZOMStatus ZOMOut_SetLevelMask(ZOMOutput* stream, uint32_t mask) {
  return setField(stream, &ZOMOutput::levelMask, mask, __LINE__);
}

ZOMStatus ZOMOut_GetDepth(ZOMOutput* stream, int32_t* depth) {
  return getField(stream, &ZOMOutput::depth, depth, __LINE__);
}

ZOMStatus ZOMOut_SetDepth(ZOMOutput* stream, int32_t depth) {
  return setField(stream, &ZOMOutput::depth, depth, __LINE__);
}

ZOMStatus ZOMOut_IncreaseDepth(ZOMOutput* stream) {
  if (stream == nullptr) return fail(kNullStream, __LINE__);
  ZOMCritSectionGuard lock(stream->lock);
  ++stream->depth;
  return ZOM_SUCCESS;
}

ZOMStatus ZOMOut_DecreaseDepth(ZOMOutput* stream) {
  if (stream == nullptr) return fail(kNullStream, __LINE__);
  ZOMCritSectionGuard lock(stream->lock);
  // Only exactly 0 is refused. A negative depth set through ZOMOut_SetDepth is lowered further.
  if (stream->depth == 0) return fail(kDepthZero, __LINE__);
  --stream->depth;
  return ZOM_SUCCESS;
}

// The kind picks the table, so filters and sinks each have their own capacity. On failure the
// table is unchanged and the caller's id is not written.
ZOMStatus ZOMOut_AddSink(ZOMOutput* stream, uint32_t kind, ZOMOutSinkFn callback,
                         const void* pathOrContext, uint32_t* id) {
  if (id == nullptr) return fail(kInvalid, __LINE__);
  if (stream == nullptr) return kNullStream;
  ZOMCritSectionGuard lock(stream->lock);
  const bool filter = kind == kZOMOutSinkFilter;
  ZOMOutSink* table = filter ? stream->filters : stream->sinks;
  uint64_t& count = filter ? stream->filterCount : stream->sinkCount;
  ZOMOutSink sink{};
  const ZOMStatus status = makeSink(kind, callback, pathOrContext, count, &sink);
  if (status != ZOM_SUCCESS) return status;
  sink.id = freeId(table, count, kind);
  insertFirst(table, count, sink);
  *id = sink.id;
  return ZOM_SUCCESS;
}

// Looks in both tables, closing the files of removed file sinks. An unknown id gives kNotFound,
// while ZOM_OUT_ALL_SINKS succeeds even when both tables are empty.
ZOMStatus ZOMOut_RemoveSink(ZOMOutput* stream, uint32_t id) {
  if (stream == nullptr) return kNullStream;
  ZOMCritSectionGuard lock(stream->lock);
  uint64_t removed = removeFrom(stream->filters, stream->filterCount, id);
  removed += removeFrom(stream->sinks, stream->sinkCount, id);
  return removed == 0 && id != ZOM_OUT_ALL_SINKS ? kNotFound : ZOM_SUCCESS;
}

// Any of the four result pointers may be null when that number is not wanted. Both capacities are
// the same constant, as the tables have equal size.
ZOMStatus ZOMOut_GetSinkCounts(ZOMOutput* stream, uint64_t* filterCount, uint64_t* filterCapacity,
                               uint64_t* sinkCount, uint64_t* sinkCapacity) {
  if (stream == nullptr) return fail(kNullStream, __LINE__);
  ZOMCritSectionGuard lock(stream->lock);
  if (filterCount != nullptr) *filterCount = stream->filterCount;
  if (filterCapacity != nullptr) *filterCapacity = kZOMOutMaxSinks;
  if (sinkCount != nullptr) *sinkCount = stream->sinkCount;
  if (sinkCapacity != nullptr) *sinkCapacity = kZOMOutMaxSinks;
  return ZOM_SUCCESS;
}

ZOMStatus ZOMOut_Write(ZOMOutput* stream, uint32_t level, uint32_t code, const char* text) {
  return passText(stream, level, code, false, text);
}

ZOMStatus ZOMOut_WriteLine(ZOMOutput* stream, uint32_t level, uint32_t code, const char* text) {
  return passText(stream, level, code, true, text);
}

ZOMStatus ZOMOut_WriteFormatV(ZOMOutput* stream, uint32_t level, uint32_t code, const char* format,
                              va_list arguments) {
  return passFormat(stream, level, code, false, format, arguments);
}

ZOMStatus ZOMOut_WriteFormatLineV(ZOMOutput* stream, uint32_t level, uint32_t code,
                                  const char* format, va_list arguments) {
  return passFormat(stream, level, code, true, format, arguments);
}

// The variadic forms only wrap the va_list forms. The status is kept in a local so that va_end
// runs before the return.
ZOMStatus ZOMOut_WriteFormat(ZOMOutput* stream, uint32_t level, uint32_t code, const char* format,
                             ...) {
  va_list arguments;
  va_start(arguments, format);
  const ZOMStatus status = ZOMOut_WriteFormatV(stream, level, code, format, arguments);
  va_end(arguments);
  return status;
}

ZOMStatus ZOMOut_WriteFormatLine(ZOMOutput* stream, uint32_t level, uint32_t code,
                                 const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const ZOMStatus status = ZOMOut_WriteFormatLineV(stream, level, code, format, arguments);
  va_end(arguments);
  return status;
}

}  // extern "C"
