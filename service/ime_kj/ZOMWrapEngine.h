// What the engine adapter's files share: the calls into the engine, the release of result
// handles, and the adapter state that more than one of its files reads. Only the adapter includes
// this header.
#pragma once

#include <cstdint>
#include <string>

#include "engine/api/ZOMEngine.h"

namespace zomwrap {

// A command status counts as a failure when it is negative as a signed number: errors, warnings
// and 0xFFFFFFFF alike.
inline bool failed(ZOMCommandStatus status) { return static_cast<int32_t>(status) < 0; }

// ZOMEngine_Call with record addresses (or null) as its two arguments.
inline ZOMCommandStatus call(uint32_t opcode, const void* first = nullptr,
                             const void* second = nullptr) {
  return ZOMEngine_Call(opcode, reinterpret_cast<uintptr_t>(first),
                        reinterpret_cast<uintptr_t>(second));
}

// ZOMEngine_Call with a plain value as its first argument.
inline ZOMCommandStatus callWithValue(uint32_t opcode, uintptr_t value) {
  return ZOMEngine_Call(opcode, value, 0);
}

// Releases a result handle when the scope ends, whatever way it ends.
class ScopedResult {
 public:
  explicit ScopedResult(void* handle) : handle_(handle) {}
  ~ScopedResult() { ZOMEngine_FreeResult(handle_); }
  ScopedResult(const ScopedResult&) = delete;
  ScopedResult& operator=(const ScopedResult&) = delete;

 private:
  void* handle_;
};

// The cached service language as it stands, without asking the engine when it is unknown.
int32_t cachedLanguage();

// The text of the last prediction context set in contact search mode; the contact search reads it.
std::string& contactContext();

// Empties the contact search's previous result list; the engine's destruction calls it.
void clearContactResults();

}  // namespace zomwrap
