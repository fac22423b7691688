// Lookups of a compressed dictionary and its block cache: hits, thrashing, the clock's
// wrap-around and caches of one to eight slots; sub-blocks whose text does not match what their
// suffix lengths announce are refused without writing past a slot.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "DictionaryFixtures.h"
#include "Hangul.h"
#include "engine/dictionary/CompressedDictionary.h"

namespace dictionarytest {
namespace {

// Four-letter suffixes in order, for sub-blocks of many words.
std::u16string suffixOf(uint32_t i) {
  std::u16string suffix(4, u'a');
  for (int k = 3; k >= 0; --k, i /= 26) suffix[k] = static_cast<char16_t>(u'a' + i % 26);
  return suffix;
}

// 104 small sub-blocks (blocks a to h, second letters a to m, three words each), one large
// sub-block "zz" of 300 words (more than 1024 units of text), the block "b" without its own word
// and with a sub-block that holds only "bq", and the block "c" of one word.
std::vector<Word> cacheWords() {
  std::vector<Word> words;
  for (char16_t first = u'a'; first <= u'h'; ++first) {
    if (first != u'b') words.push_back({std::u16string(1, first), 0x02});
    for (char16_t second = u'a'; second <= u'm'; ++second) {
      const std::u16string prefix = {first, second};
      for (const char16_t* suffix : {u"x", u"yy", u"zzz"}) words.push_back({prefix + suffix, 0x02});
    }
  }
  words.push_back({u"bq", 0x02});
  words.push_back({u"zz", 0x02});
  for (uint32_t i = 0; i < 300; ++i) words.push_back({u"zz" + suffixOf(i), 0x02});
  return words;
}

Source cacheSource(uint32_t codec = 8) {
  Source source;
  source.header = header();
  source.words = cacheWords();
  source.rule = dictionaryfile::CodecRule::forced(codec);
  return source;
}

class CacheTest : public testing::Test {
 protected:
  void load(uint16_t slots = kMaxCacheSlots) {
    image_ = buildImage(cacheSource());
    dictionary_ = files_.load(image_.bytes, slots);
  }
  // The block and sub-block of a word, and the WordId.
  WordId locate(const std::u16string& text, uint32_t* block, uint32_t* subBlock) {
    WordId id = 0;
    EXPECT_EQ(dictionary_->lookupWord(text.data(), text.size(), &id), kResultSuccess);
    EXPECT_EQ(dictionary_->locateEntry(id, block, subBlock), kResultSuccess);
    return id;
  }
  uint16_t slotOf(const std::u16string& text) {
    uint32_t block = 0;
    uint32_t subBlock = 0;
    locate(text, &block, &subBlock);
    uint16_t slot = 0xFFFF;
    dictionary_->findSlot(block, subBlock, &slot);
    return slot;
  }

  DictionaryFiles files_;
  Image image_;
  std::unique_ptr<CompressedDictionary> dictionary_;
};

TEST_F(CacheTest, SecondLookupOfAWordIsAHit) {
  load();
  const uint16_t slot = slotOf(u"abyy");
  ASSERT_LT(slot, kMaxCacheSlots);
  const uint32_t clock = dictionary_->useClock();
  EXPECT_EQ(dictionary_->cacheSlot(slot).hits, 0u);
  WordId id = 0;
  EXPECT_EQ(dictionary_->lookupWord(u"abzzz", 5, &id), kResultSuccess);
  EXPECT_EQ(dictionary_->currentSlot(), slot);
  EXPECT_EQ(dictionary_->cacheSlot(slot).hits, 1u);
  EXPECT_EQ(dictionary_->cacheSlot(slot).lastUse, clock + 1);
  EXPECT_EQ(wordAt(*dictionary_, id), u"abzzz");
}

TEST_F(CacheTest, OneSlotDecodesAlternatingSubBlocksEveryTime) {
  load(1);
  for (int round = 0; round < 3; ++round) {
    for (const char16_t* text : {u"acx", u"dfyy"}) {
      WordId id = 0;
      ASSERT_EQ(dictionary_->lookupWord(text, std::char_traits<char16_t>::length(text), &id),
                kResultSuccess);
      EXPECT_EQ(dictionary_->currentSlot(), 0);
      EXPECT_EQ(dictionary_->cacheSlot(0).hits, 0u);
      EXPECT_EQ(wordAt(*dictionary_, id), text);
    }
  }
}

// A one-slot cache cycling through three sub-blocks (one of them large) pushes each out and
// takes it back: every word reads as written, and the slot's counters are those of a decode.
TEST_F(CacheTest, SubBlocksPushedOutReadBackTheirWords) {
  load(1);
  for (int round = 0; round < 3; ++round) {
    for (const std::u16string prefix : {u"ac", u"df", u"zz", u"df"}) {
      SCOPED_TRACE(testing::Message() << "round " << round << " sub-block "
                                      << std::string(prefix.begin(), prefix.end()));
      const uint32_t clock = dictionary_->useClock();
      bool first = true;
      for (size_t i = 0; i < image_.entries.size(); ++i) {
        const std::u16string& text = image_.entries[i].text;
        if (text.size() <= 2 || text.compare(0, 2, prefix) != 0) continue;
        ASSERT_EQ(wordAt(*dictionary_, makeWordId(static_cast<uint32_t>(i + 1), 2)), text);
        if (!first) continue;
        first = false;
        EXPECT_EQ(dictionary_->cacheSlot(0).hits, 0u);
        EXPECT_EQ(dictionary_->cacheSlot(0).lastUse, clock + 1);
      }
      EXPECT_FALSE(first);
    }
  }
}

TEST_F(CacheTest, SubBlockOfItsTwoCharacterWordAloneIsNeverKept) {
  load();
  for (int i = 0; i < 2; ++i) {
    WordId id = 0;
    ASSERT_EQ(dictionary_->lookupWord(u"bq", 2, &id), kResultSuccess);
    EXPECT_EQ(wordAt(*dictionary_, id), u"bq");
    uint32_t block = 0;
    uint32_t subBlock = 0;
    ASSERT_EQ(dictionary_->locateEntry(id, &block, &subBlock), kResultSuccess);
    EXPECT_EQ(dictionary_->findSlot(block, subBlock, nullptr), 0);
  }
}

TEST_F(CacheTest, OneAndTwoUnitTextsFindOnlyTheirOwnWords) {
  load();
  WordId id = 0;
  EXPECT_EQ(dictionary_->lookupWord(u"a", 1, &id), kResultSuccess);
  EXPECT_EQ(dictionary_->lookupWord(u"b", 1, &id), kResultNotFound);  // no ValidWord
  EXPECT_EQ(dictionary_->lookupWord(u"bq", 2, &id), kResultSuccess);
  EXPECT_EQ(dictionary_->lookupWord(u"ab", 2, &id), kResultNotFound);  // only longer words
  EXPECT_EQ(dictionary_->lookupWord(u"abx", 2, &id), kResultNotFound);
  EXPECT_EQ(dictionary_->lookupWord(u"q", 1, &id), kResultNotFound);
  EXPECT_EQ(dictionary_->lookupWord(u"aq", 2, &id), kResultNotFound);
}

// Only the given length counts: the units after it are neither read as part of the text nor
// required to be a NUL.
TEST_F(CacheTest, TextNeedNotEndAtItsLength) {
  load();
  WordId id = 0;
  ASSERT_EQ(dictionary_->lookupWord(u"abyyQQ", 4, &id), kResultSuccess);
  EXPECT_EQ(wordAt(*dictionary_, id), u"abyy");
  ASSERT_EQ(dictionary_->lookupWord(u"abzzzQ", 3, &id), kResultNotFound);
  ASSERT_EQ(dictionary_->lookupWord(u"bqX", 2, &id), kResultSuccess);
  EXPECT_EQ(wordAt(*dictionary_, id), u"bq");
}

TEST_F(CacheTest, EntryLimits) {
  load();
  const uint32_t count = dictionary_->entryCount();
  const std::u16string last = image_.entries.back().text;
  EXPECT_EQ(wordAt(*dictionary_, makeWordId(count, 2)), last);
  char16_t text[kWordBufferUnits];
  uint8_t attribute = 0;
  EXPECT_EQ(dictionary_->getWord(makeWordId(0, 2), text, &attribute), kResultBadArgument);
  EXPECT_EQ(dictionary_->getWord(makeWordId(count + 1, 2), text, &attribute), kResultBadArgument);
  EXPECT_EQ(dictionary_->getWord(makeWordId(1, 3), text, &attribute), 2);
  EXPECT_EQ(dictionary_->getWord(makeWordId(1, 2), nullptr, &attribute), kResultBadArgument);
  CompressedDictionary unopened;
  EXPECT_EQ(unopened.getWord(makeWordId(1, 0), text, &attribute), kResultNotInitialised);
  WordId id = 0;
  EXPECT_EQ(unopened.lookupWord(u"a", 1, &id), kResultNotInitialised);

  const std::u16string tooLong(255, u'a');
  EXPECT_EQ(dictionary_->lookupWord(tooLong.data(), tooLong.size(), &id), kResultNotFound);
  EXPECT_EQ(dictionary_->findWord(u"", &id), kResultBadArgument);
  EXPECT_EQ(dictionary_->lookupWord(nullptr, 3, &id), kResultBadArgument);
}

TEST_F(CacheTest, CursorTextStaysEmptyUntilRead) {
  load();
  uint32_t block = 0;
  uint32_t subBlock = 0;
  const WordId id = locate(u"ehzzz", &block, &subBlock);
  char16_t text[kWordBufferUnits] = {u'?'};
  WordCursor cursor = {text, 0, 0, 0, 0, 0};
  ASSERT_EQ(dictionary_->seekWord(id, &cursor), kResultSuccess);
  EXPECT_EQ(text[0], 0);
  EXPECT_EQ(cursor.length, 5u);
  EXPECT_EQ(cursor.block, block);
  EXPECT_EQ(cursor.subBlock, subBlock);
  ASSERT_EQ(dictionary_->readCursorWord(&cursor), kResultSuccess);
  EXPECT_EQ(std::u16string(text), u"ehzzz");
  EXPECT_EQ(dictionary_->seekWord(makeWordId(dictionary_->entryCount() + 1, 2), &cursor),
            kResultNotFound);
  EXPECT_EQ(dictionary_->seekWord(makeWordId(1, 9), &cursor), 2);
}

// Once the clock wraps every slot's last use is 0, so the next miss takes slot 0.
TEST_F(CacheTest, ClockWrapAround) {
  load();
  const char16_t* first[] = {u"aax", u"abx", u"acx", u"adx", u"aex", u"afx", u"agx", u"ahx"};
  for (const char16_t* text : first) slotOf(text);
  for (uint16_t slot = 0; slot < kMaxCacheSlots; ++slot) {
    ASSERT_EQ(dictionary_->cacheSlot(slot).valid, 1);
  }
  dictionary_->setUseClock(0xFFFFFFFFu);
  slotOf(u"aax");  // a hit: the tick that wraps
  EXPECT_EQ(dictionary_->useClock(), 0u);
  for (uint16_t slot = 0; slot < kMaxCacheSlots; ++slot) {
    EXPECT_EQ(dictionary_->cacheSlot(slot).lastUse, 0u) << slot;
  }
  EXPECT_EQ(slotOf(u"gax"), 0);
  EXPECT_EQ(dictionary_->useClock(), 1u);
}

// Free slots fill from the last; once the cache is full a small sub-block replaces one of slots 4
// to 7 and a large one one of slots 0 to 2, each the least recently used of its class.
TEST_F(CacheTest, SizeClassesOfTheVictims) {
  load();
  const char16_t* fill[] = {u"aax", u"abx", u"acx", u"adx", u"aex", u"afx", u"agx", u"ahx"};
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(slotOf(fill[i]), 7 - i);
  EXPECT_EQ(slotOf(u"cax"), 7);
  EXPECT_EQ(slotOf(u"cbx"), 6);
  EXPECT_EQ(slotOf(u"ccx"), 5);
  EXPECT_EQ(slotOf(u"cdx"), 4);
  EXPECT_EQ(slotOf(u"cex"), 7);
  EXPECT_EQ(slotOf(u"zzaaaa"), 2);
  EXPECT_EQ(slotOf(u"aex"), 3);  // still there
  EXPECT_EQ(slotOf(u"ahx"), 0);
}

// With any number of slots every word reads back however the lookups jump around, and a
// sub-block just decoded is found in the cache again.
class SlotCountTest : public testing::TestWithParam<uint16_t> {};

TEST_P(SlotCountTest, RandomLookupsThrashingTheCache) {
  DictionaryFiles files;
  const Image image = buildImage(cacheSource());
  auto dictionary = files.load(image.bytes, GetParam());
  EXPECT_EQ(dictionary->cacheSize(), GetParam());
  std::mt19937 random(GetParam());
  std::uniform_int_distribution<size_t> pick(0, image.entries.size() - 1);
  for (int i = 0; i < 3000; ++i) {
    const size_t position = pick(random);
    const WordId id = makeWordId(static_cast<uint32_t>(position + 1), 2);
    ASSERT_EQ(wordAt(*dictionary, id), image.entries[position].text);
    uint32_t block = 0;
    uint32_t subBlock = 0;
    ASSERT_EQ(dictionary->locateEntry(id, &block, &subBlock), kResultSuccess);
    const std::u16string& text = image.entries[position].text;
    if (text.size() > 2 || (text.size() == 2 && text != u"bq")) {
      uint16_t slot = 0xFFFF;
      ASSERT_EQ(dictionary->findSlot(block, subBlock, &slot), 1) << "entry " << position + 1;
      EXPECT_LT(slot, GetParam());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(OneToEight, SlotCountTest, testing::Range<uint16_t>(1, 9));

TEST(CacheSizeTest, OutOfRangeSizesGiveEight) {
  EXPECT_EQ(CompressedDictionary(0).cacheSize(), 8);
  EXPECT_EQ(CompressedDictionary(9).cacheSize(), 8);
  EXPECT_EQ(CompressedDictionary(3).cacheSize(), 3);
  std::unique_ptr<CompressedDictionary> created(CompressedDictionary::create());
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->cacheSize(), 8);
}

// A sub-block whose text holds more or fewer units than its suffix lengths announce is refused
// (0) and never reaches a slot; the other sub-blocks read as before.
class DamagedTextTest : public testing::TestWithParam<uint32_t> {};

TEST_P(DamagedTextTest, SuffixLengthsThatDoNotMatchTheText) {
  const Image good = buildImage(cacheSource(GetParam()));
  // Sub-block "ab" of block "a": its first word "abx" has a suffix of one unit.
  const auto& block = good.layout.blocks[0];
  ASSERT_EQ(block.first, u'a');
  const auto& sub = block.subBlocks[1];
  ASSERT_EQ(sub.second, u'b');
  for (const int change : {+1, -1, +200}) {
    SCOPED_TRACE(change);
    DictionaryFiles files;
    Bytes bytes = good.bytes;
    bytes[sub.dataOffset + 5] = static_cast<uint8_t>(bytes[sub.dataOffset + 5] + change);
    auto dictionary = files.load(bytes);
    WordId id = 0;
    EXPECT_EQ(dictionary->lookupWord(u"abyy", 4, &id), kResultFalse);
    char16_t text[kWordBufferUnits];
    uint8_t attribute = 0;
    EXPECT_EQ(dictionary->getWord(makeWordId(sub.firstEntry, 2), text, &attribute), kResultFalse);
    EXPECT_EQ(dictionary->findSlot(0, 1, nullptr), 0);
    EXPECT_EQ(dictionary->lookupWord(u"acyy", 4, &id), kResultSuccess);
    EXPECT_EQ(wordAt(*dictionary, id), u"acyy");
  }
}

// Damaged coded text decodes into something else or nothing, never past the buffers.
TEST_P(DamagedTextTest, FlippedBytesOfTheText) {
  const Image good = buildImage(cacheSource(GetParam()));
  const auto& sub = good.layout.blocks.back().subBlocks.back();  // "zz", the large one
  std::mt19937 random(GetParam());
  for (int round = 0; round < 40; ++round) {
    DictionaryFiles files;
    Bytes bytes = good.bytes;
    const uint32_t textStart = sub.dataOffset + 5 + 2 * sub.wordCount;
    std::uniform_int_distribution<uint32_t> at(textStart, sub.dataOffset + sub.dataLength - 1);
    for (int flips = 0; flips < 1 + round % 4; ++flips) bytes[at(random)] ^= 1u << (round % 8);
    auto dictionary = files.load(bytes);
    WordId id = 0;
    const EngineResult result = dictionary->lookupWord(u"zzaaab", 6, &id);
    EXPECT_TRUE(result == kResultSuccess || result == kResultFalse || result == kResultNotFound)
        << result;
  }
}

INSTANTIATE_TEST_SUITE_P(Codecs, DamagedTextTest, testing::Values(0u, 1u, 2u, 4u, 6u, 8u, 10u));

TEST(DamagedTextTest, NulUnitInAnUncodedWordIsRefused) {
  DictionaryFiles files;
  Image image = buildImage(cacheSource(0));
  const auto& sub = image.layout.blocks[0].subBlocks[1];  // "ab": "abx", "abyy", "abzzz"
  const uint32_t text = sub.dataOffset + 5 + 2 * sub.wordCount;
  putUnit(image.bytes, text, 0);
  auto dictionary = files.load(image.bytes);
  WordId id = 0;
  EXPECT_EQ(dictionary->lookupWord(u"abyy", 4, &id), kResultFalse);
}

TEST(DamagedTextTest, LastSubBlockCutShortByTheSentinel) {
  for (const uint32_t codec : {0u, 8u}) {
    DictionaryFiles files;
    Image image = buildImage(cacheSource(codec));
    put32(image.bytes, image.layout.sentinelRecordOffset + 6, image.layout.dataEnd - 1);
    auto dictionary = files.load(image.bytes);
    WordId id = 0;
    EXPECT_EQ(dictionary->lookupWord(u"zzaaab", 6, &id), kResultFalse) << codec;
    EXPECT_EQ(dictionary->lookupWord(u"abyy", 4, &id), kResultSuccess);
  }
}

TEST_F(CacheTest, WordAccessAndMeaning) {
  load();
  dictionary_->setActive(0);
  const WordId own = makeWordId(5, 2);
  struct Case {
    const char16_t* text;
    uint64_t length;
    WordId id;
    uint8_t force;
    EngineResult result;
  } cases[] = {
      {nullptr, 3, own, 0, kResultBadArgument},
      {u"abc", 0, own, 0, kResultBadArgument},
      {u"a", 1, makeWordId(5, 9), 0, kResultSuccess},
      {u"abc", 3, makeWordId(5, 9), 0, 2},
      {u"abc", 3, own, 0, kResultRefused},
      {u"abc", 3, own, 1, kResultSuccess},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dictionary_->checkWordAccess(c.text, c.length, c.id, 0, c.force), c.result);
    EXPECT_EQ(dictionary_->checkWordAccessCased(c.text, c.length, c.id, c.force), c.result);
  }
  const std::u16string tooLong(255, u'a');
  EXPECT_EQ(dictionary_->checkWordAccess(tooLong.data(), 255, own, 0, 1), kResultNotFound);
  dictionary_->setActive(1);
  EXPECT_EQ(dictionary_->checkWordAccess(u"abc", 3, own, 0, 0), kResultSuccess);

  WordId id = 0;
  ASSERT_EQ(dictionary_->findWord(u"a", &id), kResultSuccess);
  EXPECT_EQ(dictionary_->isMeaningfulWord(id), 1);
  ASSERT_EQ(dictionary_->findWord(u"abyy", &id), kResultSuccess);
  EXPECT_EQ(dictionary_->isMeaningfulWord(id), 1);
  EXPECT_EQ(dictionary_->isMeaningfulWord(makeWordId(0, 2)), 0);
}

TEST(SingleUnitWordTest, PunctuationAloneIsNotMeaningful) {
  DictionaryFiles files;
  Source source;
  source.header = header();
  source.words = {{u"-", 0x02}, {u"-x", 0x02}, {u"7", 0x02}};
  auto dictionary = files.load(buildImage(source).bytes);
  WordId id = 0;
  ASSERT_EQ(dictionary->findWord(u"-", &id), kResultSuccess);
  EXPECT_EQ(dictionary->isMeaningfulWord(id), 0);
  ASSERT_EQ(dictionary->findWord(u"7", &id), kResultSuccess);
  EXPECT_EQ(dictionary->isMeaningfulWord(id), 1);
}

// Korean dictionaries store their words as jamo and look texts of syllables up decomposed.
TEST(KoreanLookupTest, SyllablesAreDecomposedAndComposedAgain) {
  DictionaryFiles files;
  Source source;
  source.header = header(kDictionaryKoreanB, u"korKR");
  for (const char16_t* word : {u"가방", u"가족", u"한국어", u"학교", u"나무", u"각"}) {
    char16_t jamo[64];
    ASSERT_EQ(hangulDecomposeSyllables(word, jamo), 1);
    source.words.push_back({jamo, 0x02});
  }
  auto dictionary = files.load(buildImage(source).bytes);
  for (const char16_t* word : {u"가방", u"한국어", u"각"}) {
    WordId id = 0;
    const size_t length = std::char_traits<char16_t>::length(word);
    ASSERT_EQ(dictionary->lookupWord(word, length, &id), kResultSuccess);
    char16_t composed[kWordBufferUnits];
    uint8_t attribute = 0;
    ASSERT_EQ(dictionary->getComposedWord(id, composed, &attribute), kResultSuccess);
    EXPECT_EQ(std::u16string(composed), word);
  }
  WordId id = 0;
  EXPECT_EQ(dictionary->lookupWord(u"가방X", 2, &id), kResultSuccess);
  EXPECT_EQ(dictionary->lookupWord(u"가\0방", 3, &id), kResultNotFound);
  // 614 syllables of five jamo each (a compound vowel and a compound final) decompose into 3070
  // units and a NUL; one more would not fit the buffer.
  const std::u16string longest(kKoreanMaxLookupUnits, u'\uAD05');
  EXPECT_EQ(dictionary->lookupWord(longest.data(), longest.size(), &id), kResultNotFound);
  const std::u16string tooLong(kKoreanMaxLookupUnits + 1, u'\uAD05');
  EXPECT_EQ(dictionary->lookupWord(tooLong.data(), tooLong.size(), &id), kResultNotFound);
}

// A Korean dictionary keeps the words whose reading decoded their sub-block: read again, they come
// back as stored while the slot keeps the sub-block decoded since. Words too long to keep, and
// more words than it keeps, still read whole and as written.
TEST(KoreanLookupTest, WordsReadAgainDecodeNoSubBlock) {
  DictionaryFiles files;
  Source source;
  source.header = header(kDictionaryKoreanB, u"korKR");
  const std::u16string jamo = u"ㄱㄴㄷㄹㅁㅂㅅㅇㅈㅊ";
  for (const char16_t* prefix : {u"ㄱㅏ", u"ㄱㅓ", u"ㄴㅏ", u"ㄴㅓ", u"ㄷㅏ", u"ㄷㅓ"}) {
    for (const char16_t first : jamo) {
      for (const char16_t second : jamo) source.words.push_back({prefix + std::u16string{first, second}, 0x02});
    }
  }
  const std::u16string longWord = u"ㄱㅏ" + std::u16string(30, u'ㅎ');
  source.words.push_back({longWord, 0x06});
  Image image = buildImage(source);
  auto dictionary = files.load(image.bytes, 1);
  std::map<std::u16string, WordId> ids;
  for (size_t i = 0; i < image.entries.size(); ++i)
    ids[image.entries[i].text] = makeWordId(static_cast<uint32_t>(i + 1), kDictionaryKoreanB);
  uint32_t block = 0;
  uint32_t subBlock = 0;
  ASSERT_EQ(dictionary->locateEntry(ids.at(u"ㄱㅏㄱㄱ"), &block, &subBlock), kResultSuccess);

  EXPECT_EQ(wordAt(*dictionary, ids.at(u"ㄱㅏㄱㄱ")), u"ㄱㅏㄱㄱ");
  EXPECT_EQ(wordAt(*dictionary, ids.at(u"ㄴㅏㄱㄱ")), u"ㄴㅏㄱㄱ");
  EXPECT_EQ(wordAt(*dictionary, ids.at(u"ㄱㅏㄱㄱ")), u"ㄱㅏㄱㄱ");
  EXPECT_EQ(dictionary->findSlot(block, subBlock, nullptr), 0) << "read again without decoding";

  for (int round = 0; round < 2; ++round) {
    uint8_t attribute = 0;
    EXPECT_EQ(wordAt(*dictionary, ids.at(longWord), &attribute), longWord);
    EXPECT_EQ(attribute, 0x06);
    EXPECT_EQ(wordAt(*dictionary, ids.at(u"ㄷㅓㅊㅊ")), u"ㄷㅓㅊㅊ");
  }
  for (int round = 0; round < 2; ++round) {
    for (const auto& [text, id] : ids) ASSERT_EQ(wordAt(*dictionary, id), text) << round;
  }
}

// Turkic dictionaries try the spelling variants of a text: dotless and dotted i.
TEST(TurkicLookupTest, VariantsOfTheText) {
  DictionaryFiles files;
  Source source;
  source.header = header(30, u"turTR");
  source.words = {{u"\u0131l\u0131k", 0x02}, {u"ilik", 0x02}, {u"kap\u0131", 0x02}};
  source.rows = {{u'i', u"\u0131"}};
  auto dictionary = files.load(buildImage(source).bytes);
  ASSERT_EQ(dictionary->usesTurkicCasing(), 1);
  WordId id = 0;
  ASSERT_EQ(dictionary->findWordText(u"kapi", &id), kResultSuccess);
  EXPECT_EQ(wordAt(*dictionary, id), u"kap\u0131");
  ASSERT_EQ(dictionary->lookupWordWithVariants(u"ilik", 4, &id), kResultSuccess);
  EXPECT_EQ(wordAt(*dictionary, id), u"ilik");
  EXPECT_EQ(dictionary->lookupWordWithVariants(u"ilix", 4, &id), kResultNotFound);
  EXPECT_EQ(dictionary->lookupWord(u"kapi", 4, &id), kResultNotFound);
  EXPECT_EQ(dictionary->lookupWordWithVariants(u"", 0, &id), kResultBadArgument);
  // The length-aware lookup every dictionary answers takes the variants too, and reads only the
  // units it is given.
  DictionaryBase* base = dictionary.get();
  ASSERT_EQ(base->lookupWordOfLength(u"kapinin", 4, &id), kResultSuccess);
  EXPECT_EQ(wordAt(*dictionary, id), u"kap\u0131");
  EXPECT_EQ(base->cjkBridge(), nullptr);
}

}  // namespace
}  // namespace dictionarytest

namespace dictionarytest {
namespace {

// A suffix length byte allows words of 257 units, more than a word buffer holds: such a word is
// returned cut to 254 units, also when it is composed, and no text of its length is looked up.
TEST(LongWordTest, WordsLongerThanTheBufferAreCut) {
  DictionaryFiles files;
  Source source;
  source.header = header();
  source.words = {{u"ab", 0x02}, {u"abc", 0x02}, {u"zz" + std::u16string(252, u'y'), 0x02}};
  source.rule = dictionaryfile::CodecRule::forced(0);
  Image image = buildImage(source);
  const auto& sub = image.layout.blocks.back().subBlocks.back();
  ASSERT_EQ(image.layout.dataEnd, image.bytes.size());
  // Three more units make the last word 257 units long.
  image.bytes[sub.dataOffset + 5] = 255;
  for (int i = 0; i < 3; ++i) image.bytes.insert(image.bytes.end(), {u'y', 0});
  put32(image.bytes, image.layout.sentinelRecordOffset + 6, image.layout.dataEnd + 6);
  auto dictionary = files.load(image.bytes);
  const WordId id = makeWordId(3, 2);
  EXPECT_EQ(dictionary->entryLength(id), 257u);
  EXPECT_EQ(wordAt(*dictionary, id), u"zz" + std::u16string(252, u'y'));
  char16_t composed[kWordBufferUnits];
  uint8_t attribute = 0;
  ASSERT_EQ(dictionary->getComposedWord(id, composed, &attribute), kResultSuccess);
  EXPECT_EQ(std::u16string(composed).size(), 254u);
  char16_t text[kWordBufferUnits];
  WordCursor cursor = {text, 0, 0, 0, 0, 0};
  ASSERT_EQ(dictionary->seekWord(id, &cursor), kResultSuccess);
  EXPECT_EQ(cursor.length, 257u);
  ASSERT_EQ(dictionary->readCursorWord(&cursor), kResultSuccess);
  EXPECT_EQ(std::u16string(text).size(), 254u);
  const std::u16string full = u"zz" + std::u16string(255, u'y');
  WordId found = 0;
  EXPECT_EQ(dictionary->lookupWord(full.data(), full.size(), &found), kResultNotFound);
  WordId first = 0;
  WordId last = 0;
  EXPECT_EQ(dictionary->findPrefixRangeAll(u"zzy", 3, &first, &last, 1, nullptr), kResultSuccess);
  EXPECT_EQ(first, id);
}

}  // namespace
}  // namespace dictionarytest
