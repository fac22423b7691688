// Feeds random UTF-16 runs, class masks and destination sizes to the two ways of taking a run
// (normalising and line by line), resuming after every full destination until the run is used
// up. Aborts when anything is written past a destination, a position leaves its range, a call
// takes nothing although the destination had room, or normalising in pieces differs from
// normalising at once.
//
// Input: byte 0 the class mask (low 4 bits) and the mode (bit 4: lines), byte 1 the destination
// size (0-63), the rest the run as little-endian UTF-16 units.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/command/TextImport.h"

namespace {

constexpr char16_t kGuard = 0xFDD0;
constexpr size_t kGuardUnits = 4;

// One call into a fresh destination of capacity units; what it wrote and how much it took.
CommandStatus takeOnce(bool lines, const char16_t* from, const char16_t* end, uint32_t mask,
                       size_t capacity, std::u16string* written, const char16_t** next) {
  std::vector<char16_t> buffer(capacity + kGuardUnits, kGuard);
  ZOMTextRunRequest request{from, end, buffer.data(), buffer.data() + capacity, mask, 0};
  const CommandStatus status = lines ? nextTextLine(&request) : normalizeTextRun(&request);
  for (size_t i = capacity; i < buffer.size(); ++i) {
    if (buffer[i] != kGuard) std::abort();
  }
  if (request.source < from || request.source > end) std::abort();
  if (request.destination < buffer.data() || request.destination > buffer.data() + capacity)
    std::abort();
  if (status != 0 && status != kStatusTextDestinationFull) std::abort();
  written->assign(buffer.data(), request.destination);
  *next = request.source;
  return status;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint32_t mask = data[0] & 0xF;
  const bool lines = (data[0] & 0x10) != 0;
  const size_t capacity = data[1] & 0x3F;
  std::u16string run;
  for (size_t i = 2; i + 1 < size; i += 2)
    run.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  const char16_t* at = run.data();
  const char16_t* const end = run.data() + run.size();
  std::u16string pieces;
  std::u16string written;
  // A destination with room always takes at least one unit, so the walk ends.
  while (at < end) {
    const char16_t* next = nullptr;
    const CommandStatus status = takeOnce(lines, at, end, mask, capacity, &written, &next);
    if (capacity == 0) break;
    if (next == at && (status != 0 || written.empty())) {
      if (!(lines && status == kStatusTextDestinationFull)) std::abort();
      break;  // a line that does not fit with its NUL
    }
    pieces += written;
    at = next;
  }
  if (!lines && capacity != 0) {
    const char16_t* next = nullptr;
    if (takeOnce(false, run.data(), end, mask, run.size(), &written, &next) != 0) std::abort();
    if (next != end || written != pieces) std::abort();
  }
  return 0;
}
