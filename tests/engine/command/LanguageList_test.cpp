/*
 * Tests the language list from its file image up to lookups by key, by language id and by best
 * match. Images are built in memory with the file writer, then loaded from a folder or straight
 * from their bytes, and damaged ones must be refused. Beside the loaded languages the list keeps a
 * table of interned tag pairs, whose keys count up from 1 in the order of first use, with 0
 * meaning no key. The expected keys therefore depend on the order of the calls within a test.
 */
#include "engine/command/LanguageList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/command/LanguageFileWriter.h"
#include "support/TempDir.h"

namespace {

// Asks for the size first and then fills a buffer of exactly that size; a size of 0 is how the
// writer refuses a record. The checks are EXPECTs because an ASSERT cannot be used in a function
// that returns a value.
std::vector<uint8_t> languageImage(std::initializer_list<LanguageFileRecord> records) {
  std::vector<uint8_t> bytes(languageFileSize(records.begin(), records.size()));
  EXPECT_FALSE(bytes.empty());
  EXPECT_TRUE(writeLanguageFile(records.begin(), records.size(), bytes.data(), bytes.size()));
  return bytes;
}

// Japanese listed before Korean, so that loading must sort them by id.
std::vector<uint8_t> sampleImage() {
  // Stored as 67, 66, 65, the languages load as index 0 English, 1 Korean and 2 Japanese.
  return languageImage({{67, u"ja-JP", "ja-JP-x-dict-general", "Jpan"},
                        {66, u"ko-KR", "ko-KR-x-dict-general", "Kore"},
                        {65, u"en-US", "en-US-x-dict-general", "Latn"}});
}

// Stores the low byte first, whatever the host's byte order: 1000, or 0x3E8, becomes E8 03 00 00.
// There is no range check, so at + 4 must not exceed the size of the image.
void putLe32(std::vector<uint8_t>* bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) (*bytes)[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Turns a failed lookup into a visible text, so that one comparison covers both the found and the
// missing case.
std::u16string codeOf(const LanguageList& list, uint32_t key) {
  char16_t code[260];
  return list.findCodeText(key, code, 260) ? std::u16string(code) : u"(none)";
}

TEST(LanguageListTest, LoadsFromTheDataFolderWithOrWithoutFinalSlash) {
  test::TempDir dir;
  const std::vector<uint8_t> image = sampleImage();
  dir.write("language.bin", std::string(image.begin(), image.end()));
  // A new list for each spelling keeps the second load from passing on languages left by the
  // first.
  for (const std::string& folder : {dir.path().string(), dir.path().string() + "/"}) {
    SCOPED_TRACE(folder);
    LanguageList list;
    ASSERT_TRUE(list.load(folder.c_str()));
    ASSERT_EQ(list.languageCount(), 3u);
    EXPECT_EQ(list.language(0).id, 65);
    EXPECT_STREQ(list.language(1).tag, "ko-KR-x-dict-general");
    EXPECT_STREQ(list.language(2).secondText, "Jpan");
    EXPECT_EQ(std::u16string(list.language(2).code), u"ja-JP");
  }
}

TEST(LanguageListTest, MissingFileOrFolderFailsToLoad) {
  test::TempDir dir;
  LanguageList list;
  EXPECT_FALSE(list.load(dir.path().c_str()));
  EXPECT_FALSE(list.load(""));
  EXPECT_FALSE(list.load(nullptr));
  // The folder name alone has 251 characters; with "/language.bin" the path comes to 264.
  const std::string tooLong = "/" + std::string(250, 'd');
  EXPECT_FALSE(list.load(tooLong.c_str())) << "a path that does not fit is never cut short";
}

TEST(LanguageListTest, LanguageIdsGiveKeysAndKeysGiveTextsAndCodes) {
  LanguageList list;
  const std::vector<uint8_t> image = sampleImage();
  ASSERT_TRUE(list.loadImage(image.data(), image.size()));
  // Loading hands out no keys. They come with the first request, so Korean gets 1 and English 2
  // although English has the lower id.
  const uint32_t korean = list.keyForLanguageId(66);
  const uint32_t english = list.keyForLanguageId(65);
  EXPECT_EQ(korean, 1u);
  EXPECT_EQ(english, 2u);
  EXPECT_EQ(list.keyForLanguageId(66), korean) << "a language is interned once";
  // An unknown id gives 0 and uses up no key, which is why key 3 is still unassigned further down.
  EXPECT_EQ(list.keyForLanguageId(99), 0u);

  TagPair pair{};
  ASSERT_TRUE(list.pairForKey(english, &pair));
  EXPECT_STREQ(pair.tag, "en-US-x-dict-general");
  EXPECT_STREQ(pair.secondText, "Latn");
  EXPECT_FALSE(list.pairForKey(3, &pair));

  EXPECT_EQ(codeOf(list, korean), u"ko-KR");
  EXPECT_EQ(codeOf(list, 3), u"(none)");
  char16_t small[5];
  EXPECT_FALSE(list.findCodeText(korean, small, 5)) << "five units and the NUL need six";
}

TEST(LanguageListTest, InterningMatchesAsAPattern) {
  // A stored pair without a second text does not satisfy a request that names one, so the second
  // call adds a new pair.
  LanguageList plainFirst;
  EXPECT_EQ(plainFirst.intern({"zh-TW", nullptr}), 1u);
  EXPECT_EQ(plainFirst.intern({"zh-TW", "A"}), 2u);

  // The other way round, a null second text in the request accepts whatever is stored, so the pair
  // with "A" is found again. Letter case is ignored in both texts.
  LanguageList qualifiedFirst;
  EXPECT_EQ(qualifiedFirst.intern({"zh-TW", "A"}), 1u);
  EXPECT_EQ(qualifiedFirst.intern({"zh-TW", nullptr}), 1u);
  EXPECT_EQ(qualifiedFirst.intern({"ZH-tw", "a"}), 1u);

  EXPECT_EQ(qualifiedFirst.intern({"", nullptr}), 0u);
  EXPECT_EQ(qualifiedFirst.intern({nullptr, nullptr}), 0u);
}

TEST(LanguageListTest, LanguagesWithoutTagGetNoKey) {
  // Interning an empty tag would add a new pair on every lookup: the table would grow for ever.
  LanguageList list;
  const std::vector<uint8_t> image = languageImage({{70, u"xx", "", ""}});
  // An empty tag does not make the file invalid: the language is loaded and merely gets no key.
  ASSERT_TRUE(list.loadImage(image.data(), image.size()));
  EXPECT_EQ(list.keyForLanguageId(70), 0u);
  EXPECT_EQ(list.keyForLanguageId(70), 0u);
  // Key 1 is still free here, which shows that the two lookups above added nothing to the table.
  EXPECT_EQ(list.intern({"en", nullptr}), 1u);
}

struct BestCase {
  const char* name;
  TagPair request;
  const char* bestTag;  // null: none found
};

TEST(LanguageListTest, FindBestDropsSubtagsUntilALanguageMatches) {
  // The order of these calls matters. "en-US-x-dict-mms" has no exact match, and of the two en-US
  // tags the one interned first wins: sms with key 2, not general with key 3.
  LanguageList list;
  list.intern({"ja-JP-x-dict-general", "Jpan"});
  list.intern({"en-US-x-dict-sms", "Latn"});
  list.intern({"en-US-x-dict-general", "Latn"});
  const BestCase cases[] = {
      {"full tag of an interned language",
       {"en-US-x-dict-general", nullptr},
       "en-US-x-dict-general"},
      {"last subtag dropped", {"ja-JP-x-dict-extra", nullptr}, "ja-JP-x-dict-general"},
      {"unknown ending falls back to the first of the language",
       {"en-US-x-dict-mms", nullptr},
       "en-US-x-dict-sms"},
      {"a bare language cannot pass the private-use subtag", {"en", nullptr}, nullptr},
      {"second text must agree", {"en-US-x-dict-general", "Latn"}, "en-US-x-dict-general"},
      {"second text differs", {"en-US-x-dict-general", "Cyrl"}, nullptr},
      {"no interned tag of the language", {"ko", nullptr}, nullptr},
      {"empty request", {"", nullptr}, nullptr},
  };
  for (const BestCase& c : cases) {
    SCOPED_TRACE(c.name);
    InternedTag best{};
    ASSERT_EQ(list.findBest(c.request, &best), c.bestTag != nullptr);
    if (c.bestTag == nullptr) continue;
    EXPECT_STREQ(best.tag, c.bestTag);
    TagPair pair{};
    ASSERT_TRUE(list.pairForKey(best.key, &pair));
    EXPECT_STREQ(pair.tag, c.bestTag) << "the copy carries the interned key";
    // A hit hands the caller a copy to release. A miss has already left the loop body through the
    // continue above.
    releaseInternedTag(&best);
  }
}

// The damage is a plain function pointer, so the lambdas in the table cannot capture anything and
// work on the image alone.
struct DamageCase {
  const char* name;
  void (*damage)(std::vector<uint8_t>*);
};

// Offsets in sampleImage(): count at 0, first record size at 4, first record at 8.
constexpr size_t kFirstRecord = 8;

TEST(LanguageListTest, ShortOrDamagedFilesAreRefused) {
  // In a record the tag offset is stored at 16 and the offset of the second text at 20, four bytes
  // each, so the fixed fields reach at least to 24. A record size of 20 or a tag offset of 4
  // therefore cannot be right. The image ends with the NUL of the last second text, which the last
  // case overwrites.
  const DamageCase cases[] = {
      {"empty", [](std::vector<uint8_t>* b) { b->clear(); }},
      {"count cut", [](std::vector<uint8_t>* b) { b->resize(3); }},
      {"count promises another record", [](std::vector<uint8_t>* b) { putLe32(b, 0, 4); }},
      {"impossible count", [](std::vector<uint8_t>* b) { putLe32(b, 0, 0xFFFFFFFF); }},
      {"record cut", [](std::vector<uint8_t>* b) { b->resize(b->size() - 5); }},
      {"record smaller than its fixed fields", [](std::vector<uint8_t>* b) { putLe32(b, 4, 20); }},
      {"record size past the end", [](std::vector<uint8_t>* b) { putLe32(b, 4, 0x7FFFFFF0); }},
      {"tag offset past the record",
       [](std::vector<uint8_t>* b) { putLe32(b, kFirstRecord + 16, 0xFFFFFFF0); }},
      {"tag offset inside the fixed fields",
       [](std::vector<uint8_t>* b) { putLe32(b, kFirstRecord + 16, 4); }},
      {"second offset past the record",
       [](std::vector<uint8_t>* b) { putLe32(b, kFirstRecord + 20, 1000); }},
      {"second text without its NUL", [](std::vector<uint8_t>* b) { b->back() = 'x'; }},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    LanguageList list;
    // Id 69 does not occur in the sample image, so finding it alone afterwards shows that a
    // refused image neither replaces nor extends the list.
    const std::vector<uint8_t> good = languageImage({{69, u"zh-TW", "zh-TW-x-dict-general", ""}});
    ASSERT_TRUE(list.loadImage(good.data(), good.size()));
    std::vector<uint8_t> bad = sampleImage();
    c.damage(&bad);
    EXPECT_FALSE(list.loadImage(bad.data(), bad.size()));
    ASSERT_EQ(list.languageCount(), 1u) << "the languages read before stay";
    EXPECT_EQ(list.language(0).id, 69);
  }
}

TEST(LanguageListTest, CodesAreCutToFiveUnits) {
  std::vector<uint8_t> image = languageImage({{65, u"en-US", "en", ""}});
  // The code begins 2 bytes into the record and takes 2 bytes a unit, so five units fill 10 bytes
  // and the sixth starts at 8 + 2 + 10 = 20. Without the cut the code would read "en-USZ".
  image[kFirstRecord + 2 + 10] = 'Z';  // the sixth unit, which should hold the NUL
  LanguageList list;
  ASSERT_TRUE(list.loadImage(image.data(), image.size()));
  EXPECT_EQ(std::u16string(list.language(0).code), u"en-US");
}

TEST(LanguageListTest, WriterRefusesRecordsItCannotStore) {
  // Six units are one more than a record can hold beside the NUL. A null tag is refused too,
  // unlike the empty tag that an earlier test stores.
  const LanguageFileRecord longCode{65, u"en-US1", "en", nullptr};
  const LanguageFileRecord noTag{65, u"en", nullptr, nullptr};
  EXPECT_EQ(languageFileSize(&longCode, 1), 0u);
  EXPECT_EQ(languageFileSize(&noTag, 1), 0u);
  const LanguageFileRecord good{65, u"en", "en", nullptr};
  // Eight bytes hold just the count and the first record size, so the record itself has no room.
  uint8_t small[8];
  EXPECT_FALSE(writeLanguageFile(&good, 1, small, sizeof small));
}

}  // namespace
