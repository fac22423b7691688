// The HMI console: `ime_console` reads commands from standard input, interactively or as a
// script (`ime_console < script`), and prints what the service sends. Type help for commands.
//
// With --await-greeting it first waits (up to 10 s) for the service's start-up packet, so that a
// console started just before the service sends nothing before the service listens.
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <iostream>

#include "HmiConsole.h"
#include "HmiPackets.h"

namespace {

constexpr std::chrono::seconds kGreetingTimeout{10};

}  // namespace

int main(int argc, char** argv) {
  const bool awaitGreeting = argc == 2 && std::strcmp(argv[1], "--await-greeting") == 0;
  if (argc > 2 || (argc == 2 && !awaitGreeting)) {
    std::cerr << "usage: " << argv[0] << " [--await-greeting] [< script]\n"
              << "Reads console commands from standard input; type help for the list.\n";
    return 2;
  }
  console::HmiConsole hmi(std::cout);
  if (!hmi.open()) {
    std::cerr << "cannot register as application " << console::kConsoleAppId
              << "; is IME_IPC_DIR the service's, and is the id free?\n";
    return 1;
  }
  const bool interactive = isatty(STDIN_FILENO) != 0;
  if (interactive) {
    std::cout << "HMI console, application " << console::kConsoleAppId << ". Type help.\n";
  }
  if (awaitGreeting && !hmi.waitForPackets(1, kGreetingTimeout)) {
    std::cerr << "no start-up packet from the service within " << kGreetingTimeout.count()
              << " s; going on\n";
  }
  return hmi.run(std::cin, interactive);
}
