// Platform helpers shared by the file and directory managers: the existence test by kind, the
// retried attempts of delete and rename, and names beside an existing path for their
// write-aside-then-rename (a hidden entry in the same directory, so that the final rename stays on
// one file system and is atomic, whose name no other process or call picks at the same time).
#ifndef ZOMSYSTEM_ANDROID_ZOMFSUTIL_H
#define ZOMSYSTEM_ANDROID_ZOMFSUTIL_H

#include <errno.h>
#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

namespace zomfs {

// *exists becomes 1 when stat finds an entry of the kind (S_IFREG or S_IFDIR) at path; a symbolic
// link counts as what it points to. ENOENT and ENOTDIR mean there is none. Returns 0, or the
// errno of another stat failure.
int existsAs(const char* path, mode_t kind, uint32_t* exists);

// Attempts of a delete or rename before it gives up.
constexpr int kRetryAttempts = 10;

// The pause between two attempts of a delete or rename.
void pauseBeforeRetry();

// Calls attempt (returning true on success) up to kRetryAttempts times, pausing after every
// failure; the errno of the last failure goes to *failure.
template <typename Attempt>
bool retry(Attempt attempt, int* failure) {
  for (int i = 0; i < kRetryAttempts; ++i) {
    if (attempt()) return true;
    *failure = errno;
    pauseBeforeRetry();
  }
  return false;
}

// Writes "<directory of path>/.<name of path>.<tag><unique suffix>" into out. The name part is
// shortened so the entry name stays well below the platform's limit. False (errno ENAMETOOLONG)
// when it does not fit into capacity.
bool asideName(char* out, size_t capacity, const char* path, const char* tag);

// Creates a new, empty regular file beside path with the given mode (before the umask), opened
// for reading and writing; its name goes to out: asideName with the tag "copy", or, with a
// prefix, "<directory of path>/<prefix><six letters or digits>". Returns the descriptor, or -1
// with errno set.
int createAsideFile(char* out, size_t capacity, const char* path, mode_t mode,
                    const char* prefix = nullptr);

}  // namespace zomfs

#endif  // ZOMSYSTEM_ANDROID_ZOMFSUTIL_H
