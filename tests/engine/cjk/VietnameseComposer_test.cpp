/*
 * Types Vietnamese words key by key through a VietnameseComposer and compares the composed text
 * with tables of expected words. typeWord() feeds each composed word back in as the start of the
 * next step, so marks, tones and undoing build on earlier results. The remaining tests call
 * compose() directly to check a cursor inside the word, the return value and the limits of the
 * buffer, and they set the pending state by hand to show how a repeated key is undone.
 */
#include "engine/cjk/VietnameseComposer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Values for setMode(). kBoth accepts the keys of the other two in the same composer; mode 1, the
// default, composes nothing.
constexpr uint32_t kVni = 2;
constexpr uint32_t kTelex = 4;
constexpr uint32_t kBoth = 8;

// Types the keys one after the other into an empty word, composing after every key from the
// second on, as the engine session does with the cursor at the end of the word.
std::u16string typeWord(VietnameseComposer& composer, const std::u16string& keys) {
  std::u16string word;
  for (char16_t key : keys) {
    word += key;
    // A mark or tone key needs a letter before it, so a single unit has nothing to compose.
    if (word.size() < 2) continue;
    // The zeroed buffer holds a copy of the word and keeps it terminated, since the result is read
    // back up to the first NUL. When compose() returns false the word stays as typed, with the new
    // key at its end.
    char16_t buffer[kVietnameseWordUnits] = {};
    std::copy(word.begin(), word.end(), buffer);
    if (composer.compose(word.data(), word.size(), word.size(), buffer)) word = buffer;
  }
  return word;
}

std::vector<std::u16string> split(const std::u16string& list) {
  std::vector<std::u16string> out;
  size_t start = 0;
  while (start <= list.size()) {
    // After the last item find() gives npos, which is limited to the end of the list, and the step
    // of two then ends the loop. For "as, af" the ends are 2 and 6, and start goes 0, 4, 8.
    const size_t end = std::min(list.find(u", ", start), list.size());
    out.push_back(list.substr(start, end - start));
    start = end + 2;
  }
  return out;
}

TEST(VietnameseComposerTest, TheExampleTable) {
  struct Row {
    uint32_t mode;
    std::u16string keys;
    std::u16string words;
  };
  // Items at the same place in keys and words belong together. A repeated key takes back its own
  // effect and stays as a letter: "aass" goes a, â, ấ and then âs. A tone needs a possible
  // syllable, so "ats" becomes át while "abs" stays. In the VNI rows a digit that does not fit the
  // vowel is kept, as in á7 for "a17".
  const Row rows[] = {
      {kTelex, u"as, af, ar, ax, aj", u"á, à, ả, ã, ạ"},
      {kTelex, u"aa, aw, ee, oo, ow, uw, dd", u"â, ă, ê, ô, ơ, ư, đ"},
      {kTelex, u"aas, asa, aws, awf", u"ấ, ấ, ắ, ằ"},
      {kTelex, u"asf, afs", u"à, á"},
      {kTelex, u"aass, aasf, aasa, awsw, awsa, oosw", u"âs, ầ, áa, áw, ắa, ốw"},
      {kTelex, u"uww, owuw, uwoww", u"ưw, ơuw, ưow"},
      {kTelex, u"ass, aaa, aww, ddd", u"as, aa, aw, dd"},
      {kTelex, u"oow, owo, aaw, awa", u"ơ, ô, ă, â"},
      {kTelex, u"ew, iw, yw", u"ew, iw, yw"},
      {kTelex, u"hoas, khoer, thuys, muaf", u"hóa, khỏe, thúy, mùa"},
      {kTelex, u"quys, gis, nghiax, khuyar, gias", u"quý, gí, nghĩa, khuỷa, giá"},
      {kTelex, u"tieengs, vieetj, muoons, ddaay, xoong", u"tiếng, việt, muốn, đây, xông"},
      {kTelex, u"uow, uwow, nguowif, uwowix", u"ưo, ươ, ngưòi, ưỡi"},
      {kTelex, u"abs, als, ats, anhs, acs", u"abs, als, át, ánh, ác"},
      {kTelex, u"aew, iaw, dad", u"ăe, iă, đa"},
      {kTelex, u"Aa, AW, aS, OWS, Dd, VIEETJ", u"Â, Ă, á, Ớ, Đ, VIỆT"},
      {kVni, u"a1, a2, a3, a4, a5", u"á, à, ả, ã, ạ"},
      {kVni, u"a6, a7, a8, o7, u7, d9", u"â, a7, ă, ơ, ư, đ"},
      {kVni, u"a12, a61, a16, a81", u"à, ấ, ấ, ắ"},
      {kVni, u"a11, a66, d99, D99", u"a1, a6, d9, D9"},
      {kVni, u"a612, a611, a616, a818", u"ầ, â1, á6, á8"},
      {kVni, u"a17, o18, u16, e17", u"á7, ó8, ú6, é7"},
      {kVni, u"hoa1, khoe3, thuy1, quy1, gi1, nghia4", u"hóa, khỏe, thúy, quý, gí, nghĩa"},
      {kVni, u"tie6ng1, muo6n1, d9a6y, u7o7", u"tiếng, muốn, đây, ươ"},
      // The tone goes on the vowel with the horn, not on the i after it.
      {kVni, u"ngu7o7i2, u7o7i4, hoai2", u"người, ưỡi, hoài"},
      {kVni, u"as, dd", u"as, dd"},
      {kTelex, u"a1, d9", u"a1, d9"},
      {kBoth, u"as, a1, dd, d9, tieengs, tie6ng1", u"á, á, đ, đ, tiếng, tiếng"},
  };
  for (const Row& row : rows) {
    const std::vector<std::u16string> keys = split(row.keys);
    const std::vector<std::u16string> words = split(row.words);
    // Must stop the test, because the loop indexes both lists by the same number.
    ASSERT_EQ(keys.size(), words.size());
    for (size_t i = 0; i < keys.size(); ++i) {
      // Each word gets its own composer, since the undo memory left by one word could change how
      // the next is composed.
      VietnameseComposer composer;
      composer.setMode(row.mode);
      const std::u16string typed = typeWord(composer, keys[i]);
      // Narrowing unit by unit is enough here because the keys are plain ASCII.
      EXPECT_EQ(typed, words[i]) << "mode " << row.mode << ", keys "
                                 << std::string(keys[i].begin(), keys[i].end());
    }
  }
}

TEST(VietnameseComposerTest, ModeOneComposesNothing) {
  VietnameseComposer composer;
  EXPECT_EQ(composer.mode(), 1u);
  EXPECT_EQ(typeWord(composer, u"tieengs"), u"tieengs");
  // Choosing a composing mode builds the tables, and going back to mode 1 drops them again.
  composer.setMode(kTelex);
  EXPECT_TRUE(composer.tablesBuilt());
  composer.setMode(1);
  EXPECT_FALSE(composer.tablesBuilt());
  EXPECT_EQ(typeWord(composer, u"aas"), u"aas");
  EXPECT_EQ(typeWord(composer, u"a1"), u"a1");
}

TEST(VietnameseComposerTest, TheCursorInsideAWord) {
  VietnameseComposer composer;
  composer.setMode(kTelex);
  char16_t word[kVietnameseWordUnits] = u"asnh";
  // The second argument is the cursor and the third the length. With the cursor at 2 the s before
  // it acts as the tone key, and "nh" behind it is carried over into ánh.
  EXPECT_TRUE(composer.compose(u"asnh", 2, 4, word));
  EXPECT_EQ(std::u16string(word), u"ánh");
  char16_t unchanged[kVietnameseWordUnits] = u"tnh";
  EXPECT_TRUE(composer.compose(u"tnh", 2, 3, unchanged))
      << "with text after the cursor the word is always given back";
  EXPECT_EQ(std::u16string(unchanged), u"tnh");
  char16_t atEnd[kVietnameseWordUnits] = u"tn";
  // At the end of the word an unchanged text gives false, so the return value means "changed" only
  // there.
  EXPECT_FALSE(composer.compose(u"tn", 2, 2, atEnd));
  EXPECT_EQ(std::u16string(atEnd), u"tn");
  char16_t shorter[kVietnameseWordUnits] = u"ab";
  EXPECT_FALSE(composer.compose(u"abc", 3, 2, shorter)) << "a word shorter than the cursor";
}

TEST(VietnameseComposerTest, TheUndoMemoryIsThePendingState) {
  VietnameseComposer composer;
  composer.setMode(kTelex);
  EXPECT_EQ(composer.pendingState(), 0u);
  EXPECT_EQ(typeWord(composer, u"aaf"), u"ầ");
  const uint32_t remembered = composer.pendingState();
  // The upper 16 bits hold the vowel as it was before the key and the lower 16 bits the key
  // itself, so â and f give 0x00E20066.
  EXPECT_EQ(remembered, uint32_t{u'â'} << 16 | u'f');
  // Without the memory a tone key on a vowel with two marks changes the tone; with it the key
  // undoes its own last application.
  composer.setPendingState(0);
  EXPECT_EQ(typeWord(composer, u"tấf"), u"tầ");
  // The memory has to outlast the compose() call made when ấ is added. The key f then matches it,
  // so the remembered â is put back and f is added as a letter.
  composer.setPendingState(remembered);
  EXPECT_EQ(typeWord(composer, u"tấf"), u"tâf");
}

TEST(VietnameseComposerTest, AWordOfTooManyUnitsIsLeftAlone) {
  VietnameseComposer composer;
  composer.setMode(kTelex);
  // Exactly as many units as the buffer has, which leaves no room for the terminator. The call
  // reports no change, yet the buffer receives as much of the text as fits.
  std::u16string typed(kVietnameseWordUnits, u'a');
  char16_t word[kVietnameseWordUnits] = {};
  EXPECT_FALSE(composer.compose(typed.data(), typed.size(), typed.size(), word));
  EXPECT_EQ(std::u16string(word).size(), kVietnameseWordUnits - 1) << "bounded by the buffer";
}

}  // namespace
