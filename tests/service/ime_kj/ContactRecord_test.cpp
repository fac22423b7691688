// Contact records built from phone-book entries, and the contact text-file reader.
#include "ime_kj/ContactRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ime_kj/ZOMWrap.h"
#include "support/TempDir.h"

namespace {

using Texts = std::vector<std::string>;
using zomwrap::ContactRecord;
using zomwrap::makeContactRecord;

// The record of `first` and `last` with the same language for the separator and the pieces.
ContactRecord recordOf(const std::string& first, const std::string& last, int32_t language) {
  // No test here compares the contact id, so its value is free.
  return makeContactRecord({10001, first, last}, language, language);
}

TEST(ContactRecord, FullNameAndSplitsFollowTheLanguage) {
  // Languages are 0 zh-TW, 1 ja-JP, 2 ko-KR and 3 en-US. The words and pieces come from the first
  // name, then the last name, then the full name, and a text already present is not added again.
  // "EfAb Cd" therefore adds only "EfAb", since "Cd" is there already, while "Ef Ab Cd" adds
  // nothing. The separator thus decides whether a joined form can be searched.
  const struct {
    const char* name;
    std::string first, last;
    int32_t language;
    std::string fullName;
    Texts words, pieces;
  } cases[] = {
      {"Latin names, ko-KR: no separator",
       "Ab Cd",
       "Ef",
       2,
       "EfAb Cd",
       {"Ab", "Cd", "Ef", "EfAb"},
       {}},
      {"Latin names, zh-TW: a space", "Ab Cd", "Ef", 0, "Ef Ab Cd", {"Ab", "Cd", "Ef"}, {}},
      {"Latin names, ja-JP: a space", "Ab", "Ef", 1, "Ef Ab", {"Ab", "Ef"}, {}},
      {"Latin names, en-US: first name, a space, last name",
       "Charlize",
       "Theron",
       3,
       "Charlize Theron",
       {"Charlize", "Theron"},
       {}},
      {"Korean name, en-US: family name first, no separator",
       "민수",
       "김",
       3,
       "김민수",
       {},
       {"민수", "김", "김민수"}},
      {"no first name: no separator", "", "Ef", 0, "Ef", {"Ef"}, {}},
      {"Chinese name, zh-TW: a space", "小明", "王", 0, "王 小明", {}, {"小明", "王"}},
      {"Japanese name, ja-JP: a space", "太郎", "山田", 1, "山田 太郎", {}, {"太郎", "山田"}},
      {"Chinese name, ko-KR: no separator",
       "小明",
       "王",
       2,
       "王小明",
       {},
       {"小明", "王", "王小明"}},
      {"Korean name, ko-KR", "민수", "김", 2, "김민수", {}, {"민수", "김", "김민수"}},
      {"Chinese and Latin with spaces, zh-TW: spaces stay inside pieces",
       "小 明 Lee",
       "王",
       0,
       "王 小 明 Lee",
       {"Lee"},
       {"小明", "王", "王小明"}},
      {"Chinese and Latin with spaces, en-US: spaces split pieces",
       "小 明 Lee",
       "王",
       3,
       "王小 明 Lee",
       {"Lee"},
       {"小", "明", "王", "王小"}},
  };
  for (const auto& c : cases) {
    const ContactRecord record = recordOf(c.first, c.last, c.language);
    EXPECT_EQ(record.firstName, c.first) << c.name;
    EXPECT_EQ(record.lastName, c.last) << c.name;
    EXPECT_EQ(record.fullName, c.fullName) << c.name;
    EXPECT_EQ(record.words, c.words) << c.name;
    EXPECT_EQ(record.pieces, c.pieces) << c.name;
  }
}

TEST(ContactRecord, KoreanNameForms) {
  const ContactRecord record = recordOf("민수", "김", 2);
  // Each syllable is taken apart in order: 민 gives ㅁㅣㄴ and 수 gives ㅅㅜ. The initials keep only the
  // first consonant of each, so ㅁㅅ.
  EXPECT_EQ(record.firstNameJamo, "ㅁㅣㄴㅅㅜ");
  EXPECT_EQ(record.firstNameInitials, "ㅁㅅ");
  EXPECT_EQ(record.lastNameJamo, "ㄱㅣㅁ");
  EXPECT_EQ(record.lastNameInitials, "ㄱ");
  // Runs parallel to pieces: position 2 in both lists belongs to the joined 김민수, so a form can be
  // traced back to its piece by index.
  EXPECT_EQ(record.pieceJamo, (Texts{"ㅁㅣㄴㅅㅜ", "ㄱㅣㅁ", "ㄱㅣㅁㅁㅣㄴㅅㅜ"}));
  EXPECT_EQ(record.pieceInitials, (Texts{"ㅁㅅ", "ㄱ", "ㄱㅁㅅ"}));
}

TEST(ContactRecord, FormsAreLowerCase) {
  const ContactRecord record = recordOf("Min Su", "KIM", 2);
  // The jamo form keeps the space, while the initials below drop it.
  EXPECT_EQ(record.firstNameJamo, "min su");
  EXPECT_EQ(record.firstNameInitials, "minsu") << "each Latin letter is its own initial";
  EXPECT_EQ(record.lastNameJamo, "kim");
  EXPECT_EQ(record.lastNameInitials, "kim");
  // The words keep the case of the name; only the jamo and initial forms are lowered.
  EXPECT_EQ(record.words, (Texts{"Min", "Su", "KIM", "KIMMin"}));
}

TEST(ContactRecord, ChineseFormsAreTheName) {
  const ContactRecord record = recordOf("小 明", "王", 0);
  EXPECT_EQ(record.firstNameJamo, "小 明");
  EXPECT_EQ(record.firstNameInitials, "小明");
  EXPECT_EQ(record.lastNameJamo, "王");
  // Without Hangul there is nothing to take apart, so the forms equal the pieces.
  EXPECT_EQ(record.pieceJamo, record.pieces);
}

TEST(ContactRecord, ContactLinesSplitAtTheColonNearestTheMiddle) {
  // The line is cut into words at blanks, and the colon must be a word of its own. With words
  // counted from 0, "A B C : D" has it at 3 of five words, one from the middle, and is split; "A :
  // B C D E" has it at 1 of six and gives two empty names. Of the two colons in "A B : C : D" the
  // first is used and the other stays in the last name. Runs of spaces and tabs become one space.
  const struct {
    std::string line, first, last;
  } cases[] = {
      {"John : Smith", "John", "Smith"},
      {"Mary Ann : Smith", "Mary Ann", "Smith"},
      {"John : Smith Jr", "John", "Smith Jr"},
      {"A B C : D", "A B C", "D"},
      {"  Mary \t Ann  :  Lee  ", "Mary Ann", "Lee"},
      {": Smith", "", "Smith"},
      {"John :", "John", ""},
      {"민수 : 김", "민수", "김"},
      {"John:Smith", "", ""},   // no separator word
      {"A : B C D E", "", ""},  // the colon is too far from the middle
      {"A B : C : D", "A B", "C : D"},
  };
  for (const auto& c : cases) {
    const PhoneBookEntry entry = zomwrap::parseContactLine(c.line);
    // A text line carries no id, so the entry keeps 0.
    EXPECT_EQ(entry.contactId, 0) << c.line;
    EXPECT_EQ(entry.firstName, c.first) << c.line;
    EXPECT_EQ(entry.lastName, c.last) << c.line;
  }
}

TEST(ContactRecord, ContactTextFilesGiveOneEntryPerLineWithAColon) {
  const test::TempDir dir;
  // Covers a byte order mark, which must not end up in "John", a CRLF line end, an empty line and
  // a last line without a line break. Of the six lines, the two without a colon are dropped.
  // "John:Smith" has a colon but cannot be split, so it still yields an entry with empty names.
  const auto path = dir.write("contacts.txt",
                              "\xEF\xBB\xBFJohn : Smith\r\n"
                              "no separator here\n"
                              "\n"
                              "민수 : 김\n"
                              "John:Smith\n"
                              "Mary Ann : Lee");
  const std::vector<PhoneBookEntry> entries = readContactTextFile(path.c_str());
  // Asserted because the checks below index up to 3.
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].firstName, "John");
  EXPECT_EQ(entries[0].lastName, "Smith");
  EXPECT_EQ(entries[1].firstName, "민수");
  EXPECT_EQ(entries[1].lastName, "김");
  EXPECT_EQ(entries[2].firstName, "") << "a colon without spaces is no separator";
  EXPECT_EQ(entries[3].firstName, "Mary Ann");
  EXPECT_EQ(entries[3].lastName, "Lee");
}

TEST(ContactRecord, AMissingContactFileGivesNoEntries) {
  const test::TempDir dir;
  EXPECT_TRUE(readContactTextFile((dir.path() / "missing.txt").c_str()).empty());
  // On Linux opening a folder for reading can succeed and only the read fails, so this need not
  // take the same path as a missing file.
  EXPECT_TRUE(readContactTextFile(dir.path().c_str()).empty()) << "a folder";
  // A null path is allowed and reads as no entries.
  EXPECT_TRUE(readContactTextFile(nullptr).empty());
}

}  // namespace
