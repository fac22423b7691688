/*
 * Turns the text of a locale description into a LocaleFileModel, line by line.
 * parseLocaleDescription splits each line into tokens and passes them to Parser::line, where the
 * first token picks the directive and the free functions decode numbers, texts, ranges and rules.
 * Bad input anywhere below throws ParseError, which parseLocaleDescription catches and turns into
 * an error text with a line number. Characters are gathered in a map, since several lines may add
 * to the same one, so finish has to run after the last line to copy them into the model.
 */
#include "locale/LocaleDescription.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <sstream>
#include <vector>

#include "DescriptionTokens.h"
#include "UnicodeText.h"

namespace localefile {
namespace {

struct BitName {
  const char* name;
  uint32_t bits;
};

// Bits without a name here, such as 0x8, can still be set, because parseBits reads a token it
// doesn't find in this table as a number.
constexpr BitName kBitNames[] = {
    {"sentence-boundary", 0x1}, {"word-internal", 0x2},       {"abbreviation-period", 0x4},
    {"space-before", 0x10},     {"space-after", 0x20},        {"repeated-mark", 0x40},
    {"sentence-end", 0x80},     {"number-separator", 0x100},  {"word-prefix", 0x200},
    {"word-suffix", 0x400},     {"after-auto-space", 0x1000},
};

// Not derived from std::exception, so a handler for that type would miss it.
class ParseError {
 public:
  explicit ParseError(std::string message) : message(std::move(message)) {}
  std::string message;
};

// Doesn't return, so code after a failed check can rely on the checked value.
[[noreturn]] void fail(const std::string& message) { throw ParseError(message); }

// Base 0 lets the prefix choose the base: "16", "0x10" and "020" all give 16. errno is cleared
// first because strtol sets it on overflow but doesn't reset it. Empty text needs its own test,
// since strtol returns 0 for it with end already at the terminator.
long number(const std::string& text, long low, long high) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 0);
  if (text.empty() || errno != 0 || *end != '\0' || value < low || value > high) {
    fail("bad number \"" + text + "\"");
  }
  return value;
}

// One UTF-8 character starting at i, as a code point; i moves past it.
char32_t decodeUtf8(const std::string& text, size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  // The lead byte tells how many bytes follow; -1 marks a continuation byte (0x80 to 0xBF), which
  // can't begin a character.
  const int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0 || i + extra >= text.size()) fail("bad UTF-8 in \"" + text + "\"");
  // The mask keeps the payload bits of the lead byte. For the bytes C3 A9, extra is 1 and the mask
  // 0x1F, leaving 3; the loop then makes 3 << 6 | 0x29 = 0xE9.
  char32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) fail("bad UTF-8 in \"" + text + "\"");
    code = code << 6 | (next & 0x3F);
  }
  i += extra + 1;
  return code;
}

void appendCodePoint(std::u16string& out, char32_t code) {
  if (code < 0x10000) {
    out.push_back(static_cast<char16_t>(code));
  } else {
    // Splits the code into a surrogate pair: U+1F600 leaves 0xF600, whose upper bits (0x3D) give
    // 0xD83D and whose lower ten (0x200) give 0xDE00.
    code -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
  }
}

// Decodes a TEXT token (escapes as described in the header). With separator set, an unescaped
// separator ends one text and begins the next.
std::vector<std::u16string> decodeTexts(const std::string& token, char separator) {
  // Starts with one empty text, so the result is never empty, which decodeText needs for its
  // front(). With a comma as separator, "a,,b" gives "a", an empty text and "b".
  std::vector<std::u16string> texts(1);
  for (size_t i = 0; i < token.size();) {
    const char c = token[i];
    if (separator != '\0' && c == separator) {
      texts.emplace_back();
      ++i;
    } else if (c != '\\') {
      appendCodePoint(texts.back(), decodeUtf8(token, i));
    } else if (i + 1 >= token.size()) {
      fail("a lone backslash in \"" + token + "\"");
    } else {
      const char escaped = token[i + 1];
      i += 2;
      if (escaped == 's') {
        texts.back().push_back(u' ');
      } else if (escaped == 't') {
        texts.back().push_back(u'\t');
      } else if (escaped == ',' || escaped == '\\') {
        texts.back().push_back(static_cast<char16_t>(escaped));
      } else if (escaped == 'u' && i + 4 <= token.size()) {
        // Appends the unit as it stands, so a character above U+FFFF can be written as two
        // escapes, one for each surrogate.
        texts.back().push_back(static_cast<char16_t>(number("0x" + token.substr(i, 4), 0, 0xFFFF)));
        i += 4;
      } else {
        fail("unknown escape in \"" + token + "\"");
      }
    }
  }
  return texts;
}

std::u16string decodeText(const std::string& token) { return decodeTexts(token, '\0').front(); }

// Counts UTF-16 units, so a character above U+FFFF is refused in either notation: as text it
// decodes to two units, and after "U+" it exceeds the limit.
char16_t oneCharacter(const std::string& token) {
  if (token.rfind("U+", 0) == 0)
    return static_cast<char16_t>(number("0x" + token.substr(2), 0, 0xFFFF));
  const std::u16string text = decodeText(token);
  if (text.size() != 1) fail("\"" + token + "\" is not one UTF-16 unit");
  return text[0];
}

// C: one character, U+XXXX or U+XXXX..U+YYYY.
std::pair<char16_t, char16_t> characterRange(const std::string& token) {
  const size_t dots = token.find("..");
  if (dots == std::string::npos || token.rfind("U+", 0) != 0) {
    const char16_t c = oneCharacter(token);
    return {c, c};
  }
  const char16_t first = oneCharacter(token.substr(0, dots));
  const char16_t last = oneCharacter(token.substr(dots + 2));
  // Equal ends are allowed and mean a single character.
  if (last < first) fail("empty range " + token);
  return {first, last};
}

// Also true for a single U+XXXX. derive uses it to tell a range from the first property token.
bool isRange(const std::string& token) { return token.rfind("U+", 0) == 0; }

// hasSecond keeps "second=0" apart from no second value at all, so that add knows whether to
// overwrite an earlier one.
struct Bits {
  uint32_t properties = 0;
  bool hasSecond = false;
  uint32_t second = 0;
};

// Properties are combined, so "space-before space-after" gives 0x30; if "second=" is repeated, the
// last one counts.
Bits parseBits(const std::vector<std::string>& tokens, size_t from) {
  Bits bits;
  for (size_t i = from; i < tokens.size(); ++i) {
    const std::string& token = tokens[i];
    if (token.rfind("second=", 0) == 0) {
      bits.hasSecond = true;
      bits.second = static_cast<uint32_t>(number(token.substr(7), 0, UINT32_MAX));
      continue;
    }
    const auto named = std::find_if(std::begin(kBitNames), std::end(kBitNames),
                                    [&](const BitName& b) { return token == b.name; });
    // A misspelled name ends up in number() and is reported as a bad number.
    bits.properties |= named != std::end(kBitNames)
                           ? named->bits
                           : static_cast<uint32_t>(number(token, 0, UINT32_MAX));
  }
  return bits;
}

uint8_t parseFlags(const std::string& value) {
  if (value == "negate") return 0x01;
  if (value == "all") return 0x02;
  if (value == "negate+all" || value == "all+negate") return 0x03;
  return static_cast<uint8_t>(number(value, 0, 0xFF));
}

// "name=value" -> value when the token has that name.
bool option(const std::string& token, const char* name, std::string& value) {
  // The "=" belongs to the prefix, so a longer name that merely begins the same doesn't match.
  // Without a match, value keeps its old content.
  const std::string prefix = std::string(name) + "=";
  if (token.rfind(prefix, 0) != 0) return false;
  value = token.substr(prefix.size());
  return true;
}

// Reads from the third token on, after the directive and the key character. Fields before the
// first "when" belong to the rule, later ones to the latest condition: in "advance=1 when kind=2
// when kind=3", the rule gets the advance and each condition its own kind. A rule field after a
// "when" is refused as unknown.
RuleModel parseRule(const std::vector<std::string>& tokens) {
  RuleModel rule;
  ConditionModel* condition = nullptr;
  std::string value;
  for (size_t i = 2; i < tokens.size(); ++i) {
    const std::string& token = tokens[i];
    if (token == "when") {
      // Tested before adding, so the 255th condition is accepted and the 256th fails.
      if (rule.conditions.size() == 255) fail("more than 255 conditions");
      condition = &rule.conditions.emplace_back();
    } else if (condition != nullptr && option(token, "kind", value)) {
      condition->kind = static_cast<uint8_t>(number(value, 0, 0xFF));
    } else if (condition != nullptr && option(token, "value", value)) {
      condition->value = static_cast<int16_t>(number(value, INT16_MIN, INT16_MAX));
    } else if (condition != nullptr && option(token, "texts", value)) {
      condition->texts = decodeTexts(value, ',');
    } else if (condition != nullptr && option(token, "flags", value)) {
      condition->flags = parseFlags(value);
    } else if (condition == nullptr && option(token, "position", value)) {
      rule.position = static_cast<int16_t>(number(value, INT16_MIN, INT16_MAX));
    } else if (condition == nullptr && option(token, "advance", value)) {
      rule.advance = static_cast<uint8_t>(number(value, 0, 0xFF));
    } else if (condition == nullptr && option(token, "first", value)) {
      rule.first = decodeText(value);
    } else if (condition == nullptr && option(token, "second", value)) {
      rule.second = decodeText(value);
    } else {
      fail("unknown rule field \"" + token + "\"");
    }
  }
  return rule;
}

// Holds the caller's model by reference and doesn't own the Unicode data, which may be null as
// long as no "derive" line occurs.
class Parser {
 public:
  Parser(UnicodeProperties* unicode, LocaleFileModel& model) : unicode_(unicode), model_(model) {}

  // Expects at least one token; the caller skips lines that have none.
  void line(const std::vector<std::string>& t) {
    const std::string& directive = t[0];
    if (directive == "version") {
      expect(t, 2);
      model_.version = static_cast<uint32_t>(number(t[1], 0, UINT32_MAX));
    } else if (directive == "header") {
      expect(t, 2);
      model_.headerValue = static_cast<uint32_t>(number(t[1], 0, UINT32_MAX));
    } else if (directive == "language") {
      expect(t, 2);
      model_.language = decodeText(t[1]);
    } else if (directive == "region") {
      expect(t, 2);
      model_.region = decodeText(t[1]);
    } else if (directive == "char") {
      atLeast(t, 3);
      const auto [first, last] = characterRange(t[1]);
      const Bits bits = parseBits(t, 2);
      // The counter is wider than char16_t on purpose: for a range ending at U+FFFF a 16-bit
      // counter would wrap to 0 and the loop would never end.
      for (uint32_t c = first; c <= last; ++c) add(static_cast<char16_t>(c), bits);
    } else if (directive == "derive") {
      derive(t);
    } else if (directive == "string") {
      expect(t, 2);
      model_.strings.push_back(decodeText(t[1]));
    } else if (directive == "pair") {
      expect(t, 3);
      model_.textPairs.emplace_back(decodeText(t[1]), decodeText(t[2]));
    } else if (directive == "codes") {
      expect(t, 3);
      model_.codePairs.emplace_back(static_cast<uint32_t>(number(t[1], 0, UINT32_MAX)),
                                    static_cast<uint32_t>(number(t[2], 0, UINT32_MAX)));
    } else if (directive == "rule") {
      atLeast(t, 2);
      // Rules for the same character join one group in the order of their lines, even when other
      // directives stand between them.
      group(oneCharacter(t[1])).rules.push_back(parseRule(t));
    } else if (directive == "end-after-codes") {
      expect(t, 1);
      model_.endAfterCodes = true;
    } else {
      fail("unknown directive \"" + directive + "\"");
    }
  }

  void finish() {
    // Checked at the end because the directives may come in any order.
    if (model_.version >= 2 && (model_.language.empty() || model_.region.empty())) {
      fail("a file of version 2 or later needs a language and a region");
    }
    model_.characters.clear();
    // The map yields the characters in ascending order, each once.
    for (const auto& [character, entry] : characters_) model_.characters.push_back(entry);
    // unique drops only neighbours, so the sort must come first and use the same comparison. Being
    // stable, it keeps, among strings that compare equal, the one given first.
    std::stable_sort(model_.strings.begin(), model_.strings.end(),
                     [](const std::u16string& a, const std::u16string& b) {
                       return unicodeCompareIgnoreCase(a.c_str(), b.c_str()) < 0;
                     });
    model_.strings.erase(std::unique(model_.strings.begin(), model_.strings.end(),
                                     [](const std::u16string& a, const std::u16string& b) {
                                       return unicodeCompareIgnoreCase(a.c_str(), b.c_str()) == 0;
                                     }),
                         model_.strings.end());
  }

 private:
  // count includes the directive itself, hence the count - 1 in the message.
  static void expect(const std::vector<std::string>& t, size_t count) {
    if (t.size() != count) fail("\"" + t[0] + "\" takes " + std::to_string(count - 1) + " values");
  }
  static void atLeast(const std::vector<std::string>& t, size_t count) {
    if (t.size() < count) fail("\"" + t[0] + "\" needs more values");
  }

  // Lines for the same character add up: 0x10 from one and 0x20 from another give 0x30. The second
  // value is replaced only when the new line gives one.
  void add(char16_t character, const Bits& bits) {
    CharacterModel& entry = characters_[character];
    entry.character = character;
    entry.properties |= bits.properties;
    if (bits.hasSecond) entry.secondValue = bits.second;
  }

  void derive(const std::vector<std::string>& t) {
    atLeast(t, 3);
    if (unicode_ == nullptr) fail("derive needs the Unicode data");
    std::vector<char16_t> characters;
    std::string error;
    if (!unicode_->characters(t[1], characters, error)) fail(error);
    // Without a range token the whole 16-bit range applies, so the filter below lets every
    // character through.
    std::pair<char16_t, char16_t> range{0, 0xFFFF};
    size_t bitsFrom = 2;
    if (isRange(t[2])) {
      range = characterRange(t[2]);
      bitsFrom = 3;
    }
    const Bits bits = parseBits(t, bitsFrom);
    for (char16_t c : characters) {
      if (c >= range.first && c <= range.second) add(c, bits);
    }
  }

  RuleGroupModel& group(char16_t key) {
    for (RuleGroupModel& existing : model_.groups) {
      if (existing.key == key) return existing;
    }
    RuleGroupModel& added = model_.groups.emplace_back();
    added.key = key;
    return added;
  }

  UnicodeProperties* unicode_;
  LocaleFileModel& model_;
  std::map<char16_t, CharacterModel> characters_;
};

}  // namespace

bool parseLocaleDescription(const std::string& text, UnicodeProperties* unicode,
                            LocaleFileModel& model, std::string& error) {
  // Clears whatever the caller's model held. After a failure the model keeps the parts read up to
  // then, so it should be used only when the result is true.
  model = LocaleFileModel{};
  Parser parser(unicode, model);
  std::istringstream in(text);
  int number = 0;
  try {
    for (std::string line; std::getline(in, line);) {
      ++number;
      const std::vector<std::string> t = descriptionTokens(line);
      if (!t.empty()) parser.line(t);
    }
    // An error thrown here carries the number of the last line read, though it concerns the
    // description as a whole.
    parser.finish();
  } catch (const ParseError& e) {
    error = "line " + std::to_string(number) + ": " + e.message;
    return false;
  }
  return true;
}

}  // namespace localefile
