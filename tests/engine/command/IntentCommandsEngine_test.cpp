// The intent and sentiment commands through ZOMEngine_Call on the real engine over a copy of the
// default data set, after the English (India) intents package was installed by the package
// commands: the whole path from the package to the intent of a committed text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/command/PackageCommands.h"
#include "engine/command/ZOMEngine.h"
#include "engine/install/PackageRegistry.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kOptionTag = 257;
constexpr uint32_t kIntentsSwitch = 0x400000;

class IntentCommandsEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(IME_DEFAULT_DATA_DIR, data_, fs::copy_options::recursive);
    fs::create_directories(data_ / "Packages");
    fs::copy_file(IME_INTENTS_PACKAGE_FILE, package_);
    const ZOMEngineOption items[] = {
        {kOptionTag, 0, kEngineOptionSerialized, 1},
        {kOptionTag, 0, kEngineOptionDataFolder, reinterpret_cast<uintptr_t>(data_.c_str())},
    };
    const ZOMEngineOptions options{items, std::size(items)};
    ASSERT_EQ(ZOMEngine_Create(&options), 0u);
  }
  void TearDown() override { EXPECT_EQ(ZOMEngine_Destroy(), 0u); }

  static CommandStatus call(uint32_t opcode, const void* first, uintptr_t second = 0) {
    return ZOMEngine_Call(opcode, reinterpret_cast<uintptr_t>(first), second);
  }
  static void type(const std::u16string& text) {
    for (const char16_t c : text) {
      const ZOMKeyRecord record = {c, 0, 0};
      ASSERT_EQ(call(ZOM_CMD_PROCESS_KEY, &record), 0u) << static_cast<char>(c);
    }
  }
  // As the service does it: list the dictionaries, make the language's one current.
  static void activate(const std::string& tag) {
    ZOMDictionaryListHandle handle{};
    ASSERT_EQ(call(ZOM_CMD_GET_DICTIONARY_LIST, &handle), 0u);
    bool found = false;
    for (uint64_t i = 0; i < handle.count && !found; ++i) {
      const char* listed = handle.entries[i].language.tag;
      if (listed == nullptr || std::string(listed).rfind(tag, 0) != 0) continue;
      ZOMDictionaryState state = handle.states[i];
      state.fieldMask = 3;
      state.enabled = 1;
      state.priority = 0;
      EXPECT_EQ(call(ZOM_CMD_SET_DICTIONARY_STATES, &state, 1), 0u);
      found = true;
    }
    EXPECT_EQ(ZOMEngine_FreeResult(&handle), 0u);
    EXPECT_TRUE(found) << tag;
  }

  test::TempDir dir_;
  fs::path data_ = dir_.path() / "data";
  std::string package_ = (data_ / "Packages" / "engIN.vqp").string();
};

TEST_F(IntentCommandsEngineTest, TheInstalledPackageFindsTheIntentOfCommittedText) {
  PackageResultHandle available{};
  ASSERT_EQ(call(kOpcodeGetAvailablePackages, &available), 0u);
  uint32_t id = 0;
  ASSERT_EQ(call(kOpcodeInstallPackage, package_.c_str(), reinterpret_cast<uintptr_t>(&id)), 0u);
  EXPECT_EQ(ZOMEngine_FreeResult(&available), 0u);
  for (const char* file : {"engIN.vqd", "english_in.qvr", "english_in.asd"}) {
    EXPECT_TRUE(fs::exists(data_ / "Dictionaries" / file)) << file;
  }

  ZOMSuggestionConfig config{};
  config.SuggConfig_fieldMask = kIntentsSwitch;
  config.SuggConfig_intentsEnabled = 1;
  ASSERT_EQ(call(ZOM_CMD_SET_SUGGESTION_CONFIG, &config), 0u);
  activate("en-IN");

  type(u"book a flight to delhi tomorrow ");
  uint32_t action = 4;
  ASSERT_EQ(call(ZOM_CMD_COMMIT_COMPOSITION, &action), 0u);
  ZOMIntentsHandle intents{nullptr, 0, ZOM_INTENTS_WITH_TEXTS};
  ASSERT_EQ(call(ZOM_CMD_GET_INTENTS, &intents), 0u);
  ASSERT_GT(intents.count, 0u);
  bool booking = false;
  std::string dump;
  for (uint64_t i = 0; i < intents.count; ++i) {
    const ZOMIntentItem& item = intents.items[i];
    const std::u16string intent(item.text2, item.text2Length);
    const std::u16string category(item.text3, item.text3Length);
    const std::u16string time(item.text4, item.text4Length);
    for (const std::u16string& t : {intent, category, time}) {
      dump += std::string(t.begin(), t.end()) + "|";
    }
    dump += "\n";
    if (intent == u"book" && category.rfind(u"travel", 0) == 0 && time == u"tomorrow")
      booking = true;
  }
  EXPECT_TRUE(booking) << dump;
  EXPECT_EQ(ZOMEngine_FreeResult(&intents), 0u);
}

}  // namespace
