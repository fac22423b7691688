// Reading contact names from vCard text (versions 2.1 and 3.0), as phones hand them over.
//
// Understood: BEGIN:VCARD ... END:VCARD blocks (several per text), folded lines (a line starting
// with a blank or tab continues the previous one), quoted-printable values with soft line breaks
// (ENCODING=QUOTED-PRINTABLE or the bare 2.1 parameter QUOTED-PRINTABLE), backslash escapes, and
// the N property "family;given;additional;prefixes;suffixes". Everything else is skipped.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace organiser {

struct ContactName {
  // Both empty with hasName false when the card has no N property.
  bool hasName = false;
  std::string lastName;
  std::string firstName;

  bool operator==(const ContactName&) const = default;
};

// One entry per card, in text order. Malformed lines are skipped; a card missing its END line
// still counts when the text ends.
std::vector<ContactName> parseVCards(std::string_view text);

// Decodes quoted-printable text ("=E7=8E=8B" ...); an '=' not followed by two hex digits stays.
std::string decodeQuotedPrintable(std::string_view text);

// Splits a structured value at unescaped ';' and resolves the escapes \\ \; \, \n \N.
std::vector<std::string> splitStructured(std::string_view value);

}  // namespace organiser
