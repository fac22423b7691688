/*
 * Chooses and prepares the directory where endpoints meet, and translates between application ids
 * and socket paths. An endpoint prepares the directory before it binds a path from endpointPath()
 * in it. For received packets appIdOfPath() goes the other way, and it accepts only the exact
 * string endpointPath() would build for the same directory.
 */
#include "frame/RuntimeDir.h"

#include <qo_log.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace frame {
namespace {

constexpr char kLogFile[] = "frame/RuntimeDir";
constexpr char kPrefix[] = "app-";
constexpr char kSuffix[] = ".sock";

#define FRAME_LOG(format, ...)                                      \
  qo_log_print(kLogFile, __func__, __LINE__, QO_LOG_ERROR, 3584, 0, \
               format __VA_OPT__(, ) __VA_ARGS__)

}  // namespace

std::string runtimeDir() {
  const char* dir = std::getenv(kRuntimeDirEnv);
  return (dir != nullptr && dir[0] != '\0') ? dir : kDefaultRuntimeDir;
}

bool prepareRuntimeDir(const std::string& dir) {
  const std::filesystem::path path(dir);
  std::error_code error;
  // The error is not examined, because the mkdir() below fails and logs when a parent is absent.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    FRAME_LOG("[frame] cannot create %s: %s", dir.c_str(), std::strerror(errno));
    return false;
  }
  struct stat info {};
  // lstat() does not follow a symbolic link, so a link to a directory is refused as well.
  if (lstat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    FRAME_LOG("[frame] %s is not a directory", dir.c_str());
    return false;
  }
  if (info.st_uid != geteuid()) {
    FRAME_LOG("[frame] %s belongs to another user", dir.c_str());
    return false;
  }
  // Any group or other bit triggers the change: 0755 & 077 is 055, so the mode becomes 0700.
  if ((info.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0) {
    FRAME_LOG("[frame] cannot restrict %s: %s", dir.c_str(), std::strerror(errno));
    return false;
  }
  return true;
}

std::string endpointPath(const std::string& dir, unsigned short appId) {
  return dir + "/" + kPrefix + std::to_string(appId) + kSuffix;
}

std::optional<unsigned short> appIdOfPath(const std::string& dir, const std::string& path) {
  const std::string head = dir + "/" + kPrefix;
  const size_t suffixLength = sizeof kSuffix - 1;
  // The <= demands at least one character between prefix and suffix.
  if (path.size() <= head.size() + suffixLength || path.compare(0, head.size(), head) != 0 ||
      path.compare(path.size() - suffixLength, suffixLength, kSuffix) != 0) {
    return std::nullopt;
  }
  const char* first = path.data() + head.size();
  const char* last = path.data() + path.size() - suffixLength;
  unsigned short id = 0;
  const auto [end, error] = std::from_chars(first, last, id);
  // Refuses ids above 65535 and text with anything after the digits.
  if (error != std::errc() || end != last) return std::nullopt;
  // "app-007.sock" parses as 7 but rebuilds as "app-7.sock", so it is refused.
  if (endpointPath(dir, id) != path) return std::nullopt;  // no leading zeros or signs
  return id;
}

}  // namespace frame
