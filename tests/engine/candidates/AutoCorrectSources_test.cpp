// The autocorrect list and locale-string sources: list entries starting with the typed text,
// compared ignoring case or by the key an ambiguous character was typed with, carry the text of
// their item in the target group; locale strings are matched to typed keys with their boundaries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../input/LocaleFixtures.h"
#include "CandidateFixtures.h"
#include "engine/corebuilders/CoreSuggestionServices.h"
#include "input/KeyMapIndex.h"
#include "input/KeyedToken.h"
#include "input/LocaleRegistry.h"
#include "support/KeyMapFiles.h"

namespace {

// Checks how typed tokens find autocorrect entries and locale strings, using one core with a key
// map and a small English locale attached. SetUp loads the key map, then the locale, builds the
// key map's indexes from it and hands both to the core with five replacement pairs. Both tests
// turn a row's text and attribute bytes into a token with compose, call the source under test and
// compare what it collected. The core is shared by the rows of a test, so a row sets the group
// filter it needs before its call.
class TypedSourcesTest : public testing::Test {
 protected:
  void SetUp() override {
    // The letters a, b and c share a key, and d shares one with the full stop. The rows below
    // depend on this: "ab" can stand for the start of "cat", and "xd" for "x.".
    const std::string layout = keymapfiles::writeKeyMapFile(
        dir_, "keys.vqm", 1, {{4, 0, 0, u"abc"}, {1, 0, 1, u"d."}, {2, 0, 2, u"x"}});
    ASSERT_TRUE(index_.load(layout.c_str(), KeyMap::kLoadFull));
    localetest::writeBytes(dir_ / "eng.abn",
                           localetest::describe("language eng\nregion US\nchar d 4\n"
                                                "string x.\nstring xb\nstring x\nstring y\n"));
    ASSERT_EQ(registry_.loadFile((dir_ / "eng.abn").c_str()), kResultSuccess);
    ASSERT_EQ(index_.buildIndexes(&registry_), kResultSuccess);
    ASSERT_EQ(core_.createCandidateTables(), kResultSuccess);
    core_.setKeyMapIndex(&index_);
    ASSERT_EQ(core_.attachLocaleRegistry(&registry_), kResultSuccess);
    // Rows start with group, item and text. Item 1 is Hello in group 0 and hullo in group 1, while
    // item 3 exists in group 0 alone and so has no counterpart in the target group.
    const ReplacementPair pairs[] = {
        {0, 1, u"Hello", 0}, {0, 2, u"cat", 0},   {0, 3, u"dog", 0},
        {1, 1, u"hullo", 0}, {1, 2, u"kitty", 0},
    };
    ASSERT_EQ(core_.setReplacementPairList(pairs, 5), kResultSuccess);
    core_.sourceState().autoCorrectGroup = 1;
  }
  // A typed token: text and one attribute byte per character (0x01 typed by an ambiguous key).
  void compose(KeyedToken* token, const std::u16string& text, std::vector<uint8_t> bytes) {
    ByteArray attributes;
    attributes.append(bytes.data(), bytes.size());
    KeyRecordPtrVector keys(text.size(), nullptr);
    // A failure here returns from compose alone; the test that called it carries on.
    ASSERT_TRUE(token->assignTail(kTokenWord, WideString(text.c_str()), 0, attributes, 0, keys, 0));
  }

  // The core is declared last and so destroyed first, while the key map index and the registry it
  // was given still exist.
  zomtest::TempDir dir_;
  KeyMapIndex index_;
  LocaleRegistry registry_;
  PredictionCore core_;
};

TEST_F(TypedSourcesTest, AutoCorrectEntries) {
  struct Case {
    const char* name;
    std::u16string typed;
    std::vector<uint8_t> attributes;
    // Nonzero compares by key. "ab" typed with two ambiguous keys then matches "cat", because c
    // and a lie on the same key as a and b, and item 2 of group 1 supplies kitty.
    uint32_t keyed;
    std::vector<uint32_t> groups;
    std::vector<std::u16string> texts;  // of the candidates, in list order
    std::vector<uint32_t> items;
  } cases[] = {
      {"equal text in another case", u"HELLO", {}, 0, {}, {u"hullo"}, {1}},
      {"a prefix; the target group's own entries match too",
       u"h",
       {},
       0,
       {},
       {u"hullo", u"hullo"},
       {1, 1}},
      {"a shorter entry never", u"helloo", {}, 0, {}, {}, {}},
      {"an item the target group lacks keeps its text", u"do", {}, 0, {}, {u"dog"}, {3}},
      {"a one-group filter", u"h", {}, 0, {1}, {u"hullo"}, {1}},
      {"an ambiguous key matched through the key map", u"ab", {1, 1}, 1, {}, {u"kitty"}, {2}},
      {"the same keys compared as text when not keyed", u"ab", {1, 1}, 0, {}, {}, {}},
  };
  for (const Case& c : cases) {
    core_.sourceState().groupFilter = c.groups;
    KeyedToken token;
    compose(&token, c.typed,
            c.attributes.empty() ? std::vector<uint8_t>(c.typed.size(), 0) : c.attributes);
    RankedSuggestion** candidates = core_.workingCandidates();
    // The working candidates belong to the core and are reused by the next row, so without the
    // reset a text or score left by an earlier row could satisfy the checks.
    for (uint16_t i = 0; i < 8; ++i) candidates[i]->reset();
    uint16_t count = 0;
    ASSERT_EQ(coreAutoCorrectSources(core_).addAutoCorrectCandidates(
                  &token, c.typed.c_str(), c.typed.size(), c.keyed, candidates, 8, &count),
              kResultSuccess)
        << c.name;
    ASSERT_EQ(count, c.texts.size()) << c.name;
    for (uint16_t i = 0; i < count; ++i) {
      const SuggestionWord& word = candidates[i]->word;
      EXPECT_EQ(std::u16string(word.text.data(), word.text.length()), c.texts[i]) << c.name;
      EXPECT_EQ(word.wordId, c.items[i]) << c.name;
      EXPECT_EQ(word.flags, kCandidateAutoCorrectEntry) << c.name;
      EXPECT_EQ(word.score, 1.0) << c.name;
      EXPECT_EQ(word.textLength, c.texts[i].size()) << c.name;
    }
  }
  // The count is read as well as written: starting at the capacity of 2 leaves no room, and the
  // call then succeeds even with a null token.
  uint16_t count = 2;
  EXPECT_EQ(coreAutoCorrectSources(core_).addAutoCorrectCandidates(
                nullptr, u"h", 1, 0, core_.workingCandidates(), 2, &count),
            kResultSuccess);
  EXPECT_EQ(count, 2) << "a full list takes nothing";
}

TEST_F(TypedSourcesTest, LocaleStrings) {
  struct Case {
    const char* name;
    std::u16string typed;
    std::vector<uint8_t> attributes;
    // Listed in sorted order, since the found strings are sorted before comparing. For "xd", "xb"
    // is left out because b is not on the key that typed d.
    std::vector<std::u16string> strings;
  } cases[] = {
      {"a full stop on the typed key; a shorter string ending at a boundary",
       u"xd",
       {0, 1},
       {u"x", u"x."}},
      {"an empty typed text matches every string", u"", {}, {u"x", u"x.", u"xb", u"y"}},
  };
  for (const Case& c : cases) {
    KeyedToken token;
    compose(&token, c.typed, c.attributes);
    std::vector<const LocaleStringItem*> found;
    ASSERT_EQ(coreAutoCorrectSources(core_).collectLocaleStringCandidates(&token, &found),
              kResultSuccess)
        << c.name;
    std::vector<std::u16string> texts;
    for (const LocaleStringItem* item : found) texts.emplace_back(item->text, item->length);
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, c.strings) << c.name;
  }
  PredictionCore bare;
  KeyedToken token;
  std::vector<const LocaleStringItem*> found;
  EXPECT_EQ(coreAutoCorrectSources(bare).collectLocaleStringCandidates(&token, &found),
            kResultSuccess);
  EXPECT_TRUE(found.empty()) << "no registry, no key map";
}

}  // namespace
