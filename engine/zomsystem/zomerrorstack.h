/*
 * The error stack (status module 0x05): the failures that the system layer reports through the
 * error API (zomsysmem/zomerror.h), newest last, up to the stack's capacity.
 *
 * A full stack drops its oldest entry for each new one, so it always holds the latest failures
 * in order of arrival; ZOMErrorStack_Pop hands them back newest first. Every entry gets the
 * stack's running number from 1 and its own copies of its texts; the source-file text is kept as
 * a pointer. With kZOMErrorStackTrace each pushed entry is also written as a trace line to the
 * stack's output stream, or to the system context's when the stack has none.
 *
 * A push never fails: it returns the pushed code. While it runs the stack is disabled, so a
 * failure reported from inside it (while copying a text, say) is dropped instead of recursing.
 *
 * Install a stack in the system context (ZOMSystem_SetErrorStack) and every failure of the layer
 * lands on it. Without kZOMErrorStackLocked a stack is used by one thread at a time; with it
 * every operation runs inside the stack's recursive critical section. A popped record must be
 * freed (ZOMErrorStack_FreeRecord) before its stack is destroyed.
 */
#ifndef ZOMSYSTEM_ZOMERRORSTACK_H
#define ZOMSYSTEM_ZOMERRORSTACK_H

#include <stdint.h>

#include "zomsysmem/zomerror.h"
#include "zomsysmem/zomstatus.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ZOMAllocator ZOMAllocator;
typedef struct ZOMOutput ZOMOutput;

/* Stack flags; other bits have no effect. */
enum {
  kZOMErrorStackLocked = 0x01, /* guard every operation with a critical section */
  kZOMErrorStackTrace = 0x04   /* trace every pushed entry */
};

enum { kZOMErrorStackMaxCapacity = 64 };

/* Capacity 0 becomes 1, above 64 becomes 64. A new stack is empty and enabled. 0xC005000F for a
   null out; 0xC005000A without memory; the critical section's failure re-tagged. output may be
   null. */
ZOMStatus ZOMErrorStack_Create(ZOMErrorStack** stack, ZOMAllocator* allocator, ZOMOutput* output,
                               uint32_t capacity, uint32_t flags);

/* Empties and frees the stack and sets *stack to null; when it is the system context's stack, the
   context is left without one. 0xC005000F for a null address, 0xC005001F for a null stack. */
ZOMStatus ZOMErrorStack_Destroy(ZOMErrorStack** stack);

/* Every operation below returns 0xC005001F for a null stack. */
ZOMStatus ZOMErrorStack_Clear(ZOMErrorStack* stack);
/* 0xC005000F for a null out; a null stack gives a count of 0. */
ZOMStatus ZOMErrorStack_GetCount(ZOMErrorStack* stack, uint64_t* count);
/* A disabled stack records nothing; previous may be null. */
ZOMStatus ZOMErrorStack_SetEnabled(ZOMErrorStack* stack, uint32_t enabled, uint32_t* previous);
ZOMStatus ZOMErrorStack_GetEnabled(ZOMErrorStack* stack, uint32_t* enabled);

/* Takes the newest entry into the record, which then owns its texts. 0xC005000F for a null
   record, 0xC0050002 when the stack is empty. */
ZOMStatus ZOMErrorStack_Pop(ZOMErrorStack* stack, ZOMErrorRecord* record);

/* Frees the record's texts through its stack and clears it. A null record or one without its
   stack: records and returns 0xC005000F. */
ZOMStatus ZOMErrorStack_FreeRecord(ZOMErrorRecord* record);

/* Record one failure; each returns code, whether or not anything was recorded. */
ZOMStatus ZOMErrorStack_Push(ZOMErrorStack* stack, const ZOMErrorEntry* entry);
ZOMStatus ZOMErrorStack_Set(ZOMErrorStack* stack, ZOMStatus code, int32_t line);
ZOMStatus ZOMErrorStack_SetExtra(ZOMErrorStack* stack, ZOMStatus code, uint32_t extra,
                                 int32_t line);
ZOMStatus ZOMErrorStack_SetText(ZOMErrorStack* stack, ZOMStatus code, const char* text,
                                int32_t line);
ZOMStatus ZOMErrorStack_SetTexts(ZOMErrorStack* stack, ZOMStatus code, const char* text,
                                 const char* text2, int32_t line);
ZOMStatus ZOMErrorStack_SetAt(ZOMErrorStack* stack, ZOMStatus code, int32_t line,
                              const char* sourceFile);
ZOMStatus ZOMErrorStack_SetExtraAt(ZOMErrorStack* stack, ZOMStatus code, uint32_t extra,
                                   int32_t line, const char* sourceFile);
ZOMStatus ZOMErrorStack_SetTextAt(ZOMErrorStack* stack, ZOMStatus code, const char* text,
                                  int32_t line, const char* sourceFile);
ZOMStatus ZOMErrorStack_SetTextsAt(ZOMErrorStack* stack, ZOMStatus code, const char* text,
                                   const char* text2, int32_t line, const char* sourceFile);

/* Writes the entry as one line, with its code as the message code, at level 1 for an error, 2
   for a warning, 4 or 8 for the other severities:
   "ES\t0x<code>\t0x<extra>\t<sequence>\t<text>\t<text2>\t<source file>\t<line>", absent texts
   empty. */
ZOMStatus ZOMErrorStack_Trace(ZOMOutput* output, const ZOMErrorEntry* entry);

#ifdef __cplusplus
}
#endif

#endif /* ZOMSYSTEM_ZOMERRORSTACK_H */
