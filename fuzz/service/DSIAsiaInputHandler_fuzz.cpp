// Feeds arbitrary packets to the request dispatcher with a recording IME layer in place of the
// real one. The first bytes of the header, which the service never reads, choose what the IME
// layer answers, so failures, long spellings and candidate lists past the reply limit are reached
// too. No endpoint is registered: replies are built, framed and dropped.
#include <google/protobuf/stubs/logging.h>
#include <qo_log.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FromHMI.h"
#include "support/FakeImeLayer.h"

namespace {

void dropLine(void*, const QoLogRecord&) {}

// Logging to standard error would dominate every run; protobuf's complaints about text that is
// not UTF-8 included.
const bool kQuiet = [] {
  qo_log_set_sink(dropLine, nullptr);
  google::protobuf::SetLogHandler(nullptr);
  return true;
}();

void configureIme(const uint8_t* data, size_t size) {
  FakeImeLayer ime;
  if (size >= 3) {
    ime.result = static_cast<int8_t>(data[0]);
    ime.initResult = ime.result == 0 ? 0 : 1;
    ime.intValue = ime.result;
    ime.boolValue = (data[1] & 1) != 0;
    ime.builtCount = data[1];
    // Up to 63 candidates of up to 2,040 bytes: enough to pass the reply limit.
    for (int i = 0; i < data[1] % 64; ++i) {
      ime.candidates.emplace_back(static_cast<size_t>(data[2]) * 8,
                                  static_cast<char>('a' + i % 26));
    }
    ime.spelling.assign(reinterpret_cast<const char*>(data), size);
    ime.version = "1.2.3.4";
  }
  fakeIme() = std::move(ime);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)kQuiet;
  configureIme(data, size);
  // An exact copy, so that a read past the packet is caught.
  std::vector<char> packet(data, data + size);
  DSIAsiaInputHandler(packet.empty() ? nullptr : packet.data(), static_cast<int>(size) - 12);
  return 0;
}
