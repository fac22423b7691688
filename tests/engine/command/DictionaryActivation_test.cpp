// The service's activation of a language through the dictionary list commands, on an engine
// framework with the engine's own session and core over a copy of the default data set: the
// language becomes the current one, a disabled dictionary leaves the lookups, and both stay so
// after a restart through "cmplst.dat" and the profile.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/api/ZOMEngine.h"
#include "engine/command/DictionaryListCommands.h"
#include "engine/command/EngineFramework.h"
#include "engine/command/EngineState.h"
#include "engine/command/KeyInputCommands.h"
#include "engine/command/SuggestionCommands.h"
#include "engine/dictionary/DictionaryStateTable.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"

namespace {

namespace fs = std::filesystem;

class DictionaryActivationTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::copy(IME_DEFAULT_DATA_DIR, data_, fs::copy_options::recursive);
    start();
  }
  void TearDown() override { stop(); }

  void start() {
    framework_ = std::make_unique<EngineFramework>(data_.c_str(), true);
    ASSERT_EQ(framework_->initialize(), kCommandSuccess);
    ASSERT_EQ(framework_->loadConfiguration(), kCommandSuccess);
  }
  void stop() {
    if (framework_ == nullptr) return;
    framework_->saveOnDestroy();
    framework_.reset();
    resetEngineState();
  }
  CommandStatus call(uint32_t opcode, const void* first, uint64_t second = 0) {
    return dictionaryListCommand(framework_.get(), opcode, reinterpret_cast<uintptr_t>(first),
                                 static_cast<uintptr_t>(second));
  }
  // As the service does it: list, find the language's dictionary, set mask and flags, apply.
  void activate(const std::string& tag, uint32_t mask, uint32_t enabled) {
    ZOMDictionaryListHandle handle{};
    ASSERT_EQ(call(ZOM_CMD_GET_DICTIONARY_LIST, &handle), kCommandSuccess);
    bool found = false;
    for (uint64_t i = 0; i < handle.count; ++i) {
      const char* listed = handle.entries[i].language.tag;
      if (listed == nullptr || tag != listed) continue;
      ZOMDictionaryState state = handle.states[i];
      state.fieldMask = mask;
      state.enabled = enabled;
      state.priority = 0;
      EXPECT_EQ(call(ZOM_CMD_SET_DICTIONARY_STATES, &state, 1), kCommandSuccess);
      found = true;
      break;
    }
    ZOMEngine_FreeResult(&handle);
    EXPECT_TRUE(found) << tag;
  }
  uint32_t recordOf(uint32_t dictionaryId) {
    ZOMDictionaryListHandle handle{};
    EXPECT_EQ(call(ZOM_CMD_GET_DICTIONARY_LIST, &handle), kCommandSuccess);
    uint32_t record = 0;
    for (uint64_t i = 0; i < handle.count; ++i) {
      if (handle.entries[i].dictionaryId == dictionaryId) record = handle.states[i].recordId;
    }
    ZOMEngine_FreeResult(&handle);
    return record;
  }
  // The candidates of a fresh input of keys, as the key and candidate commands give them.
  std::vector<std::u16string> candidatesFor(const std::u16string& keys) {
    EXPECT_EQ(keyInputCommand(framework_.get(), ZOM_CMD_SET_CONTEXT_TEXT, 0, 0), kCommandSuccess);
    for (const char16_t k : keys) {
      const ZOMKeyRecord record = {k, 0, 0};
      EXPECT_EQ(keyInputCommand(framework_.get(), ZOM_CMD_PROCESS_KEY,
                                reinterpret_cast<uintptr_t>(&record), 0),
                kCommandSuccess);
    }
    const CandidateListRequest request{};
    CandidateListResult list{};
    EXPECT_EQ(suggestionCommand(framework_.get(), ZOM_CMD_GET_CANDIDATES,
                                reinterpret_cast<uintptr_t>(&request),
                                reinterpret_cast<uintptr_t>(&list)),
              kCommandSuccess);
    std::vector<std::u16string> words;
    for (uint64_t i = 0; i < list.count; ++i)
      words.emplace_back(list.first[i].text, list.first[i].length);
    return words;
  }
  static bool offers(const std::vector<std::u16string>& words, const std::u16string& word) {
    return std::find(words.begin(), words.end(), word) != words.end();
  }
  EngineInterface* core() { return framework_->engineCore(); }
  bool takesPart(uint8_t id) { return core()->dictionaryStateTable()->isEnabled(id); }

  zomtest::ScopedSystemContext context_;
  zomtest::TempDir dir_;
  std::string data_ = dir_ / "data";
  std::unique_ptr<EngineFramework> framework_;
};

TEST_F(DictionaryActivationTest, TheActivatedLanguageBecomesCurrentAndADisabledOneStaysOut) {
  activate("ko-KR-x-dict-general", 3, 1);
  EXPECT_EQ(core()->currentLanguageId(), 66);
  activate("en-US-x-dict-general", 3, 1);
  EXPECT_EQ(core()->currentLanguageId(), 2);
  EXPECT_TRUE(takesPart(66));

  activate("ko-KR-x-dict-general", 1, 0);
  EXPECT_FALSE(takesPart(66));
  EXPECT_TRUE(takesPart(2));
  EXPECT_TRUE(takesPart(255));
  EXPECT_TRUE(takesPart(125));

  stop();
  ASSERT_TRUE(fs::exists(data_ + "/cmplst.dat"));
  start();
  EXPECT_FALSE(takesPart(66)) << "the disabled flag came back from cmplst.dat";
  EXPECT_TRUE(takesPart(2));
  EXPECT_EQ(core()->currentLanguageId(), 2);
  ZOMDictionaryListHandle handle{};
  ASSERT_EQ(call(ZOM_CMD_GET_DICTIONARY_LIST, &handle), kCommandSuccess);
  ASSERT_GT(handle.count, 1u);
  EXPECT_STREQ(handle.entries[0].language.tag, "en-US-x-dict-general");
  for (uint64_t i = 0; i < handle.count; ++i) {
    EXPECT_EQ(handle.states[i].enabled, handle.entries[i].dictionaryId == 66 ? 0u : 1u)
        << handle.entries[i].dictionaryId;
  }
  ZOMEngine_FreeResult(&handle);
}

// A filter that leaves a dictionary out of the active list keeps its words out of the candidates,
// and lifting the filter brings them back (typed at the start of the text, they come capitalised).
TEST_F(DictionaryActivationTest, WordsOfADictionaryTheFilterLeavesOutAreNotOffered) {
  activate("en-US-x-dict-general", 3, 1);
  ASSERT_TRUE(offers(candidatesFor(u"th"), u"The"));

  const uint32_t korean = recordOf(66);
  ASSERT_NE(korean, 0u);
  DictionaryListComponent& dictionaries = framework_->dictionaryList();
  ASSERT_EQ(dictionaries.setRecordFilter(&korean, 1), kCommandSuccess);
  EXPECT_EQ(dictionaries.activeDictionaryIds()[0], 66u);
  EXPECT_FALSE(offers(candidatesFor(u"th"), u"The"));
  EXPECT_TRUE(takesPart(2)) << "the restriction lasts one request";

  ASSERT_EQ(dictionaries.setRecordFilter(nullptr, 0), kCommandSuccess);
  EXPECT_TRUE(offers(candidatesFor(u"th"), u"The"));
}

}  // namespace
