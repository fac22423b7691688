// One service on the engine over a copy of the default data set in a temporary root, its engine
// created at start-up, driven by the HMI console as the HMI drives it; its memory read from
// /proc/<pid>/status.
#pragma once

#include <memory>
#include <sstream>
#include <string>

#include "HmiConsole.h"
#include "e2e/ServiceProcess.h"
#include "support/TempDir.h"

namespace bench {

class ConsoleDrivenService {
 public:
  // Starts the service and waits for its greeting and its engine; throws when either fails.
  ConsoleDrivenService();
  ~ConsoleDrivenService();
  ConsoleDrivenService(const ConsoleDrivenService&) = delete;
  ConsoleDrivenService& operator=(const ConsoleDrivenService&) = delete;

  // Sends a console command line and waits until the service answered it and everything before
  // it; false when no answer came within 30 s. The decoded replies are in output().
  bool request(const std::string& line);
  // initialize `language`; false unless it answered result 0.
  bool initialize(int language);
  std::string output() const;

  // A memory field of the service's status ("VmRSS", "RssAnon", "VmHWM") in MB; 0 when absent.
  double statusMegabytes(const std::string& field) const;

 private:
  test::TempDir root_;
  std::string ipcDir_ = (root_.path() / "ipc").string();
  test::ScopedEnv ipcEnv_{"IME_IPC_DIR", ipcDir_};
  std::ostringstream out_;
  console::HmiConsole console_{out_};
  std::unique_ptr<test::ServiceProcess> service_;
};

}  // namespace bench
