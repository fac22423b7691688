/*
 * Runs vCard texts through the parser and compares the names that come out, one ContactName per
 * card. A table covers the line and encoding variants as whole cards, and two further tests feed
 * the quoted-printable decoder and the component splitter directly, where broken input has to come
 * through unchanged.
 */
#include "organiser/VCard.h"

#include <gtest/gtest.h>

namespace organiser {

// Has to live in ContactName's own namespace: gtest finds it by argument-dependent lookup and
// would otherwise print raw bytes on a mismatch.
void PrintTo(const ContactName& name, std::ostream* out) {
  *out << "{" << name.hasName << ", \"" << name.lastName << "\", \"" << name.firstName << "\"}";
}

}  // namespace organiser

namespace {

using organiser::ContactName;

struct VCardCase {
  const char* what;
  const char* text;
  std::vector<ContactName> expected;
};

// Unfolding drops the line break and one blank, so of the two blanks before "name" one survives
// and gives "Long name". The BOM is a literal of its own because a hex escape takes in every hex
// digit that follows, and "BEGIN" starts with two of them.
const VCardCase kCases[] = {
    {"3.0 card",
     "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe;John;;;\r\nFN:John Doe\r\nEND:VCARD\r\n",
     {{true, "Doe", "John"}}},
    {"2.1 quoted-printable UTF-8 with a soft line break",
     "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E7=8E=8B;=E5=B0=8F=\n"
     "=E6=98=8E;;;\nEND:VCARD\n",
     {{true, "\xE7\x8E\x8B", "\xE5\xB0\x8F\xE6\x98\x8E"}}},
    {"2.1 bare QUOTED-PRINTABLE parameter",
     "BEGIN:VCARD\nVERSION:2.1\nN;QUOTED-PRINTABLE;CHARSET=UTF-8:=E9=87=91;=E5=A4=AA=E9=83=8E\n"
     "END:VCARD\n",
     {{true, "\xE9\x87\x91", "\xE5\xA4\xAA\xE9\x83\x8E"}}},
    {"folded line",
     "BEGIN:VCARD\nN:Long\n  name;Gi\n\tven\nEND:VCARD\n",
     {{true, "Long name", "Given"}}},
    {"escapes",
     "BEGIN:VCARD\nN:O\\;Brien\\, Jr;A\\\\B\nEND:VCARD\n",
     {{true, "O;Brien, Jr", "A\\B"}}},
    {"group prefix and lower case",
     "begin:vcard\nitem1.n:Kim;Minji\nend:vcard\n",
     {{true, "Kim", "Minji"}}},
    {"last name only", "BEGIN:VCARD\nN:Solo\nEND:VCARD\n", {{true, "Solo", ""}}},
    {"no N property", "BEGIN:VCARD\nFN:Nobody\nEND:VCARD\n", {{false, "", ""}}},
    {"several cards, first N wins, BOM",
     "\xEF\xBB\xBF"
     "BEGIN:VCARD\nN:A;a\nN:B;b\nEND:VCARD\nBEGIN:VCARD\nN:C;c\nEND:VCARD\n",
     {{true, "A", "a"}, {true, "C", "c"}}},
    {"missing END lines",
     "BEGIN:VCARD\nN:A;a\nBEGIN:VCARD\nN:B;b\n",
     {{true, "A", "a"}, {true, "B", "b"}}},
    {"N outside a card and lines without a colon", "N:Stray;x\ngarbage\n", {}},
    {"quoted parameter with a colon",
     "BEGIN:VCARD\nN;X-NOTE=\"a:b\":Doe;Jane\nEND:VCARD\n",
     {{true, "Doe", "Jane"}}},
    {"empty text", "", {}},
};

TEST(VCardTest, ParsesNamesFromEveryFormVariant) {
  for (const VCardCase& c : kCases) EXPECT_EQ(organiser::parseVCards(c.text), c.expected) << c.what;
}

TEST(VCardTest, QuotedPrintableLeavesBrokenEscapesAlone) {
  // An escape takes exactly two hex digits of either case, so "=3Db" is "=" followed by a plain
  // "b".
  const std::pair<const char*, const char*> cases[] = {
      {"=41=42", "AB"}, {"a=3Db", "a=b"}, {"=4", "=4"},
      {"=ZZ", "=ZZ"},   {"end=", "end="}, {"=e7=8e=8b", "\xE7\x8E\x8B"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(organiser::decodeQuotedPrintable(in), out) << in;
}

TEST(VCardTest, SplitStructuredKeepsEmptyComponents) {
  EXPECT_EQ(organiser::splitStructured(";;x;"), (std::vector<std::string>{"", "", "x", ""}));
  // The input ends in a lone backslash, which has nothing to escape and is kept.
  EXPECT_EQ(organiser::splitStructured("a\\nb\\"), (std::vector<std::string>{"a\nb\\"}));
}

}  // namespace
