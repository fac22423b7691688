// The console's named requests: each command line becomes the packet the HMI would send.
#include "HmiRequests.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "HmiProtocol.h"
#include "support/Bytes.h"

namespace {

using test::bytes;

// Splits at every single space, so two spaces in a row give an empty word, while a trailing space
// adds none and an empty line gives no words.
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> result;
  size_t start = 0;
  while (start < line.size()) {
    const size_t end = line.find(' ', start);
    // For the last word end is npos; the oversized length is harmless because substr stops at the
    // end of the string.
    result.push_back(line.substr(start, end - start));
    // Must come before the next step: npos + 1 wraps around to 0, and the loop would start again
    // from the beginning.
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return result;
}

// Returns a pointer into the list behind requestCommands(), or null for an unknown name. The
// caller uses it after the loop is over, so that list has to outlive the call.
const console::RequestCommand* find(const std::string& name) {
  for (const auto& command : console::requestCommands()) {
    if (name == command.name) return &command;
  }
  return nullptr;
}

// The packet for "name arguments...", or nothing.
std::optional<std::string> packetFor(const std::string& line) {
  auto parts = words(line);
  // at() throws on an empty line, so each case needs at least a command name.
  const auto* command = find(parts.at(0));
  // An unknown name gives the same result as refused arguments, so the names in the refusal cases
  // must be spelled exactly like real commands.
  if (command == nullptr) return std::nullopt;
  // buildRequest expects only the arguments, without the command name.
  parts.erase(parts.begin());
  return console::buildRequest(*command, parts);
}

TEST(HmiRequests, EveryRequestIdHasExactlyOneCommand) {
  // The ids are written out here on purpose instead of being taken from the command list. A new
  // request has to be added in both places, or the comparison at the end fails.
  const std::set<int32_t> protocol = {1000, 1001, 1003, 1004, 1005, 1006, 1007, 1008, 1009,
                                      1015, 1016, 1017, 1018, 1019, 1020, 1021, 1022, 1023,
                                      1024, 1025, 1026, 1027, 1028, 9998, 9999};
  std::set<int32_t> seen;
  for (const auto& command : console::requestCommands()) {
    // insert reports false for an id already seen, which catches two commands with one id; the set
    // comparison below catches missing and extra ones.
    EXPECT_TRUE(seen.insert(command.requestId).second) << command.name;
  }
  EXPECT_EQ(seen, protocol);
}

TEST(HmiRequests, CommandLinesBuildTheHmiPackets) {
  // Zero values are left out of the payload, so "initialize 0" sends none. U+3105 becomes 85 62:
  // the low seven bits 05 with the continuation bit set, then 0x3105 >> 7 = 0x62. In "/navi 2" the
  // outer length 9 covers a nested message of 2 + 5 bytes for the path and 2 for the number. Free
  // text keeps its spaces, so "a b" is one string of length 3.
  const std::pair<const char*, std::pair<int32_t, std::string>> cases[] = {
      {"initialize 3", {1000, bytes({0x08, 0x03})}},
      {"initialize 0", {1000, ""}},
      {"addSymbol 4", {1001, bytes({0x08, 0x34})}},
      {"addSymbol 0x20", {1001, bytes({0x08, 0x20})}},
      {"addSymbol U+3105", {1001, bytes({0x08, 0x85, 0x62})}},
      {"addSymbol ㄅ", {1001, bytes({0x08, 0x85, 0x62})}},
      {"addSymbol a", {1001, bytes({0x08, 0x61})}},
      {"removeSymbol", {1003, ""}},
      {"removeAllSymbols", {1004, ""}},
      {"clear", {1005, ""}},
      {"buildCandidates", {1006, ""}},
      {"getSpelling", {1007, ""}},
      {"getCandidates 10", {1008, bytes({0x08, 0x0A})}},
      {"selectCandidate 0", {1009, ""}},
      {"setBooleanParameter 2 1", {1015, bytes({0x08, 0x02, 0x10, 0x01})}},
      {"setBooleanParameter 0 true", {1015, bytes({0x10, 0x01})}},
      {"setIntParameter 1 0", {1016, bytes({0x08, 0x01})}},
      {"setIntParameter 1 -1",
       {1016,
        bytes({0x08, 0x01, 0x10, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01})}},
      {"getBooleanParameter 2", {1017, bytes({0x08, 0x02})}},
      {"getIntParameter 4", {1018, bytes({0x08, 0x04})}},
      {"getVersionInfo", {1019, ""}},
      {"setStringParameter 1 a b", {1020, bytes({0x08, 0x01, 0x12, 0x03, 'a', ' ', 'b'})}},
      {"getStringParameter 1", {1021, bytes({0x08, 0x01})}},
      {"setPredictionContext hello you", {1022, "\x0A\x09hello you"}},
      {"setPredictionContext", {1022, ""}},
      {"clearPredictionContext", {1023, ""}},
      {"setAdditionalWordDatabases /navi 2",
       {1024, bytes({0x0A, 0x09, 0x0A, 0x05, '/', 'n', 'a', 'v', 'i', 0x10, 0x02})}},
      {"setAdditionalWordDatabases", {1024, ""}},
      {"addUserDefinedEntry a b", {1025, bytes({0x0A, 0x06, 0x0A, 0x01, 'a', 0x12, 0x01, 'b'})}},
      {"setUserDatabaseState 1 2", {1026, bytes({0x08, 0x01, 0x10, 0x02})}},
      {"resetToFactorySettings", {1027, ""}},
      {"getSegmentation ab", {1028, bytes({0x0A, 0x02, 'a', 'b'})}},
      {"clearNotification 3 4", {9998, bytes({0x0A, 0x02, 0x03, 0x04})}},
      {"setNotification", {9999, ""}},
  };
  for (const auto& [line, expected] : cases) {
    // The expected packet comes from hmi::requestPacket, so header and payload are both compared;
    // a refused line holds no value and fails here too.
    EXPECT_EQ(packetFor(line), hmi::requestPacket(expected.first, expected.second)) << line;
  }
}

TEST(HmiRequests, ArgumentsThatDoNotFitAreRefused) {
  // The cases cover too few and too many arguments, words that are not numbers, a number beyond 32
  // bits, a boolean other than the accepted forms, and a database path without its number.
  const char* cases[] = {
      "initialize",
      "initialize x",
      "initialize 1 2",
      "initialize 99999999999",
      "addSymbol",
      "addSymbol ab",
      "addSymbol 97",
      "addSymbol U+zz",
      "removeSymbol 1",
      "getCandidates",
      "setBooleanParameter 1 2",
      "setBooleanParameter 1",
      "setIntParameter 1",
      "setStringParameter x",
      "setAdditionalWordDatabases /navi",
      "setAdditionalWordDatabases /navi high",
      "addUserDefinedEntry a",
      "setUserDatabaseState 1",
      "setNotification x",
  };
  for (const char* line : cases) {
    EXPECT_EQ(packetFor(line), std::nullopt) << line;
  }
}

// A typed character is never taken for a code point: those are written U+ or 0x.
TEST(HmiRequests, SymbolsInEveryAcceptedForm) {
  // A single digit is the key itself, so "4" gives 0x34, and a lone "U" is a letter, not an
  // unfinished prefix. The invalid UTF-8 cases are a sequence cut short, a byte that never occurs
  // and an overlong zero. A sign or space after the prefix is refused, and 0x100000000 must not
  // wrap round to 0 in 32 bits.
  const std::pair<const char*, std::optional<int32_t>> cases[] = {
      {"4", 0x34},
      {"0", 0x30},
      {"U", 0x55},
      {"U+3105", 0x3105},
      {"0x61", 0x61},
      {"0x20", 0x20},
      {"U+10FFFF", 0x10FFFF},
      {"ㄅ", 0x3105},
      {"😀", 0x1F600},
      {"é", 0xE9},
      {"97", std::nullopt},
      {"", std::nullopt},
      {"ab", std::nullopt},
      {"\xE3\x84", std::nullopt},
      {"\xFF", std::nullopt},
      {"\xC0\x80", std::nullopt},
      {"U+", std::nullopt},
      {"0x", std::nullopt},
      {"0x-1", std::nullopt},
      {"U+ 20", std::nullopt},
      {"U+110000", std::nullopt},
      {"0x100000000", std::nullopt},
  };
  for (const auto& [text, code] : cases) {
    EXPECT_EQ(console::parseSymbol(text), code) << text;
    // Ties the two functions together: an explanation is given exactly when parseSymbol refuses
    // the text, so a change to one needs the matching change in the other.
    EXPECT_EQ(console::symbolRefusal(text).empty(), code.has_value()) << text;
  }
}

TEST(HmiRequests, ARefusedSymbolIsExplained) {
  // The advice follows the input. For 97 it offers U+0061, the same number in hexadecimal, but
  // 99999999999 lies past the last code point and gets no such example. Length is counted in
  // characters, not bytes: ㄅㄆ takes six bytes and is reported as 2. Text that is not valid UTF-8
  // is not repeated in the message.
  const std::pair<std::string, std::string> cases[] = {
      {"97",
       "97 could mean the keys 9 and 7 or a code point: type one digit per addSymbol, or write the "
       "code point in hexadecimal, such as U+0061 for decimal 97"},
      {"123",
       "123 could mean the keys 1, 2 and 3 or a code point: type one digit per addSymbol, or write "
       "the code point in hexadecimal, such as U+007B for decimal 123"},
      {"99999999999",
       "99999999999 could mean the keys 9, 9, 9, 9, 9, 9, 9, 9, 9, 9 and 9 or a code point: type "
       "one digit per addSymbol, or write the code point in hexadecimal"},
      {"ab", "ab is 2 characters, and addSymbol types one: give each its own addSymbol"},
      {"ㄅㄆ", "ㄅㄆ is 2 characters, and addSymbol types one: give each its own addSymbol"},
      {"U+110000", "U+110000 is beyond the last code point, U+10FFFF"},
      {"0x100000000", "0x100000000 is beyond the last code point, U+10FFFF"},
      {"U+zz",
       "U+zz is no code point: write U+ or 0x and hexadecimal digits, such as U+3105 or 0x20"},
      {"0x", "0x is no code point: write U+ or 0x and hexadecimal digits, such as U+3105 or 0x20"},
      {"\xE3\x84", "the argument is not valid UTF-8"},
      {"", "no character given"},
  };
  for (const auto& [text, why] : cases) {
    // Compares the complete sentence, so any change of wording in symbolRefusal has to be made
    // here as well.
    EXPECT_EQ(console::symbolRefusal(text), why) << text;
  }
}

}  // namespace
