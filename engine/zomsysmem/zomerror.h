/*
 * The error API: how every module of the system layer reports a failure.
 *
 * A module that fails builds an entry (code, line, source file, optional extra value and texts),
 * hands it to the error stack of the system context when the context holds one, and returns the
 * same code: `return ZOMError_SetAt(code, __LINE__, kSourceFile);`. Without a context or a stack
 * nothing is recorded and the code is still returned, so the setters never fail.
 *
 * The error stack itself is a module above the memory layer (it copies texts through the
 * allocator hooks). The error API reaches it only through the operations table at the head of
 * every stack object (ZOMErrorStackHeader), so this lowest layer has no link to it and any stack
 * that begins with such a header can be installed with ZOMSystem_SetErrorStack.
 */
#ifndef ZOMSYSMEM_ZOMERROR_H
#define ZOMSYSMEM_ZOMERROR_H

#include <stdint.h>

#include "zomsysmem/zomstatus.h"
#include "zomsysmem/zomsystemcontext.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One recorded failure. The stack copies text and text2 at the push; sourceFile is kept as a
   pointer and must live for the whole run (ZOM_SOURCE_FILE gives such a text). */
typedef struct ZOMErrorEntry {
  uint32_t extra; /* in practice the errno of a failed system call; 0 when not given */
  ZOMStatus code;
  char* text;
  char* text2;
  const char* sourceFile;
  uint32_t line;
  uint32_t sequence; /* the stack's running number, from 1 */
} ZOMErrorEntry;

/* What ZOMError_Pop hands out: the newest entry. The record owns its two texts until
   ZOMError_FreeRecord. */
typedef struct ZOMErrorRecord {
  ZOMErrorStack* stack; /* the stack it came from */
  uint32_t sequence;
  uint32_t extra;
  ZOMStatus code;
  char* text;
  char* text2;
  const char* sourceFile;
  uint32_t line;
} ZOMErrorRecord;

/* The operations of an error stack, in the order the error API needs them. push records the
   entry (copying its texts) and returns its code in every case. */
typedef struct ZOMErrorStackOps {
  ZOMStatus (*push)(ZOMErrorStack* stack, const ZOMErrorEntry* entry);
  ZOMStatus (*clear)(ZOMErrorStack* stack);
  ZOMStatus (*getCount)(ZOMErrorStack* stack, uint64_t* count);
  ZOMStatus (*setEnabled)(ZOMErrorStack* stack, uint32_t enabled, uint32_t* previous);
  ZOMStatus (*getEnabled)(ZOMErrorStack* stack, uint32_t* enabled);
  ZOMStatus (*pop)(ZOMErrorStack* stack, ZOMErrorRecord* record);
  ZOMStatus (*freeRecord)(ZOMErrorRecord* record);
} ZOMErrorStackOps;

/* Every ZOMErrorStack begins with this header. */
typedef struct ZOMErrorStackHeader {
  const ZOMErrorStackOps* ops;
} ZOMErrorStackHeader;

/* The setters: each returns the code it was given. */
ZOMStatus ZOMError_Set(ZOMStatus code, int32_t line);
ZOMStatus ZOMError_SetExtra(ZOMStatus code, uint32_t extra, int32_t line);
ZOMStatus ZOMError_SetText(ZOMStatus code, const char* text, int32_t line);
ZOMStatus ZOMError_SetTexts(ZOMStatus code, const char* text, const char* text2, int32_t line);
ZOMStatus ZOMError_SetAt(ZOMStatus code, int32_t line, const char* sourceFile);
ZOMStatus ZOMError_SetExtraAt(ZOMStatus code, uint32_t extra, int32_t line, const char* sourceFile);
ZOMStatus ZOMError_SetTextAt(ZOMStatus code, const char* text, int32_t line,
                             const char* sourceFile);
ZOMStatus ZOMError_SetTextsAt(ZOMStatus code, const char* text, const char* text2, int32_t line,
                              const char* sourceFile);

/* Operations on the context's stack. Without one: 0xC005001F, a count of 0, out values other
   than the count left unwritten, and ZOMError_IsEnabled 0. */
ZOMStatus ZOMError_Clear(void);
ZOMStatus ZOMError_GetCount(uint64_t* count); /* 0xC005000F for a null out */
ZOMStatus ZOMError_SetEnabled(uint32_t enabled, uint32_t* previous /* may be null */);
uint32_t ZOMError_IsEnabled(void);
ZOMStatus ZOMError_Pop(ZOMErrorRecord* record); /* 0xC005000F for a null record */

/* Releases the texts of a popped record through the stack it came from. A null record or one
   without its stack: records and returns 0xC005000F. */
ZOMStatus ZOMError_FreeRecord(ZOMErrorRecord* record);

#ifdef __cplusplus
}
#endif

#endif /* ZOMSYSMEM_ZOMERROR_H */
