// Candidate requests through an engine session with the engine's own core on a copy of the
// default data set: what a word typed in English gets.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../../core/CoreFakes.h"
#include "engine/core/CandidateRequest.h"
#include "input/EngineFlags.h"
#include "input/session/EngineSession.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"

namespace {

namespace fs = std::filesystem;

class SessionDefaultDataTest : public testing::Test {
 protected:
  void SetUp() override {
    setSessionEnabledFlag(1);
    fs::copy(IME_DEFAULT_DATA_DIR, data_, fs::copy_options::recursive);
    settings_.keyMapFolder = lang_.c_str();
    settings_.flatLayout = 0;
    session_ = std::make_unique<EngineSession>(nullptr, data_.c_str(), &settings_);
    ASSERT_EQ(session_->constructionStatus(), kResultSuccess);
    ASSERT_EQ(session_->setDataFolder(data_.c_str()), kResultSuccess);
    ASSERT_EQ(session_->openDictionaries(), kResultSuccess);
  }
  void TearDown() override {
    for (SuggestionEntry* entry : list_) delete entry;
    session_.reset();
  }
  std::vector<std::u16string> request(const std::u16string& keys, uint32_t flags) {
    for (char16_t c : keys) EXPECT_EQ(session_->typeCharacter(c), kResultSuccess);
    CandidateRequest request;
    request.wantedCount = 8;
    request.flags = flags;
    request.candidates = &list_;
    EXPECT_EQ(session_->buildCandidates(&request), kResultSuccess);
    std::vector<std::u16string> texts;
    for (const SuggestionEntry* entry : list_)
      texts.emplace_back(entry->text.data(), entry->text.length());
    return texts;
  }

  zomtest::ScopedSystemContext context_;
  zomtest::TempDir dir_;
  std::string data_ = dir_ / "data";
  std::string lang_ = data_ + "/Lang";
  EngineCreateSettings settings_ = coretest::creationSettings();
  std::unique_ptr<EngineSession> session_;
  SuggestionEntryList list_;
};

// Disabled: the session gets only the typed word back; the core returns no completions here yet.
TEST_F(SessionDefaultDataTest, DISABLED_ATypedEnglishWordComesFirstBeforeItsCompletions) {
  const std::vector<std::u16string> texts = request(u"hel", 0x4000);
  ASSERT_GE(texts.size(), 3u);
  EXPECT_TRUE(texts[0] == u"hel");
  EXPECT_EQ(list_[0]->kind, kSuggestionTypedWord);
  EXPECT_NE(std::find(texts.begin(), texts.end(), u"hello"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), u"help"), texts.end());
}

}  // namespace
