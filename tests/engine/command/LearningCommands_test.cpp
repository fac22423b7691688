// The learning and language query commands on an engine framework with the engine's own session
// and core over a copy of the default data set.
#include "engine/command/LearningCommands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "WideString.h"
#include "engine/api/ZOMEngine.h"
#include "engine/command/EngineFramework.h"
#include "engine/command/EngineState.h"
#include "engine/command/TextScanning.h"
#include "engine/input/session/EngineSession.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"

namespace {

namespace fs = std::filesystem;

// What a progress callback saw, and what it answers from the call numbered stopAt on.
struct ProgressLog {
  std::vector<ZOMLearnProgress> records;
  // With this default the callback never stops the pass, since the number of records cannot exceed
  // SIZE_MAX.
  size_t stopAt = SIZE_MAX;
  int32_t stopWith = -5;
};

int32_t logProgress(const ZOMLearnProgress* progress, void* data) {
  auto* log = static_cast<ProgressLog*>(data);
  log->records.push_back(*progress);
  // The record is stored before the comparison, so stopAt counts the calls that are let through: 0
  // stops at the first call (1 > 0), 1 at the second.
  return log->records.size() > log->stopAt ? log->stopWith : 0;
}

class LearningCommandsTest : public testing::Test {
 protected:
  void SetUp() override {
    // Each test works on its own copy, so words learned in one test are unknown in the next and
    // the default data stays as it is.
    fs::copy(IME_DEFAULT_DATA_DIR, data_, fs::copy_options::recursive);
    framework_ = std::make_unique<EngineFramework>(data_.c_str(), true);
    ASSERT_EQ(framework_->initialize(), kCommandSuccess);
    ASSERT_EQ(framework_->loadConfiguration(), kCommandSuccess);
  }
  void TearDown() override {
    // The framework has to go first, while the engine state, the system context and the data
    // folder it works with still exist.
    framework_.reset();
    resetEngineState();
  }
  CommandStatus call(uint32_t opcode, const void* first, uintptr_t second = 0) {
    const auto a = reinterpret_cast<uintptr_t>(first);
    // Relies on the numbering: the language queries start at ZOM_CMD_HAS_LANGUAGE and every
    // learning opcode lies below it. A learning opcode numbered higher would end up in the wrong
    // function.
    if (opcode >= ZOM_CMD_HAS_LANGUAGE)
      return languageQueryCommand(framework_.get(), opcode, a, second);
    return learningCommand(framework_.get(), opcode, a, second);
  }
  // The cast is unchecked. It holds because this fixture installs no session services of its own,
  // so the framework creates the engine's own session.
  EngineSession* session() { return static_cast<EngineSession*>(framework_->session()); }
  // 1 when the engine knows the word (in any dictionary), 3 when not.
  EngineResult lookup(const std::u16string& word) {
    WideString text;
    EXPECT_TRUE(text.assign(word.data(), word.size()));
    WordId id = 0;
    return framework_->engineCore()->lookupWordIdFromText(&id, &text, 0);
  }
  std::string writeFile(const std::string& name, const std::string& bytes) {
    const fs::path path = fs::path(dir_.path()) / name;
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // the path is returned. Binary mode keeps each line break one byte, which the size checks on
    // the progress records need.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  // The order of declaration counts: data_ is built from dir_ and must stay below it.
  zomtest::ScopedSystemContext context_;
  zomtest::TempDir dir_;
  fs::path data_ = fs::path(dir_.path()) / "data";
  std::unique_ptr<EngineFramework> framework_;
};

TEST(LearningFlagsTest, SourceTypeAndTargetChooseTheFlags) {
  struct Case {
    uint32_t type;
    uint32_t target;
    bool valid;
    uint32_t flags;
  };
  // Types run from 0 to 6 and targets from 0 to 2; anything beyond is refused, including -1 passed
  // as unsigned. The two parts add up: type 5 alone gives 35, and target 2 adds 16 to make 51.
  const Case cases[] = {{0, 0, true, 3},  {1, 0, true, 2},  {3, 1, true, 10},
                        {4, 0, true, 4},  {5, 2, true, 51}, {6, 0, true, 131},
                        {7, 0, false, 0}, {0, 3, false, 0}, {0xFFFFFFFF, 0, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << "/" << c.target);
    uint32_t flags = 0;
    EXPECT_EQ(learningFlagsFor(c.type, c.target, &flags), c.valid);
    if (c.valid) {
      EXPECT_EQ(flags, c.flags);
    }
  }
  struct FileCase {
    bool first;
    bool last;
    bool value;
    uint32_t flags;
  };
  // Every chunk has 128, the first adds 1, the last adds 2 and a value adds 0x40. A single chunk
  // with a value gets all of them: 0x80 + 0x40 + 2 + 1 = 0xC3.
  const FileCase fileCases[] = {{true, false, false, 129},  {false, false, false, 128},
                                {true, true, false, 131},   {false, true, false, 130},
                                {false, false, true, 0xC0}, {true, true, true, 0xC3}};
  for (const FileCase& c : fileCases) EXPECT_EQ(fileChunkFlags(c.first, c.last, c.value), c.flags);
}

TEST_F(LearningCommandsTest, SessionTextLearnsWithTheTypeAndTargetFlags) {
  // Nothing has been typed yet, and the command still succeeds and hands its flags to the session:
  // 51, as in the table for type 5 and target 2.
  const ZOMLearnSessionRequest request{5, 2, nullptr, nullptr};
  EXPECT_EQ(call(ZOM_CMD_LEARN_SESSION_TEXT, &request), 0u);
  EXPECT_EQ(session()->lastLearnFlags(), 51u);
  const ZOMLearnSessionRequest badType{7, 0, nullptr, nullptr};
  const ZOMLearnSessionRequest badTarget{0, 3, nullptr, nullptr};
  EXPECT_EQ(call(ZOM_CMD_LEARN_SESSION_TEXT, &badType), 0xC1080007u);
  EXPECT_EQ(call(ZOM_CMD_LEARN_SESSION_TEXT, &badTarget), 0xC1080007u);
  EXPECT_EQ(call(ZOM_CMD_LEARN_SESSION_TEXT, nullptr), 0xC1080005u);

  // Gives the session some text to learn from, so that the progress callback is called at all.
  for (const char16_t c : std::u16string(u"good morning")) session()->typeCharacter(c);
  ProgressLog log;
  const ZOMLearnSessionRequest reported{1, 0, logProgress, &log};
  EXPECT_EQ(call(ZOM_CMD_LEARN_SESSION_TEXT, &reported), 0u);
  ASSERT_FALSE(log.records.empty());
  for (const ZOMLearnProgress& record : log.records) {
    EXPECT_EQ(record.phases, 1u);
    // The phase stays 0 while the pass is running. In the record where done reaches total it takes
    // that same number.
    EXPECT_EQ(record.phase, record.done == record.total ? record.done : 0u);
  }
  ProgressLog stopped;
  stopped.stopAt = 0;
  const ZOMLearnSessionRequest stopping{1, 0, logProgress, &stopped};
  // A non-zero answer of the callback ends the pass and comes back unchanged as the status of the
  // command, not mapped to one of the 0xC108 codes.
  EXPECT_EQ(call(ZOM_CMD_LEARN_SESSION_TEXT, &stopping), static_cast<CommandStatus>(-5));
  EXPECT_EQ(stopped.records.size(), 1u);
}

TEST_F(LearningCommandsTest, TextLearningReportsProgressAndStopsWhenTheCallerSays) {
  const std::u16string text = u"the zorblatt went home\nand the zorblatt slept";
  // The stopped run has to come first: its check needs "zorblatt" to be unknown, and the full run
  // below teaches the word.
  ProgressLog stopped;
  stopped.stopAt = 0;
  const ZOMLearnTextRequest first{text.data(), text.size(), 0, 0, logProgress, &stopped};
  EXPECT_EQ(call(ZOM_CMD_LEARN_TEXT, &first), static_cast<CommandStatus>(-5));
  ASSERT_EQ(stopped.records.size(), 1u);
  EXPECT_EQ(stopped.records[0].done, 0u);
  EXPECT_EQ(lookup(u"zorblatt"), kResultNotFound) << "nothing learned before the first chunk";

  ProgressLog log;
  const ZOMLearnTextRequest request{text.data(), text.size(), 0, 0, logProgress, &log};
  EXPECT_EQ(call(ZOM_CMD_LEARN_TEXT, &request), 0u);
  ASSERT_FALSE(log.records.empty());
  // Progress is counted in UTF-16 units of the text, and the last record reports all of them as
  // done.
  EXPECT_EQ(log.records.front().total, text.size());
  EXPECT_EQ(log.records.front().phases, 1u);
  EXPECT_EQ(log.records.back().done, text.size());
  EXPECT_EQ(lookup(u"zorblatt"), kResultSuccess) << "a new word of the text is learned";

  const ZOMLearnTextRequest badType{text.data(), text.size(), 7, 0, nullptr, nullptr};
  // The pointer is valid here, but a length of 0 counts as a missing argument and gets the same
  // status as a null request, not the one for a bad type.
  const ZOMLearnTextRequest empty{text.data(), 0, 0, 0, nullptr, nullptr};
  EXPECT_EQ(call(ZOM_CMD_LEARN_TEXT, &badType), 0xC1080007u);
  EXPECT_EQ(call(ZOM_CMD_LEARN_TEXT, &empty), 0xC1080005u);
  EXPECT_EQ(call(ZOM_CMD_LEARN_TEXT, nullptr), 0xC1080005u);
}

TEST_F(LearningCommandsTest, TypeSixAddsTheWordsToTheUserDictionary) {
  // Without this check the success below would prove nothing, since the word might already be in
  // the default dictionaries.
  ASSERT_EQ(lookup(u"Quizzlewick"), kResultNotFound);
  const std::u16string text = u"Quizzlewick Frobnitzer";
  ProgressLog log;
  const ZOMLearnTextRequest request{text.data(), text.size(), 6, 0, logProgress, &log};
  EXPECT_EQ(call(ZOM_CMD_LEARN_TEXT, &request), 0u);
  EXPECT_EQ(lookup(u"Quizzlewick"), kResultSuccess);
  EXPECT_EQ(lookup(u"Frobnitzer"), kResultSuccess);
  // Type 6 takes the words straight into the dictionary, so the callback is never called although
  // one was passed.
  EXPECT_TRUE(log.records.empty()) << "no scan";
}

TEST_F(LearningCommandsTest, WordListLearningModesAndTokenPass) {
  const std::u16string text = u"visit example.org/page or http://a.b/c with r2d2";
  const std::string sites = writeFile("sites.txt", "example.org\n");
  // Only the statuses are checked in this test; what reaches the session is not visible through
  // the engine's own one.
  const ZOMLearnWordListRequest request{text.data(), text.size(), sites.c_str(), 0,
                                        0,           nullptr,     nullptr};
  struct Case {
    intptr_t mode;
    CommandStatus status;
  };
  // Modes 0 to 6 are accepted, tested at both ends. The -1 turns into a huge unsigned number on
  // the way and fails like 7 does.
  for (const Case& c : {Case{0, 0}, Case{6, 0}, Case{7, 0xC1080005}, Case{-1, 0xC1080005}}) {
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(call(ZOM_CMD_LEARN_TEXT_WITH_WORD_LIST, &request, static_cast<uintptr_t>(c.mode)),
              c.status);
  }
  // A list file that cannot be read has a status of its own, apart from the one for missing
  // arguments.
  const ZOMLearnWordListRequest missing{text.data(), text.size(), "/nonexistent/sites.txt", 0, 0,
                                        nullptr,     nullptr};
  EXPECT_EQ(call(ZOM_CMD_LEARN_TEXT_WITH_WORD_LIST, &missing), 0xC1080019u);
  EXPECT_EQ(call(ZOM_CMD_LEARN_TEXT_WITH_WORD_LIST, nullptr), 0xC1080005u);

  const ZOMTextTokensRequest tokens{text.data(), text.size(), 0, 0};
  EXPECT_EQ(call(ZOM_CMD_APPLY_TEXT_TOKENS, &tokens), 0u);
  EXPECT_EQ(call(ZOM_CMD_APPLY_TEXT_TOKENS, nullptr), 0xC1080005u);
}

TEST_F(LearningCommandsTest, FileLearningTakesTheFileInChunksInTwoPhases) {
  // A line has 21 bytes, so the loop stops after 429 lines at 9009 bytes, enough for three chunks.
  std::string bytes;
  while (bytes.size() < 9000) bytes += "the moonwalker sings\n";
  const std::string path = writeFile("long.txt", bytes);
  ProgressLog log;
  const ZOMLearnFileRequest request{path.c_str(), 1, 0x10, logProgress, &log, 1, 7};
  EXPECT_EQ(call(ZOM_CMD_LEARN_TEXT_FILE, &request), 0u);
  ASSERT_GE(log.records.size(), 4u) << "the start, three chunks and the end";
  EXPECT_EQ(log.records.front().total, bytes.size());
  EXPECT_EQ(log.records.front().phases, 2u);
  EXPECT_EQ(log.records.front().phase, 1u);
  EXPECT_EQ(log.records.back().done, bytes.size());
  EXPECT_EQ(log.records.back().phase, 2u);
  // Phase 2 shows up in the final record alone; every record before it still belongs to phase 1.
  for (size_t i = 1; i + 1 < log.records.size(); ++i) EXPECT_EQ(log.records[i].phase, 1u);

  struct Case {
    const char* name;
    ZOMLearnFileRequest request;
    CommandStatus status;
  };
  // Each case spoils one thing in a request that is otherwise accepted. Faults in the arguments
  // give 0xC108 statuses, while an unknown type or a missing file gives one of the 0xC114 group.
  const Case cases[] = {
      {"no path", {nullptr, 1, 0x10, nullptr, nullptr, 0, 0}, 0xC1080005},
      {"scan flags without 0x10", {path.c_str(), 1, 0x04, nullptr, nullptr, 0, 0}, 0xC1080005},
      {"a value flag with value 0", {path.c_str(), 1, 0x10, nullptr, nullptr, 1, 0}, 0xC1080005},
      {"an unknown file type", {path.c_str(), 5, 0x10, nullptr, nullptr, 0, 0}, 0xC1140002},
      {"a missing file", {"/nonexistent/x.txt", 1, 0x10, nullptr, nullptr, 0, 0}, 0xC1140024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(call(ZOM_CMD_LEARN_TEXT_FILE, &c.request), c.status);
  }
  EXPECT_EQ(call(ZOM_CMD_LEARN_TEXT_FILE, nullptr), 0xC1080005u);
}

TEST_F(LearningCommandsTest, UserDataResetAndIntentsLoad) {
  // This opcode reads its first argument as a number, not as a pointer: 1 switches the reset on,
  // and the null below is a plain 0 that switches it off instead of a missing argument.
  EXPECT_EQ(call(ZOM_CMD_SET_USER_DATA_RESET, reinterpret_cast<const void*>(1)), 0u);
  EXPECT_TRUE(session()->resetUserDataOnShutdown());
  EXPECT_EQ(call(ZOM_CMD_SET_USER_DATA_RESET, nullptr), 0u);
  EXPECT_FALSE(session()->resetUserDataOnShutdown());

  const ZOMLoadIntentsRequest noSecond{"folder", nullptr, "v", 1, 0};
  // The null in the first field is let through, since this request gets as far as the status for
  // intents not being enabled. The null in the second field of the request above is refused
  // earlier.
  const ZOMLoadIntentsRequest request{nullptr, "v1", "v2", 0x101, 0};
  EXPECT_EQ(call(ZOM_CMD_LOAD_INTENTS, nullptr), 0xC1080005u);
  EXPECT_EQ(call(ZOM_CMD_LOAD_INTENTS, &noSecond), 0xC1080005u);
  EXPECT_EQ(call(ZOM_CMD_LOAD_INTENTS, &request), 0xC1080007u) << "intents are not enabled";
}

TEST_F(LearningCommandsTest, LanguageQueries) {
  LanguageList& languages = framework_->languages();
  ASSERT_GT(languages.languageCount(), 0u);
  // Asking for the key is what interns the language. Before that the queries below would have no
  // key to work with.
  const uint32_t key = languages.keyForLanguageId(languages.language(0).id);
  ASSERT_NE(key, 0u);
  TagPair pair{};
  ASSERT_TRUE(languages.pairForKey(key, &pair));
  // Carries a key through the pointer parameter of call(), which turns it back into a number;
  // nothing reads through it.
  const auto asArgument = [](uint32_t value) { return reinterpret_cast<const void*>(value); };
  EXPECT_EQ(call(ZOM_CMD_HAS_LANGUAGE, asArgument(key)), 0u);
  EXPECT_EQ(call(ZOM_CMD_HAS_LANGUAGE, asArgument(9999)), 0xC1170002u);

  // A null second text accepts any, so the tag alone decides whether these two patterns match.
  const ZOMLanguagePattern same{pair.tag, nullptr};
  const ZOMLanguagePattern other{"xx-YY", nullptr};
  const auto pattern = [](const ZOMLanguagePattern& p) { return reinterpret_cast<uintptr_t>(&p); };
  EXPECT_EQ(call(ZOM_CMD_MATCH_LANGUAGE, asArgument(key), pattern(same)), 0u);
  EXPECT_EQ(call(ZOM_CMD_MATCH_LANGUAGE, asArgument(key), pattern(other)), 0xC1170002u);
  // An unknown key gives the same status as a pattern that does not match, so a caller cannot tell
  // the two apart. A missing pattern has its own.
  EXPECT_EQ(call(ZOM_CMD_MATCH_LANGUAGE, asArgument(9999), pattern(same)), 0xC1170002u);
  EXPECT_EQ(call(ZOM_CMD_MATCH_LANGUAGE, asArgument(key), 0), 0xC1170005u);

  char16_t buffer[kLanguageContextUnits];
  const char16_t* code = languageContextText(framework_.get(), key, buffer);
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(std::u16string(code), std::u16string(languages.language(0).code));
  EXPECT_EQ(languageContextText(framework_.get(), 9999, buffer), nullptr);
}

}  // namespace
