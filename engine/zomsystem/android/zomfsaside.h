// Names beside an existing path, for the file and directory managers' write-aside-then-rename:
// a hidden entry in the same directory (so that the final rename stays on one file system and is
// atomic) whose name no other process or call picks at the same time.
#ifndef ZOMSYSTEM_ANDROID_ZOMFSASIDE_H
#define ZOMSYSTEM_ANDROID_ZOMFSASIDE_H

#include <stddef.h>
#include <sys/types.h>

namespace zomfs {

// Writes "<directory of path>/.<name of path>.<tag><unique suffix>" into out. The name part is
// shortened so the entry name stays well below the platform's limit. False (errno ENAMETOOLONG)
// when it does not fit into capacity.
bool asideName(char* out, size_t capacity, const char* path, const char* tag);

// Creates a new, empty regular file beside path with the given mode (before the umask), opened
// for reading and writing; its name goes to out. Returns the descriptor, or -1 with errno set.
int createAsideFile(char* out, size_t capacity, const char* path, mode_t mode);

// The pause between two attempts of a delete or rename.
void pauseBeforeRetry();

// Attempts of a delete or rename before it gives up.
constexpr int kRetryAttempts = 10;

}  // namespace zomfs

#endif  // ZOMSYSTEM_ANDROID_ZOMFSASIDE_H
