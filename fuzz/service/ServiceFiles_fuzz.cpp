// What the service reads of the files and settings it finds at start: the lock file another
// service left, the log file it appends to and rotates, and the two log settings. The first byte
// of an input chooses which; the rest is:
//
//   0 lock file   its content. Read while another open file holds the lock (the holder named must
//                 be the number the file begins with, leading zeros aside, or none), then taken:
//                 the file must then name this process alone.
//   1 log file    a byte for the size cap (1 + 8 x byte), one for the files kept (byte % 5), the
//                 log file's content up to the first NUL, then the messages logged, one a line.
//                 No file may pass the cap once a line has gone into it, and no more files than
//                 kept may stay beside the log.
//   2 settings    the level setting up to the first NUL, then the file setting (a name in the
//                 target's own folder). Once the settings are in force the file holds exactly the
//                 lines of the levels they let through.
#include <fcntl.h>
#include <qo_log.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "../keyboard/FuzzTempFile.h"
#include "../zomsystem/FuzzCheck.h"
#include "LogSettings.h"
#include "ServiceLock.h"

namespace fs = std::filesystem;

namespace {

const FuzzTempFolder& folder() {
  static const FuzzTempFolder instance;
  return instance;
}

// Leaves the folder empty for the next input.
void emptyFolder() {
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(fs::path(folder().file("")), ignored))
    fs::remove_all(entry.path(), ignored);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool write(const std::string& path, std::string_view bytes) {
  return FuzzTempFolder::write(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// The text up to the first NUL, and what follows it.
std::pair<std::string_view, std::string_view> splitAtNul(std::string_view text) {
  const size_t nul = text.find('\0');
  if (nul == std::string_view::npos) return {text, {}};
  return {text.substr(0, nul), text.substr(nul + 1)};
}

void lockFile(std::string_view content) {
  const std::string path = folder().file("ime_service.lock");
  if (!write(path, content)) return;
  {
    const int other = open(path.c_str(), O_RDWR | O_CLOEXEC);
    CHECK(other >= 0 && flock(other, LOCK_EX | LOCK_NB) == 0);
    const ServiceLock refused(path);
    close(other);
    CHECK(refused.state() == ServiceLock::State::kInUse);
    if (refused.holder() != 0) {
      const size_t digits = std::min(content.find_first_not_of('0'), content.size());
      CHECK(refused.holder() > 0);
      CHECK(content.substr(digits).starts_with(std::to_string(refused.holder())));
    }
  }
  const ServiceLock held(path);
  CHECK(held.state() == ServiceLock::State::kHeld);
  CHECK(readFile(path) == std::to_string(getpid()) + "\n");
  const ServiceLock second(path);
  CHECK(second.state() == ServiceLock::State::kInUse && second.holder() == getpid());
}

void logLines(std::string_view messages) {
  while (!messages.empty()) {
    const size_t end = messages.find('\n');
    const std::string message(messages.substr(0, end));
    qo_log_print("FuzzFile", "logLines", 1, QO_LOG_INFO, 0, 0, "%s", message.c_str());
    messages = end == std::string_view::npos ? std::string_view() : messages.substr(end + 1);
  }
}

void logFile(std::string_view input) {
  if (input.size() < 2) return;
  const size_t maxBytes = 1 + 8 * static_cast<size_t>(static_cast<uint8_t>(input[0]));
  const int keep = static_cast<uint8_t>(input[1]) % 5;
  const auto [old, messages] = splitAtNul(input.substr(2));
  const std::string path = folder().file("ime.log");
  if (!write(path, old) || !qo_log_open_file(path.c_str(), maxBytes, keep)) return;
  logLines(messages);
  qo_log_open_file(nullptr, 0, 0);

  const bool logged = !messages.empty();
  CHECK(!logged || readFile(path).size() <= maxBytes);
  for (int n = 1; n <= keep; ++n) {
    // Only the file that was there before may be larger: it was moved aside whole.
    const std::string rotated = readFile(path + "." + std::to_string(n));
    CHECK(rotated.size() <= maxBytes || rotated == old);
  }
  CHECK(!fs::exists(path + "." + std::to_string(keep + 1)));
}

// A file name of the folder made of the setting: no folder of its own, none too long.
std::string fileSetting(std::string_view setting) {
  std::string name = "log-" + std::string(splitAtNul(setting).first.substr(0, 100));
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return folder().file(name.c_str());
}

void logSettings(std::string_view input) {
  const auto [level, file] = splitAtNul(input);
  const std::string levelText(level);
  const std::string path = fileSetting(file);
  const LogSettings settings = readLogSettings(levelText.c_str(), path.c_str());
  CHECK(settings.file == path);
  CHECK(settings.levelError.empty() || settings.levelError == levelText);
  applyLogSettings(settings);
  const int levels[] = {QO_LOG_DEBUG, QO_LOG_INFO, QO_LOG_WARNING, QO_LOG_ERROR};
  for (int at : levels) qo_log_print("FuzzFile", "logSettings", at, at, 0, 0, "line");
  qo_log_open_file(nullptr, 0, 0);
  qo_log_set_min_level(INT_MIN);

  const std::string written = readFile(path);
  if (written.empty()) return;  // the file could not be opened
  for (int at : levels) {
    const bool found =
        written.find(":logSettings:" + std::to_string(at) + " line\n") != std::string::npos;
    CHECK(found == (at >= settings.minLevel));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!folder().ok() || size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      lockFile(input);
      break;
    case 1:
      logFile(input);
      break;
    default:
      logSettings(input);
      break;
  }
  emptyFolder();
  return 0;
}
