/*
 * Turns typed lines into packets for the service and prints what comes back. A line goes from run
 * to execute, which looks up its first word in a table of the fixed commands followed by the named
 * requests; the command checks its arguments and passes bytes to sendToService. Incoming packets
 * take the other way, from Endpoint to onPacket on the frame's thread, so the output, the packet
 * count and the time of last activity are shared under one mutex. Until open has made the
 * endpoint, sending reports an error.
 */
#include "HmiConsole.h"

#include <frame/Frame.h>

#include <charconv>
#include <istream>
#include <ostream>
#include <sstream>
#include <thread>

#include "HmiPackets.h"
#include "HmiRequests.h"

namespace console {
namespace {

constexpr double kMaxWaitSeconds = 3600;

std::vector<std::string> splitWords(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

CommandResult sendRaw(HmiConsole& console, const std::vector<std::string>& arguments) {
  const auto bytes = parseHexBytes(arguments);
  if (!bytes) {
    console.print("error: expected hex bytes, such as: send 00 00 00 00 00 00 00 00 ea 03 00 00");
    return CommandResult::kFailed;
  }
  return console.sendToService(*bytes) ? CommandResult::kDone : CommandResult::kFailed;
}

CommandResult sendRequest(HmiConsole& console, const std::vector<std::string>& arguments) {
  int32_t requestId = 0;
  // The conditional yields a temporary string whose life this reference extends, so the pointers
  // into it stay valid to the end of the function.
  const std::string& idText = arguments.empty() ? std::string() : arguments[0];
  const auto [end, error] =
      std::from_chars(idText.data(), idText.data() + idText.size(), requestId);
  // With no arguments nothing is skipped, as begin() + 1 would lie past the end. An id alone gives
  // an empty payload, which is valid.
  const auto payload =
      parseHexBytes({arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end()});
  // from_chars stops at the first character it cannot use, so "10x" yields 10 without an error and
  // only the `end` test refuses it.
  if (arguments.empty() || error != std::errc() || end != idText.data() + idText.size() ||
      !payload) {
    console.print(
        "error: expected a request id and optional payload bytes, such as: req 1019 "
        "(getVersionInfo)");
    return CommandResult::kFailed;
  }
  return console.sendToService(requestPacket(requestId, *payload)) ? CommandResult::kDone
                                                                   : CommandResult::kFailed;
}

CommandResult waitSeconds(HmiConsole& console, const std::vector<std::string>& arguments) {
  double seconds = -1;
  if (arguments.size() == 1) {
    const std::string& text = arguments[0];
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (error != std::errc() || end != text.data() + text.size()) seconds = -1;
  }
  // Negated so that NaN, which from_chars can parse, is refused as well: it fails both
  // comparisons. The -1 set above for a missing or bad argument ends here too.
  if (!(seconds >= 0 && seconds <= kMaxWaitSeconds)) {
    console.print("error: expected seconds from 0 to 3600, such as: wait 0.5");
    return CommandResult::kFailed;
  }
  // Fractions of a millisecond are cut off: 0.5 waits 500 ms, 0.0004 does not wait.
  console.pause(std::chrono::milliseconds(static_cast<long long>(seconds * 1000)));
  return CommandResult::kDone;
}

CommandResult showHelp(HmiConsole& console, const std::vector<std::string>&) {
  std::string text = "commands (one a line; # starts a comment):";
  for (const ConsoleCommand& command : consoleCommands()) {
    std::string usage = std::string(command.name) + " " + command.arguments;
    // Pads to column 36 but keeps at least two blanks before the help text: a usage of 14
    // characters grows to 36, one of 40 to 42.
    usage.resize(std::max<size_t>(usage.size() + 2, 36), ' ');
    text += "\n  " + usage + command.help;
  }
  console.print(text + "\n" + requestNotes());
  return CommandResult::kDone;
}

CommandResult quit(HmiConsole&, const std::vector<std::string>&) { return CommandResult::kQuit; }

CommandResult sendNamedRequest(HmiConsole& console, const RequestCommand& request,
                               const std::vector<std::string>& arguments) {
  const auto packet = buildRequest(request, arguments);
  if (!packet) {
    // `refusal` is optional, and an empty reason falls back to the usage line.
    const std::string why = request.refusal != nullptr ? request.refusal(arguments) : "";
    if (why.empty()) {
      console.print(std::string("error: usage: ") + request.name + " " + request.arguments);
    } else {
      console.print(std::string("error: ") + request.name + ": " + why);
    }
    return CommandResult::kFailed;
  }
  return console.sendToService(*packet) ? CommandResult::kDone : CommandResult::kFailed;
}

std::vector<ConsoleCommand> withRequests(std::vector<ConsoleCommand> commands) {
  for (const RequestCommand& request : requestCommands()) {
    // The lambda keeps a reference to the row, so requestCommands() must return a table that
    // outlives these commands.
    commands.push_back({request.name, request.arguments, request.help,
                        [&request](HmiConsole& console, const std::vector<std::string>& arguments) {
                          return sendNamedRequest(console, request, arguments);
                        }});
  }
  return commands;
}

}  // namespace

const std::vector<ConsoleCommand>& consoleCommands() {
  static const std::vector<ConsoleCommand> commands = withRequests({
      {"req", "<id> [hex...]", "send request <id> with the payload bytes behind the header",
       sendRequest},
      {"send", "<hex...>", "send these bytes as they are", sendRaw},
      {"wait", "<seconds>", "wait, showing what arrives", waitSeconds},
      {"help", "", "list the commands, the languages, input modes and tone keys", showHelp},
      {"quit", "", "leave at once", quit},
  });
  return commands;
}

// Passes the frame's packets on to the console that owns it.
class HmiConsole::Endpoint : public frame::Frame {
 public:
  explicit Endpoint(HmiConsole& owner)
      : frame::Frame(kConsoleAppId, {frame::QueueInfo("HMI", new frame::Message)}, nullptr),
        owner_(owner) {}
  // Stopped here and not left to the base class, in whose destructor event_handler would no longer
  // be this override.
  ~Endpoint() override { stop(); }

  void event_handler(unsigned long long src, unsigned int len, char* data) override {
    // A null `data` becomes an empty packet whatever `len` says.
    owner_.onPacket(src, std::string_view(data != nullptr ? data : "", data != nullptr ? len : 0));
  }

 private:
  HmiConsole& owner_;
};

HmiConsole::HmiConsole(std::ostream& out)
    : out_(out), lastActivity_(std::chrono::steady_clock::now()) {}

// The endpoint goes first: it is declared before the mutex and the condition variable, so by
// default it would outlive them while onPacket may still need both.
HmiConsole::~HmiConsole() { endpoint_.reset(); }

bool HmiConsole::open() {
  endpoint_ = std::make_unique<Endpoint>(*this);
  return endpoint_->run() == 0;
}

void HmiConsole::onPacket(unsigned long long src, std::string_view bytes) {
  std::string text = "<- " + std::to_string(src) + ": " + std::to_string(bytes.size()) +
                     " bytes\n   " + hexDump(bytes, "   ");
  if (const auto description = describePacket(bytes)) text += "\n   " + *description;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    out_ << text << std::endl;
    ++received_;
    lastActivity_ = std::chrono::steady_clock::now();
  }
  // Notified after the lock is released, so that a woken waiter can take it at once.
  arrived_.notify_all();
}

void HmiConsole::print(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  out_ << text << std::endl;
}

bool HmiConsole::sendToService(const std::string& packet) {
  if (packet.size() > frame::kMaxPacket) {
    print("error: a packet of " + std::to_string(packet.size()) + " bytes is longer than the " +
          std::to_string(frame::kMaxPacket) + " bytes one packet can carry; not sent");
    return false;
  }
  std::string bytes = packet;
  // Sent without the lock, so onPacket is not held up meanwhile; a quick reply may therefore be
  // printed above the "->" line of its request.
  const int sent = endpoint_ ? endpoint_->send(kServiceAppId, bytes.size(), bytes.data()) : -1;
  std::lock_guard<std::mutex> lock(mutex_);
  // A send counts as activity, so settle gives the reply to a last request its full quiet time.
  lastActivity_ = std::chrono::steady_clock::now();
  if (sent < 0) {
    out_ << "error: the service (application " << kServiceAppId << ") is not listening"
         << std::endl;
    return false;
  }
  out_ << "-> " << kServiceAppId << ": " << bytes.size() << " bytes\n   " << hexDump(bytes, "   ")
       << std::endl;
  return true;
}

void HmiConsole::pause(std::chrono::milliseconds duration) {
  // The mutex is not held while sleeping, so packets that arrive are still printed.
  std::this_thread::sleep_for(duration);
}

void HmiConsole::readOutput(const std::function<void()>& read) const {
  std::lock_guard<std::mutex> lock(mutex_);
  read();
}

size_t HmiConsole::packetsReceived() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

bool HmiConsole::waitForPackets(size_t count, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  return arrived_.wait_for(lock, timeout, [&] { return received_ >= count; });
}

// Returns once kSettleQuiet has passed since the last activity, or at kSettleLimit. With the last
// packet 100 ms after the call it ends at 400 ms; with one every 200 ms it ends at 3000 ms.
void HmiConsole::settle() {
  const auto limit = std::chrono::steady_clock::now() + kSettleLimit;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    const auto quietEnd = lastActivity_ + kSettleQuiet;
    const auto now = std::chrono::steady_clock::now();
    if (now >= quietEnd || now >= limit) return;
    // Waiting releases the mutex, which onPacket needs to record a packet. No predicate is needed,
    // since every wake-up, even a spurious one, works out the quiet end anew.
    arrived_.wait_until(lock, std::min(quietEnd, limit));
  }
}

CommandResult HmiConsole::execute(const std::string& line) {
  // Without a '#', find gives npos and the whole line is kept. A '#' inside a word cuts too: "wait
  // 1#x" runs as "wait 1".
  const std::vector<std::string> words = splitWords(line.substr(0, line.find('#')));
  if (words.empty()) return CommandResult::kDone;
  // The first match wins, so a fixed command would hide a request of the same name.
  for (const ConsoleCommand& command : consoleCommands()) {
    if (words[0] == command.name) {
      return command.run(*this, std::vector<std::string>(words.begin() + 1, words.end()));
    }
  }
  print("error: unknown command '" + words[0] + "' (try help)");
  return CommandResult::kFailed;
}

int HmiConsole::run(std::istream& in, bool interactive) {
  bool failed = false;
  for (;;) {
    if (interactive) {
      std::lock_guard<std::mutex> lock(mutex_);
      out_ << "hmi> " << std::flush;
    }
    std::string line;
    if (!std::getline(in, line)) break;
    const CommandResult result = execute(line);
    if (result == CommandResult::kQuit) break;
    // A failure does not stop the script; it is only remembered for the exit status.
    failed = failed || result == CommandResult::kFailed;
  }
  // Whether by quit or at the end of the input: the replies to the last requests still come.
  settle();
  return failed ? 1 : 0;
}

}  // namespace console
