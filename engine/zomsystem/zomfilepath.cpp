/*
 * Builds and takes apart a path held in a buffer of fixed capacity that does not grow. Additions
 * go through append(), which checks the room before it writes, so text that does not fit leaves
 * the path as it was. The copying getters share one course: checkGetter() tests the arguments and
 * the buffer size, the getter finds its part, and deliver() copies it out. Helpers take the line
 * number of the public function, so that a recorded failure points there.
 */
#include "zomsystem/zomfilepath.h"

#include <string.h>

#include "zomsystem/zomfilepath_internal.h"
#include "zomsystem/zomreport.h"
#include "zomsystem/zomstrings.h"

namespace {

constexpr ZOMReporter kReport{kZOMModuleFilePath, ZOM_SOURCE_FILE("zomsystem/zomfilepath")};

constexpr ZOMStatus kNullHandle = kReport.error(kZOMReasonNullHandle);
constexpr ZOMStatus kNullArgument = kReport.error(kZOMReasonNullArgument);
constexpr ZOMStatus kNotFound = kReport.error(kZOMReasonNotFound);
constexpr ZOMStatus kDoesNotFit = kReport.error(kZOMReasonOutOfRange);

bool isSeparator(char c) { return ZOMStrings_IsSeparator(c) != 0; }

// The length test comes first, because an empty path has no last character to look at.
bool endsInSeparator(const ZOMFilePath* path) {
  return path->length > 0 && isSeparator(path->text()[path->length - 1]);
}

// Index of the last character of text[0, length) that is c, or -1.
int64_t findLast(const char* text, uint64_t length, char c) {
  // Counts from length down to 1 and looks at i - 1, so the unsigned index does not wrap below
  // zero, even for an empty text.
  for (uint64_t i = length; i > 0; --i) {
    if (text[i - 1] == c) return static_cast<int64_t>(i - 1);
  }
  return -1;
}

int64_t findLastSeparator(const char* text, uint64_t length) {
  for (uint64_t i = length; i > 0; --i) {
    if (isSeparator(text[i - 1])) return static_cast<int64_t>(i - 1);
  }
  return -1;
}

ZOMStatus append(ZOMFilePath* path, const char* text, uint32_t separator, int line) {
  if (path == nullptr) return kReport.fail(kNullHandle, line);
  if (text == nullptr) return kReport.fail(kNullArgument, line);
  const uint64_t textLength = strlen(text);
  // A slash goes in only between a path that has text and what follows. It is decided by the end
  // of the path alone: "a" followed by an empty text becomes "a/".
  const bool slash = separator == 1 && path->length > 0 && !endsInSeparator(path);
  const uint64_t room = path->capacity - path->length;
  // The capacity leaves out the terminator. With capacity 8 and length 5 the room is 3: "xyz" fits
  // without a slash, but not with one.
  if (textLength > room || (slash && textLength == room)) return kReport.fail(kDoesNotFit, line);
  const uint64_t start = path->length + (slash ? 1 : 0);
  const ZOMStatus copied =
      ZOMMemory_Copy(path->text() + start, path->capacity - start, text, textLength);
  if (copied != ZOM_SUCCESS) return copied;
  // Written after the text, into the gap left for it, so a failed copy has not touched the path's
  // length or its end.
  if (slash) path->text()[path->length] = '/';
  path->truncate(start + textLength);
  return ZOM_SUCCESS;
}

// Appends parts in turn (null ones skipped), each with its separator flag; a failure puts the
// path back as it was.
struct Part {
  const char* text;
  uint32_t separator;
};
template <size_t N>
ZOMStatus appendAll(ZOMFilePath* path, const Part (&parts)[N], int line) {
  // Restoring this length undoes the parts already added when a later one fails.
  const uint64_t before = path->length;
  for (const Part& part : parts) {
    if (part.text == nullptr) continue;
    const ZOMStatus status = append(path, part.text, part.separator, line);
    if (status != ZOM_SUCCESS) {
      path->truncate(before);
      return status;
    }
  }
  return ZOM_SUCCESS;
}

// The size protocol of the copying getters: *size is checked against the whole path, then the
// part [start, start + length) is copied, or reported missing when start is negative.
ZOMStatus deliver(const ZOMFilePath* path, char* buffer, uint64_t* size, int64_t start,
                  uint64_t length, int line) {
  // A negative start means the part does not exist: the size becomes 0 and the buffer is left
  // alone.
  if (start < 0) {
    *size = 0;
    return kReport.fail(kNotFound, line);
  }
  const ZOMStatus copied = ZOMMemory_Copy(buffer, *size, path->text() + start, length);
  if (copied != ZOM_SUCCESS) return copied;
  // There is room for the terminator because checkGetter() has made sure the size exceeds the
  // whole path's length. The size handed back does not count it.
  buffer[length] = '\0';
  *size = length;
  return ZOM_SUCCESS;
}

ZOMStatus checkGetter(const ZOMFilePath* path, const char* buffer, uint64_t* size, int line) {
  if (path == nullptr) return kReport.fail(kNullHandle, line);
  if (buffer == nullptr || size == nullptr) return kReport.fail(kNullArgument, line);
  // Measured against the whole path, not the part asked for: "dir/file.txt" has 12 characters and
  // needs a size of 13 even for its extension. The size needed is handed back, so the caller can
  // retry with it.
  if (path->length >= *size) {
    *size = path->length + 1;
    return kReport.fail(kReport.error(kZOMReasonBufferTooSmall), line);
  }
  return ZOM_SUCCESS;
}

// Start of the last component, or -1 when the path is empty or ends in a separator.
int64_t nameStart(const ZOMFilePath* path) {
  // A path ending in a separator has no name. Otherwise "dir/file" gives 4, and a plain "file"
  // gives -1 + 1 = 0.
  if (path->length == 0 || endsInSeparator(path)) return -1;
  return findLastSeparator(path->text(), path->length) + 1;
}

}  // namespace

extern "C" {

ZOMStatus ZOMFilePath_Create(ZOMFilePath** path, ZOMAllocator* allocator, uint64_t capacity) {
  if (path == nullptr) return kReport.fail(kNullHandle, __LINE__);
  if (capacity == 0) return kReport.fail(kReport.error(kZOMReasonInvalidArgument), __LINE__);
  // Keeps the sum of record, text and terminator from wrapping round to a small allocation.
  if (capacity > UINT64_MAX - sizeof(ZOMFilePath) - 1) {
    return kReport.fail(kReport.error(kZOMReasonOutOfMemory), __LINE__);
  }
  auto* created =
      static_cast<ZOMFilePath*>(ZOMMemory_Malloc(allocator, sizeof(ZOMFilePath) + capacity + 1));
  if (created == nullptr) return kReport.fail(kReport.error(kZOMReasonOutOfMemory), __LINE__);
  created->capacity = capacity;
  created->allocator = allocator;
  // The allocation is not cleared, so the path has to be made empty before it is handed out.
  created->truncate(0);
  *path = created;
  return ZOM_SUCCESS;
}

ZOMStatus ZOMFilePath_Destroy(ZOMFilePath** path) {
  if (path == nullptr || *path == nullptr) return kReport.fail(kNullHandle, __LINE__);
  ZOMMemory_Free((*path)->allocator, *path);
  *path = nullptr;
  return ZOM_SUCCESS;
}

ZOMStatus ZOMFilePath_Append(ZOMFilePath* path, const char* text, uint32_t separator) {
  return append(path, text, separator, __LINE__);
}

ZOMStatus ZOMFilePath_AddSeparator(ZOMFilePath* path) {
  if (path == nullptr) return kReport.fail(kNullHandle, __LINE__);
  // An empty path stays empty instead of turning into "/". This comes before the capacity test, so
  // a full path that already ends in a separator succeeds.
  if (path->length == 0 || endsInSeparator(path)) return ZOM_SUCCESS;
  if (path->length == path->capacity) return kReport.fail(kDoesNotFit, __LINE__);
  path->text()[path->length] = '/';
  path->truncate(path->length + 1);
  return ZOM_SUCCESS;
}

ZOMStatus ZOMFilePath_Join(ZOMFilePath* path, const char* first, const char* second) {
  if (path == nullptr) return kReport.fail(kNullHandle, __LINE__);
  if (first == nullptr && second == nullptr) return kReport.fail(kNullArgument, __LINE__);
  // The parts go behind what the path already holds, the first without a slash: "a" joined with
  // "b" and "c" becomes "ab/c". A null part is skipped.
  const Part parts[] = {{first, 0}, {second, 1}};
  return appendAll(path, parts, __LINE__);
}

ZOMStatus ZOMFilePath_Join3(ZOMFilePath* path, const char* first, const char* second,
                            const char* third) {
  if (path == nullptr) return kReport.fail(kNullHandle, __LINE__);
  // The third part is glued straight to the second, as an extension is: "dir", "file" and ".txt"
  // give "dir/file.txt" on an empty path. Without a second part it would run into the directory,
  // so that is refused.
  if ((first == nullptr && second == nullptr && third == nullptr) ||
      (third != nullptr && second == nullptr)) {
    return kReport.fail(kNullArgument, __LINE__);
  }
  const Part parts[] = {{first, 0}, {second, 1}, {third, 0}};
  return appendAll(path, parts, __LINE__);
}

ZOMStatus ZOMFilePath_Clear(ZOMFilePath* path) {
  if (path == nullptr) return kReport.fail(kNullHandle, __LINE__);
  path->truncate(0);
  return ZOM_SUCCESS;
}

ZOMStatus ZOMFilePath_SetExtension(ZOMFilePath* path, const char* extension) {
  if (path == nullptr) return kReport.fail(kNullHandle, __LINE__);
  if (extension == nullptr) return kReport.fail(kNullArgument, __LINE__);
  // The extension is appended as given and brings its own dot: "a.txt" with ".bin" becomes
  // "a.bin". A path without a dot just gets it added.
  const int64_t dot = findLast(path->text(), path->length, '.');
  const uint64_t before = path->length;
  // Cut and append in one go, so that an extension that does not fit leaves the old one.
  path->length = dot >= 0 ? static_cast<uint64_t>(dot) : path->length;
  const ZOMStatus status = append(path, extension, 0, __LINE__);
  // Only the length was shortened and the old characters are still in place, so putting the length
  // back restores the old extension.
  if (status != ZOM_SUCCESS) path->length = before;
  return status;
}

ZOMStatus ZOMFilePath_RemoveExtension(ZOMFilePath* path) {
  if (path == nullptr) return kReport.fail(kNullHandle, __LINE__);
  const int64_t dot = findLast(path->text(), path->length, '.');
  if (dot < 0) return kReport.fail(kNotFound, __LINE__);
  // The dot goes as well, and only the last extension: "a.b.c" becomes "a.b".
  path->truncate(static_cast<uint64_t>(dot));
  return ZOM_SUCCESS;
}

ZOMStatus ZOMFilePath_RemoveName(ZOMFilePath* path) {
  if (path == nullptr) return kReport.fail(kNullHandle, __LINE__);
  const int64_t start = nameStart(path);
  if (start < 0) return kReport.fail(kNotFound, __LINE__);
  // Keeps the separator, so "dir/file" becomes "dir/". A second call then finds no name and fails
  // with kNotFound.
  path->truncate(static_cast<uint64_t>(start));
  return ZOM_SUCCESS;
}

// Points into the path's own memory: later edits show through it, and it ends with the path. A
// null path gives null without a recorded failure.
const char* ZOMFilePath_GetText(const ZOMFilePath* path) {
  return path != nullptr ? path->text() : nullptr;
}

ZOMStatus ZOMFilePath_GetLength(const ZOMFilePath* path, uint64_t* length) {
  if (path == nullptr) return kReport.fail(kNullHandle, __LINE__);
  if (length == nullptr) return kReport.fail(kNullArgument, __LINE__);
  *length = path->length;
  return ZOM_SUCCESS;
}

ZOMStatus ZOMFilePath_GetCapacity(const ZOMFilePath* path, uint64_t* capacity) {
  if (path == nullptr) return kReport.fail(kNullHandle, __LINE__);
  if (capacity == nullptr) return kReport.fail(kNullArgument, __LINE__);
  *capacity = path->capacity;
  return ZOM_SUCCESS;
}

ZOMStatus ZOMFilePath_GetDirectory(const ZOMFilePath* path, char* buffer, uint64_t* size) {
  const ZOMStatus checked = checkGetter(path, buffer, size, __LINE__);
  if (checked != ZOM_SUCCESS) return checked;
  const char* text = path->text();
  // Split at the last slash; only a path without any slash splits at its last backslash.
  int64_t at = findLast(text, path->length, '/');
  if (at < 0) at = findLast(text, path->length, '\\');
  if (at < 0) return deliver(path, buffer, size, -1, 0, __LINE__);
  while (at > 0 && isSeparator(text[at])) --at;
  // The whole run of separators before the name has been stepped over, so "dir//file" gives "dir".
  // The step back stops at index 0, so "/file" gives "/".
  return deliver(path, buffer, size, 0, static_cast<uint64_t>(at) + 1, __LINE__);
}

ZOMStatus ZOMFilePath_GetName(const ZOMFilePath* path, char* buffer, uint64_t* size) {
  const ZOMStatus checked = checkGetter(path, buffer, size, __LINE__);
  if (checked != ZOM_SUCCESS) return checked;
  const int64_t start = nameStart(path);
  // The length is worked out only for a valid start; subtracting -1 would make it one too long.
  return deliver(path, buffer, size, start, start < 0 ? 0 : path->length - start, __LINE__);
}

ZOMStatus ZOMFilePath_GetBaseName(const ZOMFilePath* path, char* buffer, uint64_t* size) {
  const ZOMStatus checked = checkGetter(path, buffer, size, __LINE__);
  if (checked != ZOM_SUCCESS) return checked;
  const int64_t start = nameStart(path);
  if (start < 0) return deliver(path, buffer, size, -1, 0, __LINE__);
  const uint64_t nameLength = path->length - start;
  // Searched within the name only, so the index counts from the name's start and a dot in a
  // directory does not matter. "archive.tar.gz" gives "archive.tar".
  const int64_t dot = findLast(path->text() + start, nameLength, '.');
  const uint64_t baseLength = dot >= 0 ? static_cast<uint64_t>(dot) : nameLength;
  // A name whose only dot comes first, such as ".profile", has nothing before it and is reported
  // as not found.
  return deliver(path, buffer, size, baseLength == 0 ? -1 : start, baseLength, __LINE__);
}

ZOMStatus ZOMFilePath_GetExtension(const ZOMFilePath* path, char* buffer, uint64_t* size) {
  const ZOMStatus checked = checkGetter(path, buffer, size, __LINE__);
  if (checked != ZOM_SUCCESS) return checked;
  const int64_t dot = findLast(path->text(), path->length, '.');
  // The dot is part of the result: "a.txt" gives ".txt".
  return deliver(path, buffer, size, dot, dot < 0 ? 0 : path->length - dot, __LINE__);
}

ZOMStatus ZOMFilePath_FindLastWildcard(const ZOMFilePath* path, uint64_t* prefixLength,
                                       uint64_t* restLength) {
  if (path == nullptr) return kReport.fail(kNullHandle, __LINE__);
  if (prefixLength == nullptr || restLength == nullptr)
    return kReport.fail(kNullArgument, __LINE__);
  const int64_t star = findLast(path->text(), path->length, '*');
  if (star < 0) return kReport.fail(kNotFound, __LINE__);
  *prefixLength = static_cast<uint64_t>(star) + 1;
  *restLength = path->length - *prefixLength;
  return ZOM_SUCCESS;
}

ZOMStatus ZOMFilePath_TailsEqual(const ZOMFilePath* a, const ZOMFilePath* b, uint64_t n,
                                 uint32_t* equal) {
  if (a == nullptr || b == nullptr) return kReport.fail(kNullHandle, __LINE__);
  if (equal == nullptr) return kReport.fail(kNullArgument, __LINE__);
  *equal = 0;
  // An empty tail, or one longer than either path, counts as not equal and is no failure. This
  // also keeps the subtractions below from wrapping.
  if (n == 0 || a->length < n || b->length < n) return ZOM_SUCCESS;
  // Starts as different, so a comparison that fails without setting it still leaves the answer at
  // 0.
  int32_t difference = 1;
  const ZOMStatus status = ZOMStrings_CompareNoCaseN8(a->text() + (a->length - n),
                                                      b->text() + (b->length - n), n, &difference);
  if (status == ZOM_SUCCESS && difference == 0) *equal = 1;
  return ZOM_SUCCESS;
}

}  // extern "C"
