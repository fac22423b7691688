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
  // Why `build` refused the arguments, for a command whose usage line cannot say it; empty when
  // the usage line does. Null for the other commands.
  std::string (*refusal)(const std::vector<std::string>& arguments) = nullptr;
};

const std::vector<RequestCommand>& requestCommands();

// The whole request packet for a command line's words after the name; nothing when the
// arguments do not fit.
std::optional<std::string> buildRequest(const RequestCommand& command,
                                        const std::vector<std::string>& arguments);

// A symbol argument: one UTF-8 character, sent as itself ("4" is the digit, "ㄅ" the Zhuyin
// letter), or a code point written "U+3105" or "0x3105". Anything else, a bare number of more
// than one digit included, is refused: "97" might mean the code point or the two digits.
std::optional<int32_t> parseSymbol(const std::string& text);
// Why parseSymbol refuses `text`, in words for the console's user; empty when it takes it.
std::string symbolRefusal(const std::string& text);

// What `help` explains beneath the commands: how symbols are written, the language codes, the
// input modes and how Zhuyin tones are typed.
const char* requestNotes();

}  // namespace console
