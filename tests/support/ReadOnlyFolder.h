// A folder made read-only for a while, as a read-only bind mount of itself: even root's writes are
// then refused with EROFS, as on a read-only partition. It needs a process that may mount (root,
// and a system that lets it); otherwise the folder stays as it was and reason() says why, for a
// test to skip.
#pragma once

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace test {

class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
    const char* path = folder_.c_str();
    if (mount(path, path, nullptr, MS_BIND, nullptr) != 0) {
      reason_ = "cannot bind-mount " + folder_.string() + ": " + std::strerror(errno);
      return;
    }
    mounted_ = true;
    if (mount(nullptr, path, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
      reason_ = "cannot make " + folder_.string() + " read-only: " + std::strerror(errno);
      unmount();
    }
  }
  ~ReadOnlyFolder() { unmount(); }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  bool active() const { return mounted_; }
  const std::string& reason() const { return reason_; }

  // Writable again; the mount stays until the object goes, so that a process that holds the
  // folder open keeps working on the same folder.
  bool makeWritable() {
    return mounted_ && mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_BIND, nullptr) == 0;
  }

 private:
  void unmount() {
    // Detached: a process that still holds the folder open must not keep the mount in place.
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
    mounted_ = false;
  }

  std::filesystem::path folder_;
  bool mounted_ = false;
  std::string reason_;
};

}  // namespace test
