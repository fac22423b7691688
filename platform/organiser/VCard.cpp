/*
 * Turns vCard text into one name record per card, in a chain of passes. The text is cut into
 * physical lines, folded and soft-broken lines are joined into logical ones, and each logical line
 * is split into name, parameters and value. parseVCards walks these properties with a small
 * in-card state and hands the first N property of a card to nameOf, which decodes and splits the
 * value. No state outlives a call, and the results own their strings.
 */
#include "organiser/VCard.h"

#include <cctype>

namespace organiser {
namespace {

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // toupper is undefined for negative values other than EOF, so bytes above 127 have to pass
    // through unsigned char.
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The returned views point into the caller's text, which must outlive them. A newline at the very
// end of the text adds no empty line after it.
std::vector<std::string_view> physicalLines(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// A property line split into its parts; params keep their raw text.
struct Property {
  std::string name;
  std::vector<std::string> params;
  std::string value;
};

// Splits "group.NAME;param;param:value"; a ':' inside a double-quoted parameter value does not
// end the parameters.
std::optional<Property> splitProperty(std::string_view line) {
  bool quoted = false;
  size_t colon = std::string_view::npos;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == ':' && !quoted) {
      colon = i;
      break;
    }
  }
  if (colon == std::string_view::npos) return std::nullopt;
  Property property;
  property.value = std::string(line.substr(colon + 1));
  std::string_view head = line.substr(0, colon);
  size_t semicolon = head.find(';');
  std::string_view name = head.substr(0, semicolon);
  // A group prefix is cut off, so item1.N is matched as N.
  if (const size_t dot = name.rfind('.'); dot != std::string_view::npos)
    name.remove_prefix(dot + 1);
  property.name = std::string(name);
  // With the head "N;A;B" the first pass stores A; the second stores B and finds no further
  // semicolon, which ends the loop.
  while (semicolon != std::string_view::npos) {
    head.remove_prefix(semicolon + 1);
    semicolon = head.find(';');
    property.params.emplace_back(head.substr(0, semicolon));
  }
  return property;
}

bool isQuotedPrintable(const std::vector<std::string>& params) {
  for (const std::string& param : params) {
    if (equalsIgnoreCase(param, "QUOTED-PRINTABLE") ||
        equalsIgnoreCase(param, "ENCODING=QUOTED-PRINTABLE")) {
      return true;
    }
  }
  return false;
}

// True when the parameters before the first ':' name the quoted-printable encoding.
bool declaresQuotedPrintable(std::string_view line) {
  const std::string_view head = line.substr(0, line.find(':'));
  constexpr std::string_view kEncoding = "QUOTED-PRINTABLE";
  // Adding to i instead of subtracting from head.size() keeps a head shorter than the word from
  // wrapping around.
  for (size_t i = 0; i + kEncoding.size() <= head.size(); ++i) {
    if (equalsIgnoreCase(head.substr(i, kEncoding.size()), kEncoding)) return true;
  }
  return false;
}

// Joins folded lines and quoted-printable soft line breaks into logical lines.
std::vector<std::string> logicalLines(std::string_view text) {
  std::vector<std::string> lines;
  bool softBreak = false;  // the previous line ended in a quoted-printable '='
  for (std::string_view line : physicalLines(text)) {
    const bool folded = !line.empty() && (line[0] == ' ' || line[0] == '\t');
    // The soft break is tested first, so a blank that opens its continuation stays part of the
    // value, whereas a folded line loses its first blank.
    if (!lines.empty() && softBreak) {
      lines.back().pop_back();  // the '=' of the soft break
      lines.back().append(line);
    } else if (!lines.empty() && folded) {
      lines.back().append(line.substr(1));
    } else {
      lines.emplace_back(line);
    }
    const std::string& current = lines.back();
    // The test runs on the joined line, so a value can span several soft breaks. The encoding must
    // be declared, since a base64 value may also end in '=' and would otherwise swallow the next
    // line.
    softBreak = !current.empty() && current.back() == '=' && declaresQuotedPrintable(current);
  }
  return lines;
}

ContactName nameOf(const Property& property) {
  std::string value = property.value;
  if (isQuotedPrintable(property.params)) value = decodeQuotedPrintable(value);
  const std::vector<std::string> parts = splitStructured(value);
  ContactName name;
  // Set even for an empty N value, so a later N line in the same card does not replace it.
  name.hasName = true;
  if (!parts.empty()) name.lastName = parts[0];
  if (parts.size() > 1) name.firstName = parts[1];
  return name;
}

}  // namespace

std::string decodeQuotedPrintable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '=' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
        hexValue(text[i + 2]) >= 0) {
      // "=4A" becomes 4 * 16 + 10 = 74, the letter J; i then skips the two digits.
      out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::vector<std::string> splitStructured(std::string_view value) {
  // Starting with one part means an empty value yields one empty string, and "a;b;" yields three
  // parts.
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == ';') {
      parts.emplace_back();
    } else if (c == '\\' && i + 1 < value.size()) {
      // Taking the next character here keeps an escaped semicolon from splitting the value; a lone
      // backslash at the end is kept as it is.
      const char next = value[++i];
      parts.back().push_back(next == 'n' || next == 'N' ? '\n' : next);
    } else {
      parts.back().push_back(c);
    }
  }
  return parts;
}

std::vector<ContactName> parseVCards(std::string_view text) {
  std::vector<ContactName> cards;
  bool inCard = false;
  ContactName current;
  for (const std::string& line : logicalLines(text)) {
    const auto property = splitProperty(line);
    if (!property) continue;
    if (equalsIgnoreCase(property->name, "BEGIN") && equalsIgnoreCase(property->value, "VCARD")) {
      if (inCard) cards.push_back(current);  // a card without END ends where the next begins
      inCard = true;
      current = ContactName{};
    } else if (equalsIgnoreCase(property->name, "END") &&
               equalsIgnoreCase(property->value, "VCARD")) {
      if (inCard) cards.push_back(current);
      inCard = false;
    } else if (inCard && !current.hasName && equalsIgnoreCase(property->name, "N")) {
      current = nameOf(*property);
    }
  }
  if (inCard) cards.push_back(current);
  return cards;
}

}  // namespace organiser
