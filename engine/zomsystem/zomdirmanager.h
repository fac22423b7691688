/*
 * The directory manager (module 0x21): whole directories and trees by path.
 *
 * Tree operations take the entries of a directory in byte-wise name order, skip "." and "..",
 * and classify entries with lstat: a symbolic link is never followed and is neither a file nor a
 * directory to them. Entry paths are built in 4096-byte buffers; a path that does not fit fails
 * with the string copy's reason 0x11. What a tree operation did before it failed is not undone.
 *
 * Reasons callers rely on: 0x02 no such directory or a missing parent, 0x05 empty path, 0x0C
 * rename failed, 0x0D a file inside a tree could not be deleted, 0x10 the directory exists
 * already, 0x21 not empty, 0x22 another system call failed (errno recorded).
 */
#ifndef ZOMSYSTEM_ZOMDIRMANAGER_H
#define ZOMSYSTEM_ZOMDIRMANAGER_H

#include <stdint.h>

#include "zomsysmem/zomstatus.h"

#ifdef __cplusplus
extern "C" {
#endif

/* *exists is 1 for a directory (a symbolic link to one counts). ENOENT and ENOTDIR give 0 and
   success; another stat failure 0xC0210022. */
ZOMStatus ZOMDirManager_DirectoryExists(const char* path, uint32_t* exists);

/* One mkdir with mode 0700: a missing parent 0xC0210002, an existing entry 0xC0210010. */
ZOMStatus ZOMDirManager_MakeDirectory(const char* path);

/* Creates the directory with every missing parent. 0 when at least one component was created;
   0xC0210010 when all existed (or a component exists as a file); 0xC0210005 for an empty path;
   0xC0210011 for a path of 4096 bytes or more. */
ZOMStatus ZOMDirManager_CreateDirectory(const char* path);

/* rmdir: missing 0xC0210002, not empty 0xC0210021. */
ZOMStatus ZOMDirManager_RemoveDirectory(const char* path);

/* Deletes the directory with everything in it, read-only files included. Symbolic links, devices
   and pipes stay (a link is not followed), so a directory holding one ends with 0xC0210021 once
   everything else is gone. The first entry that fails ends the walk; its status is returned. */
ZOMStatus ZOMDirManager_DeleteDirectoryTree(const char* path);

/* An existing target without overwrite: 0xC0210010. Otherwise the directory takes the target's
   place in one rename; a non-empty target is first moved aside and only deleted once the rename
   succeeded (it is moved back when the rename fails), so it is never lost. 0xC021000C when all
   attempts fail. */
ZOMStatus ZOMDirManager_RenameDirectory(const char* from, const char* to, uint32_t overwrite);
ZOMStatus ZOMDirManager_MoveDirectory(const char* from, const char* to, uint32_t overwrite);

/* Copies the tree of source into destination, whose parent must exist. An existing destination
   without overwrite: 0xC0210010, nothing copied. With overwrite, files of the same name are
   replaced (each safely, ZOMFileManager_CopyFile) and other files of the destination stay. Only
   directories and regular files are copied. A missing source leaves a new, empty destination and
   returns 0xC0210002. A destination inside the source is not copied into itself. */
ZOMStatus ZOMDirManager_CopyDirectoryTree(const char* source, const char* destination,
                                          uint32_t overwrite);

#ifdef __cplusplus
}
#endif

#endif /* ZOMSYSTEM_ZOMDIRMANAGER_H */
