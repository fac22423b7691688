/*
 * The directory scan (module 0x22): the regular files of a directory, or of a directory tree,
 * whose names match a shell wildcard pattern.
 *
 * Results are ZOMList objects in pointer mode whose elements are NUL-terminated 8-bit names
 * copied through the caller's allocator; ZOMList_Destroy frees the names with the list. Matching
 * is fnmatch without flags: '*', '?' and bracket expressions, case-sensitive, a leading '.'
 * matched by '*', backslash quoting. "." and ".." are skipped; entries are classified with
 * lstat, so only regular files are listed and only real directories are descended into: a
 * symbolic link is neither. Entries come in the order readdir gives them.
 *
 * A missing directory is not a failure: the scan finds nothing. Nothing found gives success and a
 * null list. A scan that fails gives no list; names found before the failure are freed.
 * Failures of the path, list and string operations underneath come back with their reason under
 * this module (0xC022 followed by the reason). No state is kept between calls.
 */
#ifndef ZOMSYSTEM_ZOMDIRSCAN_H
#define ZOMSYSTEM_ZOMDIRSCAN_H

#include <stdint.h>

#include "zomcollections/zomlist.h"
#include "zomsysmem/zommemory.h"
#include "zomsysmem/zomstatus.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Scan flags. */
enum {
  /* Drop the extension of each stored text (from its last '.' on). A matching name without any
     '.' then ends the scan with reason 0x02. */
  kZOMDirScanNoExtension = 1,
  /* Store the directory of the call joined with the name instead of the name alone. With both
     flags the extension is cut at the last '.' of the whole stored text. */
  kZOMDirScanFullPath = 2
};

/* One node per directory. */
typedef struct ZOMDirTree {
  char* directory;         /* its path, copied through the allocator */
  ZOMAllocator* allocator; /* the allocator the node and everything under it came from */
  ZOMList* children;       /* node pointers (ZOMDirScan_NodeFromElement); null without any */
  ZOMList* files;          /* matching files as a result list; null when nothing matched */
} ZOMDirTree;

/* The matching files of one directory. Null directory, pattern or out list: 0xC022000F. */
ZOMStatus ZOMDirScan_FindFiles(ZOMAllocator* allocator, uint32_t flags, const char* directory,
                               const char* pattern, ZOMList** list);
/* The same over the whole tree, in post-order: the files of every subdirectory (recursively, in
   the order readdir gives the subdirectories) before the directory's own. */
ZOMStatus ZOMDirScan_FindFilesRecursive(ZOMAllocator* allocator, uint32_t flags,
                                        const char* directory, const char* pattern, ZOMList** list);

/* The scans behind the two above, appending to a result list the caller made. A directory that
   cannot be opened (other than missing) gives 0xC0220022 with errno; an entry path that does not
   fit ends the scan with the string operation's status. */
ZOMStatus ZOMDirScan_ScanDirectory(ZOMAllocator* allocator, uint32_t flags, const char* directory,
                                   const char* pattern, ZOMList* list);
ZOMStatus ZOMDirScan_ScanRecursive(ZOMAllocator* allocator, uint32_t flags, const char* directory,
                                   const char* pattern, ZOMList* list);

/* A tree of nodes for directory and every directory below it, each with its matching files. Null
   out: 0xC022001F; null directory or pattern: 0xC022000F; no memory: 0xC022000A. On failure
   *tree is null and nothing stays allocated. */
ZOMStatus ZOMDirScan_BuildTree(ZOMDirTree** tree, ZOMAllocator* allocator, uint32_t flags,
                               const char* directory, const char* pattern);
/* Frees the tree with every node, list and name, and sets *tree to null. 0xC022001F for a null
   address or tree. */
ZOMStatus ZOMDirScan_FreeTree(ZOMDirTree** tree);
/* The file list of the root (directory null) or of the node whose path equals directory ignoring
   ASCII case (0xC0220002 when there is none). The list stays the tree's. */
ZOMStatus ZOMDirScan_GetTreeFiles(ZOMDirTree* tree, const char* directory, ZOMList** list);
/* The node's child list, null when it has no subdirectory. */
ZOMStatus ZOMDirScan_GetSubdirectories(ZOMDirTree* node, ZOMList** list);
/* The node stored in an element of a child list (the value its iterator gives). */
ZOMStatus ZOMDirScan_NodeFromElement(const void* element, ZOMDirTree** node);
/* Depth-first, the node itself first, then its children in list order: 1 and *found (may be
   null) when a node's path equals directory ignoring ASCII case, else 0. */
uint32_t ZOMDirScan_FindNode(ZOMDirTree* node, const char* directory, ZOMDirTree** found);

/* Free callbacks of the result and child lists. */
void ZOMDirScan_FreeName(ZOMAllocator* allocator, void* element);
void ZOMDirScan_FreeNode(ZOMAllocator* allocator, void* element);

#ifdef __cplusplus
}
#endif

#endif /* ZOMSYSTEM_ZOMDIRSCAN_H */
