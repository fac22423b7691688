// UTF-8 text as the UTF-16 code units the Chinese and Japanese tables hold.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cjktable {

// "a", "b" -> the UTF-16 text; nullopt when the bytes are not UTF-8.
std::optional<std::u16string> decodeUtf8(const std::string& text);

// The code point of the UTF-8 sequence at `at`, moving `at` past it; nullopt when the bytes there
// are not UTF-8.
std::optional<char32_t> nextCodePoint(std::string_view text, size_t& at);

// Appends the code point in UTF-8.
void appendUtf8(std::string& out, char32_t code);

}  // namespace cjktable
