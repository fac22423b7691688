// Typing through the IMELib layer on the real engine over a copy of the default data set, as the
// service types what the HMI sends: what a user finds in the candidate list.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ime_kj/IMELib.h"
#include "ime_kj/ImeConstants.h"
#include "support/TempDir.h"

namespace imelibtyping {
namespace {

class IMELibTypingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"data", "backup"}) {
      std::filesystem::copy(IME_DEFAULT_DATA_DIR, dir_.path() / folder,
                            std::filesystem::copy_options::recursive);
    }
    ASSERT_EQ(
        IMELib_CreateFramework((dir_.path() / "data").c_str(), (dir_.path() / "backup").c_str()),
        0);
  }
  void TearDown() override { EXPECT_EQ(IMELib_DestroyFramework(), 0); }

  // Each UTF-16 unit is one symbol.
  static void type(const std::u16string& keys) {
    for (char16_t key : keys) ASSERT_EQ(IMELib_AddSymbol(key), 0) << static_cast<int>(key);
  }
  static std::vector<std::string> build() {
    int count = 0;
    std::vector<std::string> list;
    EXPECT_EQ(IMELib_BuildCandidates(&count, &list), 0);
    return list;
  }
  static bool holds(const std::vector<std::string>& list, const std::string& text) {
    return std::find(list.begin(), list.end(), text) != list.end();
  }
  static std::string shown(const std::vector<std::string>& list) {
    std::string text;
    for (size_t i = 0; i < list.size() && i < 10; ++i) text += "\"" + list[i] + "\" ";
    return text;
  }

  test::TempDir dir_;
};

TEST_F(IMELibTypingTest, RomajiWordsConvertAsTheirKanaDo) {
  ASSERT_EQ(IMELib_Init(ime::kJaJp), 0);
  ASSERT_EQ(IMELib_SetInputMode(ime::kInputModeJapanese8), 0);
  const struct {
    std::u16string romaji;
    std::string kana;
    std::string word;
  } cases[] = {
      {u"sushi", "すし", "寿司"},
      {u"denwa", "でんわ", "電話"},
      {u"watashi", "わたし", "私"},
      {u"nihongo", "にほんご", "日本語"},
      {u"arigatou", "ありがとう", "有難う"},
      {u"nankyoku", "なんきょく", "南極"},  // once an empty page
  };
  for (const auto& c : cases) {
    ASSERT_EQ(IMELib_RemoveAllSymbols(), 0);
    type(c.romaji);
    EXPECT_EQ(IMELib_GetSpelling(), c.kana);
    const std::vector<std::string> list = build();
    EXPECT_TRUE(holds(list, c.word)) << c.kana << ": " << shown(list);
  }
}

TEST_F(IMELibTypingTest, KanaPrefixesOfferTheWordTheyBeginBeforeConversionsOfADanglingKana) {
  ASSERT_EQ(IMELib_Init(ime::kJaJp), 0);
  ASSERT_EQ(IMELib_SetInputMode(ime::kInputModeJapanese9), 0);
  const struct {
    std::u16string kana;
    std::string word;
    size_t within;         // the word stands among the first `within` candidates
    std::string dangling;  // a conversion of the reading as typed that goes after it, if shown
                           // (empty: none claimed)
  } cases[] = {
      {u"かくに", "確認", 1, "書くに"},    // 書くに, 角煮 read the reading as typed
      {u"しゅっぱ", "出発", 5, "種っぱ"},  // a small っ left dangling
      {u"かいさ", "改札", 5, ""},
      {u"けいた", "携帯", 5, "啓太"},  // a name of the whole reading
      {u"ゆうび", "郵便", 5, "優美"},
      {u"にほ", "日本", 1, "仁保"},
      {u"でんわ", "電話", 1, "電話番号"},  // a whole word keeps its conversion first
  };
  for (const auto& c : cases) {
    ASSERT_EQ(IMELib_RemoveAllSymbols(), 0);
    type(c.kana);
    const std::vector<std::string> list = build();
    const auto word = std::find(list.begin(), list.end(), c.word);
    EXPECT_LT(word - list.begin(), static_cast<std::ptrdiff_t>(c.within))
        << c.word << ": " << shown(list);
    EXPECT_LT(word, std::find(list.begin(), list.end(), c.dangling))
        << c.word << " after " << c.dangling << ": " << shown(list);
  }
}

TEST_F(IMELibTypingTest, ATypedNumberLeadsItsWrittenForms) {
  ASSERT_EQ(IMELib_Init(ime::kEnUs), 0);
  type(u"2026");
  const std::vector<std::string> list = build();
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list.front(), "2026") << shown(list);
  EXPECT_TRUE(holds(list, "2,026")) << shown(list);
}

TEST_F(IMELibTypingTest, ASelectedWordIsTheContextOfTheNextOne) {
  ASSERT_EQ(IMELib_Init(ime::kEnUs), 0);
  std::vector<std::string> after[2];
  const std::u16string words[] = {u"united", u"hello"};
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(IMELib_Clear(), 0);
    type(words[i]);
    const std::vector<std::string> typed = build();
    const std::string word(words[i].begin(), words[i].end());
    const auto at = std::find(typed.begin(), typed.end(), word);
    ASSERT_NE(at, typed.end()) << shown(typed);
    ASSERT_EQ(IMELib_SelectCandidate(static_cast<int>(at - typed.begin())), 0);
    after[i] = build();
  }
  EXPECT_TRUE(holds(after[0], "states")) << shown(after[0]);
  EXPECT_NE(after[0], after[1]) << shown(after[1]);
}

}  // namespace
}  // namespace imelibtyping
