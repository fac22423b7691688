// UTF-8 text as the UTF-16 code units the Chinese and Japanese tables hold.
#pragma once

#include <optional>
#include <string>

namespace cjktable {

// "a", "b" -> the UTF-16 text; nullopt when the bytes are not UTF-8.
std::optional<std::u16string> decodeUtf8(const std::string& text);

}  // namespace cjktable
