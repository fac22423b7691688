// The intent and sentiment commands through ZOMEngine_Call on the real engine over a copy of the
// default data set, after the English (India) intents package was installed by the package
// commands: the whole path from the package to the intent of a committed text.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/api/ZOMEngine.h"
#include "engine/command/KeyInputCommands.h"
#include "engine/command/PackageCommands.h"
#include "engine/install/PackageRegistry.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kOptionTag = 257;
// The bit in SuggConfig_fieldMask that goes with SuggConfig_intentsEnabled.
constexpr uint32_t kIntentsSwitch = 0x400000;

class IntentCommandsEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Installing a package adds files to the data folder, so each test works on its own copy and
    // leaves the default set unchanged.
    fs::copy(IME_DEFAULT_DATA_DIR, data_, fs::copy_options::recursive);
    // Must come before the package is copied, since copy_file does not create missing parent
    // folders.
    fs::create_directories(data_ / "Packages");
    fs::copy_file(IME_INTENTS_PACKAGE_FILE, package_);
    const ZOMEngineOption items[] = {
        {kOptionTag, 0, kEngineOptionSerialized, 1},
        {kOptionTag, 0, kEngineOptionDataFolder, reinterpret_cast<uintptr_t>(data_.c_str())},
    };
    const ZOMEngineOptions options{items, std::size(items)};
    ASSERT_EQ(ZOMEngine_Create(&options), 0u);
  }
  // The calls take no engine handle, so the engine belongs to the whole process. Destroying it
  // lets the next test create one over its own folder.
  void TearDown() override { EXPECT_EQ(ZOMEngine_Destroy(), 0u); }

  // Both arguments travel as integers, and the opcode decides what they mean. The second is a
  // count for the dictionary states and an address for the package installation.
  static CommandStatus call(uint32_t opcode, const void* first, uintptr_t second = 0) {
    return ZOMEngine_Call(opcode, reinterpret_cast<uintptr_t>(first), second);
  }
  // Letters are taken; a space ends the word with the notice that the caller inserts it.
  static void type(const std::u16string& text) {
    for (const char16_t c : text) {
      const ZOMKeyRecord record = {c, 0, 0};
      // A space gives a non-zero status that is no failure, so comparing every key with 0 would be
      // wrong. An empty text sends no key at all.
      ASSERT_EQ(call(ZOM_CMD_PROCESS_KEY, &record), c == u' ' ? kStatusKeyEndedWord : 0u)
          << static_cast<char>(c);
    }
  }
  // As the service does it: list the dictionaries, make the language's one current.
  static void activate(const std::string& tag) {
    ZOMDictionaryListHandle handle{};
    ASSERT_EQ(call(ZOM_CMD_GET_DICTIONARY_LIST, &handle), 0u);
    bool found = false;
    for (uint64_t i = 0; i < handle.count && !found; ++i) {
      const char* listed = handle.entries[i].language.tag;
      // Compares by prefix, so a listed tag may carry more after the language asked for. Entries
      // without a tag are skipped, as a std::string must not be built from null.
      if (listed == nullptr || std::string(listed).rfind(tag, 0) != 0) continue;
      // Starts from a copy of the listed state, so whatever identifies the dictionary is kept and
      // just the fields below change. Entries and states share the same index.
      ZOMDictionaryState state = handle.states[i];
      state.fieldMask = 3;
      state.enabled = 1;
      state.priority = 0;
      // The 1 is the number of states passed. A failure here does not end the function, so the
      // list is still released below.
      EXPECT_EQ(call(ZOM_CMD_SET_DICTIONARY_STATES, &state, 1), 0u);
      found = true;
    }
    EXPECT_EQ(ZOMEngine_FreeResult(&handle), 0u);
    EXPECT_TRUE(found) << tag;
  }

  // Installs the English (India) package, switches intents on and makes en-IN current.
  void installIntents() {
    // The list is requested before the installation and released after it, so it stays valid while
    // the package is installed.
    PackageResultHandle available{};
    ASSERT_EQ(call(ZOM_CMD_GET_AVAILABLE_PACKAGES, &available), 0u);
    uint32_t id = 0;
    ASSERT_EQ(call(ZOM_CMD_INSTALL_PACKAGE, package_.c_str(), reinterpret_cast<uintptr_t>(&id)),
              0u);
    EXPECT_EQ(ZOMEngine_FreeResult(&available), 0u);
    // Checking the unpacked files here separates a failed installation from a failed analysis
    // later in the test.
    for (const char* file : {"engIN.vqd", "english_in.qvr", "english_in.asd"}) {
      ASSERT_TRUE(fs::exists(data_ / "Dictionaries" / file)) << file;
    }
    ZOMSuggestionConfig config{};
    // The mask names the one field that is meant; the rest of the zeroed config holds no values to
    // apply.
    config.SuggConfig_fieldMask = kIntentsSwitch;
    config.SuggConfig_intentsEnabled = 1;
    ASSERT_EQ(call(ZOM_CMD_SET_SUGGESTION_CONFIG, &config), 0u);
    // Comes last, because the language can be made current only once the installed dictionary is
    // in the list.
    activate("en-IN");
  }
  static void clearText() { ASSERT_EQ(call(ZOM_CMD_SET_CONTEXT_TEXT, nullptr), 0u); }
  // Each intent found as "intent|category|time phrase".
  static std::vector<std::string> intentsOf(uint32_t options) {
    // The options go in through the same handle that brings back the items. The strings are copied
    // out before the handle is released. The function returns a value, so it uses EXPECT, as
    // ASSERT needs a void function.
    ZOMIntentsHandle intents{nullptr, 0, options};
    EXPECT_EQ(call(ZOM_CMD_GET_INTENTS, &intents), 0u);
    std::vector<std::string> found;
    // Narrows each code unit by itself, which is enough for the ASCII texts here. It goes by the
    // length and gives an empty string for a null text.
    const auto narrow = [](const char16_t* text, uint32_t length) {
      return text != nullptr ? std::string(text, text + length) : std::string();
    };
    for (uint64_t i = 0; i < intents.count; ++i) {
      const ZOMIntentItem& item = intents.items[i];
      found.push_back(narrow(item.text2, item.text2Length) + "|" +
                      narrow(item.text3, item.text3Length) + "|" +
                      narrow(item.text4, item.text4Length));
    }
    EXPECT_EQ(ZOMEngine_FreeResult(&intents), 0u);
    return found;
  }

  test::TempDir dir_;
  // The initialisers build on each other, so dir_, data_ and package_ must stay in this order.
  fs::path data_ = dir_.path() / "data";
  std::string package_ = (data_ / "Packages" / "engIN.vqp").string();
};

TEST_F(IntentCommandsEngineTest, TheInstalledPackageFindsTheIntentOfCommittedText) {
  installIntents();
  type(u"remind me about the dentist tomorrow ");
  uint32_t action = 4;
  ASSERT_EQ(call(ZOM_CMD_COMMIT_COMPOSITION, &action), 0u);
  const std::vector<std::string> found = intentsOf(ZOM_INTENTS_WITH_TEXTS);
  ASSERT_FALSE(found.empty());
  // Other intents may be found as well, so one match is enough. "remind|personal|tomorrow" passes;
  // the bar in the suffix makes the time phrase start at that word.
  EXPECT_TRUE(std::any_of(found.begin(), found.end(), [](const std::string& f) {
    return f.rfind("remind|personal", 0) == 0 && f.ends_with("|tomorrow");
  })) << ::testing::PrintToString(found);
}

// The word still being typed joins the analysis when the caller asks for it; without that it is
// analysed once the separator after it is typed.
TEST_F(IntentCommandsEngineTest, TheWordBeingTypedIsAnalysedWhenAskedFor) {
  installIntents();
  struct Case {
    const char* name;
    std::u16string typed;
    uint32_t options;
    bool timePhrase;
  };
  const Case cases[] = {
      {"the last word asked for", u"remind me about the dentist tomorrow",
       ZOM_INTENTS_WITH_TEXTS | ZOM_INTENTS_ANALYSE_CURRENT_WORD, true},
      {"the last word not asked for", u"remind me about the dentist tomorrow",
       ZOM_INTENTS_WITH_TEXTS, false},
      {"the last word finished", u"remind me about the dentist tomorrow ", ZOM_INTENTS_WITH_TEXTS,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The package is installed once and the engine is shared by the cases, so both the text and
    // the intents of the previous case must be cleared before typing.
    clearText();
    ASSERT_EQ(call(ZOM_CMD_CLEAR_INTENTS, nullptr), 0u);
    type(c.typed);
    const std::vector<std::string> found = intentsOf(c.options);
    const bool reminded = std::any_of(found.begin(), found.end(), [](const std::string& f) {
      return f.rfind("remind|personal", 0) == 0;
    });
    // The intent is expected in every case, since its words come earlier in the sentence. The last
    // word decides just the time phrase: in the second case "tomorrow" is still being typed, so
    // the intent is found without it.
    EXPECT_TRUE(reminded) << ::testing::PrintToString(found);
    const bool tomorrow = std::any_of(found.begin(), found.end(), [](const std::string& f) {
      return f.rfind("remind|personal", 0) == 0 && f.ends_with("|tomorrow");
    });
    EXPECT_EQ(tomorrow, c.timePhrase) << ::testing::PrintToString(found);
  }
}

TEST_F(IntentCommandsEngineTest, TypedTextHasTheSentimentOfItsWords) {
  installIntents();
  enum class Lean { kNone, kPositive, kNegative };
  struct Case {
    const char* name;
    std::u16string typed;
    Lean lean;
  };
  const Case cases[] = {
      {"nothing typed", u"", Lean::kNone},
      {"a positive sentence", u"this was a really great trip ", Lean::kPositive},
      {"a positive sentence, last word being typed", u"this was a really great trip",
       Lean::kPositive},
      {"a negative sentence", u"the hotel staff were rude and the food was terrible ",
       Lean::kNegative},
      {"a negated positive word", u"the trip was not good ", Lean::kNegative},
      {"only the words after the conjunction", u"the food was terrible but the view was great ",
       Lean::kPositive},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearText();
    type(c.typed);
    // Starts outside the expected range, so a call that succeeds without writing a value fails in
    // every branch below.
    double sentiment = -1;
    ASSERT_EQ(call(ZOM_CMD_GET_SENTIMENT, &sentiment), 0u);
    switch (c.lean) {
      case Lean::kNone:
        EXPECT_EQ(sentiment, 0.0);
        break;
      case Lean::kPositive:
        EXPECT_GT(sentiment, 0.5);
        break;
      // Needs both bounds: 0.0 means that no sentiment was found, and it would pass the upper
      // bound alone.
      case Lean::kNegative:
        EXPECT_GT(sentiment, 0.0) << "a value was given";
        EXPECT_LT(sentiment, 0.5);
        break;
    }
  }
}

}  // namespace
