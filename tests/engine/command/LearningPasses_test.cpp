// What the learning commands hand the session chunk by chunk: a scripted session behind the
// framework, wrapped so that the learning operations are recorded with their arguments.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CountedWordList.h"
#include "WideString.h"
#include "engine/command/EngineFramework.h"
#include "engine/command/EngineState.h"
#include "engine/command/LearningCommands.h"
#include "engine/command/SessionFactory.h"
#include "input/TextScanner.h"
#include "input/Tokenizer.h"
#include "support/ScriptedSession.h"
#include "support/TempDir.h"
#include "support/TokenListChecks.h"

namespace {

// One call of the session's scanned-text operations.
struct ScannedCall {
  // Copied at the time of the call, because the token list belongs to the scanner and not to the
  // recorder.
  std::u16string text;
  uint32_t flags;
  uint32_t source;  // the value of applyToScannedTokens
  bool applied;
  std::vector<std::u16string> words;
};

// The scripted session with the learning operations of a real one's shape.
class LearningRecorder : public SessionOperations {
 public:
  // Takes over the scripted session. Everything but the three scanner operations is passed on to
  // it, so the framework starts up and shuts down as it would without the recorder.
  explicit LearningRecorder(std::unique_ptr<SessionOperations> inner) : inner_(std::move(inner)) {}

  EngineResult status() override { return inner_->status(); }
  EngineInterface* core() override { return inner_->core(); }
  EngineResult setDataFolder(const char* path) override { return inner_->setDataFolder(path); }
  EngineResult openDictionaries() override { return inner_->openDictionaries(); }
  EngineResult saveUserData() override { return inner_->saveUserData(); }
  EngineResult shutdownCore() override { return inner_->shutdownCore(); }
  bool resetUserDataOnShutdown() override { return inner_->resetUserDataOnShutdown(); }
  EngineResult getDataFolder(NarrowString* folder) override {
    return inner_->getDataFolder(folder);
  }
  EngineResult getRestoreSourceFolder(NarrowString* folder) override {
    return inner_->getRestoreSourceFolder(folder);
  }
  EngineResult setRestoreSourceFolder(const char* path) override {
    return inner_->setRestoreSourceFolder(path);
  }
  EngineResult deleteNaviFrequencyFiles(const char* folder) override {
    return inner_->deleteNaviFrequencyFiles(folder);
  }
  void resetInputSequence() override { inner_->resetInputSequence(); }
  EngineResult setOption(uint32_t id, uint32_t size, const void* value) override {
    return inner_->setOption(id, size, value);
  }
  EngineResult dumpDebugState(uint32_t kind) override { return inner_->dumpDebugState(kind); }
  uint32_t getFlags() override { return inner_->getFlags(); }
  void setFlags(uint32_t set, uint32_t clear) override { inner_->setFlags(set, clear); }

  EngineResult prepareTextScanner(TextScanner* scanner) override {
    // The scanner keeps a pointer to this tokenizer, so the recorder has to outlive every scanner
    // it prepares. The tokenizer is set before the reset, so the scanner starts its pass with it
    // in place.
    scanner->inputTokenList().setTokenizer(&tokenizer_);
    scanner->reset();
    return kResultSuccess;
  }
  EngineResult learnTextWithScanner(TextScanner* scanner, const char16_t*, uint32_t flags,
                                    CountedWordList* words, uint32_t source) override {
    calls.push_back({textmodel::text(scanner->inputTokenList()), flags, source, false, {}});
    // Commands without a word list pass null, which leaves words empty. Otherwise the entries are
    // copied in list order, without their counts.
    for (size_t i = 0; words != nullptr && i < words->size(); ++i) {
      WideString word;
      uint64_t count = 0;
      words->getEntry(i, &word, &count);
      calls.back().words.emplace_back(word.data(), word.length());
    }
    return answer;
  }
  EngineResult applyToScannedTokens(TextScanner* scanner, const char16_t*,
                                    uint32_t value) override {
    // This operation has no flags, so 0 is recorded, and its value goes where the other one puts
    // the source.
    calls.push_back({textmodel::text(scanner->inputTokenList()), 0, value, true, {}});
    return answer;
  }

  std::vector<ScannedCall> calls;
  // The result of both recording operations. A test sets it to a failure to see how a command maps
  // it; the call is recorded all the same.
  EngineResult answer = kResultSuccess;

 private:
  std::unique_ptr<SessionOperations> inner_;
  Tokenizer tokenizer_;
};

// The create hook is a plain function without a context argument, so the script and the recorder
// can only reach it and the tests through globals.
test::EngineScript* gScript = nullptr;
LearningRecorder* gRecorder = nullptr;

SessionOperations* createRecorder(const char* dataFolder, const EngineCreateSettings*) {
  // gRecorder is a second, non-owning pointer to the session handed to the framework. The tests
  // may use it only while framework_ exists.
  gRecorder = new LearningRecorder(test::makeScriptedSession(gScript, dataFolder));
  return gRecorder;
}

class LearningPassesTest : public testing::Test {
 protected:
  LearningPassesTest() {
    test::prepareEngineDataFolder(dir_.path());
    gScript = &script_;
    // Starts from the current services and replaces just the create hook, so the other entries
    // keep working. This has to be in place before SetUp initializes the framework, which creates
    // the session.
    services_ = sessionServices();
    services_.create = createRecorder;
    setSessionServices(&services_);
  }
  ~LearningPassesTest() override {
    // The framework goes while the hooks it was created with are still installed. After that the
    // pointer to services_ is withdrawn, before the member itself is destroyed.
    framework_.reset();
    setSessionServices(nullptr);
    resetEngineState();
  }
  void SetUp() override {
    framework_ = std::make_unique<EngineFramework>((dir_.path().string() + "/").c_str(), false);
    // Done in SetUp and not in the constructor, because ASSERT macros cannot be used in
    // constructors.
    ASSERT_EQ(framework_->initialize(), kCommandSuccess);
  }
  CommandStatus call(uint32_t opcode, const void* first, uintptr_t second = 0) {
    return learningCommand(framework_.get(), opcode, reinterpret_cast<uintptr_t>(first), second);
  }
  std::string writeFile(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = dir_.path() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  test::TempDir dir_;
  test::EngineScript script_;
  SessionServices services_{};
  std::unique_ptr<EngineFramework> framework_;
};

// Lines of a text in which a line break falls after the chunk limit once: two chunks.
std::string twoChunkText() {
  // With 21 bytes a line the loop ends after 200 lines at exactly 4200 bytes.
  std::string text;
  while (text.size() < 4200) text += "the moonwalker sings\n";
  return text;
}

TEST_F(LearningPassesTest, FileChunksCarryTheirOwnFlags) {
  // "tail" has no line break, so the second chunk has to be closed by the end of the file.
  const std::string path = writeFile("long.txt", twoChunkText() + "tail");
  struct Case {
    const char* name;
    uint32_t valueFlag;
    std::vector<uint32_t> flags;
  };
  const Case cases[] = {{"first 129, then 128 with 2 for the last", 0, {129, 130}},
                        {"0x40 more with a value", 1, {129 | 0x40, 130 | 0x40}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gRecorder->calls.clear();
    // The value is 9 in both cases. With a value flag of 0 it is ignored, and 0x40 must not appear
    // in the flags.
    const ZOMLearnFileRequest request{path.c_str(), 1, 0x10, nullptr, nullptr, c.valueFlag, 9};
    EXPECT_EQ(call(ZOM_CMD_LEARN_TEXT_FILE, &request), 0u);
    std::vector<uint32_t> flags;
    for (const ScannedCall& scanned : gRecorder->calls) flags.push_back(scanned.flags);
    EXPECT_EQ(flags, c.flags);
  }
  const std::string single = writeFile("short.txt", "one line\n");
  gRecorder->calls.clear();
  const ZOMLearnFileRequest request{single.c_str(), 1, 0x10, nullptr, nullptr, 0, 0};
  EXPECT_EQ(call(ZOM_CMD_LEARN_TEXT_FILE, &request), 0u);
  ASSERT_EQ(gRecorder->calls.size(), 1u);
  EXPECT_EQ(gRecorder->calls[0].flags, 131u) << "one chunk is first and last";
}

TEST_F(LearningPassesTest, TextsReachTheSessionWithTheirFlagsAndSource) {
  const std::u16string text = u"read r2d2 at example.org/page and mp3 mp3";
  // Type 5 with target 0 gives the flags 35 and no extra bits for a target. The source is 6
  // although the request does not name one.
  const ZOMLearnTextRequest typed{text.data(), text.size(), 5, 0, nullptr, nullptr};
  EXPECT_EQ(call(ZOM_CMD_LEARN_TEXT, &typed), 0u);
  ASSERT_EQ(gRecorder->calls.size(), 1u);
  EXPECT_EQ(gRecorder->calls[0].flags, 35u);
  EXPECT_EQ(gRecorder->calls[0].source, 6u);
  EXPECT_EQ(gRecorder->calls[0].text, text);

  const std::string sites = writeFile("sites.txt", "example.org\n");
  const ZOMLearnWordListRequest listed{text.data(), text.size(), sites.c_str(), 0,
                                       0,           nullptr,     nullptr};
  // Mode 0 stands for the default source 6, while another mode is passed on as it is: 3 stays 3.
  for (const uintptr_t mode : {uintptr_t{0}, uintptr_t{3}}) {
    gRecorder->calls.clear();
    EXPECT_EQ(call(ZOM_CMD_LEARN_TEXT_WITH_WORD_LIST, &listed, mode), 0u);
    ASSERT_EQ(gRecorder->calls.size(), 1u);
    const ScannedCall& scanned = gRecorder->calls[0];
    EXPECT_EQ(scanned.flags, 3u);
    EXPECT_EQ(scanned.source, mode == 0 ? 6u : mode);
    // The site is in the list, so its address is cut back to "example.org" and "/page" is gone.
    // The plain text command above leaves the same text whole.
    EXPECT_EQ(scanned.text, u"read r2d2 at example.org and mp3 mp3");
    // The list holds the known site and "r2d2", but not "mp3", which occurs twice in the text.
    EXPECT_EQ(scanned.words, (std::vector<std::u16string>{u"example.org", u"r2d2"}));
  }

  gRecorder->calls.clear();
  const ZOMTextTokensRequest tokens{text.data(), text.size(), 0, 0};
  EXPECT_EQ(call(ZOM_CMD_APPLY_TEXT_TOKENS, &tokens), 0u);
  ASSERT_EQ(gRecorder->calls.size(), 1u);
  EXPECT_TRUE(gRecorder->calls[0].applied);
  // The token pass has neither flags nor a source of its own; the value it gives the session is 2.
  EXPECT_EQ(gRecorder->calls[0].source, 2u);

  // Set last, because it stays in force for the rest of the test. The same session failure ends in
  // a different status group for each command: 0xC109 for plain text and 0xC108 for the word list,
  // both with 0xA at the end.
  gRecorder->answer = kResultOutOfMemory;
  EXPECT_EQ(call(ZOM_CMD_LEARN_TEXT, &typed), 0xC109000Au) << "the session's failure, mapped";
  EXPECT_EQ(call(ZOM_CMD_LEARN_TEXT_WITH_WORD_LIST, &listed, 0), 0xC108000Au);
}

}  // namespace
