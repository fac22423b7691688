/*
 * Checks the three forms a keyboard layout takes: a packed blob with 32-bit offsets, a
 * single-block copy with pointers or offsets, and the layout in memory. twoKeyLayout supplies the
 * usual input, and packed turns a layout into bytes that the tests read at fixed offsets, damage
 * on purpose or unpack again. A blob goes through LayoutBlob, whose check has to refuse bad
 * offsets and counts. Sizes are spelled out as sums, so a change to a record's size or order shows
 * up here.
 */
#include "KeyboardLayout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/keyboard/KeyMapTestSupport.h"

namespace {

using keymaptest::charactersOf;
using keymaptest::OwnedLayout;

// memcpy reads the value in the machine's byte order and needs no aligned address, which a byte
// vector plus an offset does not promise.
uint32_t u32At(const uint8_t* bytes, size_t offset) {
  uint32_t value;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

void putU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// Blobs and unpacked key arrays come from malloc, so a unique_ptr has to release them with free
// instead of delete.
struct BlobDeleter {
  void operator()(void* bytes) const { std::free(bytes); }
};

// Packs the layout and returns its bytes.
std::vector<uint8_t> packed(KeyboardLayout& layout) {
  uint8_t* blob = nullptr;
  uint32_t length = 0;
  EXPECT_EQ(KeyboardLayout::pack(layout, &blob, &length), kKeyMapOk);
  // The holder frees the blob once the returned vector has its own copy of the bytes.
  std::unique_ptr<uint8_t, BlobDeleter> holder(blob);
  return std::vector<uint8_t>(blob, blob + length);
}

OwnedLayout twoKeyLayout() {
  OwnedLayout layout("en-US", "QWERTY", "Std", 1, 42);
  // The second key has two codes and just the second is flagged, which lets the tests tell code
  // flags from key flags and see that code offsets add up across keys.
  layout.key(1, 'Q', u"q", {0, 0, 1, 1}).key(3, 'E', u"e\u00E9", {0, 2, 1, 1}, {0, 0x40000});
  return layout;
}

TEST(KeyboardLayoutTest, TextsArePaddedToFourBytesAndAnEmptyOneTakesNoRoom) {
  // The size counts the terminator and rounds up to four: "en-US" needs 6 bytes and takes 8, "Std"
  // needs exactly 4, and "abcd" needs 5 and takes 8.
  EXPECT_EQ(packedTextSize("en-US"), 8u);
  EXPECT_EQ(packedTextSize(nullptr), 0u);
  EXPECT_EQ(packedTextSize(""), 0u);
  EXPECT_EQ(packedTextSize("QWERTY"), 8u);
  EXPECT_EQ(packedTextSize("Std"), 4u);
  EXPECT_EQ(packedTextSize("abcd"), 8u);

  OwnedLayout layout("en-US", "QWERTY", "Std", 1);
  const std::vector<uint8_t> blob = packed(layout.layout());
  EXPECT_EQ(blob.size(), 32u + 8 + 0 + 8 + 4);
  EXPECT_EQ(u32At(blob.data(), 4), 32u) << "tag";
  // Offset 0 stands for an absent text. It cannot be mistaken for a real one, as the header
  // occupies the first 32 bytes.
  EXPECT_EQ(u32At(blob.data(), 8), 0u) << "no qualifier";
  EXPECT_EQ(u32At(blob.data(), 12), 40u) << "name";
  EXPECT_EQ(u32At(blob.data(), 16), 48u) << "subname";
  EXPECT_EQ(u32At(blob.data(), 28), 0u) << "no keys, no key offset";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(blob.data() + 32), 8),
            std::string("en-US\0\0\0", 8));
}

TEST(KeyboardLayoutTest, PackWritesHeaderKeyRecordsAndCodes) {
  OwnedLayout layout = twoKeyLayout();
  const std::vector<uint8_t> blob = packed(layout.layout());
  const LayoutBlob view{blob.data(), static_cast<uint32_t>(blob.size())};
  ASSERT_EQ(view.check(), kKeyMapOk);
  EXPECT_EQ(view.size(), blob.size());
  EXPECT_EQ(u32At(blob.data(), 0), 42u);
  EXPECT_EQ(u32At(blob.data(), 20), 1u);
  EXPECT_EQ(u32At(blob.data(), 24), 2u);
  EXPECT_EQ(u32At(blob.data(), 28), 32u);
  // Key records are 36 bytes each and follow the 32-byte header, so the second starts at 68.
  const uint8_t* second = blob.data() + 32 + 36;
  EXPECT_EQ(u32At(second, 0), 3u);
  EXPECT_EQ(u32At(second, 4), uint32_t{'E'});
  EXPECT_EQ(u32At(second, 8), 2u);
  // The codes follow both records, at 32 + 72 = 104. The first key's one code takes 8 bytes, which
  // puts this key's codes at 112.
  EXPECT_EQ(u32At(second, 12), 32u + 2 * 36 + 8) << "after the first key's code";
  EXPECT_EQ(u32At(second, 16), 0x40000u) << "key flags: the OR of its codes' flags";
  EXPECT_EQ(u32At(second, 24), 2u) << "column";
  // A code is a character and its flags, 4 bytes each, so the second code's character is at 112 +
  // 8 = 120 and its flags are at 124.
  EXPECT_EQ(u32At(blob.data(), u32At(second, 12) + 8), 0xE9u);
  EXPECT_EQ(u32At(blob.data(), u32At(second, 12) + 12), 0x40000u);
}

TEST(KeyboardLayoutTest, UnpackGivesTheLayoutBack) {
  OwnedLayout layout = twoKeyLayout();
  // The 64 bytes in front of the blob are the room that unpack fills with the KeyboardLayout
  // header.
  std::vector<uint8_t> block(64);
  const std::vector<uint8_t> blob = packed(layout.layout());
  block.insert(block.end(), blob.begin(), blob.end());
  // The pointer is taken after the insert, which may have moved the vector's storage.
  const LayoutBlob view{block.data() + 64, static_cast<uint32_t>(blob.size())};
  auto* header = reinterpret_cast<KeyboardLayout*>(block.data());
  ASSERT_EQ(view.unpack(header), kKeyMapOk);
  // unpack allocates the key array apart from the block, and the caller has to free it.
  std::unique_ptr<LayoutKey, BlobDeleter> keys(header->keys);
  EXPECT_TRUE(denotesSameLayout(header->descriptor, layout.descriptor()));
  EXPECT_EQ(header->descriptor.id, 42u);
  ASSERT_EQ(header->keyCount, 2u);
  EXPECT_EQ(header->keys[1].keyId, 3u);
  EXPECT_EQ(charactersOf(header->keys[1]), u"e\u00E9");
  EXPECT_EQ(header->keys[1].codes[1].flags, 0x40000u);
  EXPECT_EQ(header->keys[1].geometry[1], 2u);
}

// Damaged blobs: each field that leads somewhere is made to lead outside the blob.
struct DamageCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  size_t offset;  // of the u32 to overwrite; SIZE_MAX: cut the blob instead
  uint32_t value;
};

class LayoutBlobDamageTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(LayoutBlobDamageTest, IsRefusedBeforeAnyOffsetIsFollowed) {
  OwnedLayout layout = twoKeyLayout();
  std::vector<uint8_t> blob = packed(layout.layout());
  const DamageCase& c = GetParam();
  if (c.offset == SIZE_MAX) {
    blob.resize(c.value);
  } else {
    // Offset 1000 stands for the blob's last four bytes, where the subname lies, since their
    // position depends on the blob's length.
    putU32(blob, c.offset == 1000 ? blob.size() - 4 : c.offset, c.value);
  }
  const LayoutBlob view{blob.data(), static_cast<uint32_t>(blob.size())};
  EXPECT_EQ(view.check(), kKeyMapBadContainer);
}

// The intact blob has 148 bytes. Some values would pass a check done in 32 bits: the key offset
// 0xFFFFFFF0 plus 72 bytes of records wraps to 56, and 0x20000000 codes of 8 bytes wrap to 0. The
// misaligned code offset, 106, lies inside the blob but is no multiple of 4. The subname's
// replacement has no zero byte, so the text would run past the end.
INSTANTIATE_TEST_SUITE_P(
    Damage, LayoutBlobDamageTest,
    ::testing::Values(DamageCase{"ShorterThanItsHeader", SIZE_MAX, 31},
                      DamageCase{"KeysCutOff", SIZE_MAX, 32 + 36 + 10},
                      DamageCase{"TagBeyondTheBlob", 4, 5000}, DamageCase{"TagInTheHeader", 4, 8},
                      DamageCase{"SubnameWithoutNul", 1000, 0x64745320},
                      DamageCase{"HugeKeyCount", 24, 0xFFFFFFFF},
                      DamageCase{"KeyOffsetBeyond", 28, 0xFFFFFFF0},
                      DamageCase{"KeyOffsetInTheHeader", 28, 4},
                      DamageCase{"CodeOffsetBeyond", 32 + 12, 0x7FFFFFFC},
                      DamageCase{"CodeOffsetMisaligned", 32 + 12, 32 + 2 * 36 + 2},
                      DamageCase{"CodeCountBeyond", 32 + 8, 0x20000000}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

TEST(KeyboardLayoutTest, CopyMakesOneBlockWithItsKeysApart) {
  OwnedLayout layout = twoKeyLayout();
  layout.qualifier("Latn");
  KeyboardLayout* copy = nullptr;
  ASSERT_EQ(KeyboardLayout::copy(layout.layout(), &copy, false), kKeyMapOk);
  // In memory the header takes 64 bytes, a key 48 and a code 8. The texts add 8 for the tag, 8 for
  // "Latn", 8 for the name and 4 for the subname, 212 in total.
  EXPECT_EQ(layout.layout().packedSize(), 64u + 2 * 48 + 3 * 8 + 8 + 8 + 8 + 4);
  EXPECT_TRUE(denotesSameLayout(copy->descriptor, layout.descriptor()));
  EXPECT_STREQ(copy->descriptor.languageQualifier, "Latn");
  ASSERT_EQ(copy->keyCount, 2u);
  EXPECT_EQ(charactersOf(copy->keys[1]), u"e\u00E9");
  const auto* block = reinterpret_cast<const uint8_t*>(copy);
  const auto* codes = reinterpret_cast<const uint8_t*>(copy->keys[1].codes);
  EXPECT_TRUE(codes > block && codes < block + layout.layout().packedSize());
  KeyboardLayout::destroy(copy);
}

TEST(KeyboardLayoutTest, CopyWithOffsetsKeepsEverythingInTheBlock) {
  OwnedLayout layout = twoKeyLayout();
  KeyboardLayout* copy = nullptr;
  ASSERT_EQ(KeyboardLayout::copy(layout.layout(), &copy, true), kKeyMapOk);
  // With the last argument true the pointer members hold distances from the start of the block, so
  // they must not be followed until relocate has turned them into addresses. The keys come right
  // after the header, and the texts after keys and codes, at 184.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(copy->keys), 64u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(copy->descriptor.languageTag), 64u + 2 * 48 + 3 * 8);
  ASSERT_EQ(KeyboardLayout::relocate(copy), kKeyMapOk);
  EXPECT_STREQ(copy->descriptor.layoutName, "QWERTY");
  EXPECT_EQ(charactersOf(copy->keys[0]), u"q");
  KeyboardLayout::destroy(copy);
}

TEST(KeyboardLayoutTest, DescriptorCopyHoldsItsTextsFrom48On) {
  OwnedLayout layout = twoKeyLayout();
  LayoutDescriptor* copy = nullptr;
  ASSERT_EQ(copyLayoutDescriptor(layout.descriptor(), &copy, false), kKeyMapOk);
  EXPECT_EQ(packedDescriptorSize(layout.descriptor()), 48u + 8 + 8 + 4);
  // The descriptor takes 48 bytes and its texts follow in the same block, so one free releases
  // everything.
  EXPECT_EQ(reinterpret_cast<const char*>(copy) + 48, copy->languageTag);
  EXPECT_EQ(copy->id, 42u);
  EXPECT_EQ(copy->languageQualifier, nullptr);
  EXPECT_TRUE(denotesSameLayout(*copy, layout.descriptor()));
  std::free(copy);
}

TEST(KeyboardLayoutTest, SameLayoutComparesTagsTypesNamesAndSubnames) {
  const LayoutDescriptor base{1, "zh-TW", nullptr, "Zhuyin", "Std", 2};
  struct Case {
    const char* name;
    LayoutDescriptor other;
    bool same;
  };
  // The second descriptor may be a pattern. Tags ignore case and accept a wildcard, while names
  // are compared exactly. A qualifier in the pattern has to be matched, so "Hant" fails against a
  // base without one, but an empty qualifier asks for nothing.
  const Case cases[] = {
      {"IdIgnored", {9, "zh-TW", nullptr, "Zhuyin", "Std", 2}, true},
      {"TagCase", {1, "ZH-tw", nullptr, "Zhuyin", "Std", 2}, true},
      {"TagWildcard", {1, "zh-*", nullptr, "Zhuyin", "Std", 2}, true},
      {"OtherRegion", {1, "zh-HK", nullptr, "Zhuyin", "Std", 2}, false},
      {"OtherType", {1, "zh-TW", nullptr, "Zhuyin", "Std", 3}, false},
      {"NameCase", {1, "zh-TW", nullptr, "zhuyin", "Std", 2}, false},
      {"OtherSubname", {1, "zh-TW", nullptr, "Zhuyin", "Alt", 2}, false},
      {"PatternQualifier", {1, "zh-TW", "Hant", "Zhuyin", "Std", 2}, false},
      {"EmptyPatternQualifier", {1, "zh-TW", "", "Zhuyin", "Std", 2}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(denotesSameLayout(base, c.other), c.same) << c.name;
  }
  const LayoutDescriptor absent{1, "ko", nullptr, nullptr, nullptr, 0};
  const LayoutDescriptor empty{1, "ko", nullptr, "", "", 0};
  EXPECT_TRUE(denotesSameLayout(absent, empty)) << "an empty text is stored as none";
}

}  // namespace
