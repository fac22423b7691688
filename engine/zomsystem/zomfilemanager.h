/*
 * The file manager (module 0x08): whole files by path.
 *
 * Callers map the reason of a returned status (its low 16 bits) to their own results, so the
 * reasons are part of the contract: 0x02 no such file, 0x0C rename failed, 0x0D read-only or
 * cannot be removed, 0x10 the target exists, 0x22 another system call failed (errno recorded).
 *
 * Delete and rename try up to 10 times, sleeping 50 ms after each failed attempt, so a hopeless
 * case gives up after about half a second. Files that replace others are written aside and
 * renamed over the old one, so a failure never leaves a half-written or emptied target.
 */
#ifndef ZOMSYSTEM_ZOMFILEMANAGER_H
#define ZOMSYSTEM_ZOMFILEMANAGER_H

#include <stdint.h>

#include "zomsysmem/zomstatus.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Access kinds of ZOMFileManager_SetFileAccess. */
enum { kZOMFileAccessReadWrite = 1 /* 0770 */, kZOMFileAccessReadOnly = 4 /* 0440 */ };

/* *exists is 1 when path names a regular file (a symbolic link to one counts). ENOENT and ENOTDIR
   give 0 and success; another stat failure 0xC0080022. */
ZOMStatus ZOMFileManager_FileExists(const char* path, uint32_t* exists);

/* No regular file 0xC0080002. Without force a read-only file (mode & 0770 == 0440) gives
   0xC008000D and stays; with force it is made 0770 first. 0xC008000D when all attempts fail. */
ZOMStatus ZOMFileManager_DeleteFile(const char* path, uint32_t force);

/* A regular file at the target without overwrite: 0xC0080010. Otherwise one atomic rename, which
   replaces an existing target, so the old target stays whole until the new one takes its place;
   0xC008000C when all attempts fail. Renaming a file onto itself succeeds and changes nothing. */
ZOMStatus ZOMFileManager_RenameFile(const char* from, const char* to, uint32_t overwrite);
ZOMStatus ZOMFileManager_MoveFile(const char* from, const char* to, uint32_t overwrite);

/* A regular file at the target without overwrite: 0xC0080010; a missing source 0xC0080002. The
   copy is written into a new file beside the target and renamed over it once complete: a failed
   copy leaves an existing target as it was and leaves no stray file. A target that exists keeps
   its permission bits and must be writable (else 0xC0080022 with EACCES); a new one gets 0770
   (before the umask). Copying a file onto itself succeeds and changes nothing. */
ZOMStatus ZOMFileManager_CopyFile(const char* from, const char* to, uint32_t overwrite);

/* chmod to 0770 (kind 1) or 0440 (kind 4); another kind 0xC0080005; ENOENT 0xC0080002. */
ZOMStatus ZOMFileManager_SetFileAccess(const char* path, uint32_t kind);

#ifdef __cplusplus
}
#endif

#endif /* ZOMSYSTEM_ZOMFILEMANAGER_H */
