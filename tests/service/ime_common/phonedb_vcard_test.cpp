// The phone book read through the organiser stand-in from vCard files as phones hand them over.
#include <gtest/gtest.h>
#include <organiser.h>

#include <string>
#include <vector>

#include "ime_common/phonedb.h"
#include "support/TempDir.h"

namespace {

// One entry that getPhoneBookData should list; the texts are string literals, so the pointers stay
// valid.
struct Expected {
  int32_t contactId;
  const char* firstName;
  const char* lastName;
};

class PhoneBookVCardTest : public ::testing::Test {
 protected:
  // The count is passed apart from the list because cards without a name count but are not listed.
  // The size is asserted before the loop indexes both vectors; a failure there ends this helper
  // only, not the calling test.
  void expectEntries(int count, const std::vector<Expected>& expected) {
    std::vector<PhoneBookEntry> list;
    EXPECT_EQ(getPhoneBookData(list), count);
    ASSERT_EQ(list.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(list[i].contactId, expected[i].contactId) << i;
      EXPECT_EQ(list[i].firstName, expected[i].firstName) << i;
      EXPECT_EQ(list[i].lastName, expected[i].lastName) << i;
    }
  }

  // Must stay declared before env_, whose initializer reads its path; members are built in the
  // order of declaration.
  test::TempDir root_;
  test::ScopedEnv env_{"IME_ORGANISER_DIR", root_.path().string()};
};

TEST_F(PhoneBookVCardTest, Version21QuotedPrintableUtf8Names) {
  root_.write("active_profile", "0");
  // 王 / 小明, and 김 / 민준 split by a soft line break.
  root_.write("profile0/phone.vcf",
              "BEGIN:VCARD\r\nVERSION:2.1\r\n"
              "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E7=8E=8B;=E5=B0=8F=E6=98=8E;;;\r\n"
              "TEL;CELL:0912345678\r\nEND:VCARD\r\n"
              "BEGIN:VCARD\r\nVERSION:2.1\r\n"
              "N;CHARSET=UTF-8;QUOTED-PRINTABLE:=EA=B9=80;=EB=AF=BC=\r\n=EC=A4=80;;;\r\n"
              "END:VCARD\r\n");
  // The N field holds the family name first, so its second part becomes firstName. The second card
  // names the encoding without "ENCODING=", and its given name is joined from two lines.
  expectEntries(2, {{10000, "\xE5\xB0\x8F\xE6\x98\x8E", "\xE7\x8E\x8B"},
                    {10001, "\xEB\xAF\xBC\xEC\xA4\x80", "\xEA\xB9\x80"}});
}

TEST_F(PhoneBookVCardTest, Version30FoldedLinesAndEscapes) {
  root_.write("active_profile", "3");
  root_.write("profile3/phone.vcf",
              "BEGIN:VCARD\nVERSION:3.0\nN:O'Neil\\, Jr.;Mary\\;\n Ann;;;\nEND:VCARD\n"
              "BEGIN:VCARD\nVERSION:3.0\nN:Smith;\n\tJohn;;;\nEND:VCARD\n");
  // An escaped comma or semicolon stays in the name instead of ending the field. Unfolding drops
  // the line break and the one space or tab after it, so "Mary\;" and " Ann" become "Mary;Ann".
  // Profile 3 starts at 40000.
  expectEntries(2, {{40000, "Mary;Ann", "O'Neil, Jr."}, {40001, "John", "Smith"}});
}

TEST_F(PhoneBookVCardTest, EntriesWithoutNameAreCountedButNotListed) {
  root_.write("active_profile", "1");
  root_.write("profile1/phone.vcf",
              "BEGIN:VCARD\nVERSION:3.0\nFN:Front Desk\nTEL:123\nEND:VCARD\n"
              "BEGIN:VCARD\nVERSION:3.0\nN:;;;;\nEND:VCARD\n"
              "BEGIN:VCARD\nVERSION:3.0\nN:;Ana;;;\nEND:VCARD\n"
              "BEGIN:VCARD\nVERSION:3.0\nN:Lee\nEND:VCARD\n");
  // The first card has only FN and the second an empty N; both are counted and use up 20000 and
  // 20001. A first or last name alone is enough to be listed.
  expectEntries(4, {{20002, "Ana", ""}, {20003, "", "Lee"}});
}

TEST_F(PhoneBookVCardTest, NoUsableProfileReadsNothing) {
  for (const char* active : {"4", "-1", "x", ""}) {
    root_.write("active_profile", active);
    // Profile 0 gets a readable card, so falling back to it on a bad index would show as an entry.
    root_.write("profile0/phone.vcf", "BEGIN:VCARD\nN:Kim;Min\nEND:VCARD\n");
    expectEntries(0, {});
  }
}

TEST_F(PhoneBookVCardTest, AProfileWithoutCardsIsEmpty) {
  root_.write("active_profile", "2");
  // No phone.vcf was written for profile 2: the fixture, and with it the folder, is new for this
  // test.
  expectEntries(0, {});
  EXPECT_EQ(get_phonebook_count(2), 0) << "released after reading";
}

}  // namespace
