// The link commands over a scripted session: the directions of the language pairs, the range of
// the input a link takes, the tokens of a linked text and the list of link pairs.
#include "engine/command/LinkCommands.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/command/EngineFramework.h"
#include "engine/command/EngineState.h"
#include "engine/command/LanguageFileWriter.h"
#include "support/FakeSessionInput.h"
#include "support/ScriptedSession.h"
#include "support/TempDir.h"

namespace {

// Status for a request the commands turn down themselves: a range outside the input, languages
// that are equal or have no link, a text that is missing or empty, and a null pair list.
constexpr CommandStatus kLinkRefused = 0xC1110005;
constexpr uint8_t kGeneral = 65;
constexpr uint8_t kSms = 66;
constexpr uint8_t kFrench = 67;

// Runs the link commands on a real framework whose session and core calls go to a script. The
// constructor writes the language file and fills the input before SetUp initialises the framework,
// which needs that file to know the three languages. script_ is declared before services_ because
// the services are built with its address.
class LinkCommandsTest : public ::testing::Test {
 protected:
  LinkCommandsTest() : services_(&script_) {
    test::prepareEngineDataFolder(dir_.path());
    const LanguageFileRecord languages[] = {
        {kGeneral, u"en-US", "en-US-x-dict-general", "Latn"},
        {kSms, u"en-US", "en-US-x-dict-sms", "Latn"},
        {kFrench, u"fr-FR", "fr-FR-x-dict-general", "Latn"},
    };
    // The writer fills a buffer the caller provides, so the size is asked for first, with the same
    // records and count.
    std::vector<uint8_t> image(languageFileSize(languages, 3));
    writeLanguageFile(languages, 3, image.data(), image.size());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the framework opens it.
    std::ofstream(dir_.path() / "language.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()),
               static_cast<std::streamsize>(image.size()));
    script_.input = &input_;
    input_.text = u"hello";
  }
  // The framework goes first, while the script, the services and the input it was working with
  // still exist; the engine state is then reset so that the next test starts fresh.
  ~LinkCommandsTest() override {
    framework_.reset();
    resetEngineState();
  }
  void SetUp() override {
    framework_ = std::make_unique<EngineFramework>((dir_.path().string() + "/").c_str(), false);
    ASSERT_EQ(framework_->initialize(), kCommandSuccess);
  }

  // Requests name languages by key, not by the id in the language file. The key is looked up in
  // the loaded languages, so this works only once SetUp has created the framework.
  uint32_t key(uint8_t languageId) { return framework_->languages().keyForLanguageId(languageId); }
  CommandStatus call(uint32_t opcode, const void* first, const void* second = nullptr) {
    return linkCommand(framework_.get(), opcode, reinterpret_cast<uintptr_t>(first),
                       reinterpret_cast<uintptr_t>(second));
  }
  // A result without text reads as an empty string, so a failed command shows up as a mismatch and
  // not as a null dereference.
  std::u16string linkedText() const { return result_.text != nullptr ? result_.text : u""; }

  test::TempDir dir_;
  test::EngineScript script_;
  test::ScriptedSessionServices services_;
  test::FakeSessionInput input_;
  std::unique_ptr<EngineFramework> framework_;
  ZOMLinkResult result_{};
};

// A link exists only between the two English dictionaries, one direction each way. French on
// either side, a language paired with itself, and the keys 999 and 0, which name no language here,
// give kLinkNone.
TEST_F(LinkCommandsTest, TheDirectionFollowsTheLanguagePair) {
  struct Case {
    uint32_t source;
    uint32_t target;
    uint32_t direction;
  } cases[] = {
      {key(kGeneral), key(kSms), kLinkGeneralToSms},
      {key(kSms), key(kGeneral), kLinkSmsToGeneral},
      {key(kGeneral), key(kGeneral), kLinkNone},
      {key(kFrench), key(kSms), kLinkNone},
      {key(kSms), key(kFrench), kLinkNone},
      {key(kSms), 999, kLinkNone},
      {0, key(kGeneral), kLinkNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(linkDirection(framework_->languages(), c.source, c.target), c.direction)
        << c.source << " " << c.target;
  }
}

// The request's end is inclusive while the session gets an exclusive one: with the five units of
// "hello", 1 to 2 becomes 1 3, and both 4 and -1 become 5. An end of 5 is already outside. The
// third number of the call follows the language pair, 2 towards SMS and 1 towards general.
TEST_F(LinkCommandsTest, AnInputLinkTakesItsRangeWithinTheInput) {
  struct Case {
    const char* what;
    int32_t start;
    int32_t end;
    uint8_t source;
    uint8_t target;
    CommandStatus status;
    const char* call;
  } cases[] = {
      {"-1 ends at the input's end", 0, -1, kGeneral, kSms, 0, "session.linkWords 0 5 2 1204"},
      {"the end names the last unit", 1, 2, kSms, kGeneral, 0, "session.linkWords 1 3 1 1204"},
      {"up to the last unit", 0, 4, kGeneral, kSms, 0, "session.linkWords 0 5 2 1204"},
      {"an end beyond the input", 0, 5, kGeneral, kSms, kLinkRefused, nullptr},
      {"a negative start", -1, 2, kGeneral, kSms, kLinkRefused, nullptr},
      {"a start after the end", 3, 1, kGeneral, kSms, kLinkRefused, nullptr},
      {"equal languages", 0, 2, kSms, kSms, kLinkRefused, nullptr},
      {"no link between the languages", 0, 2, kFrench, kSms, kLinkRefused, nullptr},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so that a call recorded by an earlier case cannot satisfy or spoil
    // the checks of this one.
    script_.calls.clear();
    const ZOMLinkInputRequest request{key(c.source), key(c.target), c.start, c.end};
    EXPECT_EQ(call(ZOM_CMD_LINK_INPUT_WORDS, &request, &result_), c.status) << c.what;
    if (c.call != nullptr) {
      EXPECT_TRUE(script_.called(c.call)) << c.what;
      EXPECT_EQ(linkedText(), u"linked") << c.what;
      // "linked" has six units, and the terminator makes seven.
      EXPECT_EQ(result_.units, 7u) << c.what << ": the terminator counts";
    } else {
      EXPECT_TRUE(script_.calls.empty()) << c.what << ": the session is not asked";
    }
    ZOMEngine_FreeResult(&result_);
  }
  const ZOMLinkInputRequest request{key(kGeneral), key(kSms), 0, -1};
  EXPECT_EQ(call(ZOM_CMD_LINK_INPUT_WORDS, nullptr, &result_), kStatusNullArgument);
  EXPECT_EQ(call(ZOM_CMD_LINK_INPUT_WORDS, &request, nullptr), kStatusNullArgument);
  // Scripted results are keyed by the exact text of the call, so this failure applies to the full
  // range from general to SMS and reaches the caller as a command status.
  script_.results["session.linkWords 0 5 2 1204"] = kResultNotInitialised;
  EXPECT_EQ(call(ZOM_CMD_LINK_INPUT_WORDS, &request, &result_), 0xC1110007u);
  script_.results.clear();
  // Here the link itself succeeds but yields no text, which the command reports as an error of its
  // own, leaving the result's text null.
  script_.linkedText = nullptr;
  EXPECT_EQ(call(ZOM_CMD_LINK_INPUT_WORDS, &request, &result_), 0xC1110001u);
  EXPECT_EQ(result_.text, nullptr);
}

// The range passed to the core counts tokens, not the nine characters: the end of 5 fits three
// words and the two spaces between them. The 1 after it is the same number an input link from SMS
// to general passes.
TEST_F(LinkCommandsTest, ALinkedTextGoesToTheCoreAsTokens) {
  const std::u16string text = u"c u later";
  const ZOMLinkTextRequest request{key(kSms), key(kGeneral), text.data(), text.size()};
  ASSERT_EQ(call(ZOM_CMD_LINK_TEXT, &request, &result_), kCommandSuccess);
  EXPECT_TRUE(script_.called("core.buildLinkFiles c u later 0 5 1 1204"))
      << "from the first token to the end of the last";
  EXPECT_EQ(linkedText(), u"linked");
  ZOMEngine_FreeResult(&result_);

  struct Case {
    const char* what;
    ZOMLinkTextRequest request;
  } refused[] = {
      {"no text", {key(kSms), key(kGeneral), nullptr, 3}},
      {"an empty text", {key(kSms), key(kGeneral), text.data(), 0}},
      {"equal languages", {key(kSms), key(kSms), text.data(), text.size()}},
      {"no link between the languages", {key(kFrench), key(kGeneral), text.data(), text.size()}},
  };
  // Each request departs from the accepted one above in a single respect, so the refusal can be
  // traced to it.
  for (const Case& c : refused) {
    EXPECT_EQ(call(ZOM_CMD_LINK_TEXT, &c.request, &result_), kLinkRefused) << c.what;
  }
  EXPECT_EQ(call(ZOM_CMD_LINK_TEXT, nullptr, &result_), kStatusNullArgument);
  script_.results["core.buildLinkFiles c u later 0 5 1 1204"] = kResultNameNotFound;
  EXPECT_EQ(call(ZOM_CMD_LINK_TEXT, &request, &result_), 0xC1110002u);
}

// Both English dictionaries must be present before any pair is reported; with SMS missing the
// command fails and leaves the list null, although the general one is there.
TEST_F(LinkCommandsTest, TheLinkPairsNameBothEnglishDictionaries) {
  ZOMLinkPairList pairs{};
  script_.dictionaries = {{kFrench, 0, "french"}, {kGeneral, 0, "general"}};
  EXPECT_EQ(call(ZOM_CMD_GET_LINK_PAIRS, &pairs), 0xC1110002u) << "no SMS dictionary";
  EXPECT_EQ(pairs.pairs, nullptr);

  script_.dictionaries = {{kFrench, 0, "french"}, {kGeneral, 0, "general"}, {kSms, 0, "sms"}};
  ASSERT_EQ(call(ZOM_CMD_GET_LINK_PAIRS, &pairs), kCommandSuccess);
  ASSERT_EQ(pairs.count, 2u);
  const char* expected[] = {"en-US-x-dict-sms", "en-US-x-dict-general", "en-US-x-dict-general",
                            "en-US-x-dict-sms"};
  // A pair takes two consecutive entries, source then target, so a count of 2 means four entries:
  // SMS to general, then general to SMS.
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_STREQ(pairs.pairs[i].tag, expected[i]) << i;
    EXPECT_STREQ(pairs.pairs[i].script, "Latn") << i;
  }
  EXPECT_EQ(pairs.pairs[0].languageKey, key(kSms));
  EXPECT_EQ(pairs.pairs[1].languageKey, key(kGeneral));
  // Pointers are compared here, not texts: entries 0 and 3 share one stored tag.
  EXPECT_EQ(pairs.pairs[0].tag, pairs.pairs[3].tag) << "each text is stored once";
  EXPECT_EQ(ZOMEngine_FreeResult(&pairs), kCommandSuccess);
  // A null list gives the refusal status, unlike the two link commands, which answer a null
  // argument with kStatusNullArgument.
  EXPECT_EQ(call(ZOM_CMD_GET_LINK_PAIRS, nullptr), kLinkRefused);
}

}  // namespace
