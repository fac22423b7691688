/*
 * Runs the service as a child process on its own copy of the data and drives it through the HMI
 * console, turning asynchronous replies into blocking calls. A request empties the output buffer,
 * sends its line and then a marker command, and waits until the marker's reply shows up in the
 * buffer. Batches and initialization are built on that same path, so output() holds the replies
 * since the latest request began. Memory and CPU figures come from /proc under the child's process
 * id, so they need the service to be running.
 */
#include "ConsoleDrivenService.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

namespace bench {

namespace {

// The reply to getVersionInfo, sent after each request: the service answers in order, so once it
// arrives every reply before it has.
constexpr char kEndMarker[] = "getVersionInfo (2001): ";
constexpr std::chrono::seconds kReplyTimeout{30};

}  // namespace

ConsoleDrivenService::ConsoleDrivenService(std::map<std::string, std::string> env) {
  test::installDataSet(IME_DEFAULT_DATA_DIR, root_.path());
  // The console is opened before the service starts, so that it can receive the greeting awaited
  // below.
  if (!console_.open()) throw std::runtime_error("console socket");
  logsToFile_ = env.count("IME_LOG_FILE") != 0;
  // merge keeps keys that are already present, so an IME_ROOT or IME_IPC_DIR given by the caller
  // wins over these defaults.
  env.merge(std::map<std::string, std::string>{{"IME_ROOT", root_.path().string()},
                                               {"IME_IPC_DIR", ipcDir_}});
  service_ = std::make_unique<test::ServiceProcess>(IME_ENGINE_SERVICE_BINARY, env);
  if (!console_.waitForPackets(1, std::chrono::seconds(10)) ||
      (!logsToFile_ && !service_->waitForLine("[IME-ASIA][IME-CALL] IMELib_CreateFramework 0"))) {
    throw std::runtime_error("the service did not start its engine");
  }
}

ConsoleDrivenService::~ConsoleDrivenService() {
  if (logsToFile_) {
    // With the log going to a file the "Stopped" line cannot be awaited, so the end of the process
    // is awaited instead.
    kill(service_->pid(), SIGTERM);
    service_->waitForExit(std::chrono::seconds(30));
  } else {
    service_->stop(SIGTERM, "IME - Stopped");
  }
}

bool ConsoleDrivenService::requests(const std::vector<std::string>& lines) {
  if (lines.empty()) return true;
  for (size_t k = 0; k + 1 < lines.size(); ++k) {
    if (console_.execute(lines[k]) != console::CommandResult::kDone) return false;
  }
  // The last line goes with the one end marker: a getVersionInfo of its own would answer after
  // the marker and end the next request early.
  return request(lines.back());
}

bool ConsoleDrivenService::request(const std::string& line) {
  // A marker left from the previous request would otherwise end this one at once.
  console_.readOutput([this] { out_.str(""); });
  // Counted before sending, so a reply that arrives before the wait begins is still included.
  const size_t before = console_.packetsReceived();
  if (console_.execute(line) != console::CommandResult::kDone ||
      console_.execute("getVersionInfo") != console::CommandResult::kDone) {
    return false;
  }
  // Each pass waits for one more packet and searches the whole buffer again: with 7 packets
  // before, it waits for the 8th, then the 9th. The timeout applies to each wait, not to the
  // request as a whole.
  for (size_t seen = before + 1;; ++seen) {
    if (!console_.waitForPackets(seen, kReplyTimeout)) return false;
    if (output().find(kEndMarker) != std::string::npos) return true;
  }
}

bool ConsoleDrivenService::initialize(int language) {
  return request("initialize " + std::to_string(language)) &&
         output().find("initialized (2000): result=0") != std::string::npos;
}

std::string ConsoleDrivenService::output() const {
  std::string text;
  console_.readOutput([&] { text = out_.str(); });
  return text;
}

double ConsoleDrivenService::statusMegabytes(const std::string& field) const {
  std::ifstream status("/proc/" + std::to_string(service_->pid()) + "/status");
  const std::string prefix = field + ":";
  for (std::string line; std::getline(status, line);) {
    // The match must be at the start of the line, and the colon rules out longer field names. From
    // "VmRSS:  20480 kB" stod skips the blanks, stops at the unit and yields 20480, returned as
    // 20.
    if (line.rfind(prefix, 0) == 0) return std::stod(line.substr(prefix.size())) / 1024.0;
  }
  return 0;
}

double ConsoleDrivenService::cpuMilliseconds() const {
  const std::filesystem::path tasks =
      std::filesystem::path("/proc") / std::to_string(service_->pid()) / "task";
  double nanoseconds = 0;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream stat(task.path() / "schedstat");
    double ran = 0;
    // The first number in schedstat is the time spent on a CPU in nanoseconds. A thread that ends
    // before its file is read is skipped, and finished threads no longer count, so the sum can
    // fall between two calls.
    if (stat >> ran) nanoseconds += ran;
  }
  return nanoseconds / 1e6;
}

}  // namespace bench
