// The auto-text commands on an engine framework with the engine's own session over a copy of the
// default data set, whose store lists no entries, and over a scripted session that lists some.
#include "engine/command/AutoTextCommands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/command/EngineFramework.h"
#include "engine/command/EngineState.h"
#include "engine/command/ResultBlock.h"
#include "support/CommandArgumentCases.h"
#include "support/ScriptedSession.h"
#include "support/TempDir.h"
#include "support/ZOMTestContext.h"

namespace {

constexpr CommandStatus kAbsent = 0xC1190002;  // the store has no such shortcut
// The status the tests get for a shortcut of one character and for one of five, while shortcuts of
// three characters are taken.
constexpr CommandStatus kBadShortcut = 0xC1190005;

// An engine framework with the engine's own session over a copy of the default data set. The
// configuration leaves the auto-text store switched off; the tests that need it switch it on
// through the core.
class AutoTextEngineTest : public ::testing::Test {
 protected:
  // Each test works on its own copy of the data, so what it writes to its data folder stays out of
  // the shared set. A failed step ends the set-up at once; gtest then skips the test body but
  // still runs TearDown.
  void SetUp() override {
    std::filesystem::copy(IME_DEFAULT_DATA_DIR, data_, std::filesystem::copy_options::recursive);
    framework_ = std::make_unique<EngineFramework>(data_.c_str(), true);
    ASSERT_EQ(framework_->initialize(), kCommandSuccess);
    ASSERT_EQ(framework_->loadConfiguration(), kCommandSuccess);
  }
  void TearDown() override {
    // The save needs the live framework, so it comes before the framework is destroyed. The engine
    // state is reset last, after its user is gone.
    framework_->saveOnDestroy();
    framework_.reset();
    resetEngineState();
  }
  // A failed ASSERT returns from this helper only; the calling test is marked failed but runs on.
  void switchOn() { ASSERT_EQ(framework_->engineCore()->setAutoTextEnabled(1), kResultSuccess); }

  // The command takes both arguments as integers, hence the casts. An argument left out goes in as
  // 0, as in the clear command, which has none.
  CommandStatus call(uint32_t opcode, const void* first = nullptr, const void* second = nullptr) {
    return autoTextCommand(framework_.get(), opcode, reinterpret_cast<uintptr_t>(first),
                           reinterpret_cast<uintptr_t>(second));
  }
  std::u16string expansionOf(const char16_t* shortcut, CommandStatus expected = 0) {
    ZOMAutoTextHandle handle{};
    EXPECT_EQ(call(kOpGetAutoText, shortcut, &handle), expected);
    std::u16string text = handle.text != nullptr ? std::u16string(handle.text) : u"<none>";
    ZOMEngine_FreeResult(&handle);
    EXPECT_EQ(handle.text, nullptr);
    return text;
  }

  zomtest::ScopedSystemContext context_;
  test::TempDir dir_;
  // Built from dir_, so it must stay declared after it: members are initialised in declaration
  // order.
  std::filesystem::path data_ = dir_.path() / "data";
  std::unique_ptr<EngineFramework> framework_;
};

TEST_F(AutoTextEngineTest, ShortcutsAreAddedReadRemovedAndCleared) {
  switchOn();
  ASSERT_EQ(call(kOpAddAutoText, u"brb", u"be right back"), 0u);
  ASSERT_EQ(call(kOpAddAutoText, u"omw", u"on my way"), 0u);
  EXPECT_EQ(expansionOf(u"brb"), u"be right back");
  EXPECT_EQ(expansionOf(u"omw"), u"on my way");

  EXPECT_EQ(call(kOpRemoveAutoText, u"brb"), 0u);
  EXPECT_EQ(expansionOf(u"brb", kAbsent), u"<none>");
  // Removing a shortcut a second time is an error, not a quiet success.
  EXPECT_EQ(call(kOpRemoveAutoText, u"brb"), kAbsent);

  // "omw" is still stored here, so the clear has something to drop.
  EXPECT_EQ(call(kOpClearAutoTexts), 0u);
  EXPECT_EQ(expansionOf(u"omw", kAbsent), u"<none>");

  EXPECT_EQ(call(kOpAddAutoText, u"b", u"too short a shortcut"), kBadShortcut);
  EXPECT_EQ(call(kOpAddAutoText, u"brbxy", u"too long a shortcut"), kBadShortcut);
}

// A switched-off store accepts and changes nothing.
TEST_F(AutoTextEngineTest, ASwitchedOffStoreKeepsNothing) {
  EXPECT_EQ(call(kOpAddAutoText, u"brb", u"be right back"), 0u);
  EXPECT_EQ(expansionOf(u"brb", kAbsent), u"<none>");
}

// The engine's store lists nothing: an empty listing is a success with no entries.
TEST_F(AutoTextEngineTest, TheListingIsEmptyAndSucceeds) {
  switchOn();
  ASSERT_EQ(call(kOpAddAutoText, u"brb", u"be right back"), 0u);
  // The count starts at 9, so the 0 checked below must have been written by the command.
  ZOMAutoTextListHandle handle{nullptr, 9};
  EXPECT_EQ(call(kOpListAutoTexts, &handle), 0u);
  EXPECT_EQ(handle.count, 0u);
  EXPECT_EQ(handle.entries, nullptr);
}

TEST_F(AutoTextEngineTest, MissingArgumentsAreRefused) {
  ZOMAutoTextHandle handle{};
  // Each row leaves out one argument and keeps the other, if the command has one, valid, so the
  // null alone explains the refusal.
  test::expectEachRefused(
      {
          {"add without shortcut", kOpAddAutoText, nullptr, u"text"},
          {"add without expansion", kOpAddAutoText, u"brb", nullptr},
          {"remove", kOpRemoveAutoText, nullptr, nullptr},
          {"get without shortcut", kOpGetAutoText, nullptr, &handle},
          {"get without handle", kOpGetAutoText, u"brb", nullptr},
          {"list", kOpListAutoTexts, nullptr, nullptr},
      },
      kStatusNullArgument, [this](uint32_t opcode, const void* first, const void* second) {
        return call(opcode, first, second);
      });
}

// Runs the listing command against a scripted session. The services are built before the framework
// is initialised, while the tests fill script_ later, just before they call the command.
class AutoTextListingTest : public ::testing::Test {
 protected:
  AutoTextListingTest() : services_(&script_) {
    test::prepareEngineDataFolder(dir_.path());
    framework_ = std::make_unique<EngineFramework>((dir_.path().string() + "/").c_str(), false);
    // ASSERT cannot be used in a constructor, since it expands to a return with a value, so a
    // failure here does not stop the test.
    EXPECT_EQ(framework_->initialize(), kCommandSuccess);
  }

  test::TempDir dir_;
  test::EngineScript script_;
  // Holds the address of script_ and so is declared after it. Destruction runs in reverse: the
  // framework goes first, while services and script still exist.
  test::ScriptedSessionServices services_;
  std::unique_ptr<EngineFramework> framework_;
};

// Each entry gives its lengths and the store's own texts, in listing order; the release leaves
// the store's texts alone.
TEST_F(AutoTextListingTest, EntriesPointAtTheStoresTexts) {
  const std::u16string shortcuts[] = {u"brb", u"ty"};
  const std::u16string expansions[] = {u"be right back", u"thank you"};
  for (int i = 0; i < 2; ++i) {
    AutoTextListEntry entry;
    // The entry borrows the string's buffer, so both arrays must outlive the listing and the
    // checks.
    entry.shortcut = shortcuts[i].c_str();
    entry.shortcutLength = shortcuts[i].size();
    entry.expansion = expansions[i].c_str();
    entry.expansionLength = expansions[i].size();
    script_.autoTexts.push_back(entry);
  }
  ZOMAutoTextListHandle handle{};
  ASSERT_EQ(
      autoTextCommand(framework_.get(), kOpListAutoTexts, reinterpret_cast<uintptr_t>(&handle), 0),
      kCommandSuccess);
  ASSERT_EQ(handle.count, 2u);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(handle.entries[i].shortcutLength, shortcuts[i].size());
    EXPECT_EQ(handle.entries[i].expansionLength, expansions[i].size());
    // Compares addresses, not characters: a copy with the same text would fail.
    EXPECT_EQ(handle.entries[i].shortcut, shortcuts[i].c_str());
    EXPECT_EQ(handle.entries[i].expansion, expansions[i].c_str());
  }
  ZOMEngine_FreeResult(&handle);
  EXPECT_EQ(handle.entries, nullptr);
  EXPECT_EQ(handle.count, 0u);
  EXPECT_EQ(shortcuts[1], u"ty");
}

TEST_F(AutoTextListingTest, AFailedListingIsMappedAndAnEmptyOneClearsTheCount) {
  script_.results["session.listAutoTexts"] = kResultOutOfMemory;
  ZOMAutoTextListHandle handle{nullptr, 5};
  EXPECT_EQ(
      autoTextCommand(framework_.get(), kOpListAutoTexts, reinterpret_cast<uintptr_t>(&handle), 0),
      kStatusAutoTextNoMemory);
  // With the scripted failure gone and script_.autoTexts empty, the same handle must now succeed
  // and its count drop from 5 to 0.
  script_.results.clear();
  EXPECT_EQ(
      autoTextCommand(framework_.get(), kOpListAutoTexts, reinterpret_cast<uintptr_t>(&handle), 0),
      kCommandSuccess);
  EXPECT_EQ(handle.count, 0u);
}

}  // namespace
