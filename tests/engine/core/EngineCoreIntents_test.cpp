// The engine core's intents operations over a recording intents engine: loading from the
// "Dictionaries" folder, the settings and results it forwards, and the engine reaching the
// prediction core when the language data opens.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CoreFakes.h"
#include "engine/core/EngineCore.h"
#include "engine/core/PredictionCore.h"
#include "input/TokenNode.h"
#include "support/ZOMTempDir.h"

namespace {

using Calls = std::vector<std::string>;

// Written by createFakeIntents each time a core is built with intentFactories(). The tests use it
// to set the fake's answers and to read what the core asked of it.
coretest::FakeIntentEngine* gIntents = nullptr;

IntentEngine* createFakeIntents() {
  gIntents = new coretest::FakeIntentEngine();
  return gIntents;
}

// Starts from the default factories and replaces only the intents creator, so every other part of
// the core is the one the defaults give. The static is built once and lives until the program
// ends, so the reference stays valid for each test's core.
const CoreFactories& intentFactories() {
  static const CoreFactories factories = [] {
    CoreFactories set = defaultCoreFactories();
    set.createIntentEngine = createFakeIntents;
    return set;
  }();
  return factories;
}

class CoreIntentsTest : public testing::Test {
 protected:
  void SetUp() override {
    zomtest::writeFile(dir_ / "appmapping.txt", "default:sms\n");
    for (const char* sub : {"Dictionaries", "TranslationDictionaries", "Context", "Links"})
      std::filesystem::create_directories(dir_ / (std::string("QVRProfile/") + sub));
    std::filesystem::create_directories(dir_ / "Lang");
    // Only a pointer is handed over. lang_ is a member declared before core_, so the text is built
    // first and destroyed after the core.
    settings_.keyMapFolder = lang_.c_str();
    settings_.flatLayout = 0;
    // With the Lang folder empty, this file is the one key map the open can find; without either,
    // openLanguageData answers kResultNothingFound.
    zomtest::writeFile(dir_ / "keymap_01.vqm",
                       "5\nFirst\n0x00000000\n1\n2\n1\n1\n1\n1\n1\n0,0\n2\n0x80041\n0x61\n");
    ASSERT_EQ(core_.initialize(nullptr, dir_.path().c_str(), &settings_), kResultSuccess);
    ASSERT_EQ(core_.changeDataFolder(nullptr), kResultSuccess);
    uint8_t opened = 0;
    ASSERT_EQ(core_.openLanguageData(&opened, 0), kResultSuccess);
    ASSERT_NE(gIntents, nullptr);
    // Read back from the core instead of being put together here, so the expected call texts match
    // the exact path the core passes on.
    folder_ = core_.predictionCore()->dictionarySetManager()->dictionariesFolder();
  }
  // Hands over the record and empties it, so each check sees just the calls made since the
  // previous one.
  Calls calls() {
    Calls seen = gIntents->calls;
    gIntents->calls.clear();
    return seen;
  }

  zomtest::TempDir dir_;
  std::string lang_ = dir_ / "Lang";
  EngineCreateSettings settings_ = coretest::creationSettings();
  EngineCore core_{intentFactories()};
  std::string folder_;
};

TEST_F(CoreIntentsTest, TheEngineGetsItsSourcesAndReachesThePredictionCore) {
  EXPECT_EQ(calls(), Calls{"sources " + folder_});
  PooledTokenNode node;
  node.setHeapFlag(0);
  node.embedded().assign(2, u" ", 1);
  EXPECT_EQ(core_.learnForIntentsA(&node), kResultSuccess);
  double sentiment = 0;
  EXPECT_EQ(core_.learnForIntentsC(&node, &sentiment), kResultSuccess);
  EXPECT_EQ(calls(), (Calls{"committed", "score"}));
  EXPECT_EQ(sentiment, 0.75);
}

TEST_F(CoreIntentsTest, TheModelIsLoadedOnceAndTheSentimentOnlyAfterIt) {
  // Drops the "sources" call that SetUp's open left in the record.
  calls();
  struct Case {
    const char* name;
    bool loaded;
    EngineResult load;
    EngineResult result;
    Calls calls;
  } cases[] = {
      {"already loaded", true, 1, 1, {}},
      {"loaded with its sentiment data",
       false,
       1,
       8,
       {"load " + folder_ + " 0 - -", "sentiment 0"}},
      {"a failed load", false, 12, 12, {"load " + folder_ + " 0 - -"}},
  };
  // 8 differs from both load answers, so the result shows whose answer came back: a load of 1 goes
  // on to the sentiment and gives 8, while a load of 12 is returned at once and no sentiment call
  // is recorded.
  gIntents->sentimentResult = 8;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gIntents->loaded = c.loaded;
    gIntents->loadResult = c.load;
    EXPECT_EQ(core_.loadIntents(), c.result);
    EXPECT_EQ(calls(), c.calls);
  }
}

TEST_F(CoreIntentsTest, SettingsAndResultsAreForwarded) {
  calls();
  EXPECT_EQ(core_.loadIntentsWithOptions("/rules", "d1", "f2", 1), kResultSuccess);
  EXPECT_EQ(core_.loadIntentsWithOptions("/rules", nullptr, nullptr, 0), kResultSuccess);
  EXPECT_EQ(core_.resetIntents(), kResultSuccess);
  EXPECT_EQ(core_.setIntentsValue(1), kResultSuccess);
  EXPECT_EQ(core_.getIntents(nullptr, 10, 1, 0, 1, 0), kResultSuccess);
  EXPECT_EQ(core_.clearIntents(), kResultSuccess);
  // The flag arrives inverted: 1 is recorded as "0" and 0 as "1". Null names appear as "-", and
  // the four flags of getIntents keep their order, 1, 0, 1, 0 giving "1010".
  EXPECT_EQ(calls(), (Calls{"load /rules 0 d1 f2", "load /rules 1 - -", "reset", "value 1",
                            "intents 10 1010", "clear"}));
  EXPECT_EQ(gIntents->intentsValue(), 1u);
}

}  // namespace
