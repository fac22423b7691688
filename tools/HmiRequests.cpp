/*
 * Turns a command's words into a request packet for the service. A table ties each command name to
 * its request id, help text and builder, and buildRequest runs the builder and wraps the
 * serialised message with the id. Builders share one convention: nothing means the arguments do
 * not fit, while an empty string is a valid payload. Symbol arguments take a longer path through
 * readSymbol, which yields either a code point or the reason for refusing, so that parseSymbol and
 * symbolRefusal agree.
 */
#include "HmiRequests.h"

#include <charconv>
#include <cstdio>

#include "DSIAsiaInput.pb.h"
#include "HmiProtocol.h"

namespace console {
namespace {

using Arguments = std::vector<std::string>;

// The upper end of Unicode. It bounds both characters decoded from UTF-8 and code points written
// as numbers.
constexpr int32_t kLastCodePoint = 0x10FFFF;

// The whole text has to be the number: "12x" stops before the end and gives nothing, and so does
// "2147483648", which overflows int32_t. from_chars skips no blanks and takes no plus sign or 0x
// prefix, but it does take a minus, so "-5" is -5.
std::optional<int32_t> parseInt(const std::string& text, int base = 10) {
  int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, base);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// Just these four lower-case spellings count; "TRUE" or "2" gives nothing instead of a guess.
std::optional<bool> parseBool(const std::string& text) {
  if (text == "1" || text == "true") return true;
  if (text == "0" || text == "false") return false;
  return std::nullopt;
}

// Every argument a number, as many as `count`.
std::optional<std::vector<int32_t>> parseInts(const Arguments& arguments, size_t count) {
  // Too many arguments are refused just like too few, so a surplus word is not silently dropped.
  if (arguments.size() != count) return std::nullopt;
  std::vector<int32_t> values;
  for (const std::string& argument : arguments) {
    const auto value = parseInt(argument);
    if (!value) return std::nullopt;
    values.push_back(*value);
  }
  return values;
}

// Puts back together a text that was split into words, with one space between them, so the width
// of the original gaps is not restored. No arguments give an empty text.
std::string joined(const Arguments& arguments) {
  std::string text;
  for (const std::string& argument : arguments) {
    if (!text.empty()) text += ' ';
    text += argument;
  }
  return text;
}

// For requests without arguments. The serialised message may well be an empty string, which still
// counts as success; a stray argument gives nothing.
template <class Message>
std::optional<std::string> noFields(const Arguments& arguments) {
  if (!arguments.empty()) return std::nullopt;
  return Message().SerializeAsString();
}

// Requests whose fields are all int32, filled in declaration order from the arguments.
template <class Message, size_t kCount, void (Message::*... kSetters)(int32_t)>
std::optional<std::string> intFields(const Arguments& arguments) {
  const auto values = parseInts(arguments, kCount);
  if (!values) return std::nullopt;
  Message message;
  // The fold over the comma operator runs strictly left to right, so the first setter gets the
  // first value: "setIntParameter 1 9" calls set_parameter(1), then set_value(9). kCount must
  // equal the number of setters, because parseInts has checked the values against kCount alone.
  size_t next = 0;
  ((message.*kSetters)((*values)[next++]), ...);
  return message.SerializeAsString();
}

std::optional<std::string> addSymbol(const Arguments& arguments) {
  if (arguments.size() != 1) return std::nullopt;
  const auto symbol = parseSymbol(arguments[0]);
  if (!symbol) return std::nullopt;
  // The proto:: prefix is needed here, since plain addSymbol would name this function. The other
  // builders that share a message's name do the same.
  proto::addSymbol message;
  message.set_symbol(*symbol);
  return message.SerializeAsString();
}

// With a wrong number of arguments there is no symbol to judge, so the reason stays empty and the
// usage line has to explain.
std::string addSymbolRefusal(const Arguments& arguments) {
  return arguments.size() == 1 ? symbolRefusal(arguments[0]) : std::string();
}

std::optional<std::string> setBooleanParameter(const Arguments& arguments) {
  if (arguments.size() != 2) return std::nullopt;
  const auto parameter = parseInt(arguments[0]);
  const auto value = parseBool(arguments[1]);
  if (!parameter || !value) return std::nullopt;
  proto::setBooleanParameter message;
  message.set_parameter(*parameter);
  message.set_value(*value);
  return message.SerializeAsString();
}

// Only the parameter is required. With no words after it the string value is set to an empty text,
// and the request is still built.
std::optional<std::string> setStringParameter(const Arguments& arguments) {
  if (arguments.empty()) return std::nullopt;
  const auto parameter = parseInt(arguments[0]);
  if (!parameter) return std::nullopt;
  proto::setStringParameter message;
  message.set_parameter(*parameter);
  // Stepping past the first argument is valid because the empty list was refused above.
  message.set_stringvalue(joined(Arguments(arguments.begin() + 1, arguments.end())));
  return message.SerializeAsString();
}

// Refuses nothing: without arguments it builds a request with an empty context.
std::optional<std::string> setPredictionContext(const Arguments& arguments) {
  proto::setPredictionContext message;
  message.set_predictioncontext(joined(arguments));
  return message.SerializeAsString();
}

std::optional<std::string> getSegmentation(const Arguments& arguments) {
  proto::getSegmentation message;
  message.set_phrase(joined(arguments));
  return message.SerializeAsString();
}

// Pairs of name and priority; no pair at all sends an empty list.
std::optional<std::string> setAdditionalWordDatabases(const Arguments& arguments) {
  // An even count guarantees that arguments[i + 1] exists in the loop. Zero is even, so an empty
  // list passes.
  if (arguments.size() % 2 != 0) return std::nullopt;
  proto::setAdditionalWordDatabases message;
  for (size_t i = 0; i < arguments.size(); i += 2) {
    const auto priority = parseInt(arguments[i + 1]);
    // One bad priority refuses the whole request; the pairs already added go away with the local
    // message.
    if (!priority) return std::nullopt;
    // The message owns the entry it returns, so the pointer must not be deleted or kept beyond the
    // message.
    auto* database = message.add_databases();
    database->set_name(arguments[i]);
    database->set_priority(*priority);
  }
  return message.SerializeAsString();
}

// Pairs of phrase and spelling.
std::optional<std::string> addUserDefinedEntry(const Arguments& arguments) {
  // Here an empty list is refused, unlike in setAdditionalWordDatabases. Phrase and spelling are
  // one word each, because the words are paired by position and not joined.
  if (arguments.empty() || arguments.size() % 2 != 0) return std::nullopt;
  proto::addUserDefinedEntry message;
  for (size_t i = 0; i < arguments.size(); i += 2) {
    auto* entry = message.add_entries();
    entry->set_phrase(arguments[i]);
    entry->set_spelling(arguments[i + 1]);
  }
  return message.SerializeAsString();
}

// Takes any number of ids, none included. Passing the list's own size to parseInts makes its count
// check hold, leaving just the test that each argument is a number.
template <class Message>
std::optional<std::string> notificationIds(const Arguments& arguments) {
  const auto ids = parseInts(arguments, arguments.size());
  if (!ids) return std::nullopt;
  Message message;
  for (int32_t id : *ids) message.add_notificationids(id);
  return message.SerializeAsString();
}

// The code points of `text` when it is valid UTF-8, each character in its shortest form.
std::optional<std::vector<int32_t>> codePoints(const std::string& text) {
  std::vector<int32_t> codes;
  for (size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    size_t length = 0;
    int32_t code = 0;
    // The least code point that needs this many bytes. It catches overlong forms: C0 80 decodes to
    // 0, which is below 0x80, and is refused.
    int32_t smallest = 0;
    if (lead < 0x80) {
      length = 1;
      code = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      code = lead & 0x1F;
      smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      code = lead & 0x0F;
      smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      code = lead & 0x07;
      smallest = 0x10000;
    }
    // Length is still 0 when the lead byte is a continuation byte or 0xF8 and above. The second
    // test keeps the loop below inside the text when the last character is cut short; the
    // subtraction cannot wrap, as at < text.size() here.
    if (length == 0 || text.size() - at < length) return std::nullopt;
    for (size_t i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(text[at + i]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      // Each continuation byte adds six bits. For ㄅ, bytes E3 84 85, the code goes from 3 to 0xC4
      // to 0x3105.
      code = (code << 6) | (next & 0x3F);
    }
    // Four bytes can express more than Unicode holds: F4 90 80 80 gives 0x110000 and is refused.
    if (code < smallest || code > kLastCodePoint) return std::nullopt;
    codes.push_back(code);
    at += length;
  }
  return codes;
}

// Pads to at least four digits and grows beyond that when needed: 0x61 gives U+0061, 0x10FFFF
// gives U+10FFFF.
std::string hexCodePoint(int32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
  return text;
}

// "the keys 9 and 7" for "97".
std::string keysOf(const std::string& digits) {
  std::string keys = "the keys ";
  for (size_t i = 0; i < digits.size(); ++i) {
    // The last digit is joined with "and", earlier ones with commas: "123" gives "the keys 1, 2
    // and 3".
    if (i > 0) keys += i + 1 == digits.size() ? " and " : ", ";
    keys += digits[i];
  }
  return keys;
}

// A symbol argument read: its code point, or why it has none.
struct SymbolReading {
  // Exactly one of the two is filled: a reading with a code has an empty refusal, and one without
  // a code has a text. Keep this for new cases, as symbolRefusal promises an empty text whenever
  // parseSymbol succeeds.
  std::optional<int32_t> code;
  std::string refusal;
};

// "U+3105" or "0x20": hexadecimal digits only, no sign, at most the last code point.
SymbolReading writtenCodePoint(const std::string& text) {
  // Both prefixes are two characters long, and readSymbol has already found one of them, so
  // substr(2) leaves just the digits.
  const std::string digits = text.substr(2);
  // The digits are checked before parseInt because that would accept a minus sign, as in "0x-5". A
  // bare "0x" is refused here too.
  if (digits.empty() || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
    return {std::nullopt, text +
                              " is no code point: write U+ or 0x and hexadecimal digits, such "
                              "as U+3105 or 0x20"};
  }
  const auto code = parseInt(digits, 16);
  // After the digit check parseInt can fail only by overflow, as with 0x80000000, so a missing
  // code and one above the limit deserve the same message.
  if (!code || *code > kLastCodePoint) {
    return {std::nullopt, text + " is beyond the last code point, U+10FFFF"};
  }
  return {code, {}};
}

// The order of the tests matters. Prefixed forms go first, since "0x20" would otherwise be counted
// as four characters. Numbers of several digits come next, to get their own explanation, and the
// rest is read as UTF-8. A single digit passes both tests and stands for itself: "4" gives 0x34.
SymbolReading readSymbol(const std::string& text) {
  if (text.empty()) return {std::nullopt, "no character given"};
  if (text.rfind("U+", 0) == 0 || text.rfind("0x", 0) == 0) return writtenCodePoint(text);
  if (text.size() > 1 && text.find_first_not_of("0123456789") == std::string::npos) {
    const auto code = parseInt(text);
    // The code serves the hint alone, not the result. For "97" the message ends with "such as
    // U+0061 for decimal 97"; a number that overflows or exceeds the last code point gets no such
    // example.
    return {std::nullopt,
            text + " could mean " + keysOf(text) +
                " or a code point: type one digit per addSymbol, or write the code point in "
                "hexadecimal" +
                (code && *code <= kLastCodePoint
                     ? ", such as " + hexCodePoint(*code) + " for decimal " + text
                     : std::string())};
  }
  const auto codes = codePoints(text);
  if (!codes) return {std::nullopt, "the argument is not valid UTF-8"};
  // What is counted is code points, so a letter followed by a separate combining accent is two and
  // is refused.
  if (codes->size() != 1) {
    return {std::nullopt, text + " is " + std::to_string(codes->size()) +
                              " characters, and addSymbol types one: give each its own addSymbol"};
  }
  return {codes->front(), {}};
}

}  // namespace

std::optional<int32_t> parseSymbol(const std::string& text) { return readSymbol(text).code; }

std::string symbolRefusal(const std::string& text) { return readSymbol(text).refusal; }

// Built on the first call and shared afterwards. Rows that leave out the last member get a null
// refusal, so test it before calling. A bare addSymbol in a row means the builder above, which
// hides the message of that name, whereas names without a builder, such as removeSymbol, reach the
// message through the using directive.
const std::vector<RequestCommand>& requestCommands() {
  using namespace proto;
  static const std::vector<RequestCommand> commands = {
      {"initialize", hmi::kInitialize, "<language>",
       "switch language: 0 zh-TW, 1 ja-JP, 2 ko-KR, 3 en-US",
       intFields<initialize, 1, &initialize::set_language>},
      {"addSymbol", hmi::kAddSymbol, "<character>",
       "type one key: the character itself (4, a, ㄅ) or its code point (U+0020, 0x20)", addSymbol,
       addSymbolRefusal},
      {"removeSymbol", hmi::kRemoveSymbol, "", "remove the last symbol", noFields<removeSymbol>},
      {"removeAllSymbols", hmi::kRemoveAllSymbols, "", "remove every symbol",
       noFields<removeAllSymbols>},
      {"clear", hmi::kClear, "", "clear the input", noFields<clear>},
      {"buildCandidates", hmi::kBuildCandidates, "", "build the candidates of the input",
       noFields<buildCandidates>},
      {"getSpelling", hmi::kGetSpelling, "", "ask for the spelling of the input",
       noFields<getSpelling>},
      {"getCandidates", hmi::kGetCandidates, "<count>", "ask for at most <count> candidates",
       intFields<getCandidates, 1, &getCandidates::set_count>},
      {"selectCandidate", hmi::kSelectCandidate, "<index>", "choose a candidate",
       intFields<selectCandidate, 1, &selectCandidate::set_index>},
      {"setBooleanParameter", hmi::kSetBooleanParameter, "<parameter> <0|1>",
       "0 first speller (normal search), 2 name input (contact search)", setBooleanParameter},
      {"setIntParameter", hmi::kSetIntParameter, "<parameter> <value>",
       "1 input mode (0, 8, 9, 10, see below), 4 type",
       intFields<setIntParameter, 2, &setIntParameter::set_parameter, &setIntParameter::set_value>},
      {"getBooleanParameter", hmi::kGetBooleanParameter, "<parameter>", "read a boolean parameter",
       intFields<getBooleanParameter, 1, &getBooleanParameter::set_parameter>},
      {"getIntParameter", hmi::kGetIntParameter, "<parameter>", "1 input mode, 4 language",
       intFields<getIntParameter, 1, &getIntParameter::set_parameter>},
      {"getVersionInfo", hmi::kGetVersionInfo, "", "ask for the engine's version",
       noFields<getVersionInfo>},
      {"setStringParameter", hmi::kSetStringParameter, "<parameter> <text...>",
       "only logged by the service", setStringParameter},
      {"getStringParameter", hmi::kGetStringParameter, "<parameter>", "only logged by the service",
       intFields<getStringParameter, 1, &getStringParameter::set_parameter>},
      {"setPredictionContext", hmi::kSetPredictionContext, "<text...>",
       "the text before the cursor", setPredictionContext},
      {"clearPredictionContext", hmi::kClearPredictionContext, "", "forget the context",
       noFields<clearPredictionContext>},
      {"setAdditionalWordDatabases", hmi::kSetAdditionalWordDatabases, "[<folder> <priority>]...",
       "navigation word lists; the first folder is used", setAdditionalWordDatabases},
      {"addUserDefinedEntry", hmi::kAddUserDefinedEntry, "<phrase> <spelling> ...",
       "only logged by the service", addUserDefinedEntry},
      {"setUserDatabaseState", hmi::kSetUserDatabaseState, "<id> <state>", "switch a user database",
       intFields<setUserDatabaseState, 2, &setUserDatabaseState::set_databaseid,
                 &setUserDatabaseState::set_databasestate>},
      {"resetToFactorySettings", hmi::kResetToFactorySettings, "", "restore the default data",
       noFields<resetToFactorySettings>},
      {"getSegmentation", hmi::kGetSegmentation, "<phrase...>", "only logged by the service",
       getSegmentation},
      {"clearNotification", hmi::kClearNotification, "[<id>...]", "only logged by the service",
       notificationIds<clearNotiAsiaInput>},
      {"setNotification", hmi::kSetNotification, "[<id>...]", "only logged by the service",
       notificationIds<setNotiAsiaInput>},
  };
  return commands;
}

// The adjacent literals form one string with static lifetime, which the caller must not free. It
// ends without a newline. Language and mode numbers also appear in the table's help texts, so
// change both together.
const char* requestNotes() {
  return "addSymbol <character>: one character is sent as itself:\n"
         "  addSymbol 4 types the digit 4, addSymbol ㄅ the Zhuyin letter.\n"
         "  A code point is written U+XXXX or 0xXX: addSymbol 0x20 is a space,\n"
         "  addSymbol 0x23 the # that would otherwise start a comment.\n"
         "  A bare number of more than one digit is refused.\n"
         "languages (initialize, getIntParameter 4): 0 zh-TW Traditional Chinese,\n"
         "  1 ja-JP Japanese, 2 ko-KR Korean, 3 en-US English.\n"
         "input modes (setIntParameter 1, getIntParameter 1):\n"
         "  0 Zhuyin (zh-TW; set by initialize 0)\n"
         "  8 romaji: Latin letters converted to kana and kanji (ja-JP)\n"
         "  9 kana keys converted to kanji (ja-JP; set by initialize 1)\n"
         "  10 Hangul jamo composed into syllables (ko-KR; set by initialize 2)\n"
         "  A mode of another language is refused; en-US types letters and takes none.\n"
         "Zhuyin tones: type the mark after the syllable's letters: ˊ (U+02CA) second,\n"
         "  ˇ (U+02C7) third, ˋ (U+02CB) fourth, ˙ (U+02D9) light. The first tone has no\n"
         "  mark: a space (addSymbol 0x20) after the syllable stands for it. A syllable\n"
         "  with neither matches any tone.";
}

// The arguments must not include the command's name. The test is for a missing payload, not an
// empty one, so requests without fields are still wrapped and returned.
std::optional<std::string> buildRequest(const RequestCommand& command,
                                        const std::vector<std::string>& arguments) {
  const auto payload = command.build(arguments);
  if (!payload) return std::nullopt;
  return hmi::requestPacket(command.requestId, *payload);
}

}  // namespace console
