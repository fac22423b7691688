// A small stand-in for the HMI: registers as application 15, prints every packet the service
// sends, and sends request packets typed at its prompt or read from a script.
//
// Commands come from one table (consoleCommands()); a new command is one more row. Every request
// of the protocol is a command by its name (requestCommands(), HmiRequests.h).
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace console {

class HmiConsole;

enum class CommandResult { kDone, kFailed, kQuit };

struct ConsoleCommand {
  const char* name;
  const char* arguments;
  const char* help;
  std::function<CommandResult(HmiConsole& console, const std::vector<std::string>& arguments)> run;
};

const std::vector<ConsoleCommand>& consoleCommands();

class HmiConsole {
 public:
  // After the last command of a script, the console waits until no packet has come for
  // kSettleQuiet (at most kSettleLimit), so that late replies are still shown.
  static constexpr std::chrono::milliseconds kSettleQuiet{300};
  static constexpr std::chrono::milliseconds kSettleLimit{3000};

  explicit HmiConsole(std::ostream& out);
  ~HmiConsole();
  HmiConsole(const HmiConsole&) = delete;
  HmiConsole& operator=(const HmiConsole&) = delete;

  // Registers as the HMI and starts receiving; false when the endpoint cannot be opened.
  bool open();

  // Runs command lines until `quit` or the end of input (then settles). Returns 0, or 1 when a
  // command failed.
  int run(std::istream& in, bool interactive);
  // Runs one command line.
  CommandResult execute(const std::string& line);

  // Used by the commands.
  bool sendToService(const std::string& packet);
  void print(const std::string& text);
  void pause(std::chrono::milliseconds duration);

  // Calls `read` while nothing writes to the output: packets arrive on the endpoint's thread, so
  // a reader of the output stream on another thread (a test) reads it through this.
  void readOutput(const std::function<void()>& read) const;

  size_t packetsReceived() const;
  // Waits until `count` packets have arrived; false after `timeout`.
  bool waitForPackets(size_t count, std::chrono::milliseconds timeout);

 private:
  class Endpoint;
  void onPacket(unsigned long long src, std::string_view bytes);
  void settle();

  std::ostream& out_;
  std::unique_ptr<Endpoint> endpoint_;
  mutable std::mutex mutex_;  // guards out_, received_ and lastActivity_
  std::condition_variable arrived_;
  size_t received_ = 0;
  std::chrono::steady_clock::time_point lastActivity_;
};

}  // namespace console
