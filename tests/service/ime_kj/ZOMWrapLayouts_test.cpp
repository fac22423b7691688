// The keyboard layouts the service asks for at initialisation, loaded and activated through the
// engine adapter on the real engine over a copy of the default data set: each language's layout
// id must name a layout of its language in the data, or the language keeps the previous key map.
#include <gtest/gtest.h>

#include <string>

#include "engine/api/ZOMEngine.h"
#include "ime_kj/ZOMWrap.h"
#include "support/DefaultDataEngine.h"

namespace {

class ZOMWrapLayoutsTest : public test::DefaultDataEngineTest {
 protected:
  // The language tag of the one active layout, or a text that says why there is none.
  static std::string activeLayout(uint32_t* id) {
    ZOMLayoutList active{};
    if (call(ZOM_CMD_GET_ACTIVE_KEYMAPS, &active) != 0) return "(no answer)";
    std::string tag = "(none)";
    auto** descriptors = reinterpret_cast<LayoutDescriptor**>(active.descriptors);
    if (active.count == 1 && descriptors[0] != nullptr && descriptors[0]->languageTag != nullptr) {
      tag = descriptors[0]->languageTag;
      *id = descriptors[0]->id;
    } else if (active.count > 1) {
      tag = "(several)";
    }
    ZOMEngine_FreeResult(&active);
    return tag;
  }
};

TEST_F(ZOMWrapLayoutsTest, EachLanguageActivatesItsOwnLayout) {
  const struct Case {
    const char* language;
    uint32_t id;
  } cases[] = {{"ja-JP", 4}, {"en-US", 3}, {"ko-KR", 3}};
  for (const Case& c : cases) {
    ASSERT_EQ(ZOMWrap_LoadKeymap(c.language, c.id), 0) << c.language;
    uint32_t id = 0;
    EXPECT_EQ(activeLayout(&id), c.language);
    EXPECT_EQ(id, c.id) << c.language;
  }
}

}  // namespace
