// The tone key of Zhuyin sentence input, through a session with the engine's own core on a copy
// of the default data set and a keypad whose "*" key is the tone key: each press puts the next
// tone mark that makes a known reading after the syllable, in place of the mark before it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "DefaultDataSession.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"

namespace sessiontonekey {
namespace {

constexpr uint8_t kTraditionalChinese = 69;

TEST(SessionToneKey, TheToneKeyMarksTheSyllableAndCyclesThroughItsTones) {
  zomtest::ScopedSystemContext context;
  zomtest::TempDir dir;
  sessiontest::DefaultDataSession engine(IME_DEFAULT_DATA_DIR, dir / "data");
  ASSERT_EQ(engine.open(), kResultSuccess);
  EngineSession& session = engine.session();
  // The keypad joins the key map when it is loaded again.
  const std::string keypad = dir / "data/Lang/tonekeypad.vqm";
  const std::string command =
      std::string("'") + IME_KEYMAP_TOOL + "' vqm '" + IME_TONE_KEYPAD + "' '" + keypad + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const uint32_t variant = 0;
  ASSERT_EQ(session.setOption(kOptionKeyMapVariant, sizeof variant, &variant), kResultSuccess);
  ASSERT_EQ(engine.chooseLanguage(kTraditionalChinese), kResultSuccess);
  ASSERT_EQ(session.setInputMode(kModeZhuyinSentence), kResultSuccess);
  for (char16_t key : std::u16string(u"ㄍㄨㄛ")) {
    ASSERT_EQ(session.typeAmbiguousCharacter(key), kResultSuccess);
  }
  std::set<char16_t> marks;
  for (int press = 0; press < 4; ++press) {
    SCOPED_TRACE(press);
    ASSERT_EQ(session.typeAmbiguousCharacter(u'*'), kResultSuccess);
    const InputRecord& input = session.input();
    ASSERT_EQ(input.keyCount, 4u) << "each press replaces the mark before it";
    const char16_t mark = input.keyBuffer[3];
    EXPECT_NE(toneNumberOfMark(mark), 0) << "a tone mark, not the key itself";
    EXPECT_EQ(input.toneState, toneNumberOfMark(mark));
    marks.insert(mark);
  }
  EXPECT_GT(marks.size(), 1u) << "the presses go on through the cycle";
}

}  // namespace
}  // namespace sessiontonekey
