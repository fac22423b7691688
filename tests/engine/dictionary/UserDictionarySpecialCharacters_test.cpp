// The user dictionary's special-character table: read once from the text file for a new
// dictionary, kept in the word file, merged from language dictionaries and ordered by the key
// map; the base's bisections and the user dictionary's own scans find the same rows.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "UserDictionaryFixtures.h"
#include "input/KeyMapIndex.h"
#include "support/KeyMapFiles.h"

namespace usertest {
namespace {

using Rows = std::vector<std::pair<char16_t, std::u16string>>;

// Copies the table into strings that own their units, so a result can still be compared after the
// dictionary changes or is reloaded. Each row's length comes from alternativeCount, not from a
// terminator.
Rows rowsOf(const UserDictionary& dictionary) {
  Rows rows;
  const SpecialCharacterRow* table = nullptr;
  const uint32_t count = dictionary.specialCharacterTable(&table);
  for (uint32_t r = 0; r < count; ++r) {
    rows.emplace_back(
        table[r].base,
        std::u16string(table[r].alternatives, table[r].alternatives + table[r].alternativeCount));
  }
  return rows;
}

// Every row is found by the base's bisection and by the dictionary's scans, with all its
// alternatives active.
void expectFoundEverywhere(UserDictionary& dictionary) {
  const Rows rows = rowsOf(dictionary);
  for (uint16_t r = 0; r < rows.size(); ++r) {
    const auto& [base, alternatives] = rows[r];
    SCOPED_TRACE(static_cast<int>(base));
    uint16_t count = 0;
    // 99 is a row number none of these small tables reaches, so the check below passes only if the
    // lookup really wrote its row. It is set again before the second lookup for the same reason.
    uint16_t row = 99;
    // A failed ASSERT leaves only this helper; the calling test goes on after it.
    ASSERT_EQ(dictionary.findAlternatives(base, &count, &row), 1);
    EXPECT_EQ(row, r);
    EXPECT_EQ(count, alternatives.size());
    row = 99;
    // This scan returns the number of active alternatives, so equality with the row's full size
    // holds only while none has dropped out of use.
    EXPECT_EQ(dictionary.findSpecialCharacter(base, &row), alternatives.size());
    EXPECT_EQ(row, r);
    for (char16_t alternative : alternatives) {
      char16_t mapped = 0;
      EXPECT_EQ(dictionary.mapCharacter(alternative, &mapped), kResultSuccess);
      EXPECT_EQ(mapped, base);
      EXPECT_EQ(dictionary.rowHasAlternative(r, alternative), 1);
    }
  }
}

class SpecialCharacterTest : public testing::Test {
 protected:
  // A new dictionary opened with the text file.
  std::unique_ptr<UserDictionary> openWithText(const std::string& text, EngineResult* result) {
    // The text file has to be in place before the open call, which reads it. The dictionary is
    // returned whatever the result, so a caller can also look at what a failed import left.
    zomtest::writeFile(files_.special(), text);
    auto dictionary = std::make_unique<UserDictionary>();
    *result = dictionary->openWithSpecialCharacters(files_.word().c_str(), files_.special().c_str(),
                                                    files_.reading().c_str(), files_.imv().c_str());
    return dictionary;
  }

  UserFiles files_;
};

TEST_F(SpecialCharacterTest, ANewDictionaryReadsTheTextFileAndKeepsItsRows) {
  EngineResult result = 0;
  // After the byte-order mark come the row count 1, the base 0061, the alternative count 2 and the
  // alternatives 00E0 and 00E1, all hexadecimal. The mark is a literal of its own because a hex
  // escape takes in every hex digit that follows, and the 1 would become part of \xBF.
  auto dictionary = openWithText(
      "\xEF\xBB\xBF"
      "1\n0061\n2\n00E0\n00E1\n",
      &result);
  EXPECT_EQ(result, kResultSuccess);
  EXPECT_EQ(rowsOf(*dictionary), (Rows{{u'a', u"\u00E0\u00E1"}}));
  // Imported rows count as a change, so the save below has something to write and a later open
  // need not import again.
  EXPECT_TRUE(dictionary->dirty());
  EXPECT_TRUE(dictionary->keyIndexStale());
  EXPECT_FALSE(dictionary->importSpecialCharsPending());
  ASSERT_EQ(dictionary->save(), kResultSuccess);
  // The word file's section is read from now on; the text file no longer.
  zomtest::writeFile(files_.special(), "1\n65\n1\nE9\n");
  // The text file now offers é for e, so a second import would show up as a row for e instead of
  // the saved row for a.
  auto reloaded = std::make_unique<UserDictionary>();
  ASSERT_EQ(reloaded->openWithSpecialCharacters(files_.word().c_str(), files_.special().c_str(),
                                                files_.reading().c_str(), files_.imv().c_str()),
            kResultSuccess);
  EXPECT_EQ(rowsOf(*reloaded), (Rows{{u'a', u"\u00E0\u00E1"}}));
  EXPECT_FALSE(reloaded->dirty());
}

TEST_F(SpecialCharacterTest, TextFiles) {
  // Numbers are hexadecimal with or without 0x, one to a line. Counts are not trusted: a count of
  // FFFFFFFF ends in kResultBadData when the lines run out, and what was read stays. With the line
  // zz the base 61 has already been taken, so its row remains with no alternatives.
  struct Case {
    const char* name;
    std::string text;
    EngineResult result;
    Rows rows;
  } cases[] = {
      {"no rows", "0\n", kResultSuccess, {}},
      {"rows sorted by base",
       "0x2\n0x65\n1\n0xE9\n0x61\n1\n0xE0\n",
       kResultSuccess,
       {{u'a', u"\u00E0"}, {u'e', u"\u00E9"}}},
      {"carriage returns", "1\r\n61\r\n1\r\nE0\r\n", kResultSuccess, {{u'a', u"\u00E0"}}},
      {"a missing row keeps the rows before it",
       "2\n61\n1\nE0\n",
       kResultBadData,
       {{u'a', u"\u00E0"}}},
      {"a row count beyond the file", "FFFFFFFF\n61\n1\nE0\n", kResultBadData, {{u'a', u"\u00E0"}}},
      {"an alternative count beyond the file",
       "1\n61\nFFFFFFFF\nE0\n",
       kResultBadData,
       {{u'a', u"\u00E0"}}},
      {"a line without a number", "1\n61\nzz\n", kResultBadData, {{u'a', u""}}},
      {"an empty file", "", kResultFalse, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A separate set of files for each case keeps one case's text and word file away from the
    // next.
    UserFiles files;
    zomtest::writeFile(files.special(), c.text);
    auto dictionary = std::make_unique<UserDictionary>();
    EXPECT_EQ(dictionary->openWithSpecialCharacters(files.word().c_str(), files.special().c_str(),
                                                    files.reading().c_str(), files.imv().c_str()),
              c.result);
    EXPECT_EQ(rowsOf(*dictionary), c.rows);
    // The import stays pending after any result but success, even when some rows were kept from a
    // damaged file.
    EXPECT_EQ(dictionary->importSpecialCharsPending(), c.result != kResultSuccess);
    // Rows kept from a broken file must be as searchable as those from a whole one, including the
    // row that has no alternatives.
    expectFoundEverywhere(*dictionary);
  }
}

TEST_F(SpecialCharacterTest, MergedRowsAreFoundByEverySearch) {
  Contents contents;
  contents.rows = {{u'a', u"\u00E0\u00E1"}, {u'o', u"\u00F6"}};
  auto dictionary = files_.load(contents);
  ASSERT_FALSE(dictionary->dirty());
  const SpecialCharacterRow same[] = {{u'o', 1, const_cast<char16_t*>(u"\u00F6")}};
  // Merging a row whose alternatives are already there must not mark the dictionary as changed, or
  // it would be saved for nothing.
  EXPECT_EQ(dictionary->mergeSpecialCharacters(same, 1), kResultSuccess);
  EXPECT_FALSE(dictionary->dirty());

  // The rows come unsorted on purpose. For a, the stored à á and the given à â join to à á â
  // without doubling à; c and e go between existing rows and z goes after the last, so the
  // bisection works only if each lands in its sorted place.
  const SpecialCharacterRow given[] = {
      {u'e', 2, const_cast<char16_t*>(u"\u00E9\u00E8")},
      {u'a', 2, const_cast<char16_t*>(u"\u00E0\u00E2")},
      {u'z', 1, const_cast<char16_t*>(u"\u017E")},
      {u'c', 1, const_cast<char16_t*>(u"\u00E7")},
  };
  EXPECT_EQ(dictionary->mergeSpecialCharacters(given, 4), kResultSuccess);
  EXPECT_EQ(rowsOf(*dictionary), (Rows{{u'a', u"\u00E0\u00E1\u00E2"},
                                       {u'c', u"\u00E7"},
                                       {u'e', u"\u00E9\u00E8"},
                                       {u'o', u"\u00F6"},
                                       {u'z', u"\u017E"}}));
  EXPECT_TRUE(dictionary->dirty());
  expectFoundEverywhere(*dictionary);
  char16_t mapped = 0;
  // A character that is nobody's alternative maps to itself and still reports success, so the
  // result code does not tell whether a mapping took place.
  EXPECT_EQ(dictionary->mapCharacter(u'q', &mapped), kResultSuccess);
  EXPECT_EQ(mapped, u'q');
  EXPECT_EQ(dictionary->findSpecialCharacter(u'q', nullptr), 0);
}

TEST_F(SpecialCharacterTest, ADamagedSectionKeepsTheRowsReadBeforeIt) {
  Contents contents;
  contents.rows = {{u'e', u"\u00E9"}, {u'a', u"\u00E0"}};
  // The section claims three rows but holds two. Both survive and are sorted by base, although the
  // file has e before a.
  contents.rowCount = 3;
  auto dictionary = files_.load(contents);
  EXPECT_EQ(rowsOf(*dictionary), (Rows{{u'a', u"\u00E0"}, {u'e', u"\u00E9"}}));
  expectFoundEverywhere(*dictionary);
}

TEST_F(SpecialCharacterTest, AlternativesOnAnotherKeyDropOutOfUse) {
  Contents contents;
  contents.rows = {{u'a', u"\u00E1\u00E0\u00E4"}, {u'e', u"\u00E9"}};
  contents.first = {{.id = 1, .text = u"word"}};
  auto dictionary = files_.load(contents);
  // à and ä on the key of a, á on a key of its own; e has no key.
  const std::string path = keymapfiles::writeKeyMapFile(
      files_.dir(), "keys.vqm", 1,
      {{1, 0, 0, u"a\u00E0\u00E4"}, {2, 0, 1, u"\u00E1"}, {3, 0, 2, u"\u00E9"}});
  KeyMapIndex keyMap;
  ASSERT_TRUE(keyMap.load(path.c_str(), KeyMap::kLoadFull));
  ASSERT_EQ(keyMap.buildIndexes(nullptr), kResultSuccess);
  ASSERT_EQ(dictionary->attachKeyMap(&keyMap), kResultSuccess);

  uint16_t row = 0;
  // Three alternatives are stored, but á sits on another key than a, so only two count as active.
  EXPECT_EQ(dictionary->findSpecialCharacter(u'a', &row), 2);
  // The active alternatives stand at the front of the row, and only those two are compared. Their
  // order need not be that of the file: á à ä was stored and ä à is expected.
  EXPECT_EQ(rowsOf(*dictionary)[0].second.substr(0, 2), u"\u00E4\u00E0");
  EXPECT_EQ(dictionary->rowHasAlternative(row, u'\u00E1'), 0);
  char16_t mapped = 0;
  // An alternative out of use no longer leads back to its base, so á maps to itself while à still
  // maps to a.
  dictionary->mapCharacter(u'\u00E1', &mapped);
  EXPECT_EQ(mapped, u'\u00E1');
  dictionary->mapCharacter(u'\u00E0', &mapped);
  EXPECT_EQ(mapped, u'a');
  // A row whose base has no key keeps every alternative.
  EXPECT_EQ(dictionary->findSpecialCharacter(u'e', &row), 1);
  uint8_t key = 0;
  EXPECT_EQ(dictionary->findKeyOfAlternative(u'\u00E0', &key), 1);
  EXPECT_EQ(key, 1);
  // á does have a key in the map, but it is out of use in its row, so no key is reported for it.
  // The x after it is in no row at all.
  EXPECT_EQ(dictionary->findKeyOfAlternative(u'\u00E1', &key), 0);
  EXPECT_EQ(dictionary->findKeyOfAlternative(u'x', &key), 0);
}

}  // namespace
}  // namespace usertest
