// Feeds arbitrary format texts to the debug log's message formatter. Every argument slot holds
// the address of a text, so that each accepted conversion has something it may read. A refused
// format leaves an empty buffer; an accepted one a terminated text within the buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/command/LogMessageFormat.h"

namespace {

void formatInto(size_t capacity, const char* format, bool valid) {
  static const char kArgument[] = "argument";
  const auto slot = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(kArgument));
  const uint64_t arguments[kLogMessageArguments] = {slot, slot, slot, slot};
  std::string buffer(capacity, '\x7F');
  size_t length = capacity;
  const bool formatted = formatLogMessage(buffer.data(), capacity, format, arguments, &length);
  if (formatted != valid || length >= capacity || buffer[length] != 0 ||
      std::strlen(buffer.c_str()) != length || (!formatted && length != 0)) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string format(reinterpret_cast<const char*>(data), size);
  const bool valid = isValidLogMessageFormat(format.c_str());
  formatInto(1, format.c_str(), valid);
  formatInto(24, format.c_str(), valid);
  formatInto(1024, format.c_str(), valid);
  return 0;
}
