/*
 * Exercises the converter on small dictionary sets written to a temporary folder, so that loading,
 * lookup and saving run against real files. The usual path is to write a set, set the converter up
 * for an input type and folder, bind a dictionary, load, and then query by reading. A lookup
 * yields an id and a trie index, and the two belong together in the calls that fetch the entry or
 * its text. Usage counts are raised in memory and reach the table file on a write-back, a close or
 * a switch of input type. Hooks for file replacement and engine allocation are global, so a test
 * that installs one clears it again.
 */
#include "engine/cjk/ChineseConverter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "CjkTestData.h"
#include "EngineAllocation.h"
#include "engine/cjk/UnsavedUsageCounts.h"
#include "support/ZOMTestContext.h"
#include "zomsystem/zomfilereplace.h"

namespace {

using namespace cjktest;

// Sets the converter up for the type and loads the set of the bound dictionary's version.
EngineResult load(ChineseConverter& converter, const fs::path& folder, uint32_t inputType,
                  DictionaryBase* dictionary) {
  // The language is fixed at 69 here, so a test of a set for another language has to make these
  // calls itself.
  EXPECT_EQ(converter.setUp(inputType, NarrowString(folder.c_str()), 69), kResultSuccess);
  // Bound before loadData, because the dictionary's version decides which set is read: with
  // version 2 the tests see five key tries, with version 1 four.
  converter.setDictionary(dictionary);
  return converter.loadData();
}

// What one lookup returned. The id counts within the trie it was found in, so pass both on
// together.
struct Found {
  EngineResult result;
  int64_t id;
  uint32_t flag;
  int32_t trie;
};

Found find(ChineseConverter& converter, const std::u16string& text) {
  // Zeroed first, so the fields hold defined values even if the lookup fails without setting them.
  Found found{};
  // The text goes in without a length, so it is read up to its terminating zero.
  found.result = converter.findPhraseId(text.c_str(), &found.id, &found.flag, &found.trie);
  return found;
}

// UTF-8 of a text of the Basic Multilingual Plane.
std::string utf8Of(const std::u16string& text) {
  // Each UTF-16 unit is encoded by itself. A surrogate half would come out as three bytes that are
  // not valid UTF-8, which is why the input must stay within the Basic Multilingual Plane.
  std::string out;
  for (char16_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      // Shifts bind tighter than the bitwise or, so this is 0xC0 | (c >> 6). U+00FC gives 0xC3 and
      // then 0xBC.
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      // Four, six and six bits from the top: ㄅ, U+3105, becomes E3 84 85.
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// An entry stores its candidates back to back, entry.length units each: with length 2, candidate 1
// occupies codes 2 and 3. The index is not checked, so it must be below entry.count, and codes
// must not be null.
std::u16string codesOf(const PhraseTableEntry& entry, uint16_t candidate) {
  std::u16string codes;
  for (uint8_t k = 0; k < entry.length; ++k) codes += entry.codes[candidate * entry.length + k];
  return codes;
}

// Follows readings of one to four syllables from lookup to entry and back to the key text, then
// checks prediction and the listing of keys.
TEST(ChineseConverter, FullSetRoundTrip) {
  TempFolder folder;
  writeSet(folder.path(), "chitw_ZY", 2, kZhuyinRows);
  VersionDictionary dictionary(69, 2);
  ChineseConverter converter;
  ASSERT_EQ(load(converter, folder.path(), kInputTypeZhuyin, &dictionary), kResultSuccess);
  EXPECT_EQ(converter.trieCount(), 5);
  EXPECT_EQ(converter.sectionCount(), 9);
  EXPECT_TRUE(converter.isLoadedFor(kInputTypeZhuyin));

  struct Case {
    std::u16string reading;
    int32_t trie;
    std::u16string firstPhrase;
    std::vector<uint8_t> attributes;
  };
  // The trie index is the number of syllables less one, and the attributes are the lengths of the
  // syllables: ㄓㄨㄥ has 3 strokes of the keyboard and ㄍㄨㄛˊ has 4, as the tone mark counts.
  const Case cases[] = {
      {u"ㄓㄨㄥ", 0, u"中", {3}},
      {u"ㄓㄨㄥㄍㄨㄛˊ", 1, u"中國", {3, 4}},
      {u"ㄓㄨㄥㄍㄨㄛˊㄖㄣˊ", 2, u"中國人", {3, 4, 3}},
      {u"ㄓㄨㄥㄍㄨㄛˊㄖㄣˊㄇㄣˊ", 3, u"中國人們", {3, 4, 3, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.reading.begin(), c.reading.end()));
    const Found found = find(converter, c.reading);
    ASSERT_EQ(found.result, kResultSuccess);
    EXPECT_EQ(found.trie, c.trie);
    // The flag tells the first trie (0) from the later ones (1); it is not the trie index itself.
    EXPECT_EQ(found.flag, c.trie > 0 ? 1u : 0u);
    PhraseTableEntry entry;
    ASSERT_EQ(converter.phraseEntry(found.id, found.trie, &entry), kResultSuccess);
    EXPECT_EQ(entry.length, c.attributes.size());
    EXPECT_EQ(codesOf(entry, 0), c.firstPhrase);
    EXPECT_EQ(std::vector<uint8_t>(entry.attributes, entry.attributes + entry.length),
              c.attributes);
    // Only phrases of three or more syllables carry usage indexes. For shorter ones the pointer is
    // null and must not be followed.
    EXPECT_EQ(entry.usageIndexes != nullptr, entry.length > 2);
    char16_t text[kPhraseTextCapacity];
    uint64_t length = 0;
    ASSERT_EQ(converter.phraseText(found.id, 0, text, &length, found.trie), kResultSuccess);
    // Built from the returned length, so the comparison covers exactly the units reported and not
    // the rest of the buffer.
    EXPECT_EQ(std::u16string(text, length), c.reading);
  }
  // Candidates stand by descending count.
  PhraseTableEntry single;
  const Found zhong = find(converter, u"ㄓㄨㄥ");
  ASSERT_EQ(converter.phraseEntry(zhong.id, 0, &single), kResultSuccess);
  ASSERT_EQ(single.count, 2);
  EXPECT_EQ(codesOf(single, 1), u"鐘");
  // ㄓㄨ begins several keys but is not one itself, so an exact lookup must not find it.
  EXPECT_EQ(find(converter, u"ㄓㄨ").result, kResultNotFound);

  // Trie selection: 1 the first trie only, 2 all but the first, else all.
  for (const auto& [selection, expected] :
       std::vector<std::pair<uint32_t, size_t>>{{1, 1}, {2, 3}, {0, 4}}) {
    // Four of the readings above begin with ㄓㄨㄥ, the syllable itself included: one in the first
    // trie and three in the later ones, hence 1, 3 and 4 records.
    std::vector<PhraseKeyRecord> records;
    EXPECT_EQ(converter.predictPhrases(u"ㄓㄨㄥ", 3, &records, selection), kResultSuccess);
    EXPECT_EQ(records.size(), expected) << selection;
  }
  std::vector<char16_t*> keys;
  uint64_t count = 0;
  ASSERT_EQ(converter.listAllKeys(&keys, &count), kResultSuccess);
  EXPECT_EQ(count, 5u);
  // The converter allocates the listed strings, and the caller has to hand them back through this
  // call.
  converter.freeKeyList(&keys);
}

// Sections of many entries, read back entry by entry after the counts were written back (the
// file replaced under the loaded tables): every entry keeps its own phrases, syllables and usage
// indexes, wherever it stands in its section, in either byte order a table may be written in.
TEST(ChineseConverter, EveryEntryOfLongSectionsReadsBackAfterTheFileIsReplaced) {
  for (const bool swapped : {false, true}) {
    SCOPED_TRACE(swapped ? "big-endian numbers" : "numbers in host order");
    // The two passes differ only in whether a system context is alive. The optional lets it exist
    // for the second pass alone and last until the end of the loop body, so that writing and
    // reading happen under the same context.
    std::optional<zomtest::ScopedSystemContext> context;
    if (swapped) context.emplace();
    // Eleven initials with two finals give 22 syllables, each two units long, which is why every
    // syllable length in the rows is 2.
    const std::u16string initials = u"ㄅㄆㄇㄈㄉㄊㄋㄌㄍㄎㄏ";
    const std::u16string finals = u"ㄚㄛ";
    std::vector<std::u16string> syllables;
    for (char16_t i : initials) {
      for (char16_t f : finals) syllables.push_back({i, f});
    }
    std::vector<std::u16string> readings;
    std::vector<std::string> keys;
    std::vector<Row> rows;
    // Each phrase takes the next unused characters from U+4E00 on, so no two phrases share one and
    // an entry read from the wrong place shows up in the comparison.
    char16_t next = u'\u4E00';
    auto add = [&](const std::u16string& reading, size_t syllableCount, uint32_t count) {
      std::u16string phrase;
      for (size_t k = 0; k < syllableCount; ++k) phrase.push_back(next++);
      readings.push_back(reading);
      keys.push_back(utf8Of(reading));
      // The key stays null for now. Adding to keys may move its strings, and short strings can
      // hold their bytes inside the object, so a pointer taken here could go stale.
      rows.push_back({nullptr, std::vector<uint8_t>(syllableCount, 2), phrase, count});
    };
    for (size_t s = 0; s < syllables.size(); ++s) add(syllables[s], 1, 100 + s);
    // Steps by two while three syllables remain: s runs 0, 2, ... 18 and gives ten three-syllable
    // rows beside the 22 single ones, 32 in all.
    for (size_t s = 0; s + 2 < syllables.size(); s += 2) {
      add(syllables[s] + syllables[s + 1] + syllables[s + 2], 3, 10 + s);
    }
    // The vector of keys no longer grows from here on, so the pointers stay valid until the set is
    // written and beyond.
    for (size_t r = 0; r < rows.size(); ++r) rows[r].key = keys[r].c_str();

    TempFolder folder;
    writeSet(folder.path(), "chitw_ZY", 2, rows);
    VersionDictionary dictionary(69, 2);
    ChineseConverter converter;
    ASSERT_EQ(load(converter, folder.path(), kInputTypeZhuyin, &dictionary), kResultSuccess);
    // Guards the test's own data. With a wider checkpoint spacing the 22 entries would no longer
    // reach past two checkpoints, and more syllables would be needed.
    ASSERT_GT(converter.phraseTable(0)->size(), 2u * PhraseTableSection::kCheckpointSpacing);
    // Raises one count so that the write-back has a change to store. The converter stays loaded,
    // so everything below reads through the tables whose file was just replaced.
    ASSERT_EQ(converter.incrementPhraseCount(1, 3), kResultSuccess);
    ASSERT_EQ(converter.writeBackUsageCounts(), kResultSuccess);

    // Walks the tables by iterator as well as by lookup. Each row has its own reading and one
    // phrase, so the candidate counts add up to the 32 rows; the two-syllable table adds nothing.
    size_t phrases = 0;
    for (size_t t = 0; t < 3; ++t) {
      for (const PhraseTableEntry& entry : *converter.phraseTable(t)) phrases += entry.count;
    }
    EXPECT_EQ(phrases, rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
      SCOPED_TRACE(keys[r]);
      const Found found = find(converter, readings[r]);
      ASSERT_EQ(found.result, kResultSuccess);
      PhraseTableEntry entry;
      ASSERT_EQ(converter.phraseEntry(found.id, found.trie, &entry), kResultSuccess);
      ASSERT_EQ(entry.count, 1);
      EXPECT_EQ(codesOf(entry, 0), rows[r].phrase);
      EXPECT_EQ(std::vector<uint8_t>(entry.attributes, entry.attributes + entry.length),
                rows[r].syllables);
      if (entry.length > 2) {
        ASSERT_NE(entry.usageIndexes, nullptr);
        // Count table 0 belongs to three-syllable phrases, the shortest that are counted.
        EXPECT_LT(entry.usageIndexes[0], converter.usageCounts(0)->size());
      } else {
        EXPECT_EQ(entry.usageIndexes, nullptr);
      }
      const uint8_t* attributes = converter.phraseAttributes(found.id, 0, found.trie);
      ASSERT_NE(attributes, nullptr);
      EXPECT_EQ(attributes[entry.length - 1], 2);
      // A zero follows the last syllable length, so the attributes can also be read without
      // knowing the entry's length.
      EXPECT_EQ(attributes[entry.length], 0);
      // The header alone, as the reading matches take it, agrees with the whole entry.
      const PhraseTableEntry header =
          converter.phraseTable(found.trie)->header(static_cast<size_t>(found.id));
      // A header leaves the codes and usage indexes null, so code that needs the phrases
      // themselves has to read the whole entry.
      EXPECT_EQ(header.codes, nullptr);
      EXPECT_EQ(header.usageIndexes, nullptr);
      EXPECT_EQ(header.count, entry.count);
      EXPECT_EQ(header.extraIndex, entry.extraIndex);
      EXPECT_EQ(std::vector<uint8_t>(header.attributes, header.attributes + header.length),
                rows[r].syllables);
    }
  }
}

// A version 1 set has one key trie fewer than a version 2 set but still holds phrases of four
// syllables. The totals fit together: five tables and two count tables make seven sections.
TEST(ChineseConverter, SmallSetReadsFourTriesAndSevenSections) {
  TempFolder folder;
  const auto table = writeSet(folder.path(), "chitw_ZY", 1, kZhuyinRows);
  EXPECT_FALSE(fs::exists(folder.path() / "Dictionaries" / "chitw_ZY5.dic"));
  VersionDictionary dictionary(69, 1);
  ChineseConverter converter;
  ASSERT_EQ(load(converter, folder.path(), kInputTypeZhuyin, &dictionary), kResultSuccess);
  EXPECT_EQ(converter.trieCount(), 4);
  EXPECT_EQ(converter.tableCount(), 5);
  EXPECT_EQ(converter.sectionCount(), 7);
  EXPECT_EQ(converter.countTableCount(), 2);
  // The last section end is the file's end.
  const uint32_t lastEnd = table[24] | table[25] << 8 | table[26] << 16 | uint32_t{table[27]} << 24;
  EXPECT_EQ(lastEnd, table.size());
  EXPECT_EQ(find(converter, u"ㄓㄨㄥㄍㄨㄛˊㄖㄣˊㄇㄣˊ").trie, 3);
}

// One Pinyin key can be split in several ways, but a lookup returns a single entry. The other
// reading is reached through that entry's link into the extra table. The set is for language 68,
// so the load helper does not fit.
TEST(ChineseConverter, PinyinKeysInTwoTriesAndTwoSplitsLinkToExtraEntries) {
  TempFolder folder;
  writeSet(folder.path(), "chicn_PY", 2, kPinyinRows);
  VersionDictionary dictionary(68, 2);
  ChineseConverter converter;
  ASSERT_EQ(converter.setUp(kInputTypePinyin, NarrowString(folder.path().c_str()), 68),
            kResultSuccess);
  converter.setDictionary(&dictionary);
  ASSERT_EQ(converter.loadData(), kResultSuccess);

  struct Case {
    std::u16string key;
    int32_t trie;
    std::vector<uint8_t> extraAttributes;
    std::u16string extraPhrase;
  };
  const Case cases[] = {
      {u"xian", 0, {2, 2}, u"西安"},    // one syllable, and xi'an in the next trie
      {u"fangan", 1, {3, 3}, u"反感"},  // fang'an first, fan'gan as its second split
  };
  for (const Case& c : cases) {
    const Found found = find(converter, c.key);
    ASSERT_EQ(found.result, kResultSuccess);
    EXPECT_EQ(found.trie, c.trie);
    PhraseTableEntry entry;
    ASSERT_EQ(converter.phraseEntry(found.id, found.trie, &entry), kResultSuccess);
    // The extra index means something only when hasExtra is set, so that is checked before the
    // index is used.
    ASSERT_EQ(entry.hasExtra, 1);
    ASSERT_LT(entry.extraIndex, converter.extraTable().size());
    const PhraseTableEntry& extra = converter.extraTable()[entry.extraIndex];
    EXPECT_EQ(std::vector<uint8_t>(extra.attributes, extra.attributes + extra.length),
              c.extraAttributes);
    EXPECT_EQ(codesOf(extra, 0), c.extraPhrase);
  }
  // Pinyin keys come back one unit per byte.
  std::vector<PhraseKeyRecord> records;
  ASSERT_EQ(converter.predictPhrases(u"zhong", 5, &records, 1), kResultSuccess);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(std::u16string(records[0].text, records[0].textLength), u"zhong");
}

// One way to spoil a set. The function may change files in the folder directly or edit the table's
// bytes in memory, which the test writes out afterwards; expected is the result that loading must
// then return.
struct Damage {
  const char* name;
  std::function<void(const fs::path& dictionaries, std::vector<uint8_t>& table)> apply;
  EngineResult expected;
};

// Numbers inside a section stand high byte first in these sets, unlike the section ends in the
// header: 9 is written as 00 09.
void putBigEndian16(std::vector<uint8_t>& table, size_t offset, uint16_t value) {
  table[offset] = static_cast<uint8_t>(value >> 8);
  table[offset + 1] = static_cast<uint8_t>(value);
}

// Section ends stand at the start of the file, four bytes each with the lowest first, so the end
// of section 8 begins at byte 32.
void putSectionEnd(std::vector<uint8_t>& table, size_t section, uint32_t value) {
  for (size_t b = 0; b < 4; ++b) table[4 * section + b] = static_cast<uint8_t>(value >> (8 * b));
}

// Reads back what putSectionEnd writes: the bytes 2C 01 00 00 give 300.
uint32_t sectionEnd(const std::vector<uint8_t>& table, size_t section) {
  return table[4 * section] | table[4 * section + 1] << 8 | table[4 * section + 2] << 16 |
         uint32_t{table[4 * section + 3]} << 24;
}

// The nine section ends take 36 bytes and 50 more follow, so the first section starts at byte 86.
// This holds for the nine-section sets used here; the offsets in the damage cases depend on it.
constexpr size_t kFirstSection = 4 * 9 + 50;

TEST(ChineseConverter, DamagedSetsAreRefused) {
  // Each case spoils one thing, so its result code points to one check. The last case moves the
  // first section's end two bytes on, so that its entries finish before the stated end.
  const Damage damages[] = {
      {"a key trie missing",
       [](const fs::path& d, std::vector<uint8_t>&) { fs::remove(d / "chitw_ZY3.dic"); }, 2},
      {"an empty key trie",
       [](const fs::path& d, std::vector<uint8_t>&) { fs::resize_file(d / "chitw_ZY2.dic", 0); },
       25},
      {"a key trie cut short",
       [](const fs::path& d, std::vector<uint8_t>&) {
         // Half the file is left, so the trie is neither missing nor empty; each of those two has
         // a result code of its own.
         fs::resize_file(d / "chitw_ZY2.dic", fs::file_size(d / "chitw_ZY2.dic") / 2);
       },
       11},
      {"no table file",
       [](const fs::path& d, std::vector<uint8_t>&) { fs::remove(d / "chitw_ZY.iv"); }, 12},
      {"a table shorter than its header",
       [](const fs::path&, std::vector<uint8_t>& t) { t.resize(20); }, 11},
      {"a section naming trie 9",
       [](const fs::path&, std::vector<uint8_t>& t) { putBigEndian16(t, kFirstSection, 9); }, 5},
      {"a section end past the file",
       [](const fs::path&, std::vector<uint8_t>& t) {
         // Section 8 is the last one and its end normally equals the file size, so one more is the
         // smallest value that points past the file.
         putSectionEnd(t, 8, static_cast<uint32_t>(t.size() + 1));
       },
       23},
      {"section ends out of order",
       [](const fs::path&, std::vector<uint8_t>& t) { putSectionEnd(t, 1, sectionEnd(t, 0) - 1); },
       23},
      {"an entry longer than the table count",
       [](const fs::path&, std::vector<uint8_t>& t) { putBigEndian16(t, kFirstSection + 6, 7); },
       23},
      {"an entry count above the trie's keys",
       [](const fs::path&, std::vector<uint8_t>& t) { t[kFirstSection + 2] = 0x10; }, 23},
      {"a section ending early",
       [](const fs::path&, std::vector<uint8_t>& t) { putSectionEnd(t, 0, sectionEnd(t, 0) + 2); },
       23},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    TempFolder folder;
    auto table = writeSet(folder.path(), "chitw_ZY", 2, kZhuyinRows);
    const fs::path dictionaries = folder.path() / "Dictionaries";
    damage.apply(dictionaries, table);
    // Written only if the file is still there; otherwise the case that removes the table would get
    // it back before loading.
    if (fs::exists(dictionaries / "chitw_ZY.iv")) writeBytes(dictionaries / "chitw_ZY.iv", table);
    VersionDictionary dictionary(69, 2);
    ChineseConverter converter;
    EXPECT_EQ(load(converter, folder.path(), kInputTypeZhuyin, &dictionary), damage.expected);
    EXPECT_FALSE(converter.loaded());
    // A refused set must leave nothing half loaded behind: a lookup afterwards simply finds no
    // key.
    EXPECT_EQ(find(converter, u"ㄓㄨㄥ").result, kResultNotFound);
  }
}

// Stroke keys are also listed by their total number of strokes. The total of 255, the largest a
// byte can hold, is refused when loading.
TEST(ChineseConverter, StrokeSumsAreIndexedAndASumOf255IsRefused) {
  TempFolder folder;
  std::string strokes;
  for (int i = 0; i < 255; ++i) strokes += "一";
  writeSet(folder.path(), "chitw_BH", 2,
           {{"一丨", {2}, u"十", 10}, {"一一", {2}, u"二", 20}, {"丿", {1}, u"丿", 1}});
  VersionDictionary dictionary(69, 2);
  ChineseConverter converter;
  ASSERT_EQ(load(converter, folder.path(), kInputTypeStroke, &dictionary), kResultSuccess);
  // The list for trie 0 and two strokes holds both 一丨 and 一一, while 丿 has one stroke and belongs
  // to another list. The highest total in the set is therefore 2.
  ASSERT_NE(converter.strokeList(0, 2), nullptr);
  EXPECT_EQ(converter.strokeList(0, 2)->size(), 2u);
  EXPECT_EQ(converter.maxStrokeTotal(), 2u);

  // Overwrites the first set under the same name, so a second converter is used to load it from
  // the beginning.
  writeSet(folder.path(), "chitw_BH", 2, {{strokes.c_str(), {255}, u"龘", 1}});
  ChineseConverter refused;
  EXPECT_EQ(load(refused, folder.path(), kInputTypeStroke, &dictionary), kResultBadFileHeader);
}

TEST(ChineseConverter, MemoryForTheBlocksRunsOut) {
  TempFolder folder;
  writeSet(folder.path(), "chitw_ZY", 2, kZhuyinRows);
  ChineseConverter converter;
  ASSERT_EQ(converter.setUp(kInputTypeZhuyin, NarrowString(folder.path().c_str()), 69),
            kResultSuccess);
  // The tries are loaded before the hook is installed, so that the refused allocation falls in the
  // phrase tables.
  ASSERT_EQ(converter.loadKeyTries(), kResultSuccess);
  // Returning false refuses every engine allocation. The hook is global, so the result is kept in
  // a variable and the hook removed before anything is checked.
  setEngineAllocationHook([](std::size_t, void*) { return false; }, nullptr);
  const EngineResult result = converter.loadPhraseTables();
  setEngineAllocationHook(nullptr, nullptr);
  EXPECT_EQ(result, kResultOutOfMemory);
}

// Counts are addressed by an index within the phrases of one length and by that length in
// syllables.
TEST(ChineseConverter, UsageCountsRiseSaturateAndAreCheckedInRange) {
  TempFolder folder;
  writeSet(folder.path(), "chitw_ZY", 2, kZhuyinRows);
  VersionDictionary dictionary(69, 2);
  ChineseConverter converter;
  ASSERT_EQ(load(converter, folder.path(), kInputTypeZhuyin, &dictionary), kResultSuccess);
  uint16_t count = 0;
  ASSERT_EQ(converter.phraseCount(1, &count, 3), kResultSuccess);
  EXPECT_EQ(count, 40);
  EXPECT_EQ(converter.incrementPhraseCount(1, 3), kResultSuccess);
  EXPECT_EQ(converter.phraseCount(1, &count, 3), kResultSuccess);
  EXPECT_EQ(count, 41);
  // Seeded from 100000: saturated, and stays there.
  ASSERT_EQ(converter.phraseCount(1, &count, 4), kResultSuccess);
  // The ceiling is 0xFFFE, one below the largest 16-bit value: a count of 100000 is cut to 65534,
  // and a further increment still succeeds without changing it.
  EXPECT_EQ(count, 0xFFFE);
  EXPECT_EQ(converter.incrementPhraseCount(1, 4), kResultSuccess);
  EXPECT_EQ(converter.phraseCount(1, &count, 4), kResultSuccess);
  EXPECT_EQ(count, 0xFFFE);
  // Two syllables are too few to be counted and six too many. Indexes start at 1, so 0 is refused,
  // and 2 lies past the only three-syllable phrase.
  const std::pair<uint16_t, uint8_t> outOfRange[] = {{1, 2}, {0, 3}, {2, 3}, {1, 6}};
  for (const auto& [index, words] : outOfRange) {
    EXPECT_EQ(converter.incrementPhraseCount(index, words), kResultCountOutOfRange);
    EXPECT_EQ(converter.phraseCount(index, &count, words), kResultCountOutOfRange);
  }
}

// The usage count of the first three-syllable phrase as a fresh converter reads it from the set.
uint16_t countOnDisk(const fs::path& folder, uint32_t inputType, DictionaryBase* dictionary) {
  // A separate converter sees only what the file holds, not counts still in another converter's
  // memory. It loads for language 69, as the helper does.
  ChineseConverter converter;
  uint16_t count = 0;
  EXPECT_EQ(load(converter, folder, inputType, dictionary), kResultSuccess);
  EXPECT_EQ(converter.phraseCount(1, &count, 3), kResultSuccess);
  return count;
}

// A loaded Zhuyin set whose three-syllable phrase count was raised from 40 to 41 in memory.
struct RaisedZhuyinSet {
  RaisedZhuyinSet() {
    writeSet(folder.path(), "chitw_ZY", 2, kZhuyinRows);
    // Taken before the count is raised, so tests can tell whether the file was touched.
    before = readBytes(table);
    // EXPECT rather than ASSERT, because ASSERT returns from the function and cannot be used in a
    // constructor.
    EXPECT_EQ(load(converter, folder.path(), kInputTypeZhuyin, &dictionary), kResultSuccess);
    EXPECT_EQ(converter.incrementPhraseCount(1, 3), kResultSuccess);
  }

  // The order of the members matters. The table path is built from the folder, so the folder comes
  // first, and the converter comes last so that it is destroyed before the dictionary it was
  // given. Tests also unpack the members by position.
  TempFolder folder;
  const fs::path table = folder.path() / "Dictionaries" / "chitw_ZY.iv";
  std::vector<uint8_t> before;
  VersionDictionary dictionary{69, 2};
  ChineseConverter converter;
};

TEST(ChineseConverter, ARaisedCountIsWrittenBackOnCloseAndTheSizeStays) {
  RaisedZhuyinSet set;
  // The names bind in declaration order, so adding or moving a member of the struct means changing
  // this line too.
  auto& [folder, table, before, dictionary, converter] = set;
  {
    // Set up again for the same type and language: nothing is written or reloaded.
    ASSERT_EQ(converter.setUp(kInputTypeZhuyin, NarrowString(folder.path().c_str()), 69),
              kResultSuccess);
    EXPECT_EQ(readBytes(table), before);
    // Closing is what saves here: the file still held 40 one line earlier, and a new converter
    // reads 41 from it below.
    converter.close();
    EXPECT_FALSE(converter.loaded());
  }
  EXPECT_EQ(readBytes(table).size(), before.size());
  EXPECT_EQ(countOnDisk(folder.path(), kInputTypeZhuyin, &dictionary), 41);
}

TEST(ChineseConverter, AFailedWriteBackLeavesTheOldFileWhole) {
  const ZOMReplaceStep steps[] = {ZOMReplaceStep::kOpenHandle, ZOMReplaceStep::kWriteImage,
                                  ZOMReplaceStep::kCloseHandle, ZOMReplaceStep::kRenameIntoPlace};
  // Each step of the file replacement fails in turn on a new set, so a failure cannot affect the
  // next round.
  for (ZOMReplaceStep step : steps) {
    RaisedZhuyinSet set;
    auto& [folder, table, before, dictionary, converter] = set;
    // The hook is a plain function pointer, so its lambda cannot capture. A static variable is
    // visible to it without a capture.
    static ZOMReplaceStep failing;
    failing = step;
    ZOMReplace_SetFaultHook([](ZOMReplaceStep s, void*) { return s == failing; }, nullptr);
    EXPECT_EQ(converter.writeBackUsageCounts(), kResultFalse);
    // Closing tries to save again, so the hook has to stay in place until after it; otherwise this
    // second attempt would write the raised count and the file would differ.
    converter.close();
    ZOMReplace_SetFaultHook(nullptr, nullptr);
    EXPECT_EQ(readBytes(table), before) << static_cast<int>(step);
    // Five key tries and the table make six files; a seventh would be a temporary file left over
    // from the failed replacement.
    EXPECT_EQ(std::distance(fs::directory_iterator(table.parent_path()), fs::directory_iterator()),
              6);
  }
}

// While the table file cannot be written, a raised count outlives the close of its tables: the
// next load of the same file takes it back, or a save writes it while the tables are closed.
TEST(ChineseConverter, ACountThatCouldNotBeWrittenWaitsForTheNextSave) {
  for (const bool reloaded : {true, false}) {
    SCOPED_TRACE(reloaded ? "loaded again before the save" : "saved while closed");
    RaisedZhuyinSet set;
    auto& [folder, table, before, dictionary, converter] = set;
    UnsavedUsageCounts unsaved;
    // Gives the converter a place to leave counts it could not save, so that they survive the
    // close below.
    converter.setUnsavedCounts(&unsaved);
    ZOMReplace_SetFaultHook(
        [](ZOMReplaceStep s, void*) { return s == ZOMReplaceStep::kOpenHandle; }, nullptr);
    EXPECT_EQ(converter.writeBackUsageCounts(), kResultFalse);
    converter.close();
    EXPECT_FALSE(unsaved.empty());
    EXPECT_EQ(unsaved.writeAll(), kResultFalse) << "still failing: the counts stay";
    EXPECT_FALSE(unsaved.empty());
    if (reloaded) {
      // The file still says 40, so the 41 read below can only come from the kept counts. Loading
      // takes them over and leaves the store empty. The hook is still active, which shows that
      // loading does not depend on replacing the file.
      ASSERT_EQ(load(converter, folder.path(), kInputTypeZhuyin, &dictionary), kResultSuccess);
      uint16_t count = 0;
      EXPECT_EQ(converter.phraseCount(1, &count, 3), kResultSuccess);
      EXPECT_EQ(count, 41);
      EXPECT_TRUE(unsaved.empty());
    }
    ZOMReplace_SetFaultHook(nullptr, nullptr);
    EXPECT_EQ(readBytes(table), before);
    // Whoever holds the count has to write it: the converter after a reload, the store while the
    // tables are closed.
    EXPECT_EQ(reloaded ? converter.writeBackUsageCounts() : unsaved.writeAll(), kResultSuccess);
    EXPECT_TRUE(unsaved.empty());
    converter.close();
    EXPECT_EQ(countOnDisk(folder.path(), kInputTypeZhuyin, &dictionary), 41);
    EXPECT_EQ(std::distance(fs::directory_iterator(table.parent_path()), fs::directory_iterator()),
              6)
        << "nothing left aside";
  }
}

// Loading for another input type replaces the tables in memory, so raised counts must be saved
// before that. The Pinyin count goes from 7 to 8; were it dropped by the switch, the file would
// still say 7.
TEST(ChineseConverter, SwitchingFromPinyinToZhuyinWritesThePinyinCountsFirst) {
  TempFolder folder;
  writeSet(folder.path(), "chitw_PY", 2,
           {{"zhongguoren", {5, 3, 3}, u"中國人", 7}, {"zhong", {5}, u"中", 1}});
  writeSet(folder.path(), "chitw_ZY", 2, kZhuyinRows);
  VersionDictionary dictionary(69, 2);
  ChineseConverter converter;
  ASSERT_EQ(load(converter, folder.path(), kInputTypePinyin, &dictionary), kResultSuccess);
  ASSERT_EQ(converter.incrementPhraseCount(1, 3), kResultSuccess);
  ASSERT_EQ(load(converter, folder.path(), kInputTypeZhuyin, &dictionary), kResultSuccess);
  EXPECT_EQ(find(converter, u"ㄓㄨㄥ").result, kResultSuccess);

  EXPECT_EQ(countOnDisk(folder.path(), kInputTypePinyin, &dictionary), 8);
}

TEST(ChineseConverter, SetUpRefusesOverlongPathsAndUnknownLanguagesFallBack) {
  ChineseConverter converter;
  const std::string longPath(5000, 'a');
  // A path that is too long is refused by both calls with kResultFalse, while the short path below
  // gets a different answer from reloadFromFolder.
  EXPECT_EQ(converter.setUp(kInputTypeZhuyin, NarrowString(longPath.c_str()), 69), kResultFalse);
  EXPECT_EQ(converter.reloadFromFolder(kInputTypeZhuyin, NarrowString(longPath.c_str())),
            kResultFalse);
  EXPECT_EQ(converter.reloadFromFolder(kInputTypeZhuyin, NarrowString("/tmp")), kResultNotServed);
  // Language 70 does not make the setup fail; the converter takes input mode 1 instead.
  EXPECT_EQ(converter.setUp(kInputTypeZhuyin, NarrowString("/tmp"), 70), kResultSuccess);
  EXPECT_EQ(converter.inputMode(), 1u);
  // Nothing loaded: unloading twice is harmless.
  EXPECT_EQ(converter.unload(), kResultSuccess);
  converter.unloadData();
  converter.close();
  EXPECT_EQ(converter.loadedTableCount(), 0);
}

// The call returns a key's text and also updates the caller's counter of committed characters,
// depending on whether the given character is among the key's candidates.
TEST(ChineseConverter, KeyTextForCodeCountsCommittedCharactersNotAmongTheCandidates) {
  TempFolder folder;
  writeSet(folder.path(), "chitw_ZY", 2, kZhuyinRows);
  VersionDictionary dictionary(69, 2);
  ChineseConverter converter;
  char16_t text[kPhraseTextCapacity];
  uint64_t length = 0;
  uint64_t counter = 1;
  // The arguments are otherwise usable, so the result comes from the missing tables alone.
  EXPECT_EQ(converter.keyTextForCode(0, 0, 0, text, kPhraseTextCapacity, &length, u'中', &counter),
            kResultNotInitialised)
      << "nothing loaded";
  ASSERT_EQ(load(converter, folder.path(), kInputTypeZhuyin, &dictionary), kResultSuccess);
  const Found zhong = find(converter, u"ㄓㄨㄥ");
  const Found zhongguo = find(converter, u"ㄓㄨㄥㄍㄨㄛˊ");
  ASSERT_EQ(zhong.result, kResultSuccess);
  ASSERT_EQ(zhongguo.result, kResultSuccess);

  struct Case {
    const char* name;
    int64_t key;
    uint32_t fromTrie;
    int32_t trie;
    char16_t code;
    uint64_t counterBefore;
    EngineResult result;
    uint64_t counterAfter;
    std::u16string text;
  };
  // For a key of the first trie, the counter stays when any candidate matches and rises by one
  // when none does: 國 under ㄓㄨㄥ takes it from 1 to 2. For the phrase key it is set to the entry's
  // length, so 5 becomes 2. Failing calls leave it as it was.
  const Case cases[] = {
      {"the character is a candidate of the key", zhong.id, 0, 0, u'中', 1, kResultSuccess, 1,
       u"ㄓㄨㄥ"},
      {"the second candidate counts too", zhong.id, 0, 0, u'鐘', 1, kResultSuccess, 1, u"ㄓㄨㄥ"},
      {"another character: one more committed", zhong.id, 0, 0, u'國', 1, kResultSuccess, 2,
       u"ㄓㄨㄥ"},
      {"a phrase key: the entry's length", zhongguo.id, 1, 1, u'中', 5, kResultSuccess, 2,
       u"ㄓㄨㄥㄍㄨㄛˊ"},
      {"no key", -1, 0, 0, u'中', 1, kResultNotFound, 1, u""},
      {"trie out of range", zhong.id, 0, 5, u'中', 1, kResultNotInitialised, 1, u""},
      {"an id the trie lacks", 999, 1, 0, u'中', 1, kResultFalse, 1, u""},
  };
  for (const Case& c : cases) {
    counter = c.counterBefore;
    length = 0;
    EXPECT_EQ(converter.keyTextForCode(c.key, c.fromTrie, c.trie, text, kPhraseTextCapacity,
                                       &length, c.code, &counter),
              c.result)
        << c.name;
    EXPECT_EQ(counter, c.counterAfter) << c.name;
    // After a failure the text and its length are not compared, as only the result and the counter
    // matter then.
    if (c.result == kResultSuccess) {
      EXPECT_EQ(std::u16string(text, length), c.text) << c.name;
    }
  }
}

// Both predictions must walk the same tries in the same order, so the records are compared
// position by position.
TEST(ChineseConverter, TracePredictionFindsTheSameKeysAsPhrasePrediction) {
  TempFolder folder;
  writeSet(folder.path(), "chitw_PY", 2, kPinyinRows);
  VersionDictionary dictionary(69, 2);
  ChineseConverter converter;
  ASSERT_EQ(load(converter, folder.path(), kInputTypePinyin, &dictionary), kResultSuccess);
  for (const uint32_t selection : {0u, 1u, 2u}) {
    SCOPED_TRACE(selection);
    std::vector<PhraseKeyRecord> phrases;
    std::vector<TraceKeyRecord> traces;
    const EngineResult result = converter.predictPhrases(u"xi", 2, &phrases, selection);
    // Compared with the other call's result rather than with success, so a selection without
    // matching keys has to be reported alike by both.
    EXPECT_EQ(converter.predictPhrasesForTrace(u"xi", 2, &traces, selection), result);
    ASSERT_EQ(traces.size(), phrases.size());
    for (size_t i = 0; i < traces.size(); ++i) {
      EXPECT_EQ(traces[i].firstId, phrases[i].firstId);
      // A new trace record covers a single key, so its first and last ids are equal; flags and
      // score start at zero.
      EXPECT_EQ(traces[i].lastId, traces[i].firstId);
      EXPECT_EQ(traces[i].trieIndex, phrases[i].trieIndex);
      EXPECT_EQ(std::u16string(traces[i].text, traces[i].textLength),
                std::u16string(phrases[i].text, phrases[i].textLength));
      // The text ends in a zero after textLength units, so it can be used as a terminated string
      // as well.
      EXPECT_EQ(traces[i].text[traces[i].textLength], 0);
      EXPECT_EQ(traces[i].flags, 0u);
      EXPECT_EQ(traces[i].score, 0.0);
    }
  }
  std::vector<TraceKeyRecord> traces;
  EXPECT_EQ(converter.predictPhrasesForTrace(u"q", 1, &traces, 0), kResultNotFound);
  // A null text or a null output vector is refused with its own result, distinct from finding no
  // key.
  EXPECT_EQ(converter.predictPhrasesForTrace(nullptr, 1, &traces, 0), kResultNotServed);
  EXPECT_EQ(converter.predictPhrasesForTrace(u"x", 1, nullptr, 0), kResultNotServed);
}

// Length decides first: the key of four units stands before the one of two although its score is 5
// against 1. Scores count only between equal lengths, and there the lower one comes first.
TEST(ChineseConverter, TraceRecordsOrderLongerKeysFirstThenLowerScores) {
  TraceKeyRecord shortLow{};
  shortLow.textLength = 2;
  shortLow.score = 1.0;
  TraceKeyRecord shortHigh = shortLow;
  shortHigh.score = 5.0;
  TraceKeyRecord longHigh = shortHigh;
  longHigh.textLength = 4;
  EXPECT_TRUE(comparePhraseMatchItems(longHigh, shortLow));
  EXPECT_FALSE(comparePhraseMatchItems(shortLow, longHigh));
  EXPECT_TRUE(comparePhraseMatchItems(shortLow, shortHigh));
  EXPECT_FALSE(comparePhraseMatchItems(shortHigh, shortLow));
  // A record never stands before itself, which std::sort requires of a comparison.
  EXPECT_FALSE(comparePhraseMatchItems(shortLow, shortLow));
}

TEST(ChineseConverter, EnglishMixingNeedsPinyinAndItsData) {
  TempFolder folder;
  writeSet(folder.path(), "chitw_ZY", 2, kZhuyinRows);
  VersionDictionary dictionary(69, 2);
  ChineseConverter converter;
  ASSERT_EQ(load(converter, folder.path(), kInputTypeZhuyin, &dictionary), kResultSuccess);
  // The setting is stored whatever the input type, but it only becomes active for Pinyin with the
  // English data present, so the two getters disagree here.
  EXPECT_EQ(converter.setEnglishMix(1), kResultSuccess);
  EXPECT_EQ(converter.englishMix(), 1u);
  EXPECT_EQ(converter.isEnglishMixActive(), 0u) << "Zhuyin";
  EXPECT_EQ(converter.englishDictionary(), nullptr);
  EXPECT_EQ(converter.englishContext(), nullptr);
  char16_t text[kPhraseTextCapacity];
  uint8_t attribute = 0;
  // The arguments are checked before the data: word id 0 and a null buffer count as bad arguments,
  // and only a valid call gets as far as reporting the missing dictionary.
  EXPECT_EQ(converter.englishWordText(0, text, &attribute), kResultBadArgument);
  EXPECT_EQ(converter.englishWordText(5, nullptr, &attribute), kResultBadArgument);
  EXPECT_EQ(converter.englishWordText(5, text, &attribute), kResultMissingObject);
}

}  // namespace
