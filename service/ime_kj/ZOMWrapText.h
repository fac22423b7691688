// The adapter's text conversions between the service's UTF-8 and the engine's UTF-16, with the
// adapter's buffer limits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zomwrap {

// A text for the engine: 255 UTF-16 units that keep a terminating zero, so at most 254 units.
inline constexpr size_t kEngineTextUnits = 255;
// A text from the engine: 1024 bytes that keep a terminating zero, so at most 1023 bytes.
inline constexpr size_t kServiceTextBytes = 1024;

// `units` UTF-16 units as UTF-8 into `*out`; false (out unchanged) for invalid UTF-16, a text that
// needs more than 1023 bytes, or a null text with units. A null text of length 0 is empty.
bool toServiceText(const char16_t* text, uint64_t units, std::string* out);

// `bytes` of UTF-8 into `buffer`, zero-filled first, so the text stays terminated; false for
// invalid UTF-8 or a text that needs more than 254 units.
bool toEngineText(const char* text, size_t bytes, char16_t (&buffer)[kEngineTextUnits]);

}  // namespace zomwrap
