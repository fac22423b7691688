// A test fixture with the HMI console as the HMI and the real service binary started behind it
// in a temporary root. Derived fixtures can set further environment (an organiser directory ...)
// in members of their own: they are in place before SetUp starts the service.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "HmiConsole.h"
#include "ServiceProcess.h"
#include "support/TempDir.h"

namespace test {

class ConsoleServiceTest : public ::testing::Test {
 protected:
  using Lines = std::vector<std::string>;

  void SetUp() override;
  // Starts the service (again, once the previous one has ended) and waits for its greeting.
  void startService();

  // Runs the console command `line` and returns the decoded replies it brought. A getVersionInfo
  // request follows it: the service answers in order, so its reply marks the end of what `line`
  // brought.
  Lines repliesTo(const std::string& line);
  // What the console printed so far, read while it writes nothing (packets arrive on a thread of
  // its own).
  std::string output() const;

  // The service binary SetUp starts; a derived fixture may name another build of the service.
  std::string serviceBinary_ = IME_SERVICE_BINARY;
  test::TempDir root_;
  std::string ipcDir_ = (root_.path() / "ipc").string();
  test::ScopedEnv ipcEnv_{"IME_IPC_DIR", ipcDir_};
  std::ostringstream out_;
  console::HmiConsole console_{out_};
  std::unique_ptr<test::ServiceProcess> service_;

 private:
  Lines decodedLines() const;
};

}  // namespace test
