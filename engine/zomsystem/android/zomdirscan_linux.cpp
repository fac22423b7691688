/*
 * Finds the regular files whose names match a pattern, in one directory, in a whole tree as a
 * single list, or as nodes that mirror the directories. ZOMDirScan_ScanDirectory matches the files
 * of one directory; the recursive scan and the tree builder descend through forEachSubdirectory
 * first and take the directory's own files afterwards. findInto wraps a scan in a new list and
 * hands it over when it is not empty. Lists own their elements and release them through
 * ZOMDirScan_FreeName or ZOMDirScan_FreeNode. Symbolic links met inside a directory are neither
 * listed nor followed, and a missing directory counts as empty.
 */
#include <dirent.h>
#include <errno.h>
#include <fnmatch.h>
#include <string.h>
#include <sys/stat.h>

#include "zomsystem/zomdirscan.h"
#include "zomsystem/zomfilepath.h"
#include "zomsystem/zomreport.h"
#include "zomsystem/zomstrings.h"

namespace {

constexpr ZOMReporter kReport{kZOMModuleDirScan,
                              ZOM_SOURCE_FILE("zomsystem/android/zomdirscan_linux")};

constexpr ZOMStatus kNullArgument = kReport.error(kZOMReasonNullArgument);
constexpr ZOMStatus kNullHandle = kReport.error(kZOMReasonNullHandle);
constexpr ZOMStatus kNoMemory = kReport.error(kZOMReasonOutOfMemory);
constexpr ZOMStatus kSystemCall = kReport.error(kZOMReasonSystemCall);

constexpr uint64_t kPathCapacity = kZOMFilePathCapacity;

// Puts a status from another module, such as the list or path code, under this module before
// callers see it.
ZOMStatus retag(ZOMStatus status) { return ZOM_STATUS_RETAG(status, kZOMModuleDirScan); }

bool isDotEntry(const char* name) { return strcmp(name, ".") == 0 || strcmp(name, "..") == 0; }

// An open directory stream, closed with the object.
class Directory {
 public:
  // Members are initialized in the order of their declaration, so opendir runs before errno is
  // read; stream_ has to stay declared ahead of error_. After a successful open error_ holds a
  // leftover value, so it means something only when isOpen() is false.
  explicit Directory(const char* path) : stream_(opendir(path)), error_(errno) {}
  ~Directory() {
    if (stream_ != nullptr) closedir(stream_);
  }
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;
  bool isOpen() const { return stream_ != nullptr; }
  int openError() const { return error_; }
  // The next entry other than "." and "..", or null at the end.
  const dirent* next() {
    // The stream must be open. The entry returned belongs to the stream and may be overwritten by
    // the next call, so its name has to be used or copied before that.
    for (const dirent* entry = readdir(stream_); entry != nullptr; entry = readdir(stream_)) {
      if (!isDotEntry(entry->d_name)) return entry;
    }
    return nullptr;
  }

 private:
  DIR* stream_;
  int error_;
};

// A path object or a text buffer of kPathCapacity through the scan's allocator, released with the
// object.
class ScopedPath {
 public:
  explicit ScopedPath(ZOMAllocator* allocator)
      : status_(ZOMFilePath_Create(&path_, allocator, kPathCapacity)) {}
  ~ScopedPath() {
    if (path_ != nullptr) ZOMFilePath_Destroy(&path_);
  }
  ScopedPath(const ScopedPath&) = delete;
  ScopedPath& operator=(const ScopedPath&) = delete;
  ZOMStatus status() const { return status_; }
  ZOMFilePath* get() { return path_; }

 private:
  // Has to stay declared before status_: path_ is set to null first, and the initializer of
  // status_ then stores the new object in it. In the other order the null would overwrite the
  // handle, and the destructor would not release it.
  ZOMFilePath* path_ = nullptr;
  ZOMStatus status_;
};

class ScopedBuffer {
 public:
  explicit ScopedBuffer(ZOMAllocator* allocator)
      : allocator_(allocator),
        text_(static_cast<char*>(ZOMMemory_Malloc(allocator, kPathCapacity))) {}
  ~ScopedBuffer() {
    if (text_ != nullptr) ZOMMemory_Free(allocator_, text_);
  }
  ScopedBuffer(const ScopedBuffer&) = delete;
  ScopedBuffer& operator=(const ScopedBuffer&) = delete;
  // Null when the allocation failed; the constructor cannot report it, so the user has to test
  // this.
  char* get() { return text_; }

 private:
  ZOMAllocator* allocator_;
  char* text_;
};

// Writes directory, "/" and name into entry (kPathCapacity bytes).
ZOMStatus joinEntry(char* entry, const char* directory, const char* name) {
  // The steps stop at the first failure, and entry may then hold a part of the path, so it must
  // not be used. A directory ending in "/" gives a doubled separator, which the system reads as
  // one.
  ZOMStatus status = ZOMStrings_Copy8(entry, kPathCapacity, directory);
  if (status == ZOM_SUCCESS) status = ZOMStrings_Concat8(entry, kPathCapacity, "/");
  if (status == ZOM_SUCCESS) status = ZOMStrings_Concat8(entry, kPathCapacity, name);
  return status;
}

// Writes directory without its trailing separators into base (kPathCapacity bytes); a directory
// made only of separators keeps its first one.
ZOMStatus trimmedDirectory(char* base, const char* directory) {
  // "/data//" becomes "/data", and "//" becomes "/", because the loop stops at one character.
  uint64_t length = strlen(directory);
  while (length > 1 && ZOMStrings_IsSeparator(directory[length - 1]) != 0) --length;
  if (length == 0) {
    base[0] = '\0';
    return ZOM_SUCCESS;
  }
  return ZOMStrings_CopyN8(base, kPathCapacity, directory, length);
}

// lstat of an entry; a failure is recorded and the caller then skips the entry.
bool classify(const char* path, struct stat* info, int line) {
  // A link to a directory shows up as a link, not as a directory, so the recursive scans cannot
  // run in circles through links.
  if (lstat(path, info) == 0) return true;
  kReport.failErrno(errno == ENOENT ? kReport.error(kZOMReasonNotFound) : kSystemCall, errno, line);
  return false;
}

ZOMStatus createResultList(ZOMAllocator* allocator, ZOMList** list) {
  // The elements are pointers to copied names, and the callback given here frees those copies when
  // the list is destroyed.
  return ZOMList_Create(list, allocator, nullptr, ZOMDirScan_FreeName, nullptr, 0, 1, 0);
}

// The text stored for a matching entry: the name, or the directory joined with it, without its
// extension on request.
ZOMStatus storedText(ZOMFilePath* text, uint32_t flags, const char* directory, const char* name) {
  // One path object serves all entries of a scan, so the text of the previous entry has to go
  // first.
  ZOMStatus status = ZOMFilePath_Clear(text);
  if (status == ZOM_SUCCESS) {
    status = (flags & kZOMDirScanFullPath) != 0 ? ZOMFilePath_Join(text, directory, name)
                                                : ZOMFilePath_Append(text, name, 0);
  }
  if (status == ZOM_SUCCESS && (flags & kZOMDirScanNoExtension) != 0) {
    status = ZOMFilePath_RemoveExtension(text);
  }
  return status;
}

ZOMStatus appendCopy(ZOMAllocator* allocator, ZOMList* list, ZOMFilePath* text) {
  uint64_t length = 0;
  ZOMFilePath_GetLength(text, &length);
  char* copy = ZOMMemory_CopyText(allocator, ZOMFilePath_GetText(text), length);
  if (copy == nullptr) return kNoMemory;
  // From here on the list owns the copy. If the insertion fails nobody else holds it, so it is
  // freed on the spot.
  const ZOMStatus status = ZOMList_InsertTail(list, copy);
  if (status != ZOM_SUCCESS) ZOMMemory_Free(allocator, copy);
  return status;
}

// Wraps one of the scans: a fresh list that the caller gets only when it holds something.
using ScanFn = ZOMStatus (*)(ZOMAllocator*, uint32_t, const char*, const char*, ZOMList*);

// On success *out is null when nothing matched, so callers have to test the pointer as well as the
// status. On a failure the names collected so far are destroyed with the list. The line passed in
// is that of the public function.
ZOMStatus findInto(ScanFn scan, ZOMAllocator* allocator, uint32_t flags, const char* directory,
                   const char* pattern, ZOMList** out, int line) {
  if (directory == nullptr || pattern == nullptr || out == nullptr) {
    return kReport.fail(kNullArgument, line);
  }
  *out = nullptr;
  ZOMList* list = nullptr;
  ZOMStatus status = createResultList(allocator, &list);
  if (status != ZOM_SUCCESS) return kReport.fail(retag(status), line);
  status = scan(allocator, flags, directory, pattern, list);
  uint64_t count = 0;
  if (status == ZOM_SUCCESS) ZOMList_GetCount(list, &count);
  if (status != ZOM_SUCCESS || count == 0) {
    ZOMList_Destroy(&list);
    return status == ZOM_SUCCESS ? ZOM_SUCCESS : retag(status);
  }
  *out = list;
  return ZOM_SUCCESS;
}

// Also takes half-built nodes, whose lists may still be null. Destroying children calls
// ZOMDirScan_FreeNode for its elements, which comes back here, so the whole subtree goes. The node
// itself is last because its allocator is needed until then.
void freeNode(ZOMDirTree* node) {
  if (node == nullptr) return;
  if (node->children != nullptr) ZOMList_Destroy(&node->children);
  if (node->files != nullptr) ZOMList_Destroy(&node->files);
  ZOMMemory_Free(node->allocator, node->directory);
  ZOMMemory_Free(node->allocator, node);
}

// Adds a tree for the subdirectory at path to node's children.
ZOMStatus addChild(ZOMDirTree* node, uint32_t flags, const char* path, const char* pattern) {
  ZOMStatus status = ZOM_SUCCESS;
  // Created with the first subdirectory, so children stays null in a node that has none.
  if (node->children == nullptr) {
    status = ZOMList_Create(&node->children, node->allocator, nullptr, ZOMDirScan_FreeNode, nullptr,
                            0, 1, 0);
    if (status != ZOM_SUCCESS) return kReport.passOn(status, __LINE__);
  }
  ZOMDirTree* child = nullptr;
  // Recurses through the public function; the child arrives with its own subtree and files
  // complete.
  status = ZOMDirScan_BuildTree(&child, node->allocator, flags, path, pattern);
  if (status != ZOM_SUCCESS) return status;
  status = ZOMList_InsertTail(node->children, child);
  if (status != ZOM_SUCCESS) {
    // The child did not get into the list, so freeing the parent would not reach it.
    freeNode(child);
    return kReport.passOn(status, __LINE__);
  }
  return ZOM_SUCCESS;
}

// Calls visit(entry path) for every real subdirectory of the open directory, in readdir order.
// A path that does not fit is recorded and ends the walk with success: the caller's own files
// are still scanned. A failure of visit ends the walk and is returned.
template <typename Visit>
ZOMStatus forEachSubdirectory(Directory& stream, ZOMAllocator* allocator, const char* directory,
                              Visit visit) {
  // These come from the allocator rather than the stack because the recursion keeps one pair alive
  // for each level of depth. The directory stream of each level stays open just as long, so a deep
  // tree also needs one descriptor per level.
  ScopedBuffer base(allocator);
  ScopedBuffer entry(allocator);
  if (base.get() == nullptr || entry.get() == nullptr) return kReport.fail(kNoMemory, __LINE__);
  // Trimming keeps doubled separators out of the paths handed to visit: for "/data/" the entry is
  // "/data/sub", which is also the text that the child's node stores.
  ZOMStatus status = trimmedDirectory(base.get(), directory);
  if (status != ZOM_SUCCESS) {
    kReport.passOn(status, __LINE__);
    return ZOM_SUCCESS;
  }
  for (const dirent* item = stream.next(); item != nullptr; item = stream.next()) {
    status = joinEntry(entry.get(), base.get(), item->d_name);
    if (status != ZOM_SUCCESS) {
      kReport.passOn(status, __LINE__);
      return ZOM_SUCCESS;
    }
    struct stat info {};
    // An entry that cannot be examined, for instance because it has just vanished, is passed over
    // without ending the walk.
    if (!classify(entry.get(), &info, __LINE__) || !S_ISDIR(info.st_mode)) continue;
    status = visit(entry.get());
    if (status != ZOM_SUCCESS) return status;
  }
  return ZOM_SUCCESS;
}

}  // namespace

extern "C" {

void ZOMDirScan_FreeName(ZOMAllocator* allocator, void* element) {
  // The list passes the address of its slot, not the name itself, hence the extra dereference.
  if (element != nullptr) ZOMMemory_Free(allocator, *static_cast<char**>(element));
}

// The list's allocator is not needed, because a node carries the one it was made with.
void ZOMDirScan_FreeNode(ZOMAllocator* /*allocator*/, void* element) {
  if (element != nullptr) freeNode(*static_cast<ZOMDirTree**>(element));
}

// Appends to the caller's list, and names added before a failure stay in it.
ZOMStatus ZOMDirScan_ScanDirectory(ZOMAllocator* allocator, uint32_t flags, const char* directory,
                                   const char* pattern, ZOMList* list) {
  if (directory == nullptr || pattern == nullptr) return kReport.fail(kNullArgument, __LINE__);
  if (list == nullptr) return kReport.fail(kNullHandle, __LINE__);
  Directory stream(directory);
  if (!stream.isOpen()) {
    // A missing directory is a success that adds nothing.
    if (stream.openError() == ENOENT) return ZOM_SUCCESS;
    return kReport.failErrno(kSystemCall, stream.openError(), __LINE__);
  }
  ScopedPath text(allocator);
  if (text.status() != ZOM_SUCCESS) return kReport.passOn(text.status(), __LINE__);
  // The stack buffer does not add up in a recursive scan: the levels above are still in
  // forEachSubdirectory, so one call of this function is active at a time.
  char entry[kPathCapacity];
  for (const dirent* item = stream.next(); item != nullptr; item = stream.next()) {
    ZOMStatus status = joinEntry(entry, directory, item->d_name);
    if (status != ZOM_SUCCESS) return kReport.passOn(status, __LINE__);
    struct stat info {};
    if (!classify(entry, &info, __LINE__)) continue;
    // The pattern is matched against the bare name, not the path. Without FNM_PERIOD among the
    // flags, "*" also matches names that begin with a dot.
    if (!S_ISREG(info.st_mode) || fnmatch(pattern, item->d_name, 0) != 0) continue;
    status = storedText(text.get(), flags, directory, item->d_name);
    if (status == ZOM_SUCCESS) status = appendCopy(allocator, list, text.get());
    if (status != ZOM_SUCCESS) return kReport.failErrno(retag(status), errno, __LINE__);
  }
  return ZOM_SUCCESS;
}

// Names from subdirectories come before those of the directory itself: with /a/x.txt and
// /a/b/y.txt, y.txt is listed first.
ZOMStatus ZOMDirScan_ScanRecursive(ZOMAllocator* allocator, uint32_t flags, const char* directory,
                                   const char* pattern, ZOMList* list) {
  if (directory == nullptr || pattern == nullptr) return kReport.fail(kNullArgument, __LINE__);
  {
    // The block closes this stream before ZOMDirScan_ScanDirectory opens the directory a second
    // time for its files.
    Directory stream(directory);
    if (!stream.isOpen() && stream.openError() != ENOENT) {
      return kReport.failErrno(kSystemCall, stream.openError(), __LINE__);
    }
    if (stream.isOpen()) {
      const ZOMStatus status =
          forEachSubdirectory(stream, allocator, directory, [&](const char* subdirectory) {
            const ZOMStatus below =
                ZOMDirScan_ScanRecursive(allocator, flags, subdirectory, pattern, list);
            // A failure from below is recorded again at each level on the way up, which leaves a
            // trace of the recursion.
            return below == ZOM_SUCCESS ? below : kReport.fail(retag(below), __LINE__);
          });
      if (status != ZOM_SUCCESS) return status;
    }
  }
  return ZOMDirScan_ScanDirectory(allocator, flags, directory, pattern, list);
}

ZOMStatus ZOMDirScan_FindFiles(ZOMAllocator* allocator, uint32_t flags, const char* directory,
                               const char* pattern, ZOMList** list) {
  return findInto(ZOMDirScan_ScanDirectory, allocator, flags, directory, pattern, list, __LINE__);
}

ZOMStatus ZOMDirScan_FindFilesRecursive(ZOMAllocator* allocator, uint32_t flags,
                                        const char* directory, const char* pattern,
                                        ZOMList** list) {
  return findInto(ZOMDirScan_ScanRecursive, allocator, flags, directory, pattern, list, __LINE__);
}

// *tree stays null until the node is complete, so a failure hands out nothing to free. A missing
// directory still gives a node, with children and files both null.
ZOMStatus ZOMDirScan_BuildTree(ZOMDirTree** tree, ZOMAllocator* allocator, uint32_t flags,
                               const char* directory, const char* pattern) {
  if (tree == nullptr) return kReport.fail(kNullHandle, __LINE__);
  *tree = nullptr;
  if (directory == nullptr || pattern == nullptr) return kReport.fail(kNullArgument, __LINE__);
  // The zeroed memory makes both list pointers null, which freeNode needs when a later step fails.
  // The allocator is stored next for the same reason.
  auto* node = static_cast<ZOMDirTree*>(ZOMMemory_Calloc(allocator, 1, sizeof(ZOMDirTree)));
  if (node == nullptr) return kReport.fail(kNoMemory, __LINE__);
  node->allocator = allocator;
  node->directory = ZOMMemory_CopyText(allocator, directory, strlen(directory));
  if (node->directory == nullptr) {
    freeNode(node);
    return kReport.fail(kNoMemory, __LINE__);
  }
  ZOMStatus status = ZOM_SUCCESS;
  {
    Directory stream(directory);
    if (!stream.isOpen() && stream.openError() != ENOENT) {
      freeNode(node);
      // The code was saved when the stream was opened, so freeing the node cannot change it.
      return kReport.failErrno(kSystemCall, stream.openError(), __LINE__);
    }
    if (stream.isOpen()) {
      status = forEachSubdirectory(stream, allocator, directory, [&](const char* subdirectory) {
        const ZOMStatus added = addChild(node, flags, subdirectory, pattern);
        return added == ZOM_SUCCESS ? added : kReport.failErrno(retag(added), errno, __LINE__);
      });
    }
  }
  if (status == ZOM_SUCCESS) {
    // files stays null when nothing matches, since findInto hands out no empty list.
    status = ZOMDirScan_FindFiles(allocator, flags, directory, pattern, &node->files);
  }
  if (status != ZOM_SUCCESS) {
    freeNode(node);
    return retag(status);
  }
  *tree = node;
  return ZOM_SUCCESS;
}

// Meant for the root that ZOMDirScan_BuildTree returned. A node further down belongs to its
// parent's list, and freeing it here would leave that list with a dangling pointer.
ZOMStatus ZOMDirScan_FreeTree(ZOMDirTree** tree) {
  if (tree == nullptr || *tree == nullptr) return kReport.fail(kNullHandle, __LINE__);
  freeNode(*tree);
  *tree = nullptr;
  return ZOM_SUCCESS;
}

// The list still belongs to the tree: the caller must not destroy it or use it after the tree is
// freed. It is null, with a success status, when the node has no matching files. A null directory
// means the given node itself.
ZOMStatus ZOMDirScan_GetTreeFiles(ZOMDirTree* tree, const char* directory, ZOMList** list) {
  if (tree == nullptr || list == nullptr) return kReport.fail(kNullHandle, __LINE__);
  ZOMDirTree* node = tree;
  if (directory != nullptr && ZOMDirScan_FindNode(tree, directory, &node) == 0) {
    return kReport.fail(kReport.error(kZOMReasonNotFound), __LINE__);
  }
  *list = node->files;
  return ZOM_SUCCESS;
}

// The list is lent in the same way and is null for a node without subdirectories. Its elements are
// turned into nodes by ZOMDirScan_NodeFromElement.
ZOMStatus ZOMDirScan_GetSubdirectories(ZOMDirTree* node, ZOMList** list) {
  if (node == nullptr || list == nullptr) return kReport.fail(kNullHandle, __LINE__);
  *list = node->children;
  return ZOM_SUCCESS;
}

ZOMStatus ZOMDirScan_NodeFromElement(const void* element, ZOMDirTree** node) {
  if (element == nullptr) return kReport.fail(kNullHandle, __LINE__);
  if (node == nullptr) return kReport.fail(kNullArgument, __LINE__);
  *node = *static_cast<ZOMDirTree* const*>(element);
  return ZOM_SUCCESS;
}

// Searches depth first, a node before its children, and returns 1 at the first match. found may be
// null when just the answer matters, and it is left alone when nothing matches.
uint32_t ZOMDirScan_FindNode(ZOMDirTree* node, const char* directory, ZOMDirTree** found) {
  if (node == nullptr || directory == nullptr) return 0;
  int32_t difference = 1;
  // Compares the whole stored path without regard to case. The root keeps the caller's spelling,
  // so a root built from "/data/" is not found as "/data". Of two directories that differ in case
  // alone, the one met first wins.
  if (ZOMStrings_CompareNoCase8(node->directory, directory, &difference) == ZOM_SUCCESS &&
      difference == 0) {
    if (found != nullptr) *found = node;
    return 1;
  }
  if (node->children == nullptr) return 0;
  ZOMListIterator it;
  ZOMListIterator end;
  ZOMList_Begin(node->children, &it);
  ZOMList_End(node->children, &end);
  for (; it.ops->equals(&it, &end) == 0; it.ops->next(&it)) {
    ZOMDirTree* child = *static_cast<ZOMDirTree**>(it.ops->value(&it));
    if (ZOMDirScan_FindNode(child, directory, found) != 0) return 1;
  }
  return 0;
}

}  // extern "C"
