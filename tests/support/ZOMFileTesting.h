// Helpers for tests of the system layer's files: a destination stream that keeps what it is given
// and the size of every write, a limit on the size of the files this process may write, as a full
// disk would set one, a recognisable byte pattern, and the names in a directory, to see that no
// stray file was left.
#ifndef TESTS_SUPPORT_ZOMFILETESTING_H
#define TESTS_SUPPORT_ZOMFILETESTING_H

#include <signal.h>
#include <sys/resource.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "zomsystem/zombinarystream.h"

namespace zomtest {

// Only Write is filled in: enough for a copy into it.
struct WriteRecorder {
  ZOMBinaryStream header{};
  std::string data;
  std::vector<uint64_t> writes;
  WriteRecorder() {
    header.self = this;
    header.Write = [](void* self, const void* bytes, uint64_t length, uint64_t* written) {
      auto* me = static_cast<WriteRecorder*>(self);
      me->data.append(static_cast<const char*>(bytes), length);
      me->writes.push_back(length);
      *written = length;
      return ZOM_SUCCESS;
    };
  }
  WriteRecorder(const WriteRecorder&) = delete;
  WriteRecorder& operator=(const WriteRecorder&) = delete;
};

// For the length of a scope, writes past `bytes` bytes of a file come up short (the signal the
// kernel sends at the limit is ignored).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &previous_);
    previousHandler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    signal(SIGXFSZ, previousHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit previous_{};
  sighandler_t previousHandler_;
};

// size bytes of the alphabet over and over, so that a block out of place shows in the contents.
inline std::string pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 26);
  return bytes;
}

inline std::set<std::string> entriesOf(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

}  // namespace zomtest

#endif  // TESTS_SUPPORT_ZOMFILETESTING_H
