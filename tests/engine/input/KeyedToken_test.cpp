/*
 * Checks a token that keeps an attribute byte and a key map entry for each character beside its
 * text. The entries start as null; keyCodeAt() and keyInfoAt() look a character up in the index on
 * demand and store the entry found. Copies and clears have to keep text, bytes and entries in
 * step, one of each per character. The index must be loaded and built before the lookups, which
 * SetUp() does.
 */
#include "input/KeyedToken.h"

#include <gtest/gtest.h>

#include <string>

#include "support/KeyMapFiles.h"

namespace {

class KeyedTokenTest : public ::testing::Test {
 protected:
  // Key 4 has a, b and c, key 9 has d and é, and key 255 has z. Without buildIndexes() the tables
  // are empty and no lookup would find a key.
  void SetUp() override {
    const std::string path = keymapfiles::writeKeyMapFile(
        dir_, "keys.vqm", 1, {{4, 0, 0, u"abc"}, {9, 0, 1, u"d\u00E9"}, {255, 0, 2, u"z"}});
    ASSERT_TRUE(index_.load(path.c_str(), KeyMap::kLoadFull));
    ASSERT_EQ(index_.buildIndexes(nullptr), kResultSuccess);
  }

  // A composition token: text, one attribute byte per character, no key entries looked up yet.
  void compose(KeyedToken* token, const std::u16string& text, const std::vector<uint8_t>& bytes) {
    ByteArray attributes;
    attributes.append(bytes.data(), bytes.size());
    KeyRecordPtrVector keys(text.size(), nullptr);
    ASSERT_TRUE(
        token->assignTail(kTokenComposition, WideString(text.c_str()), 0, attributes, 0, keys, 0));
  }

  zomtest::TempDir dir_;
  KeyMapIndex index_;
};

TEST_F(KeyedTokenTest, KeyCodeAtLooksACharacterUpOnceAndCachesItsEntry) {
  KeyedToken token;
  compose(&token, u"aDq", {1, 0, 1});
  uint8_t code = 0;
  EXPECT_TRUE(token.keyCodeAt(0, &index_, &code));
  EXPECT_EQ(code, 4);
  const KeyMapIndexEntry* cached = token.keyRecords()[0];
  ASSERT_NE(cached, nullptr);
  EXPECT_TRUE(token.keyCodeAt(0, &index_, &code));
  EXPECT_EQ(token.keyRecords()[0], cached);

  // D has no key of its own: the lower-case retry finds d.
  EXPECT_TRUE(token.keyCodeAt(1, &index_, &code));
  EXPECT_EQ(code, 9);

  // No key, an index past the text, no key map: 255 and false, nothing cached.
  for (const auto& [index, map] : std::vector<std::pair<size_t, const KeyMapIndex*>>{
           {2, &index_}, {3, &index_}, {0, nullptr}}) {
    // Index 0 already has its entry, yet without a key map it answers false too: a cached entry
    // does not stand in for the map. The code is set to 0 so that the 255 is seen to be written.
    code = 0;
    EXPECT_FALSE(token.keyCodeAt(index, map, &code)) << index;
    EXPECT_EQ(code, kNoKeyCode);
  }
  EXPECT_EQ(token.keyRecords()[2], nullptr);
}

TEST_F(KeyedTokenTest, KeyOfId255CountsAsNoKeyButKeyInfoStillGivesItsCharacters) {
  KeyedToken token;
  compose(&token, u"z", {0});
  uint8_t code = 0;
  // The id 255 is the same value as kNoKeyCode, so this key cannot be told from a missing one by
  // its code. keyInfoAt() goes by the entry and does not have this limit.
  EXPECT_FALSE(token.keyCodeAt(0, &index_, &code));
  uint32_t count = 0;
  const char16_t* codes = nullptr;
  ASSERT_TRUE(token.keyInfoAt(0, &index_, &count, &codes));
  EXPECT_EQ(std::u16string(codes, count), u"z");
}

TEST_F(KeyedTokenTest, KeyInfoGivesTheCharactersOfTheKey) {
  KeyedToken token;
  compose(&token, u"\u00E9x", {0, 0});
  uint32_t count = 0;
  const char16_t* codes = nullptr;
  // Asking for é gives all characters of its key, d and é. The result is a pointer with a count,
  // so the string is built from both.
  ASSERT_TRUE(token.keyInfoAt(0, &index_, &count, &codes));
  EXPECT_EQ(std::u16string(codes, count), u"d\u00E9");
  EXPECT_NE(token.keyRecords()[0], nullptr);
  EXPECT_FALSE(token.keyInfoAt(1, &index_, &count, &codes));
  EXPECT_FALSE(token.keyInfoAt(5, &index_, &count, &codes));
}

TEST_F(KeyedTokenTest, AttributeBitsAreReadOnlyInsideTheBytes) {
  KeyedToken token;
  compose(&token, u"abcde", {0x01, 0x02, 0x04, 0x08, 0x0F});
  EXPECT_TRUE(token.attributeBit1(0));
  EXPECT_FALSE(token.attributeBit1(1));
  EXPECT_TRUE(token.attributeBit2(1));
  EXPECT_TRUE(token.attributeBit4(2));
  EXPECT_TRUE(token.attributeBit8(3));
  EXPECT_TRUE(token.attributeBit1(4) && token.attributeBit2(4) && token.attributeBit4(4) &&
              token.attributeBit8(4));
  // Index 5 is the first behind the five bytes, and an index out of range answers false.
  EXPECT_FALSE(token.attributeBit2(5));
  EXPECT_FALSE(token.attributeBit1(100));
}

TEST_F(KeyedTokenTest, LowercasedCopyKeepsTheKeysAndAttributesOfEachCharacter) {
  KeyedToken typed;
  compose(&typed, u"ABd", {0x05, 0x04, 0x01});
  uint8_t code = 0;
  // Only d is looked up, so entry 2 is not null and comparing it with the copied entry below means
  // something.
  ASSERT_TRUE(typed.keyCodeAt(2, &index_, &code));
  typed.setWordId(0x02000010);

  KeyedToken lowered;
  ASSERT_TRUE(lowered.assignLowercased(typed));
  EXPECT_EQ(std::u16string(lowered.textData(), lowered.textLength()), u"abd");
  EXPECT_EQ(lowered.kind(), kTokenComposition);
  EXPECT_EQ(lowered.wordId(), 0x02000010u);
  ASSERT_EQ(lowered.keyRecords().size(), 3u);
  EXPECT_EQ(lowered.keyRecords()[2], typed.keyRecords()[2]);
  EXPECT_TRUE(lowered.attributeBit4(0));
  EXPECT_TRUE(lowered.attributeBit1(2));
  EXPECT_EQ(std::u16string(typed.textData(), typed.textLength()), u"ABd");
}

TEST_F(KeyedTokenTest, CopiesAndClearsKeepOneEntryPerCharacter) {
  KeyedToken typed;
  compose(&typed, u"abcd", {1, 1, 0, 1});
  uint8_t code = 0;
  ASSERT_TRUE(typed.keyCodeAt(0, &index_, &code));

  KeyedToken prefix;
  ASSERT_TRUE(prefix.assignFromKeyed(typed, 2));
  EXPECT_EQ(prefix.textLength(), 2u);
  EXPECT_EQ(prefix.keyRecords().size(), 2u);
  EXPECT_EQ(prefix.attributes().length(), 2u);
  EXPECT_EQ(prefix.keyRecords()[0], typed.keyRecords()[0]);

  // From a plain token: fresh, not looked-up entries and zero attributes.
  Token plain;
  ASSERT_TRUE(plain.assign(kTokenWord, u"xyz", 3));
  KeyedToken fromPlain;
  // Filled from typed first, so that its four entries and set bits have to give way to three fresh
  // ones.
  fromPlain.assignFrom(typed);
  ASSERT_TRUE(fromPlain.assignFrom(plain));
  EXPECT_EQ(fromPlain.keyRecords(), KeyRecordPtrVector(3, nullptr));
  EXPECT_EQ(fromPlain.attributes().length(), 3u);
  EXPECT_FALSE(fromPlain.attributeBit1(0));

  // A copy of a keyed token's start through the Token part alone drops what was looked up.
  KeyedToken start;
  ASSERT_TRUE(start.assignFromToken(typed, 3));
  EXPECT_EQ(std::u16string(start.textData(), start.textLength()), u"abc");
  EXPECT_EQ(start.keyRecords(), KeyRecordPtrVector(3, nullptr));
  EXPECT_EQ(start.attributes().length(), 3u);
  EXPECT_FALSE(start.attributeBit1(0));

  fromPlain.clear();
  EXPECT_EQ(fromPlain.textLength(), 0u);
  EXPECT_TRUE(fromPlain.keyRecords().empty());
  EXPECT_EQ(fromPlain.attributes().length(), 0u);
  EXPECT_EQ(fromPlain.kind(), kTokenCleared);
}

TEST_F(KeyedTokenTest, AssignTailRefusesAStartBeyondItsSource) {
  KeyedToken token;
  ByteArray attributes;
  attributes.append(uint8_t{1});
  KeyRecordPtrVector keys(1, nullptr);
  EXPECT_FALSE(token.assignTail(kTokenWord, WideString(u"a"), 2, attributes, 0, keys, 0));
  EXPECT_FALSE(token.assignTail(kTokenWord, WideString(u"a"), 0, attributes, 2, keys, 0));
  EXPECT_FALSE(token.assignTail(kTokenWord, WideString(u"a"), 0, attributes, 0, keys, 2));
  // A start equal to the length is accepted: bytes and entries hold one item each and start at 1,
  // while the text from 1 is b.
  EXPECT_TRUE(token.assignTail(kTokenWord, WideString(u"ab"), 1, attributes, 1, keys, 1));
  EXPECT_EQ(std::u16string(token.textData(), token.textLength()), u"b");
}

// A start computed as an offset before the source's own start wraps around to a huge index.
TEST_F(KeyedTokenTest, AssignTailRefusesAWrappedStart) {
  KeyedToken token;
  ByteArray attributes;
  attributes.append(uint8_t{1});
  KeyRecordPtrVector keys(1, nullptr);
  // In unsigned 64-bit arithmetic 3 minus 5 is 2 to the power 64 minus 2, far past the one item in
  // each source.
  const size_t wrapped = static_cast<size_t>(uint64_t{3} - uint64_t{5});
  EXPECT_FALSE(
      token.assignTail(kTokenComposition, WideString(u"a"), 0, attributes, wrapped, keys, 0));
  EXPECT_FALSE(
      token.assignTail(kTokenComposition, WideString(u"a"), 0, attributes, 0, keys, wrapped));
  EXPECT_FALSE(
      token.assignTail(kTokenComposition, WideString(u"a"), wrapped, attributes, 0, keys, 0));
  // The refused calls left nothing in the token: two blank positions give exactly two bytes and
  // two null entries.
  EXPECT_TRUE(token.appendBlankKeyData(2));
  EXPECT_EQ(token.attributes().length(), 2u);
  EXPECT_EQ(token.keyRecords(), KeyRecordPtrVector(2, nullptr));
}

TEST(KeyedTokenTypeTest, TypeTagsTellKeyedTokensApart) {
  Token plain;
  KeyedToken keyed;
  const Token& asToken = keyed;
  // The tag is read through a Token reference and still names the derived type, so code that holds
  // a Token can find out whether it is a keyed one.
  EXPECT_EQ(asToken.typeTag(), KeyedToken::classTag());
  EXPECT_NE(plain.typeTag(), KeyedToken::classTag());
  EXPECT_EQ(plain.typeTag(), Token::classTag());
}

}  // namespace
