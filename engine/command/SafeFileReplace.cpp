/*
 * Builds the new contents in a temporary sibling of the target and swaps it in by rename.
 * replaceFile reaches the disk only through the FileReplaceSteps it is given, so an override of
 * one step changes that step and leaves the order and the cleanup as they are. The temporary path
 * lives in a SharedText, which frees it on each return.
 */
#include "engine/command/SafeFileReplace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "engine/command/SharedResource.h"

namespace {

constexpr std::string_view kTempSuffix = ".tmp";

// "<path>.tmp" in a block of its own; null when memory runs out.
char* tempPathFor(const char* path) {
  const size_t length = std::strlen(path);
  auto* temp = static_cast<char*>(std::malloc(length + kTempSuffix.size() + 1));
  if (temp == nullptr) return nullptr;
  std::memcpy(temp, path, length);
  std::memcpy(temp + length, kTempSuffix.data(), kTempSuffix.size());
  temp[length + kTempSuffix.size()] = '\0';
  return temp;
}

}  // namespace

FILE* FileReplaceSteps::create(const char* path) { return std::fopen(path, "wb"); }

bool FileReplaceSteps::write(FILE* file, const void* data, size_t size) {
  // With an element size of 1 the count returned is in bytes, so a short write shows as a smaller
  // number. An empty write succeeds without touching data, which may then be null.
  return size == 0 || std::fwrite(data, 1, size, file) == size;
}

bool FileReplaceSteps::flushToDisk(FILE* file) {
  // The stdio buffer has to reach the kernel first; an fsync before the fflush would miss the
  // bytes still buffered.
  return std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
}

bool FileReplaceSteps::close(FILE* file) { return std::fclose(file) == 0; }

bool FileReplaceSteps::rename(const char* from, const char* to) {
  return std::rename(from, to) == 0;
}

void FileReplaceSteps::remove(const char* path) { std::remove(path); }

void FileReplaceSteps::syncFolderOf(const char* path) {
  const char* slash = std::strrchr(path, '/');
  // The last slash ends the folder: "/a/b" has it at index 2 and gives "/a". A slash at index 0
  // keeps one character, so "/a" gives "/" and not an empty path.
  SharedText folder(slash == nullptr ? nullptr : strndup(path, slash == path ? 1 : slash - path));
  if (slash != nullptr && folder.get() == nullptr) return;
  const int descriptor = ::open(slash != nullptr ? folder.get() : ".", O_RDONLY | O_DIRECTORY);
  if (descriptor < 0) return;
  ::fsync(descriptor);
  ::close(descriptor);
}

FileReplaceSteps& defaultFileReplaceSteps() {
  static FileReplaceSteps steps;
  return steps;
}

ReplaceResult replaceFile(const char* path, const void* data, size_t size,
                          FileReplaceSteps& steps) {
  if (path == nullptr || path[0] == '\0' || (data == nullptr && size != 0)) {
    return ReplaceResult::kCannotCreate;
  }
  SharedText temp(tempPathFor(path));
  if (temp.get() == nullptr) return ReplaceResult::kCannotCreate;
  FILE* file = steps.create(temp.get());
  if (file == nullptr) return ReplaceResult::kCannotCreate;
  const bool written = steps.write(file, data, size) && steps.flushToDisk(file);
  // Closed even when writing failed, so the stream is released on both paths and before the
  // temporary file is removed.
  const bool closed = steps.close(file);
  // The short circuit keeps the rename from running unless the write, flush and close all
  // succeeded.
  if (!written || !closed || !steps.rename(temp.get(), path)) {
    steps.remove(temp.get());
    return ReplaceResult::kWriteFailed;
  }
  steps.syncFolderOf(path);
  return ReplaceResult::kReplaced;
}
