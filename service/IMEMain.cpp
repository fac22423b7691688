// The service process: start-up, then the keep-alive loop for as long as the process lives.
#include "IMEMain.h"

#include <systemd/sd-daemon.h>

#include <thread>

#include "EventThread.h"
#include "ServiceLog.h"
#include "ime_kj/IMECallKrj.h"

static constexpr char kImeLogFile[] = "IMEMain";

// The organiser library's interface declares these and leaves their definition to its user.
extern "C" {
char orglib_callstack[32];
char orglib_data_profile[32];
char orglib_phonebook_data[96];
char orglib_phonebook_photo[32];
}

int main() {
  qo_log_print(kImeLogFile, __func__, __LINE__, kImeLogLevel, kImeStartupLogMask,
               kImeStartupLogFlags, "[IME-ASIA] IME - Start\n");
  place_marker("[Startup] ime service start");

  static EventThread eventThread;
  eventThread.start();

  setup_ipc();

  qo_log_print(kImeLogFile, __func__, __LINE__, kImeLogLevel, kImeStartupLogMask,
               kImeStartupLogFlags, "[IME-ASIA] IME - Ready\n");
  place_marker("[Startup] ime service ready");
  sd_notify(0, "READY=1");

  std::this_thread::sleep_for(kEngineLoadDelay);
  IME_Load_ZOMengine();

  for (;;) {
    std::this_thread::sleep_for(kKeepAlivePeriod);
    post_alive(eventThread);
  }
}
