// The description format of dictionary_tool.
#include "dictionary/DictionaryDescription.h"

#include <gtest/gtest.h>

namespace dictionaryfile {
namespace {

// One text uses the directives together, some of them twice, so it also shows which of them
// accumulate.
TEST(DictionaryDescriptionTest, ReadsEveryDirective) {
  const std::string text =
      "# a comment line\n"
      "id 2   # English\n"
      "name English (US)\n"
      "language engUS\n"
      "data-version 3.7\n"
      "format 2\n"
      "codecs 1 0x8\n"
      "source scowl /usr/share/dict/scowl\n"
      "list english-words english-upper\n"
      "list american-words\n"
      "exclude-ending 's\n"
      "keep it's let's\n"
      "short-words 1 20\n"
      "short-words 2 35\n"
      "contraction-endings n't 'll\n"
      "spelling I\n"
      "word XXY\n"
      "level 10 5000\n"
      "level 70 25\n"
      "frequencies wordnet /usr/share/wordnet\n"
      "rows decomposition\n";
  DictionaryDescription description;
  std::string error;
  ASSERT_TRUE(parseDictionaryDescription(text, description, error)) << error;
  // The remark after the id on the same line is dropped, while the blank within the display name
  // below is kept.
  EXPECT_EQ(description.header.dictionaryId, 2);
  EXPECT_EQ(description.header.displayName, u"English (US)");
  EXPECT_EQ(description.header.languageCode, u"engUS");
  // The major number goes into the upper 16 bits and the revision into the lower: 3.7 becomes 3 <<
  // 16 | 7.
  EXPECT_EQ(description.header.dataVersion, 0x00030007u);
  EXPECT_EQ(description.header.formatVersion, 2u);
  // Numbers may be written in decimal or with 0x. Listing candidates leaves forcedType unset.
  EXPECT_EQ(description.codecs.candidates, (std::vector<uint32_t>{1, 8}));
  EXPECT_FALSE(description.codecs.forcedType);
  EXPECT_EQ(description.source, WordSourceKind::kScowl);
  EXPECT_EQ(description.sourcePath, "/usr/share/dict/scowl");
  // The second list line adds to the first, and the order of the text is kept.
  EXPECT_EQ(description.lists,
            (std::vector<std::string>{"english-words", "english-upper", "american-words"}));
  EXPECT_EQ(description.addedWords, (std::vector<std::u16string>{u"XXY"}));
  EXPECT_EQ(description.excludedEndings, std::vector<std::u16string>{u"'s"});
  EXPECT_EQ(description.keptWords, (std::vector<std::u16string>{u"it's", u"let's"}));
  // Each short-words line adds one limit, a length followed by a level.
  ASSERT_EQ(description.shortWordLimits.size(), 2u);
  EXPECT_EQ(description.shortWordLimits[1].length, 2u);
  EXPECT_EQ(description.shortWordLimits[1].level, 35u);
  EXPECT_EQ(description.contractionEndings, (std::vector<std::u16string>{u"n't", u"'ll"}));
  EXPECT_EQ(description.preferredSpellings, std::vector<std::u16string>{u"I"});
  // Levels too take a line each, and must come in rising order; the refusals below cover the
  // opposite.
  ASSERT_EQ(description.levels.size(), 2u);
  EXPECT_EQ(description.levels[1].level, 70u);
  EXPECT_EQ(description.levels[1].count, 25u);
  EXPECT_EQ(description.frequencyFolder, "/usr/share/wordnet");
  EXPECT_TRUE(description.decompositionRows);
}

// Neither of these sources needs lists or levels, which a scowl source can't do without.
TEST(DictionaryDescriptionTest, DefaultsAndOtherSources) {
  DictionaryDescription description;
  std::string error;
  ASSERT_TRUE(parseDictionaryDescription(
      "id 66\nlanguage korKR\nsource hunspell-ko ko.dic\ncount 10\n", description, error))
      << error;
  EXPECT_EQ(description.header.formatVersion, 3u);
  // Without a data-version line the version is 1.0, packed as above.
  EXPECT_EQ(description.header.dataVersion, 0x00010000u);
  // Compared with a default CodecRule instead of fixed numbers, so a change of the default
  // candidates needs no change here.
  EXPECT_EQ(description.codecs.candidates, CodecRule{}.candidates);
  EXPECT_EQ(description.source, WordSourceKind::kHunspellKorean);
  EXPECT_EQ(description.count, 10u);
  EXPECT_TRUE(description.frequencyFolder.empty());
  EXPECT_FALSE(description.decompositionRows);

  // The description still holds the Korean values from the first parse, and the new source has to
  // replace them. The line "codecs 0" stands for an empty list of candidates, not for a candidate
  // numbered 0.
  ASSERT_TRUE(parseDictionaryDescription("id 9\nlanguage fraFR\nsource words w.txt\ncodecs 0\n",
                                         description, error));
  EXPECT_EQ(description.source, WordSourceKind::kWordList);
  EXPECT_TRUE(description.codecs.candidates.empty()) << "codecs 0: every block uncoded";
}

TEST(DictionaryDescriptionTest, RefusesWithTheLine) {
  const std::string head = "id 2\nlanguage engUS\n";
  const struct {
    const char* name;
    std::string text;
    const char* error;
  } cases[] = {
      {"unknown directive", head + "source words w\ncolour blue\n", "line 4"},
      {"id beyond a byte", "id 256\n", "line 1"},
      {"format above 3", head + "format 4\n", "line 3"},
      {"data revision beyond 16 bits", head + "data-version 1.65536\n", "line 3"},
      {"unknown source", head + "source aspell x\n", "line 3"},
      {"levels out of order", head + "level 20 5\nlevel 10 9\n", "line 4"},
      {"bad count", head + "count many\n", "line 3"},
      {"short-word limit without a level", head + "short-words 2\n", "line 3"},
      {"short-word level not a number", head + "short-words 2 common\n", "line 3"},
      {"contraction endings without one", head + "contraction-endings\n", "line 3"},
      {"unknown frequency corpus", head + "frequencies brown /x\n", "line 3"},
      {"bad codec", head + "codecs huffman\n", "line 3"},
      {"malformed UTF-8 name", head + "name \xC3\n", "line 3"},
      {"no id", "language engUS\nsource words w\n", "no id"},
      {"no language", "id 2\nsource words w\n", "no language"},
      {"no source", head, "no source"},
      {"scowl without levels", head + "source scowl /x\nlist a\n", "without lists or levels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DictionaryDescription description;
    std::string error;
    EXPECT_FALSE(parseDictionaryDescription(c.text, description, error));
    // Looks for a part of the message only, so its remaining words may change freely.
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

TEST(DictionaryDescriptionTest, ConvertsUtf8BothWays) {
  std::u16string text;
  // Covers sequences of one to four bytes. The last character lies beyond U+FFFF and becomes two
  // units, so 14 bytes turn into 9 units; encoding must join that pair into four bytes again.
  ASSERT_TRUE(decodeUtf8("caf\xC3\xA9 \xED\x95\x9C \xF0\x9F\x98\x80", &text));
  EXPECT_EQ(text, u"caf\u00e9 \ud55c \U0001F600");
  EXPECT_EQ(encodeUtf8(text), "caf\xC3\xA9 \xED\x95\x9C \xF0\x9F\x98\x80");
  // The byte FF occurs nowhere in UTF-8. In the next case E3 announces three bytes and only two
  // are there.
  EXPECT_FALSE(decodeUtf8("\xFF", &text));
  EXPECT_FALSE(decodeUtf8("\xE3\x81", &text)) << "a cut sequence";
}

}  // namespace
}  // namespace dictionaryfile
