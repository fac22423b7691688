// Opening compressed dictionaries made by the writer: every codec and format version reads back
// word for word, the header's fields come through, and a truncated or damaged file is refused as a
// whole, without a read outside the image.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>

#include "DictionaryFixtures.h"
#include "engine/dictionary/CompressedDictionary.h"

namespace dictionarytest {
namespace {

std::u16string longWord() { return u"e" + std::u16string(253, u'z'); }

// The shapes the format has to carry: a block's own one-character word, a two-character word
// with longer words after it, a sub-block without its two-character word, a block without its own
// word whose sub-block holds only its two-character word, a block without sub-blocks, a sub-block
// of more than twenty entries, units above U+00FF (three bytes in a compact stream), a word of
// the longest length and every attribute bit.
std::vector<Word> sampleWords() {
  std::vector<Word> words = {
      {u"'tis", 0x10},
      {u"a", 0x02},
      {u"ab", 0x02},
      {u"abc", 0x02},
      {u"abd", 0x04},
      {u"ab\u00E9", 0x02},
      {u"ab\u0100x", 0x40},
      {u"abZ", 0x80},
      {u"abx", 0x01},
      {u"acme", 0x02},
      {u"acne", 0x02},
      {u"bx", 0x02},
      {u"c", 0x02},
      {u"\u4E2D\u6587", 0x02},
      {u"\u4E2D\u6587\u5B57", 0x02},
      {longWord(), 0x02},
      {u"\u00E6ro", 0x42},
      {u"\u00E9t\u00E9", 0x02},
  };
  words.push_back({u"do", 0x02});
  for (char16_t c = u'a'; c <= u'x'; ++c) words.push_back({std::u16string(u"do") + c + u"g", 0x02});
  return words;
}

Source sampleSource(uint32_t codec, uint32_t formatVersion) {
  Source source;
  source.header = header(2, u"engUS", formatVersion);
  source.words = sampleWords();
  source.rows = {{u'a', u"\u00E6\u00E0"}, {u'e', u"\u00E9\u00E8"}};
  source.elisions = u"'";
  source.rule = dictionaryfile::CodecRule::forced(codec);
  return source;
}

// Every entry by its WordId, its text and a cursor, and its length without decoding.
void expectRoundTrip(CompressedDictionary& dictionary, const Image& image, uint8_t id) {
  for (size_t i = 0; i < image.entries.size(); ++i) {
    const dictionaryfile::DictionaryWord& entry = image.entries[i];
    SCOPED_TRACE(testing::Message() << "entry " << i + 1);
    const WordId wordId = makeWordId(static_cast<uint32_t>(i + 1), id);
    // The one- and two-character words take the attribute of their block or sub-block, which
    // marks that they exist.
    const uint8_t expected =
        entry.text.size() <= 2 ? entry.attribute | kWordValidWord : entry.attribute;
    uint8_t attribute = 0;
    EXPECT_EQ(wordAt(dictionary, wordId, &attribute), entry.text);
    EXPECT_EQ(attribute, expected);
    WordId found = 0;
    EXPECT_EQ(dictionary.lookupWord(entry.text.data(), entry.text.size(), &found), kResultSuccess);
    EXPECT_EQ(found, wordId);
    char16_t text[kWordBufferUnits] = {};
    WordCursor cursor = {text, 0, 0, 0, 0, 0};
    ASSERT_EQ(dictionary.seekWord(wordId, &cursor), kResultSuccess);
    EXPECT_EQ(cursor.length, entry.text.size());
    ASSERT_EQ(dictionary.readCursorWord(&cursor), kResultSuccess);
    EXPECT_EQ(std::u16string(text), entry.text);
    EXPECT_EQ(cursor.attribute, expected);
    EXPECT_EQ(dictionary.entryLength(wordId), entry.text.size());
  }
}

class RoundTripTest : public testing::TestWithParam<std::tuple<uint32_t, uint32_t>> {
 protected:
  DictionaryFiles files_;
};

TEST_P(RoundTripTest, EveryWordReadsBack) {
  const auto [codec, version] = GetParam();
  const Image image = buildImage(sampleSource(codec, version));
  ASSERT_FALSE(image.bytes.empty());
  for (const auto& block : image.layout.blocks) {
    if (!block.subBlocks.empty()) {
      EXPECT_EQ(block.codecType, codec);
    }
  }
  auto dictionary = files_.load(image.bytes);
  ASSERT_TRUE(dictionary->isLoaded());
  expectRoundTrip(*dictionary, image, 2);

  uint32_t value = 0;
  EXPECT_EQ(dictionary->formatVersion(&value), kResultSuccess);
  EXPECT_EQ(value, version);
  EXPECT_EQ(dictionary->getDataVersion(&value), kResultSuccess);
  EXPECT_EQ(value, 7u);
  EXPECT_EQ(dictionary->dataRevision(&value), kResultSuccess);
  EXPECT_EQ(value, 9u);
  uint32_t first = 0;
  EXPECT_EQ(dictionary->getEntryRange(&first, &value), kResultSuccess);
  EXPECT_EQ(first, makeWordId(1, 2));
  EXPECT_EQ(value, image.entries.size());
  uint8_t id = 0;
  EXPECT_EQ(dictionary->getDictionaryId(&id), kResultSuccess);
  EXPECT_EQ(id, 2);
  EXPECT_EQ(std::u16string(dictionary->getDisplayName()), u"Test words");
  EXPECT_EQ(std::u16string(dictionary->getLanguageCode()), u"engUS");
  EXPECT_STREQ(dictionary->filePath(), (files_.dir() / "test.vqd").c_str());
  EXPECT_EQ(dictionary->isActive(), 0);  // the manager activates it

  const char16_t* elisions = nullptr;
  ASSERT_EQ(dictionary->elisionCharacters(&elisions), 1u);
  EXPECT_EQ(elisions[0], u'\'');
  char16_t base = 0;
  EXPECT_EQ(dictionary->mapCharacter(u'\u00E8', &base), kResultSuccess);
  EXPECT_EQ(base, u'e');
}

INSTANTIATE_TEST_SUITE_P(CodecsAndVersions, RoundTripTest,
                         testing::Combine(testing::Values(0u, 1u, 2u, 4u, 6u, 8u, 10u),
                                          testing::Values(1u, 2u, 3u)));

class OpenTest : public testing::Test {
 protected:
  std::unique_ptr<CompressedDictionary> openBytes(const Bytes& bytes, EngineResult* result) {
    return files_.open(files_.write(bytes), result);
  }
  DictionaryFiles files_;
};

TEST_F(OpenTest, NewerFormatVersionIsRefused) {
  Image image = buildImage(sampleSource(0, 3));
  put32(image.bytes, 0, 4);
  EngineResult result = 0;
  auto dictionary = openBytes(image.bytes, &result);
  EXPECT_EQ(result, 26);
  EXPECT_FALSE(dictionary->isLoaded());
  EXPECT_EQ(dictionary->getDisplayName(), nullptr);
  uint8_t id = 0;
  EXPECT_EQ(dictionary->getDictionaryId(&id), kResultNotInitialised);
}

TEST_F(OpenTest, EmptyCountsGiveFalse) {
  for (const auto& [entries, blocks] : {std::pair{0u, 5u}, std::pair{5u, 0u}}) {
    Image image = buildImage(sampleSource(0, 3));
    put32(image.bytes, 55, entries);
    put16(image.bytes, 59, blocks);
    EngineResult result = 1;
    auto dictionary = openBytes(image.bytes, &result);
    EXPECT_EQ(result, kResultFalse);
    EXPECT_FALSE(dictionary->isLoaded());
  }
}

TEST_F(OpenTest, PathAndRepeatedOpen) {
  const Image image = buildImage(sampleSource(8, 3));
  const std::string path = files_.write(image.bytes);
  EngineResult result = 0;
  auto dictionary = files_.open(path, &result);
  ASSERT_EQ(result, kResultSuccess);
  EXPECT_EQ(dictionary->open(path.c_str()), 9);
  EXPECT_TRUE(dictionary->isLoaded());
  expectRoundTrip(*dictionary, image, 2);

  CompressedDictionary fresh;
  EXPECT_EQ(fresh.open(nullptr), 7);
  EXPECT_EQ(fresh.open((files_.dir() / "missing.vqd").c_str()), kResultFileOpenFailed);
  EXPECT_FALSE(fresh.isLoaded());
}

TEST_F(OpenTest, LanguageFlagsFollowTheLanguageCode) {
  struct Case {
    const char16_t* language;
    uint32_t flags;
  } cases[] = {{u"TURtr", kLanguageFlagTurkic},
               {u"azeAZ", kLanguageFlagTurkic},
               {u"norNO", kLanguageFlagNordic},
               {u"danDK", kLanguageFlagNordic},
               {u"iceIS", kLanguageFlagNordic},
               {u"finFI", 0},
               {u"hunHU", 0},
               {u"tuaTR", 0}};
  for (const Case& c : cases) {
    Source source = sampleSource(0, 3);
    source.header.languageCode = c.language;
    EngineResult result = 0;
    auto dictionary = files_.open(files_.write(buildImage(source).bytes), &result);
    ASSERT_EQ(result, kResultSuccess);
    EXPECT_EQ(dictionary->languageFlags(), c.flags) << std::string(c.language, c.language + 5);
  }
  CompressedDictionary unopened;
  EXPECT_EQ(unopened.open(nullptr), 7);
  EXPECT_EQ(unopened.languageFlags(), 0u);
}

TEST_F(OpenTest, ScramblingSchemeOne) {
  const Image image = buildImage(sampleSource(1, 3));
  CompressedDictionary dictionary;
  dictionary.setScramblingScheme(1);
  ASSERT_EQ(dictionary.open(files_.write(image.bytes, "one.vqd", 1).c_str()), kResultSuccess);
  expectRoundTrip(dictionary, image, 2);
}

// An unmodified language dictionary is never written: it opens from a read-only folder and leaves
// the file and the folder as they were.
TEST_F(OpenTest, ReadOnlyFileAndFolder) {
  const Image image = buildImage(sampleSource(4, 3));
  const std::string path = files_.write(image.bytes);
  const std::string before = zomtest::readFile(path);
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  ASSERT_EQ(chmod(files_.dir().path().c_str(), 0555), 0);
  {
    EngineResult result = 0;
    auto dictionary = files_.open(path, &result);
    ASSERT_EQ(result, kResultSuccess);
    expectRoundTrip(*dictionary, image, 2);
    EXPECT_EQ(dictionary->flush(), kResultSuccess);
  }
  struct stat status = {};
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0444u);
  EXPECT_EQ(zomtest::readFile(path), before);
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(files_.dir().path())) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1u);
  chmod(files_.dir().path().c_str(), 0755);
}

// A sub-block attribute written into the image is read at once. The dictionary is opened for
// reading, so a flush of the modified image is refused and leaves the file as it was.
TEST_F(OpenTest, AWrittenSubBlockAttributeStaysInTheImage) {
  const std::string path = files_.write(buildImage(sampleSource(0, 3)).bytes);
  const std::string before = zomtest::readFile(path);
  EngineResult result = 0;
  auto dictionary = files_.open(path, &result);
  ASSERT_EQ(result, kResultSuccess);
  uint32_t block = 0;
  while (block < dictionary->blockCount() && dictionary->subBlockCount(block) == 0) ++block;
  ASSERT_LT(block, dictionary->blockCount());
  uint32_t count = 0;
  uint8_t attribute = 0;
  ASSERT_EQ(dictionary->readSubBlockAttributes(block, 0, &count, &attribute), kResultSuccess);
  const uint8_t written = static_cast<uint8_t>(attribute ^ 0x5A);

  EXPECT_EQ(dictionary->writeSubBlockAttribute(block, dictionary->subBlockCount(block), 0, 1),
            kResultBadArgument);
  ASSERT_EQ(dictionary->writeSubBlockAttribute(block, 0, 0, written), kResultSuccess);
  ASSERT_EQ(dictionary->readSubBlockAttributes(block, 0, &count, &attribute), kResultSuccess);
  EXPECT_EQ(attribute, written);
  EXPECT_EQ(zomtest::readFile(path), before);

  EXPECT_EQ(dictionary->flush(), kResultFileOpenFailed);
  EXPECT_EQ(zomtest::readFile(path), before);
  ASSERT_EQ(dictionary->readSubBlockAttributes(block, 0, &count, &attribute), kResultSuccess);
  EXPECT_EQ(attribute, written);

  CompressedDictionary unopened;
  EXPECT_EQ(unopened.writeSubBlockAttribute(0, 0, 0, 1), kResultNotInitialised);
}

// The first attribute write reads the file again: a file replaced since the open is not the one
// the tables describe, so the write is refused and the dictionary goes on reading what it opened.
TEST_F(OpenTest, AnAttributeWriteToAReplacedFileIsRefused) {
  const Image image = buildImage(sampleSource(0, 3));
  struct Case {
    const char* name;
    std::function<void(Source&)> change;
  } cases[] = {
      {"a word more",
       [](Source& s) {
         s.words.push_back({u"zz", 0x02});
       }},
      {"the same size, one attribute other", [](Source& s) { s.words[2].attribute = 0x04; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = files_.write(image.bytes);
    EngineResult result = 0;
    auto dictionary = files_.open(path, &result);
    ASSERT_EQ(result, kResultSuccess);
    Source replacement = sampleSource(0, 3);
    c.change(replacement);
    const std::string replaced = files_.write(buildImage(replacement).bytes);
    const std::string before = zomtest::readFile(replaced);

    EXPECT_EQ(dictionary->writeSubBlockAttribute(1, 0, 0, 0x5A), kResultBadData);
    expectRoundTrip(*dictionary, image, 2);
    EXPECT_EQ(dictionary->flush(), kResultSuccess);
    EXPECT_EQ(zomtest::readFile(replaced), before);
  }
}

// The words stay in the file and are read from it long after the open checked them: a sub-block
// whose word count was changed in place since then is refused where it is read, never read past.
TEST_F(OpenTest, ASubBlockChangedInPlaceAfterTheOpenIsRefused) {
  const Image good = buildImage(sampleSource(8, 3));
  const auto& sub = good.layout.blocks[1].subBlocks[0];
  ASSERT_EQ(sub.second, u'b');
  EngineResult result = 0;
  auto dictionary = files_.open(files_.write(good.bytes), &result);
  ASSERT_EQ(result, kResultSuccess);
  Bytes damaged = good.bytes;
  put32(damaged, sub.dataOffset + 1, 0xFFFFFF);
  const std::string scrambled = zomtest::readFile(files_.write(damaged, "damaged.vqd"));
  {
    std::fstream file(files_.dir() / "test.vqd", std::ios::in | std::ios::out | std::ios::binary);
    file.write(scrambled.data(), static_cast<std::streamsize>(scrambled.size()));
    ASSERT_TRUE(file.good());
  }

  const WordId word = makeWordId(sub.firstEntry + 1, 2);
  EXPECT_EQ(wordAt(*dictionary, word), u"<none>");
  EXPECT_EQ(dictionary->entryLength(word), 0u);
  WordId found = 0;
  EXPECT_NE(dictionary->lookupWord(u"abc", 3, &found), kResultSuccess);
  uint32_t count = 0;
  uint8_t attribute = 0;
  EXPECT_EQ(dictionary->readSubBlockAttributes(1, 0, &count, &attribute), kResultFalse);
  EXPECT_EQ(wordAt(*dictionary, makeWordId(1, 2)), u"'tis");
}

TEST_F(OpenTest, EmptySpecialSection) {
  Source source = sampleSource(0, 3);
  source.rows.clear();
  source.elisions.clear();
  dictionaryfile::DictionaryWriter writer(source.header, source.rule);
  for (const Word& word : source.words) ASSERT_TRUE(writer.addWord(word.text, word.attribute));
  writer.keepEmptySpecialSection();
  Bytes bytes;
  ASSERT_TRUE(writer.finish(&bytes));
  ASSERT_NE(writer.layout().specialSectionOffset, 0u);
  EngineResult result = 0;
  auto dictionary = openBytes(bytes, &result);
  ASSERT_EQ(result, kResultSuccess);
  EXPECT_EQ(dictionary->specialCharacterTable(nullptr), 0u);
  EXPECT_EQ(dictionary->elisionCharacters(nullptr), 0u);
  char16_t base = 0;
  EXPECT_EQ(dictionary->mapCharacter(u'\u00E9', &base), kResultSuccess);
  EXPECT_EQ(base, u'\u00E9');
}

// The reader sorts the rows again, each keeping its own alternatives and count.
TEST_F(OpenTest, RowsStoredOutOfOrder) {
  Source source = sampleSource(0, 3);
  source.rows.clear();
  source.elisions.clear();
  Image image = buildImage(source);
  const uint32_t section = image.layout.specialSectionOffset;
  ASSERT_EQ(section, 0u);
  // The section goes at the end: three rows in descending order and two elision characters.
  const uint32_t offset = static_cast<uint32_t>(image.bytes.size());
  auto append32 = [&](uint32_t value) {
    image.bytes.resize(image.bytes.size() + 4);
    put32(image.bytes, image.bytes.size() - 4, value);
  };
  append32(3);
  for (const auto& [base, alternatives] : {std::pair<char16_t, std::u16string>{u'u', u"\u00FC"},
                                           {u'o', u"\u00F6\u00F8\u00F3"},
                                           {u'a', u"\u00E4\u00E5"}}) {
    append32(base);
    append32(static_cast<uint32_t>(alternatives.size()));
    for (char16_t alternative : alternatives) append32(alternative);
  }
  append32(2);
  append32(u'\'');
  append32(0x2019);
  image.bytes[61] = 1;
  put32(image.bytes, 66, offset);
  EngineResult result = 0;
  auto dictionary = openBytes(image.bytes, &result);
  ASSERT_EQ(result, kResultSuccess);
  const SpecialCharacterRow* rows = nullptr;
  ASSERT_EQ(dictionary->specialCharacterTable(&rows), 3u);
  EXPECT_EQ(rows[0].base, u'a');
  EXPECT_EQ(rows[1].base, u'o');
  EXPECT_EQ(rows[2].base, u'u');
  uint16_t count = 0;
  uint16_t row = 0;
  ASSERT_EQ(dictionary->findAlternatives(u'o', &count, &row), 1);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(dictionary->alternativeAt(row, 1), u'\u00F8');
  EXPECT_EQ(dictionary->findSpecialCharacter(u'u', &row), 1);
  EXPECT_EQ(dictionary->findSpecialCharacter(u'b', &row), 0);
  EXPECT_EQ(dictionary->isElisionCharacter(0x2019), 1);
  for (const auto& [alternative, expected] :
       {std::pair{u'\u00E5', u'a'}, {u'\u00F3', u'o'}, {u'\u00FC', u'u'}, {u'x', u'x'}}) {
    char16_t base = 0;
    dictionary->mapCharacter(alternative, &base);
    EXPECT_EQ(base, expected);
  }
}

// Every prefix of a valid file is refused: the last sub-block ends at the sentinel's offset and
// the special-character section, when there is one, at the end of the file.
TEST_F(OpenTest, EveryTruncationIsRefused) {
  for (const uint32_t codec : {0u, 1u, 8u}) {
    const Image image = buildImage(sampleSource(codec, 3));
    for (size_t size = 0; size < image.bytes.size(); ++size) {
      const Bytes cut(image.bytes.begin(), image.bytes.begin() + static_cast<ptrdiff_t>(size));
      EngineResult result = 0;
      auto dictionary = files_.open(files_.write(cut, "cut.vqd"), &result);
      ASSERT_NE(result, kResultSuccess) << "codec " << codec << ", " << size << " bytes";
      EXPECT_FALSE(dictionary->isLoaded());
    }
  }
}

// One damaged field each; every one is refused at the open, before anything is allocated from it.
TEST_F(OpenTest, DamagedFieldsAreRefused) {
  const Image good = buildImage(sampleSource(8, 3));
  const dictionaryfile::DictionaryLayout& layout = good.layout;
  // Block "a" with its sub-blocks "ab" (its two-character word and six more) and "ac", and the
  // block "b" after it.
  const auto& firstBlock = layout.blocks[1];
  const auto& secondBlock = layout.blocks[2];
  ASSERT_EQ(firstBlock.first, u'a');
  ASSERT_EQ(firstBlock.subBlocks.size(), 2u);
  const auto& firstSub = firstBlock.subBlocks[0];
  const auto& secondSub = firstBlock.subBlocks[1];
  const uint32_t section = layout.specialSectionOffset;
  ASSERT_NE(section, 0u);
  const uint32_t size = static_cast<uint32_t>(good.bytes.size());
  const uint32_t entries = static_cast<uint32_t>(good.entries.size());
  struct Case {
    const char* name;
    std::function<void(Bytes&)> damage;
  } cases[] = {
      {"entry count one more", [&](Bytes& b) { put32(b, 55, entries + 1); }},
      {"entry count one less", [&](Bytes& b) { put32(b, 55, entries - 1); }},
      {"entry count above 24 bits", [&](Bytes& b) { put32(b, 55, 0x1000000); }},
      {"block count one more",
       [&](Bytes& b) { put16(b, 59, static_cast<uint32_t>(layout.blocks.size() + 1)); }},
      {"block count 0xFFFF", [&](Bytes& b) { put16(b, 59, 0xFFFF); }},
      {"display name without NUL",
       [&](Bytes& b) { std::fill(b.begin() + 9, b.begin() + 43, 0x41); }},
      {"language code without NUL",
       [&](Bytes& b) { std::fill(b.begin() + 43, b.begin() + 55, 0x41); }},
      {"block offset past the image",
       [&](Bytes& b) { put32(b, secondBlock.recordOffset + 6, size + 10); }},
      {"block offset into the index", [&](Bytes& b) { put32(b, firstBlock.recordOffset + 6, 72); }},
      {"block offset before the previous block",
       [&](Bytes& b) { put32(b, secondBlock.recordOffset + 6, firstBlock.headerOffset); }},
      {"sentinel offset past the image",
       [&](Bytes& b) { put32(b, layout.sentinelRecordOffset + 6, size + 1); }},
      {"first block's first entry 0",
       [&](Bytes& b) { put32(b, layout.blocks[0].recordOffset + 2, 0); }},
      {"block first entry off by one",
       [&](Bytes& b) { put32(b, secondBlock.recordOffset + 2, secondBlock.firstEntry + 1); }},
      {"block characters out of order",
       [&](Bytes& b) { putUnit(b, secondBlock.recordOffset, u' '); }},
      {"block character 0", [&](Bytes& b) { putUnit(b, firstBlock.recordOffset, 0); }},
      {"sub-block count one more",
       [&](Bytes& b) {
         put16(b, firstBlock.headerOffset + 2,
               static_cast<uint32_t>(firstBlock.subBlocks.size() + 1));
       }},
      {"sub-block count 0xFFFF", [&](Bytes& b) { put16(b, firstBlock.headerOffset + 2, 0xFFFF); }},
      {"codec type 3", [&](Bytes& b) { b[firstBlock.headerOffset + 1] = 3; }},
      {"codec type 5", [&](Bytes& b) { b[firstBlock.headerOffset + 1] = 5; }},
      {"codec type 7", [&](Bytes& b) { b[firstBlock.headerOffset + 1] = 7; }},
      {"codec type 9", [&](Bytes& b) { b[firstBlock.headerOffset + 1] = 9; }},
      {"codec type 11", [&](Bytes& b) { b[firstBlock.headerOffset + 1] = 11; }},
      {"codec type 255", [&](Bytes& b) { b[firstBlock.headerOffset + 1] = 255; }},
      {"sub-block data inside its table",
       [&](Bytes& b) { put32(b, firstSub.recordOffset + 2, firstSub.recordOffset); }},
      {"sub-block data past the block",
       [&](Bytes& b) { put32(b, secondSub.recordOffset + 2, secondBlock.headerOffset + 1); }},
      {"sub-block data out of order",
       [&](Bytes& b) { put32(b, secondSub.recordOffset + 2, firstSub.dataOffset); }},
      {"sub-block shorter than five bytes",
       [&](Bytes& b) { put32(b, secondSub.recordOffset + 2, firstSub.dataOffset + 4); }},
      {"word count 0xFFFFFFFF", [&](Bytes& b) { put32(b, firstSub.dataOffset + 1, 0xFFFFFFFF); }},
      {"word count past the sub-block",
       [&](Bytes& b) { put32(b, firstSub.dataOffset + 1, firstSub.dataLength / 2); }},
      {"word count one less",
       [&](Bytes& b) { put32(b, firstSub.dataOffset + 1, firstSub.wordCount - 1); }},
      {"sub-block first entry off by one",
       [&](Bytes& b) { put32(b, secondSub.recordOffset + 6, secondSub.firstEntry + 1); }},
      {"sub-block characters out of order",
       [&](Bytes& b) { putUnit(b, secondSub.recordOffset, firstSub.second); }},
      {"sub-block character 0", [&](Bytes& b) { putUnit(b, firstSub.recordOffset, 0); }},
      {"two-character word dropped", [&](Bytes& b) { b[firstSub.dataOffset] = 0; }},
      {"special section past the image", [&](Bytes& b) { put32(b, 66, size); }},
      {"row count 0xFFFFFFFF", [&](Bytes& b) { put32(b, section, 0xFFFFFFFF); }},
      {"alternative count 0x40000000", [&](Bytes& b) { put32(b, section + 8, 0x40000000); }},
      {"elision count 0xFFFFFFFF", [&](Bytes& b) { put32(b, size - 8, 0xFFFFFFFF); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = good.bytes;
    c.damage(bytes);
    EngineResult result = 0;
    auto dictionary = openBytes(bytes, &result);
    EXPECT_EQ(result, kResultBadData);
    EXPECT_FALSE(dictionary->isLoaded());
    WordId id = 0;
    EXPECT_EQ(dictionary->lookupWord(u"abc", 3, &id), kResultNotInitialised);
  }
}

}  // namespace
}  // namespace dictionarytest
