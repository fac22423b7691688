/*
 * Maps a whole regular file read-only and keeps the address and size as a pair: either both
 * describe a live mapping, or they are null and 0.
 */
#include "MappedImage.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

EngineResult MappedImage::map(const char* path) {
  // Dropping the old mapping first means that every failure below leaves the object empty.
  release();
  if (path == nullptr || path[0] == 0) return kResultFileOpenFailed;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return kResultFileOpenFailed;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return kResultFileOpenFailed;
  }
  const auto size = static_cast<size_t>(info.st_size);
  // mmap refuses a length of 0, so an empty file skips it and still succeeds.
  void* address = size > 0 ? ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0) : nullptr;
  ::close(fd);  // the mapping keeps the file
  if (address == MAP_FAILED) return kResultFileOpenFailed;
  data_ = static_cast<const uint8_t*>(address);
  size_ = data_ != nullptr ? size : 0;
  return kResultSuccess;
}

void MappedImage::release() {
  if (data_ != nullptr) ::munmap(const_cast<uint8_t*>(data_), size_);
  data_ = nullptr;
  size_ = 0;
}

void MappedImage::dropResidentPages() const {
  if (data_ != nullptr) ::madvise(const_cast<uint8_t*>(data_), size_, MADV_DONTNEED);
}
