/*
 * The process-wide context of the system layer and its bounded formatting functions.
 *
 * Exactly one ZOMSystemContext exists while the engine exists, reached through a process-global
 * pointer: none before it is installed (ZOMSystem_Attach, or ZOMSystem_Initialize which builds it
 * from options) and none after it is taken down. The context owns its memory manager, output
 * stream, error stack and Unicode data; the record itself comes zeroed from the system allocator.
 *
 * The accessors record nothing on the error stack. Those marked "needs a context" are meant to
 * run only while the engine exists; without a context they return 0 or none instead of failing.
 * The context has no lock: it is installed and removed on the thread that creates or destroys the
 * engine, whose commands are serialised.
 */
#ifndef ZOMSYSMEM_ZOMSYSTEMCONTEXT_H
#define ZOMSYSMEM_ZOMSYSTEMCONTEXT_H

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

#include "zomsysmem/zomstatus.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ZOMAllocator ZOMAllocator;     /* zomsysmem/zommemory.h */
typedef struct ZOMOutput ZOMOutput;           /* output stream */
typedef struct ZOMErrorStack ZOMErrorStack;   /* error stack; see zomsysmem/zomerror.h */
typedef struct ZOMUnicodeData ZOMUnicodeData; /* case tables of "ZOMUnicodeData.bin" */

enum { kZOMSystemPathCapacity = 4096 };

typedef struct ZOMSystemContext {
  uint32_t initialised;    /* 1 once initialisation has completed, 0 while being taken down */
  uint32_t swapFlag;       /* 1: engine data files are big-endian and every value is swapped */
  uint32_t reservedFlag;   /* 0 after initialisation */
  ZOMAllocator* allocator; /* memory manager; none means the system allocator */
  ZOMOutput* output;
  ZOMErrorStack* errorStack;
  /* "\n" followed by zero bytes, so that it also reads as the UTF-16 text U+000A. */
  union {
    char text[8];
    uint16_t text16[4];
  } newline;
  char workingDirectory[kZOMSystemPathCapacity]; /* empty when not given */
  char tempDirectory[kZOMSystemPathCapacity];    /* empty when not given */
  ZOMUnicodeData* unicodeData;
} ZOMSystemContext;

/* Installs a record made elsewhere as the process context: 0x8002001C when one exists (nothing
   changes), 0xC002000F for null, else 0. The caller keeps ownership of the record. */
ZOMStatus ZOMSystem_Attach(ZOMSystemContext* context);

/* Removes the process context and hands it back to its owner (none when there was none). The
   counterpart of ZOMSystem_Attach; nothing the record holds is released. */
ZOMSystemContext* ZOMSystem_Detach(void);

ZOMSystemContext* ZOMSystem_GetContext(void);

/* None when there is no context or no memory manager: callers then use the standard allocator. */
ZOMAllocator* ZOMSystem_GetAllocator(void);

/* None when there is no context or no stack. */
ZOMErrorStack* ZOMSystem_GetErrorStack(void);

/* Exchange the stack or the output stream: the previous one goes to *previous. Warning 0x80020005
   when previous is null (nothing exchanged, so the previous one is never lost); 0xC0020007 when
   there is no context. */
ZOMStatus ZOMSystem_SetErrorStack(ZOMErrorStack* stack, ZOMErrorStack** previous);
ZOMStatus ZOMSystem_SetOutput(ZOMOutput* output, ZOMOutput** previous);

/* Needs a context. */
ZOMOutput* ZOMSystem_GetOutput(void);
uint32_t ZOMSystem_GetSwapFlag(void);
uint32_t ZOMSystem_GetReservedFlag(void);
const char* ZOMSystem_GetNewline(void);
ZOMUnicodeData* ZOMSystem_GetUnicodeData(void);
const char* ZOMSystem_GetWorkingDirectory(void); /* none when empty */
const char* ZOMSystem_GetTempDirectory(void);    /* none when empty */

/* Bounded formatting with vsnprintf semantics. Returns the number of characters kept: the full
   length when it is below size, else size - 1 (a text that did not fit and a formatting failure
   alike). The buffer is always terminated. Size 0, a null buffer or a null format: returns 0
   and writes nothing. */
uint64_t ZOMSystem_FormatV8(char* buffer, uint64_t size, const char* format, va_list arguments);
uint64_t ZOMSystem_Format8(char* buffer, uint64_t size, const char* format, ...)
#if defined(__GNUC__) || defined(__clang__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;

/* The same with the platform's wide characters (32 bits) and vswprintf semantics; size counts
   wide characters. */
uint64_t ZOMSystem_FormatVW(wchar_t* buffer, uint64_t size, const wchar_t* format,
                            va_list arguments);
uint64_t ZOMSystem_FormatW(wchar_t* buffer, uint64_t size, const wchar_t* format, ...);

#ifdef __cplusplus
}
#endif

#endif /* ZOMSYSMEM_ZOMSYSTEMCONTEXT_H */
