/*
 * Output streams (status module 0x07): the engine's diagnostic text.
 *
 * A message carries a level and a code. It passes when its level shares a bit with the stream's
 * level mask; the filters then see it in turn and any of them can stop it; then every sink gets
 * it. Sinks write to the console, the standard output, a file or a caller's callback, each line
 * optionally prefixed with the UTC date, the time, the code, the level and one tab per level of
 * depth. A stream holds at most 10 sinks and 10 filters, the latest added first.
 *
 * A stream created with kZOMOutLocked holds its own recursive critical section for the whole of
 * every operation, callbacks included, so it may be shared between threads and a callback may
 * write to it again. Without that flag a stream is used by one thread at a time. Writing
 * allocates nothing: formatted text goes into the stream's own buffer, cut to its length.
 */
#ifndef ZOMSYSMEM_ZOMOUT_H
#define ZOMSYSMEM_ZOMOUT_H

#include <stdarg.h>
#include <stdint.h>

#include "zomsysmem/zomstatus.h"
#include "zomsysmem/zomtime.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ZOMAllocator ZOMAllocator;
typedef struct ZOMOutput ZOMOutput;

/* Stream flags. */
enum {
  kZOMOutTime = 0x01,    /* prefix each line with the time */
  kZOMOutDate = 0x02,    /* prefix each line with the date */
  kZOMOutCode = 0x04,    /* prefix each line with the message code */
  kZOMOutNewline = 0x08, /* end each message with a newline; the Line writes add it */
  kZOMOutFlush = 0x10,   /* flush the standard-output and file sinks after each message */
  kZOMOutLocked = 0x20,  /* the stream has its own critical section (only at creation) */
  kZOMOutLevel = 0x40    /* prefix each line with the message level */
};

/* Sink kinds; a sink's id is its kind x 1000 plus the lowest number not yet taken. */
enum {
  kZOMOutSinkConsole = 1, /* printf to the standard output, never flushed */
  kZOMOutSinkStdout = 2,  /* fputs to stdout */
  kZOMOutSinkFile = 3,    /* a file opened (truncated) at attachment, closed at removal */
  kZOMOutSinkCallback = 4,
  kZOMOutSinkFilter = 5 /* kept in the filter table; a negative result stops the message */
};

enum { kZOMOutMaxSinks = 10, kZOMOutMinBufferLength = 512, kZOMOutMaxBufferLength = 4096 };

/* The id that ZOMOut_RemoveSink takes to remove every filter and sink. */
#define ZOM_OUT_ALL_SINKS 0xFFFFFFFFu

/* What filters and sinks receive. */
typedef struct ZOMOutMessage {
  uint32_t flags; /* the stream's flags, with kZOMOutNewline added by the Line writes */
  uint32_t code;
  uint32_t level;
  const ZOMDateTime* time; /* UTC; null unless the flags ask for the date or the time */
  int32_t depth;
  const char* text; /* null while the filters of a formatted write run */
} ZOMOutMessage;

/* A negative result is a failure. */
typedef ZOMStatus (*ZOMOutSinkFn)(const ZOMOutMessage* message, void* context);

/* The buffer length is clamped to 512..4096. Level mask all ones, depth 0. 0xC007000F for a null
   out; 0xC007000A without memory; on any failure *stream (when given) is set to null. */
ZOMStatus ZOMOut_Create(ZOMOutput** stream, ZOMAllocator* allocator, uint32_t flags,
                        uint64_t bufferLength);

/* Sets *stream to null, removes every filter and sink (closing files) and frees the stream.
   0xC007000F for a null address, 0xC007001F for a null stream. */
ZOMStatus ZOMOut_Destroy(ZOMOutput** stream);

/* Accessors: 0xC007001F for a null stream, 0xC007000F for a null out. Setting kZOMOutLocked
   after creation gives the stream no lock. Lowering the depth below 0 fails with 0xC0070007. */
ZOMStatus ZOMOut_GetFlags(ZOMOutput* stream, uint32_t* flags);
ZOMStatus ZOMOut_SetFlags(ZOMOutput* stream, uint32_t flags);
ZOMStatus ZOMOut_GetLevelMask(ZOMOutput* stream, uint32_t* mask);
ZOMStatus ZOMOut_SetLevelMask(ZOMOutput* stream, uint32_t mask);
ZOMStatus ZOMOut_GetDepth(ZOMOutput* stream, int32_t* depth);
ZOMStatus ZOMOut_SetDepth(ZOMOutput* stream, int32_t depth);
ZOMStatus ZOMOut_IncreaseDepth(ZOMOutput* stream);
ZOMStatus ZOMOut_DecreaseDepth(ZOMOutput* stream);

/* Attaches a sink (kinds 1 to 4) or a filter (kind 5) and hands out its id. Console and
   standard-output sinks take neither callback nor path; a file sink takes a path (a const char*)
   and no callback; callbacks and filters take a callback, and pathOrContext is handed to it.
   0xC0070005 for a null id out, an unknown kind or a wrong combination; 0xC007001F for a null
   stream; 0xC0070012 when the table is full; 0xC007001A when the file cannot be opened. */
ZOMStatus ZOMOut_AddSink(ZOMOutput* stream, uint32_t kind, ZOMOutSinkFn callback,
                         const void* pathOrContext, uint32_t* id);

/* Removes every filter and sink with this id (ZOM_OUT_ALL_SINKS: all of them). 0xC0070002 when
   none had it; 0xC007001F for a null stream. */
ZOMStatus ZOMOut_RemoveSink(ZOMOutput* stream, uint32_t id);

/* Each out may be null; both capacities are 10. */
ZOMStatus ZOMOut_GetSinkCounts(ZOMOutput* stream, uint64_t* filterCount, uint64_t* filterCapacity,
                               uint64_t* sinkCount, uint64_t* sinkCapacity);

/* Passes a message. 0 when the level is outside the mask or there is no sink (no filter is
   called either). 0xC007000F for a null text or format and 0xC007001F for a null stream (neither
   recorded); a filter's negative result, or the last negative result of the sinks (every sink
   is still called). The Line forms end the message with a newline. */
ZOMStatus ZOMOut_Write(ZOMOutput* stream, uint32_t level, uint32_t code, const char* text);
ZOMStatus ZOMOut_WriteLine(ZOMOutput* stream, uint32_t level, uint32_t code, const char* text);
ZOMStatus ZOMOut_WriteFormat(ZOMOutput* stream, uint32_t level, uint32_t code, const char* format,
                             ...)
#if defined(__GNUC__) || defined(__clang__)
    __attribute__((format(printf, 4, 5)))
#endif
    ;
ZOMStatus ZOMOut_WriteFormatV(ZOMOutput* stream, uint32_t level, uint32_t code, const char* format,
                              va_list arguments);
ZOMStatus ZOMOut_WriteFormatLine(ZOMOutput* stream, uint32_t level, uint32_t code,
                                 const char* format, ...)
#if defined(__GNUC__) || defined(__clang__)
    __attribute__((format(printf, 4, 5)))
#endif
    ;
ZOMStatus ZOMOut_WriteFormatLineV(ZOMOutput* stream, uint32_t level, uint32_t code,
                                  const char* format, va_list arguments);

#ifdef __cplusplus
}
#endif

#endif /* ZOMSYSMEM_ZOMOUT_H */
