/*
 * Gives out consecutive pieces of one memory block, which is either a file mapping made here or
 * the caller's own memory. Both open() calls drop what was held before and set the cursor that
 * take() then moves forward. Only the mapping sets mapAddress_ and fd_, and release() goes by
 * these two to tell what it has to give back.
 */
#include "trie/TrieFileMapper.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

TrieFileMapper::~TrieFileMapper() { release(); }

void TrieFileMapper::release() {
  // The full mappedSize_ is needed here, because available_ shrinks with each take().
  if (mapAddress_ != nullptr) munmap(mapAddress_, mappedSize_);
  if (fd_ >= 0) ::close(fd_);
  cursor_ = nullptr;
  mapAddress_ = nullptr;
  available_ = 0;
  mappedSize_ = 0;
  fd_ = -1;
}

TrieStatus TrieFileMapper::open(const char* path) {
  if (path == nullptr) return kTrieReadFailed;
  release();
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return kTrieReadFailed;
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0) {
    ::close(fd);
    return kTrieReadFailed;
  }
  const auto length = static_cast<uint64_t>(status.st_size);
  void* address = mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0);
  if (address == MAP_FAILED) {
    ::close(fd);
    return kTrieReadFailed;
  }
  fd_ = fd;
  mapAddress_ = address;
  mappedSize_ = length;
  cursor_ = static_cast<const char*>(address);
  available_ = length;
  return kTrieSuccess;
}

TrieStatus TrieFileMapper::open(const void* address, uint64_t size) {
  if (address == nullptr && size != 0) return kTrieBadArgument;
  release();
  cursor_ = static_cast<const char*>(address);
  available_ = size;
  return kTrieSuccess;
}

const void* TrieFileMapper::take(uint64_t n) {
  // Comparing n with available_ before moving the cursor avoids pointer overflow: with 10 bytes
  // left, take(12) gives null and the 10 stay available.
  if (n > available_ || cursor_ == nullptr) return nullptr;
  const char* taken = cursor_;
  cursor_ += n;
  available_ -= n;
  return taken;
}

void TrieFileMapper::swap(TrieFileMapper& other) {
  std::swap(cursor_, other.cursor_);
  std::swap(mapAddress_, other.mapAddress_);
  std::swap(available_, other.available_);
  std::swap(mappedSize_, other.mappedSize_);
  std::swap(fd_, other.fd_);
}
