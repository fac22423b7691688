/*
 * Threads (status module 0x24): attribute objects, thread objects that run one function and keep
 * its result, a millisecond sleep and the calling thread's identifier.
 *
 * A thread object goes created -> started -> finished (the function has returned and its result
 * is stored) -> joined; a thread that could not be started is destroyed at once. Its result and
 * finished state are written by the thread itself and may be read from other threads as a
 * snapshot (ZOMThread_IsRunning); after ZOMThread_Join the result is final. One thread joins and
 * destroys a thread object.
 */
#ifndef ZOMSYSTEM_ZOMTHREAD_H
#define ZOMSYSTEM_ZOMTHREAD_H

#include <stdint.h>

#include "zomsysmem/zomstatus.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ZOMAllocator ZOMAllocator;
typedef struct ZOMThread ZOMThread;
typedef struct ZOMThreadAttr ZOMThreadAttr;

typedef int32_t (*ZOMThreadFn)(void* argument);

/* The result of a thread object whose function has not returned yet. */
#define ZOM_THREAD_NO_RESULT ((int32_t)0x00240029)

/* Attributes with the platform defaults: joinable, the default stack size. 0xC024001F for a null
   out; 0xC024000A without memory (*attributes set to null). */
ZOMStatus ZOMThreadAttr_Create(ZOMThreadAttr** attributes, ZOMAllocator* allocator);
/* 0xC024001F for a null address or object. */
ZOMStatus ZOMThreadAttr_Destroy(ZOMThreadAttr** attributes);
/* 0xC024001F for a null object, 0xC0240005 for a null out, 0xC0240022 (errno as extra) when the
   platform refuses (a stack below its minimum, for one). */
ZOMStatus ZOMThreadAttr_GetStackSize(ZOMThreadAttr* attributes, uint64_t* size);
ZOMStatus ZOMThreadAttr_SetStackSize(ZOMThreadAttr* attributes, uint64_t size);
/* 1 detached, 0 joinable. Only joinable threads are offered: a non-zero flag gives 0xC0240006
   and leaves the attributes as they were. Platform failures 0xC0240029. */
ZOMStatus ZOMThreadAttr_GetDetached(ZOMThreadAttr* attributes, int32_t* detached);
ZOMStatus ZOMThreadAttr_SetDetached(ZOMThreadAttr* attributes, int32_t detached);

/* Creates the object, hands it out and starts function(argument) on a new thread (attributes may
   be null: the platform defaults). 0xC024001F for a null out; 0xC0240005 for a null function and
   0xC024000A without memory (*thread untouched); 0xC0240029 (errno as extra) when the platform
   refuses to start it, *thread then null. */
ZOMStatus ZOMThread_Create(ZOMThread** thread, ZOMAllocator* allocator, ZOMThreadAttr* attributes,
                           ZOMThreadFn function, void* argument);

/* Joins (waiting for a running thread to end), frees the object and sets *thread to null.
   0xC024001F for a null address or object. */
ZOMStatus ZOMThread_Destroy(ZOMThread** thread);

/* 1 (not a status) while the thread was started and its function has not returned, else 0.
   *result (when given) receives the current result, ZOM_THREAD_NO_RESULT while running; for a
   null thread 0 is returned and *result receives 0xC024001F. */
int32_t ZOMThread_IsRunning(ZOMThread* thread, int32_t* result);

/* Waits for the thread to end, once: a second join returns 0 at once. *result (when given)
   receives the function's result. 0xC024001F for a null thread; 0xC0240022 (errno as extra)
   when the platform refuses the wait, after which the thread counts as joined. */
ZOMStatus ZOMThread_Join(ZOMThread* thread, int32_t* result);

/* The identifier taken when the thread was started. 0xC024001F for a null thread, 0xC0240005
   for a null out. */
ZOMStatus ZOMThread_GetId(ZOMThread* thread, uint64_t* id);

/* Sleeps the calling thread for the full time, resuming after interruptions by signals. */
void ZOMThread_Sleep(uint32_t milliseconds);

/* The calling thread's identifier (its POSIX thread handle). */
uint64_t ZOMThread_GetCurrentId(void);

#ifdef __cplusplus
}
#endif

#endif /* ZOMSYSTEM_ZOMTHREAD_H */
