/*
 * Checks the two halves of making a locale file: parsing a text description into a model, and
 * writing a model out as bytes. The parser tests look at the order and merging of tables, at rules
 * with their conditions, at characters derived from Unicode properties, and at exact error
 * messages. The writer test fills a model by hand, so its expected bytes do not depend on the
 * parser.
 */
#include "locale/LocaleDescription.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "locale/LocaleFileWriter.h"
#include "locale/UnicodeProperties.h"

namespace {

using localefile::LocaleFileModel;
using localefile::parseLocaleDescription;

// Parses a text that is meant to be valid. A failure is recorded with the parser's message but
// does not stop the caller, which still gets the model. Texts without derive lines can leave the
// Unicode data null.
LocaleFileModel parse(const std::string& text, localefile::UnicodeProperties* unicode = nullptr) {
  LocaleFileModel model;
  std::string error;
  EXPECT_TRUE(parseLocaleDescription(text, unicode, model, error)) << error;
  return model;
}

TEST(LocaleDescriptionTest, TablesComeOutInTheOrderTheEngineSearches) {
  const LocaleFileModel model = parse(
      "version 5  # comment\nheader 0x10\nlanguage eng\nregion US\n"
      "char z sentence-end\nchar U+0041..U+0043 0x4 second=9\nchar z 0x100 word-internal\n"
      "string mr\nstring Dr\nstring MR\nstring a\\sb\n"
      "pair colour color\ncodes 3 70000\n");
  EXPECT_EQ(model.version, 5u);
  EXPECT_EQ(model.headerValue, 0x10u);
  EXPECT_EQ(model.language, u"eng");
  // Three characters from the range A to C plus z, whose two lines share one entry.
  ASSERT_EQ(model.characters.size(), 4u);
  EXPECT_EQ(model.characters[0].character, u'A');
  EXPECT_EQ(model.characters[2].secondValue, 9u);
  EXPECT_EQ(model.characters[3].character, u'z');
  // 0x80 for sentence-end, 0x100 given as a number and 0x2 for word-internal.
  EXPECT_EQ(model.characters[3].properties, 0x182u) << "bits of a character named twice are ORed";
  // Sorted without regard to case: by code unit, "Dr" would come before "a b". "MR" is dropped as
  // a repeat of "mr", whose first spelling stays, and \s stands for a space.
  EXPECT_EQ(model.strings, (std::vector<std::u16string>{u"a b", u"Dr", u"mr"}));
  ASSERT_EQ(model.textPairs.size(), 1u);
  EXPECT_EQ(model.textPairs[0].second, u"color");
  ASSERT_EQ(model.codePairs.size(), 1u);
  EXPECT_EQ(model.codePairs[0].second, 70000u);
}

TEST(LocaleDescriptionTest, RulesWithTheirConditions) {
  // Each "when" opens a new condition that takes the fields after it, so the two kinds and values
  // stay apart. The escaped comma belongs to its text, while the plain one separates two texts.
  const LocaleFileModel model = parse(
      "language eng\nregion US\n"
      "rule b first=x\n"
      "rule a position=-1 advance=2 first=\\u00e9 second= when kind=3 value=1001 texts=a\\,b,c "
      "flags=negate+all when kind=4 value=-3\n"
      "rule b second=y\n");
  ASSERT_EQ(model.groups.size(), 2u);
  EXPECT_EQ(model.groups[0].key, u'b') << "groups keep the order of their first rule";
  EXPECT_EQ(model.groups[0].rules.size(), 2u);
  const localefile::RuleModel& rule = model.groups[1].rules[0];
  EXPECT_EQ(rule.position, -1);
  EXPECT_EQ(rule.advance, 2u);
  EXPECT_EQ(rule.first, u"\u00e9");
  EXPECT_TRUE(rule.second.empty());
  ASSERT_EQ(rule.conditions.size(), 2u);
  EXPECT_EQ(rule.conditions[0].kind, 3u);
  EXPECT_EQ(rule.conditions[0].value, 1001);
  EXPECT_EQ(rule.conditions[0].texts, (std::vector<std::u16string>{u"a,b", u"c"}));
  // The two names joined by + are combined into one value.
  EXPECT_EQ(rule.conditions[0].flags, 3u);
  EXPECT_EQ(rule.conditions[1].value, -3);
  EXPECT_TRUE(rule.conditions[1].texts.empty());
}

TEST(LocaleDescriptionTest, CharacterBitsDerivedFromTheUnicodeData) {
  localefile::UnicodeProperties unicode(IME_UNICODE_DATA_DIR);
  const LocaleFileModel model = parse(
      "language mul\nregion ZZ\n"
      "derive Sentence_Terminal U+0000..U+007F sentence-end\n"
      "derive gc=Pd U+0000..U+2010 word-internal\n",
      &unicode);
  std::u16string characters;
  for (const auto& entry : model.characters) characters += entry.character;
  // Both derive lines end up in one table sorted by character, so the hyphen stands between the
  // marks of the first line. Ranges include their end: U+2010 is in, while U+2011, also a dash, is
  // out.
  EXPECT_EQ(characters, u"!-.?\u058A\u05BE\u1400\u1806\u2010");
  EXPECT_EQ(model.characters[0].properties, 0x80u);
  EXPECT_EQ(model.characters[1].properties, 0x2u);
}

TEST(LocaleDescriptionTest, MistakesNameTheirLine) {
  localefile::UnicodeProperties unicode(IME_UNICODE_DATA_DIR);
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"version 1\nlanguages eng\n", "line 2: unknown directive \"languages\""},
      {"version x\n", "line 1: bad number \"x\""},
      {"version 1\nstring a\\\n", "line 2: a lone backslash in \"a\\\""},
      {"version 1\nstring a\\q\n", "line 2: unknown escape in \"a\\q\""},
      {"version 1\nchar ab 1\n", "line 2: \"ab\" is not one UTF-16 unit"},
      {"version 1\nchar a\n", "line 2: \"char\" needs more values"},
      {"version 1\nrule a colour=red\n", "line 2: unknown rule field \"colour=red\""},
      {"version 1\nderive No_Such_Property 1\n",
       "line 2: PropList.txt has no property "
       "No_Such_Property"},
      {"version 3\nlanguage eng\n",
       "line 2: a file of version 2 or later needs a language and a "
       "region"},
  };
  for (const auto& c : cases) {
    // A new model and message for each case, so that nothing carries over from the one before.
    LocaleFileModel model;
    std::string error;
    EXPECT_FALSE(parseLocaleDescription(c.text, &unicode, model, error)) << c.text;
    // Compares the whole message, including the line number and the quoted text.
    EXPECT_EQ(error, c.error);
  }
  LocaleFileModel model;
  std::string error;
  // Dash is a real property, so the missing Unicode data is the only reason for this to fail.
  EXPECT_FALSE(parseLocaleDescription("version 1\nderive Dash 1\n", nullptr, model, error));
  EXPECT_EQ(error, "line 2: derive needs the Unicode data");
}

TEST(LocaleFileWriterTest, WritesBigEndianFieldsInOrder) {
  LocaleFileModel model;
  model.version = 2;
  model.headerValue = 0x01020304;
  model.characters = {{u'.', 0x80, 0}};
  model.language = u"eng";
  model.region = u"US";
  // Counts and values take four bytes and characters two, with no padding, so the character entry
  // is 10 bytes long. Text lengths count UTF-16 units: "eng" has length 3 and fills 6 bytes. An
  // empty string table still writes its zero count, but at version 2 nothing follows the region,
  // not even counts for the empty pair and rule tables.
  const std::vector<uint8_t> expected = {
      'L', 'O', 'C', 'L', 0, 0,   0, 2,   1, 2,    3, 4,        // magic, version, header value
      0,   0,   0,   1,   0, '.', 0, 0,   0, 0x80, 0, 0, 0, 0,  // one character entry
      0,   0,   0,   0,                                         // no strings
      0,   0,   0,   3,   0, 'e', 0, 'n', 0, 'g',               // language
      0,   0,   0,   2,   0, 'U', 0, 'S'};                      // region
  EXPECT_EQ(localefile::writeLocaleFile(model), expected);
}

}  // namespace
