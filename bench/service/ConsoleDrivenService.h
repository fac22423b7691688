// One service on the engine over a copy of the default data set in a temporary root, its engine
// created at start-up, driven by the HMI console as the HMI drives it; its memory read from
// /proc/<pid>/status.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "HmiConsole.h"
#include "e2e/ServiceProcess.h"
#include "support/TempDir.h"

namespace bench {

class ConsoleDrivenService {
 public:
  // Starts the service with `env` added to its environment and waits for its greeting and its
  // engine; throws when either fails. With IME_LOG_FILE in `env` the service's lines go to that
  // file: the first initialize then waits for the engine, which the start-up creation holds.
  explicit ConsoleDrivenService(std::map<std::string, std::string> env = {});
  ~ConsoleDrivenService();
  ConsoleDrivenService(const ConsoleDrivenService&) = delete;
  ConsoleDrivenService& operator=(const ConsoleDrivenService&) = delete;

  // Sends a console command line and waits until the service answered it and everything before
  // it; false when no answer came within 30 s. The decoded replies are in output().
  bool request(const std::string& line);
  // initialize `language`; false unless it answered result 0.
  bool initialize(int language);
  std::string output() const;
  // Sends the console command lines without waiting, then waits as request() does for all of them
  // to be answered.
  bool requests(const std::vector<std::string>& lines);
  // The root the service runs in.
  const std::filesystem::path& root() const { return root_.path(); }

  // A memory field of the service's status ("VmRSS", "RssAnon", "VmHWM") in MB; 0 when absent.
  double statusMegabytes(const std::string& field) const;
  // The CPU time all the service's threads have run so far, in milliseconds (their schedstat): a
  // request's work apart from the waits for a CPU that a busy machine adds to its round trip.
  double cpuMilliseconds() const;

 private:
  test::TempDir root_;
  std::string ipcDir_ = (root_.path() / "ipc").string();
  test::ScopedEnv ipcEnv_{"IME_IPC_DIR", ipcDir_};
  std::ostringstream out_;
  console::HmiConsole console_{out_};
  std::unique_ptr<test::ServiceProcess> service_;
  bool logsToFile_ = false;
};

}  // namespace bench
