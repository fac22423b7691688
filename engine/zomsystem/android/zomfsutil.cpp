/*
 * Builds names for entries beside a given path, creates files under such names, and tests what
 * kind of entry a path leads to. Both name builders take their unique part from one process-wide
 * sequence. They only format text; createAsideFile claims a name with an exclusive open and asks
 * for another when it is taken.
 */
#include "zomsystem/android/zomfsutil.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

namespace zomfs {
namespace {

// Room kept from the original name, so that name, tag and suffix stay below NAME_MAX (255).
constexpr size_t kKeptNameLength = 96;
constexpr int kCreateAttempts = 64;

// Shared by all threads. Relaxed order is enough, since only the distinct values matter and no
// other data is published through it.
std::atomic<uint64_t> gSequence{0};

// The process id starts at bit 40, the sequence at bit 20, and the nanoseconds fill the low 30
// bits: pid 1, sequence 2 and 5 ns give 0x10000200005.
uint64_t uniqueSuffix() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const uint64_t sequence = gSequence.fetch_add(1, std::memory_order_relaxed);
  return (static_cast<uint64_t>(getpid()) << 40) ^ (sequence << 20) ^
         static_cast<uint64_t>(now.tv_nsec);
}

// "<directory of path>/<prefix>" and six characters of [0-9A-Za-z]. The suffix is mixed first
// (splitmix64's finaliser), so that its process and sequence bits reach the six characters.
bool prefixedName(char* out, size_t capacity, const char* path, const char* prefix) {
  static constexpr char kAlphabet[] =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  uint64_t mixed = uniqueSuffix();
  mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9ULL;
  mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBULL;
  mixed ^= mixed >> 31;
  constexpr size_t kLetters = 6;
  char letters[kLetters + 1] = {};
  for (size_t i = 0; i < kLetters; ++i) {
    // Takes base-62 digits, lowest first, leaving out the terminating zero of kAlphabet: a mixed
    // value of 125 would give "120000".
    letters[i] = kAlphabet[mixed % (sizeof kAlphabet - 1)];
    mixed /= sizeof kAlphabet - 1;
  }
  const char* slash = strrchr(path, '/');
  const int directoryLength = slash != nullptr ? static_cast<int>(slash - path) + 1 : 0;
  const int written = snprintf(out, capacity, "%.*s%s%s", directoryLength, path, prefix, letters);
  if (written < 0 || static_cast<size_t>(written) >= capacity) {
    errno = ENAMETOOLONG;
    return false;
  }
  return true;
}

}  // namespace

bool asideName(char* out, size_t capacity, const char* path, const char* tag) {
  const char* slash = strrchr(path, '/');
  const char* name = slash != nullptr ? slash + 1 : path;
  const int directoryLength = slash != nullptr ? static_cast<int>(slash - path) + 1 : 0;
  size_t nameLength = strlen(name);
  // With the tag "copy" the longest entry name is 1 + 96 + 1 + 4 + 16 = 118 bytes.
  if (nameLength > kKeptNameLength) nameLength = kKeptNameLength;
  const int written = snprintf(out, capacity, "%.*s.%.*s.%s%016llx", directoryLength, path,
                               static_cast<int>(nameLength), name, tag,
                               static_cast<unsigned long long>(uniqueSuffix()));
  if (written < 0 || static_cast<size_t>(written) >= capacity) {
    errno = ENAMETOOLONG;
    return false;
  }
  return true;
}

int createAsideFile(char* out, size_t capacity, const char* path, mode_t mode, const char* prefix) {
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    const bool named = prefix != nullptr ? prefixedName(out, capacity, path, prefix)
                                         : asideName(out, capacity, path, "copy");
    if (!named) return -1;
    const int fd = open(out, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    // Only a taken name is worth another attempt; other errors go back with errno as open left it.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

int existsAs(const char* path, mode_t kind, uint32_t* exists) {
  struct stat info {};
  if (stat(path, &info) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) return errno;
    *exists = 0;
    return 0;
  }
  *exists = (info.st_mode & S_IFMT) == kind ? 1 : 0;
  return 0;
}

// 50 ms, so a retry that fails all ten times spends about half a second here.
void pauseBeforeRetry() { usleep(50000); }

}  // namespace zomfs
