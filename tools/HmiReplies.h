// The service's replies, decoded field by field for the console: "getCandidates (2004):
// candidates=2 ["你好", "ni"]".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace console {

// True for a packet with the reply header {3001, 0, id}.
bool isReply(std::string_view packet);

// The reply's name, id and every field of its message, defaults included; for an unknown reply
// id or a payload that does not decode, a line that says so.
std::string describeReply(std::string_view packet);

// A text in double quotes: UTF-8 as it is, quotes, backslashes and control bytes escaped.
std::string quoted(std::string_view text);

}  // namespace console
