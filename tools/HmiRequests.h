// The HMI's requests by name: one row per request the service knows, with the arguments the
// console takes for it and the builder of its serialised proto message.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace console {

struct RequestCommand {
  const char* name;  // the proto message's name, such as "getCandidates"
  int32_t requestId;
  const char* arguments;
  const char* help;
  // The serialised request, or nothing when the arguments do not fit.
  std::optional<std::string> (*build)(const std::vector<std::string>& arguments);
};

const std::vector<RequestCommand>& requestCommands();

// The whole request packet for a command line's words after the name; nothing when the
// arguments do not fit.
std::optional<std::string> buildRequest(const RequestCommand& command,
                                        const std::vector<std::string>& arguments);

// A symbol argument: a decimal code point ("97"), "U+3105", "0x3105", or one UTF-8 character
// ("ㄅ").
std::optional<int32_t> parseSymbol(const std::string& text);

}  // namespace console
