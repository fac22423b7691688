/*
 * Converts text between UTF-8 and UTF-16 through ZOMPal, checking lengths first and reporting
 * failure as false.
 */
#include "ime_kj/ZOMWrapText.h"

#include <algorithm>
#include <limits>

#include "ZOMPal.h"

namespace zomwrap {

namespace {

// Lengths are cast to 32 bits for ZOMPal; without this bound 4294967297 would become 1.
constexpr uint64_t kLargestLength = std::numeric_limits<uint32_t>::max();

}  // namespace

bool toServiceText(const char16_t* text, uint64_t units, std::string* out) {
  if (units == 0) {
    out->clear();
    return true;
  }
  if (text == nullptr || units > kLargestLength) return false;
  // Converting into a local buffer keeps a failure from touching the caller's string.
  char buffer[kServiceTextBytes];
  uint32_t written = 0;
  if (ZOMPal_Utf16ToUtf8(text, static_cast<uint32_t>(units), buffer, kServiceTextBytes - 1,
                         &written) != kResultSuccess) {
    return false;
  }
  out->assign(buffer, written);
  return true;
}

bool toEngineText(const char* text, size_t bytes, char16_t (&buffer)[kEngineTextUnits]) {
  // The conversion is offered only 254 of the 255 units, so the last zero written here remains as
  // terminator.
  std::fill(std::begin(buffer), std::end(buffer), u'\0');
  if (bytes == 0) return true;
  if (text == nullptr || bytes > kLargestLength) return false;
  uint32_t written = 0;
  return ZOMPal_Utf8ToUtf16(text, static_cast<uint32_t>(bytes), buffer, kEngineTextUnits - 1,
                            &written) == kResultSuccess;
}

}  // namespace zomwrap
