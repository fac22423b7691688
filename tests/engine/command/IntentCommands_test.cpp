// The intent and sentiment commands over a scripted session, and the packing of the results.
#include "engine/command/IntentCommands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/api/ZOMEngine.h"
#include "engine/command/EngineFramework.h"
#include "engine/command/EngineState.h"
#include "engine/command/ResultBlock.h"
#include "support/ScriptedSession.h"
#include "support/TempDir.h"

namespace {

// Drives intentCommand on a framework initialized against a temporary data folder, with a scripted
// session supplying the answers. Results built by one helper are queued in the script, packed by
// the command into a handle and read back field by field, down to where the last text ends in
// memory. The packing functions are then exercised by themselves, without a framework, against
// buffers that are too short. The fixture switches intents on for its tests and resets the engine
// state when each one ends.
IntentResult result(uint32_t intent, std::u16string phrase) {
  IntentResult r;
  r.intent = intent;
  r.category = 0x010100;
  r.categoryCode = 7;
  r.phraseText = std::move(phrase);
  r.intentName = u"book";
  r.categoryName = u"travel";
  r.timePhraseText = u"tomorrow";
  r.recentPercentage = 33;
  r.accumulatedPercentage = 67;
  r.sentiment = 0.25;
  r.typeCode = 4;
  r.isNew = 1;
  return r;
}

class IntentCommandsTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so dir_ exists before framework_ takes its path. The
  // data folder is filled in the body, which still comes before SetUp calls initialize().
  IntentCommandsTest()
      : services_(&script_), framework_((dir_.path().string() + "/").c_str(), false) {
    test::prepareEngineDataFolder(dir_.path());
  }
  // The body runs while the members still exist, so the state is reset before framework_ is
  // destroyed.
  ~IntentCommandsTest() override { resetEngineState(); }
  void SetUp() override {
    ASSERT_EQ(framework_.initialize(), kCommandSuccess);
    framework_.configuration().suggestion.SuggConfig_intentsEnabled = 1;
  }
  CommandStatus call(uint32_t opcode, const void* first, const void* second = nullptr) {
    return intentCommand(&framework_, opcode, reinterpret_cast<uintptr_t>(first),
                         reinterpret_cast<uintptr_t>(second));
  }

  test::TempDir dir_;
  test::EngineScript script_;
  test::ScriptedSessionServices services_;
  EngineFramework framework_;
};

TEST_F(IntentCommandsTest, ResultsArePackedIntoOneBlock) {
  // Twelve results are queued but the handle must report ten: the command caps the list. Ids start
  // at 1, so items[9] carries id 10.
  for (uint32_t i = 0; i < 12; ++i) script_.intents.push_back(result(i + 1, u"a flight"));
  script_.intents[0].entities = {{u"p", u"x"}, {u"s", u"y"}};
  // The count starts at 99, so finding 10 afterwards shows that the command wrote it.
  ZOMIntentsHandle handle{nullptr, 99, ZOM_INTENTS_WITH_TEXTS};
  ASSERT_EQ(call(ZOM_CMD_GET_INTENTS, &handle), 0u);
  ASSERT_EQ(handle.count, 10u);
  const ZOMIntentItem& first = handle.items[0];
  EXPECT_EQ(first.id1, 1u);
  EXPECT_EQ(first.id2, 0x010100u);
  EXPECT_EQ(first.value1, 7u);
  EXPECT_EQ(first.value2, 33u);
  EXPECT_EQ(first.value3, 67u);
  EXPECT_EQ(first.flagValue, 4u);
  EXPECT_EQ(first.hasFlag, 1u);
  EXPECT_DOUBLE_EQ(first.score, 0.25);
  EXPECT_EQ(std::u16string(first.text1, first.text1Length), u"a flight");
  EXPECT_EQ(std::u16string(first.text2), u"book");
  EXPECT_EQ(std::u16string(first.text3), u"travel");
  EXPECT_EQ(std::u16string(first.text4), u"tomorrow");
  // Two pairs of three units joined by one semicolon make 3 + 1 + 3 = 7; the terminator is not
  // counted.
  EXPECT_EQ(first.entitiesLength, 7u);
  EXPECT_EQ(std::u16string(first.entities), u"p:x;s:y");
  EXPECT_EQ(handle.items[9].id1, 10u);
  EXPECT_EQ(handle.items[9].entitiesLength, 0u);
  EXPECT_EQ(handle.items[9].entities[0], u'\0');
  // Every text lies inside the block.
  const auto* begin = reinterpret_cast<const uint8_t*>(handle.items);
  const uint64_t bytes = intentBlockBytes(script_.intents, 10);
  // The last item's empty entities string closes the block: its address plus one two-byte
  // terminator must equal the start plus the computed size.
  const auto* last = reinterpret_cast<const uint8_t*>(handle.items[9].entities);
  EXPECT_EQ(last + sizeof(char16_t), begin + bytes);
  EXPECT_EQ(ZOMEngine_FreeResult(&handle), 0u);
  EXPECT_EQ(handle.items, nullptr);
}

TEST_F(IntentCommandsTest, RefusalsAndEmptyAnswers) {
  EXPECT_EQ(call(ZOM_CMD_GET_INTENTS, nullptr), 0xC1010005u);
  ZOMIntentsHandle handle{nullptr, 5, 0};
  EXPECT_EQ(call(ZOM_CMD_GET_INTENTS, &handle), 0u) << "no results";
  EXPECT_EQ(handle.count, 0u);
  EXPECT_EQ(handle.items, nullptr);
  framework_.configuration().suggestion.SuggConfig_intentsEnabled = 0;
  // The log already holds the request made above, so it is emptied before checking that a disabled
  // feature never asks the core.
  script_.calls.clear();
  EXPECT_EQ(call(ZOM_CMD_GET_INTENTS, &handle), 0xC1120007u);
  EXPECT_FALSE(script_.called("core.getIntents"));

  EXPECT_EQ(call(ZOM_CMD_GET_SENTIMENT, nullptr), 0xC1010005u);
  double sentiment = 7;
  EXPECT_EQ(call(ZOM_CMD_GET_SENTIMENT, &sentiment), 0u);
  EXPECT_DOUBLE_EQ(sentiment, 0.0);

  // Clearing treats a missing core object as success, though the session reports a failure.
  script_.results["core.resetIntents"] = kResultMissingObject;
  EXPECT_EQ(call(ZOM_CMD_CLEAR_INTENTS, nullptr), 0u);
  EXPECT_TRUE(script_.called("core.resetIntents"));

  EXPECT_EQ(call(ZOM_CMD_QUERY_INTENTS, nullptr, nullptr), 0xC1120001u);
  ZOMIntentQueryList list{nullptr, 0};
  EXPECT_EQ(call(ZOM_CMD_QUERY_INTENTS, nullptr, &list), 0xC1120001u) << "the core has no engine";
}

TEST(IntentPackingTest, AWritePastTheBlockIsRefused) {
  std::vector<IntentResult> results(2);
  results[1].phraseText = u"long phrase";
  const uint64_t bytes = intentBlockBytes(results, 2);
  std::vector<uint8_t> block(bytes);
  EXPECT_TRUE(packIntentItems(results, 2, block.data(), bytes));
  // Two bytes less is one char16_t less, enough to cut off the end of the last text. The packer
  // must report each short size by returning false.
  for (const uint64_t shorter : {bytes - 2, bytes - 20, uint64_t{104}}) {
    std::vector<uint8_t> small(shorter);
    EXPECT_FALSE(packIntentItems(results, 2, small.data(), shorter)) << shorter;
  }
  EXPECT_FALSE(packIntentItems(results, 3, block.data(), bytes)) << "more items than results";
}

}  // namespace
