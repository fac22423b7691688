// The compressed dictionary writer: the bytes it lays out, the codec it picks per block, what it
// refuses. Reading the files back is the compressed dictionary's own test.
#include "dictionary/DictionaryWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FileScrambler.h"
#include "engine/dictionary/BlockCodec.h"
#include "support/TempDir.h"

namespace dictionaryfile {
namespace {

using Bytes = std::vector<uint8_t>;

// Gives every test a header the writer accepts, so a test changes only the field it is about.
// Format version 3 is the default because the compact suffix text checked below starts there.
DictionaryHeader englishHeader(uint32_t formatVersion = 3) {
  return {.formatVersion = formatVersion,
          .dataVersion = 0x00010002,
          .dictionaryId = 2,
          .displayName = u"English",
          .languageCode = u"engUS"};
}

// Six words in two blocks: a one-character word, a two-character word with two longer words, a
// sub-block without its two-character word, and a block without its one-character word whose only
// sub-block holds just its two-character word. Given out of order on purpose.
struct SampleWord {
  std::u16string text;
  uint8_t attribute;
};
// In sorted order the entries are "a", "ab", "abc", "abĀ", "acde" and "bx", numbered 1 to 6. The
// attributes differ, so a byte copied to the wrong word shows up in the layout test.
const std::vector<SampleWord> kSample = {
    {u"acde", 0x06}, {u"ab", 0x02},       {u"a", 0x02},
    {u"bx", 0x02},   {u"ab\u0100", 0x80}, {u"abc", 0x01},
};

// Stops at the first refused word, so a false result can come from addWord or from finish;
// writer.error() tells which. The writer must be new or reset, because a finished one takes no
// more words.
bool writeSample(DictionaryWriter& writer, Bytes* image) {
  for (const SampleWord& word : kSample) {
    if (!writer.addWord(word.text, word.attribute)) return false;
  }
  return writer.finish(image);
}

// Numbers are stored with the high byte first, so 0x00010002 becomes 00 01 00 02. Text units go
// the other way round, see appendUnits.
void appendU32(Bytes& out, uint32_t value) {
  out.insert(out.end(),
             {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)});
}

// Each unit is stored low byte first and the field is filled up with zeros: "engUS" in a field of
// 6 units gives ten bytes of text and two zero bytes. Text longer than the field would be cut
// without notice.
void appendUnits(Bytes& out, std::u16string_view text, size_t fieldUnits) {
  for (size_t i = 0; i < fieldUnits; ++i) {
    const char16_t unit = i < text.size() ? text[i] : 0;
    out.insert(out.end(), {uint8_t(unit), uint8_t(unit >> 8)});
  }
}

// The expected image is built by hand rather than with the writer's own helpers, so a change of
// the format cannot pass unseen. Codec 0 is forced to keep the suffix text readable in the byte
// lists.
TEST(DictionaryWriterTest, LaysOutHeaderTablesAndUncodedSubBlocks) {
  DictionaryWriter writer(englishHeader(), CodecRule::forced(0));
  Bytes image;
  ASSERT_TRUE(writeSample(writer, &image)) << writer.error();

  Bytes expected;
  appendU32(expected, 3);           // format version
  appendU32(expected, 0x00010002);  // data version
  expected.push_back(2);            // dictionary id
  appendUnits(expected, u"English", 17);
  appendUnits(expected, u"engUS", 6);
  appendU32(expected, 6);                               // entry count
  expected.insert(expected.end(), {0x00, 0x02, 0x00});  // block count, no special section
  appendU32(expected, 0);                               // reserved
  appendU32(expected, 0);                               // special-section offset
  // The fields add up to 4 + 4 + 1 + 34 + 12 + 4 + 3 + 4 + 4 = 70 bytes. The three index entries
  // of 10 bytes follow, which is why the first block starts at 100.
  ASSERT_EQ(expected.size(), kHeaderBytes);
  // Block index: 'a' from entry 1 at 100, 'b' from entry 6 at 148, sentinel ending at 167.
  const Bytes index = {'a', 0x00, 0, 0, 0,   1,    0, 0, 0, 100, 'b', 0x00, 0, 0, 0,
                       6,   0,    0, 0, 148, 0x00, 0, 0, 0, 0,   7,   0,    0, 0, 167};
  expected.insert(expected.end(), index.begin(), index.end());
  // The block header takes 4 bytes and its two sub-block entries 10 each, so the data starts at
  // 100 + 24 = 124. A sub-block entry holds the offset before the entry number, the reverse of the
  // block index. In the data, all suffix lengths come first, then all attributes, then the text: 5
  // + 2 x 2 + 4 = 13 bytes for "ab", so "ac" starts at 137.
  const Bytes blockA = {
      0x0A, 0,    0x00, 0x02,                               // "a" exists, uncoded, two sub-blocks
      'b',  0x00, 0,    0,    0, 124, 0,    0,    0,    2,  // "ab..." from entry 2
      'c',  0x00, 0,    0,    0, 137, 0,    0,    0,    5,  // "ac..." from entry 5
      0x0A, 0,    0,    0,    2, 1,   1,    0x01, 0x80,     // "ab" exists; "abc" and "abĀ"
      'c',  0x00, 0x00, 0x01,                               // their suffixes
      0x00, 0,    0,    0,    1, 2,   0x06, 'd',  0,    'e', 0  // no "ac"; "acde"
  };
  expected.insert(expected.end(), blockA.begin(), blockA.end());
  // With no word "b" the first byte is 0, and the sub-block starts at the block's own first entry,
  // 6. Its data begins at 148 + 4 + 10 = 162 and is 5 bytes long, as "bx" has no longer words;
  // hence the end at 167.
  const Bytes blockB = {0x00, 0, 0x00, 0x01, 'x', 0x00, 0, 0, 0, 162, 0, 0, 0, 6, 0x0A, 0, 0, 0, 0};
  expected.insert(expected.end(), blockB.begin(), blockB.end());
  EXPECT_EQ(image, expected);

  // Without a special section the data runs to the end of the image, so both sizes agree. The 11
  // bytes of "ac" are 5 fixed ones, a length, an attribute and the two units of "de".
  const DictionaryLayout& layout = writer.layout();
  EXPECT_EQ(layout.dataEnd, 167u);
  EXPECT_EQ(layout.imageSize, 167u);
  ASSERT_EQ(layout.blocks.size(), 2u);
  EXPECT_EQ(layout.blocks[0].subBlocks[1].dataLength, 11u);
  std::vector<std::u16string> entries;
  // The entries must come out in the order of the entry numbers in the tables, not in the order of
  // adding.
  for (const DictionaryWord& word : writer.entries()) entries.push_back(word.text);
  EXPECT_EQ(entries,
            (std::vector<std::u16string>{u"a", u"ab", u"abc", u"ab\u0100", u"acde", u"bx"}));
}

// Decodes the coded suffix text of sub-block "ab" under every codec and format version.
TEST(DictionaryWriterTest, CodesSuffixTextCompactOnlyFromFormatThreeForOddTypes) {
  for (uint32_t version = 1; version <= 3; ++version) {
    for (uint32_t type : {1u, 2u, 4u, 6u, 8u, 10u}) {
      SCOPED_TRACE("format " + std::to_string(version) + ", type " + std::to_string(type));
      DictionaryWriter writer(englishHeader(version), CodecRule::forced(type));
      Bytes image;
      ASSERT_TRUE(writeSample(writer, &image)) << writer.error();
      // Block 'a' is used because its sub-block "ab" has two suffixes, "c" and U+0100, as text to
      // code.
      const BlockPlacement& block = writer.layout().blocks[0];
      EXPECT_EQ(image[block.headerOffset + 1], type);
      const SubBlockPlacement& ab = block.subBlocks[0];
      // Only the suffix text is coded. The fixed bytes and the two bytes per word, length and
      // attribute, stay readable, so decoding starts after them: 5 + 2 x 2 = 9 bytes into the
      // sub-block.
      const size_t textOffset = ab.dataOffset + kSubBlockFixedBytes + 2 * ab.wordCount;
      BlockCodec codec;
      // The length goes in as the room in the buffer and comes back as the number of bytes
      // decoded, so the buffer is cut to it before the comparison.
      Bytes decoded(64);
      uint64_t length = decoded.size();
      ASSERT_EQ(
          codec.decodeBlock(image.data() + textOffset, ab.dataOffset + ab.dataLength - textOffset,
                            decoded.data(), &length, type),
          1);
      decoded.resize(length);
      // Types 1, 4 and 8 lack bit 2 and get the compact form from format 3 on; types 2, 6 and 10
      // keep plain units in every version. Both forms take four bytes for this text, so only the
      // order of the last two, 1 0 against 0 1, tells them apart.
      const bool compact = version >= 3 && (type & 2) == 0;
      EXPECT_EQ(decoded, compact ? Bytes({'c', 0, 1, 0}) : Bytes({'c', 0, 0, 1}));
      // A coded block's sub-block with no longer words carries no coded text.
      EXPECT_EQ(writer.layout().blocks[1].subBlocks[0].dataLength, kSubBlockFixedBytes);
    }
  }
}

// The total sub-block data of the first block under one rule.
uint64_t firstBlockSize(const std::vector<std::u16string>& words, const CodecRule& rule,
                        uint8_t* codec) {
  DictionaryWriter writer(englishHeader(), rule);
  for (const std::u16string& word : words) EXPECT_TRUE(writer.addWord(word, 0x02));
  Bytes image;
  // ADD_FAILURE is used because the ASSERT macros return without a value and do not compile in a
  // function that returns one. On this path *codec is left as the caller set it.
  if (!writer.finish(&image)) {
    ADD_FAILURE() << writer.error();
    return 0;
  }
  const BlockPlacement& block = writer.layout().blocks[0];
  *codec = block.codecType;
  uint64_t size = 0;
  for (const SubBlockPlacement& subBlock : block.subBlocks) size += subBlock.dataLength;
  return size;
}

TEST(DictionaryWriterTest, KeepsTheSmallestCodecPerBlockAndUncodedWhenNoneShrinks) {
  // All 30 words begin with "co", so they share one block and one sub-block, and the repeated
  // stems and endings give the codecs something to shrink.
  std::vector<std::u16string> english;
  for (const char16_t* stem : {u"nation", u"nationwide", u"station", u"relation", u"ration"}) {
    for (const char16_t* ending : {u"", u"s", u"al", u"ally", u"hood", u"less"}) {
      english.push_back(u"co" + std::u16string(stem) + ending);
    }
  }
  // Han characters that do not repeat: every codec only adds its own overhead.
  std::vector<std::u16string> han;
  // A fixed seed gives the same words on every run. The state wraps at 32 bits, and the units fall
  // between U+4E00 and U+9DFF, so none can be the refused U+0000.
  uint32_t state = 12345;
  for (int i = 0; i < 60; ++i) {
    std::u16string word = u"\u4e2d\u6587";
    for (int k = 0; k < 2; ++k) {
      state = state * 1103515245 + 12345;
      word.push_back(static_cast<char16_t>(0x4E00 + (state >> 8) % 0x5000));
    }
    han.push_back(word);
  }
  struct Case {
    const char* name;
    const std::vector<std::u16string>& words;
    bool coded;
  };
  for (const Case& c : {Case{"English", english, true}, Case{"Han", han, false}}) {
    SCOPED_TRACE(c.name);
    uint8_t chosen = 0;
    const uint64_t size = firstBlockSize(c.words, CodecRule{}, &chosen);
    EXPECT_EQ(chosen != 0, c.coded);
    // The default rule must do at least as well as every single type, uncoded included. A forced
    // type is recorded in the block even where it makes the data larger, as the Han words show.
    for (uint32_t type : {0u, 1u, 2u, 4u, 6u, 8u, 10u}) {
      uint8_t forced = 0;
      EXPECT_LE(size, firstBlockSize(c.words, CodecRule::forced(type), &forced)) << type;
      EXPECT_EQ(forced, type);
    }
  }
  // The candidates compete with leaving the block uncoded: type 8 alone still wins on the English
  // words, and with no candidates only 0 remains.
  uint8_t chosen = 0;
  firstBlockSize(english, CodecRule::smallestOf({8}), &chosen);
  EXPECT_EQ(chosen, 8);
  firstBlockSize(english, CodecRule::smallestOf({}), &chosen);
  EXPECT_EQ(chosen, 0);
}

TEST(DictionaryWriterTest, WritesSpecialCharactersSortedAndOnlyWhenAsked) {
  DictionaryWriter writer(englishHeader(), CodecRule::forced(0));
  // The rows are added with 'o' before 'e' to show that the writer sorts them. The second row for
  // 'e' is refused and must leave the first one as it was.
  ASSERT_TRUE(writer.addSpecialRow(u'o', u"\u00f6\u00f3"));
  ASSERT_TRUE(writer.addSpecialRow(u'e', u"\u00e9"));
  EXPECT_FALSE(writer.addSpecialRow(u'e', u"\u00e8"));
  writer.addElisionCharacter(u'\'');
  Bytes image;
  ASSERT_TRUE(writeSample(writer, &image)) << writer.error();
  const uint32_t offset = writer.layout().specialSectionOffset;
  ASSERT_EQ(offset, writer.layout().dataEnd);
  // Byte 61 follows the entry count and block count and says whether there is a section. Bytes 66
  // to 69 hold its offset, here 167, which fits the single low byte compared.
  EXPECT_EQ(image[61], 1);
  EXPECT_EQ(Bytes(image.begin() + 66, image.begin() + 70), Bytes({0, 0, 0, uint8_t(offset)}));
  // Every value takes four bytes: two rows, each with its character, a count and its variants,
  // then the number of elision characters and the apostrophe. The variants F6 and F3 keep the
  // order given; only the rows are sorted.
  Bytes section;
  for (uint32_t value :
       {2u, uint32_t{'e'}, 1u, 0xE9u, uint32_t{'o'}, 2u, 0xF6u, 0xF3u, 1u, 0x27u}) {
    appendU32(section, value);
  }
  EXPECT_EQ(Bytes(image.begin() + offset, image.end()), section);

  // An empty section is two zero counts, 8 bytes, with the flag still set. The image still holds
  // the earlier result here, so finish has to replace its content and not append to it.
  DictionaryWriter empty(englishHeader(), CodecRule::forced(0));
  empty.keepEmptySpecialSection();
  ASSERT_TRUE(writeSample(empty, &image));
  EXPECT_EQ(image[61], 1);
  EXPECT_EQ(Bytes(image.begin() + empty.layout().specialSectionOffset, image.end()), Bytes(8, 0));
}

TEST(DictionaryWriterTest, AcceptsWordsUpToTheEngineBuffer) {
  DictionaryWriter writer(englishHeader(), CodecRule::forced(0));
  // The word is stored as its sub-block "zz" and a suffix, so the length byte holds 254 - 2 = 252
  // and still fits.
  const std::u16string longest(kMaxWordUnits, u'z');
  ASSERT_TRUE(writer.addWord(longest, 0x02));
  Bytes image;
  ASSERT_TRUE(writer.finish(&image)) << writer.error();
  const SubBlockPlacement& zz = writer.layout().blocks[0].subBlocks[0];
  EXPECT_EQ(image[zz.dataOffset + kSubBlockFixedBytes], kMaxWordUnits - 2);
}

TEST(DictionaryWriterTest, RefusesWhatTheFileCannotHold) {
  struct Case {
    const char* name;
    DictionaryHeader header;
    CodecRule rule;
    std::vector<std::u16string> words;
    bool addRefused;  // refused by addWord rather than by finish
  };
  // Copies the valid header and changes one field, so each case can be refused for one reason
  // only.
  const auto header = [](auto change) {
    DictionaryHeader h = englishHeader();
    change(h);
    return h;
  };
  const std::vector<std::u16string> good = {u"ab", u"a"};
  // A repeated word or a bad header or codec type passes addWord and is refused by finish. The
  // name field has 17 units, so a name that long would leave no closing zero. The word with U+0000
  // needs its explicit length 3, or the string would end at the zero.
  const Case cases[] = {
      {"no words", englishHeader(), {}, {}, false},
      {"an empty word", englishHeader(), {}, {u""}, true},
      {"a word over 254 units",
       englishHeader(),
       {},
       {std::u16string(kMaxWordUnits + 1, u'a')},
       true},
      {"a word holding U+0000", englishHeader(), {}, {std::u16string(u"a\0b", 3)}, true},
      {"a word given twice", englishHeader(), {}, {u"ab", u"a", u"ab"}, false},
      {"dictionary id 0", header([](auto& h) { h.dictionaryId = 0; }), {}, good, false},
      {"the auto-text id", header([](auto& h) { h.dictionaryId = 125; }), {}, good, false},
      {"the user dictionary's id", header([](auto& h) { h.dictionaryId = 255; }), {}, good, false},
      {"format version 0", header([](auto& h) { h.formatVersion = 0; }), {}, good, false},
      {"format version 4", header([](auto& h) { h.formatVersion = 4; }), {}, good, false},
      {"a display name of 17 units",
       header([](auto& h) { h.displayName = std::u16string(17, u'x'); }),
       {},
       good,
       false},
      {"a language code of four letters",
       header([](auto& h) { h.languageCode = u"engU"; }),
       {},
       good,
       false},
      {"a language code with a digit",
       header([](auto& h) { h.languageCode = u"eng1S"; }),
       {},
       good,
       false},
      {"a forced codec type 3", englishHeader(), CodecRule::forced(3), good, false},
      {"a candidate codec type 11", englishHeader(), CodecRule::smallestOf({1, 11}), good, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DictionaryWriter writer(c.header, c.rule);
    bool added = true;
    // addWord stands before && so that every word is still offered after a refusal.
    for (const std::u16string& word : c.words) added = writer.addWord(word, 0x02) && added;
    EXPECT_EQ(added, !c.addRefused);
    // The marker byte 0xEE shows whether a failed finish cleared or changed the caller's buffer.
    Bytes image = {0xEE};
    if (!c.addRefused) {
      EXPECT_FALSE(writer.finish(&image));
      EXPECT_EQ(image, Bytes{0xEE}) << "a refusal leaves the output alone";
    }
    EXPECT_FALSE(writer.error().empty());
  }
}

TEST(DictionaryWriterTest, FinishesOnceUntilReset) {
  DictionaryWriter writer(englishHeader());
  Bytes first;
  ASSERT_TRUE(writeSample(writer, &first));
  Bytes again;
  EXPECT_FALSE(writer.finish(&again));
  EXPECT_FALSE(writer.addWord(u"c", 0x02));
  // A reset drops the words and allows another finish, but keeps the header and the codec rule:
  // the last image equals the first without either being given again.
  writer.reset();
  EXPECT_FALSE(writer.finish(&again)) << "reset forgets the words";
  writer.reset();
  ASSERT_TRUE(writeSample(writer, &again));
  EXPECT_EQ(again, first);
}

TEST(DictionaryWriterTest, WritesTheSameBytesWhateverTheOrderOfAdding) {
  // 5 first letters, 9 second letters ('a' to 'y' in steps of 3) and 5 tails give 225 different
  // words. They must differ, since finish refuses a repeat.
  std::vector<std::u16string> words;
  for (char16_t a = u'a'; a <= u'e'; ++a) {
    for (char16_t b = u'a'; b <= u'z'; b += 3) {
      for (const char16_t* tail : {u"", u"n", u"ing", u"\u00e9e", u"\u4e00"}) {
        words.push_back(std::u16string{a, b} + tail);
      }
    }
  }
  Bytes reference;
  for (int round = 0; round < 3; ++round) {
    // Leaving the first `round` words in place makes each order new. Reversing the whole list
    // every time would bring round 0's order back in round 2.
    std::reverse(words.begin() + round, words.end());
    DictionaryWriter writer(englishHeader());
    for (const std::u16string& word : words) ASSERT_TRUE(writer.addWord(word, 0x02));
    Bytes image;
    ASSERT_TRUE(writer.finish(&image)) << writer.error();
    if (round == 0) reference = image;
    EXPECT_EQ(image, reference) << "round " << round;
  }
}

TEST(DictionaryWriterTest, WritesTheFileScrambledWithItsScheme) {
  DictionaryWriter writer(englishHeader());
  Bytes image;
  ASSERT_TRUE(writeSample(writer, &image));
  test::TempDir dir;
  // Schemes 0 and 1 each change the bytes, and applying the same step again restores them; 7
  // stands for a scheme that leaves the image as it is. The path is the same each time, so a write
  // must also replace an existing file.
  for (int32_t scheme : {0, 1, 7}) {
    SCOPED_TRACE(scheme);
    const std::string path = (dir.path() / "engUS.vqd").string();
    std::string error;
    ASSERT_TRUE(writeDictionaryFile(path, image, scheme, &error)) << error;
    const std::string text = test::readFile(path);
    Bytes file(text.begin(), text.end());
    ASSERT_EQ(file.size(), image.size());
    if (scheme == 0) {
      EXPECT_NE(file, image);
      FileScrambler scrambler;
      scrambler.rollingXor(file.data(), file.size());
    } else if (scheme == 1) {
      EXPECT_NE(file, image);
      FileScrambler::xorWords(file.data(), file.size(), 0, 0);
    }
    EXPECT_EQ(file, image);
    // No partial file may stay beside the finished one.
    EXPECT_FALSE(std::filesystem::exists(path + ".partial"));
  }
  std::string error;
  // The missing folder is not created: the write fails and says why.
  EXPECT_FALSE(writeDictionaryFile((dir.path() / "missing" / "x.vqd").string(), image, 0, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace dictionaryfile
