/*
 * Building and taking down the process-wide system context (zomsysmem/zomsystemcontext.h).
 *
 * ZOMSystem_Initialize makes the context from options: the memory manager, the output stream and
 * its sinks, the error stack, the working and temporary directories, and the Unicode tables of
 * "ZOMUnicodeData.bin" in the working directory. Without that file, or with a damaged one, the
 * context cannot be made. ZOMSystem_Terminate releases everything again. A failed initialisation
 * leaves no context.
 *
 * The engine creates the context when it is created and terminates it when it is destroyed, on
 * the thread that does so; neither call takes a lock.
 */
#ifndef ZOMSYSTEM_ZOMSYSTEMINIT_H
#define ZOMSYSTEM_ZOMSYSTEMINIT_H

#include <stdint.h>

#include "zomsysmem/zommemory.h"
#include "zomsysmem/zomstatus.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ZOMSystemOptions.flags. The sinks are attached only together with kZOMSystemOutput. */
enum {
  kZOMSystemOutput = 1,      /* create the output stream */
  kZOMSystemErrorStack = 2,  /* create the error stack */
  kZOMSystemConsoleSink = 4, /* attach a console sink */
  kZOMSystemStdoutSink = 8,  /* attach a standard-output sink */
  kZOMSystemFileSink = 16    /* attach a file sink writing to logFilePath */
};

/* Filled by the caller; only read during ZOMSystem_Initialize. */
typedef struct ZOMSystemOptions {
  uint32_t flags;               /* kZOMSystem... */
  uint32_t outputFlags;         /* kZOMOut... flags of the output stream */
  uint32_t levelMask;           /* message levels the output stream passes on */
  uint32_t errorStackFlags;     /* kZOMErrorStack... */
  uint64_t outputBufferLength;  /* clamped to 512..4096 */
  uint64_t errorStackCapacity;  /* clamped to 1..64 */
  const char* logFilePath;      /* file of the file sink, or none */
  const char* workingDirectory; /* or none; below 4096 bytes */
  const char* tempDirectory;    /* or none; below 4096 bytes */
  ZOMHeapOptions* heapOptions;  /* none: everything comes from the system allocator */
} ZOMSystemOptions;

/*
 * Builds the context, in this order: the memory manager (heap options given), the newline, the
 * output stream with its level mask and sinks (console, standard output, file), the error stack,
 * the directories, the Unicode tables. The output stream and the error stack come from the heap
 * options' parent allocator, the Unicode tables from the context's allocator.
 *
 * 0 on success. Warning 0x8002001C when a context exists (it stays as it was); warning 0x8002000F
 * for null options; 0xC002000A when the context cannot be allocated; otherwise the failure of the
 * step that failed as its module reported it (a directory of 4096 bytes or more: 0xC0160011; no
 * data file: 0xC0190002), after everything made so far has been released.
 */
ZOMStatus ZOMSystem_Initialize(const ZOMSystemOptions* options);

/* Releases the Unicode tables, the memory manager, the error stack, the output stream with its
   sinks and the context. Warning 0x8002000F when there is no context. A context installed with
   ZOMSystem_Attach is emptied and detached; its record stays its owner's. */
ZOMStatus ZOMSystem_Terminate(void);

/* Loads the Unicode tables into the context: a zeroed record from the context's allocator (none:
   0xC002000A), filled by ZOMUnicodeData_Load; on failure no record stays. 0xC0020007 without a
   context, warning 0x8002001C when the context holds tables already. */
ZOMStatus ZOMSystem_LoadUnicodeData(void);

#ifdef __cplusplus
}
#endif

#endif /* ZOMSYSTEM_ZOMSYSTEMINIT_H */
