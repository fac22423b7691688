// The service process: start-up, then the keep-alive loop for as long as the process lives.
#include "IMEMain.h"

#include <malloc.h>
#include <signal.h>
#include <systemd/sd-daemon.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "EventThread.h"
#include "IMEKIPC.h"
#include "LogSettings.h"
#include "ServiceLock.h"
#include "ServiceLog.h"
#include "ime_common/ImePaths.h"
#include "ime_kj/IMECallKrj.h"

static constexpr char kImeLogFile[] = "IMEMain";

// The organiser library's interface declares these and leaves their definition to its user.
extern "C" {
char orglib_callstack[32];
char orglib_data_profile[32];
char orglib_phonebook_data[96];
char orglib_phonebook_photo[32];
}

namespace {

// SIGTERM (systemd's stop) and SIGINT (Ctrl-C), blocked in every thread and taken by the main
// thread alone, between its keep-alive messages.
sigset_t stopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  return signals;
}

// Waits up to one keep-alive period; the stop signal that came, or 0.
int waitForStop(const sigset_t& signals) {
  timespec period{};
  period.tv_sec = kKeepAlivePeriod.count();
  siginfo_t info{};
  const int signal = sigtimedwait(&signals, &info, &period);
  return signal > 0 ? signal : 0;
}

}  // namespace

int main() {
  // Requests are handled on the event thread, which would otherwise get an arena of its own: freed
  // language tables at the top of such an arena stay resident, as malloc_trim returns only the
  // main arena's top. One arena lets the trim after each initialize give all of them back.
  mallopt(M_ARENA_MAX, 1);
  // A fixed threshold for blocks mapped on their own: glibc would raise it to the size of each
  // such block freed (up to 32 MiB), after which typing's buffers of a few hundred KiB come from
  // the heap and their pages stay resident once freed, several MB after a few phrases. Blocks of
  // 1 MiB and more are still mapped and unmapped by themselves.
  mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
  // Before any thread starts, so that every thread inherits the mask.
  const sigset_t signals = stopSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  // Before anything a running service uses: its sockets, its boot marker, its log. Held until
  // the process ends.
  static const ServiceLock lock(ime::rootedPath(ime::kServiceLockFile));
  if (!mayStartWith(lock, ime::rootedPath(ime::kDataDir))) return 1;
  applyLogSettings(readLogSettings(std::getenv(kLogLevelEnv), std::getenv(kLogFileEnv)));

  qo_log_print(kImeLogFile, __func__, __LINE__, kImeLogInfo, kImeStartupLogMask,
               kImeStartupLogFlags, "[IME-ASIA] IME - Start\n");
  place_marker("[Startup] ime service start");

  static EventThread eventThread;
  eventThread.start();

  setup_ipc();

  qo_log_print(kImeLogFile, __func__, __LINE__, kImeLogInfo, kImeStartupLogMask,
               kImeStartupLogFlags, "[IME-ASIA] IME - Ready\n");
  place_marker("[Startup] ime service ready");
  sd_notify(0, "READY=1");

  std::this_thread::sleep_for(kEngineLoadDelay);
  IME_Load_ZOMengine();

  // Everything learned since the HMI's last clear is saved before the process ends.
  for (;;) {
    const int signal = waitForStop(signals);
    if (signal == 0) {
      post_alive(eventThread);
      continue;
    }
    IME_LOG_INFO("[IME-ASIA] IME - Stop (signal %d)", signal);
    const int saved = IME_Shutdown();
    IME_LOG_AT(imeResultLevel(saved, kImeLogInfo, kImeLogError),
               "[IME-ASIA] IME - Stopped, engine saved and destroyed ret %d", saved);
    // The other threads still run: end without tearing down what they use, but take the
    // endpoint's name away, which nothing removes once the process is gone.
    if (frame::Frame* endpoint = Mediator::getInstance()->getFrame()) endpoint->withdraw();
    std::fflush(nullptr);
    std::_Exit(0);
  }
}
