// Any bytes a phone might hand over as a vCard file: parsing never reads out of bounds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "organiser/VCard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const auto& name : organiser::parseVCards(text)) {
    (void)name.lastName.size();
  }
  (void)organiser::decodeQuotedPrintable(text);
  (void)organiser::splitStructured(text);
  return 0;
}
