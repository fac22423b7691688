// A fresh directory for one test, removed with everything in it when the test ends, and small
// helpers to make and read the files the tests work on.
#ifndef TESTS_SUPPORT_ZOMTEMPDIR_H
#define TESTS_SUPPORT_ZOMTEMPDIR_H

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

namespace zomtest {

class TempDir {
 public:
  TempDir() : TempDir(defaultBase()) {}
  // A directory under base, for tests that need one on a particular file system.
  explicit TempDir(const std::string& base) {
    std::string pattern = base + "/zomtest.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    // Tests take permissions away; give them back so that everything can go.
    for (auto it = std::filesystem::recursive_directory_iterator(
             path_, std::filesystem::directory_options::skip_permission_denied, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
      if (!it->is_symlink()) chmod(it->path().c_str(), 0700);
    }
    chmod(path_.c_str(), 0700);
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // The path of an entry inside the directory.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  static std::string defaultBase() {
    const char* base = std::getenv("TMPDIR");
    return base != nullptr && *base != '\0' ? base : "/tmp";
  }

  std::string path_;
};

// A directory on another file system than dir's (under /dev/shm), where a rename from one to the
// other fails; none when there is no such file system.
inline std::unique_ptr<TempDir> tempDirOnAnotherFileSystem(const TempDir& dir) {
  std::unique_ptr<TempDir> other;
  try {
    other = std::make_unique<TempDir>("/dev/shm");
  } catch (const std::exception&) {
    return nullptr;
  }
  struct stat here {};
  struct stat there {};
  if (stat(dir.path().c_str(), &here) != 0 || stat(other->path().c_str(), &there) != 0 ||
      here.st_dev == there.st_dev) {
    return nullptr;
  }
  return other;
}

inline void writeFile(const std::string& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool pathExists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

// Permission bits do not stop a privileged process (root, CAP_DAC_OVERRIDE) from reading.
inline bool permissionBitsBindUs(const TempDir& dir) {
  const std::string probe = dir / ".permission-probe";
  writeFile(probe, "x");
  chmod(probe.c_str(), 0);
  const bool bound = access(probe.c_str(), R_OK) != 0;
  unlink(probe.c_str());
  return bound;
}

}  // namespace zomtest

#endif  // TESTS_SUPPORT_ZOMTEMPDIR_H
