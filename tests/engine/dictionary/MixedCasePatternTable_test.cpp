// The mixed-case pattern table: loading ".mcp" files made by the tools' writer, sound, short and
// hostile, and putting the stored capitals back into words; the default "engUS.mcp".
#include "engine/dictionary/MixedCasePatternTable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "FileScrambler.h"
#include "dictionary/MixedCasePatternWriter.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"

namespace mixedcasepatterntabletest {
namespace {

using mixedcasefile::Contents;
using mixedcasefile::Record;

// Fixture for the file tests. They state Contents, write them into dir_, load a file or the whole
// folder into table_ and read the outcome through apply; each test starts with its own folder and
// table.
class PatternTest : public ::testing::Test {
 protected:
  // Writes a file image as it stands.
  std::string write(const std::string& name, const std::vector<uint8_t>& image) {
    const std::string path = dir_ / name;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()),
              static_cast<std::streamsize>(image.size()));
    return path;
  }
  std::string write(const std::string& name, const Contents& contents) {
    return write(name, mixedcasefile::fileImage(contents));
  }
  std::u16string apply(WordId id, const std::u16string& in, EngineResult* result = nullptr) {
    // The buffer starts as "?" so that a call which leaves its output alone can be told from one
    // that writes an empty or unchanged text.
    char16_t out[kPatternWordUnits] = {u'?', 0};
    const EngineResult r = table_.applyPattern(id, out, in.c_str());
    if (result != nullptr) *result = r;
    return out;
  }

  zomtest::ScopedSystemContext context_;
  zomtest::TempDir dir_;
  MixedCasePatternTable table_;
};

// The unit count is given apart from the bitmap and nothing here checks that they agree, which
// lets ShortAndHostileFiles state 200 units with a one-byte bitmap.
Record record(uint32_t index, uint8_t units, std::vector<uint8_t> bitmap) {
  Record r;
  r.entryIndex = index;
  r.unitCount = units;
  r.bitmap = std::move(bitmap);
  return r;
}

TEST_F(PatternTest, ApplyingPatterns) {
  Contents c;
  c.slot = 7;
  // Bit i, lowest first, stands for unit i. 0x05 is bits 0 and 2, so abcdefghi becomes AbCdefghi.
  // 0x03 covers both units of the two-unit record, so phd gives PHd with the third unit as typed.
  // In the sharp s row bit 0 falls on a character without a one-unit capital, and only the a
  // changes.
  c.records = {record(40, 9, {0x05, 0x00}), record(3, 2, {0x03}),
               mixedcasefile::recordOf(12, u"iPhone")};
  ASSERT_EQ(table_.loadFile(write("seven.mcp", c).c_str()), kResultSuccess);
  struct Case {
    const char* name;
    WordId id;
    std::u16string in;
    EngineResult result;
    std::u16string out;
  } cases[] = {
      {"n = 9 with bits 0 and 2", makeWordId(40, 7), u"abcdefghi", kResultSuccess, u"AbCdefghi"},
      {"units past n stay", makeWordId(3, 7), u"phd", kResultSuccess, u"PHd"},
      {"a writer's record", makeWordId(12, 7), u"iphone", kResultSuccess, u"iPhone"},
      {"a sharp s stays", makeWordId(3, 7), u"\u00dfa", kResultSuccess, u"\u00dfA"},
      {"slot 0", makeWordId(40, 0), u"abc", kPatternSlotZero, u"?"},
      {"a slot without patterns", makeWordId(40, 8), u"abc", kResultFalse, u"?"},
      {"an index without a record", makeWordId(41, 7), u"abc", kResultNotFound, u"?"},
  };
  for (const Case& c : cases) {
    EngineResult result = 0;
    EXPECT_EQ(apply(c.id, c.in, &result), c.out) << c.name;
    EXPECT_EQ(result, c.result) << c.name;
  }
  char16_t out[kPatternWordUnits];
  EXPECT_EQ(table_.applyPattern(makeWordId(40, 7), out, nullptr), kResultNotFound);
  // A text longer than a word is cut to 254 units, the pattern never reaching further.
  const std::u16string longText(400, u'a');
  EXPECT_EQ(apply(makeWordId(40, 7), longText).size(), kPatternWordUnits - 1);
}

TEST_F(PatternTest, FilesAndSlots) {
  // Both files name slot 7 but carry different indexes, which tells replacing from merging: after
  // the folder is loaded, index 1 is gone and index 2 is found.
  Contents first;
  first.slot = 7;
  first.records = {record(1, 1, {0x01})};
  Contents second;
  second.slot = 7;
  second.records = {record(2, 1, {0x01})};
  write("a.mcp", first);
  write("b.mcp", second);
  Contents none;
  // A file for slot byte 255 does not turn the folder's result into a failure; its record is just
  // not kept.
  none.slot = 255;
  none.records = {record(1, 1, {0x01})};
  write("c.mcp", none);
  ASSERT_EQ(table_.loadFolder(dir_.path().c_str()), kResultSuccess);
  EXPECT_EQ(apply(makeWordId(1, 7), u"x"), u"?") << "the later file replaced the earlier one";
  EXPECT_EQ(apply(makeWordId(2, 7), u"x"), u"X");
  EXPECT_EQ(table_.table(255), nullptr) << "slot byte 255 carries nothing";
  EXPECT_EQ(table_.clearSlot(7), kResultSuccess);
  EXPECT_EQ(table_.table(7), nullptr);
  EXPECT_EQ(table_.clearSlot(0), kPatternNoSlot);

  zomtest::TempDir empty;
  EXPECT_EQ(table_.loadFolder(empty.path().c_str()), kResultSuccess) << "no .mcp files";
  EXPECT_EQ(table_.loadFolder(nullptr), kPatternBadArgument);
  EXPECT_EQ(table_.loadFile(nullptr), kPatternBadArgument);
  EXPECT_EQ(table_.loadFile((dir_ / "missing.mcp").c_str()), kResultSuccess) << "skipped";
}

TEST_F(PatternTest, ShortAndHostileFiles) {
  Contents old;
  old.slot = 9;
  old.records = {record(5, 1, {0x01})};
  Contents sound;
  sound.slot = 9;
  // In the plain image byte 0 is the slot, bytes 1 to 4 the count, then each record has a
  // four-byte index, a unit count and its bitmap. The first record fills bytes 5 to 10, so cut(7)
  // ends inside its index and cut(11) right before the second. The 16-unit record has three bitmap
  // bytes, and losing the last one is an error.
  sound.records = {record(1, 1, {0x01}), record(2, 16, {0xFF, 0xFF, 0x01})};
  const std::vector<uint8_t> soundImage = mixedcasefile::plainImage(sound);
  auto cut = [&](size_t bytes) {
    return std::vector<uint8_t>(soundImage.begin(),
                                soundImage.begin() + static_cast<std::ptrdiff_t>(bytes));
  };
  Contents huge = sound;
  // Only the stated count changes; the two real records are still read and kept before the data
  // runs out.
  huge.recordCount = 0xFFFFFFFF;
  Contents bitmapPastEnd;
  bitmapPastEnd.slot = 9;
  bitmapPastEnd.records = {record(1, 200, {0x01})};
  // Where the data ends decides what slot 9 holds afterwards. Ending before the count or inside a
  // bitmap keeps the old table, even when an earlier record was complete. Ending at an entry index
  // replaces it with the records read so far: 0, 1 or 2 of them.
  struct Case {
    const char* name;
    std::vector<uint8_t> plain;
    EngineResult result;
    bool keepsOld;     // slot 9 still holds the old table
    size_t installed;  // else: records installed
  } cases[] = {
      {"an empty file", {}, kResultBadData, true, 0},
      {"only the slot", cut(1), kResultBadData, true, 0},
      {"cut in the first entry index", cut(7), kResultBadData, false, 0},
      {"cut in a bitmap", cut(soundImage.size() - 1), kResultBadData, true, 0},
      {"cut before the second entry index", cut(11), kResultBadData, false, 1},
      {"a count beyond the file", mixedcasefile::plainImage(huge), kResultBadData, false, 2},
      {"a bitmap beyond the file", mixedcasefile::plainImage(bitmapPastEnd), kResultBadData, true,
       0},
  };
  for (const Case& c : cases) {
    // Each case gets its own table holding entry index 5, which none of the damaged files
    // contains, so finding it means that the old table survived.
    MixedCasePatternTable table;
    ASSERT_EQ(table.loadFile(write("old.mcp", old).c_str()), kResultSuccess);
    std::vector<uint8_t> image = c.plain;
    FileScrambler scrambler;
    // The loader reads scrambled bytes, so the plain image is scrambled in place; otherwise a case
    // could fail for another reason than the one it names.
    scrambler.rollingXor(image.data(), image.size());
    EXPECT_EQ(table.loadFile(write("bad.mcp", image).c_str()), c.result) << c.name;
    const MixedCasePatternTable::Table* slot = table.table(9);
    if (c.keepsOld) {
      ASSERT_NE(slot, nullptr) << c.name;
      EXPECT_EQ((*slot)[0]->entryIndex, 5u) << c.name;
    } else {
      EXPECT_EQ(slot == nullptr ? 0 : slot->size(), c.installed) << c.name;
    }
  }
}

// A damaged file in the folder is reported even when a sound file is read after it, and the
// sound file's patterns are loaded all the same.
TEST_F(PatternTest, FolderAnswersTheFirstFailure) {
  write("a.mcp", std::vector<uint8_t>{});
  Contents sound;
  sound.slot = 7;
  sound.records = {record(2, 1, {0x01})};
  write("b.mcp", sound);
  EXPECT_EQ(table_.loadFolder(dir_.path().c_str()), kResultBadData);
  EXPECT_EQ(apply(makeWordId(2, 7), u"x"), u"X");
}

// The default data set: the capitals of the English dictionary's mixed-case words, found by the
// entry indexes of its count table.
TEST(DefaultPatternsTest, EnglishPatternsRestoreTheirWords) {
  zomtest::ScopedSystemContext context;
  MixedCasePatternTable table;
  ASSERT_EQ(table.loadFile(IME_ENGLISH_PATTERN_FILE), kResultSuccess);
  std::ifstream counts(IME_ENGLISH_WORD_COUNTS_FILE);
  std::map<std::string, uint32_t> indexes;
  // Each line starts with the entry index and the spelling, separated by tabs; whatever follows is
  // ignored.
  for (std::string line; std::getline(counts, line);) {
    std::istringstream fields(line);
    std::string index, spelling;
    std::getline(fields, index, '\t');
    std::getline(fields, spelling, '\t');
    indexes[spelling] = static_cast<uint32_t>(std::stoul(index));
  }
  struct Case {
    std::string spelling;
    std::u16string stored;
    std::u16string shown;
  } cases[] = {{"iPhone", u"iphone", u"iPhone"},
               {"McDonald", u"mcdonald", u"McDonald"},
               {"PhD", u"phd", u"PhD"}};
  for (const Case& c : cases) {
    // Checked before the subscript below, since operator[] would add a missing spelling with index
    // 0 and the lookup would ask for the wrong entry.
    ASSERT_EQ(indexes.count(c.spelling), 1u) << c.spelling;
    char16_t out[kPatternWordUnits];
    ASSERT_EQ(table.applyPattern(makeWordId(indexes[c.spelling], 2), out, c.stored.c_str()),
              kResultSuccess)
        << c.spelling;
    EXPECT_EQ(std::u16string(out), c.shown);
  }
  ASSERT_EQ(indexes.count("Paris"), 1u);
  char16_t out[kPatternWordUnits];
  EXPECT_EQ(table.applyPattern(makeWordId(indexes["Paris"], 2), out, u"paris"), kResultNotFound)
      << "a capital first letter is the attribute's, not a pattern";
}

}  // namespace
}  // namespace mixedcasepatterntabletest
