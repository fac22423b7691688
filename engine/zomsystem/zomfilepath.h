/*
 * ZOMFilePath: the system layer's path builder (module 0x0E).
 *
 * One allocation holds an 8-bit, NUL-terminated path text of a capacity fixed at creation (the
 * most characters it may hold, the NUL not counted). Parts are appended with the right
 * separator, and the path splits into directory, name, base name and extension. Texts are bytes:
 * no encoding is assumed. Wherever a path is split, the slash and the backslash are separators;
 * the separator inserted is always the slash.
 *
 * A failing operation leaves the text as it was, except the directory setters, which empty the
 * path when the directory is missing or does not fit. Failures are recorded on the error stack.
 * A null path object gives 0xC00E001F, a null text or out argument 0xC00E000F.
 *
 * The copying getters (GetDirectory, GetName, GetBaseName, GetExtension) share one size
 * protocol: the caller passes a buffer and the address of its size in bytes. When the length of
 * the whole path is not smaller than the size, *size becomes length + 1 and 0xC00E0011 is
 * returned, nothing copied, even when the part asked for would fit. Otherwise the part is copied
 * with a NUL and *size becomes the part's length. A part that does not exist sets *size to 0 and
 * returns 0xC00E0002.
 *
 * A path object has no lock and belongs to its creator.
 */
#ifndef ZOMSYSTEM_ZOMFILEPATH_H
#define ZOMSYSTEM_ZOMFILEPATH_H

#include <stdint.h>

#include "zomsysmem/zommemory.h"
#include "zomsysmem/zomstatus.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ZOMFilePath ZOMFilePath;

/* Capacity of the path objects the system layer builds. */
enum { kZOMFilePathCapacity = 4096 };

/* Kinds of ZOMFilePath_SetSystemDirectory. */
enum { kZOMSystemDirectoryTemp = 2, kZOMSystemDirectoryWorking = 3 };

/* Building. */
/* An empty path able to hold capacity characters. 0xC00E0005 for capacity 0; 0xC00E000A. */
ZOMStatus ZOMFilePath_Create(ZOMFilePath** path, ZOMAllocator* allocator, uint64_t capacity);
/* Frees through the allocator and sets *path to null. */
ZOMStatus ZOMFilePath_Destroy(ZOMFilePath** path);
/* Appends text; with separator 1 a slash goes first unless the path is empty or already ends in
   a slash or backslash. 0xC00E0003 when it does not fit, the path unchanged. */
ZOMStatus ZOMFilePath_Append(ZOMFilePath* path, const char* text, uint32_t separator);
/* Appends a slash unless the path is empty or ends in a separator. */
ZOMStatus ZOMFilePath_AddSeparator(ZOMFilePath* path);
/* first without a separator, then second after one; either may be null, not both. */
ZOMStatus ZOMFilePath_Join(ZOMFilePath* path, const char* first, const char* second);
/* first without a separator, second after one, third without one (an extension with its dot).
   0xC00E000F when all three are null or third comes without second. */
ZOMStatus ZOMFilePath_Join3(ZOMFilePath* path, const char* first, const char* second,
                            const char* third);
ZOMStatus ZOMFilePath_Clear(ZOMFilePath* path);
/* Replaces the extension (from the last '.' of the whole text) by extension, which carries its
   own dot; a path without one just gets it appended. */
ZOMStatus ZOMFilePath_SetExtension(ZOMFilePath* path, const char* extension);
/* Cuts the text at its last '.'; 0xC00E0002 when there is none. */
ZOMStatus ZOMFilePath_RemoveExtension(ZOMFilePath* path);
/* Cuts the last component and keeps the separator before it: a/b/c becomes a/b/, c becomes the
   empty text. 0xC00E0002 for an empty path or one ending in a separator. */
ZOMStatus ZOMFilePath_RemoveName(ZOMFilePath* path);

/* Reading. */
/* The NUL-terminated text, valid until the next change; null for null. */
const char* ZOMFilePath_GetText(const ZOMFilePath* path);
ZOMStatus ZOMFilePath_GetLength(const ZOMFilePath* path, uint64_t* length);
ZOMStatus ZOMFilePath_GetCapacity(const ZOMFilePath* path, uint64_t* capacity);
/* The text up to the last slash (the last backslash only when there is no slash), without the
   separators directly before it but never empty: a//b gives a, abc/ gives abc, /b and / give /. */
ZOMStatus ZOMFilePath_GetDirectory(const ZOMFilePath* path, char* buffer, uint64_t* size);
/* The last component; 0xC00E0002 when the path is empty or ends in a separator. */
ZOMStatus ZOMFilePath_GetName(const ZOMFilePath* path, char* buffer, uint64_t* size);
/* The last component without the part from its last '.': archive.tar.gz gives archive.tar.
   0xC00E0002 when nothing is left (.profile, or a path ending in a separator). */
ZOMStatus ZOMFilePath_GetBaseName(const ZOMFilePath* path, char* buffer, uint64_t* size);
/* From the last '.' of the whole text, the dot included: dir.d/file gives .d/file. */
ZOMStatus ZOMFilePath_GetExtension(const ZOMFilePath* path, char* buffer, uint64_t* size);
/* The last '*': *prefixLength counts the characters up to and including it, *restLength those
   after it. 0xC00E0002 when there is none. */
ZOMStatus ZOMFilePath_FindLastWildcard(const ZOMFilePath* path, uint64_t* prefixLength,
                                       uint64_t* restLength);
/* *equal is 1 when n is not 0, both texts have at least n characters and their last n are the
   same ignoring ASCII case. */
ZOMStatus ZOMFilePath_TailsEqual(const ZOMFilePath* a, const ZOMFilePath* b, uint64_t n,
                                 uint32_t* equal);

/* Platform directories and names. */
/* The system context's temporary directory; the object's capacity must be at least 4095
   (0xC00E0003). Without one in the context the path is emptied and 0xC00E000F returned; one that
   is not shorter than the capacity empties the path and returns the string copy's 0xC0160011. */
ZOMStatus ZOMFilePath_SetTempDirectory(ZOMFilePath* path);
/* Kind 2 the temporary, kind 3 the working directory, as above; another kind 0xC00E0006. */
ZOMStatus ZOMFilePath_SetSystemDirectory(ZOMFilePath* path, uint32_t kind);
/* The canonical absolute form of text (realpath). 0xC00E0001 when it cannot be resolved;
   0xC00E0003 when the result is longer than the capacity, 0xC0160011 when exactly as long. */
ZOMStatus ZOMFilePath_SetAbsolute(ZOMFilePath* path, const char* text);
/* A name directory/prefixXXXXXX that was unique when made and names no existing file; without a
   directory, the context's temporary directory. A directory that cannot be examined or is not one
   gives 0xC00E0022 with errno; so does a failing mkstemp, and the path then keeps its text. The
   process environment is left alone. */
ZOMStatus ZOMFilePath_MakeTempFileName(ZOMFilePath* path, const char* directory,
                                       const char* prefix);

#ifdef __cplusplus
}
#endif

#endif /* ZOMSYSTEM_ZOMFILEPATH_H */
