// The word list commands and the user file copies over a scripted session: the word lists belong
// to one framework, a failed clear keeps them, and copies follow the core's mode byte.
#include "engine/command/WordListCommands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/command/EngineFramework.h"
#include "engine/command/EngineState.h"
#include "engine/command/UserFileCommands.h"
#include "support/ScriptedSession.h"
#include "support/TempDir.h"

namespace {

// Statuses are written out as numbers, so the tests pin the values that callers receive.
constexpr CommandStatus kListsAlreadySet = 0xC10C002A;
constexpr CommandStatus kNoLists = 0xC10C0023;
constexpr CommandStatus kBadLists = 0xC10C0005;

// Runs the commands on a real framework whose session and core are scripted: script_ records the
// calls that reach them and supplies the results they return.
class WordListCommandsTest : public ::testing::Test {
 protected:
  WordListCommandsTest() : services_(&script_) { test::prepareEngineDataFolder(dir_.path()); }
  // This body runs before the members are destroyed, so the engine state is reset while the
  // framework and the script still exist.
  ~WordListCommandsTest() override { resetEngineState(); }
  void SetUp() override { framework_ = newFramework(); }

  std::unique_ptr<EngineFramework> newFramework() {
    // The framework gets the folder with a trailing slash, which TempDir's path does not bring
    // along.
    auto framework = std::make_unique<EngineFramework>((dir_.path().string() + "/").c_str(), false);
    EXPECT_EQ(framework->initialize(), kCommandSuccess);
    return framework;
  }
  CommandStatus call(uint32_t opcode, const void* first = nullptr, const void* second = nullptr) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(first);
    const uintptr_t b = reinterpret_cast<uintptr_t>(second);
    // The two copy commands have a handler of their own; opcodes from kOpCopyUserFilesTo upwards
    // go there, lower ones to the word list handler.
    if (opcode >= kOpCopyUserFilesTo) return userFileCommand(framework_.get(), opcode, a, b);
    return wordListCommand(framework_.get(), opcode, a, b);
  }

  test::TempDir dir_;
  // Declared before services_, which keeps its address, and before framework_, so the framework is
  // destroyed first.
  test::EngineScript script_;
  test::ScriptedSessionServices services_;
  std::unique_ptr<EngineFramework> framework_;
  const int lists_[2] = {1, 2};
  // Points into lists_, so the record is good for as long as the fixture lives.
  const ZOMWordListsRecord record_ = {lists_, 2};
};

TEST_F(WordListCommandsTest, ListsAreSetOnceUntilCleared) {
  // With no lists set, clearing succeeds without a call to the core.
  EXPECT_EQ(call(kOpClearWordLists), kCommandSuccess);
  EXPECT_FALSE(script_.called("core.clearWordLists"));
  EXPECT_EQ(call(kOpSetWordLists, &record_), kCommandSuccess);
  // Option 171 is the way the lists reach the session.
  EXPECT_TRUE(script_.called("session.setOption 171"));
  EXPECT_EQ(framework_->wordListCount(), 2u);
  EXPECT_EQ(call(kOpSetWordLists, &record_), kListsAlreadySet);
  EXPECT_EQ(call(kOpClearWordLists), kCommandSuccess);
  EXPECT_EQ(call(kOpSetWordLists, &record_), kCommandSuccess);
}

TEST_F(WordListCommandsTest, BadRecordsAndMissingListsAreRefused) {
  const ZOMWordListsRecord noCount = {lists_, 0};
  const ZOMWordListsRecord noLists = {nullptr, 2};
  EXPECT_EQ(call(kOpSetWordLists), kStatusNullArgument);
  EXPECT_EQ(call(kOpSetWordLists, &noCount), kBadLists);
  EXPECT_EQ(call(kOpSetWordLists, &noLists), kBadLists);
  // The missing lists are reported although the filter is null too; once lists are set, a null
  // filter is accepted.
  EXPECT_EQ(call(kOpSetWordListFilter), kNoLists);
  uint32_t selector = 0;
  CandidateListResult result{};
  EXPECT_EQ(call(kOpGetWordListCandidates, &selector, &result), kNoLists);
  // None of the refused set commands got as far as the session.
  EXPECT_FALSE(script_.called("session.setOption 171"));

  ASSERT_EQ(call(kOpSetWordLists, &record_), kCommandSuccess);
  // Now that lists are set, the missing result record is what gets refused.
  EXPECT_EQ(call(kOpGetWordListCandidates, &selector, nullptr), kBadLists);
}

TEST_F(WordListCommandsTest, TheSuggestionsFilterAndBuildFromTheLists) {
  ASSERT_EQ(call(kOpSetWordLists, &record_), kCommandSuccess);
  const uint32_t ids[] = {3, 5, 8};
  const ZOMWordListFilter filter{ids, 3};
  ASSERT_EQ(call(kOpSetWordListFilter, &filter), kCommandSuccess);
  EXPECT_EQ(framework_->suggestions().wordListFilterCount(), 3u);

  CandidateListResult result{};
  // A null selector is no refusal: it reaches the session as -1.
  ASSERT_EQ(call(kOpGetWordListCandidates, nullptr, &result), kCommandSuccess);
  EXPECT_TRUE(script_.called("session.setOption 220"));
  EXPECT_TRUE(script_.called("session.buildDefaultCandidates"));
  // The filter has 3 ids and the record 2 lists, so the two counts can't be confused.
  EXPECT_EQ(framework_->suggestions().wordListRequest().wantedCount, record_.count)
      << "as many as the lists' record counts";

  script_.results["session.buildDefaultCandidates"] = kResultOutOfMemory;
  EXPECT_EQ(call(kOpGetWordListCandidates, nullptr, &result), 0xC10C000Au);
  // A null filter is no error: it empties the one set before.
  ASSERT_EQ(call(kOpSetWordListFilter, nullptr), kCommandSuccess);
  EXPECT_EQ(framework_->suggestions().wordListFilterCount(), 0u);
}

TEST_F(WordListCommandsTest, AFailedSetOrClearKeepsTheFlagAsItWas) {
  script_.results["session.setOption 171"] = kResultOutOfMemory;
  EXPECT_EQ(call(kOpSetWordLists, &record_), 0xC10C000Au);
  // The flag is set only after the session has accepted the lists, so the same command can be
  // tried again and succeeds below.
  EXPECT_FALSE(framework_->wordListsSet());
  script_.results.clear();
  ASSERT_EQ(call(kOpSetWordLists, &record_), kCommandSuccess);

  script_.results["core.clearWordLists"] = kResultWriteFailed;
  EXPECT_EQ(call(kOpClearWordLists), 0xC10C001Au);
  // The core still has the lists after the failed clear, so a new set must be refused as before.
  EXPECT_EQ(call(kOpSetWordLists, &record_), kListsAlreadySet);

  // A new engine starts without word lists, whatever the last one was left with.
  framework_.reset();
  framework_ = newFramework();
  EXPECT_FALSE(framework_->wordListsSet());
  script_.results.clear();
  EXPECT_EQ(call(kOpSetWordLists, &record_), kCommandSuccess);
}

TEST_F(WordListCommandsTest, CopyOutFollowsTheModeByte) {
  struct Case {
    uint8_t mode;
    bool copied;
    uint8_t after;
  };
  // Bit 2 of the mode byte asks for the copy and is taken away once it is done, while bit 1 is
  // kept: 3 becomes 1 and 2 becomes 0. Without bit 2 the command succeeds and copies nothing.
  for (const Case& c :
       std::vector<Case>{{0, false, 0}, {1, false, 1}, {2, true, 0}, {3, true, 1}}) {
    script_.modeByte = c.mode;
    // Forgets the calls of the round before, so a copy made for one mode is not counted for the
    // next.
    script_.calls.clear();
    EXPECT_EQ(call(kOpCopyUserFilesTo, "/backup"), kCommandSuccess);
    EXPECT_EQ(script_.called("core.copyUserFilesTo /backup"), c.copied) << int{c.mode};
    EXPECT_EQ(script_.modeByte, c.after) << int{c.mode};
  }
  EXPECT_EQ(call(kOpCopyUserFilesTo), kStatusNullArgument);
  // The copy back is scripted to fail, and the command has to pass that on.
  script_.results["core.copyUserFilesFrom /backup"] = kResultFileOpenFailed;
  EXPECT_NE(call(kOpCopyUserFilesFrom, "/backup"), kCommandSuccess);
}

}  // namespace
